// Packs that other tools made: Python-made packs (ordinary and hostile,
// written by zip_interop.py before this program runs) load, or fail cleanly.
#include <gtest/gtest.h>

#include "skin/skin_internal.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

const std::wstring interopFolder = std::wstring(TAVLIN_INTEROP_DIR) + L"\\";

std::string bytesOf(int skin, const wchar_t* property)
{
    const SkinProperty* found = findSkinProperty(*findSkin(skin), L"c", L"s", property);
    if (!found || found->dataKind != SKINDATA_OTHER || !found->data)
        return std::string();
    return std::string(reinterpret_cast<const char*>(found->data), static_cast<size_t>(found->dataSize));
}

class SkinInteropTest : public SkinFolderTest {};

}  // namespace

TEST_F(SkinInteropTest, APythonMadePackLoadsTheSameValues)
{
    const int skin = LoadSkin((interopFolder + L"python.sknz").c_str());
    ASSERT_GT(skin, 0);
    EXPECT_EQ(findSkin(skin)->author, L"python");
    EXPECT_EQ(bytesOf(skin, L"stored"), "stored bytes");
    std::string deflated;
    for (int i = 0; i < 50; ++i)
        deflated += "deflated bytes ";
    EXPECT_EQ(bytesOf(skin, L"deflated"), deflated);
    EXPECT_EQ(bytesOf(skin, L"named"), "non-ASCII name \xC3\xA4");
    EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", L"icon")->dataKind, SKINDATA_ICON);

    // Saved by the library and loaded again, the values stay the same.
    ASSERT_EQ(SaveSkin(skin, L"again", 1), 1);
    const int again = LoadSkin(L"again");
    ASSERT_GT(again, 0);
    for (const wchar_t* property : {L"stored", L"deflated", L"named", L"icon"})
        EXPECT_EQ(std::wstring(GetSkinProperty(again, L"c", L"s", property)),
                  std::wstring(GetSkinProperty(skin, L"c", L"s", property)));
    for (const wchar_t* property : {L"stored", L"deflated", L"named"})
        EXPECT_EQ(bytesOf(again, property), bytesOf(skin, property));
    EXPECT_EQ(findSkinProperty(*findSkin(again), L"c", L"s", L"icon")->dataKind, SKINDATA_ICON);
    FreeSkin(skin);
    FreeSkin(again);
}

TEST_F(SkinInteropTest, HostilePacksFailCleanlyOrLoadSafely)
{
    CreateDirectoryW((folder / L"skins").c_str(), nullptr);
    for (const wchar_t* name : {L"hostile.sknz", L"truncated.sknz", L"deep.sknz"})
        ASSERT_TRUE(CopyFileW((interopFolder + name).c_str(), (folder / L"skins\\" + name).c_str(), FALSE));
    ASSERT_EQ(SetSkinPath((folder / L"skins").c_str()), 1);
    CreateDirectoryW((folder / L"skins\\out").c_str(), nullptr);
    PrivateTemporaryFolder temporary;
    const auto outside = folderListing(folder.path(), L"skins\\out");
    const auto temporaryBefore = folderListing(temporary.path());

    EXPECT_EQ(LoadSkin(L"truncated"), 0);
    EXPECT_EQ(LoadSkin(L"deep"), 0);
    const int skin = LoadSkin(L"hostile");
    ASSERT_GT(skin, 0);
    // Entries are looked up by the names values give (a backslash also as "/"),
    // read into memory and never unpacked under their own names.
    EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", L"icon")->dataKind, SKINDATA_ICON);
    EXPECT_EQ(bytesOf(skin, L"text"), "climbing");
    for (const auto& [property, value] : {std::pair{L"plain", L"..\\e.ico"}, {L"up", L"../e"}, {L"drive", L"c:\\e"}}) {
        EXPECT_STREQ(GetSkinProperty(skin, L"c", L"s", property), value);
        EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", property)->data, 0u);
    }
    // The stated 3 GB is not what the data comes to: nothing that size is made.
    EXPECT_LE(bytesOf(skin, L"big").size(), 64u);

    ASSERT_EQ(SaveSkin(skin, L"out\\hostile", 0), 1);
    ASSERT_EQ(SaveSkin(skin, L"out\\hostile", 1), 1);
    // Only bare, checked names were written, all inside the output folder.
    const auto written = folderListing(folder / L"skins\\out\\");
    for (const std::wstring& item : written)
        EXPECT_TRUE(item.rfind(L"hostile", 0) == 0) << testing::PrintToString(item);
    for (const std::wstring& entry : packEntryNames(folder / L"skins\\out\\hostile.sknz"))
        EXPECT_EQ(entry.find_first_of(L"\\/:"), std::wstring::npos) << testing::PrintToString(entry);
    EXPECT_TRUE(fileExists(folder / L"skins\\out\\hostile\\e.ico"));
    EXPECT_EQ(readFile(folder / L"skins\\out\\hostile\\up.txt"), "climbing");
    EXPECT_EQ(packEntry(folder / L"skins\\out\\hostile.sknz", L"up.txt"), "climbing");
    EXPECT_NE(findSkinProperty(*findSkin(skin), L"c", L"s", L"font")->data, 0u);
    EXPECT_EQ(folderListing(folder.path(), L"skins\\out"), outside);
    EXPECT_EQ(folderListing(temporary.path()), temporaryBefore);
    FreeSkin(skin);
}
