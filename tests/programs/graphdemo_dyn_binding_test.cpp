// The shared-library graph program's binding table: its names are exactly
// Tavlin.def's, each resolves in Tavlin.dll, and the graph is not exported.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "library_binding.h"
#include "test_support.h"

namespace {

// Returned as a set, so the order of the names in the .def file plays no part in the comparison
// with the table.
std::set<std::string> defNames()
{
    const std::vector<std::string> names = tavlin::test::defFileExports(TAVLIN_DEF_FILE);
    return {names.begin(), names.end()};
}

TEST(GraphDemoDynBinding, TheTableHoldsTheDefNamesWithStartTavlinLast)
{
    // The set drops repeats, so its size matches boundNameCount only if no name occurs twice: a
    // repeat among 208 entries would leave 207.
    const std::set<std::string> table(std::begin(graphdemo::boundNames), std::end(graphdemo::boundNames));
    EXPECT_EQ(graphdemo::boundNameCount, 208);
    EXPECT_EQ(table.size(), 208u) << "no name twice";
    EXPECT_EQ(table, defNames());
    EXPECT_STREQ(graphdemo::boundNames[graphdemo::boundNameCount - 1], "StartTavlin");
    // The called names need only be a subset of the table; count gives 0 for a name missing from
    // it.
    for (const char* name : graphdemo::calledNames)
        EXPECT_TRUE(table.count(name)) << name;
}

TEST(GraphDemoDynBinding, EveryNameResolvesAndTheGraphIsNotExported)
{
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    // Fatal, since the lookups below need a loaded module.
    ASSERT_NE(library, nullptr);
    for (const char* name : graphdemo::boundNames)
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    for (const char* name : {"createGraph", "addGraphLine", "scrollGraph", "initGraphModule"})
        EXPECT_EQ(GetProcAddress(library, name), nullptr) << name;
}

}  // namespace
