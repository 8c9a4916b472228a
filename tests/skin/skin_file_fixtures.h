// Helpers of the skin-file tests: scratch folders (and tests whose skin
// folder is one), files written and read back, small icon and PNG fixtures,
// folder listings and pack contents.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlin::test {

// A fresh folder in the temporary folder, removed with all it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // The full path, ending in "\".
    const std::wstring& path() const { return folder; }
    std::wstring operator/(const std::wstring& name) const { return folder + name; }

private:
    std::wstring folder;
};

// A test whose skin folder is a fresh scratch folder; the skin folder is
// forgotten before and after.
class SkinFolderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScratchFolder folder;
};

// Creates the missing folders of the path, then writes the file.
bool writeFile(const std::wstring& path, const std::string& bytes);
std::string readFile(const std::wstring& path);
bool fileExists(const std::wstring& path);
void removeTree(const std::wstring& folder);
std::wstring currentDirectory();

// A 32-bit .ico file of one square image of that size, every pixel `argb`.
std::string icoBytes(int size, uint32_t argb);
// A 2 x 2 RGBA PNG: red opaque, green at alpha 128 on each row.
std::string pngBytes();

// Every file and folder below the folder (relative names, sizes and write
// times), sorted; "skip" leaves out one sub-folder.
std::vector<std::wstring> folderListing(const std::wstring& folder, const std::wstring& skip = std::wstring());

// The entries of a pack in order, and one entry's bytes.
std::vector<std::wstring> packEntryNames(const std::wstring& pack);
std::string packEntry(const std::wstring& pack, const std::wstring& entry);
// A pack made with the library's writer from (name, bytes) pairs.
bool writePack(const std::wstring& pack, const std::vector<std::pair<std::wstring, std::string>>& entries);

// The whole font file behind a face, as GetFontData gives it.
std::string fontFileOf(const std::wstring& face);

// A test's own temporary folder: TMP and TEMP point into a scratch folder
// while the object lives, so its listing sees only this process's files.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder();
    ~PrivateTemporaryFolder();
    const std::wstring& path() const { return scratch.path(); }

private:
    ScratchFolder scratch;
    std::wstring savedTmp, savedTemp;
};

}  // namespace tavlin::test
