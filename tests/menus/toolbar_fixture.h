// Helpers of the toolbar tests: a host window, solid icons and what the
// toolbar and its image lists hold.
#pragma once

#include "menu_fixture.h"

#include "core/image_internal.h"

#include <commctrl.h>

namespace tavlin::test {

class ToolBarTest : public MenuTest {
protected:
    void TearDown() override
    {
        toolBarCreationFails = toolBarImageAppendFails = toolBarInsertionFails = false;
        MenuTest::TearDown();
        for (HICON icon : icons)
            DestroyIcon(icon);
    }
    // A 16 x 16 icon of one opaque colour (0xRRGGBB), freed after the test.
    HANDLE icon(uint32_t colour)
    {
        Image32 image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.at(x, y) = 0xFF000000u | colour;
        icons.push_back(makeIconFromImage(image));
        return icons.back();
    }
    std::vector<HICON> icons;
};

// The colour (0xRRGGBB) at the middle of an image of a list, or 0xFFFFFFFF
// when the list has no such image.
inline uint32_t imageColour(HIMAGELIST list, int index)
{
    HICON icon = ImageList_GetIcon(list, index, ILD_NORMAL);
    if (!icon)
        return 0xFFFFFFFFu;
    void* bits = nullptr;
    HBITMAP bitmap = makeDibSection(16, 16, 32, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const uint32_t colour = static_cast<uint32_t*>(bits)[8 * 16 + 8] & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DestroyIcon(icon);
    return colour;
}

// A visible child window of a class on the parent.
inline HWND makeChild(HWND parent, const wchar_t* className, DWORD style, int width, int height)
{
    return CreateWindowExW(0, className, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A visible top-level window of a class with its own procedure, for a
// program window that answers messages itself; destroyed with the object.
class ProgramWindow {
public:
    ProgramWindow(const wchar_t* className, WNDPROC procedure, int x, int y, int width, int height)
        : window(CreateWindowExW(0, registerWindowClass(className, procedure), L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 x, y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr))
    {
    }
    ~ProgramWindow()
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;
    HWND handle() const { return window; }

private:
    HWND window = nullptr;
};

inline int buttonCount(HWND toolBar) { return static_cast<int>(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0)); }

inline TBBUTTON buttonAt(HWND toolBar, int index)
{
    TBBUTTON button{};
    SendMessageW(toolBar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    return button;
}

inline RECT itemRect(HWND toolBar, int id)
{
    RECT rect{};
    const LRESULT index = SendMessageW(toolBar, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0);
    SendMessageW(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

inline RECT rectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline std::wstring toolBarText(HWND toolBar, int id)
{
    wchar_t text[256] = {};
    SendMessageW(toolBar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text));
    return text;
}

// A plain toolbar of five 40 px buttons: "One".."Four" and a text-less one
// with an image; "Three" disabled.
inline HWND chevronToolBar(HWND parent, HIMAGELIST images)
{
    HWND toolBar = makeChild(parent, TOOLBARCLASSNAMEW, TBSTYLE_LIST | CCS_NORESIZE | CCS_NODIVIDER, 300, 24);
    SendMessageW(toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    const wchar_t* texts[] = {L"One", L"Two", L"Three", L"Four$F5", nullptr};
    for (int i = 0; i < 5; ++i) {
        TBBUTTON button{};
        button.iBitmap = i == 4 ? 0 : I_IMAGENONE;
        button.idCommand = 501 + i;
        button.fsState = i == 2 ? 0 : TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON;
        button.iString = reinterpret_cast<INT_PTR>(texts[i]);
        SendMessageW(toolBar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    SendMessageW(toolBar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(40, 40));
    return toolBar;
}

}  // namespace tavlin::test
