// Skin files: the ".skn" document in a folder named after the skin, and the
// ".sknz" zip pack holding the same document as "define_skin.xml" with the
// files and fonts the skin's values use.
//
// Names are resolved against the skin folder explicitly (the current
// directory never changes). Every file a save writes goes to a fresh temporary
// name in its folder first and replaces its target only once the whole save
// has been written, so a failed save leaves the earlier files untouched and no
// temporary file behind.
//
// Sections:
//   1. Saved outputs (saved_outputs.h)
//   2. LoadSkin
//   3. SaveSkin: carrying files and fonts
//   4. SaveSkin
//   5. Exported functions
#include "skin_internal.h"

#include "core/core_internal.h"
#include "core/xml_tree.h"
#include "core/zip_pack.h"
#include "saved_outputs.h"

#include <algorithm>
#include <map>

namespace tavlin {

namespace {

const wchar_t* const documentEntryName = L"define_skin.xml";

// ---- 2. LoadSkin ---------------------------------------------------------------------

enum class DocumentRead { Missing, Read, Failed };

DocumentRead readDocumentFile(const std::wstring& path, XmlElement& root)
{
    if (!fileHasData(path))
        return DocumentRead::Missing;
    // A file that cannot be read (locked, too large) counts as missing: the
    // search goes on. Only a document read but malformed ends it.
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, xmlMaxDocumentBytes))
        return DocumentRead::Missing;
    return parseXmlDocument(bytes.data(), bytes.size(), root) ? DocumentRead::Read : DocumentRead::Failed;
}

DocumentRead readDocumentEntry(const std::wstring& pack, XmlElement& root)
{
    DocumentRead read = DocumentRead::Missing;
    withSkinPack(pack, [&](OpenSkinPack& open) {
        std::vector<uint8_t> bytes;
        switch (open.unpack(documentEntryName, bytes, xmlMaxDocumentBytes)) {
        case ZipReader::Result::Unpacked:
            read = parseXmlDocument(bytes.data(), bytes.size(), root) ? DocumentRead::Read : DocumentRead::Failed;
            break;
        case ZipReader::Result::Unreadable:
            read = DocumentRead::Failed;
            break;
        case ZipReader::Result::NotFound:
            break;
        }
    });
    return read;
}

std::wstring idOf(const XmlElement& element)
{
    const std::wstring* id = element.attribute(L"id", true);
    return id ? *id : std::wstring();
}

// The element's text with line breaks and tabs removed, trimmed.
std::wstring propertyText(const XmlElement& element)
{
    std::wstring text;
    for (wchar_t c : element.text)
        if (c != L'\r' && c != L'\n' && c != L'\t')
            text += c;
    return trimSpaces(text);
}

// Fills the skin from the document's components; 1, -1 for a wrong
// structure, -2 when a property's value names a file that cannot be found.
int fillSkinFromDocument(int32_t skin, const XmlElement& root, size_t firstComponent)
{
    if (firstComponent >= root.children.size())
        return -1;
    for (size_t c = firstComponent; c < root.children.size(); ++c) {
        const XmlElement& component = root.children[c];
        if (lowerCase(component.name) != L"component" || component.children.empty())
            return -1;
        const std::wstring componentName = lowerCase(idOf(component));
        for (const XmlElement& state : component.children) {
            if (lowerCase(state.name) != L"state" || state.children.empty())
                return -1;
            const std::wstring stateName = lowerCase(idOf(state));
            for (const XmlElement& property : state.children) {
                if (lowerCase(property.name) != L"property")
                    return -1;
                // A property the document sets again: the skin is not handed out
                // yet, so the object its earlier value made (icon, image, font,
                // gradient, file bytes) goes now, or a file repeating a value
                // would hold a handle per repetition.
                const std::wstring propertyName = lowerCase(idOf(property));
                SkinDataOwner earlierOwner = SkinDataOwner::None;
                uintptr_t earlierData = 0;
                if (const SkinProperty* earlier =
                        findSkinProperty(*findSkin(skin), componentName, stateName, propertyName)) {
                    earlierOwner = earlier->owner;
                    earlierData = earlier->data;
                }
                const bool suppressed = suppressSkinUpdates;
                suppressSkinUpdates = true;
                const int result = setSkinProperty(skin, componentName, stateName, propertyName, propertyText(property));
                suppressSkinUpdates = suppressed;
                freeUnreferencedSkinData(earlierOwner, earlierData);
                if (result < 0)
                    return -2;
            }
        }
    }
    return 1;
}

int loadSkin(const std::wstring& fileName)
{
    if (fileName.empty())
        return 0;
    const SkinFileSession session;
    // "blue" and "blue.sknz" both stand for blue.skn.
    std::wstring name = fileName;
    const std::wstring folder = folderPartOf(name);
    std::wstring file = filePartOf(name);
    const size_t lastPoint = file.rfind(L'.');
    if (lastPoint == std::wstring::npos || file.substr(lastPoint + 1) != L"skn") {
        file = file.substr(0, file.find(L'.')) + L".skn";
        name = folder + file;
    }
    const std::wstring base = file.substr(0, file.find(L'.'));

    // The document: the file itself, the folder form, then the pack. A
    // document that was read but does not parse ends the search.
    XmlElement root;
    std::wstring home;
    const std::wstring plainFile = resolveSkinName(name);
    const std::wstring folderFile = resolveSkinName(folder + base + L"\\" + base + L".skn");
    const std::wstring pack = resolveSkinName(folder + base + L".sknz");
    DocumentRead read = readDocumentFile(plainFile, root);
    if (read == DocumentRead::Read)
        home = folderPartOf(fullPathOf(plainFile));
    if (read == DocumentRead::Missing) {
        read = readDocumentFile(folderFile, root);
        if (read == DocumentRead::Read)
            home = folderPartOf(fullPathOf(folderFile));
    }
    if (read == DocumentRead::Missing) {
        read = readDocumentEntry(pack, root);
        if (read == DocumentRead::Read)
            home = fullPathOf(pack);
    }
    if (read != DocumentRead::Read || lowerCase(root.name) != L"skin")
        return 0;

    std::map<std::wstring, std::wstring> header;
    size_t firstComponent = 0;
    for (; firstComponent < root.children.size(); ++firstComponent) {
        const std::wstring elementName = lowerCase(root.children[firstComponent].name);
        if (elementName == L"component")
            break;
        if (elementName == L"name" || elementName == L"author" || elementName == L"date" ||
            elementName == L"version" || elementName == L"url")
            header[elementName] = idOf(root.children[firstComponent]);
    }

    // The skin is named after the file, whatever its "Name" element says.
    const int32_t skin = CreateSkin(base.c_str());
    if (skin <= 0)
        return 0;
    Skin& created = *findSkin(skin);
    created.author = header[L"author"];
    created.date = header[L"date"];
    created.version = header[L"version"];
    created.url = header[L"url"];
    created.home = home;

    const int result = fillSkinFromDocument(skin, root, firstComponent);
    if (result < 0) {
        FreeSkin(skin);
        return result;
    }
    return skin;
}

// ---- 3. SaveSkin: carrying files and fonts ---------------------------------------------

struct SaveTarget {
    bool pack = false;
    std::wstring folder;  // where the outputs go: the pack's folder, or the skin's folder
    SavedOutputs outputs;
    ZipWriter writer;  // the pack being written; closed before the outputs are discarded
    std::vector<std::wstring> usedNames;  // lower case: entries or files written, and reserved names
    std::map<std::wstring, std::wstring> carriedSources;  // source key to its written name
    std::vector<std::wstring> writtenFonts;               // lower-case families

    bool nameUsed(const std::wstring& name) const
    {
        return std::find(usedNames.begin(), usedNames.end(), lowerCase(name)) != usedNames.end();
    }
};

// A name not used yet: "a.png", then "a~2.png", "a~3.png", ...
std::wstring distinctName(const SaveTarget& target, const std::wstring& name)
{
    if (!target.nameUsed(name))
        return name;
    const size_t point = name.rfind(L'.');
    const std::wstring stem = point == std::wstring::npos ? name : name.substr(0, point);
    const std::wstring extension = point == std::wstring::npos ? std::wstring() : name.substr(point);
    for (int n = 2;; ++n) {
        const std::wstring candidate = stem + L"~" + std::to_wstring(n) + extension;
        if (!target.nameUsed(candidate))
            return candidate;
    }
}

std::wstring sourceKey(const SkinFileSource& source)
{
    const std::wstring path = lowerCase(fullPathOf(source.path));
    return source.kind == SkinFileSource::Kind::PackEntry ? path + L"|" + source.entry : path;
}

// Writes the output; false when it could not be written.
bool writeOutput(SaveTarget& target, const std::wstring& name, const void* data, size_t size)
{
    if (target.pack)
        return target.writer.addMemory(name, data, size);
    const std::wstring temporary = target.outputs.newTemporary(target.folder);
    if (temporary.empty())
        return false;
    if (!writeWholeFile(temporary, data, size)) {
        target.outputs.forget(temporary);
        return false;
    }
    target.outputs.placeAt(temporary, target.folder + name);
    return true;
}

// Carries the file a value names; the name it was written under, or "" when
// it could not be carried.
std::wstring carryFile(SaveTarget& target, const Skin& skin, const std::wstring& field)
{
    const SkinFileSource source = locateSkinFile(skin, field);
    if (source.kind == SkinFileSource::Kind::None)
        return std::wstring();
    const std::wstring key = sourceKey(source);
    if (auto carried = target.carriedSources.find(key); carried != target.carriedSources.end())
        return carried->second;
    const std::wstring bareName = filePartOf(field);
    if (!isSafeOutputName(bareName))
        return std::wstring();
    const std::wstring name = distinctName(target, bareName);

    bool carried = false;
    if (!target.pack && source.kind == SkinFileSource::Kind::File &&
        lowerCase(fullPathOf(source.path)) == lowerCase(fullPathOf(target.folder + name))) {
        carried = true;  // the file is already where the save puts it
    } else if (!target.pack && source.kind == SkinFileSource::Kind::File) {
        const std::wstring temporary = target.outputs.newTemporary(target.folder);
        carried = !temporary.empty() && CopyFileW(source.path.c_str(), temporary.c_str(), FALSE);
        if (carried)
            target.outputs.placeAt(temporary, target.folder + name);
        else if (!temporary.empty())
            target.outputs.forget(temporary);
    } else {
        std::vector<uint8_t> bytes;
        carried = readSkinFileSource(source, bytes) && writeOutput(target, name, bytes.data(), bytes.size());
    }
    if (!carried)
        return std::wstring();
    target.carriedSources[key] = name;
    target.usedNames.push_back(lowerCase(name));
    return name;
}

// The value with its first field replaced by the written name.
std::wstring rewriteFirstField(const std::wstring& value, const std::wstring& name)
{
    const size_t semicolon = value.find(L';');
    if (semicolon == std::wstring::npos || trimSpaces(std::wstring_view(value).substr(0, semicolon)).empty())
        return name;
    return name + value.substr(semicolon);
}

// Writes the file of a font that is not web-safe as F.fnt. The family is
// read as the readers read it, so a colour-theme variant's value names it.
void writeFontFile(SaveTarget& target, const Skin& skin, const SkinComponent& component, const SkinState& state,
                   const SkinProperty& property)
{
    if (countSkinPropertySubParams(skin.id, component.name, state.name, property.name, L"font") < 2)
        return;
    const std::wstring family =
        getSkinPropertySubParamText(skin.id, component.name, state.name, property.name, L"font", 1);
    if (family.empty() || isWebSafeFont(family) || !isSafeOutputName(family))
        return;
    const std::wstring lowerFamily = lowerCase(family), name = family + L".fnt";
    if (std::find(target.writtenFonts.begin(), target.writtenFonts.end(), lowerFamily) != target.writtenFonts.end())
        return;
    if (target.pack) {
        for (const std::wstring& entry : target.writer.entryNames())
            if (lowerCase(entry).find(lowerFamily) != std::wstring::npos)
                return;
    } else if (target.nameUsed(name)) {
        return;
    }
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(property.data);
    if (!font || GetObjectType(font) != OBJ_FONT)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    HGDIOBJ previous = SelectObject(dc, font);
    const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
    std::vector<uint8_t> bytes;
    if (size != GDI_ERROR && size > 0 && size <= zipMaxEntryBytes) {
        bytes.resize(size);
        if (GetFontData(dc, 0, 0, bytes.data(), size) != size)
            bytes.clear();
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    if (!bytes.empty() && writeOutput(target, name, bytes.data(), bytes.size())) {
        target.writtenFonts.push_back(lowerFamily);
        target.usedNames.push_back(lowerCase(name));
    }
}

// ---- 4. SaveSkin -------------------------------------------------------------------------

int saveSkin(int32_t skinId, const std::wstring& fileName, int flags)
{
    if (!fileName.empty() && !isValidFileName(filePartOf(fileName)))
        return 0;
    Skin* skin = findSkin(skinId);
    if (!skin)
        return 0;
    const std::wstring fileFolder = folderPartOf(fileName);
    const std::wstring outputFolder = fileFolder.empty() ? skinPath : resolveSkinName(fileFolder);
    const std::wstring filePart = filePartOf(fileName);
    std::wstring base = filePart.substr(0, filePart.find(L'.'));
    if (base.empty())
        base = skin->name;
    if (!isSafeOutputName(base))
        return 0;

    SaveTarget target;
    target.pack = (flags & 1) != 0;
    std::wstring packTemporary, createdFolder;
    if (target.pack) {
        target.folder = outputFolder;
        packTemporary = target.outputs.newTemporary(outputFolder);
        if (packTemporary.empty() || !target.writer.create(packTemporary))
            return 0;
        target.usedNames.push_back(documentEntryName);
    } else {
        const std::wstring folder = outputFolder + base;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        bool folderExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (attributes == INVALID_FILE_ATTRIBUTES && CreateDirectoryW(folder.c_str(), nullptr)) {
            folderExists = true;
            createdFolder = folder;
        }
        target.folder = folderExists ? folder + L"\\" : outputFolder;
        target.usedNames.push_back(lowerCase(base + L".skn"));
    }

    // Files first (in property order), then fonts, as the pack lists them.
    std::map<const SkinProperty*, std::wstring> texts;
    for (const SkinComponent& component : skin->components)
        for (const SkinState& state : component.states)
            for (const SkinProperty& property : state.properties) {
                texts[&property] = property.value;
                if (findSkinFile(*skin, property.value) != 1)
                    continue;
                const std::wstring name = carryFile(target, *skin, firstValueField(property.value));
                if (!name.empty())
                    texts[&property] = rewriteFirstField(property.value, name);
            }
    for (const SkinComponent& component : skin->components)
        for (const SkinState& state : component.states)
            for (const SkinProperty& property : state.properties)
                if (findSkinFile(*skin, property.value) != 1)
                    writeFontFile(target, *skin, component, state, property);

    XmlElement root(L"Skin");
    root.addChild(L"Name").setAttribute(L"id", base);
    const std::pair<const wchar_t*, const std::wstring*> headers[] = {
        {L"Author", &skin->author}, {L"Date", &skin->date}, {L"Version", &skin->version}, {L"URL", &skin->url}};
    for (const auto& [element, text] : headers)
        if (!text->empty())
            root.addChild(element).setAttribute(L"id", *text);
    for (const SkinComponent& component : skin->components) {
        XmlElement& componentElement = root.addChild(L"Component");
        componentElement.setAttribute(L"id", component.name);
        for (const SkinState& state : component.states) {
            XmlElement& stateElement = componentElement.addChild(L"State");
            stateElement.setAttribute(L"id", state.name);
            for (const SkinProperty& property : state.properties) {
                XmlElement& propertyElement = stateElement.addChild(L"Property");
                propertyElement.setAttribute(L"id", property.name);
                propertyElement.text = texts[&property];
            }
        }
    }
    const std::string document = formatXmlDocument(root);

    bool saved;
    if (target.pack) {
        saved = target.writer.addMemory(documentEntryName, document.data(), document.size()) && target.writer.close();
        if (saved)
            target.outputs.placeAt(packTemporary, outputFolder + base + L".sknz");
    } else {
        saved = writeOutput(target, base + L".skn", document.data(), document.size());
    }
    saved = saved && target.outputs.commit();
    if (!saved) {
        target.writer.close();
        target.outputs.discard();
        if (!createdFolder.empty())
            RemoveDirectoryW(createdFolder.c_str());
        return 0;
    }
    return 1;
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- 5. Exported functions -------------------------------------------------------------------

int TAVLIN_API SetSkinPath(const wchar_t* path)
try {
    const std::wstring folder = textOf(path);
    if (folder.empty())
        return 0;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    std::wstring full = fullPathOf(folder);
    if (full.back() != L'\\')
        full += L'\\';
    skinPath = full;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API LoadSkin(const wchar_t* fileName)
try {
    ensureLibraryInitialized();
    return loadSkin(textOf(fileName));
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SaveSkin(int skin, const wchar_t* fileName, int flags)
try {
    ensureLibraryInitialized();
    return saveSkin(skin, textOf(fileName), flags);
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
