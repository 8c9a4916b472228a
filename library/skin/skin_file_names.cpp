// The names that property values hold: telling file names from other
// values, finding the files in a skin's places, loading them into properties,
// and installing the fonts a skin carries.
//
// Every relative name is resolved against the skin folder explicitly; the
// current directory is never changed.
//
// Sections:
//   1. Paths and names
//   2. Value fields and font families
//   3. Finding files
//   4. Loading files into properties
//   5. Skin fonts
#include "skin_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "core/zip_pack.h"

#include <zlib.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

namespace tavlin {

// ---- 1. Paths and names -------------------------------------------------------

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Relative to the current directory: no drive, no root, no UNC prefix.
bool isRelativePath(const std::wstring& path)
{
    if (path.empty())
        return true;
    if (isSeparator(path[0]))
        return false;
    return !(path.size() >= 2 && path[1] == L':');
}

}  // namespace

std::wstring fullPathOf(const std::wstring& path)
{
    if (path.empty())
        return path;
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring result(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, result.data(), nullptr);
    if (written == 0 || written >= needed)
        return path;
    result.resize(written);
    return result;
}

std::wstring resolveSkinName(const std::wstring& name)
{
    if (skinPath.empty() || !isRelativePath(name))
        return name;
    return skinPath + name;
}

std::wstring filePartOf(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring folderPartOf(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

bool fileHasData(const std::wstring& path)
{
    // A text longer than any path the system takes names no file; asking
    // anyway costs time that grows with the square of its "\." segments.
    if (path.empty() || path.size() > longestSystemPath)
        return false;
    if (skinFileSession) {
        if (auto known = skinFileSession->filesWithData.find(path); known != skinFileSession->filesWithData.end())
            return known->second;
        // No file is in a folder that does not exist: one question per folder.
        const std::wstring folder = folderPartOf(path);
        if (folder.size() > 1 && folder.size() < path.size()) {
            auto known = skinFileSession->foldersExist.find(folder);
            if (known == skinFileSession->foldersExist.end()) {
                if (fileQueryObserver)
                    fileQueryObserver(folder);
                const DWORD attributes = GetFileAttributesW(folder.c_str());
                known = skinFileSession->foldersExist
                            .emplace(folder, attributes != INVALID_FILE_ATTRIBUTES &&
                                                 (attributes & FILE_ATTRIBUTE_DIRECTORY))
                            .first;
            }
            if (!known->second) {
                skinFileSession->filesWithData.emplace(path, false);
                return false;
            }
        }
    }
    if (fileQueryObserver)
        fileQueryObserver(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool hasData = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
                         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                         (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0);
    if (skinFileSession)
        skinFileSession->filesWithData.emplace(path, hasData);
    return hasData;
}

bool isValidFileName(std::wstring_view name)
{
    if (name.empty())
        return false;
    for (wchar_t c : name)
        if (c < 32 || std::wcschr(L"\"\\/:*?<>|", c))
            return false;
    return true;
}

bool isSafeOutputName(std::wstring_view name)
{
    if (!isValidFileName(name) || name.find_first_not_of(L'.') == std::wstring_view::npos)
        return false;
    // Device names open the device whatever extension follows.
    std::wstring base = upperCase(trimSpaces(name.substr(0, name.find(L'.'))));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (base == device)
            return false;
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
        base[3] >= L'0' && base[3] <= L'9')
        return false;
    return true;
}

// ---- 2. Value fields and font families -------------------------------------------

std::wstring firstValueField(const std::wstring& text)
{
    const std::wstring field = trimSpaces(std::wstring_view(text).substr(0, text.find(L';')));
    return field.empty() ? trimSpaces(text) : field;
}

int isNumberText(const std::wstring& text)
{
    if (text.empty() || trimSpaces(text) == L".")
        return 0;
    for (wchar_t c : text)
        if (!((c >= L'0' && c <= L'9') || c == L'.'))
            return 0;
    return 1;
}

int isWebSafeFont(const std::wstring& family)
{
    static const std::wstring list = lowerCase(
        L"Arial, Helvetica,Arial Black,Comic Sans MS,Courier New, Courier,Georgia,Impact, Charcoal,"
        L"Lucida Console, Monaco,Lucida Sans Unicode, Lucida Grande,Palatino Linotype, Book Antiqua, Palatino,"
        L"Tahoma, Geneva,Times New Roman, Times,Trebuchet MS,Verdana,Symbol,Webdings,Wingdings, Zapf Dingbats,"
        L"MS Sans Serif,MS Serif, New York,Serif, Sans-serif, monospace, cursive,");
    const std::wstring wanted = trimSpaces(lowerCase(std::wstring_view(family).substr(0, family.find(L'.'))));
    return list.find(wanted) != std::wstring::npos ? 1 : 0;
}

bool valueNamesFile(const std::wstring& field)
{
    const size_t point = field.find(L'.');
    if (point == std::wstring::npos || point == 0 || point + 1 >= field.size())
        return false;
    // A bracketed colour with a fractional part ("rgba(0,0,0,0.5)") is a
    // colour, not a file that cannot be found; told by its shape, since
    // opaque white in the rgba form reads as -1.
    if (field.back() == L')' && isBracketedColourText(field))
        return false;
    return !isNumberText(field) && isValidFileName(filePartOf(field));
}

// ---- 3. Finding files ---------------------------------------------------------------

const std::vector<ZipEntryInfo>& OpenSkinPack::entryList()
{
    if (!listed) {
        entries = reader.entries();
        listed = true;
    }
    return entries;
}

ZipReader::Result OpenSkinPack::unpack(const std::wstring& name, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    if (!keepsEntries)
        return reader.unpack(name, bytes, maxBytes);
    if (!unpackTried) {
        unpackTried = true;
        size_t total = 0;
        everyEntryUnpacked = reader.unpackAll(
            [&](const std::wstring& entry, ZipReader::Result result, std::vector<uint8_t>& data) {
                total += data.size();
                if (total > zipMaxEntryBytes)
                    return false;
                unpacked.emplace(entry, UnpackedEntry{result, std::move(data)});
                return true;
            });
    }
    const auto found = unpacked.find(name);
    if (found == unpacked.end()) {
        if (everyEntryUnpacked) {
            bytes.clear();
            return ZipReader::Result::NotFound;
        }
        return reader.unpack(name, bytes, maxBytes);
    }
    if (found->second.result != ZipReader::Result::Unpacked || found->second.bytes.size() > maxBytes) {
        bytes.clear();
        return ZipReader::Result::Unreadable;
    }
    bytes = found->second.bytes;
    return ZipReader::Result::Unpacked;
}

SkinFileSession::SkinFileSession() : outermost(skinFileSession == nullptr)
{
    if (outermost)
        skinFileSession = new SkinFileSessionState();
}

SkinFileSession::~SkinFileSession()
{
    if (!outermost)
        return;
    delete skinFileSession;
    skinFileSession = nullptr;
}

bool withSkinPack(const std::wstring& path, const std::function<void(OpenSkinPack&)>& use)
{
    if (!skinFileSession) {
        OpenSkinPack pack;
        if (!fileHasData(path) || !pack.reader.open(path))
            return false;
        use(pack);
        return true;
    }
    const std::wstring key = lowerCase(fullPathOf(path));
    auto& packs = skinFileSession->packs;
    auto found = packs.find(key);
    if (found == packs.end()) {
        auto pack = std::make_unique<OpenSkinPack>();
        // A pack too large for memory is read from its file.
        if (!fileHasData(path) || (!pack->reader.openInMemory(path) && !pack->reader.open(path)))
            pack.reset();
        else
            pack->keepsEntries = true;
        found = packs.emplace(key, std::move(pack)).first;
    }
    if (!found->second)
        return false;
    use(*found->second);
    return true;
}

namespace {

bool packHoldsEntry(const std::wstring& pack, const std::wstring& entry)
{
    bool holds = false;
    withSkinPack(pack, [&](OpenSkinPack& open) {
        for (const ZipEntryInfo& info : open.entryList())
            if (info.name == entry)
                holds = true;
    });
    return holds;
}

bool homeIsFolder(const Skin& skin) { return !skin.home.empty() && isSeparator(skin.home.back()); }

// The files a name may be in, in search order (existing or not).
std::vector<std::wstring> candidateFiles(const Skin& skin, const std::wstring& fileName)
{
    std::vector<std::wstring> files = {resolveSkinName(fileName),
                                       resolveSkinName(skin.name + L"\\" + filePartOf(fileName))};
    if (homeIsFolder(skin)) {
        if (isRelativePath(fileName))
            files.push_back(skin.home + fileName);
        files.push_back(skin.home + filePartOf(fileName));
    }
    return files;
}

struct PackCandidate {
    std::wstring pack;
    std::wstring entry;
};

// The packs and entry names that may hold a file, in search order: the entry
// of exactly that name in the skin's pack (names without a folder part
// only), then in the home pack, where a name with "\" also matches the same
// name with "/", the zip separator.
std::vector<PackCandidate> candidatePacks(const Skin& skin, const std::wstring& fileName)
{
    std::vector<PackCandidate> packs;
    if (folderPartOf(fileName).empty())
        packs.push_back({resolveSkinName(skin.name + L".sknz"), fileName});
    if (!skin.home.empty() && !homeIsFolder(skin)) {
        packs.push_back({skin.home, fileName});
        std::wstring zipName = fileName;
        std::replace(zipName.begin(), zipName.end(), L'\\', L'/');
        if (zipName != fileName)
            packs.push_back({skin.home, zipName});
    }
    return packs;
}

}  // namespace

SkinFileSource locateSkinFile(const Skin& skin, const std::wstring& fileName)
{
    SkinFileSource source;
    for (const std::wstring& file : candidateFiles(skin, fileName))
        if (fileHasData(file)) {
            source.kind = SkinFileSource::Kind::File;
            source.path = file;
            return source;
        }
    for (const PackCandidate& candidate : candidatePacks(skin, fileName))
        if (packHoldsEntry(candidate.pack, candidate.entry)) {
            source.kind = SkinFileSource::Kind::PackEntry;
            source.path = candidate.pack;
            source.entry = candidate.entry;
            return source;
        }
    return source;
}

bool readSkinFileSource(const SkinFileSource& source, std::vector<uint8_t>& bytes)
{
    switch (source.kind) {
    case SkinFileSource::Kind::File:
        return readWholeFile(source.path, bytes, zipMaxEntryBytes);
    case SkinFileSource::Kind::PackEntry: {
        bool unpacked = false;
        withSkinPack(source.path, [&](OpenSkinPack& pack) {
            unpacked = pack.unpack(source.entry, bytes) == ZipReader::Result::Unpacked;
        });
        return unpacked;
    }
    case SkinFileSource::Kind::None:
        break;
    }
    return false;
}

int findSkinFile(const Skin& skin, const std::wstring& value)
{
    const std::wstring field = firstValueField(value);
    if (!valueNamesFile(field))
        return 0;
    return locateSkinFile(skin, field).kind == SkinFileSource::Kind::None ? -1 : 1;
}

// ---- 4. Loading files into properties ---------------------------------------------------

namespace {

int leadingInteger(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(trimSpaces(text).c_str(), nullptr, 10));
}

HICON loadIconFile(const std::wstring& path, int width, int height)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), path.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
}

uint32_t littleEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Makes the icon of .ico bytes in memory, choosing the image as the icon
// loader does for a file: the file's directory rewritten as a resource
// directory for LookupIconIdFromDirectoryEx, the image made by
// CreateIconFromResourceEx. False when the bytes need the loader itself
// (no plain icon file, or a size the lookup would read otherwise).
bool makeIconInMemory(const std::vector<uint8_t>& bytes, int width, int height, HICON& icon)
{
    icon = nullptr;
    constexpr size_t headerBytes = 6, fileEntryBytes = 16;
    if (bytes.size() < headerBytes || littleEndian(&bytes[0], 2) != 0 || littleEndian(&bytes[2], 2) != 1)
        return false;
    const size_t count = littleEndian(&bytes[4], 2);
    if (count == 0 || bytes.size() < headerBytes + count * fileEntryBytes)
        return false;
    // For a file, 0 by 0 asks for the first image's size; the lookup would
    // take the system's icon size instead, and one zero side differs too.
    int lookupWidth = width, lookupHeight = height;
    if (width == 0 && height == 0) {
        lookupWidth = bytes[headerBytes];
        lookupHeight = bytes[headerBytes + 1];
    }
    if (lookupWidth == 0 || lookupHeight == 0)
        return false;
    // A resource entry is a file entry's first 12 bytes and a 16-bit id.
    std::vector<uint8_t> directory(bytes.begin(), bytes.begin() + headerBytes);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = &bytes[headerBytes + i * fileEntryBytes];
        directory.insert(directory.end(), entry, entry + 12);
        directory.push_back(static_cast<uint8_t>((i + 1) & 0xFF));
        directory.push_back(static_cast<uint8_t>((i + 1) >> 8));
    }
    const int id = LookupIconIdFromDirectoryEx(directory.data(), TRUE, lookupWidth, lookupHeight, LR_DEFAULTCOLOR);
    if (id <= 0 || static_cast<size_t>(id) > count)
        return false;
    const uint8_t* chosen = &bytes[headerBytes + static_cast<size_t>(id - 1) * fileEntryBytes];
    const uint64_t size = littleEndian(chosen + 8, 4), offset = littleEndian(chosen + 12, 4);
    if (offset + size > bytes.size())
        return true;  // the loader refuses an image past the end of the file
    icon = CreateIconFromResourceEx(const_cast<uint8_t*>(&bytes[static_cast<size_t>(offset)]),
                                    static_cast<DWORD>(size), TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
    return true;
}

}  // namespace

HICON iconFromBytes(const std::vector<uint8_t>& bytes, int width, int height)
{
    if (!mayBeIconFile(bytes.data(), bytes.size()))
        return nullptr;
    HICON icon = nullptr;
    if (makeIconInMemory(bytes, width, height, icon))
        return icon;
    // Cursors, animated cursors and the sizes above go through a file of a
    // fresh unique name in the temporary folder, deleted afterwards.
    wchar_t folder[MAX_PATH + 1] = {}, file[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"skn", 0, file))
        return nullptr;
    icon = writeWholeFile(file, bytes.data(), bytes.size()) ? loadIconFile(file, width, height) : nullptr;
    DeleteFileW(file);
    return icon;
}

namespace {

HBITMAP bitmapOf(Image32 image) { return image.valid() ? image.release() : nullptr; }

uintptr_t newBlock(const std::vector<uint8_t>& bytes)
{
    void* block = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (block && !bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return reinterpret_cast<uintptr_t>(block);
}

}  // namespace

int loadSkinImage(Skin& skin, const std::wstring& component, const std::wstring& state, const std::wstring& property,
                  const std::wstring& value)
{
    const std::wstring field = firstValueField(value);
    if (field.empty() || !isValidFileName(filePartOf(field)))
        return 0;

    int width = 0, height = 0;
    std::vector<PropertyParam> params;
    parsePropertyParams(value, params);
    for (size_t i = 1; i < params.size(); ++i) {
        const std::wstring name = lowerCase(params[i].name);
        if (name == L"width")
            width = leadingInteger(params[i].value);
        else if (name == L"height")
            height = leadingInteger(params[i].value);
    }

    // Each file is read once, and the icon loader is asked only about bytes
    // it may take.
    struct FileBytes {
        std::wstring path;
        std::vector<uint8_t> bytes;
    };
    std::vector<FileBytes> files;
    for (const std::wstring& file : candidateFiles(skin, field))
        if (fileHasData(file)) {
            files.push_back({file, {}});
            readImageFile(file, files.back().bytes);
        }
    // The pack entry, unpacked once and only when no file serves.
    bool packRead = false;
    std::vector<uint8_t> packBytes;
    auto packEntry = [&]() -> const std::vector<uint8_t>* {
        if (!packRead) {
            packRead = true;
            for (const PackCandidate& candidate : candidatePacks(skin, field)) {
                bool unpacked = false;
                withSkinPack(candidate.pack, [&](OpenSkinPack& pack) {
                    unpacked = pack.unpack(candidate.entry, packBytes) == ZipReader::Result::Unpacked;
                });
                if (unpacked)
                    break;
                packBytes.clear();
            }
        }
        return packBytes.empty() ? nullptr : &packBytes;
    };
    auto attach = [&](uintptr_t data, SkinDataOwner owner, int32_t size) {
        return setSkinPropertyOwnedData(skin.id, component, state, property, data, owner, size);
    };

    for (const FileBytes& file : files)
        if (mayBeIconFile(file.bytes.data(), file.bytes.size()))
            if (HICON icon = loadIconFile(file.path, width, height))
                return attach(reinterpret_cast<uintptr_t>(icon), SkinDataOwner::Icon, 0);
    if (const auto* bytes = packEntry())
        if (HICON icon = iconFromBytes(*bytes, width, height))
            return attach(reinterpret_cast<uintptr_t>(icon), SkinDataOwner::Icon, 0);

    for (const FileBytes& file : files)
        if (HBITMAP bitmap = bitmapOf(decodeImage(file.bytes.data(), file.bytes.size())))
            return attach(reinterpret_cast<uintptr_t>(bitmap), SkinDataOwner::Image, 0);
    if (const auto* bytes = packEntry())
        if (HBITMAP bitmap = bitmapOf(decodeImage(bytes->data(), bytes->size())))
            return attach(reinterpret_cast<uintptr_t>(bitmap), SkinDataOwner::Image, 0);

    // The raw bytes of the first file that reads, else of the pack entry.
    for (const FileBytes& file : files)
        if (!file.bytes.empty() && file.bytes.size() <= zipMaxEntryBytes)
            if (uintptr_t block = newBlock(file.bytes))
                return attach(block, SkinDataOwner::Block, static_cast<int32_t>(file.bytes.size()));
    if (const auto* entryBytes = packEntry())
        if (uintptr_t block = newBlock(*entryBytes))
            return attach(block, SkinDataOwner::Block, static_cast<int32_t>(entryBytes->size()));
    return 0;
}

// ---- 5. Skin fonts ----------------------------------------------------------------

namespace {

bool installFontFile(const std::wstring& file)
{
    const std::wstring key = lowerCase(fullPathOf(file));
    if (installedSkinFonts.count(key))
        return true;
    HMODULE gdi32 = LoadLibraryW(L"Gdi32.dll");
    if (!gdi32)
        return false;
    using AddFontResourceExFunction = int(WINAPI*)(LPCWSTR, DWORD, PVOID);
    auto addFontResource =
        reinterpret_cast<AddFontResourceExFunction>(GetProcAddress(gdi32, "AddFontResourceExW"));
    const bool installed = addFontResource && addFontResource(file.c_str(), FR_PRIVATE | FR_NOT_ENUM, nullptr) > 0;
    FreeLibrary(gdi32);
    if (installed) {
        installedSkinFonts.insert(key);
        debugLog(L"Installed skin font: " + key);
    }
    return installed;
}

// Installs the first entry of the pack whose name holds the face; false when
// the pack has none that installs.
bool installFontFromPack(const std::wstring& pack, const std::wstring& face)
{
    std::vector<uint8_t> bytes;
    std::wstring entry;
    const auto holdsFace = [&](const std::wstring& name) { return lowerCase(name).find(face) != std::wstring::npos; };
    bool unpacked = false;
    withSkinPack(pack, [&](OpenSkinPack& open) {
        unpacked = open.reader.unpackFirst(holdsFace, bytes, zipMaxEntryBytes, &entry) == ZipReader::Result::Unpacked;
    });
    if (!unpacked || bytes.empty())
        return false;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
    const std::wstring key = lowerCase(fullPathOf(pack)) + L"|" + entry + L"|" + std::to_wstring(bytes.size()) +
                             L"|" + std::to_wstring(crc);
    if (installedSkinFonts.count(key))
        return true;
    DWORD fonts = 0;
    if (!AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &fonts))
        return false;
    installedSkinFonts.insert(key);
    debugLog(L"Installed skin font: " + key);
    return true;
}

}  // namespace

void installSkinFont(const Skin& skin, const std::wstring& face)
{
    // A face that is no plain file name could lead the look-up out of the
    // skin's folder ("..\x").
    if (!isValidFileName(face))
        return;
    const std::wstring file = resolveSkinName(skin.name + L"\\" + face + L".fnt");
    if (fileHasData(file)) {
        installFontFile(file);
        return;
    }
    if (installFontFromPack(resolveSkinName(skin.name + L".sknz"), face))
        return;
    if (homeIsFolder(skin)) {
        if (fileHasData(skin.home + face + L".fnt"))
            installFontFile(skin.home + face + L".fnt");
    } else if (!skin.home.empty()) {
        installFontFromPack(skin.home, face);
    }
}

}  // namespace tavlin
