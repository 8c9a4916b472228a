// A library pack left in the build tree for zip_interop.py to check with
// unzip and Python after this program has run.
#include <gtest/gtest.h>

#include "skin/skin_internal.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

// Saves a skin that refers to a picture, a text file and a font into the TAVLIN_INTEROP_DIR folder
// as a pack, then reads back the pack's entry names.
TEST(SkinPackWriterTest, WritesALibraryPackForTheLinuxChecks)
{
    const std::wstring interopFolder = std::wstring(TAVLIN_INTEROP_DIR) + L"\\";
    ScratchFolder folder;
    skinPath.clear();
    ASSERT_EQ(SetSkinPath(folder.path().c_str()), 1);
    ASSERT_TRUE(writeFile(folder / L"img\\a.png", pngBytes()));
    ASSERT_TRUE(writeFile(folder / L"f\u00e4ltet.txt", "non-ASCII"));
    const int skin = CreateSkin(L"library");
    SetSkinAutoUpdate(skin, 0);
    SetSkinProperty(skin, L"c", L"s", L"image", L"img\\a.png; width: 2");
    SetSkinProperty(skin, L"c", L"s", L"named", L"f\u00e4ltet.txt");
    SetSkinProperty(skin, L"c", L"s", L"font", L"font: fixture face, 9");
    CreateDirectoryW(interopFolder.c_str(), nullptr);
    // Removed first, so that the names read back below come from this save and not from an earlier
    // run.
    DeleteFileW((interopFolder + L"library.sknz").c_str());
    ASSERT_EQ(SaveSkin(skin, (interopFolder + L"library").c_str(), 1), 1);
    EXPECT_EQ(packEntryNames(interopFolder + L"library.sknz"),
              (std::vector<std::wstring>{L"a.png", L"f\u00e4ltet.txt", L"fixture face.fnt", L"define_skin.xml"}));
    FreeSkin(skin);
    skinPath.clear();
}
