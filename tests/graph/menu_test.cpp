// The graph's context menu: its items, one display per right-button release,
// and the commands that climb on to the program's window.
#include "graph_fixture.h"

namespace tavlin::test {
namespace {

struct Display {
    HMENU menu;
    HWND window;
};
std::vector<Display> displays;

int countDisplay(HMENU menu, HWND window, int, int)
{
    displays.push_back({menu, window});
    return 0;
}

std::vector<UINT> commandsSeen;
LRESULT CALLBACK programWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        commandsSeen.push_back(LOWORD(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

class GraphMenu : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        displays.clear();
        commandsSeen.clear();
        graphMenuOwner = nullptr;
        graphMenuDisplay = countDisplay;
        makeGraph(520, 440);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(programWindowProc));
    }
    void TearDown() override
    {
        graphMenuDisplay = displayGraphMenu;
        GraphTest::TearDown();
    }
    HWND plotPage() const { return PanelExID(reinterpret_cast<INT_PTR>(record->plotWindow), 0); }
    HWND containerPage() const { return PanelExID(reinterpret_cast<INT_PTR>(record->containerWindow), 0); }
};

TEST_F(GraphMenu, ItemsInOrder)
{
    SendMessageW(plotPage(), WM_RBUTTONUP, 0, 0);
    ASSERT_EQ(displays.size(), 1u);
    // The release climbed on to the container's page, which built the menu again.
    HMENU menu = graphContextMenu;
    struct Item {
        const wchar_t* text;  // null for a separator
        UINT command;
    };
    const Item expected[] = {
        {L"Use &default ranges", 65534}, {L"Set &ranges", 65533}, {nullptr, 0}, {L"Zoom &In", 65529},
        {L"Zoom &Out", 65528},          {nullptr, 0},            {L"&Copy", 65532}, {L"&Save", 65531},
        {L"&Print", 65530},
    };
    ASSERT_EQ(GetMenuItemCount(menu), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        wchar_t text[64] = {};
        MENUITEMINFOW info{sizeof info};
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 64;
        ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
        if (!expected[i].text) {
            // The menu's separators are its own drawn items without a command.
            EXPECT_EQ(info.wID, 0u);
            continue;
        }
        EXPECT_EQ(info.wID, expected[i].command);
        EXPECT_STREQ(text, GetMenuItemExText(reinterpret_cast<INT_PTR>(menu), int(info.wID)));
        EXPECT_STREQ(GetMenuItemExText(reinterpret_cast<INT_PTR>(menu), int(expected[i].command)), expected[i].text);
    }
}

TEST_F(GraphMenu, OneDisplayPerReleaseUntilTheMouseMoves)
{
    // The plot's release climbs to the container's page: one display, to the plot's page.
    SendMessageW(plotPage(), WM_RBUTTONUP, 0, 0);
    SendMessageW(containerPage(), WM_RBUTTONUP, 0, 0);
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].window, plotPage());
    // A second click without a move rebuilds the menu but shows nothing.
    HMENU first = graphContextMenu;
    SendMessageW(plotPage(), WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(displays.size(), 1u);
    EXPECT_NE(graphContextMenu, first);
    SendMessageW(plotPage(), WM_MOUSEMOVE, 0, 0);
    SendMessageW(containerPage(), WM_RBUTTONUP, 0, 0);
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[1].window, containerPage());
}

TEST_F(GraphMenu, DefaultRangesRestoreTheLastSetRangesAndClimbOn)
{
    ASSERT_EQ(setGraphRanges(graph, -5, 5, 10, 20, 0), 1);
    render();
    record->xMin = 1;
    record->xMax = 2;
    record->yMin = 12;
    record->yMax = 13;
    record->panX = 17;
    record->panY = -3;
    SendMessageW(containerPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[0], 0), 0);
    EXPECT_EQ(record->xMin, -5);
    EXPECT_EQ(record->xMax, 5);
    EXPECT_EQ(record->yMin, 10);
    EXPECT_EQ(record->yMax, 20);
    EXPECT_EQ(record->panX, 0);
    EXPECT_EQ(record->panY, 0);
    // A control's notification (high word not 0) is not a menu command.
    record->xMin = 1;
    SendMessageW(containerPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[0], 1), 0);
    EXPECT_EQ(record->xMin, 1);
    // The zoom items do nothing here; every command reaches the program's window.
    SendMessageW(containerPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[5], 0), 0);
    EXPECT_EQ(record->xMin, 1);
    const std::vector<UINT> climbed = {graphCommandIds[0], graphCommandIds[0], graphCommandIds[5]};
    EXPECT_EQ(commandsSeen, climbed);
}

}  // namespace
}  // namespace tavlin::test
