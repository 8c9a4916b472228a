// The shared-library graph program's binding table: its names are exactly
// Tavlin.def's, each resolves in Tavlin.dll, and the graph is not exported.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <set>
#include <string>

#include "library_binding.h"

namespace {

std::set<std::string> defNames()
{
    std::ifstream def(TAVLIN_DEF_FILE);
    std::set<std::string> names;
    std::string line;
    bool inExports = false;
    while (std::getline(def, line)) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == ';')
            continue;
        std::string word = line.substr(start, line.find_first_of(" \t\r", start) - start);
        if (word == "EXPORTS")
            inExports = true;
        else if (inExports)
            names.insert(word.substr(0, word.find('@')));
    }
    return names;
}

TEST(GraphDemoDynBinding, TheTableHoldsTheDefNamesWithStartTavlinLast)
{
    const std::set<std::string> table(std::begin(graphdemo::boundNames), std::end(graphdemo::boundNames));
    EXPECT_EQ(graphdemo::boundNameCount, 208);
    EXPECT_EQ(table.size(), 208u) << "no name twice";
    EXPECT_EQ(table, defNames());
    EXPECT_STREQ(graphdemo::boundNames[graphdemo::boundNameCount - 1], "StartTavlin");
    for (const char* name : graphdemo::calledNames)
        EXPECT_TRUE(table.count(name)) << name;
}

TEST(GraphDemoDynBinding, EveryNameResolvesAndTheGraphIsNotExported)
{
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    for (const char* name : graphdemo::boundNames)
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    for (const char* name : {"createGraph", "addGraphLine", "scrollGraph", "initGraphModule"})
        EXPECT_EQ(GetProcAddress(library, name), nullptr) << name;
}

}  // namespace
