// Toolbar buttons: standard buttons whose images live in the toolbar's three
// lists, one image per button in button order, and whose extra data lives in
// a ToolBarExButton record that is also the button's item data.
//
// Sections:
//   1. Images and insertion
//   2. Exports: adders
//   3. Exports: changing buttons
#include "menus_internal.h"

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "core/image_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

// ---- 1. Images and insertion --------------------------------------------------------

HICON bitmapToIcon(HBITMAP bitmap)
{
    // Copies the bitmap pixel by pixel into a 32-bit image and makes an icon of that. The caller
    // owns the icon and must destroy it. Null comes back when the bitmap has no readable size or
    // the image cannot be made.
    const BitmapRows rows = readBitmapRows(bitmap);
    if (rows.width <= 0 || rows.height <= 0)
        return nullptr;
    Image32 image(rows.width, rows.height);
    if (!image.valid())
        return nullptr;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x) {
            // Pixels are stored row after row: at width 16, the pixel x = 3, y = 2 is value 2 * 16
            // + 3 = 35.
            uint32_t value = rows.values[static_cast<size_t>(y) * static_cast<size_t>(rows.width) + static_cast<size_t>(x)];
            if (rows.depth < 32)
                value |= 0xFF000000u;  // read with alpha 0, meant opaque
            image.at(x, y) = value;
        }
    return makeIconFromImage(image);
}

namespace {

// noImageList is a marker for a list that does not exist, so testing for null alone would not be
// enough.
bool hasList(HIMAGELIST list) { return list && list != noImageList; }

// Puts an icon or bitmap into a list at an index (-1 appends); the index, or -1.
int putImage(HIMAGELIST list, int index, HANDLE image)
{
    // The handle is tried as an icon first. If that fails and it is a bitmap, it is converted and
    // tried again. The list copies what it is given, so the temporary icon can be destroyed at
    // once.
    int result = ImageList_ReplaceIcon(list, index, static_cast<HICON>(image));
    if (result < 0 && GetObjectType(image) == OBJ_BITMAP)
        if (HICON icon = bitmapToIcon(static_cast<HBITMAP>(image))) {
            result = ImageList_ReplaceIcon(list, index, icon);
            DestroyIcon(icon);
        }
    return result;
}

// Moves the last image of a list to a position, shifting those after it.
// (Swapping in place with ImageList_Copy loses both images on Wine.)
void moveLastImage(HIMAGELIST list, int position)
{
    // With images A B C N and position 1, the result is A N B C. A position that is negative,
    // already the last or beyond it changes nothing.
    const int last = ImageList_GetImageCount(list) - 1;
    if (position < 0 || position >= last)
        return;
    // The last image is saved first, because the first step of the loop writes over its slot.
    // Working downwards, each image is read before its own slot is overwritten.
    HICON moved = ImageList_GetIcon(list, last, ILD_NORMAL);
    for (int i = last; i > position; --i)
        if (HICON previous = ImageList_GetIcon(list, i - 1, ILD_NORMAL)) {
            ImageList_ReplaceIcon(list, i, previous);
            DestroyIcon(previous);
        }
    if (moved) {
        ImageList_ReplaceIcon(list, position, moved);
        DestroyIcon(moved);
    }
}

// The lists a toolbar's buttons draw from.
HIMAGELIST* listsOf(ToolBarEx& toolBar, HIMAGELIST* lists)
{
    // Fills the caller's array of three. Entries can be absent, so callers test each with hasList.
    lists[0] = toolBar.normalImages;
    lists[1] = toolBar.hotImages;
    lists[2] = toolBar.disabledImages;
    return lists;
}

// Buttons from an index on show the image at their own index again.
void renumberButtonImages(ToolBarEx& toolBar, int from)
{
    // Keeps the rule that a button and its images share one index. After an insertion at index 1,
    // the buttons that were 1 and 2 sit at 2 and 3 but still name images 1 and 2; this sets them
    // to 2 and 3.
    const int count = static_cast<int>(SendMessageW(toolBar.window, TB_BUTTONCOUNT, 0, 0));
    for (int index = std::max(from, 0); index < count; ++index) {
        TBBUTTON button{};
        if (!SendMessageW(toolBar.window, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
            continue;
        // Negative values such as I_IMAGENONE mean that the button draws no image, and must stay
        // so.
        if (button.iBitmap < 0 || button.iBitmap == index)
            continue;
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        // TBIF_BYINDEX makes the toolbar read wParam as a position; without it the value would be
        // taken as a command id.
        info.dwMask = TBIF_IMAGE | TBIF_BYINDEX;
        info.iImage = index;
        SendMessageW(toolBar.window, TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    }
}

}  // namespace

// Skips ids already held by a button of any toolbar, since callers can choose ids of their own.
// The search gives up after 65536 tries and returns 0, which callers treat as failure.
int allocateButtonId()
{
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const int id = static_cast<int>(allocateCommandId());
        if (std::none_of(toolBarButtonList.begin(), toolBarButtonList.end(),
                         [&](const auto& button) { return button->commandId == id; }))
            return id;
    }
    return 0;
}

// The text a toolbar shows: the markup codes taken out.
std::wstring shownText(const std::wstring& text)
{
    // Text without a backslash holds no markup and is returned as it is, which saves creating a
    // device context.
    if (text.find(L'\\') == std::wstring::npos)
        return text;
    // The memory context serves the text routine for measuring; nothing is drawn on screen.
    HDC dc = CreateCompatibleDC(nullptr);
    RECT rect{0, 0, 4000, 1000};
    std::wstring plain = drawMarkupText(dc, text.c_str(), &rect, nullptr, MARKUP_MEASURE | MARKUP_COLLECT, nullptr);
    DeleteDC(dc);
    return plain;
}

// The returned reference and the address stay valid while the list grows, because the list holds
// pointers. Callers store that address as the button's item data, so the record must outlive the
// button.
ToolBarExButton& appendButtonRecord(ToolBarEx& toolBar, int id)
{
    auto record = std::make_unique<ToolBarExButton>();
    record->commandId = id;
    record->toolBarNumber = toolBar.number;
    record->toolBarWindow = toolBar.window;
    record->toolBar = &toolBar;
    toolBarButtonList.push_back(std::move(record));
    return *toolBarButtonList.back();
}

// Looks for the address alone and does nothing if it is not listed.
void eraseButtonRecord(const ToolBarExButton* button)
{
    auto found = std::find_if(toolBarButtonList.begin(), toolBarButtonList.end(),
                              [&](const auto& entry) { return entry.get() == button; });
    if (found != toolBarButtonList.end())
        toolBarButtonList.erase(found);
}

ToolBarEx* currentToolBarRecord() { return currentToolBar == -1 ? nullptr : toolBarOfNumber(currentToolBar); }

int setToolBarButtonWidth(HWND toolBar, int id, int width)
{
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_SIZE;
    // The toolbar's width field has 16 bits, so larger values are cut: 65546 becomes 10. The
    // button is addressed by its command id.
    info.cx = static_cast<WORD>(width);
    return static_cast<int>(SendMessageW(toolBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info)));
}

namespace {

void enlargeForOfficeStyle(ToolBarEx& toolBar)
{
    // A nonzero enlargedButtonHeight shows that this was done before. Without that test each added
    // button would make the row 3 pixels taller: 22 becomes 25 once and stays there.
    if ((toolBar.uiStyle != UISTYLE_OFFICE2003 && toolBar.uiStyle != UISTYLE_OFFICE2007) || toolBar.enlargedButtonHeight)
        return;
    const LRESULT size = SendMessageW(toolBar.window, TB_GETBUTTONSIZE, 0, 0);
    const int height = HIWORD(size) + 3;
    SendMessageW(toolBar.window, TB_SETBUTTONSIZE, 0, MAKELPARAM(LOWORD(size), height));
    toolBar.enlargedButtonHeight = height;
}

// The first menu record (no dropdown) whose number or menu handle is the value.
MenuExMenu* dropdownSource(INT_PTR menu)
{
    // The null test on the handle keeps a menu value of 0 from matching a record that has no
    // handle. Dropdown records are left out so that one cannot become the source of another.
    for (const auto& record : menuList)
        if (record->kind != MenuKind::ToolBarDropdown &&
            (record->number == menu || (record->menuHandle && reinterpret_cast<INT_PTR>(record->menuHandle) == menu)))
            return record.get();
    return nullptr;
}

// A value that matches no menu record is taken as a plain menu handle, with no source and style 0.
// The search walks menuList, and both callers hold menuLock while it runs.
void pointAtSource(MenuExMenu& dropdown, INT_PTR menu)
{
    MenuExMenu* source = dropdownSource(menu);
    dropdown.menuHandle = source ? source->menuHandle : reinterpret_cast<HMENU>(menu);
    dropdown.sourceMenu = source ? SourceMenu{SourceMenu::Kind::Record, source} : SourceMenu{};
    dropdown.style = source ? source->style : 0;
}

}  // namespace

// Adds exactly one entry to a list that exists, whatever becomes of the image. The three lists
// depend on this to stay in step with the buttons: a list that missed one entry would shift the
// images of the buttons after it.
void appendToolBarImage(HIMAGELIST list, HANDLE image)
{
    if (!hasList(list))
        return;
    const int count = ImageList_GetImageCount(list);
    if (image && !toolBarImageAppendFails && putImage(list, -1, image) >= 0)
        return;
    // If the image could not be added, the default image takes its place. If that fails too, the
    // list is just made one longer, for example from 5 to 6, which leaves a slot without a picture
    // of its own.
    if (ImageList_GetImageCount(list) == count && ImageList_ReplaceIcon(list, -1, defaultImage) < 0)
        ImageList_SetImageCount(list, static_cast<UINT>(count + 1));
}

// Takes the same index out of the three lists, so they stay aligned with each other.
void removeToolBarImages(ToolBarEx& toolBar, int index)
{
    HIMAGELIST lists[3];
    listsOf(toolBar, lists);
    for (HIMAGELIST list : lists)
        if (hasList(list))
            ImageList_Remove(list, index);
}

// Expects the caller to have appended the button's images to the lists already. It moves them to
// the button's place, inserts the button and renumbers those behind it. On failure it removes the
// images, but the record is left to the caller.
bool insertToolBarButton(ToolBarEx& toolBar, TBBUTTON& button)
{
    const int count = static_cast<int>(SendMessageW(toolBar.window, TB_BUTTONCOUNT, 0, 0));
    // Appending is inserting at the count: the toolbar treats count + 1 as
    // the end on some systems only.
    int index = count;
    if (toolBarInsertMode) {
        // With 3 buttons, a position of 4 or more becomes -1 and appends, 3 is the end as well,
        // and -5 becomes 0. The value -1 itself also means append.
        int position = toolBarInsertPosition;
        if (position >= count + 1)
            position = -1;
        else if (position < -1)
            position = 0;
        if (position != -1) {
            HIMAGELIST lists[3];
            listsOf(toolBar, lists);
            // The images move from the end of each list to the button's place before the button
            // goes in, so both have the same index once it is there.
            for (HIMAGELIST list : lists)
                if (hasList(list))
                    moveLastImage(list, position);
            index = position;
        }
    }
    // Zero or more means that the button shows an image, whose number is then the button's index.
    // Negative values are left alone.
    if (button.iBitmap >= 0)
        button.iBitmap = index;
    if (toolBarInsertionFails ||
        !SendMessageW(toolBar.window, TB_INSERTBUTTONW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button))) {
        // The new images are at this index in either mode, at the end or already moved, so
        // removing them here restores the lists.
        removeToolBarImages(toolBar, index);
        return false;
    }
    renumberButtonImages(toolBar, index + 1);
    return true;
}

// Makes a button that draws no image and has no text. It still takes a slot in each list, since
// the images of later buttons are found by button index.
ToolBarExButton* addPlaceholderButton(ToolBarEx& toolBar, int id, const std::function<void(ToolBarExButton&)>& fill)
{
    appendToolBarImage(toolBar.normalImages, defaultImage);
    appendToolBarImage(toolBar.hotImages, defaultImage);
    appendToolBarImage(toolBar.disabledImages, defaultImage);
    ToolBarExButton& record = appendButtonRecord(toolBar, id);
    record.normalImage = record.hotImage = record.disabledImage = reinterpret_cast<HANDLE>(-1);
    // The caller's settings go into the record before the toolbar receives its address, so the
    // record is complete when the button appears.
    fill(record);
    TBBUTTON button{};
    button.iBitmap = I_IMAGENONE;
    button.idCommand = id;
    button.dwData = reinterpret_cast<DWORD_PTR>(&record);
    button.iString = -1;
    if (!insertToolBarButton(toolBar, button)) {
        eraseButtonRecord(&record);
        return nullptr;
    }
    return &record;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- 2. Exports: adders -----------------------------------------------------------------

int TAVLIN_API ToolBarImageButtonEx(int id, const wchar_t* text, HANDLE image, HANDLE hotImage, HANDLE disabledImage,
                                    int flags)
try {
    // A separator takes its own path; the id, text and images given here are not used for it.
    if (flags & BTNS_SEP)
        return ToolBarSeparatorEx();
    ToolBarEx* toolBar = currentToolBarRecord();
    if (!toolBar)
        return 0;
    // -1 asks for a new id. An id chosen by the caller is refused if this toolbar already has a
    // button with it.
    if (id == -1) {
        if ((id = allocateButtonId()) == 0)
            return 0;
    } else if (buttonOfToolBar(*toolBar, id)) {
        return 0;
    }

    if (!image)
        image = defaultImage;
    // A missing hot image falls back to the normal one. A missing disabled image is made from the
    // normal one, or is the default image if there is nothing to make it from.
    if (!hotImage)
        hotImage = image;
    // Set only when an icon is created here, so it also tells which icon to destroy and whether
    // the record counts the disabled image as made.
    HICON made = nullptr;
    if (!disabledImage) {
        if (image != defaultImage)
            made = makeDisabledImage(image, toolBar->uiStyle);
        disabledImage = made ? static_cast<HANDLE>(made) : static_cast<HANDLE>(defaultImage);
    }
    appendToolBarImage(toolBar->normalImages, image);
    appendToolBarImage(toolBar->hotImages, hotImage);
    appendToolBarImage(toolBar->disabledImages, disabledImage);
    // The lists keep their own copy, so the icon is no longer needed.
    if (made)
        DestroyIcon(made);

    const std::wstring given = textOf(text);
    // -1 stands for a button without text.
    INT_PTR string = -1;
    if (!given.empty()) {
        std::wstring shown = shownText(given);
        // TB_ADDSTRINGW reads a series of strings that ends with an empty one, so the text needs a
        // second null behind its own.
        shown.append(2, L'\0');
        string = SendMessageW(toolBar->window, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }

    // The record keeps the text with its markup codes, while the toolbar is given the text without
    // them.
    ToolBarExButton& record = appendButtonRecord(*toolBar, id);
    record.normalImage = image;
    record.hotImage = hotImage;
    record.disabledImage = disabledImage;
    record.imageButton = made ? 1 : 0;
    record.disabledImageStyle = made ? toolBar->uiStyle : 0;
    record.text = given;

    TBBUTTON button{};
    // 0 only says that there is an image; insertToolBarButton puts the real index in. The default
    // image is not drawn, though it still fills its slots in the lists.
    button.iBitmap = image == defaultImage ? I_IMAGENONE : 0;
    button.idCommand = id;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = static_cast<BYTE>(flags & 0xFF);
    button.dwData = reinterpret_cast<DWORD_PTR>(&record);
    button.iString = string;
    // The images are already removed when this fails, which leaves just the record to erase.
    if (!insertToolBarButton(*toolBar, button)) {
        eraseButtonRecord(&record);
        return 0;
    }
    // Sizes are settled after the button is in: first the toolbar sizes itself, then the height
    // for the Office styles is added to that result.
    SendMessageW(toolBar->window, TB_AUTOSIZE, 0, 0);
    enlargeForOfficeStyle(*toolBar);
    // For this style the buttons are exactly as large as the first image in the list, without
    // padding. The height is stored as the enlarged height as well.
    if (toolBar->uiStyle == 0x4000000 && hasList(toolBar->normalImages)) {
        IMAGEINFO info{};
        if (ImageList_GetImageInfo(toolBar->normalImages, 0, &info)) {
            const int width = info.rcImage.right - info.rcImage.left;
            const int height = info.rcImage.bottom - info.rcImage.top;
            SendMessageW(toolBar->window, TB_SETBUTTONSIZE, 0, MAKELPARAM(width, height));
            SendMessageW(toolBar->window, TB_SETPADDING, 0, MAKELPARAM(0, 0));
            toolBar->enlargedButtonHeight = height;
        }
    }
    layoutToolBarEx(*toolBar);
    return id;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarButtonEx(int id, const wchar_t* text, int flags)
try {
    if (flags & BTNS_SEP)
        return ToolBarSeparatorEx();
    // Goes on without images, so the image adder uses the default image and the button shows text
    // alone.
    if (currentToolBar == -1)
        return 0;
    return ToolBarImageButtonEx(id, text, nullptr, nullptr, nullptr, flags);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarSeparatorEx(void)
try {
    ToolBarEx* toolBar = currentToolBarRecord();
    if (!toolBar)
        return 0;
    const int id = allocateButtonId();
    if (!id)
        return 0;
    // The separator mark is set through the fill step, so it is in place before the toolbar knows
    // the button.
    ToolBarExButton* record = addPlaceholderButton(*toolBar, id, [](ToolBarExButton& made) { made.separator = 1; });
    if (!record)
        return 0;
    // Sets the separator 6 pixels wide; the layout runs afterwards so that it works with that
    // width.
    setToolBarButtonWidth(toolBar->window, id, 6);
    layoutToolBarEx(*toolBar);
    return id;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarDropdownImageButtonEx(int id, INT_PTR menu, const wchar_t* text, HANDLE image, HANDLE hotImage,
                                            HANDLE disabledImage, int flags)
try {
    // The button needs a dropdown style to open a menu. The caller's choice stands if it names
    // either kind, and the split arrow is used otherwise.
    if (!(flags & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)))
        flags |= BTNS_DROPDOWN;
    const int added = ToolBarImageButtonEx(id, text, image, hotImage, disabledImage, flags);
    ToolBarEx* toolBar = added ? currentToolBarRecord() : nullptr;
    if (!toolBar)
        return 0;
    {
        // menuList is shared, so the record is filled and added under the lock. The block ends
        // before the page window is subclassed, and the lock is released by then.
        LockGuard guard(menuLock);
        auto record = std::make_unique<MenuExMenu>();
        const ControlIdEntry* entry = allocateControlId(-1);
        record->number = entry ? entry->id : 0;
        record->kind = MenuKind::ToolBarDropdown;
        record->barWindow = toolBar->window;
        // The dropdown is tied to its button by toolbar window and command id;
        // ToolBarExAttachDropdownMenu searches for the same pair.
        record->buttonId = added;
        pointAtSource(*record, menu);
        menuList.push_back(std::move(record));
    }
    subclassHostWindow(toolBar->page, true);
    return added;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarExAttachDropdownMenu(INT_PTR toolBar, int buttonId, INT_PTR menu)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (!record || !buttonOfToolBar(*record, buttonId))
        return 0;
    LockGuard guard(menuLock);
    // Changes the menu of a dropdown that exists already. A button that was added without one
    // gives 0, and no record is made for it.
    for (const auto& dropdown : menuList)
        if (dropdown->kind == MenuKind::ToolBarDropdown && dropdown->barWindow == record->window &&
            dropdown->buttonId == buttonId) {
            pointAtSource(*dropdown, menu);
            return 1;
        }
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API InsertToolBarImageButtonEx(INT_PTR toolBar, int position, int id, const wchar_t* text, HANDLE image,
                                          HANDLE hotImage, HANDLE disabledImage, int flags)
try {
    // The add itself is passed as a function, because the adders take their toolbar and position
    // from shared state and not from arguments. The three exports that follow work the same way.
    return addToToolBar(toolBar, position,
                        [&] { return ToolBarImageButtonEx(id, text, image, hotImage, disabledImage, flags); });
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API InsertToolBarButtonEx(INT_PTR toolBar, int position, int id, const wchar_t* text, int flags)
try {
    return addToToolBar(toolBar, position,
                        [&] { return ToolBarImageButtonEx(id, text, nullptr, nullptr, nullptr, flags); });
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API InsertToolBarSeparatorEx(INT_PTR toolBar, int position)
try {
    return addToToolBar(toolBar, position, [] { return ToolBarSeparatorEx(); });
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API InsertToolBarDropdownImageButtonEx(INT_PTR toolBar, int position, int id, INT_PTR menu,
                                                  const wchar_t* text, HANDLE image, HANDLE hotImage,
                                                  HANDLE disabledImage, int flags)
try {
    return addToToolBar(toolBar, position, [&] {
        return ToolBarDropdownImageButtonEx(id, menu, text, image, hotImage, disabledImage, flags);
    });
} TAVLIN_EXPORT_GUARD(0)

// ---- 3. Exports: changing buttons --------------------------------------------------------

int TAVLIN_API ChangeToolbarExButton(INT_PTR toolBar, int id, const wchar_t* text, HANDLE image, HANDLE hotImage,
                                     HANDLE disabledImage)
try {
    ToolBarEx* record = findToolBar(toolBar);
    ToolBarExButton* button = record ? buttonOfToolBar(*record, id) : nullptr;
    // Looked up from the command id because positions shift as buttons come and go. The same index
    // names the button's images in the lists below.
    const int index =
        button ? static_cast<int>(SendMessageW(record->window, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0)) : -1;
    if (index < 0)
        return 0;
    // -1 leaves an image as it is, while null means the default image. Unlike in the adder, a
    // missing hot image does not fall back to the normal one.
    const HANDLE keep = reinterpret_cast<HANDLE>(-1);
    if (!image)
        image = defaultImage;
    if (!hotImage)
        hotImage = defaultImage;
    HICON made = nullptr;
    if (!disabledImage) {
        if (image == keep) {
            // Greyed from the image the button keeps.
            auto normal = reinterpret_cast<HIMAGELIST>(SendMessageW(record->window, TB_GETIMAGELIST, 0, 0));
            // ImageList_GetIcon returns a new icon, which has to be destroyed once the disabled
            // version has been made from it.
            if (HICON current = normal ? ImageList_GetIcon(normal, index, ILD_NORMAL) : nullptr) {
                made = makeDisabledImage(current, record->uiStyle);
                DestroyIcon(current);
            }
        } else if (image != defaultImage) {
            made = makeDisabledImage(image, record->uiStyle);
        }
        disabledImage = made ? static_cast<HANDLE>(made) : static_cast<HANDLE>(defaultImage);
    }
    // Pairs each image with the message that fetches its list, so one loop serves the three.
    const std::pair<UINT, HANDLE> replacements[] = {
        {TB_GETIMAGELIST, image}, {TB_GETHOTIMAGELIST, hotImage}, {TB_GETDISABLEDIMAGELIST, disabledImage}};
    for (const auto& [getter, value] : replacements) {
        auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(record->window, getter, 0, 0));
        if (value != keep && list)
            putImage(list, index, value);
    }
    // Destroyed after the loop, because disabledImage may be this same icon.
    if (made)
        DestroyIcon(made);
    // Both fields are set anew, so a disabled image supplied by the caller clears the mark that an
    // earlier made one left.
    button->imageButton = made ? 1 : 0;
    button->disabledImageStyle = made ? record->uiStyle : 0;
    // As when adding, the record keeps the markup and the toolbar gets the plain text. The shown
    // string must live until the message has returned, since info points into it.
    button->text = textOf(text);
    std::wstring shown = shownText(button->text);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = shown.data();
    info.cchText = static_cast<int>(shown.size());
    SendMessageW(record->window, TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
    InvalidateRect(record->window, nullptr, TRUE);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API RemoveToolBarExButton(INT_PTR toolBar, int idOrIndex, int byIndex)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return 0;
    int id = idOrIndex;
    // Only the low byte counts, and it must be exactly 1; with other values idOrIndex is read as a
    // command id. An index is turned into the id, so the rest works the same for both.
    if ((byIndex & 0xFF) == 1) {
        TBBUTTON button{};
        if (!SendMessageW(record->window, TB_GETBUTTON, static_cast<WPARAM>(idOrIndex), reinterpret_cast<LPARAM>(&button)))
            return 0;
        id = button.idCommand;
    }
    ToolBarExButton* button = nullptr;
    for (const auto& candidate : toolBarButtonList)
        if (candidate->toolBarNumber == record->number && candidate->commandId == id) {
            button = candidate.get();
            break;
        }
    if (!button)
        return 0;
    // The index has to be read before the button is deleted, because afterwards the id no longer
    // leads to it. It is still needed for the images.
    const int index = static_cast<int>(SendMessageW(record->window, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0));
    const int result =
        index < 0 ? 0 : static_cast<int>(SendMessageW(record->window, TB_DELETEBUTTON, static_cast<WPARAM>(index), 0));
    // A button the toolbar kept keeps its record and images.
    if (result != 1)
        return result;
    // Taking out button 1 of 4 moves buttons 2 and 3 to 1 and 2, and their images move down in the
    // lists too. The buttons still name images 2 and 3, so they are renumbered from the removed
    // index on.
    removeToolBarImages(*record, index);
    renumberButtonImages(*record, index);
    // A control placed in the button is not destroyed with it. It is hidden and handed to the
    // top-level window, so it no longer depends on the toolbar.
    if (IsWindow(button->embeddedControl)) {
        ShowWindow(button->embeddedControl, SW_HIDE);
        SetParent(button->embeddedControl, GetAncestor(button->embeddedControl, GA_ROOT));
    }
    // Tooltips are stored by command id alone, without a toolbar.
    auto tip = std::find_if(toolBarTooltipList.begin(), toolBarTooltipList.end(),
                            [&](const auto& entry) { return entry->commandId == id; });
    if (tip != toolBarTooltipList.end())
        toolBarTooltipList.erase(tip);
    // The record is freed here, so button must not be used after this line.
    eraseButtonRecord(button);
    layoutToolBarEx(*record);
    return result;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API HideToolBarExButton(INT_PTR toolBar, int id, int hide)
try {
    ToolBarEx* record = findToolBar(toolBar);
    ToolBarExButton* button = record ? buttonOfToolBar(*record, id) : nullptr;
    if (!button)
        return 0;
    // Just the low byte of hide is looked at, so 256 counts as show.
    const BYTE hidden = static_cast<BYTE>(hide & 0xFF);
    const int result =
        static_cast<int>(SendMessageW(record->window, TB_HIDEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(hidden, 0)));
    // The embedded control is a window of its own and does not follow the button, so it is hidden
    // or shown to match once the toolbar has accepted the change.
    if (result == 1 && button->embeddedControl)
        ShowWindow(button->embeddedControl, hidden ? SW_HIDE : SW_SHOW);
    layoutToolBarEx(*record);
    return result;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API DisableToolbarExButton(INT_PTR toolBar, int id, int state)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (!record || !buttonOfToolBar(*record, id))
        return 0;
    // The message takes the opposite sense: state 0 enables the button, another value disables it.
    SendMessageW(record->window, TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(state == 0, 0));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SelectToolbarExButton(INT_PTR toolBar, int id, int state)
try {
    ToolBarEx* record = findToolBar(toolBar);
    // This test looks at the ids of the buttons of all toolbars; the toolbar's own answer to
    // TB_CHECKBUTTON is then the result.
    if (!record || std::none_of(toolBarButtonList.begin(), toolBarButtonList.end(),
                                [&](const auto& button) { return button->commandId == id; }))
        return 0;
    return static_cast<int>(
        SendMessageW(record->window, TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM((state & 0xFF) != 0, 0)));
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarExToolTip(INT_PTR toolBar, int id, const wchar_t* text)
try {
    if (!findToolBar(toolBar))
        return 0;
    // An id that has a tooltip already gets the new text in the same entry, so no second entry
    // arises for it here. The toolbar argument is checked but not stored.
    for (const auto& entry : toolBarTooltipList)
        if (entry->commandId == id) {
            entry->text = textOf(text);
            // Emptied together with the change of text, so that nothing from the old text stays in
            // the entry.
            entry->narrowText.clear();
            return 1;
        }
    auto entry = std::make_unique<ToolBarExTooltip>();
    entry->commandId = id;
    entry->text = textOf(text);
    toolBarTooltipList.push_back(std::move(entry));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetToolBarExButtonWidth(INT_PTR toolBar, int id, int width)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return 0;
    const ToolBarExButton* button = buttonOfToolBar(*record, id);
    // The width given is without the button's paddings: 40 with paddings of 3 and 5 sets 48.
    // ToolBarExButtonWidth returns the full 48.
    const int pads = button ? button->padLeft + button->padRight : 0;
    if (!setToolBarButtonWidth(record->window, id, width + pads))
        return 0;
    layoutToolBarEx(*record);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarExButtonWidth(INT_PTR toolBar, int id)
try {
    const ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return 0;
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_SIZE;
    // The toolbar answers with the button's index, or -1 for an unknown id, so 0 is a success here
    // and the test is for less than zero.
    if (SendMessageW(record->window, TB_GETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info)) < 0)
        return 0;
    // The field is an unsigned 16-bit value and is read here as signed, so 0xFFFF comes back as
    // -1.
    return static_cast<int16_t>(info.cx);
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
