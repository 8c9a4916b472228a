// Buttons under the real pointer: the looks of entering, pressing and
// leaving, WM_COMMAND as the program's window sees it, toggling by clicks,
// the hover mark across disabling and hiding, and the screenshot of every
// kind of button.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "panel_fixture.h"
#include "solid_button_skin.h"

#include <algorithm>

using namespace tavlin;
using test::TrackedTest;

namespace {

// The control functions take a button as an INT_PTR, so the window handle is passed as its own
// value, with no lookup.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// A reference to the test skin's table, indexed by ButtonState. The array bound is part of the
// type, so a table with another number of states does not compile.
constexpr const COLORREF (&stateColours)[BUTTONSTATE_COUNT] = test::solidStateColours;

// Each test gets a shown, topmost window and a pointer parked inside it but off the buttons. Looks
// are read from a button's composite and commands from the log of seen messages; both are waited
// for, because real mouse input arrives through the message queue.
class ButtonMouseTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(420, 300, WS_POPUP | WS_VISIBLE);
        // Topmost, so that another window does not cover the buttons and take the pointer.
        SetWindowPos(window->handle(), HWND_TOPMOST, 40, 40, 420, 300, SWP_SHOWWINDOW);
        skin = test::solidButtonSkin();
        // The pointer starts off the buttons, so the first move onto one is a true entry. Pumping
        // then drains what this move caused before the test begins.
        test::movePointerTo(outside());
        test::pumpMessages(100);
    }
    void TearDown() override
    {
        // The window spans (40, 40) to (460, 340), so the pointer is off it before it is
        // destroyed.
        test::movePointerTo({1023, 767});
        window.reset();
        TrackedTest::TearDown();
    }

    // A button of the kind dressed in the test skin, 80 x 30 at (10, y).
    enum class Kind { Push, Check, Radio };
    HWND make(Kind kind, int y = 10)
    {
        INT_PTR number = 0;
        // The leading :: picks the creation function; tavlin has a type of the same name, which
        // the using directive would make ambiguous.
        if (kind == Kind::Push)
            number = ::ButtonEx(window->handle(), Tavlin_Any, 10, y, 80, 30, L"", nullptr, nullptr, nullptr, nullptr, 0);
        else if (kind == Kind::Check)
            number = CheckButtonEx(window->handle(), Tavlin_Any, 10, y, 80, 30, L"", 0);
        else
            number = RadioButtonEx(window->handle(), Tavlin_Any, 10, y, 80, 30, L"", 0);
        // With Tavlin_Any the creators return a number, which has to be turned into the window.
        HWND button = ButtonExID(static_cast<int>(number));
        // EXPECT, since a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(SetButtonExSkin(ref(button), skin, L"solid", 0), 1);
        return button;
    }

    // Still over the program's window, yet clear of the buttons, which end at x = 90.
    POINT outside() const { return test::screenPoint(window->handle(), 400, 280); }
    static POINT on(HWND button, int x = 60) { return test::screenPoint(button, x, 15); }

    // Waits for the composite to show a state's colour, away from any image.
    static bool shows(HWND button, ButtonState state)
    {
        // The refresh is part of the condition, so each try reads a newly made composite and not
        // the one from before the input.
        const bool seen = test::waitUntil([&] {
            RefreshPanelEx(ref(button), nullptr, 0);
            return GetPixel(GetPanelExDC(ref(button)), 70, 25) == stateColours[state];
        }, 5000);
        if (!seen)
            ADD_FAILURE() << "state " << int(state) << " not shown; visual state "
                          << int(buttonOfWindow(button)->visualState);
        return seen;
    }

    // The WM_COMMAND messages the program's window received for a button.
    int commands(HWND button) const
    {
        // The number comes from the button's record, so the button must still exist when its
        // commands are counted.
        const WPARAM number = static_cast<WPARAM>(buttonOfWindow(button)->id);
        return static_cast<int>(std::count_if(test::seenMessages().begin(), test::seenMessages().end(),
                                              [&](const test::SeenMessage& m) {
                                                  // The whole wParam has to equal the number: a
                                                  // message with a notification code in the high word,
                                                  // or with a control window in lParam as standard
                                                  // controls send it, is not counted.
                                                  return m.window == window->handle() && m.message == WM_COMMAND &&
                                                         m.wParam == number && m.lParam == 0;
                                              }));
    }
    // Succeeds as soon as the count is reached, so it says nothing about a later extra command; a
    // test that cares pumps and counts again.
    bool commandsBecome(HWND button, int count) const
    {
        return test::waitUntil([&] { return commands(button) == count; }, 5000);
    }

    std::unique_ptr<test::TestWindow> window;
    int skin = 0;
};

}  // namespace

TEST_F(ButtonMouseTest, EnteringPressingAndReleasingShowTheirLooksAndPostOneCommand)
{
    HWND button = make(Kind::Push);
    ASSERT_TRUE(shows(button, BUTTONSTATE_NORMAL));
    test::seenMessages().clear();
    test::movePointerTo(on(button));
    EXPECT_TRUE(shows(button, BUTTONSTATE_HOT));
    test::pressLeftButton(true);
    EXPECT_TRUE(shows(button, BUTTONSTATE_PRESSED));
    // The press alone posts nothing; the command belongs to the release.
    EXPECT_EQ(commands(button), 0);
    test::pressLeftButton(false);
    EXPECT_TRUE(shows(button, BUTTONSTATE_HOT));
    EXPECT_TRUE(commandsBecome(button, 1));
    test::movePointerTo(outside());
    EXPECT_TRUE(shows(button, BUTTONSTATE_NORMAL));
    // Gives a second command time to arrive before the final count.
    test::pumpMessages(100);
    EXPECT_EQ(commands(button), 1);
}

TEST_F(ButtonMouseTest, AReleaseOverTheButtonPostsWhereverThePressBegan)
{
    HWND button = make(Kind::Push);
    test::seenMessages().clear();
    // Pressed outside, released over the button: one command.
    test::pressLeftButton(true);
    test::movePointerTo(on(button));
    // Entering with the mouse button already down gives the hot look, not the pressed one.
    EXPECT_TRUE(shows(button, BUTTONSTATE_HOT));
    test::pressLeftButton(false);
    EXPECT_TRUE(commandsBecome(button, 1));
    // Pressed on it, released outside: none, and the look is at rest.
    test::pressLeftButton(true);
    EXPECT_TRUE(shows(button, BUTTONSTATE_PRESSED));
    test::movePointerTo(outside());
    EXPECT_TRUE(shows(button, BUTTONSTATE_NORMAL));
    test::pressLeftButton(false);
    test::pumpMessages(150);
    EXPECT_EQ(commands(button), 1);
    EXPECT_TRUE(shows(button, BUTTONSTATE_NORMAL));
}

TEST_F(ButtonMouseTest, ClicksCycleACheckAndKeepARadioSelected)
{
    HWND check = make(Kind::Check);
    test::seenMessages().clear();
    test::clickAt(on(check));
    EXPECT_EQ(GetButtonExState(ref(check)), 1);
    EXPECT_TRUE(shows(check, BUTTONSTATE_SELECTEDHOT));
    test::clickAt(on(check));
    EXPECT_EQ(GetButtonExState(ref(check)), 0);
    EXPECT_TRUE(shows(check, BUTTONSTATE_HOT));
    // Clicks lead from 0 to 1 and back to 0; a click in state 2 leads to 1.
    ASSERT_EQ(SetButtonExState(ref(check), 2), 1);
    test::clickAt(on(check));
    EXPECT_EQ(GetButtonExState(ref(check)), 1);
    EXPECT_TRUE(commandsBecome(check, 3));

    // Made one after the other with no new group between them, so the two radios exclude each
    // other.
    HWND first = make(Kind::Radio, 60), second = make(Kind::Radio, 100);
    test::clickAt(on(first));
    test::clickAt(on(first));
    EXPECT_EQ(GetButtonExState(ref(first)), 1);
    EXPECT_TRUE(shows(first, BUTTONSTATE_SELECTEDHOT));
    // The second click leaves the radio selected but still posts its command.
    EXPECT_TRUE(commandsBecome(first, 2));
    test::clickAt(on(second));
    EXPECT_EQ(GetButtonExState(ref(second)), 1);
    EXPECT_EQ(GetButtonExState(ref(first)), 0);
    EXPECT_TRUE(shows(first, BUTTONSTATE_NORMAL));
}

TEST_F(ButtonMouseTest, AButtonDisabledWhileHoveredShowsHotAgainOnTheNextEntry)
{
    HWND button = make(Kind::Push);
    test::movePointerTo(on(button));
    ASSERT_TRUE(shows(button, BUTTONSTATE_HOT));
    ASSERT_EQ(DisableButtonEx(ref(button), 1), 1);
    EXPECT_TRUE(shows(button, BUTTONSTATE_DISABLED));
    // A move and a leave while disabled: the hover mark has to be dropped here, or the later entry
    // would not count as one.
    test::movePointerTo(on(button, 50));
    test::movePointerTo(outside());
    test::pumpMessages(100);
    EXPECT_TRUE(shows(button, BUTTONSTATE_DISABLED));
    ASSERT_EQ(DisableButtonEx(ref(button), 0), 1);
    EXPECT_TRUE(shows(button, BUTTONSTATE_NORMAL));
    test::movePointerTo(on(button));
    EXPECT_TRUE(shows(button, BUTTONSTATE_HOT));
    test::movePointerTo(outside());
    EXPECT_TRUE(shows(button, BUTTONSTATE_NORMAL));
}

TEST_F(ButtonMouseTest, AButtonHiddenUnderThePointerComesToRestAfterItIsShown)
{
    HWND button = make(Kind::Push);
    test::movePointerTo(on(button));
    ASSERT_TRUE(shows(button, BUTTONSTATE_HOT));
    ShowWindow(button, SW_HIDE);
    test::pumpMessages(100);
    ShowWindow(button, SW_SHOW);
    test::pumpMessages(100);
    // Another x than before hiding, so that this is a real move over the button shown again.
    test::movePointerTo(on(button, 50));
    test::movePointerTo(outside());
    EXPECT_TRUE(shows(button, BUTTONSTATE_NORMAL));
    test::movePointerTo(on(button));
    EXPECT_TRUE(shows(button, BUTTONSTATE_HOT));
}

TEST_F(ButtonMouseTest, ScreenshotOfEveryKindInItsNormalSelectedAndDisabledLooks)
{
    HWND parent = window->handle();
    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    // One row per kind: normal, selected (where the kind has it), disabled.
    auto row = [&](int y, auto make, bool selectable, bool inBetween) {
        std::vector<HWND> made;
        for (int column = 0; column < (inBetween ? 4 : 3); ++column)
            made.push_back(ButtonExID(static_cast<int>(make(10 + column * 100, y))));
        if (selectable)
            SetButtonExState(ref(made[1]), 1);
        if (inBetween)
            SetButtonExState(ref(made[3]), 2);
        DisableButtonEx(ref(made[2]), 1);
        return made;
    };
    row(10, [&](int x, int y) {
        return ::ButtonEx(parent, Tavlin_Any, x, y, 90, 40, L"\\bPush\\b", icon, nullptr, nullptr, nullptr, 0);
    }, false, false);
    row(60, [&](int x, int y) {
        // The sticky skin, whose selected look differs from the normal one.
        return ::ToggleButtonEx(parent, Tavlin_Any, x, y, 90, 40, L"Toggle", icon, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, 1);
    }, true, false);
    row(110, [&](int x, int y) { return CheckButtonEx(parent, Tavlin_Any, x, y, 90, 30, L"Check", 0); }, true, true);
    // A null parent creates no button but starts a new radio group.
    RadioButtonEx(nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    row(150, [&](int x, int y) { return RadioButtonEx(parent, Tavlin_Any, x, y, 90, 30, L"Radio", 0); }, false, false);
    row(190, [&](int x, int y) {
        return ::ImageButtonEx(parent, Tavlin_Any, x, y, 40, 40, icon, nullptr, nullptr, nullptr);
    }, false, false);
    // The radio row's selected member, chosen after the group is complete.
    HWND selectedRadio = ButtonExID(static_cast<int>(
        RadioButtonEx(parent, Tavlin_Any, 310, 150, 90, 30, L"Radio", 0)));
    SetButtonExState(ref(selectedRadio), 1);

    // Paints at once, since the pixels are read from the screen and not from the composites.
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT onScreen{};
    GetWindowRect(parent, &onScreen);
    const int width = onScreen.right - onScreen.left, height = onScreen.bottom - onScreen.top;
    const auto pixels = test::readScreen(onScreen);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
    // The check's text is drawn in the button text colour.
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    // COLORREF keeps red in the low byte, the screen pixels keep blue there: 0x030201 becomes
    // 0x010203.
    const uint32_t textPixel = (GetRValue(text) << 16) | (GetGValue(text) << 8) | GetBValue(text);
    EXPECT_NE(std::find(pixels.begin(), pixels.end(), textPixel), pixels.end());
    EXPECT_TRUE(test::savePng(test::artifactPath(L"buttons"), pixels, width, height));
}
