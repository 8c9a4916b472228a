// Toolbars: creation and failures, buttons and their images in button
// order, layout, gadgets and dropdown records.
#include "toolbar_fixture.h"

#include "core/core_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Drives the toolbar functions on real windows and compares what the native control reports with
// the library's own record and its three image lists. A test makes a host window and then a
// toolbar, which becomes the current one; the adding functions put buttons on that one, while the
// inserting, changing and removing functions take a toolbar number. Global switches make creation,
// image appending or button insertion fail, and each is cleared again within the test that sets
// it. Two helpers count a window's descendants, so that a panel left behind by a failed creation
// shows up.
BOOL CALLBACK countChild(HWND, LPARAM data)
{
    ++*reinterpret_cast<size_t*>(data);
    // Returning FALSE would end the enumeration at the first child.
    return TRUE;
}

// EnumChildWindows also visits nested windows, so a panel counts together with whatever sits
// inside it. The count starts at 0 and stays there for a window with no children.
size_t childCount(HWND parent)
{
    size_t count = 0;
    EnumChildWindows(parent, countChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(ToolBarTest, CreationGivesNumbersPanelsAndStyles)
{
    TestWindow host;
    // With -1 the function picks a free number and returns it; with a number of the caller's own,
    // as 77 below, it returns the panel's window handle instead. Zero means failure in both forms.
    const INT_PTR allocated = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    ASSERT_GT(allocated, 0);
    HWND window = ToolBarExID(static_cast<int>(allocated));
    ASSERT_TRUE(IsWindow(window));
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    EXPECT_STREQ(className, TOOLBARCLASSNAMEW);
    EXPECT_NE(pageOfWindow(GetParent(window)), nullptr) << "the toolbar sits on a page";
    EXPECT_EQ(currentToolBar, allocated);

    const INT_PTR panel = CreateToolBarEx(77, host.handle(), 16, 16, 0);
    ASSERT_NE(panel, 0);
    // The nesting is toolbar inside page inside panel, so the panel is two parents up from the
    // toolbar.
    EXPECT_EQ(reinterpret_cast<HWND>(panel), GetParent(GetParent(ToolBarExID(77))));
    EXPECT_NE(reinterpret_cast<HWND>(panel), ToolBarExID(77));
    EXPECT_EQ(CreateToolBarEx(77, host.handle(), 16, 16, 0), 0) << "a number in use";
    EXPECT_EQ(ToolBarExID(78), nullptr);

    // The library's bits that are also WS_BORDER and WS_MAXIMIZE stay out of the window style.
    ASSERT_NE(CreateToolBarEx(79, host.handle(), 16, 16, 0x800000 | 0x1000000 | 0x2000000), 0);
    ToolBarEx* record = findToolBar(79);
    ASSERT_NE(record, nullptr);
    const LONG style = GetWindowLongW(record->window, GWL_STYLE);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_FALSE(style & WS_MAXIMIZE);
    EXPECT_TRUE(style & TBSTYLE_TOOLTIPS);
    // The record keeps the caller's flags whole, with TBSTYLE_TOOLTIPS added, even though two of
    // the bits are kept from the window. Later code can therefore still read the library's meaning
    // of those bits from the record.
    EXPECT_EQ(record->flags, 0x800000u | 0x1000000u | 0x2000000u | TBSTYLE_TOOLTIPS);
    EXPECT_TRUE(SendMessageW(record->window, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_HIDECLIPPEDBUTTONS);

    // Each row pairs creation flags with the uiStyle they must give. 0x1000000 wins when it comes
    // together with 0x2000000, and 0x4000000 wins over 0x1000000 and is itself stored as the
    // style.
    const struct {
        int flags;
        int style;
    } styles[] = {{0, 0}, {0x1000000, UISTYLE_OFFICE2003}, {0x2000000, UISTYLE_OFFICE2007},
                  {0x1000000 | 0x2000000, UISTYLE_OFFICE2003}, {0x4000000 | 0x1000000, 0x4000000}};
    for (const auto& entry : styles) {
        const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, entry.flags);
        // A failed creation would give no record, so this must stop the test before the next line
        // dereferences it.
        ASSERT_NE(findToolBar(number), nullptr);
        EXPECT_EQ(findToolBar(number)->uiStyle, entry.style) << std::hex << entry.flags;
    }
}

TEST_F(ToolBarTest, FailedCreationLeavesNothing)
{
    TestWindow host;
    const size_t children = childCount(host.handle());
    const size_t toolBars = toolBarList.size();
    // The switch stays on for both forms of the call, the allocated number and the given one, so
    // both failure paths are covered.
    toolBarCreationFails = true;
    EXPECT_EQ(CreateToolBarEx(-1, host.handle(), 16, 16, 0), 0);
    EXPECT_EQ(CreateToolBarEx(90, host.handle(), 16, 16, 0), 0);
    // Messages still queued from the failed calls are handled before the windows are counted.
    pumpMessages(50);
    EXPECT_EQ(childCount(host.handle()), children) << "the panel goes with the toolbar";
    EXPECT_EQ(toolBarList.size(), toolBars);
    toolBarCreationFails = false;
    // Number 90 failed above and works now, so a failed creation must not leave its number taken.
    EXPECT_NE(CreateToolBarEx(90, host.handle(), 16, 16, 0), 0);
    EXPECT_EQ(CreateToolBarEx(90, nullptr, 16, 16, 0), 0);
}

// An image size of 0 by 0 gives a toolbar with no image lists at all. Adding an image button must
// then skip the image work and still insert the button, so code that touches the lists has to
// allow for noImageList.
TEST_F(ToolBarTest, WithoutImageSizeButtonsStillAppear)
{
    TestWindow host;
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 0, 0, 0);
    ToolBarEx* record = findToolBar(number);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->normalImages, noImageList);
    EXPECT_EQ(record->hotImages, noImageList);
    EXPECT_EQ(record->disabledImages, noImageList);
    EXPECT_NE(ToolBarImageButtonEx(-1, L"One", icon(0xFF0000), nullptr, nullptr, 0), 0);
    EXPECT_NE(ToolBarButtonEx(-1, L"Two", 0), 0);
    EXPECT_EQ(buttonCount(record->window), 2);
    EXPECT_EQ(FreeToolBarEx(number), 1);
    // The number is unknown after the first call, so a second one reports 0. With -1 the result is
    // 1 even though the toolbar made here is already gone.
    EXPECT_EQ(FreeToolBarEx(number), 0);
    EXPECT_EQ(FreeToolBarEx(-1), 1);
}

// The rule under test is that image i in each list belongs to button i. An insertion in the middle
// must therefore move the images as well as the buttons, and a removal must take out one image
// from every list.
TEST_F(ToolBarTest, ImagesFollowButtonOrder)
{
    TestWindow host;
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    ToolBarEx* record = findToolBar(number);
    ASSERT_NE(record, nullptr);
    const int red = ToolBarImageButtonEx(-1, L"", icon(0xFF0000), nullptr, nullptr, 0);
    const int green = ToolBarImageButtonEx(-1, L"", icon(0x00FF00), icon(0x0000FF), nullptr, 0);
    ASSERT_NE(red, 0);
    ASSERT_NE(green, 0);
    EXPECT_NE(red, green);
    // Positions out of range are clamped: 99 lands at the end and -5 at the front. The order grows
    // from red, green to red, green, beyond, then first, red, green, beyond, and the insertion at
    // 2 puts fromBitmap between red and green.
    const int beyond = InsertToolBarImageButtonEx(number, 99, -1, L"", icon(0x808080), nullptr, nullptr, 0);
    const int first = InsertToolBarImageButtonEx(number, -5, -1, L"", icon(0xFFFF00), nullptr, nullptr, 0);
    HBITMAP bitmap = solidBitmap(16, 0x00FFFF);
    const int fromBitmap = InsertToolBarImageButtonEx(number, 2, -1, L"", bitmap, nullptr, nullptr, 0);
    // The colour is read back after this deletion, so the lists must hold their own copy of the
    // picture; the caller keeps ownership of the bitmap it passes.
    DeleteObject(bitmap);
    // Insert mode must be off again after the inserting calls, otherwise a later plain add would
    // not go to the end.
    EXPECT_FALSE(toolBarInsertMode);
    EXPECT_EQ(currentToolBar, number);

    const int ids[] = {first, red, fromBitmap, green, beyond};
    const uint32_t normal[] = {0xFFFF00, 0xFF0000, 0x00FFFF, 0x00FF00, 0x808080};
    // Only green was given a hot image of its own, 0x0000FF. The others passed null, and their hot
    // image repeats the normal one.
    const uint32_t hot[] = {0xFFFF00, 0xFF0000, 0x00FFFF, 0x0000FF, 0x808080};
    ASSERT_EQ(buttonCount(record->window), 5);
    for (int index = 0; index < 5; ++index) {
        const TBBUTTON button = buttonAt(record->window, index);
        EXPECT_EQ(button.idCommand, ids[index]) << index;
        EXPECT_EQ(button.iBitmap, index) << "the toolbar draws the image at its index";
        EXPECT_EQ(imageColour(record->normalImages, index), normal[index]) << index;
        EXPECT_EQ(imageColour(record->hotImages, index), hot[index]) << index;
        // No disabled image was passed for these buttons, so the library made one from the normal
        // image; only the difference in colour is checked, not an exact value.
        EXPECT_NE(imageColour(record->disabledImages, index), normal[index]) << "greyed " << index;
        // The control's dwData points to the library's record of the button, so the two must name
        // the same command.
        EXPECT_EQ(reinterpret_cast<ToolBarExButton*>(button.dwData)->commandId, ids[index]);
    }
    for (HIMAGELIST list : {record->normalImages, record->hotImages, record->disabledImages})
        EXPECT_EQ(ImageList_GetImageCount(list), 5);

    // Removing the first by index shifts the images with the buttons.
    ToolBarExToolTip(number, first, L"Tip");
    // The last argument chooses how the second is read: 1 for an index, 0 for a command id. Index
    // 0 is the button called first, and fromBitmap moves from index 2 to 1 together with its
    // image.
    EXPECT_EQ(RemoveToolBarExButton(number, 0, 1), 1);
    EXPECT_EQ(buttonAt(record->window, 0).idCommand, red);
    EXPECT_EQ(buttonAt(record->window, 1).iBitmap, 1);
    EXPECT_EQ(imageColour(record->normalImages, 1), 0x00FFFF);
    EXPECT_EQ(ImageList_GetImageCount(record->hotImages), 4);
    EXPECT_TRUE(std::none_of(toolBarTooltipList.begin(), toolBarTooltipList.end(),
                             [&](const auto& tip) { return tip->commandId == first; }));
    EXPECT_EQ(RemoveToolBarExButton(number, first, 0), 0) << "already gone";
}

TEST_F(ToolBarTest, IdsSeparatorsAndTexts)
{
    TestWindow host;
    const INT_PTR one = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    EXPECT_EQ(ToolBarButtonEx(500, L"A", 0), 500);
    // An id must be unique within its toolbar, so the second use is refused; further down, another
    // toolbar accepts 500.
    EXPECT_EQ(ToolBarButtonEx(500, L"Again", 0), 0) << "an id of this toolbar";
    const int separator = ToolBarImageButtonEx(501, L"ignored", icon(0xFF0000), nullptr, nullptr, BTNS_SEP);
    ASSERT_NE(separator, 0);
    EXPECT_NE(separator, 501) << "a separator's id is allocated";
    HWND window = ToolBarExID(static_cast<int>(one));
    EXPECT_EQ(ToolBarExButtonWidth(one, separator), 6);
    EXPECT_FALSE(SendMessageW(window, TB_ISBUTTONENABLED, static_cast<WPARAM>(separator), 0));
    // The text button and the separator each hold a slot in the image list though neither shows a
    // picture of its own. Without these slots the images of later buttons would no longer match
    // their indexes.
    EXPECT_EQ(ImageList_GetImageCount(findToolBar(one)->normalImages), 2);

    const int marked = ToolBarButtonEx(-1, L"A\\bBold\\b", 0);
    ASSERT_NE(marked, 0);
    EXPECT_EQ(toolBarText(window, marked), L"ABold");
    // The control shows the text without the \b marks, while the record keeps the marked text as
    // it was passed.
    EXPECT_EQ(buttonOfToolBar(*findToolBar(one), marked)->text, L"A\\bBold\\b");
    // A handle of -1 leaves that image as it is, so this call changes the text alone.
    EXPECT_EQ(ChangeToolbarExButton(one, marked, L"\\iNew\\i", reinterpret_cast<HANDLE>(-1),
                                    reinterpret_cast<HANDLE>(-1), reinterpret_cast<HANDLE>(-1)),
              1);
    EXPECT_EQ(toolBarText(window, marked), L"New");

    const INT_PTR two = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    EXPECT_EQ(ToolBarButtonEx(500, L"Other", 0), 500) << "the same id on another toolbar";
    // The failed call must also leave the current toolbar alone, which the next line checks.
    EXPECT_EQ(InsertToolBarButtonEx(12345, 0, -1, L"x", 0), 0) << "unknown toolbar";
    EXPECT_EQ(currentToolBar, two);
    const int drop = ToolBarDropdownImageButtonEx(-1, 0, L"D", nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(buttonAt(ToolBarExID(static_cast<int>(two)), 1).fsStyle & BTNS_DROPDOWN);
    // BTNS_WHOLEDROPDOWN takes the place of BTNS_DROPDOWN: masking with both bits must leave just
    // the whole-button one. The index is 2 because button 500 and the first dropdown come before
    // it.
    const int whole = ToolBarDropdownImageButtonEx(-1, 0, L"W", nullptr, nullptr, nullptr, BTNS_WHOLEDROPDOWN);
    EXPECT_EQ(buttonAt(ToolBarExID(static_cast<int>(two)), 2).fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN),
              BTNS_WHOLEDROPDOWN);
    EXPECT_NE(drop, 0);
    EXPECT_NE(whole, 0);
    EXPECT_EQ(ToolBarExAttachDropdownMenu(two, 500, 0), 0) << "a plain button";
    EXPECT_EQ(ToolBarExToolTipDelay(two, 0, 0, 0), 1);
    EXPECT_EQ(ToolBarExToolTipDelay(12345, 1, 1, 1), 0);
}

TEST_F(ToolBarTest, FailuresKeepTheListsInStep)
{
    TestWindow host;
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    ToolBarEx* record = findToolBar(number);
    ToolBarImageButtonEx(-1, L"", icon(0xFF0000), nullptr, nullptr, 0);
    // A failed append does not fail the button. The lists must still gain an entry for it, as the
    // counts of 3 below show, or the grey button would draw the wrong image.
    toolBarImageAppendFails = true;
    EXPECT_NE(ToolBarImageButtonEx(-1, L"", icon(0x00FF00), nullptr, nullptr, 0), 0);
    toolBarImageAppendFails = false;
    // When the control refuses the button, the call returns 0 and must undo its image and its
    // record. The insertion at 0 is the harder case, since images already in the lists must keep
    // their places; red is checked at index 0 afterwards.
    toolBarInsertionFails = true;
    EXPECT_EQ(ToolBarImageButtonEx(-1, L"", icon(0x0000FF), nullptr, nullptr, 0), 0);
    EXPECT_EQ(InsertToolBarImageButtonEx(number, 0, -1, L"", icon(0x0000FF), nullptr, nullptr, 0), 0);
    EXPECT_EQ(ToolBarSeparatorEx(), 0);
    toolBarInsertionFails = false;
    const int last = ToolBarImageButtonEx(-1, L"", icon(0x808080), nullptr, nullptr, 0);
    ASSERT_NE(last, 0);
    EXPECT_EQ(buttonCount(record->window), 3);
    size_t records = 0;
    // The list holds the buttons of every toolbar, so only those pointing to this record are
    // counted.
    for (const auto& button : toolBarButtonList)
        records += button->toolBar == record;
    EXPECT_EQ(records, 3u);
    for (HIMAGELIST list : {record->normalImages, record->hotImages, record->disabledImages})
        EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_EQ(imageColour(record->normalImages, 0), 0xFF0000);
    EXPECT_EQ(imageColour(record->normalImages, 2), 0x808080) << "the last button shows its own image";
}

TEST_F(ToolBarTest, ChangingNeedsThisToolBarsButton)
{
    TestWindow host;
    const INT_PTR one = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    const int first = ToolBarImageButtonEx(-1, L"", icon(0xFF0000), nullptr, nullptr, 0);
    const INT_PTR two = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    const int other = ToolBarImageButtonEx(-1, L"", icon(0x00FF00), nullptr, nullptr, 0);
    ToolBarEx* recordOne = findToolBar(one);
    ToolBarEx* recordTwo = findToolBar(two);

    // The id exists, but on the other toolbar. The owner has to be checked before any image is
    // touched: neither may toolbar one gain an image nor toolbar two have its own replaced.
    EXPECT_EQ(ChangeToolbarExButton(one, other, L"x", icon(0x0000FF), nullptr, nullptr), 0);
    EXPECT_EQ(DisableToolbarExButton(one, other, 1), 0);
    EXPECT_EQ(ImageList_GetImageCount(recordOne->normalImages), 1) << "nothing appended";
    EXPECT_EQ(imageColour(recordTwo->normalImages, 0), 0x00FF00);
    EXPECT_EQ(ChangeToolbarExButton(12345, first, L"x", nullptr, nullptr, nullptr), 0);

    // -1 keeps the hot image; the others are replaced in place.
    EXPECT_EQ(ChangeToolbarExButton(one, first, L"", icon(0x0000FF), reinterpret_cast<HANDLE>(-1), nullptr), 1);
    EXPECT_EQ(imageColour(recordOne->normalImages, 0), 0x0000FF);
    EXPECT_EQ(imageColour(recordOne->hotImages, 0), 0xFF0000);
    EXPECT_EQ(ImageList_GetImageCount(recordOne->disabledImages), 1);
    // A null disabled image asks for one made from the new normal image, and imageButton is 1 for
    // a button with such a made image.
    EXPECT_EQ(buttonOfToolBar(*recordOne, first)->imageButton, 1);

    EXPECT_EQ(DisableToolbarExButton(one, first, 1), 1);
    EXPECT_FALSE(SendMessageW(recordOne->window, TB_ISBUTTONENABLED, static_cast<WPARAM>(first), 0));
    EXPECT_EQ(DisableToolbarExButton(one, first, 0), 1);
    EXPECT_TRUE(SendMessageW(recordOne->window, TB_ISBUTTONENABLED, static_cast<WPARAM>(first), 0));
    EXPECT_EQ(HideToolBarExButton(one, first, 1), 1);
    EXPECT_TRUE(SendMessageW(recordOne->window, TB_ISBUTTONHIDDEN, static_cast<WPARAM>(first), 0));
    // The id belongs to toolbar one, so hiding it through toolbar two is refused.
    EXPECT_EQ(HideToolBarExButton(two, first, 1), 0);
}

// A disabled image made by the library depends on the visual style and is made again when the
// style changes. One supplied by the program must survive the change, and imageButton tells the
// two apart: 1 for made, 0 for supplied.
TEST_F(ToolBarTest, MadeDisabledImagesFollowTheStyle)
{
    TestWindow host;
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0x1000000);
    const int made = ToolBarImageButtonEx(-1, L"", icon(0xFF0000), nullptr, nullptr, 0);
    const int own = ToolBarImageButtonEx(-1, L"", icon(0xFF0000), nullptr, icon(0x00FF00), 0);
    ToolBarEx& record = *findToolBar(number);
    EXPECT_EQ(buttonOfToolBar(record, made)->imageButton, 1);
    EXPECT_EQ(buttonOfToolBar(record, made)->disabledImageStyle, UISTYLE_OFFICE2003);
    EXPECT_EQ(buttonOfToolBar(record, own)->imageButton, 0);
    EXPECT_EQ(SetToolBarExStyle(number, UISTYLE_OFFICE2007), 1);
    EXPECT_EQ(buttonOfToolBar(record, made)->disabledImageStyle, UISTYLE_OFFICE2007);
    EXPECT_EQ(imageColour(record.disabledImages, 1), 0x00FF00u) << "the program's own stays";
}

TEST_F(ToolBarTest, HeightsAndFade)
{
    TestWindow host;
    const INT_PTR office = CreateToolBarEx(-1, host.handle(), 16, 16, 0x1000000);
    ToolBarButtonEx(-1, L"A", 0);
    // Under this style the first button added raises the button height and the record remembers
    // the value. The second must find it set and leave it, or the toolbar would grow with each
    // button.
    const int enlarged = findToolBar(office)->enlargedButtonHeight;
    EXPECT_GT(enlarged, 0);
    ToolBarButtonEx(-1, L"B", 0);
    EXPECT_EQ(findToolBar(office)->enlargedButtonHeight, enlarged) << "enlarged once by the adders";
    // The theme function is reached through a pointer that may be null, and the growth is checked
    // only where it is present.
    if (uxTheme.SetWindowTheme) {
        const int before = ToolBarExHeight(office);
        EXPECT_EQ(DisableToolBarExButtonFade(office), 1);
        EXPECT_EQ(DisableToolBarExButtonFade(office), 1);
        // The growth adds up: two calls at 3 pixels each give 6, so repeating the call is not
        // without effect.
        EXPECT_EQ(ToolBarExHeight(office), before + 6) << "3 pixels on each call";
    }
    EXPECT_EQ(DisableToolBarExButtonFade(12345), 0);
    EXPECT_EQ(SetToolBarExHeight(office, 40), 1);
    EXPECT_EQ(ToolBarExHeight(office), 40);
    EXPECT_EQ(ToolBarExHeight(12345), 0);
    EXPECT_EQ(SetToolBarExStyle(office, UISTYLE_OFFICE2007), 1);
    EXPECT_EQ(findToolBar(office)->uiStyle, UISTYLE_OFFICE2007);
    EXPECT_EQ(SetToolBarExStyle(12345, 0), 0);
}

TEST_F(ToolBarTest, RowsFollowTheParentsWidth)
{
    // A host 120 pixels wide is too narrow for eight text buttons in one row, which forces the
    // wrapping that the test needs.
    TestWindow host(120, 300);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, TBSTYLE_WRAPABLE);
    for (int i = 0; i < 8; ++i)
        ToolBarButtonEx(-1, L"Button", 0);
    ToolBarEx& record = *findToolBar(number);
    const int rows = static_cast<int>(SendMessageW(record.window, TB_GETROWS, 0, 0));
    EXPECT_GT(rows, 1);
    RECT client{}, panel{};
    GetClientRect(host.handle(), &client);
    panel = rectIn(record.panel, host.handle());
    EXPECT_EQ(panel.right - panel.left, client.right);
    // The panel is as tall as all rows together: with 4 rows of 22 pixels it would be 88.
    EXPECT_EQ(panel.bottom - panel.top, rows * ToolBarExHeight(number));

    SetWindowPos(host.handle(), nullptr, 0, 0, 1400, 300, SWP_NOMOVE | SWP_NOZORDER);
    // Calling the layout directly keeps the check from depending on whether resizing the host
    // already caused one.
    layoutToolBarEx(record);
    EXPECT_EQ(SendMessageW(record.window, TB_GETROWS, 0, 0), 1);
    panel = rectIn(record.panel, host.handle());
    EXPECT_EQ(panel.bottom - panel.top, ToolBarExHeight(number));
}

TEST_F(ToolBarTest, GadgetsSitOverTheirButtons)
{
    TestWindow host(600, 200);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    ToolBarEx& record = *findToolBar(number);
    ToolBarButtonEx(-1, L"Before", 0);
    HWND combo = makeChild(host.handle(), L"ComboBox", CBS_DROPDOWN, 100, 120);
    HWND edit = makeChild(host.handle(), L"Edit", 0, 60, 20);
    // This combo box never joins the toolbar; it serves only as a yardstick for the item height.
    HWND reference = makeChild(host.handle(), L"ComboBox", CBS_DROPDOWN, 100, 120);
    // The four numbers are paddings around the window. The combo is 100 wide with 2 on each side,
    // so its button is 104 wide and the combo starts 2 to the right of and 3 below the button's
    // corner.
    const int comboId = ToolBarExGadget(-1, combo, 2, 3, 2, 3, 1);
    ASSERT_NE(comboId, 0);
    EXPECT_EQ(ToolBarExGadget(comboId, edit, 0, 0, 0, 0, 0), 0) << "an id of this toolbar";
    EXPECT_EQ(ToolBarExGadget(-1, nullptr, 0, 0, 0, 0, 0), 0);
    // The refusals above left the edit control free to be used here. It goes in front of the
    // button Before.
    const int editId = InsertToolBarExGadget(number, 0, -1, edit, 1, 1, 1, 1, 0);
    ASSERT_NE(editId, 0);
    EXPECT_EQ(ToolBarExGadgetID(number, comboId), combo);
    EXPECT_EQ(ToolBarExGadgetID(number, 999), nullptr);
    EXPECT_EQ(GetParent(combo), record.window);

    // The same checks run again after the buttons move, since a gadget is a separate window that
    // has to be moved whenever its button does.
    const auto check = [&](const char* when) {
        const RECT button = itemRect(record.window, comboId);
        const RECT placed = rectIn(combo, record.window);
        EXPECT_EQ(button.right - button.left, 104) << when;
        EXPECT_EQ(placed.left, button.left + 2) << when;
        EXPECT_EQ(placed.top, button.top + 3) << when;
        EXPECT_EQ(placed.right - placed.left, 100) << when;
        EXPECT_EQ(placed.bottom - placed.top, ToolBarExHeight(number) - 3) << when;
        // The selection field is set 6 pixels lower than the placed height.
        SendMessageW(reference, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), placed.bottom - placed.top - 6);
        // Both combo boxes were asked for the same height, so comparing what they report allows
        // for any adjustment the control itself makes.
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0),
                  SendMessageW(reference, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0))
            << when;
    };
    check("placed");
    InsertToolBarButtonEx(number, 0, -1, L"Inserted first", 0);
    check("after an insertion");
    EXPECT_EQ(buttonAt(record.window, 1).idCommand, editId);
    EXPECT_EQ(SetToolBarExButtonWidth(number, comboId, 120), 1);
    // The width passed is that of the gadget alone: 120 plus 2 on the left and 2 on the right
    // gives 124.
    EXPECT_EQ(ToolBarExButtonWidth(number, comboId), 124) << "the paddings are added";
    EXPECT_EQ(SetToolBarExButtonWidth(number, 999, 10), 0);

    EXPECT_EQ(HideToolBarExButton(number, comboId, 1), 1);
    EXPECT_FALSE(IsWindowVisible(combo));
    EXPECT_EQ(HideToolBarExButton(number, comboId, 0), 1);
    EXPECT_TRUE(IsWindowVisible(combo));

    // Freeing the toolbar gives the gadgets, hidden, to their root.
    EXPECT_EQ(FreeToolBarEx(reinterpret_cast<INT_PTR>(record.window)), 1);
    EXPECT_EQ(GetParent(combo), host.handle());
    EXPECT_FALSE(IsWindowVisible(combo));
    EXPECT_FALSE(IsWindowVisible(edit));
}

TEST_F(ToolBarTest, DropdownRecordsAreNotMenus)
{
    TestWindow host;
    HMENU source = CreatePopupMenuEx(-1, UISTYLE_OFFICE2007);
    MenuItemEx(-1, L"Item", nullptr, nullptr, nullptr, 0);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    HWND window = ToolBarExID(static_cast<int>(number));
    const int button = ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(source), L"Open", nullptr,
                                                    nullptr, nullptr, 0);
    ASSERT_NE(button, 0);
    // The raw pointer is used through the rest of the test, so the same record must stay in the
    // list until it is freed by its number at the end.
    MenuExMenu* dropdown = nullptr;
    for (const auto& record : menuList)
        if (record->kind == MenuKind::ToolBarDropdown)
            dropdown = record.get();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->barWindow, window);
    EXPECT_EQ(dropdown->menuHandle, source);
    EXPECT_EQ(dropdown->buttonId, button);
    // The style comes from the menu: the toolbar was created with flags 0, which give style 0.
    EXPECT_EQ(dropdown->style, UISTYLE_OFFICE2007);
    EXPECT_EQ(dropdown->sourceMenu.kind, SourceMenu::Kind::Record);

    // References never name the dropdown record: not by the toolbar, not by the handle.
    EXPECT_EQ(FreeMenuEx(reinterpret_cast<INT_PTR>(window)), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetMenuExBarHeight(reinterpret_cast<INT_PTR>(window)), 0);
    // The handle also stands in the dropdown record, yet it must lead to the source menu's own
    // record. The dropdown record outlives its source and is marked Blocked, so it no longer
    // refers to the freed menu.
    EXPECT_EQ(FreeMenuEx(reinterpret_cast<INT_PTR>(source)), 1);
    EXPECT_TRUE(IsWindow(window)) << "freeing the source leaves the toolbar";
    EXPECT_EQ(dropdown->sourceMenu.kind, SourceMenu::Kind::Blocked);

    HMENU next = CreatePopupMenuEx(-1, 0);
    // Attaching a new menu updates the existing record, seen through the same pointer, and lifts
    // the Blocked state.
    EXPECT_EQ(ToolBarExAttachDropdownMenu(number, button, reinterpret_cast<INT_PTR>(next)), 1);
    EXPECT_EQ(dropdown->menuHandle, next);
    EXPECT_EQ(dropdown->sourceMenu.kind, SourceMenu::Kind::Record);
    // Its own number frees the dropdown record alone.
    EXPECT_EQ(FreeMenuEx(dropdown->number), 1);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsMenu(next));
}

}  // namespace
