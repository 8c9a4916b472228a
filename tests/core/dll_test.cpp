// Tavlin.dll: every exported name of Tavlin.def binds by its plain name, and a
// program that loads the library starts it without Tavlin_Init.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::vector<std::string> exportedNames() { return tavlin::test::defFileExports(TAVLIN_DEF_FILE); }

}  // namespace

TEST(DllTest, EveryDefNameBindsByItsPlainName)
{
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    const auto names = exportedNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_NE(GetProcAddress(library, name.c_str()), nullptr) << name;
    EXPECT_EQ(GetProcAddress(library, "LWord@4"), nullptr);
}

TEST(DllTest, StartsWithoutTavlinInit)
{
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    using NoArguments = int(WINAPI*)();
    using MakeColourFunction = int(WINAPI*)(int, int, int, int);
    auto start = reinterpret_cast<NoArguments>(GetProcAddress(library, "StartTavlin"));
    auto makeColour = reinterpret_cast<MakeColourFunction>(GetProcAddress(library, "MakeColour"));
    ASSERT_NE(start, nullptr);
    // Atoms of ended processes live on in the Wine session; this program runs alone.
    while (ATOM atom = GlobalFindAtomW(L"Tavlin_PanelEx"))
        if (GlobalDeleteAtom(atom) != 0)
            break;
    ASSERT_EQ(GlobalFindAtomW(L"Tavlin_PanelEx"), 0);
    EXPECT_EQ(start(), 0);
    EXPECT_NE(GlobalFindAtomW(L"Tavlin_PanelEx"), 0);
    EXPECT_NE(GlobalFindAtomW(L"Tavlin_Graph"), 0);
    EXPECT_EQ(makeColour(0x80, 1, 2, 3), 0x80010203);
}

TEST(DllTest, StartTavlinKeepsTheModuleLoaded)
{
    // The creation hook and the animation threads run the module's code, so
    // a program's FreeLibrary must not unload it.
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    using NoArguments = int(WINAPI*)();
    auto start = reinterpret_cast<NoArguments>(GetProcAddress(library, "StartTavlin"));
    auto end = reinterpret_cast<NoArguments>(GetProcAddress(library, "Tavlin_End"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(end(), 0);
    FreeLibrary(library);
    EXPECT_EQ(GetModuleHandleW(L"Tavlin.dll"), library);
}
