// Tavlin.dll, loaded by name and never given Tavlin_Init, reads back the same
// value tables as the linked library.
#include <gtest/gtest.h>

#include <windows.h>

#include "skin_cases.h"

namespace {

// EXPECT is used because ASSERT can only stop a function that returns void. When the load fails,
// the table goes back all null, so each caller asserts an entry before it runs any case.
tavlin::test::SkinApi boundApi()
{
    tavlin::test::SkinApi api{};
    // There is no matching FreeLibrary: the pointers put in the table lead into this module, so it
    // has to stay loaded after the function returns.
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    EXPECT_NE(library, nullptr);
    if (library) {
        EXPECT_TRUE(tavlin::test::bindSkinApi(library, api));
    }
    return api;
}

}  // namespace

TEST(SkinDllTest, ReadersGiveTheValuesTableResults)
{
    const auto api = boundApi();
    ASSERT_NE(api.SetSkinPropertyParam, nullptr);
    tavlin::test::runReaderCases(api);
}

TEST(SkinDllTest, SetSkinPropertyParamRewritesOnlyItsField)
{
    const auto api = boundApi();
    ASSERT_NE(api.SetSkinPropertyParam, nullptr);
    tavlin::test::runParamRewriteCases(api);
}

TEST(SkinDllTest, UiColoursWorkWithoutStartUp)
{
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    // GetProcAddress gives a generic function pointer; passing through void* turns it into the
    // real signature without a direct cast between unrelated function types.
    auto getUiColour = reinterpret_cast<int(WINAPI*)(int, int, int)>(
        reinterpret_cast<void*>(GetProcAddress(library, "GetUIColour")));
    ASSERT_NE(getUiColour, nullptr);
    EXPECT_EQ(getUiColour(0x2000000, 8, 1), 0x0069BDFF);
    EXPECT_EQ(getUiColour(0x2000000, 6, 1), 0x00CCF5FF);
}
