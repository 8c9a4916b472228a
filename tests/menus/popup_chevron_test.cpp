// The rebar chevron pressed with the mouse: its menu shows through the
// popup display, a choice reaches the program, and a second press on the
// chevron closes the menu without opening it again.
#include "popup_loop.h"
#include "toolbar_fixture.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

class PopupChevronTest : public ToolBarTest {
protected:
    void SetUp() override
    {
        ToolBarTest::SetUp();
        host = std::make_unique<TestWindow>(600, 300);
        SetWindowPos(host->handle(), nullptr, 0, 0, 600, 300, SWP_NOZORDER);
        ASSERT_GT(CreateRebar(-1, host->handle(), nullptr, 0, 0), 0);
        images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
        ImageList_AddIcon(images, static_cast<HICON>(icon(0x20C040)));
        HWND toolBar = chevronToolBar(host->handle(), images);
        AddRebarGadget(toolBar, L"", 130, 20, 24, nullptr, RBBS_USECHEVRON);
        AddRebarGadget(makeChild(host->handle(), L"STATIC", 0, 400, 24), L"", 400, 10, 24, nullptr, 0);
        SetWindowPos(host->handle(), nullptr, 0, 0, 610, 300, SWP_NOMOVE | SWP_NOZORDER);
        rebar = rebarList.back()->window;
        RECT band{};
        SendMessageW(rebar, RB_GETRECT, 0, reinterpret_cast<LPARAM>(&band));
        MapWindowPoints(rebar, nullptr, reinterpret_cast<POINT*>(&band), 2);
        chevron = {band.right - 8, (band.top + band.bottom) / 2};
        pumpMessages(100);
    }
    void TearDown() override
    {
        FreeRebar(-1);
        host.reset();
        ImageList_Destroy(images);
        ToolBarTest::TearDown();
    }
    // Presses the chevron on this thread while `drive` runs on another once
    // the menu shows; the driver ends a menu it left open.
    bool pressWhile(const std::function<void()>& drive)
    {
        std::atomic<bool> pressed{false};
        bool shown = false;
        std::thread driver([&] {
            shown = driverWait([&] { return visiblePopup() != nullptr; }, 200);
            if (shown)
                drive();
            driverWait([&] { return pressed.load(); }, 300);
            if (visiblePopup()) {
                pressKey(rebar, VK_ESCAPE);
                PostMessageW(rebar, WM_CANCELMODE, 0, 0);
            }
        });
        clickAt(chevron);
        pressed = true;
        driver.join();
        return shown;
    }
    bool commandReached(int command)
    {
        return std::any_of(seenMessages().begin(), seenMessages().end(), [&](const SeenMessage& seen) {
            return seen.window == host->handle() && seen.message == WM_COMMAND && static_cast<int>(LOWORD(seen.wParam)) == command;
        });
    }

    std::unique_ptr<TestWindow> host;
    HIMAGELIST images = nullptr;
    HWND rebar = nullptr;
    POINT chevron{};
};

TEST_F(PopupChevronTest, AChoiceReachesTheProgram)
{
    seenMessages().clear();
    // Up wraps to the last item, the enabled image button.
    EXPECT_TRUE(pressWhile([&] {
        pressKey(rebar, VK_UP);
        pressKey(rebar, VK_RETURN);
    }));
    EXPECT_TRUE(waitUntil([&] { return commandReached(505); }, 3000)) << "posted to the rebar, passed to its host";
    EXPECT_EQ(shownMenuHandle, nullptr);
}

TEST_F(PopupChevronTest, ASecondPressClosesTheMenuAndTheNextOpensIt)
{
    bool closed = false;
    EXPECT_TRUE(pressWhile([&] {
        clickAt(chevron);
        closed = driverWait([&] { return visiblePopup() == nullptr; }, 200);
    }));
    EXPECT_TRUE(closed);
    pumpMessages(300);
    EXPECT_EQ(visiblePopup(), nullptr) << "the closing press opens no menu";

    seenMessages().clear();
    EXPECT_TRUE(pressWhile([&] {
        pressKey(rebar, VK_UP);
        pressKey(rebar, VK_RETURN);
    })) << "the next press opens it again";
    EXPECT_TRUE(waitUntil([&] { return commandReached(505); }, 3000));
}

}  // namespace
