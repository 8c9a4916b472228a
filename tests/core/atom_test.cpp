// The eight window-property atoms: added by start-up, deleted by shut-down.
#include <gtest/gtest.h>

#include "core/core_internal.h"

using namespace tavlin;

namespace {

bool allAtomsExist()
{
    for (const wchar_t* name : propertyAtomNames)
        if (!GlobalFindAtomW(name))
            return false;
    return true;
}

bool anyAtomExists()
{
    for (const wchar_t* name : propertyAtomNames)
        if (GlobalFindAtomW(name))
            return true;
    return false;
}

// Global atoms outlive the processes of the Wine session that added them; this
// program runs alone, so whatever is left belongs to processes that ended.
void dropLeftoverAtoms()
{
    for (const wchar_t* name : propertyAtomNames)
        while (ATOM atom = GlobalFindAtomW(name))
            if (GlobalDeleteAtom(atom) != 0)
                break;
}

}  // namespace

TEST(StartupTest, InitAddsTheAtomsAndEndDeletesThem)
{
    dropLeftoverAtoms();
    ASSERT_FALSE(anyAtomExists());
    Tavlin_Init();
    EXPECT_TRUE(allAtomsExist());
    for (int i = 0; i < static_cast<int>(PropertyAtom::Count); ++i)
        EXPECT_EQ(propertyAtoms[i], GlobalFindAtomW(propertyAtomNames[i]));
    Tavlin_End();
    EXPECT_FALSE(anyAtomExists());
}


TEST(StartupTest, AGetterAfterEndAddsNoAtomsAndARestartDeletesItsOwn)
{
    dropLeftoverAtoms();
    Tavlin_Init();
    Tavlin_End();
    GetUIColour(UISTYLE_OFFICE2003, 36, 2);
    PanelExWidth(0);
    EXPECT_FALSE(anyAtomExists());
    StartTavlin();
    EXPECT_TRUE(allAtomsExist());
    Tavlin_End();
    EXPECT_FALSE(anyAtomExists());
}
