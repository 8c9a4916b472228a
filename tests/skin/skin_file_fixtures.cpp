/*
 * Builds what the skin-file tests work on and reads back what they leave behind, using plain Win32
 * calls for folders, files, environment and fonts, and the library's own zip classes for packs.
 * Folder paths are joined by simple concatenation, so a scratch path carries its closing backslash
 * from the start. Helpers that return data report failure as an empty string or list, which a
 * caller cannot tell from truly empty content. Cleanup rests on object lifetime: scratch folders
 * delete their tree and the temporary-folder guard restores the environment when they go out of
 * scope.
 */
#include "skin_file_fixtures.h"

#include <algorithm>

#include "core/zip_pack.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

namespace tavlin::test {

namespace {

// An unset, empty or overlong variable gives an empty string. For a value that does not fit,
// GetEnvironmentVariableW returns the size it needs, which is above MAX_PATH here, so the upper
// bound check rejects it.
std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length <= MAX_PATH ? std::wstring(value, length) : std::wstring();
}

void appendListing(const std::wstring& root, const std::wstring& relative, const std::wstring& skip,
                   std::vector<std::wstring>& out)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((root + relative + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring item = relative + name;
        if (!skip.empty() && lstrcmpiW(item.c_str(), skip.c_str()) == 0)
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(item + L"\\");
            appendListing(root, item + L"\\", skip, out);
        } else {
            out.push_back(item + L" " + std::to_wstring(data.nFileSizeLow) + L" " +
                          std::to_wstring(data.ftLastWriteTime.dwLowDateTime));
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    static LONG counter = 0;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // Process id and counter together make the name, and CreateDirectoryW fails if the folder
    // exists. A folder left by an earlier process with the same id is therefore passed over and
    // the next number tried, so the folder is always new.
    for (;;) {
        folder = std::wstring(temp) + L"tavlin-skin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(InterlockedIncrement(&counter)) + L"\\";
        if (CreateDirectoryW(folder.c_str(), nullptr))
            break;
    }
}

ScratchFolder::~ScratchFolder() { removeTree(folder); }

// The old path is cleared first because a refused SetSkinPath keeps the previous one. The scratch
// folder is a member, so it exists before SetUp and is removed only after TearDown has cleared the
// path.
void SkinFolderTest::SetUp()
{
    skinPath.clear();
    ASSERT_EQ(SetSkinPath(folder.path().c_str()), 1);
}

void SkinFolderTest::TearDown() { skinPath.clear(); }

// Accepts the folder with or without a closing backslash. Contents go first, since
// RemoveDirectoryW only removes an empty folder; failures are not reported.
void removeTree(const std::wstring& folder)
{
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\')
        base += L'\\';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((base + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(base + name);
            else
                DeleteFileW((base + name).c_str());
        } while (FindNextFileW(find, &data));
        // The search handle must be closed before RemoveDirectoryW, as an open one keeps the
        // folder in use.
        FindClose(find);
    }
    RemoveDirectoryW(base.c_str());
}

bool writeFile(const std::wstring& path, const std::string& bytes)
{
    // The search starts at index 3 to step over a drive root such as "C:\". For "C:\a\b\c.txt" it
    // creates "C:\a" and then "C:\a\b". Results are ignored because existing folders also make the
    // call fail; a real problem shows in the write that follows.
    for (size_t separator = path.find(L'\\', 3); separator != std::wstring::npos;
         separator = path.find(L'\\', separator + 1))
        CreateDirectoryW(path.substr(0, separator).c_str(), nullptr);
    return writeWholeFile(path, bytes.data(), bytes.size());
}

std::string readFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    readWholeFile(path, bytes, 256u << 20);
    return std::string(bytes.begin(), bytes.end());
}

// Attributes exist for folders as well, so a folder also gives true.
bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring currentDirectory()
{
    wchar_t directory[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, directory);
    return directory;
}

// Lays out a 6-byte directory header, one 16-byte entry, a 40-byte bitmap header, the pixels and
// the mask. For size 16 the image takes 40 + 1024 + 64 = 1128 bytes, and it starts at offset 6 +
// 16 = 22. The multi-image icon builder in the names test cuts files at these offsets.
std::string icoBytes(int size, uint32_t argb)
{
    // Mask rows hold one bit per pixel and are padded to 4 bytes: size 16 gives 4 bytes a row,
    // size 48 gives 8.
    const int maskStride = ((size + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + static_cast<uint32_t>(size * size * 4 + maskStride * size);
    std::string out;
    auto put16 = [&](uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(0), put16(1), put16(1);  // icon directory with one entry
    // The entry has one byte for each dimension, and the format writes 256 as 0.
    out += static_cast<char>(size >= 256 ? 0 : size), out += static_cast<char>(size >= 256 ? 0 : size);
    out += '\0', out += '\0';
    put16(1), put16(32), put32(imageBytes), put32(22);
    // The bitmap header of an icon gives twice the height, because it counts the colour rows and
    // the mask rows together.
    put32(40), put32(static_cast<uint32_t>(size)), put32(static_cast<uint32_t>(size * 2));
    put16(1), put16(32), put32(0), put32(static_cast<uint32_t>(size * size * 4)), put32(0), put32(0), put32(0), put32(0);
    for (int i = 0; i < size * size; ++i)
        put32(argb);
    out.append(static_cast<size_t>(maskStride * size), '\0');
    return out;
}

std::string pngBytes()
{
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00,
        0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b,
        0x18, 0x60, 0x0c, 0x00, 0x40, 0x57, 0x06, 0xfb, 0xac, 0x0e, 0x17, 0x5a, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed explicitly, since the data holds zero bytes that would end a C string
    // early.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The folder must end in a backslash, as names are appended to it directly. Sorting makes two
// listings comparable whatever order the file system returns.
std::vector<std::wstring> folderListing(const std::wstring& folder, const std::wstring& skip)
{
    std::vector<std::wstring> listing;
    appendListing(folder, L"", skip, listing);
    std::sort(listing.begin(), listing.end());
    return listing;
}

std::vector<std::wstring> packEntryNames(const std::wstring& pack)
{
    std::vector<std::wstring> names;
    ZipReader reader;
    if (reader.open(pack))
        for (const ZipEntryInfo& entry : reader.entries())
            names.push_back(entry.name);
    return names;
}

std::string packEntry(const std::wstring& pack, const std::wstring& entry)
{
    ZipReader reader;
    std::vector<uint8_t> bytes;
    if (!reader.open(pack) || reader.unpack(entry, bytes) != ZipReader::Result::Unpacked)
        return std::string();
    return std::string(bytes.begin(), bytes.end());
}

bool writePack(const std::wstring& pack, const std::vector<std::pair<std::wstring, std::string>>& entries)
{
    ZipWriter writer;
    if (!writer.create(pack))
        return false;
    for (const auto& [name, bytes] : entries)
        if (!writer.addMemory(name, bytes.data(), bytes.size()))
            return false;
    return writer.close();
}

// Table 0 with offset 0 asks GetFontData for the whole file, first for its size and then for the
// bytes. The font mapper substitutes another font when the face is not installed, so a result does
// not prove that the named face exists.
std::string fontFileOf(const std::wstring& face)
{
    LOGFONTW logFont{};
    logFont.lfHeight = -12;
    lstrcpynW(logFont.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&logFont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    std::string bytes;
    const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
    if (size != GDI_ERROR) {
        bytes.resize(size);
        if (GetFontData(dc, 0, 0, bytes.data(), size) != size)
            bytes.clear();
    }
    // The font must leave the device context before DeleteObject, which cannot delete a selected
    // font.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return bytes;
}

// The scratch member is declared first, so it is created in the real temporary folder, and both
// old values are saved before either variable changes.
PrivateTemporaryFolder::PrivateTemporaryFolder()
    : savedTmp(environmentValue(L"TMP")), savedTemp(environmentValue(L"TEMP"))
{
    SetEnvironmentVariableW(L"TMP", scratch.path().c_str());
    SetEnvironmentVariableW(L"TEMP", scratch.path().c_str());
}

// An empty saved value passes null, which deletes the variable. This body runs before the scratch
// member is destroyed, so the variables no longer name the folder when it is removed.
PrivateTemporaryFolder::~PrivateTemporaryFolder()
{
    SetEnvironmentVariableW(L"TMP", savedTmp.empty() ? nullptr : savedTmp.c_str());
    SetEnvironmentVariableW(L"TEMP", savedTemp.empty() ? nullptr : savedTemp.c_str());
}

}  // namespace tavlin::test
