// Hot keys: the key-text grammar, the bindings HotKey keeps per root window,
// and the hook that turns a bound key press into WM_COMMAND.
#include <gtest/gtest.h>

#include "core/core_internal.h"

#include "test_support.h"

using namespace tavlin;

namespace {

// Tests hot keys in three layers: a table of texts for the parser, the binding lists HotKey keeps
// per root, and posted key messages that the hook turns into WM_COMMAND. The hook handle and the
// map are global and outlive a single test, so order matters: the first binding test expects no
// hook yet and has to run before any other test binds a key. The last test calls Tavlin_End and
// checks that the hook goes while the bindings stay.
struct GrammarCase {
    const wchar_t* text;
    bool readable;
    // Compared only for readable texts; the zeros in refused rows are fillers.
    uint32_t key;
    uint32_t modifiers;
};

// A single character yields its upper-case code without HOTKEY_NAMEDKEY, while a name yields a
// virtual key with it: "Ctrl+=" gives '=', but "Shift+Plus" gives VK_OEM_PLUS and the bit. Texts
// that end without a key carry the bit too, with key 0.
const GrammarCase grammarCases[] = {
    {L"Ctrl+S", true, 'S', HOTKEY_CTRL},
    {L"Ctrl+F5", true, VK_F5, HOTKEY_CTRL | HOTKEY_NAMEDKEY},
    {L"alt-x", true, 'X', HOTKEY_ALT},
    {L"Alt+X", true, 'X', HOTKEY_ALT},
    {L"ALT;x", true, 'X', HOTKEY_ALT},
    // The empty part after "ctrl" ends the text: no key.
    {L"Ctrl + S", true, 0, HOTKEY_CTRL | HOTKEY_NAMEDKEY},
    {L"+S", true, 0, HOTKEY_NAMEDKEY},
    {L"Ctrl+AB", false, 0, 0},
    {L"\\bCtrl+O", true, 'O', HOTKEY_CTRL},
    {L"Ctrl+\\uShift\\n+1", true, '1', HOTKEY_CTRL | HOTKEY_SHIFT},
    {L"Control|Shift|Alt|Del", true, VK_DELETE, HOTKEY_CTRL | HOTKEY_SHIFT | HOTKEY_ALT | HOTKEY_NAMEDKEY},
    {L"a+b", true, 'B', 0},  // a later key replaces an earlier one
    {L"ctrl", true, 0, HOTKEY_CTRL | HOTKEY_NAMEDKEY},
    {L"F24", true, VK_F24, HOTKEY_NAMEDKEY},
    {L"F25", false, 0, 0},
    {L"F01", false, 0, 0},
    {L"Num5", true, VK_NUMPAD5, HOTKEY_NAMEDKEY},
    {L"numpad0", true, VK_NUMPAD0, HOTKEY_NAMEDKEY},
    {L"Pad9", true, VK_NUMPAD9, HOTKEY_NAMEDKEY},
    {L"num10", false, 0, 0},
    {L"PgDn", true, VK_NEXT, HOTKEY_NAMEDKEY},
    {L"Shift+Plus", true, VK_OEM_PLUS, HOTKEY_SHIFT | HOTKEY_NAMEDKEY},
    {L"Ctrl+=", true, '=', HOTKEY_CTRL},
    {L"RightWindows", true, VK_RWIN, HOTKEY_NAMEDKEY},
    {L"Esc", true, VK_ESCAPE, HOTKEY_NAMEDKEY},
};

TEST(HotKeyGrammarTest, ReadsTheTable)
{
    for (const GrammarCase& entry : grammarCases) {
        // The odd start values reveal an output that the parser accepts a text for but never
        // writes.
        uint32_t key = 12345, modifiers = 12345;
        const bool readable = parseHotKeyText(entry.text, key, modifiers);
        EXPECT_EQ(readable, entry.readable) << testing::PrintToString(std::wstring(entry.text));
        if (readable && entry.readable) {
            EXPECT_EQ(key, entry.key) << testing::PrintToString(std::wstring(entry.text));
            EXPECT_EQ(modifiers, entry.modifiers) << testing::PrintToString(std::wstring(entry.text));
        }
    }
}

// Copies the list under the lock, so the caller can inspect it after the lock is released. A root
// without an entry looks the same as one with an empty list.
std::vector<HotKeyBinding> bindingsOf(HWND root)
{
    LockGuard guard(hotKeyLock);
    auto found = hotKeyMap.find(root);
    return found == hotKeyMap.end() ? std::vector<HotKeyBinding>() : found->second;
}

HWND childOf(HWND parent)
{
    return CreateWindowExW(0, L"TavlinTestWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

TEST(HotKeyTest, KeepsOneBindingPerKeyForTheRoot)
{
    test::TestWindow window;
    HWND child = childOf(window.handle());
    EXPECT_EQ(hotKeyHookHandle, nullptr);

    // Refused texts and windows change nothing and install no hook.
    EXPECT_EQ(HotKey(child, 5, L"Ctrl+AB"), 0);
    // A made-up window value is refused before anything is stored, even with an empty text, which
    // would otherwise clear a list.
    EXPECT_EQ(HotKey(reinterpret_cast<HWND>(0x7654321), 5, L"Ctrl+S"), 0);
    EXPECT_EQ(HotKey(reinterpret_cast<HWND>(0x7654321), 5, L""), 0);
    EXPECT_TRUE(bindingsOf(window.handle()).empty());
    EXPECT_EQ(hotKeyHookHandle, nullptr);

    // Bindings of a child are kept for its root; the same key again changes the command.
    EXPECT_EQ(HotKey(child, 5, L"Ctrl+S"), 1);
    EXPECT_NE(hotKeyHookHandle, nullptr);
    EXPECT_EQ(HotKey(window.handle(), 6, L"F5"), 1);
    // "ctrl-s" reads as the same key and modifiers as "Ctrl+S", so the first entry changes from
    // command 5 to 7 in place and the list stays at two.
    EXPECT_EQ(HotKey(child, 7, L"ctrl-s"), 1);
    auto bindings = bindingsOf(window.handle());
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].key, static_cast<uint32_t>('S'));
    EXPECT_EQ(bindings[0].command, 7);
    EXPECT_EQ(bindings[1].key, static_cast<uint32_t>(VK_F5));
    EXPECT_TRUE(bindingsOf(child).empty());

    // -1 removes a binding; for a key without one it changes nothing.
    EXPECT_EQ(HotKey(child, -1, L"Alt+Q"), 1);
    EXPECT_EQ(bindingsOf(window.handle()).size(), 2u);
    EXPECT_EQ(HotKey(child, -1, L"Ctrl+S"), 1);
    bindings = bindingsOf(window.handle());
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].key, static_cast<uint32_t>(VK_F5));

    // An empty text drops the root's bindings; window 0 has a list of its own.
    EXPECT_EQ(HotKey(nullptr, 9, L"F6"), 1);
    // A null text clears like an empty one, and the child again stands for its root; the F6
    // binding of window 0 must survive this.
    EXPECT_EQ(HotKey(child, 0, nullptr), 1);
    EXPECT_TRUE(bindingsOf(window.handle()).empty());
    EXPECT_EQ(bindingsOf(nullptr).size(), 1u);
    EXPECT_EQ(HotKey(nullptr, 0, L""), 1);
    EXPECT_TRUE(bindingsOf(nullptr).empty());
}

using test::postKey;

// Matches window, message and wParam together, so a command sent to the child instead of the root
// is not counted. Tests clear the record first to leave out messages from window creation.
int countSeen(HWND window, UINT message, WPARAM wParam)
{
    int count = 0;
    for (const auto& seen : test::seenMessages())
        if (seen.window == window && seen.message == message && seen.wParam == wParam)
            ++count;
    return count;
}

TEST(HotKeyTest, AKeyPressBecomesOneCommandForTheRoot)
{
    Tavlin_Init();
    test::TestWindow window;
    HWND child = childOf(window.handle());
    ASSERT_EQ(HotKey(child, 501, L"Ctrl+S"), 1);
    ASSERT_EQ(HotKey(child, 502, L"Ctrl+F5"), 1);
    test::seenMessages().clear();

    postKey(child, WM_KEYDOWN, VK_CONTROL);
    postKey(child, WM_KEYDOWN, 'S');
    // A peek without removal does not fire: the key fires once, when taken.
    MSG peeked;
    // Three looks at the queue would give three more commands if the hook fired without the
    // message being removed.
    for (int i = 0; i < 3; ++i)
        PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE);
    test::pumpMessages(50);
    EXPECT_EQ(countSeen(window.handle(), WM_COMMAND, 501), 1);
    // The bound key is swallowed, while the Ctrl press that is not a binding itself still reaches
    // the child.
    EXPECT_EQ(countSeen(child, WM_KEYDOWN, 'S'), 0);
    EXPECT_EQ(countSeen(child, WM_KEYDOWN, VK_CONTROL), 1);

    // A named key wants the named-key bit; after the release S alone is a plain key.
    postKey(child, WM_KEYDOWN, VK_F5);
    postKey(child, WM_KEYUP, VK_CONTROL);
    postKey(child, WM_KEYDOWN, 'S');
    postKey(child, WM_KEYDOWN, VK_F5);
    test::pumpMessages(50);
    EXPECT_EQ(countSeen(window.handle(), WM_COMMAND, 502), 1);
    EXPECT_EQ(countSeen(window.handle(), WM_COMMAND, 501), 1);
    EXPECT_EQ(countSeen(child, WM_KEYDOWN, 'S'), 1);
    EXPECT_EQ(countSeen(child, WM_KEYDOWN, VK_F5), 1);
}

TEST(HotKeyTest, AltComesFromTheSystemKeyContextBit)
{
    Tavlin_Init();
    test::TestWindow window;
    ASSERT_EQ(HotKey(window.handle(), 601, L"Alt+X"), 1);
    test::seenMessages().clear();
    postKey(window.handle(), WM_SYSKEYDOWN, 'X');  // no context bit: not an Alt press
    // Bit 29 of lParam is the context code, set while Alt is held. This press becomes the command;
    // the one before it reaches the window as an ordinary WM_SYSKEYDOWN.
    postKey(window.handle(), WM_SYSKEYDOWN, 'X', 1 << 29);
    test::pumpMessages(50);
    EXPECT_EQ(countSeen(window.handle(), WM_COMMAND, 601), 1);
    EXPECT_EQ(countSeen(window.handle(), WM_SYSKEYDOWN, 'X'), 1);
    postKey(window.handle(), WM_SYSKEYUP, VK_MENU);
    // With Alt released, X alone must not fire, so the count stays at 1.
    postKey(window.handle(), WM_KEYDOWN, 'X');
    test::pumpMessages(50);
    EXPECT_EQ(countSeen(window.handle(), WM_COMMAND, 601), 1);
}

TEST(HotKeyTest, ABindingForNoWindowGoesToTheActiveRoot)
{
    Tavlin_Init();
    test::TestWindow active, other;
    HWND otherChild = childOf(other.handle());
    ASSERT_EQ(HotKey(nullptr, 701, L"F7"), 1);
    ASSERT_EQ(HotKey(other.handle(), 702, L"F8"), 1);
    SetForegroundWindow(active.handle());
    SetActiveWindow(active.handle());
    // Windows may decline to activate a window, so the test confirms the active one first; the
    // target of command 701 depends on it.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &thread));
    ASSERT_EQ(thread.hwndActive, active.handle());
    test::seenMessages().clear();

    // F7 is posted to a child of the other window, whose root has no F7 binding, so the list of
    // window 0 is used and the command goes to the active root.
    postKey(otherChild, WM_KEYDOWN, VK_F7);
    postKey(otherChild, WM_KEYDOWN, VK_F8);  // the root's own binding comes first
    test::pumpMessages(50);
    EXPECT_EQ(countSeen(active.handle(), WM_COMMAND, 701), 1);
    EXPECT_EQ(countSeen(other.handle(), WM_COMMAND, 701), 0);
    EXPECT_EQ(countSeen(other.handle(), WM_COMMAND, 702), 1);
    EXPECT_EQ(countSeen(otherChild, WM_KEYDOWN, VK_F7), 0);
}

TEST(HotKeyTest, BindingsOutliveTheirWindowAndTheHookEndsWithTheLibrary)
{
    // Declared outside the block because the old handle value is still the key of the binding list
    // after the window is gone.
    HWND root;
    {
        test::TestWindow window;
        root = window.handle();
        ASSERT_EQ(HotKey(root, 801, L"Ctrl+Q"), 1);
    }
    EXPECT_EQ(bindingsOf(root).size(), 1u);
    Tavlin_End();
    EXPECT_EQ(hotKeyHookHandle, nullptr);
    // Ending the library removes the hook but leaves the map as it was, so these entries remain
    // for whatever runs later in the process.
    EXPECT_EQ(bindingsOf(root).size(), 1u);
}

}  // namespace
