/*
 * Finds this thread's dialogs by enumerating its windows, then reaches their controls through the
 * child list, the window class and the text. Clicks and commands go out as sent messages, so their
 * handlers have run before the helper returns. The fixture gives a test a titled graph, an empty
 * list of captured message boxes and a shared quality choice of 1. Its teardown destroys leftover
 * dialogs before the base fixture tears down.
 */
#include "dialog_driver.h"

namespace tavlin::test {

namespace {

struct DialogSearch {
    const wchar_t* caption;
    std::vector<HWND> found;
};

BOOL CALLBACK collectDialog(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<DialogSearch*>(parameter);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (wcscmp(className, L"#32770") == 0 && (!search->caption || windowTextOf(window) == search->caption))
        search->found.push_back(window);
    // Going on after a match collects duplicates too, which is how openRanges and qualityDialog
    // notice a second dialog.
    return TRUE;
}

}  // namespace

std::vector<HWND> dialogsOfThread(const wchar_t* caption)
{
    DialogSearch search{caption, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> controlsOf(HWND dialog)
{
    std::vector<HWND> controls;
    // This follows the sibling order of direct children, so it gives creation order as long as
    // nothing restacks the controls.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    return controls;
}

std::vector<HWND> controlsOfClass(HWND dialog, const wchar_t* wanted)
{
    std::vector<HWND> found;
    for (HWND control : controlsOf(dialog)) {
        wchar_t className[32] = {};
        GetClassNameW(control, className, 32);
        // Window class names ignore case, so the comparison does too.
        if (_wcsicmp(className, wanted) == 0)
            found.push_back(control);
    }
    return found;
}

std::wstring windowTextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

void press(HWND dialog, const wchar_t* buttonText)
{
    for (HWND control : controlsOfClass(dialog, L"Button"))
        if (windowTextOf(control) == buttonText) {
            // The click may destroy the dialog before this returns, which leaves the remaining
            // handles in the list stale; hence the immediate return.
            SendMessageW(control, BM_CLICK, 0, 0);
            return;
        }
    ADD_FAILURE() << "no button " << testing::PrintToString(std::wstring(buttonText));
}

void GraphDialog::SetUp()
{
    GraphTest::SetUp();
    takeCapturedMessageBoxes();
    graphDialogQuality = 1;
    makeTitledGraph();
}

void GraphDialog::TearDown()
{
    // No dialog may be left behind; any that is goes before the next test.
    const std::vector<HWND> left = dialogsOfThread();
    EXPECT_TRUE(left.empty()) << left.size() << " dialog windows left";
    for (HWND dialog : left)
        DestroyWindow(dialog);
    graphDialogQuality = 1;
    GraphTest::TearDown();
}

void GraphDialog::makeTitledGraph()
{
    makeRangedGraph();
    ASSERT_EQ(setGraphTitle(graph, L"Flow", 0xFF000000, 0), 1);
}

HWND GraphDialog::openRanges() const
{
    SendMessageW(containerPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[COMMAND_SET_RANGES], 0), 0);
    const std::vector<HWND> found = dialogsOfThread(L"Flow: Set Axis Ranges");
    return found.size() == 1 ? found[0] : nullptr;
}

// Looks the dialog up but does not open it: copyGraph or saveGraphAsTiff with preset 0 must come
// first.
HWND GraphDialog::qualityDialog() const
{
    const std::vector<HWND> found = dialogsOfThread(L"Flow: Set graph quality");
    return found.size() == 1 ? found[0] : nullptr;
}

void GraphDialog::typeRanges(HWND dialog, const std::vector<std::wstring>& texts)
{
    const std::vector<HWND> edits = controlsOfClass(dialog, L"Edit");
    ASSERT_EQ(edits.size(), 4u);
    ASSERT_EQ(texts.size(), 4u);
    // The fields stand in creation order X minimum, X maximum, Y maximum, Y minimum.
    const HWND byRole[] = {edits[0], edits[1], edits[3], edits[2]};
    for (size_t i = 0; i < 4; ++i)
        SetWindowTextW(byRole[i], texts[i].c_str());
}

}  // namespace tavlin::test
