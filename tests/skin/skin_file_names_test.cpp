// The names property values hold: what counts as a file name, where a skin's
// files are found, the skin folder, and the data a named file becomes.
#include <gtest/gtest.h>

#include <algorithm>

#include "skin/skin_internal.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// An empty subclass gives these tests a suite name of their own, while each still gets a fresh
// skin folder from the base.
class SkinFileNamesTest : public SkinFolderTest {};

}  // namespace

TEST(SkinFileNameTextTest, NumbersFirstFieldsAndWebSafeFamilies)
{
    // Digits with any number of points between them count, so "1.2.3" is a number. A sign, a
    // letter, a blank on either side, an empty text or a lone point makes it something else.
    const std::pair<const wchar_t*, int> numbers[] = {{L"12.5", 1}, {L"007", 1},  {L"1.2.3", 1}, {L"1a", 0},
                                                      {L" 12", 0},  {L"12 ", 0},  {L"", 0},      {L".", 0},
                                                      {L"-1", 0}};
    for (const auto& [text, expected] : numbers)
        EXPECT_EQ(isNumberText(text), expected) << "\"" << testing::PrintToString(std::wstring(text)) << "\"";

    // A field runs to the semicolon with blanks trimmed from both ends. A semicolon that comes
    // first does not end it: " ; b.png" gives "; b.png" rather than an empty field.
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {{L"img\\a.png; width: 16", L"img\\a.png"},
                                                                {L"   a.png   ;", L"a.png"},
                                                                {L" ; b.png", L"; b.png"},
                                                                {L"", L""}};
    for (const auto& [text, expected] : fields)
        EXPECT_EQ(firstValueField(text), expected) << testing::PrintToString(std::wstring(text));

    // Case, surrounding blanks and a suffix after a point are ignored, so "courier new.bold"
    // counts as its family.
    const std::pair<const wchar_t*, int> families[] = {
        {L"Verdana", 1}, {L"  TAHOMA ", 1}, {L"courier new.bold", 1}, {L"segoe ui", 0}, {L"fixture face", 0}};
    for (const auto& [family, expected] : families)
        EXPECT_EQ(isWebSafeFont(family), expected) << testing::PrintToString(std::wstring(family));
}

TEST(SkinFileNameTextTest, OutputNamesRefuseDevicesAndDotNames)
{
    // "console.txt" only begins like a device name and must pass.
    for (const wchar_t* name : {L"a.png", L"segoe ui.fnt", L"a~2.png", L"console.txt"})
        EXPECT_TRUE(isSafeOutputName(name)) << testing::PrintToString(std::wstring(name));
    // Device names are refused in either case and with an extension too, because Windows treats
    // names such as "NUL.fnt" as the device.
    for (const wchar_t* name : {L"", L".", L"..", L"a\\b", L"a/b", L"c:x", L"con", L"NUL.fnt", L"com1.png", L"a?b"})
        EXPECT_FALSE(isSafeOutputName(name)) << testing::PrintToString(std::wstring(name));
}

TEST_F(SkinFileNamesTest, SetSkinPathTakesExistingFoldersOnly)
{
    // A copy is needed, as skinPath itself is what the calls below might change. Each refused path
    // (a file, an empty text, null, a missing folder) must leave the old value in place.
    const std::wstring stored = skinPath;
    EXPECT_EQ(stored, folder.path());
    ASSERT_TRUE(writeFile(folder / L"plain.txt", "x"));
    EXPECT_EQ(SetSkinPath((folder / L"plain.txt").c_str()), 0);
    EXPECT_EQ(SetSkinPath(L""), 0);
    EXPECT_EQ(SetSkinPath(nullptr), 0);
    EXPECT_EQ(SetSkinPath((folder / L"missing").c_str()), 0);
    EXPECT_EQ(skinPath, stored);

    CreateDirectoryW((folder / L"skins").c_str(), nullptr);
    EXPECT_EQ(SetSkinPath((folder / L"skins").c_str()), 1);
    // The folder was passed without a closing backslash, and the stored path has one, so file
    // names can be appended directly.
    EXPECT_EQ(skinPath, folder / L"skins\\");
}

TEST_F(SkinFileNamesTest, FindSkinFileSearchesTheSkinsPlaces)
{
    ASSERT_TRUE(writeFile(folder / L"present.png", "p"));
    ASSERT_TRUE(writeFile(folder / L"named\\inner.txt", "i"));
    ASSERT_TRUE(writeFile(folder / L"empty.txt", ""));
    // The pack sits beside the folder "named" and shares its name with the skin, which gives the
    // skin three places to search: the skin folder, its own folder and its pack.
    ASSERT_TRUE(writePack(folder / L"named.sknz", {{L"packed.txt", "k"}, {L"sub/deep.txt", "d"}}));
    const int skin = CreateSkin(L"named");
    // The expected results are 1 for a file that is found, 0 for a text that is not a file name at
    // all, and -1 for a file name with no usable file behind it. An empty file counts as not
    // found: empty.txt exists but gives -1.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"0.5", 0},           {L"true", 0},
        {L".png", 0},          {L"png.", 0},
        {L"a?.png", 0},        {L"12", 0},
        {L"rgba(0,0,0,0.5)", 0},  // a colour, whatever its point
        {L"rgba(255,255,255,1.0);", 0},  // opaque white, whose colour reads as -1
        {L"rgb(1).png", -1},
        {L"missing.png", -1},  {L"empty.txt", -1},
        {L"present.png; width: 16", 1},
        {L"elsewhere\\inner.txt", 1},  // the file part inside the skin's folder
        {L"packed.txt", 1},
        {L"sub\\packed.txt", -1},  // a name with a folder part is not looked up in the pack
        {L"sub/deep.txt", -1},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(findSkinFile(*findSkin(skin), value), expected) << testing::PrintToString(std::wstring(value));
    // SetSkinProperty reports a file it cannot find, after storing the text.
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"p", L"Missing.PNG; width: 2"), -1);
    // The stored text is lower-cased and keeps its parameters, even though the call returned -1.
    EXPECT_STREQ(GetSkinProperty(skin, L"c", L"s", L"p"), L"missing.png; width: 2");
    FreeSkin(skin);
}

TEST_F(SkinFileNamesTest, AValueLongerThanAnyPathIsNotFoundWithoutAskingTheFileSystem)
{
    // 170,000 "\." segments: the system's path handling of them takes time
    // growing with their square, so such a text must not reach it.
    std::wstring value = L"images";
    // The finished text has 6 + 340,000 + 9 = 340,015 characters, though it names nothing deeper
    // than "images\back.png".
    for (int i = 0; i < 170000; ++i)
        value += L"\\.";
    value += L"\\back.png";
    // Static, so that the lambda below can reach it without a capture; it is reset by hand because
    // a static keeps its value when the test is repeated in one process.
    static size_t longestAsked;
    longestAsked = 0;
    fileQueryObserver = [](const std::wstring& path) { longestAsked = std::max(longestAsked, path.size()); };
    const int skin = CreateSkin(L"long");
    SetSkinAutoUpdate(skin, 0);
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"image", value.c_str()), -1);
    // The value is stored at full length: the limit applies to the file search, not to the
    // property text.
    EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", L"image")->value.size(), value.size());
    EXPECT_GT(longestAsked, 0u);  // the short places were still asked
    EXPECT_LE(longestAsked, longestSystemPath);
    // The observer is global, so it is cleared before later tests make their own file queries.
    fileQueryObserver = nullptr;
    FreeSkin(skin);
}

namespace {

// One .ico of several single-image files of icoBytes, its directory rebuilt.
std::string multiImageIco(const std::vector<std::string>& singles)
{
    // The 6-byte header comes from the first file, and its byte 4, the low byte of the image
    // count, is rewritten.
    std::string header = singles.front().substr(0, 6), entries, images;
    header[4] = static_cast<char>(singles.size());
    // Image data starts after the header and all entries: for three images, at 6 + 48 = 54.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * singles.size());
    for (const std::string& single : singles) {
        std::string entry = single.substr(6, 16);
        const uint32_t at = offset + static_cast<uint32_t>(images.size());
        // Bytes 12 to 15 of an entry hold the image's file offset, lowest byte first. With sizes
        // 16, 32 and 48 the images start at 54, 54 + 1128 = 1182 and 1182 + 4264 = 5446.
        for (int i = 0; i < 4; ++i)
            entry[12 + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
        entries += entry;
        // A single file has its 6-byte header and 16-byte entry in front, so the image begins at
        // byte 22.
        images += single.substr(22);
    }
    return header + entries + images;
}

}  // namespace

// LoadImageW reading the same bytes from a file is the reference. For each file and size,
// iconFromBytes must succeed or fail with it and, on success, give the same dimensions and pixels.
TEST_F(SkinFileNamesTest, IconsFromBytesEqualTheIconLoadersFromTheFile)
{
    const std::string several = multiImageIco({icoBytes(16, 0xFFFF0000), icoBytes(32, 0xFF00FF00), icoBytes(48, 0xFF0000FF)});
    std::string truncated = icoBytes(16, 0xFF102030);
    // The full file has 1150 bytes. Cutting 100 removes the 64-byte mask and the last 36 bytes of
    // colour, which is 9 pixels.
    truncated.resize(truncated.size() - 100);
    const std::pair<const wchar_t*, std::string> files[] = {
        {L"several.ico", several}, {L"single.ico", icoBytes(16, 0x80FFFFFF)}, {L"truncated.ico", truncated},
        {L"picture.ico", pngBytes()}};
    // Zero asks LoadImageW for the image's own size in that dimension. 24 x 24, 20 x 40 and 64 x
    // 64 match no stored image, so they also compare how an image is chosen and scaled.
    const std::pair<int, int> sizes[] = {{0, 0}, {16, 16}, {32, 32}, {48, 48}, {24, 24}, {20, 40}, {0, 32}, {64, 64}};
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(writeFile(folder / name, bytes));
        const std::vector<uint8_t> data(bytes.begin(), bytes.end());
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(name)) << " " << width << "x" << height);
            HICON fromFile = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), (folder / name).c_str(), IMAGE_ICON,
                                                           width, height, LR_LOADFROMFILE));
            HICON fromBytes = iconFromBytes(data, width, height);
            // Refusal has to agree as well. The continue below covers the case where both loaders
            // gave null, since there is nothing left to compare.
            ASSERT_EQ(fromFile != nullptr, fromBytes != nullptr);
            if (!fromFile)
                continue;
            const Image32 expected = imageFromIcon(fromFile), actual = imageFromIcon(fromBytes);
            ASSERT_EQ(actual.width(), expected.width());
            ASSERT_EQ(actual.height(), expected.height());
            // Differences are counted, so a mismatch reports one failure per size rather than one
            // per pixel.
            int differing = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    differing += actual.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0);
            // Icons loaded from a file without LR_SHARED belong to the caller and must be
            // destroyed; the one made from bytes is released the same way.
            DestroyIcon(fromFile);
            DestroyIcon(fromBytes);
        }
    }
}

TEST_F(SkinFileNamesTest, NamedFilesBecomeIconsImagesAndBytes)
{
    PrivateTemporaryFolder temporary;
    ASSERT_TRUE(writeFile(folder / L"grip.ico", icoBytes(32, 0xFF2040FF)));
    ASSERT_TRUE(writeFile(folder / L"notes.txt", "some notes\r\n"));
    ASSERT_TRUE(writeFile(folder / L"kinds\\picture.png", pngBytes()));
    ASSERT_TRUE(writePack(folder / L"kinds.sknz", {{L"packed.ico", icoBytes(16, 0xFF00FF00)},
                                                   {L"packed.txt", "inside"},
                                                   {L"packed.png", pngBytes()}}));
    // Taken after the fixtures are written and before the skin exists, so a difference at the end
    // can only come from loading the properties.
    const auto before = folderListing(temporary.path());
    const int skin = CreateSkin(L"kinds");

    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"icon", L"grip.ico; width: 16; height: 16"), 1);
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"packicon", L"packed.ico"), 1);
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"text", L"notes.txt"), 1);
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"packtext", L"packed.txt"), 1);

    const SkinProperty* icon = findSkinProperty(*findSkin(skin), L"c", L"s", L"icon");
    ASSERT_EQ(icon->dataKind, SKINDATA_ICON);
    // The property's data is the icon handle itself. It stays with the skin, so the test inspects
    // it and does not destroy it.
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(icon->data), &info));
    BITMAP bitmap{};
    // A monochrome icon has no colour bitmap, only a mask, so the mask is measured then. The file
    // holds a 32-pixel image; a width of 16 shows that the value's parameters set the loaded size.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 16);
    // GetIconInfo makes new bitmaps for the caller, which must be deleted here even though the
    // icon belongs to the skin.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", L"packicon")->dataKind, SKINDATA_ICON);

    // Both values go into the same property, so the second replaces the first. One picture is
    // found in the skin's own folder and the other in its pack, and both must end as the same kind
    // of bitmap.
    for (const wchar_t* value : {L"picture.png", L"packed.png"}) {
        EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"image", value), 1);
        // Looked up again on each pass, after the property has been set, so the checks see the new
        // data.
        const SkinProperty* image = findSkinProperty(*findSkin(skin), L"c", L"s", L"image");
        ASSERT_EQ(image->dataKind, SKINDATA_IMAGE);
        BITMAP bitmap{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HBITMAP>(image->data), sizeof bitmap, &bitmap));
        EXPECT_EQ(bitmap.bmWidth, 2);
        EXPECT_EQ(bitmap.bmBitsPixel, 32);
        EXPECT_EQ(GetSkinPropertyData(skin, L"c", L"s", L"image"), static_cast<INT_PTR>(image->data));
    }

    for (const auto& [property, bytes] : {std::pair{L"text", std::string("some notes\r\n")}, {L"packtext", "inside"}}) {
        const SkinProperty* text = findSkinProperty(*findSkin(skin), L"c", L"s", property);
        ASSERT_EQ(text->dataKind, SKINDATA_OTHER) << testing::PrintToString(std::wstring(property));
        // The text is built from the pointer and dataSize, so the comparison does not depend on a
        // terminating zero and would show any extra byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->data), static_cast<size_t>(text->dataSize)), bytes);
        EXPECT_EQ(GetSkinPropertyDataSize(skin, L"c", L"s", property), static_cast<int>(bytes.size()));
    }
    // The pack's icon was made in memory: no temporary file is left.
    EXPECT_EQ(folderListing(temporary.path()), before);
    FreeSkin(skin);
}
