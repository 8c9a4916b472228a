// The control registry: fixed and allocated numbers, lookups, releases and the
// command-number counter, with the message boxes the failures show.
#include <gtest/gtest.h>

#include "core/core_internal.h"

using namespace tavlin;

namespace {

// Hands out control numbers and checks which entry comes back, which message box a failure shows
// and which window a number leads to. Tests call allocate, which notes each number so that
// TearDown can release it; the registry outlives a test, so a number left in it would be taken for
// the next one. SetUp throws away boxes captured earlier. Tests that release a number by hand also
// take it off the list, and the two wrap-around tests set their counters back to the top.
struct RegistryTest : testing::Test {
    void SetUp() override { takeCapturedMessageBoxes(); }
    void TearDown() override
    {
        for (int32_t id : allocated)
            releaseControlId(id);
    }
    ControlIdEntry* allocate(int32_t number, bool shortRange = false)
    {
        ControlIdEntry* entry = shortRange ? allocateShortControlId(number) : allocateControlId(number);
        if (entry)
            allocated.push_back(entry->id);
        return entry;
    }
    std::vector<int32_t> allocated;
};

const wchar_t negativeText[] = L"Error: Control ID must not be a negative index!";
const wchar_t tooHighText[] =
    L"Error: Control ID index is very high (over 10000), are you sure of that? Use #Tavlin_Any If you require "
    L"dynamic objects.";
const wchar_t limitText[] = L"Error: Could not allocate control ID, limit reached!";

}  // namespace

TEST_F(RegistryTest, FixedNumbersAndTheirFailures)
{
    struct Case {
        int32_t number;
        bool succeeds;
        const wchar_t* message;
    };
    // Order matters: the last row asks for 0 again while the first row's entry is still held.
    // 10000 is the highest fixed number, so 10001 is refused.
    const Case cases[] = {
        {0, true, nullptr},
        {10000, true, nullptr},
        {10001, false, tooHighText},
        {-2, false, negativeText},
        {0, false, nullptr},  // already taken: null without a box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ControlIdEntry* entry = allocate(c.number);
        EXPECT_EQ(entry != nullptr, c.succeeds);
        if (entry) {
            EXPECT_EQ(entry->id, c.number);
        }
        // Taking the boxes also empties the capture, so each row sees only its own.
        auto boxes = takeCapturedMessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, L"Tavlin");
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Numbers 0 to 10000 need 10001 slots.
    EXPECT_GE(staticControlIdSlots(), 10001u);
}

TEST_F(RegistryTest, AllocatedNumbersRunDownwardsAndWrap)
{
    setDynamicIdCounter(0x7FFFFFFF);
    EXPECT_EQ(allocate(Tavlin_Any)->id, 0x7FFFFFFF);
    EXPECT_EQ(allocate(Tavlin_Any)->id, 0x7FFFFFFE);

    // 0x1000000 is the lowest allocated number; after it the counter returns to 0x7FFFFFFF, which
    // is still held from the first step.
    setDynamicIdCounter(0x1000000);
    EXPECT_EQ(allocate(Tavlin_Any)->id, 0x1000000);
    // The counter starts again at the top, where the first number is still taken.
    EXPECT_EQ(allocate(Tavlin_Any), nullptr);
    auto boxes = takeCapturedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, limitText);
    // It stays on that number until it is released.
    ASSERT_EQ(releaseControlId(0x7FFFFFFF), 1);
    // The first entry is 0x7FFFFFFF, just released by hand; the next allocate lists it again.
    allocated.erase(allocated.begin());
    EXPECT_EQ(allocate(Tavlin_Any)->id, 0x7FFFFFFF);
    setDynamicIdCounter(0x7FFFFFFF);
}

TEST_F(RegistryTest, ShortNumbersRunFrom65535AndWrapAfter10001)
{
    setShortDynamicIdCounter(0xFFFF);
    EXPECT_EQ(allocate(Tavlin_Any, true)->id, 65535);
    setShortDynamicIdCounter(10001);
    EXPECT_EQ(allocate(Tavlin_Any, true)->id, 10001);
    // The top number is released before the wrap here, so the request after 10001 succeeds.
    ASSERT_EQ(releaseControlId(65535), 1);
    allocated.erase(allocated.begin());
    EXPECT_EQ(allocate(Tavlin_Any, true)->id, 65535);
    // Fixed numbers behave as in the other allocator.
    EXPECT_EQ(allocate(5, true)->id, 5);
    setShortDynamicIdCounter(0xFFFF);
}

TEST_F(RegistryTest, LookupAndRelease)
{
    HWND desktop = GetDesktopWindow();
    ControlIdEntry* fixed = allocate(7);
    fixed->window = desktop;
    ControlIdEntry* any = allocate(Tavlin_Any);
    any->window = desktop;

    EXPECT_EQ(lookupControlHandle(7), desktop);
    EXPECT_EQ(lookupControlHandle(any->id), desktop);
    EXPECT_EQ(lookupControlHandle(-1), nullptr);
    EXPECT_EQ(lookupControlHandle(8), nullptr);
    // A window handle is no registered number: the caller uses it as a window.
    EXPECT_EQ(resolveControlWindow(reinterpret_cast<intptr_t>(desktop)), desktop);
    EXPECT_EQ(resolveControlWindow(7), desktop);

    // Copied out first, because the entry is not to be used after its release.
    const int32_t anyId = any->id;
    // This test releases both numbers itself, so TearDown must find nothing.
    allocated.clear();
    EXPECT_EQ(releaseControlId(7), 1);
    EXPECT_EQ(releaseControlId(7), 0);
    EXPECT_EQ(releaseControlId(anyId), 1);
    EXPECT_EQ(releaseControlId(anyId), 0);
    EXPECT_EQ(releaseControlId(-5), 0);
    EXPECT_EQ(lookupControlHandle(anyId), nullptr);
}

TEST(CommandIdTest, CountsUpFrom10001AndSkips65535)
{
    setCommandIdCounter(10001);
    EXPECT_EQ(allocateCommandId(), 10001u);
    EXPECT_EQ(allocateCommandId(), 10002u);
    // 65534 is the last number given before the counter returns to 10001, so 65535 is never handed
    // out.
    setCommandIdCounter(65534);
    EXPECT_EQ(allocateCommandId(), 65534u);
    EXPECT_EQ(allocateCommandId(), 10001u);
}
