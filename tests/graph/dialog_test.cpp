// The graph's range and quality dialogs: layout, the ranges applied, bad text
// refused with its warning (captured message boxes), the quality chosen and
// used, and the dialogs gone with their graph.
#include <cmath>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "fuzz_driver.h"
#include "graph/graph_numbers.h"
#include "graph_fixture.h"

namespace tavlin::test {
namespace {

// Gives a control's rectangle in the dialog's client coordinates, so it can be compared with the
// layout wherever the dialog stands on the screen. Both corners are mapped in one call, as two
// points.
RECT clientRectInDialog(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(GraphDialog, RangeDialogOpensOnceFromTheMenuWithTheShownRanges)
{
    // Changed in the record directly, so the fields can match only if the dialog reads the ranges
    // now shown and not the defaults of 0 and 100.
    record->xMin = -2.5;
    record->yMax = 0.125;
    // Room around the graph for the dialog to be centred.
    SetWindowPos(window, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND dialog = openRanges();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(record->rangesDialog.dialog, dialog);
    // Owned by the program's window, a caption with a system menu, centred on the plot's page.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    // WS_CHILD is in the mask but not in the expected value, which proves that the dialog is not a
    // child window.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_CHILD), WS_CAPTION | WS_SYSMENU);
    EXPECT_TRUE(IsWindowVisible(dialog));
    RECT client{}, outer{}, owner{};
    GetClientRect(dialog, &client);
    // The frames end at x = 540 and the buttons at y = 220, so this client size leaves a margin of
    // 10 on the right and at the bottom.
    EXPECT_EQ(client.right, 550);
    EXPECT_EQ(client.bottom, 230);
    GetWindowRect(dialog, &outer);
    GetWindowRect(plotPage(), &owner);
    // The sum of two edges is twice the centre, so a difference of 1 is half a pixel, as remains
    // when an odd difference in size is halved in whole pixels.
    EXPECT_LE(std::abs((outer.left + outer.right) - (owner.left + owner.right)), 1);
    EXPECT_LE(std::abs((outer.top + outer.bottom) - (owner.top + owner.bottom)), 1);

    struct Control {
        const wchar_t* className;
        const wchar_t* text;  // null for the fields
        RECT rect;
    };
    // Rectangles hold left, top, right and bottom, not sizes: {30, 40, 120, 60} is 90 wide and 20
    // high. The order is that of creation, in which the Y maximum field at x = 370 comes before
    // the Y minimum field at x = 120; typeRanges depends on the same order.
    const Control expected[] = {
        {L"Static", L"Minimum value", {30, 40, 120, 60}},   {L"Edit", nullptr, {120, 40, 270, 70}},
        {L"Static", L"Maximum value", {280, 40, 370, 60}},  {L"Edit", nullptr, {370, 40, 520, 70}},
        {L"Static", L"Minimum value", {30, 130, 120, 150}}, {L"Static", L"Maximum value", {280, 130, 370, 150}},
        {L"Edit", nullptr, {370, 130, 520, 160}},           {L"Edit", nullptr, {120, 130, 270, 160}},
        {L"Button", L"X Axis", {10, 10, 540, 90}},          {L"Button", L"Y Axis", {10, 100, 540, 180}},
        {L"Button", L"Apply", {370, 190, 450, 220}},        {L"Button", L"Cancel", {460, 190, 540, 220}},
    };
    const std::vector<HWND> controls = controlsOf(dialog);
    ASSERT_EQ(controls.size(), std::size(expected));
    const wchar_t* fieldTexts[] = {L"-2.5", L"100", L"0.125", L"0"};  // in creation order
    int field = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        wchar_t className[32] = {};
        GetClassNameW(controls[i], className, 32);
        EXPECT_EQ(_wcsicmp(className, expected[i].className), 0) << testing::PrintToString(std::wstring(className));
        // The index moves on only at entries without a text, since the other branch is not
        // evaluated; the four fields thus take the four field texts in turn.
        EXPECT_EQ(windowTextOf(controls[i]), expected[i].text ? expected[i].text : fieldTexts[field++]);
        const RECT rect = clientRectInDialog(controls[i]);
        EXPECT_TRUE(EqualRect(&rect, &expected[i].rect)) << rect.left << "," << rect.top << " " << rect.right << ","
                                                         << rect.bottom;
    }
    // A group box has the class "Button" just like a push button, so the class check above cannot
    // tell them apart. The type is a value in the style's low bits and needs the mask.
    const LONG_PTR frameStyle = GetWindowLongPtrW(controls[8], GWL_STYLE);
    EXPECT_EQ(frameStyle & BS_TYPEMASK, BS_GROUPBOX);

    // A second request while it is open: no second window.
    SendMessageW(plotPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[COMMAND_SET_RANGES], 0), 0);
    // Comparing the whole list with the one handle shows both that the first dialog is still there
    // and that no other has joined it. The request went to the plot's page this time, not the
    // container's.
    EXPECT_EQ(dialogsOfThread(), std::vector<HWND>{dialog});
    press(dialog, L"Cancel");

    // Centred on a graph at the screen's left edge it would stick out: it stays on the screen.
    SetWindowPos(window, nullptr, -200, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog = openRanges();
    ASSERT_NE(dialog, nullptr);
    GetWindowRect(dialog, &outer);
    // GetMonitorInfoW needs the structure's size filled in beforehand, and fails without it.
    MONITORINFO monitor{sizeof monitor};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_EQ(outer.left, monitor.rcWork.left);
    press(dialog, L"Cancel");
}

TEST_F(GraphDialog, ApplySetsTheTypedRangesAndKeepsTheDefaults)
{
    struct Case {
        std::vector<std::wstring> texts;
        Ranges expected;
    };
    // Texts pass by their characters alone and are then read as far as they form a number: "1.2.3"
    // gives 1.2, "-1-" gives -1, and "--5" gives 0 because no number starts at its first minus
    // sign. Exact comparison of 0.30000000000000004 shows that no digits are lost on the way.
    const Case cases[] = {
        {{L"-.5", L"2.5", L"--5", L"1.2.3"}, {-0.5, 2.5, 0, 1.2}},
        // The order of minimum and maximum is not examined.
        {{L"7", L"7", L"30", L"-30"}, {7, 7, 30, -30}},
        {{L"0.1", L"0.30000000000000004", L"-1-", L"007"}, {0.1, 0.30000000000000004, -1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.texts));
        // A pan other than zero, so that the reset to 0 by Apply can be seen.
        record->panX = 12.5;
        record->panY = -7;
        // Taken before the dialog opens; the check below asks only for an increase, so more than
        // one refresh is accepted.
        const uint64_t refreshes = graphWorkCounters.refreshes;
        HWND dialog = openRanges();
        ASSERT_NE(dialog, nullptr);
        typeRanges(dialog, c.texts);
        press(dialog, L"Apply");
        EXPECT_EQ(shown(), c.expected);
        EXPECT_EQ(record->panX, 0);
        EXPECT_EQ(record->panY, 0);
        EXPECT_GT(graphWorkCounters.refreshes, refreshes);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(record->rangesDialog.dialog, nullptr);
        EXPECT_TRUE(takeCapturedMessageBoxes().empty());
    }
    // The defaults are still the program's.
    SendMessageW(containerPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[COMMAND_DEFAULT_RANGES], 0), 0);
    // The last case left other ranges on show, so 0 to 100 can come back only from defaults that
    // Apply did not overwrite.
    EXPECT_EQ(shown(), (Ranges{0, 100, 0, 100}));
}

TEST_F(GraphDialog, BadTextWarnsOfTheFirstFailingFieldAndChangesNothing)
{
    struct Case {
        std::vector<std::wstring> texts;
        const wchar_t* warning;
    };
    // A 1 with 400 zeros is 1e400, while a double ends near 1.8e308. Its characters are all
    // allowed, so only a check of the value itself can refuse it.
    const std::wstring beyondDouble = L"1" + std::wstring(400, L'0');
    // The fields are examined in the order X minimum, X maximum, Y minimum, Y maximum, and each
    // for empty and then for bad text before the next. So "1e5" followed by three empty fields
    // warns of the number in the first, and an empty first field hides the "letters" in the last.
    const Case cases[] = {
        {{L"", L"1", L"2", L"letters"}, L"Please set the X axis minimum range value!"},
        {{L"1e5", L"", L"", L""}, L"X axis minimum range value must be a valid number!"},
        {{L"1", L"", L"x", L"4"}, L"Please set the X axis maximum range value!"},
        {{L"1", L"2 ", L"3", L"4"}, L"X axis maximum range value must be a valid number!"},
        {{L"1", L"2", L"", L"4"}, L"Please set the Y axis minimum range value!"},
        {{L"1", L"2", L"+3", L"4"}, L"Y axis minimum range value must be a valid number!"},
        {{L"1", L"2", L"3", L""}, L"Please set the Y axis maximum range value!"},
        {{L"1", L"2", L"3", L"4,5"}, L"Y axis maximum range value must be a valid number!"},
        // A run of digits past a double's range would be an infinite range.
        {{L"1", L"2", L"3", beyondDouble}, L"Y axis maximum range value must be a valid number!"},
    };
    // One dialog serves all the cases, as a refused Apply must leave it open. Every case retypes
    // the four fields, so nothing carries over from the one before.
    HWND dialog = openRanges();
    ASSERT_NE(dialog, nullptr);
    // Would fall to 0 if a refused Apply still reset the pan.
    record->panX = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.warning));
        typeRanges(dialog, c.texts);
        press(dialog, L"Apply");
        const std::vector<CapturedMessageBox> boxes = takeCapturedMessageBoxes();
        // Exactly one box, even where several fields are bad. The assertion also guards the access
        // to the first element below.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, L"Warning!");
        EXPECT_EQ(boxes[0].text, c.warning);
        EXPECT_EQ(boxes[0].flags, UINT(MB_ICONWARNING));
        EXPECT_EQ(shown(), (Ranges{0, 100, 0, 100}));
        EXPECT_EQ(record->panX, 4);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(record->rangesDialog.dialog, dialog);
    }
    press(dialog, L"Cancel");
}

TEST_F(GraphDialog, CancelAndTheCloseBoxChangeNothing)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        HWND dialog = openRanges();
        ASSERT_NE(dialog, nullptr);
        typeRanges(dialog, {L"1", L"2", L"3", L"4"});
        // SC_CLOSE is the system command that the close box in the caption sends, so this takes
        // the user's path instead of destroying the window directly.
        if (closeBox)
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            press(dialog, L"Cancel");
        pumpMessages(20);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(record->rangesDialog.dialog, nullptr);
        EXPECT_EQ(shown(), (Ranges{0, 100, 0, 100}));
    }
    // A program that destroys the dialog itself leaves it closed: it opens again.
    HWND dialog = openRanges();
    ASSERT_NE(dialog, nullptr);
    DestroyWindow(dialog);
    // The destruction itself must clear the stored handle, because neither Apply, Cancel nor the
    // close box has run here.
    EXPECT_EQ(record->rangesDialog.dialog, nullptr);
    dialog = openRanges();
    ASSERT_NE(dialog, nullptr);
    press(dialog, L"Cancel");
    EXPECT_TRUE(takeCapturedMessageBoxes().empty());
}

TEST_F(GraphDialog, QualityDialogListsThePresetsAndPreselectsTheLastChoice)
{
    // Differs from the fixture's 1, so the third button can be checked only if the dialog takes
    // its selection from this shared value.
    graphDialogQuality = 3;
    // Preset 0 asks for the quality: the call returns 0 at once with the dialog open, and does not
    // wait for an answer.
    EXPECT_EQ(copyGraph(graph, 0), 0);
    HWND dialog = qualityDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(record->qualityDialog.dialog, dialog);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
    RECT client{}, outer{};
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &outer);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 10);
    const std::vector<HWND> controls = controlsOf(dialog);
    ASSERT_EQ(controls.size(), 6u);
    const wchar_t* texts[] = {L"Set Graph Quality",
                              L"Quality draft (96 dots per inch)",
                              L"Quality high (300 dots per inch)",
                              L"Quality very high (600 dots per inch)",
                              L"Cancel",
                              L"Okay"};
    const RECT rects[] = {{10, 10, 290, 150},  {20, 30, 280, 60},   {20, 70, 280, 100},
                          {20, 110, 280, 140}, {210, 160, 290, 190}, {120, 160, 200, 190}};
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windowTextOf(controls[i]), texts[i]);
        const RECT rect = clientRectInDialog(controls[i]);
        EXPECT_TRUE(EqualRect(&rect, &rects[i]));
        if (i >= 1 && i <= 3) {
            // The frame is control 0, so the radio button at index i stands for preset i, and the
            // stored 3 checks the button at index 3.
            EXPECT_EQ(SendMessageW(controls[i], BM_GETCHECK, 0, 0), i == 3 ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // A second request while it is open: no second window.
    EXPECT_EQ(saveGraphAsTiff(graph, L"ignored", 0), 0);
    EXPECT_EQ(dialogsOfThread(), std::vector<HWND>{dialog});
    EXPECT_EQ(record->qualityDialog.pendingCommand, graphCommandIds[COMMAND_COPY]);
    press(dialog, L"Cancel");
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(record->qualityDialog.dialog, nullptr);
    // Cancel leaves the remembered choice as it was.
    EXPECT_EQ(graphDialogQuality, 3);
    // Saving at preset 0 asks the same way, for a save.
    EXPECT_EQ(saveGraphAsTiff(graph, L"ignored", 0), 0);
    dialog = qualityDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(record->qualityDialog.pendingCommand, graphCommandIds[COMMAND_SAVE]);
    press(dialog, L"Cancel");
}

// The clipboard's picture: its size, or 0 x 0 when there is none.
SIZE clipboardPictureSize()
{
    SIZE size{};
    if (!OpenClipboard(nullptr))
        return size;
    // The handle stays the clipboard's property: it is locked for reading and unlocked, but not
    // freed, and has to be read before the clipboard is closed.
    if (HANDLE dib = GetClipboardData(CF_DIB)) {
        if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))) {
            // A bitmap stored from the top row down has a negative height, so the sign is dropped.
            size = {header->biWidth, std::abs(header->biHeight)};
            GlobalUnlock(dib);
        }
    }
    CloseClipboard();
    return size;
}

void emptyClipboard()
{
    // A failed assertion leaves this helper only, not the test that called it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(GraphDialog, OkayCopiesAtTheChosenPresetAndCancelOrTheCloseBoxCopiesNothing)
{
    // Without this, a picture left from earlier would look like a copy made by a cancelled dialog.
    emptyClipboard();
    // Closed by Cancel or by its close box: nothing reaches the clipboard.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        ASSERT_EQ(copyGraph(graph, 0), 0);
        HWND dialog = qualityDialog();
        ASSERT_NE(dialog, nullptr);
        if (closeBox)
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            press(dialog, L"Cancel");
        pumpMessages(20);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(clipboardPictureSize().cx, 0);
    }
    // "high" chosen: the copy is made at 300 dpi, and the choice stays for the next dialog.
    ASSERT_EQ(copyGraph(graph, 0), 0);
    // Asking alone copies nothing; the picture is made when Okay is pressed.
    EXPECT_EQ(clipboardPictureSize().cx, 0);
    HWND dialog = qualityDialog();
    ASSERT_NE(dialog, nullptr);
    // Control 2 is the "high" radio button, after the frame and "draft", and so selects preset 2.
    SendMessageW(controlsOf(dialog)[2], BM_CLICK, 0, 0);
    press(dialog, L"Okay");
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(record->qualityDialog.dialog, nullptr);
    EXPECT_EQ(graphDialogQuality, 2);
    const SIZE copied = clipboardPictureSize();
    EXPECT_EQ(copied.cx, 3398);
    EXPECT_EQ(copied.cy, 2370);
    // The chosen preset held for the one copy: the graph's working quality is 1 afterwards, while
    // the dialog remembers 2.
    EXPECT_EQ(currentGraphQuality, 1);
    EXPECT_EQ(shown(), (Ranges{0, 100, 0, 100}));

    ASSERT_EQ(copyGraph(graph, 0), 0);
    dialog = qualityDialog();
    ASSERT_NE(dialog, nullptr);
    // The new dialog starts from the choice confirmed by Okay, not from the preset that the
    // fixture set.
    EXPECT_EQ(SendMessageW(controlsOf(dialog)[2], BM_GETCHECK, 0, 0), BST_CHECKED);
    press(dialog, L"Cancel");
}

TEST_F(GraphDialog, AGraphDestroyedWithBothDialogsOpenTakesThemAlong)
{
    HWND ranges = openRanges();
    ASSERT_EQ(copyGraph(graph, 0), 0);
    HWND quality = qualityDialog();
    ASSERT_NE(ranges, nullptr);
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(freeGraph(graph), 1);
    // The record went with its graph, so the fixture's pointer is dropped before anything can use
    // it.
    record = nullptr;
    EXPECT_FALSE(IsWindow(ranges));
    EXPECT_FALSE(IsWindow(quality));
    pumpMessages(20);
    EXPECT_TRUE(dialogsOfThread().empty());

    // The program's window closed with a graph's dialogs open: all go, nothing is left.
    makeTitledGraph();
    ranges = openRanges();
    ASSERT_NE(ranges, nullptr);
    // The program's window owns the dialog, and Windows destroys owned windows along with their
    // owner.
    DestroyWindow(window);
    window = nullptr;
    pumpMessages(20);
    EXPECT_FALSE(IsWindow(ranges));
    // Looking the graph up again shows that it was removed as well, not just its windows.
    EXPECT_EQ(findGraph(graph), nullptr);
}

TEST(RangeNumberText, AcceptsDigitsPointsAndMinusSignsOnly)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        double value;  // as Apply reads an accepted text
    };
    // The rule looks at single characters, not at the shape of a number, so "-", "." and "5--"
    // pass and read as 0, 0 and 5. The literal with the minus sign character is split in two
    // because a hexadecimal escape would otherwise take the following 1 as one more of its digits.
    const Case cases[] = {
        {L"0", true, 0},
        {L"-.5", true, -0.5},
        {L"1.2.3", true, 1.2},
        {L"--5", true, 0},
        {L"5--", true, 5},
        {L"-", true, 0},
        {L".", true, 0},
        {L"-0", true, 0},
        {L"0012.50", true, 12.5},
        {L"", false, 0},
        {L"1e5", false, 0},
        {L"+1", false, 0},
        {L" 1", false, 0},
        {L"1 ", false, 0},
        {L"1,5", false, 0},
        {L"12\n", false, 0},  // the end of the text, not of a line
        {L"\n12", false, 0},
        {L"0x10", false, 0},
        {L"inf", false, 0},
        {L"\x2212" L"1", false, 0},   // the minus sign character
        {L"\x0661\x0662", false, 0},  // Arabic-Indic digits
        {L"\xFF11", false, 0},        // a full-width digit
        {L"1\xD800", false, 0},       // a lone surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(isRangeNumberText(c.text), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(parseNumber(c.text), c.value);
        }
    }
    // Kept out of the table because the loop builds a string from each text for its trace, which a
    // null pointer does not allow.
    EXPECT_FALSE(isRangeNumberText(nullptr));
}

TEST(RangeNumberText, GeneratedTextsFollowTheCharacterRule)
{
    // Texts from number characters and their near misses: accepted exactly
    // when non-empty and made only of digits, points and minus signs.
    const std::vector<wchar_t> alphabet = {L'0', L'1', L'5', L'9', L'.', L'-', L'+', L'e', L'E', L' ', L'\n',
                                           L'\t', L',', L'x', 0x00B7, 0x0660, 0x2212, 0xFF10, 0xD800, 0xDC00};
    // The first six characters of the alphabet are the allowed ones, and the loop draws from them
    // alone unless oneIn(3) picks from all 20, of which 14 are near misses. With even draws about
    // 23 in 100 characters are bad, which leaves roughly 1500 of the 5000 texts accepted, well
    // inside the bounds at the end.
    fuzz::Random random(26);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        std::wstring text;
        const uint32_t length = random.below(10);
        for (uint32_t k = 0; k < length; ++k)
            text.push_back(random.oneIn(3) ? random.pick(alphabet) : alphabet[random.below(6)]);
        // The empty text needs its own test, since a search for a forbidden character finds none
        // in it either.
        const bool expected =
            !text.empty() && text.find_first_not_of(L"0123456789.-") == std::wstring::npos;
        ASSERT_EQ(isRangeNumberText(text.c_str()), expected) << testing::PrintToString(text);
        if (expected) {
            ++accepted;
            // These texts are far too short to pass a double's range, so an accepted one must read
            // as a finite number.
            ASSERT_TRUE(std::isfinite(parseNumber(text))) << testing::PrintToString(text);
        }
    }
    // Both answers were exercised.
    EXPECT_GT(accepted, 500);
    EXPECT_LT(accepted, 4500);
}

}  // namespace
}  // namespace tavlin::test
