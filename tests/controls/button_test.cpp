// Buttons without the pointer: creation and numbers, radio groups, the state
// API, image changes, the skin values and their readers, and what the
// composite shows for looks, images and texts.
#include <gtest/gtest.h>

#include "../core/image_test_support.h"
#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "core/graphics_internal.h"
#include "panel_fixture.h"
#include "skin/skin_internal.h"
#include "solid_button_skin.h"

#include <climits>

using namespace tavlin;
using test::TrackedTest;

namespace {

INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

using test::rgbText;
// Bound to an array of exactly BUTTONSTATE_COUNT colours, so a test can index it with a state and
// a table of another size does not compile.
constexpr const COLORREF (&stateColours)[BUTTONSTATE_COUNT] = test::solidStateColours;
int solidSkin() { return test::solidButtonSkin(); }

// An icon of size x size pixels in one colour, with no pixel masked out. The alpha byte belongs to
// argb, so 0xFF in front makes it opaque. The caller destroys the icon.
HICON solidIcon(int size, uint32_t argb)
{
    const int count = size * size;
    return test::makeIcon(size, size, std::vector<uint32_t>(count, argb), std::vector<bool>(count, false));
}

// Refuses every page window while it lives, so that a button's page fails.
class PageRefusal {
public:
    // The hook is limited to the current thread, which is why it needs no module handle and why
    // windows of other threads are left alone.
    PageRefusal() { hook = SetWindowsHookExW(WH_CBT, refuse, nullptr, GetCurrentThreadId()); }
    ~PageRefusal() { UnhookWindowsHookEx(hook); }

private:
    static LRESULT CALLBACK refuse(int code, WPARAM wParam, LPARAM lParam)
    {
        wchar_t name[64] = {};
        // At HCBT_CREATEWND the window already has its class, so its name can be asked for. A
        // nonzero return makes the creation fail; other windows go on to the next hook.
        if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64) &&
            std::wstring(name) == L"Tavlin_PanelExPage")
            return 1;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook = nullptr;
};

// Tests here drive the buttons through the public functions and check three views of the result:
// the returned value, the internal record, and pixels of the button's composite. The window is
// shown but no pointer is moved, so a look follows from state, disabling and skin. The helpers
// turn the number that creation returns into a window, which the tests pass on through ref.
class ButtonTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(420, 300, WS_POPUP | WS_VISIBLE);
        // Opaque red, 8 x 8: small enough to leave background beside it in the buttons that use
        // it, and exact enough to search for by colour.
        red = solidIcon(8, 0xFFFF0000u);
    }
    void TearDown() override
    {
        // The window and its buttons go first, so the icon outlives the buttons made from it.
        window.reset();
        TrackedTest::TearDown();
        DestroyIcon(red);
    }
    HWND parent() const { return window->handle(); }

    // Skin 0 stands for the default button skin and -1 for none. The position is fixed apart from
    // y, which a test sets when it needs two push buttons that do not overlap.
    HWND push(int width, int height, const wchar_t* text = L"", HANDLE image = nullptr, int skin = 0, int y = 10)
    {
        return ButtonExID(static_cast<int>(
            ::ButtonEx(parent(), Tavlin_Any, 10, y, width, height, text, image, nullptr, nullptr, nullptr, skin)));
    }
    HWND toggle(HANDLE image, int skin = 0)
    {
        return ButtonExID(static_cast<int>(::ToggleButtonEx(parent(), Tavlin_Any, 10, 60, 40, 30, L"", image, nullptr,
                                                            nullptr, nullptr, nullptr, nullptr, nullptr, skin)));
    }
    HWND check(const wchar_t* text = L"", int y = 100)
    {
        return ButtonExID(static_cast<int>(CheckButtonEx(parent(), Tavlin_Any, 10, y, 60, 20, text, 0)));
    }
    // Radios made one after the other join the current group; a test starts another group with a
    // null-parent RadioButtonEx call in between.
    HWND radio(int y)
    {
        return ButtonExID(static_cast<int>(RadioButtonEx(parent(), Tavlin_Any, 100, y, 60, 20, L"", 0)));
    }

    // The composite pixel of a button, after a refresh (0x00BBGGRR).
    static COLORREF pixel(HWND button, int x, int y)
    {
        // Without the refresh the pixel could still be from before the last change. Coordinates
        // are the button's own, with (0, 0) at its top left.
        RefreshPanelEx(ref(button), nullptr, 0);
        return GetPixel(GetPanelExDC(ref(button)), x, y);
    }
    // The first column of a row, from the left, showing the colour; -1 when none.
    static int firstColumn(HWND button, int y, COLORREF colour)
    {
        RefreshPanelEx(ref(button), nullptr, 0);
        RECT client{};
        GetClientRect(button, &client);
        for (int x = 0; x < client.right; ++x)
            if (GetPixel(GetPanelExDC(ref(button)), x, y) == colour)
                return x;
        return -1;
    }
    // Gives the internal record, for values the public functions do not return, such as the visual
    // state, the looks and the image lists.
    static tavlin::ButtonEx* record(HWND button) { return buttonOfWindow(button); }

    std::unique_ptr<test::TestWindow> window;
    HICON red = nullptr;
};

// Allows a difference of 1 in each channel, for blends that may round either way. The byte values
// are widened to int before the subtraction, so a negative difference is handled by abs.
bool closeTo(COLORREF seen, COLORREF wanted)
{
    return std::abs(GetRValue(seen) - GetRValue(wanted)) <= 1 && std::abs(GetGValue(seen) - GetGValue(wanted)) <= 1 &&
           std::abs(GetBValue(seen) - GetBValue(wanted)) <= 1;
}

}  // namespace

// ---- Creation, numbers and groups --------------------------------------------------------

TEST_F(ButtonTest, CreationSizesButtonsAndHandsOutNumbersThatFitACommand)
{
    HICON large = solidIcon(24, 0xFF0000FFu);
    // Width and height 0 with an image take the image's size, here 24 x 24.
    const INT_PTR number = ::ButtonEx(parent(), Tavlin_Any, 5, 5, 0, 0, L"", large, nullptr, nullptr, nullptr, 0);
    EXPECT_GE(number, 10001);
    // A command carries the number in the 16-bit low word of wParam, so 65535 is the largest that
    // fits.
    EXPECT_LE(number, 65535);
    HWND button = ButtonExID(static_cast<int>(number));
    ASSERT_TRUE(IsWindow(button));
    RECT client{};
    GetClientRect(button, &client);
    EXPECT_EQ(client.right, 24);
    EXPECT_EQ(client.bottom, 24);
    EXPECT_EQ(GetButtonExSkin(ref(button)), GetSkinHandle(L"sysButtonSkin"));

    // A fixed number gives the window; without an image width 0 stays 0.
    const INT_PTR fixed = ::ButtonEx(parent(), 55, 40, 5, 0, 20, L"x", nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(ButtonExID(55), reinterpret_cast<HWND>(fixed));
    GetClientRect(reinterpret_cast<HWND>(fixed), &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(ButtonExID(static_cast<int>(fixed)), nullptr);  // a window is no number
    // Number 55 is taken, so the second creation returns 0. The null-parent calls after it fail
    // too and must not use up 56, which the next creation then gets.
    EXPECT_EQ(::ButtonEx(parent(), 55, 0, 0, 9, 9, L"", nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(::ButtonEx(nullptr, 56, 0, 0, 9, 9, L"", nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(CheckButtonEx(nullptr, 56, 0, 0, 9, 9, L"", 0), 0);
    EXPECT_NE(::ButtonEx(parent(), 56, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(GetButtonExText(56), L"");

    // A page that cannot be made gives the number back.
    {
        // The inner scope ends the refusal before the same two numbers are tried again; the
        // retries succeed only if the failed creations released them.
        PageRefusal refusal;
        EXPECT_EQ(::ButtonEx(parent(), 57, 0, 0, 9, 9, L"", nullptr, nullptr, nullptr, nullptr, 0), 0);
        EXPECT_EQ(RadioButtonEx(parent(), 58, 0, 0, 9, 9, L"", 0), 0);
    }
    EXPECT_NE(::ButtonEx(parent(), 57, 0, 0, 9, 9, L"", nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_NE(RadioButtonEx(parent(), 58, 0, 0, 9, 9, L"", 0), 0);
    DestroyIcon(large);
}

TEST_F(ButtonTest, UnknownButtonsAndSkinsGiveTheFailureValues)
{
    HWND button = push(40, 20, L"kept");
    // A number no button has, a real window that is not a button, and zero: three ways for the
    // lookup to fail.
    const INT_PTR unknowns[] = {9999, ref(parent()), 0};
    for (INT_PTR unknown : unknowns) {
        EXPECT_EQ(ChangeButtonEx(unknown, red, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(DisableButtonEx(unknown, 1), 0);
        EXPECT_EQ(SetButtonExState(unknown, 1), 0);
        EXPECT_EQ(GetButtonExState(unknown), 0);
        EXPECT_EQ(SetButtonExText(unknown, L"x"), 0);
        EXPECT_STREQ(GetButtonExText(unknown), L"");
        EXPECT_EQ(ButtonExToolTip(unknown, L"x"), 0);
        EXPECT_EQ(FreeButtonEx(unknown), 0);
        EXPECT_EQ(GetButtonExSkin(unknown), 0);
        EXPECT_EQ(SetButtonExSkin(unknown, GetSkinHandle(L"sysButtonSkin"), L"", 0), 0);
    }
    EXPECT_EQ(ButtonExID(9999), nullptr);
    const int skin = GetButtonExSkin(ref(button));
    // Both calls fail and must leave the old skin in place. Note that -1 is refused here, although
    // at creation it means a button without a skin.
    EXPECT_EQ(SetButtonExSkin(ref(button), 0x7FFFFFF0, L"", 0), 0);
    EXPECT_EQ(SetButtonExSkin(ref(button), -1, L"", 0), 0);
    EXPECT_EQ(GetButtonExSkin(ref(button)), skin);
    EXPECT_STREQ(GetButtonExText(ref(button)), L"kept");
    // A null text is accepted and stored as an empty one, so the call reports success.
    EXPECT_EQ(SetButtonExText(ref(button), nullptr), 1);
    EXPECT_STREQ(GetButtonExText(ref(button)), L"");
}

TEST_F(ButtonTest, RadioGroupsFollowTheirMembersAndEmptyGroupsAreTakenOver)
{
    // The call returns 0 because no button is made, yet it has an effect: it sets the current
    // radio group. The return value therefore does not tell whether a group was started.
    EXPECT_EQ(RadioButtonEx(nullptr, Tavlin_Any, 0, 0, 9, 9, L"", 0), 0);
    RadioGroup* first = currentRadioGroup;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RadioButtonEx(nullptr, Tavlin_Any, 0, 0, 9, 9, L"", 0), 0);
    EXPECT_EQ(currentRadioGroup, first);  // the empty group is taken over, not leaked
    HWND a = radio(10), b = radio(40);
    EXPECT_EQ(record(a)->radioGroup, first);
    EXPECT_EQ(first->memberCount, 2);

    // The first group now has two members, so this call has to make a new one; a and b keep
    // theirs.
    EXPECT_EQ(RadioButtonEx(nullptr, Tavlin_Any, 0, 0, 9, 9, L"", 0), 0);
    RadioGroup* second = currentRadioGroup;
    EXPECT_NE(second, first);
    HWND c = radio(70);
    EXPECT_EQ(record(c)->radioGroup, second);
    EXPECT_EQ(record(b)->radioGroup, first);

    // The last member takes its group along; the next radio starts a new one.
    EXPECT_EQ(FreeButtonEx(ref(c)), 1);
    EXPECT_EQ(currentRadioGroup, nullptr);
    HWND d = radio(100);
    ASSERT_NE(record(d)->radioGroup, nullptr);
    EXPECT_EQ(record(d)->radioGroup->memberCount, 1);
    // Compared with a's group, which is still alive. The group called second went with c, so its
    // address may be used again and proves nothing.
    EXPECT_NE(record(d)->radioGroup, record(a)->radioGroup);
}

// ---- The state API ---------------------------------------------------------------------------

TEST_F(ButtonTest, SetButtonExStateTakesOnlyTheStatesAKindHas)
{
    HWND pushButton = push(40, 20);
    HWND checkButton = check();
    HWND radioButton = radio(10);
    // A push button has state 0 alone, a radio 0 and 1, a check 0 to 2. A state beyond those
    // returns 0 and changes nothing.
    EXPECT_EQ(SetButtonExState(ref(pushButton), 1), 0);
    EXPECT_EQ(GetButtonExState(ref(pushButton)), 0);
    EXPECT_EQ(SetButtonExState(ref(radioButton), 2), 0);
    EXPECT_EQ(SetButtonExState(ref(checkButton), 3), 0);
    EXPECT_EQ(SetButtonExState(ref(checkButton), 2), 1);
    EXPECT_EQ(GetButtonExState(ref(checkButton)), 2);
    EXPECT_EQ(record(checkButton)->visualState, BUTTONSTATE_INBETWEEN);
    // 0x101 is 257; its low byte is 1, so the check becomes selected.
    EXPECT_EQ(SetButtonExState(ref(checkButton), 0x101), 1);  // the low byte counts
    EXPECT_EQ(GetButtonExState(ref(checkButton)), 1);
    EXPECT_EQ(record(checkButton)->visualState, BUTTONSTATE_SELECTED);
}

TEST_F(ButtonTest, RadioMembersStayExclusiveAndADisabledOneKeepsItsLook)
{
    const int skin = solidSkin();
    HWND a = radio(10), b = radio(40);
    for (HWND member : {a, b})
        ASSERT_EQ(SetButtonExSkin(ref(member), skin, L"solid", 0), 1);
    EXPECT_EQ(SetButtonExState(ref(a), 1), 1);
    EXPECT_EQ(pixel(a, 50, 15), stateColours[BUTTONSTATE_SELECTED]);
    EXPECT_EQ(SetButtonExState(ref(b), 1), 1);
    // Selecting b also clears a and changes a's look, though a itself was not named in the call.
    EXPECT_EQ(GetButtonExState(ref(a)), 0);
    EXPECT_EQ(pixel(a, 50, 15), stateColours[BUTTONSTATE_NORMAL]);
    // State 0 on a member that is not selected still deselects the selected one.
    EXPECT_EQ(SetButtonExState(ref(a), 0), 1);
    EXPECT_EQ(GetButtonExState(ref(b)), 0);
    // The group's pointer follows the member named in the last call, even when the state given was
    // 0. A non-null pointer is therefore no proof that this member is selected.
    EXPECT_EQ(record(a)->radioGroup->selected, record(a));

    // Deselected while disabled: the disabled look stays until it is enabled.
    EXPECT_EQ(SetButtonExState(ref(a), 1), 1);
    EXPECT_EQ(DisableButtonEx(ref(a), 1), 1);
    EXPECT_EQ(SetButtonExState(ref(b), 1), 1);
    EXPECT_EQ(GetButtonExState(ref(a)), 0);
    EXPECT_EQ(pixel(a, 50, 15), stateColours[BUTTONSTATE_DISABLED]);
    EXPECT_EQ(DisableButtonEx(ref(a), 0), 1);
    EXPECT_EQ(pixel(a, 50, 15), stateColours[BUTTONSTATE_NORMAL]);
}

TEST_F(ButtonTest, ADisabledButtonKeepsItsLookAndShowsItsStateWhenEnabled)
{
    const int skin = solidSkin();
    HWND button = check();
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    EXPECT_EQ(pixel(button, 50, 15), stateColours[BUTTONSTATE_NORMAL]);
    EXPECT_EQ(DisableButtonEx(ref(button), 1), 1);
    EXPECT_EQ(pixel(button, 50, 15), stateColours[BUTTONSTATE_DISABLED]);
    // The state is stored while the button is disabled and the call succeeds, but the look has to
    // wait for enabling.
    EXPECT_EQ(SetButtonExState(ref(button), 1), 1);
    EXPECT_EQ(pixel(button, 50, 15), stateColours[BUTTONSTATE_DISABLED]);
    EXPECT_EQ(record(button)->visualState, BUTTONSTATE_DISABLED);
    // Only the low byte counts: 256 enables, and the selected look shows.
    EXPECT_EQ(DisableButtonEx(ref(button), 256), 1);
    EXPECT_EQ(record(button)->disabled, 0);
    EXPECT_EQ(pixel(button, 50, 15), stateColours[BUTTONSTATE_SELECTED]);
    // The same for the third state: in-between survives disabling and enabling.
    EXPECT_EQ(SetButtonExState(ref(button), 2), 1);
    EXPECT_EQ(DisableButtonEx(ref(button), 1), 1);
    EXPECT_EQ(DisableButtonEx(ref(button), 0), 1);
    EXPECT_EQ(pixel(button, 50, 15), stateColours[BUTTONSTATE_INBETWEEN]);
}

// ---- Images --------------------------------------------------------------------------------------

TEST_F(ButtonTest, ChangeButtonExReportsTheFailingImageAndKeepsTheOldOne)
{
    // A toggle, because it accepts the selected images too, so that each of the seven positions
    // can fail.
    HWND button = toggle(red);
    const HANDLE bad = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x12345));
    EXPECT_EQ(pixel(button, 20, 15), RGB(255, 0, 0));
    // In argument order: normal, hot, pressed, selected, selected hot, selected pressed, disabled.
    const int codes[] = {-1, -2, -3, -5, -6, -7, -4};
    for (int position = 0; position < 7; ++position) {
        // The images start as null in each round, and null leaves a state's image alone, so the
        // bad handle is the one thing the call can fail on.
        HANDLE images[7] = {};
        images[position] = bad;
        EXPECT_EQ(ChangeButtonEx(ref(button), images[0], images[1], images[2], images[3], images[4], images[5],
                                 images[6]),
                  codes[position])
            << position;
    }
    // Still one image after seven failures: the old one was neither removed nor joined by another.
    EXPECT_EQ(ImageList_GetImageCount(record(button)->imageLists[BUTTONSTATE_NORMAL]), 1);
    EXPECT_EQ(pixel(button, 20, 15), RGB(255, 0, 0));
    // Images before the failing one stay changed.
    HICON blue = solidIcon(8, 0xFF0000FFu);
    // Arguments are handled in order. The normal image is replaced by blue, then the hot one fails
    // with -2 and blue stays.
    EXPECT_EQ(ChangeButtonEx(ref(button), blue, bad, nullptr, nullptr, nullptr, nullptr, nullptr), -2);
    // One image again, so the new one replaced the old and was not appended behind it.
    EXPECT_EQ(ImageList_GetImageCount(record(button)->imageLists[BUTTONSTATE_NORMAL]), 1);
    EXPECT_EQ(pixel(button, 20, 15), RGB(0, 0, 255));

    // A push button ignores selected images.
    HWND pushButton = push(40, 20, L"", red);
    // Three bad handles and yet success: the selected positions are not even looked at for a push
    // button.
    EXPECT_EQ(ChangeButtonEx(ref(pushButton), nullptr, nullptr, nullptr, bad, bad, bad, nullptr), 1);
    // A button made without an image takes the first one's size.
    HWND bare = push(40, 30);
    // Makes sure that the button starts with no list, so that the next call has to create one and
    // take the image size from blue.
    ASSERT_EQ(record(bare)->imageLists[BUTTONSTATE_NORMAL], nullptr);
    EXPECT_EQ(ChangeButtonEx(ref(bare), blue, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(record(bare)->imageWidth, 8);
    EXPECT_EQ(ImageList_GetImageCount(record(bare)->imageLists[BUTTONSTATE_NORMAL]), 1);
    EXPECT_EQ(pixel(bare, 20, 15), RGB(0, 0, 255));
    // So does a check button, whose lists come from its skin.
    HWND checkButton = check();
    // The lists already exist here, filled by the skin; after the change each of the two holds the
    // new image alone.
    EXPECT_EQ(ChangeButtonEx(ref(checkButton), blue, nullptr, nullptr, blue, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ImageList_GetImageCount(record(checkButton)->imageLists[BUTTONSTATE_NORMAL]), 1);
    EXPECT_EQ(ImageList_GetImageCount(record(checkButton)->imageLists[BUTTONSTATE_SELECTED]), 1);
    DestroyIcon(blue);
}

// ---- Skin values --------------------------------------------------------------------------------

TEST(ButtonSkinValues, PositionSyntaxesAddFlagsAndLaterParametersOverwrite)
{
    // One structure is filled by several calls, as for a property with several parameters. A
    // coordinate is overwritten by the later call, but flags set before it remain.
    BackgroundPosition background;
    readBackgroundPosition(background, L"x", L"centre");
    readBackgroundPosition(background, L"right", L"5");
    EXPECT_EQ(background.flags, 16u | 0x400u);
    EXPECT_EQ(background.x, 5);
    readBackgroundPosition(background, L"y", L"25%");
    readBackgroundPosition(background, L"top", L"repeat");
    readBackgroundPosition(background, L"bottom", L"7");
    // The first two calls left 16 and 0x400; the next three add 2, 512 and 0x800 without clearing
    // either. For y, the 7 of the last call replaces the 25 read before.
    EXPECT_EQ(background.flags, 16u | 0x400u | 2u | 512u | 0x800u);
    EXPECT_EQ(background.y, 7);

    ElementPosition element;
    readElementPosition(element, L"right", L"10");
    EXPECT_EQ(element.x, 10);
    EXPECT_EQ(element.alignment, static_cast<uint32_t>(ALIGN_FROM_RIGHT));
    // The 25 replaces the 10, but the alignment from the first call is not reset; the last check
    // of this test still finds it beside the one for the bottom.
    readElementPosition(element, L"x", L"25%");
    EXPECT_EQ(element.x, 25);
    EXPECT_EQ(element.xPercent, 1);
    // A centre is stored as 50 percent, so it needs no case of its own when positions are worked
    // out.
    readElementPosition(element, L"top", L"centre");
    EXPECT_EQ(element.y, 50);
    EXPECT_EQ(element.yPercent, 1);
    readElementPosition(element, L"bottom", L"3");
    EXPECT_EQ(element.alignment, static_cast<uint32_t>(ALIGN_FROM_RIGHT | ALIGN_FROM_BOTTOM));
}

TEST(ButtonSkinValues, NumbersCursorsColoursAndStretchSides)
{
    const struct {
        const wchar_t* text;
        int32_t number;
    } numbers[] = {{L"", 0}, {L" -3;", -3}, {L"25%", 25}, {L"1e20", INT_MAX}, {L"-1e20%", INT_MIN}, {L"x", 0}};
    for (const auto& c : numbers)
        EXPECT_EQ(skinNumber(c.text), c.number) << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(clampedInt(1e300), INT_MAX);

    // Names give the system's cursor numbers regardless of case and of a closing semicolon. A text
    // that is itself a number is taken as it stands, and an unknown name gives 0.
    EXPECT_EQ(skinCursorValue(L"hand;"), 32649);
    EXPECT_EQ(skinCursorValue(L"SizeWE"), 32644);
    EXPECT_EQ(skinCursorValue(L"appstarting"), 32650);
    EXPECT_EQ(skinCursorValue(L"65539"), 65539);
    EXPECT_EQ(skinCursorValue(L"pointer"), 0);
    EXPECT_EQ(standardCursorOfName(L"UPARROW"), 32516);

    // Text has no transparency: the alpha of 128 is dropped and full red remains. The value -1
    // turns into 0, which is black.
    EXPECT_EQ(skinTextColour(parseColourText(L"rgba(255,0,0,128)")), RGB(255, 0, 0));
    EXPECT_EQ(skinTextColour(-1), 0u);
    EXPECT_EQ(skinTextColour(static_cast<int32_t>(RGB(1, 2, 3))), RGB(1, 2, 3));

    // The first entry belongs to left and the last to bottom; sides that are not named stay 0.
    EXPECT_EQ(borderStretchSides(L"left, bottom"), (std::array<int, 4>{1, 0, 0, 1}));
    EXPECT_EQ(borderStretchSides(L""), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(ButtonTest, SkinReadsTextColourCursorsAndElementPositions)
{
    const int skin = solidSkin();
    SetSkinProperty(skin, L"solid", L"normal", L"text", L"colour: rgba(255,0,0,128);");
    SetSkinProperty(skin, L"solid", L"hot", L"cursor", L"hand;");
    SetSkinProperty(skin, L"solid", L"pressed", L"cursor", L"wait;");
    SetSkinProperty(skin, L"solid", L"normal", L"image position", L"right: 10; y: 0;");
    HWND button = push(200, 20, L"", red);
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_NORMAL].textColour, RGB(255, 0, 0));
    // The page keeps the cursor of the highest state that has one.
    const INT_PTR wait = reinterpret_cast<INT_PTR>(LoadCursorW(nullptr, IDC_WAIT));
    // The button is at rest and its normal look has no cursor, yet the page has the wait cursor:
    // of hot and pressed, which both name one, pressed is the higher state.
    EXPECT_EQ(pageOfWindow(record(button)->pageWindow)->cursor, wait);
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_PRESSED].cursor, wait);
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_NORMAL].cursor, 0);
    // Ten pixels are left free at the right: 200 - 10 = 190, and the image, 8 wide, begins at 182.
    // Row 3 is inside it because y is 0.
    EXPECT_EQ(firstColumn(button, 3, RGB(255, 0, 0)), 200 - 10 - 8);

    SetSkinProperty(skin, L"solid", L"normal", L"image position", L"x: 25%; y: 0;");
    // The skin is set again so that the button picks up the changed property.
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    // A percentage places the middle of the image: 25 percent of 200 is 50, less half of 8 gives
    // 46.
    EXPECT_EQ(firstColumn(button, 3, RGB(255, 0, 0)), 50 - 4);
}

TEST_F(ButtonTest, ASkinReplacesOnlyTheStateImagesItGives)
{
    HICON hot = solidIcon(8, 0xFF00FF00u);
    const INT_PTR number =
        ::ButtonEx(parent(), Tavlin_Any, 10, 10, 40, 20, L"", red, hot, nullptr, nullptr, 0);
    HWND button = ButtonExID(static_cast<int>(number));
    // The hot list comes from the creation call. Keeping the handle shows later whether the skin
    // left this very list alone or built another.
    const HIMAGELIST hotList = record(button)->imageLists[BUTTONSTATE_HOT];
    ASSERT_NE(hotList, nullptr);
    const int skin = solidSkin();
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    EXPECT_EQ(record(button)->imageLists[BUTTONSTATE_HOT], hotList);
    EXPECT_EQ(ImageList_GetImageCount(hotList), 1);

    HBITMAP image = test::makeBitmap(12, 10, std::vector<uint32_t>(120, 0xFF0000FFu));
    // Now each state names the image, so each list has to hold it, and the size kept for the
    // button becomes 12 x 10 in place of 8 x 8.
    for (const wchar_t* state : buttonStateNames)
        SetSkinPropertyData(skin, L"solid", state, L"image", reinterpret_cast<INT_PTR>(image));
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    for (HIMAGELIST list : record(button)->imageLists) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ImageList_GetImageCount(list), 1);
    }
    EXPECT_EQ(record(button)->imageWidth, 12);
    EXPECT_EQ(record(button)->imageHeight, 10);
    EXPECT_EQ(pixel(button, 5, 5), RGB(0, 0, 255));
    // The button goes before the bitmap that its skin names is deleted.
    FreeButtonEx(ref(button));
    DeleteObject(image);
    DestroyIcon(hot);
}

TEST_F(ButtonTest, ADisabledSelectedButtonSkinnedLooksDisabled)
{
    HWND button = toggle(nullptr);
    ASSERT_EQ(SetButtonExState(ref(button), 1), 1);
    ASSERT_EQ(DisableButtonEx(ref(button), 1), 1);
    // The skin is set last, with the button both selected and disabled; disabled has to win when
    // the look is chosen.
    ASSERT_EQ(SetButtonExSkin(ref(button), solidSkin(), L"solid", 0), 1);
    EXPECT_EQ(pixel(button, 30, 20), stateColours[BUTTONSTATE_DISABLED]);
}

TEST_F(ButtonTest, SkinUpdatesReuseTheirGradientsAndAFreedSkinLeavesNothingToDraw)
{
    const int skin = solidSkin();
    HWND button = push(40, 20);
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    ASSERT_EQ(pixel(button, 30, 15), stateColours[BUTTONSTATE_NORMAL]);
    auto gradients = [] {
        // The table of live gradients is shared, so its size is read under its lock.
        LockGuard guard(gradientLock);
        return liveGradients.size();
    };
    // The first update may fill the page's caches.
    UpdateSkins(skin);
    const size_t gradientsBefore = gradients();
    const size_t objectsBefore = test::liveGdiObjects();
    // A hundred rounds, so that even one gradient or object left behind per update would show as a
    // large difference.
    for (int i = 0; i < 100; ++i)
        UpdateSkins(skin);
    EXPECT_EQ(gradients(), gradientsBefore);
    EXPECT_EQ(test::liveGdiObjects(), objectsBefore);
    EXPECT_EQ(pixel(button, 30, 15), stateColours[BUTTONSTATE_NORMAL]);

    // The skin's gradients go with it; the button keeps working and the
    // renderer draws nothing for the stale values.
    EXPECT_EQ(FreeSkin(skin), 1);
    EXPECT_LT(gradients(), gradientsBefore);
    EXPECT_EQ(RefreshPanelEx(ref(button), nullptr, 0), 1);
    UpdateSkins(0);
    // Disabling and enabling makes the button switch between looks whose gradients are already
    // gone.
    EXPECT_EQ(DisableButtonEx(ref(button), 1), 1);
    EXPECT_EQ(DisableButtonEx(ref(button), 0), 1);
    EXPECT_EQ(RefreshPanelEx(ref(button), nullptr, 0), 1);
    // The button still reports the number of the freed skin; it is not moved to another one.
    EXPECT_EQ(GetButtonExSkin(ref(button)), skin);
}

TEST_F(ButtonTest, ANumberBackgroundOutsideTheBuiltInsDrawsNothing)
{
    const int skin = solidSkin();
    SetSkinProperty(skin, L"solid", L"normal", L"background", L"99999;");
    // Without a skin the page shows its parent.
    HWND button = push(40, 20, L"", nullptr, -1);
    const COLORREF before = pixel(button, 30, 15);
    ASSERT_EQ(before, GetSysColor(COLOR_WINDOW));
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    // The number is kept as it was read; it is the drawing that finds no background for it, so the
    // pixel stays as it was.
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_NORMAL].page.background, 99999);
    EXPECT_EQ(pixel(button, 30, 15), before);
    // A missing overlay is none; a missing background reads 0.
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_NORMAL].page.overlay, -1);
    // This class gives a text colour and no background, to tell the two defaults apart: 0 for the
    // background, but -1 for the overlay.
    SetSkinProperty(skin, L"other", L"normal", L"text", L"colour: 1;");
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"other", 0), 1);
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_NORMAL].page.background, 0);
}

TEST_F(ButtonTest, SkinValuesOfAnySizeAreClampedWhereTheButtonIsDrawn)
{
    const int skin = solidSkin();
    SetSkinProperty(skin, L"solid", L"normal", L"image position", L"x: 1e30%; bottom: -99999999999;");
    // The two paddings cannot be added in 32 bits: 2147483647 twice is far beyond INT_MAX. Drawing
    // has to cope with such sums, not just with the single values.
    SetSkinProperty(skin, L"solid", L"normal", L"image padding", L"left: 2147483647; right: 2147483647;");
    SetSkinProperty(skin, L"solid", L"normal", L"text position", L"x: centre; right: 1e40;");
    SetSkinProperty(skin, L"solid", L"normal", L"text padding", L"left: -2147483648; right: 2147483647;");
    HWND button = push(60, 20, L"text", red);
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    const ButtonLook& look = record(button)->looks[BUTTONSTATE_NORMAL];
    EXPECT_EQ(look.imagePosition.x, INT_MAX);
    EXPECT_EQ(look.imagePosition.y, INT_MIN);
    EXPECT_EQ(look.textPosition.x, INT_MAX);
    EXPECT_EQ(RefreshPanelEx(ref(button), nullptr, 0), 1);
    // The image and text are placed out of sight, so the middle of the button shows the plain
    // background.
    EXPECT_EQ(pixel(button, 30, 10), stateColours[BUTTONSTATE_NORMAL]);
}

TEST_F(ButtonTest, ADefaultSkinNameTakenBeforeTheFirstBuildIsStillUsed)
{
    // The skin has to exist before the first push button here, because that button asks for the
    // default skin by this name. Its class has to be buttonex for the button to find the
    // background.
    const int own = CreateSkin(L"sysButtonSkin");
    SetSkinProperty(own, L"buttonex", L"normal", L"background", rgbText(RGB(1, 2, 3)).c_str());
    HWND button = push(40, 20);
    EXPECT_EQ(GetButtonExSkin(ref(button)), own);
    EXPECT_EQ(pixel(button, 30, 15), RGB(1, 2, 3));
}

// ---- Drawing ------------------------------------------------------------------------------------

TEST_F(ButtonTest, ADisabledButtonBlendsItsImageAndGreysItsText)
{
    const int skin = solidSkin();
    // The text sets its own colour to pure green through markup. That makes it easy to find while
    // enabled, and shows that the disabled look overrides a colour given in the text.
    HWND button = push(120, 24, L"\\c00FF00Go on", red);
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    auto showsGreen = [&] {
        RefreshPanelEx(ref(button), nullptr, 0);
        // The search starts at column 8, just right of the image. One pixel of exact green is
        // enough, so smoothed letter edges do not matter.
        for (int y = 0; y < 24; ++y)
            for (int x = 8; x < 120; ++x)
                if (GetPixel(GetPanelExDC(ref(button)), x, y) == RGB(0, 255, 0))
                    return true;
        return false;
    };
    EXPECT_EQ(pixel(button, 3, 3), RGB(255, 0, 0));
    EXPECT_TRUE(showsGreen());
    ASSERT_EQ(DisableButtonEx(ref(button), 1), 1);
    // Half of 255 is 127.5, which may come out as 127 or 128; closeTo accepts both.
    EXPECT_TRUE(closeTo(pixel(button, 3, 3), RGB(127, 0, 0))) << std::hex << pixel(button, 3, 3);
    EXPECT_FALSE(showsGreen());
    // The text beside the image is drawn in the grey text colour.
    bool grey = false;
    for (int y = 0; y < 24 && !grey; ++y)
        for (int x = 8; x < 60 && !grey; ++x)
            grey = GetPixel(GetPanelExDC(ref(button)), x, y) == GetSysColor(COLOR_GRAYTEXT);
    EXPECT_TRUE(grey);
}

TEST_F(ButtonTest, ImageAndTextThatMeetAreCentredSideBySide)
{
    const int skin = solidSkin();
    HICON large = solidIcon(24, 0xFFFF0000u);
    const wchar_t* text = L"Go on";
    RECT measured{};
    HDC dc = CreateCompatibleDC(nullptr);
    // Measures without drawing, in the menu font, so that the expected positions follow the font
    // of the machine and are not fixed numbers.
    drawMarkupText(dc, text, &measured, menuFont, MARKUP_MEASURE, nullptr);
    DeleteDC(dc);
    const int textWidth = measured.right;
    // With 24 for the image and 20 for its padding, the text has to start left of column 44 to
    // meet them. Centred in 100 it starts at 50 less half its width, which is below 44 once the
    // width exceeds 12.
    ASSERT_GT(textWidth, 12);

    // A centred text that meets the image's padding moves right of the
    // image, the two centred as one block.
    SetSkinProperty(skin, L"solid", L"normal", L"text position", L"x: centre; y: 0;");
    SetSkinProperty(skin, L"solid", L"normal", L"image padding", L"right: 20;");
    HWND imageFirst = push(100, 30, text, large);
    ASSERT_EQ(SetButtonExSkin(ref(imageFirst), skin, L"solid", 0), 1);
    // For a text 30 wide the block is 24 + 20 + 30 = 74, so it starts at 50 - 37 = 13, and the
    // image with it.
    EXPECT_EQ(firstColumn(imageFirst, 12, RGB(255, 0, 0)), 100 / 2 - (24 + 20 + textWidth) / 2);

    // An image counted from the right, centred, follows the text.
    SetSkinProperty(skin, L"solid", L"normal", L"text position", L"x: 0; y: 0;");
    SetSkinProperty(skin, L"solid", L"normal", L"text padding", L"right: 2;");
    SetSkinProperty(skin, L"solid", L"normal", L"image padding", L"right: 0;");
    // The right value replaces the 50 of x but leaves it a percentage, so the image is centred and
    // at the same time counted from the right.
    SetSkinProperty(skin, L"solid", L"normal", L"image position", L"x: 50%; right: 50; y: 0;");
    HWND textFirst = push(50, 30, text, large, 0, 60);
    ASSERT_EQ(SetButtonExSkin(ref(textFirst), skin, L"solid", 0), 1);
    // The block is text, gap of 2 and image. In a button 50 wide a text of 20 gives 25 - 23 = 2,
    // while one of 30 gives 25 - 28, which is negative and becomes 0.
    const int textLeft = std::max(50 / 2 - (textWidth + 2 + 24) / 2, 0);
    EXPECT_EQ(firstColumn(textFirst, 12, RGB(255, 0, 0)), textLeft + textWidth + 2);
    DestroyIcon(large);
}

TEST_F(ButtonTest, ALongTextEndsInAnEllipsis)
{
    const int skin = solidSkin();
    const std::wstring text = L"A rather long text that cannot fit";
    HWND longButton = push(80, 20, text.c_str());
    ASSERT_EQ(SetButtonExSkin(ref(longButton), skin, L"solid", 0), 1);
    // What the system's own end ellipsis leaves of the text in that width.
    std::wstring shortened = text + std::wstring(8, L'\0');
    HDC dc = CreateCompatibleDC(nullptr);
    // The font decides how much fits in 80 pixels, so it has to be the one that the buttons draw
    // with.
    HGDIOBJ previous = SelectObject(dc, menuFont);
    RECT box{0, 0, 80, 20};
    DrawTextW(dc, shortened.data(), -1, &box, DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    DeleteDC(dc);
    // Cuts the string at its first null; otherwise the padding would still count in its length and
    // the look at its last three characters would miss the dots.
    shortened = shortened.c_str();
    ASSERT_NE(shortened, text);
    ASSERT_EQ(shortened.substr(shortened.size() - 3), L"...");
    // Same size and skin, but with the text already shortened, so the two composites must agree in
    // each pixel if the long one was cut in the same way.
    HWND shortButton = push(80, 20, shortened.c_str(), nullptr, 0, 60);
    ASSERT_EQ(SetButtonExSkin(ref(shortButton), skin, L"solid", 0), 1);
    RefreshPanelEx(ref(longButton), nullptr, 0);
    RefreshPanelEx(ref(shortButton), nullptr, 0);
    int differences = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            differences += GetPixel(GetPanelExDC(ref(longButton)), x, y) != GetPixel(GetPanelExDC(ref(shortButton)), x, y);
    EXPECT_EQ(differences, 0);
}

TEST_F(ButtonTest, NoclipDrawsTheImageOverTheBorder)
{
    const int skin = solidSkin();
    HBITMAP border = test::makeBitmap(12, 12, std::vector<uint32_t>(144, 0xFF0000FFu));
    // The slices leave a corner of 4 x 4 pixels at the top left, and (1, 1) is inside it. The red
    // image starts at the same corner, so this pixel tells which of the two is on top.
    SetSkinProperty(skin, L"solid", L"normal", L"border image", L"left: 4; top: 4; right: 8; bottom: 8;");
    SetSkinPropertyData(skin, L"solid", L"normal", L"border image", reinterpret_cast<INT_PTR>(border));
    SetSkinProperty(skin, L"solid", L"normal", L"border mask", L"-1;");
    HWND button = push(40, 30, L"", red);
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    EXPECT_EQ(pixel(button, 1, 1), RGB(0, 0, 255));
    SetSkinProperty(skin, L"solid", L"normal", L"image", L"noclip;");
    ASSERT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
    // The word is given with the image but ends up as a flag of the page's background position,
    // where the page can see it while it draws.
    EXPECT_EQ(record(button)->looks[BUTTONSTATE_NORMAL].page.backgroundPosition.flags & 4u, 4u);
    EXPECT_EQ(pixel(button, 1, 1), RGB(255, 0, 0));
    // The button goes before the bitmap that its skin names as the border.
    FreeButtonEx(ref(button));
    DeleteObject(border);
}

// ---- Lifetime ------------------------------------------------------------------------------------

TEST_F(ButtonTest, ButtonsWithTooltipsLeaveNoNumbersOrObjectsBehind)
{
    // One round makes 200 buttons with fixed numbers, gives each a tooltip twice so that the
    // second replaces the first, and frees them. The ASSERT leaves this lambda only, not the test.
    auto round = [&] {
        for (int number = 100; number < 300; ++number) {
            const INT_PTR made =
                ::ButtonEx(parent(), number, 0, 0, 30, 20, L"x", red, nullptr, nullptr, nullptr, 0);
            ASSERT_NE(made, 0) << number;
            EXPECT_EQ(ButtonExToolTip(number, L"first"), 1);
            EXPECT_EQ(ButtonExToolTip(number, L"second"), 1);
        }
        for (int number = 100; number < 300; ++number)
            EXPECT_EQ(FreeButtonEx(number), 1);
    };
    // The first round may create things that are kept for later use, so the count is taken after
    // it. The second round uses the same numbers and would fail if one had not been released.
    round();
    const size_t objects = test::liveGdiObjects();
    round();
    for (int number = 100; number < 300; ++number)
        EXPECT_EQ(ButtonExID(number), nullptr);
    EXPECT_EQ(test::liveGdiObjects(), objects);
}
