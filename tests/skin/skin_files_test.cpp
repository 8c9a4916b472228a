// Skin files: LoadSkin's document forms and structure rules, SaveSkin's two
// forms read back by LoadSkin, and saves that fail or replace their own pack.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "core/core_internal.h"
#include "core/xml_tree.h"
#include "skin/skin_internal.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"
#include "test_support.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Adds two things to the skin-folder fixture: short readers for a loaded skin's properties, and a
// check after each test that the process's current directory is still what it was once the base
// had set up.
class SkinFilesTest : public SkinFolderTest {
protected:
    void SetUp() override
    {
        SkinFolderTest::SetUp();
        startDirectory = currentDirectory();
    }
    void TearDown() override
    {
        // Compared before the base tears down, so only what the test itself did is judged.
        EXPECT_EQ(currentDirectory(), startDirectory);
        SkinFolderTest::TearDown();
    }
    // Copies the result into a string of its own, so it can still be compared after later library
    // calls or after the skin is freed.
    std::wstring text(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property)
    {
        return GetSkinProperty(skin, component, state, property);
    }
    // Gives the stored record itself, for checks on `dataKind`, `data` and `dataSize` that the
    // text alone cannot answer. A property that is not found yields the static empty record, so
    // the expectation fails instead of the process. The skin must be a live handle, because
    // `findSkin`'s result is dereferenced unchecked, and the reference is to be used before
    // FreeSkin.
    const SkinProperty& property(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* name)
    {
        static const SkinProperty none;
        const SkinProperty* found = findSkinProperty(*findSkin(skin), component, state, name);
        return found ? *found : none;
    }
    std::wstring startDirectory;
};

// The body goes in as it stands, so a caller that needs markup characters in a value has to escape
// them itself.
std::string document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body;
}

const std::string oneComponent =
    "<Component id=\"ButtonEx\"><State id=\"Normal\"><Property id=\"Padding\">top: 1;</Property></State></Component>";

// Reads `data` as an address, which holds only for a property that carries a file's bytes. For
// bitmaps, icons and fonts the same field is a handle, so those are checked by `dataKind` or
// GetObjectType instead.
std::string bytesOf(const SkinProperty& property)
{
    return std::string(reinterpret_cast<const char*>(property.data), static_cast<size_t>(property.dataSize));
}

}  // namespace

TEST_F(SkinFilesTest, LoadSkinChecksTheDocumentsStructure)
{
    struct Case {
        const char* name;
        std::string body;
        // Zero stands for a document that is not taken as a skin at all (malformed, or another
        // root element), and -1 for one that parses but breaks a structure rule.
        int expected;  // 1 for a skin handle
    };
    // Each -1 case breaks one rule: a skin needs a component, a component a state and a state a
    // property; neither of the last two may hold foreign elements; and header elements may not
    // follow a component. "component first" shows that the header itself may be left out.
    const Case cases[] = {
        {"minimal", "<Skin><Name id=\"x\"/>" + oneComponent + "</Skin>", 1},
        {"capitals", "<SKIN>" + oneComponent + "</SKIN>", 1},
        {"component first", "<skin>" + oneComponent + "</skin>", 1},
        {"root skins", "<Skins>" + oneComponent + "</Skins>", 0},
        {"malformed", "<Skin>" + oneComponent, 0},
        {"no components", "<Skin><Name id=\"x\"/></Skin>", -1},
        {"state without properties", "<Skin><Component id=\"c\"><State id=\"s\"/></Component></Skin>", -1},
        {"component without states", "<Skin><Component id=\"c\"/></Skin>", -1},
        {"other element in component",
         "<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">v</Property></State><Other/></Component></Skin>",
         -1},
        {"other element in state",
         "<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">v</Property><Other/></State></Component></Skin>",
         -1},
        {"header after component", "<Skin>" + oneComponent + "<Author id=\"late\"/></Skin>", -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case overwrites the same file and loads it under the same name, so a result kept
        // from an earlier case would show up here.
        ASSERT_TRUE(writeFile(folder / L"case.skn", document(test.body)));
        const size_t skins = skinList.size();
        const int result = LoadSkin(L"case");
        if (test.expected == 1) {
            ASSERT_GT(result, 0);
            // The document says "ButtonEx", "Normal" and "Padding"; asking in lower case shows
            // that lookups ignore case.
            EXPECT_EQ(text(result, L"buttonex", L"normal", L"padding"), L"top: 1;");
            FreeSkin(result);
        } else {
            EXPECT_EQ(result, test.expected);
            EXPECT_EQ(skinList.size(), skins);  // no skin remains
        }
    }
    EXPECT_EQ(LoadSkin(L""), 0);
    EXPECT_EQ(LoadSkin(L"absent"), 0);
}

TEST_F(SkinFilesTest, LoadSkinTriesFileThenFolderThenPack)
{
    // The three forms differ only in their author, which therefore tells which one a load picked.
    auto skinWithAuthor = [](const char* author) {
        return document(std::string("<Skin><Author id=\"") + author + "\"/>" + oneComponent + "</Skin>");
    };
    ASSERT_TRUE(writeFile(folder / L"order.skn", skinWithAuthor("file")));
    ASSERT_TRUE(writeFile(folder / L"order\\order.skn", skinWithAuthor("folder")));
    ASSERT_TRUE(writePack(folder / L"order.sknz", {{L"define_skin.xml", skinWithAuthor("pack")}}));
    // Each round deletes the form that won the round before. With nothing removed the plain file
    // wins, without order.skn the folder's document does, and without that one too only the pack
    // is left.
    for (const auto& [removed, expected] : {std::pair{L"", L"file"}, {L"order.skn", L"folder"}, {L"order\\order.skn", L"pack"}}) {
        if (*removed)
            DeleteFileW((folder / removed).c_str());
        // All three names come down to "order": the extension is dropped from the first dot on, so
        // "ORDER.x.y" becomes "ORDER", and "order.sknz" does not make the pack go first. The
        // skin's name keeps the case the caller wrote, which the five-character comparison checks.
        for (const wchar_t* name : {L"order", L"order.sknz", L"ORDER.x.y"}) {
            const int skin = LoadSkin(name);
            ASSERT_GT(skin, 0) << testing::PrintToString(std::wstring(name));
            EXPECT_EQ(findSkin(skin)->author, expected);
            EXPECT_STREQ(GetSkinName(skin), std::wstring(name).substr(0, 5).c_str());
            FreeSkin(skin);
        }
    }

    // The document entry's name must match exactly.
    ASSERT_TRUE(writePack(folder / L"caps.sknz", {{L"Define_Skin.xml", skinWithAuthor("caps")}}));
    EXPECT_EQ(LoadSkin(L"caps"), 0);
    // A malformed first file is not followed by the other forms.
    ASSERT_TRUE(writeFile(folder / L"broken.skn", "<Skin>"));
    ASSERT_TRUE(writeFile(folder / L"broken\\broken.skn", skinWithAuthor("folder")));
    EXPECT_EQ(LoadSkin(L"broken"), 0);
    // A first file that exists but cannot be read is passed over like a missing one.
    ASSERT_TRUE(writeFile(folder / L"locked.skn", skinWithAuthor("file")));
    ASSERT_TRUE(writeFile(folder / L"locked\\locked.skn", skinWithAuthor("folder")));
    // A share mode of 0 makes every other open of the file fail while this handle lives, although
    // the file is still there to be found.
    HANDLE lock = CreateFileW((folder / L"locked.skn").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const int locked = LoadSkin(L"locked");
    // Closed before the assertion, since a failed ASSERT leaves the test at once and would keep
    // the file locked.
    CloseHandle(lock);
    ASSERT_GT(locked, 0);
    EXPECT_EQ(findSkin(locked)->author, L"folder");
    FreeSkin(locked);
}

TEST_F(SkinFilesTest, ALoadAsksAboutEachPlaceOnceAndOpensItsPackOnce)
{
    std::vector<std::pair<std::wstring, std::string>> entries;
    std::string properties;
    // Thirty images in one pack make any work done per property visible: a pack opened for each
    // value would be asked about some thirty times instead of once.
    for (int i = 0; i < 30; ++i) {
        const std::string name = "img" + std::to_string(i) + ".png";
        entries.emplace_back(std::wstring(name.begin(), name.end()), pngBytes());
        properties += "<Property id=\"p" + std::to_string(i) + "\">" + name + "</Property>";
    }
    entries.emplace_back(L"define_skin.xml",
                         document("<Skin><Component id=\"c\"><State id=\"s\">" + properties + "</State></Component></Skin>"));
    ASSERT_TRUE(writePack(folder / L"many.sknz", entries));
    // Static, so that the lambda can reach it without capturing anything, and cleared because it
    // keeps its content if the test runs again in the same process.
    static std::vector<std::wstring> asked;
    asked.clear();
    // Full paths in lower case make two spellings of one place count as the same place.
    fileQueryObserver = [](const std::wstring& path) { asked.push_back(lowerCase(fullPathOf(path))); };
    const int skin = LoadSkin(L"many");
    // Taken away before the first assertion, so a failing test does not leave its observer in
    // place for the next one.
    fileQueryObserver = nullptr;
    ASSERT_GT(skin, 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(property(skin, L"c", L"s", (L"p" + std::to_wstring(i)).c_str()).dataKind, SKINDATA_IMAGE) << i;
    // Sorting brings equal paths together and `unique` drops the repeats, so the two sizes agree
    // only if no path occurs twice.
    std::vector<std::wstring> distinct = asked;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(asked.size(), distinct.size());  // no place asked about twice
    EXPECT_EQ(std::count(asked.begin(), asked.end(), lowerCase(folder / L"many.sknz")), 1);
    FreeSkin(skin);
}

TEST_F(SkinFilesTest, OpaqueWhiteInTheRgbaFormLoadsWhole)
{
    const std::string body =
        document("<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"white\">rgba(255,255,255,1.0);</Property>"
                 "<Property id=\"after\">top: 1;</Property></State></Component></Skin>");
    ASSERT_TRUE(writeFile(folder / L"white.skn", body));
    ASSERT_TRUE(writePack(folder / L"packed white.sknz", {{L"define_skin.xml", body}}));
    for (const wchar_t* name : {L"white", L"packed white"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const int skin = LoadSkin(name);
        ASSERT_GT(skin, 0);
        // The property after the white one shows that the load went on past it.
        EXPECT_EQ(text(skin, L"c", L"s", L"after"), L"top: 1;");
        EXPECT_EQ(property(skin, L"c", L"s", L"white").value, L"rgba(255,255,255,1.0);");
        // Opaque white has all four bytes at 0xFF, which read as a signed 32-bit number is -1.
        // LoadSkin uses the same number for a structure error, so a colour must not be taken for a
        // failure on the way.
        EXPECT_EQ(GetSkinPropertyColour(skin, L"c", L"s", L"white"), -1);  // opaque white, by rule
        EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"again", L"rgba(255,255,255,1.0)"), 1);
        FreeSkin(skin);
    }
}

TEST_F(SkinFilesTest, AValueLongerThanAnyPathFailsTheLoadQuickly)
{
    // The 340 KB document of one value of 170,000 "\." segments: without
    // asking the file system the load is linear in the document.
    std::string value = "images";
    // The value comes to 6 + 340,000 + 9 = 340,015 characters. Each "\." only names the current
    // folder, so reduced it would be the short path images\back.png; the length that matters is
    // that of the value as written.
    for (int i = 0; i < 170000; ++i)
        value += "\\.";
    value += "\\back.png";
    ASSERT_TRUE(writeFile(folder / L"long.skn", document("<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">" +
                                                            value + "</Property></State></Component></Skin>")));
    static size_t longestAsked;
    longestAsked = 0;
    // Keeps the longest path handed to the file system. Staying within `longestSystemPath` proves
    // that the long value itself was never asked about.
    fileQueryObserver = [](const std::wstring& path) { longestAsked = std::max(longestAsked, path.size()); };
    const size_t skins = skinList.size();
    EXPECT_EQ(LoadSkin(L"long"), -2);
    fileQueryObserver = nullptr;
    EXPECT_EQ(skinList.size(), skins);
    EXPECT_LE(longestAsked, longestSystemPath);
}

TEST_F(SkinFilesTest, LoadSkinReadsHeaderAndJoinsLines)
{
    // An editor's file: byte-order mark, bare line feeds, entities, a Name
    // that differs from the file's.
    const std::string body =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Skin [<!ENTITY who \"Ed &amp; Co\">]>\n"
        "<Skin>\n\t<Name id=\"Other\"/>\n\t<Author id=\"&who;\"/>\n\t<Date id=\"2024\"/>\n\t<Version id=\"1.0\"/>\n"
        "\t<URL id=\"http://x/\"/>\n\t<Ignored id=\"x\"/>\n"
        "\t<Component id=\"Panel\">\n\t\t<State id=\"Normal\">\n"
        "\t\t\t<Property id=\"Margin\">\n\t\t\t\ttop: 1;\r\n\t\t\t\tleft: &#50;; text: &lt;&#233;&gt;\n\t\t\t</Property>\n"
        "\t\t</State>\n\t</Component>\n</Skin>\n";
    ASSERT_TRUE(writeFile(folder / L"edited.skn", body));
    const int skin = LoadSkin(L"edited.skn");
    ASSERT_GT(skin, 0);
    // The file's name wins over the Name element, which says "Other".
    EXPECT_STREQ(GetSkinName(skin), L"edited");
    EXPECT_EQ(findSkin(skin)->author, L"Ed & Co");
    EXPECT_EQ(findSkin(skin)->date, L"2024");
    EXPECT_EQ(findSkin(skin)->version, L"1.0");
    EXPECT_EQ(findSkin(skin)->url, L"http://x/");
    EXPECT_EQ(text(skin, L"panel", L"normal", L"margin"), L"top: 1;left: 2; text: <\u00e9>");
    FreeSkin(skin);
}

TEST_F(SkinFilesTest, AMissingFileFailsTheLoad)
{
    ASSERT_TRUE(writeFile(folder / L"missing.skn",
                          document("<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">nowhere.png</Property>"
                                   "</State></Component></Skin>")));
    const size_t skins = skinList.size();
    // The document itself is in order, so the result is neither 0 nor -1: -2 tells that a value
    // names a file that cannot be found. One such value fails the whole skin.
    EXPECT_EQ(LoadSkin(L"missing"), -2);
    EXPECT_EQ(skinList.size(), skins);
}

// A document that repeats a property loads each value in turn; what the
// later values replace was never handed out, so it goes at once instead of
// leaking a handle per repetition (a hostile file would exhaust the quota).
TEST_F(SkinFilesTest, ARepeatedPropertyFreesTheObjectsItsLaterValuesReplace)
{
    ASSERT_TRUE(writeFile(folder / L"p.png", pngBytes()));
    ASSERT_TRUE(writeFile(folder / L"e.ico", icoBytes(16, 0xFF3366CC)));
    ASSERT_TRUE(writeFile(folder / L"d.txt", "data"));
    std::string properties;
    const char* const values[] = {"p.png", "e.ico", "font: Liberation Sans, 9, bold;", "d.txt"};
    // Eleven rounds of the four kinds. The last index is 43, and 43 % 4 = 3, so "d.txt" comes last
    // in each component. With the component given twice, 88 values pass through one property.
    for (int i = 0; i < 44; ++i)
        properties += std::string("<Property id=\"Image\">") + values[i % 4] + "</Property>";
    // The same state again, in a second component element of the same name.
    const std::string component = "<Component id=\"ButtonEx\"><State id=\"Normal\">" + properties + "</State></Component>";
    ASSERT_TRUE(writeFile(folder / L"repeated.skn", document("<Skin>" + component + component + "</Skin>")));
    // A first load of each kind makes what is made once.
    ASSERT_TRUE(writeFile(folder / L"once.skn", document("<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"a\">"
                                                         "p.png</Property><Property id=\"b\">e.ico</Property><Property id=\"f\">"
                                                         "font: Liberation Sans, 9, bold;</Property>"
                                                         "</State></Component></Skin>")));
    FreeSkin(LoadSkin(L"once"));
    // Counted only after the warm-up skin is freed, so objects that stay for the life of the
    // process are already in the baseline and any growth belongs to the repeated values.
    const size_t objects = test::liveGdiObjects();
    const int skin = LoadSkin(L"repeated");
    ASSERT_GT(skin, 0);
    EXPECT_EQ(test::liveGdiObjects(), objects);  // the last value is a file's bytes, no GDI object
    EXPECT_NE(GetSkinPropertyData(skin, L"buttonex", L"normal", L"image"), 0);
    EXPECT_EQ(GetSkinPropertyDataSize(skin, L"buttonex", L"normal", L"image"), 4);  // "data", the last value's
    FreeSkin(skin);
    EXPECT_EQ(test::liveGdiObjects(), objects);
}

TEST_F(SkinFilesTest, SavedTextsSurviveEscaping)
{
    const int skin = CreateSkin(L"escapes");
    findSkin(skin)->author = L"A & \"B\" <c>";
    // Holds the markup characters and both kinds of quote, plus letters that take two and three
    // bytes in UTF-8. The component, state and property names carry some of them as well, because
    // those are written as attributes and not as element text.
    const std::wstring tricky = L"a&b <c> \"q\" 'r' \u00fcml\u00e4ut \u65e5";
    SetSkinProperty(skin, L"k\u00f6mp&<>\"", L"st\u00e4te", L"pr'op", tricky.c_str());
    // 0 saves a folder with a document in it, 1 saves a pack.
    for (int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(SaveSkin(skin, L"escaped", flags), 1);
        const int loaded = LoadSkin(L"escaped");
        ASSERT_GT(loaded, 0);
        EXPECT_EQ(text(loaded, L"k\u00f6mp&<>\"", L"st\u00e4te", L"pr'op"), tricky);
        EXPECT_EQ(findSkin(loaded)->author, L"A & \"B\" <c>");
        FreeSkin(loaded);
        // Both forms are cleared after each round. A folder left from the first round would be
        // found before the pack, and the second round would then never read what it saved.
        DeleteFileW((folder / L"escaped.sknz").c_str());
        removeTree(folder / L"escaped");
    }
    // The folder form's document: declaration, no byte-order mark, CR LF, indent 3.
    ASSERT_EQ(SaveSkin(skin, L"", 0), 1);
    const std::string written = readFile(folder / L"escapes\\escapes.skn");
    // `rfind` with position 0 matches only at the very start, so this also rules out a byte-order
    // mark.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Skin>\r\n   <Name id=\"escapes\"/>\r\n", 0), 0u)
        << written;
    // A state lies two levels below the root, hence six blanks, and its a-umlaut is written as the
    // UTF-8 bytes C3 A4.
    EXPECT_NE(written.find("\r\n      <State id=\"st\xC3\xA4te\">\r\n"), std::string::npos) << written;
    FreeSkin(skin);
}

TEST_F(SkinFilesTest, SavesLoadBackInBothForms)
{
    ASSERT_TRUE(writeFile(folder / L"img\\a.png", pngBytes()));
    ASSERT_TRUE(writeFile(folder / L"grip.ico", icoBytes(16, 0xFF102030)));
    ASSERT_TRUE(writeFile(folder / L"notes.txt", "notes"));
    // Two different files share the name b.txt. A save puts everything under bare names, so the
    // second has to become b~2.txt and its property's value has to follow.
    ASSERT_TRUE(writeFile(folder / L"one\\b.txt", "first b"));
    ASSERT_TRUE(writeFile(folder / L"two\\b.txt", "second b"));
    const int skin = CreateSkin(L"source");
    Skin& source = *findSkin(skin);
    source.author = L"me";
    source.date = L"today";
    source.version = L"2";
    source.url = L"http://example/";
    SetSkinProperty(skin, L"c", L"s", L"image", L"img\\a.png; width: 16");
    SetSkinProperty(skin, L"c", L"s", L"again", L"img\\a.png");
    SetSkinProperty(skin, L"c", L"s", L"icon", L"grip.ico; width: 16; height: 16");
    SetSkinProperty(skin, L"c", L"s", L"text", L"notes.txt");
    SetSkinProperty(skin, L"c", L"s", L"b1", L"one\\b.txt");
    SetSkinProperty(skin, L"c", L"s", L"b2", L"two\\b.txt; x: 1");
    SetSkinProperty(skin, L"c", L"s", L"fill", L"gradient: vertical, #102030, #405060;");
    SetSkinProperty(skin, L"c", L"s", L"font", L"font: fixture face, 9;");
    SetSkinProperty(skin, L"c", L"s", L"safe", L"font: verdana, 9;");
    const std::string fontBytes = fontFileOf(L"fixture face");
    ASSERT_FALSE(fontBytes.empty());

    // A folder part is not created.
    ASSERT_EQ(SaveSkin(skin, L"dir\\x.anything", 0), 0);
    ASSERT_EQ(SaveSkin(skin, L"dir\\x.anything", 1), 0);
    CreateDirectoryW((folder / L"dir").c_str(), nullptr);
    ScratchFolder elsewhere;
    for (int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(SaveSkin(skin, L"dir\\x.anything", flags), 1);
        if (flags) {
            // Entries come in the order the properties were set, with the document last. The image
            // is used by two properties but stored once, and no verdana.fnt is carried.
            EXPECT_EQ(packEntryNames(folder / L"dir\\x.sknz"),
                      (std::vector<std::wstring>{L"a.png", L"grip.ico", L"notes.txt", L"b.txt", L"b~2.txt",
                                                 L"fixture face.fnt", L"define_skin.xml"}));
            EXPECT_EQ(packEntry(folder / L"dir\\x.sknz", L"fixture face.fnt"), fontBytes);
        } else {
            EXPECT_EQ(readFile(folder / L"dir\\x\\fixture face.fnt"), fontBytes);
            EXPECT_EQ(readFile(folder / L"dir\\x\\b~2.txt"), "second b");
            EXPECT_FALSE(fileExists(folder / L"dir\\x\\verdana.fnt"));
        }
        // From the skin folder by the name it was saved under, and from elsewhere by its full path.
        for (bool fromElsewhere : {false, true}) {
            SCOPED_TRACE(fromElsewhere);
            if (fromElsewhere) {
                // With the skin path moved away, the saved skin has to bring its own files along;
                // none can be picked up from the original folder.
                ASSERT_EQ(SetSkinPath(elsewhere.path().c_str()), 1);
            }
            const int loaded = LoadSkin(fromElsewhere ? (folder / L"dir\\x").c_str() : L"dir\\x");
            ASSERT_GT(loaded, 0);
            const Skin& copy = *findSkin(loaded);
            EXPECT_EQ(copy.name, L"x");
            EXPECT_EQ(copy.author, L"me");
            EXPECT_EQ(copy.date, L"today");
            EXPECT_EQ(copy.version, L"2");
            EXPECT_EQ(copy.url, L"http://example/");
            // Only the file part of the value is rewritten, from img\a.png to a.png; the
            // parameters behind it are kept.
            EXPECT_EQ(text(loaded, L"c", L"s", L"image"), L"a.png; width: 16");
            EXPECT_EQ(text(loaded, L"c", L"s", L"again"), L"a.png");
            EXPECT_EQ(text(loaded, L"c", L"s", L"b1"), L"b.txt");
            EXPECT_EQ(text(loaded, L"c", L"s", L"b2"), L"b~2.txt; x: 1");
            EXPECT_EQ(property(loaded, L"c", L"s", L"image").dataKind, SKINDATA_IMAGE);
            EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(property(loaded, L"c", L"s", L"image").data)), OBJ_BITMAP);
            EXPECT_EQ(property(loaded, L"c", L"s", L"icon").dataKind, SKINDATA_ICON);
            EXPECT_EQ(bytesOf(property(loaded, L"c", L"s", L"text")), "notes");
            EXPECT_EQ(bytesOf(property(loaded, L"c", L"s", L"b1")), "first b");
            EXPECT_EQ(bytesOf(property(loaded, L"c", L"s", L"b2")), "second b");
            EXPECT_EQ(text(loaded, L"c", L"s", L"fill"), L"gradient: vertical, #102030, #405060;");
            EXPECT_EQ(property(loaded, L"c", L"s", L"fill").dataSize, 4);
            EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(property(loaded, L"c", L"s", L"font").data)), OBJ_FONT);
            FreeSkin(loaded);
            // Put back before the next round, which saves and loads by names relative to this
            // folder.
            ASSERT_EQ(SetSkinPath(folder.path().c_str()), 1);
        }
        removeTree(folder / L"dir\\x");  // so that the pack is the form found next
    }
    FreeSkin(skin);
}

TEST_F(SkinFilesTest, ASavedFontIsNamedByTheValueTheReadersRead)
{
    // With the blue theme in effect the readers read the blue variant's
    // value, which also made the plain property's font.
    const int skin = CreateSkin(L"variants");
    SetSkinAutoUpdate(skin, 0);
    SetGlobalSkinColourTheme(L"blue");
    // The variant is set while the blue theme is in effect and before the plain property, so it is
    // already there to be read when the plain property's font is made.
    SetSkinProperty(skin, L"c:blue", L"s", L"font", L"font: variant face, 9;");
    SetSkinProperty(skin, L"c", L"s", L"font", L"font: fixture face, 9;");
    // The theme is global to the process, so the result is stored and the theme reset before an
    // assertion can end the test.
    const bool saved = SaveSkin(skin, L"variants", 1) == 1;
    SetGlobalSkinColourTheme(L"");
    ASSERT_TRUE(saved);
    // One font file only: "variant face" stands in for the plain property too, and "fixture face"
    // is not saved although its value names it.
    EXPECT_EQ(packEntryNames(folder / L"variants.sknz"),
              (std::vector<std::wstring>{L"variant face.fnt", L"define_skin.xml"}));
    FreeSkin(skin);
}

TEST_F(SkinFilesTest, AFolderSkinSavedInPlaceKeepsItsFiles)
{
    ASSERT_TRUE(writeFile(folder / L"place\\a.txt", "kept"));
    ASSERT_TRUE(writeFile(folder / L"place\\place.skn",
                          document("<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">a.txt</Property>"
                                   "</State></Component></Skin>")));
    const int skin = LoadSkin(L"place");
    ASSERT_GT(skin, 0);
    // The file is its own destination: counted as carried, not copied onto itself.
    ASSERT_EQ(SaveSkin(skin, L"place", 0), 1);
    EXPECT_EQ(readFile(folder / L"place\\a.txt"), "kept");
    FreeSkin(skin);
    const int again = LoadSkin(L"place");
    ASSERT_GT(again, 0);
    EXPECT_EQ(bytesOf(property(again, L"c", L"s", L"p")), "kept");
    FreeSkin(again);
}

TEST_F(SkinFilesTest, SavingOverItsOwnPackKeepsPackOnlyFiles)
{
    // The text file exists nowhere but in this pack, so the save has to get its bytes before the
    // old pack is replaced.
    ASSERT_TRUE(writePack(folder / L"own.sknz",
                          {{L"only.txt", "in the pack only"},
                           {L"define_skin.xml", document("<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">"
                                                         "only.txt</Property></State></Component></Skin>")}}));
    const int skin = LoadSkin(L"own");
    ASSERT_GT(skin, 0);
    // A change that only the rewritten pack can hold, which shows below that the save really
    // replaced the old one.
    SetSkinProperty(skin, L"c", L"s", L"q", L"top: 2;");
    ASSERT_EQ(SaveSkin(skin, L"own", 1), 1);
    EXPECT_EQ(packEntry(folder / L"own.sknz", L"only.txt"), "in the pack only");
    FreeSkin(skin);
    const int again = LoadSkin(L"own");
    ASSERT_GT(again, 0);
    EXPECT_EQ(text(again, L"c", L"s", L"q"), L"top: 2;");
    EXPECT_EQ(bytesOf(property(again, L"c", L"s", L"p")), "in the pack only");
    FreeSkin(again);
}

TEST_F(SkinFilesTest, AFailedSaveLeavesEarlierFilesAlone)
{
    const int skin = CreateSkin(L"held");
    SetSkinProperty(skin, L"c", L"s", L"p", L"top: 1;");
    ASSERT_EQ(SaveSkin(skin, L"", 1), 1);
    ASSERT_EQ(SaveSkin(skin, L"", 0), 1);
    // Changes the value after both forms are saved, so a save that got through would alter the
    // bytes compared at the end.
    SetSkinProperty(skin, L"c", L"s", L"p", L"top: 2;");
    const std::string oldPack = readFile(folder / L"held.sknz");
    const std::string oldDocument = readFile(folder / L"held\\held.skn");
    const auto listing = folderListing(folder.path());
    for (const std::wstring& target : {folder / L"held.sknz", folder / L"held\\held.skn"}) {
        // Sharing for reading only lets others read the file but not write, delete or replace it,
        // so the save fails at its target.
        HANDLE open = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(open, INVALID_HANDLE_VALUE);
        // The last letter picks the form: "held.sknz" ends in z and is the pack, "held.skn" is the
        // folder's document.
        EXPECT_EQ(SaveSkin(skin, L"", target.back() == L'z' ? 1 : 0), 0);
        CloseHandle(open);
    }
    EXPECT_EQ(readFile(folder / L"held.sknz"), oldPack);
    EXPECT_EQ(readFile(folder / L"held\\held.skn"), oldDocument);
    EXPECT_EQ(folderListing(folder.path()), listing);  // no temporary file left

    // Names that would leave the folder or open a device are refused.
    EXPECT_EQ(SaveSkin(skin, L"sub\\a?b", 1), 0);
    // The empty save name falls back on the skin's name, so that name needs the same checks as one
    // passed in: ".." is the parent folder and "con" a Windows device.
    SetSkinName(skin, L"..");
    EXPECT_EQ(SaveSkin(skin, L"", 1), 0);
    SetSkinName(skin, L"con");
    EXPECT_EQ(SaveSkin(skin, L"", 0), 0);
    EXPECT_EQ(SaveSkin(12345, L"x", 0), 0);
    EXPECT_EQ(folderListing(folder.path()), listing);
    FreeSkin(skin);
}

TEST_F(SkinFilesTest, DeepOrHugeDocumentsFailCleanly)
{
    // 100,000 nested elements would cost a parser that calls itself per level as many stack
    // frames; the load has to come back with 0 instead.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    ASSERT_TRUE(writeFile(folder / L"deep.skn", deep));
    EXPECT_EQ(LoadSkin(L"deep"), 0);
    // The two tags add 13 bytes to a filling that already has the maximum size. A skin without
    // components would give -1, so the 0 shows that the document is turned down before its
    // structure is looked at.
    std::string huge = "<Skin>" + std::string(xmlMaxDocumentBytes, ' ') + "</Skin>";
    ASSERT_TRUE(writeFile(folder / L"huge.skn", huge));
    EXPECT_EQ(LoadSkin(L"huge"), 0);
}
