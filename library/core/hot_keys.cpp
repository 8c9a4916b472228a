// Hot keys: key texts bound to command numbers per root window, and the
// WH_GETMESSAGE hook that turns a matching key press into WM_COMMAND.
//
// Sections: the key-name table, reading key texts, HotKey, the hook.
#include "core_internal.h"

#include "skin/skin_internal.h"

#include <algorithm>
#include <optional>

namespace tavlin {

namespace {

// ---- The key-name table -----------------------------------------------------------

struct KeyName {
    const wchar_t* name;
    uint32_t code;
};

// The fixed names; numbered families (num pads, function keys) are read apart.
constexpr KeyName keyNames[] = {
    {L"back", VK_BACK},          {L"tab", VK_TAB},           {L"clear", VK_CLEAR},
    {L"return", VK_RETURN},      {L"ret", VK_RETURN},        {L"enter", VK_RETURN},
    {L"ent", VK_RETURN},         {L"pause", VK_PAUSE},       {L"capital", VK_CAPITAL},
    {L"caps", VK_CAPITAL},       {L"capslock", VK_CAPITAL},  {L"escape", VK_ESCAPE},
    {L"esc", VK_ESCAPE},         {L"space", VK_SPACE},       {L"prior", VK_PRIOR},
    {L"pageup", VK_PRIOR},       {L"pgup", VK_PRIOR},        {L"next", VK_NEXT},
    {L"pagedown", VK_NEXT},      {L"pgdn", VK_NEXT},         {L"end", VK_END},
    {L"home", VK_HOME},          {L"left", VK_LEFT},         {L"up", VK_UP},
    {L"right", VK_RIGHT},        {L"down", VK_DOWN},         {L"select", VK_SELECT},
    {L"print", VK_PRINT},        {L"execute", VK_EXECUTE},   {L"snapshot", VK_SNAPSHOT},
    {L"prtsc", VK_SNAPSHOT},     {L"insert", VK_INSERT},     {L"ins", VK_INSERT},
    {L"delete", VK_DELETE},      {L"del", VK_DELETE},        {L"help", VK_HELP},
    {L"lwin", VK_LWIN},          {L"leftwin", VK_LWIN},      {L"leftwindows", VK_LWIN},
    {L"rwin", VK_RWIN},          {L"rightwin", VK_RWIN},     {L"rightwindows", VK_RWIN},
    {L"apps", VK_APPS},          {L"multiply", VK_MULTIPLY}, {L"add", VK_ADD},
    {L"separator", VK_SEPARATOR}, {L"subtract", VK_SUBTRACT}, {L"decimal", VK_DECIMAL},
    {L"divide", VK_DIVIDE},      {L"numlock", VK_NUMLOCK},   {L"scroll", VK_SCROLL},
    {L"plus", VK_OEM_PLUS},      {L"comma", VK_OEM_COMMA},   {L"minus", VK_OEM_MINUS},
    {L"period", VK_OEM_PERIOD},
};

// A whole decimal number of one or two digits after `prefix`, within [first, last].
std::optional<uint32_t> numberedName(std::wstring_view part, std::wstring_view prefix, uint32_t first,
                                     uint32_t last)
{
    if (part.size() <= prefix.size() || part.size() > prefix.size() + 2 || part.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    uint32_t value = 0;
    for (wchar_t digit : part.substr(prefix.size())) {
        if (digit < L'0' || digit > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(digit - L'0');
    }
    // "f01" is no name: the number is written without a leading zero.
    if (part.size() == prefix.size() + 2 && part[prefix.size()] == L'0')
        return std::nullopt;
    if (value < first || value > last)
        return std::nullopt;
    return value;
}

// The virtual-key code of a lower-case key name, or nothing.
std::optional<uint32_t> keyNameCode(std::wstring_view part)
{
    for (const KeyName& entry : keyNames)
        if (part == entry.name)
            return entry.code;
    for (std::wstring_view prefix : {L"numpad", L"num", L"pad"})
        if (auto digit = numberedName(part, prefix, 0, 9); digit && part.size() == prefix.size() + 1)
            return VK_NUMPAD0 + *digit;
    if (auto number = numberedName(part, L"f", 1, 24))
        return VK_F1 + *number - 1;
    return std::nullopt;
}

// ---- Reading key texts ---------------------------------------------------------

// Removes the markup codes a menu item text may carry in front of its key.
std::wstring withoutMarkup(std::wstring text)
{
    for (const wchar_t* code : {L"\\b", L"\\i", L"\\u", L"\\s", L"\\c", L"\\n"})
        text = replaceAll(text, code, L"");
    return text;
}

}  // namespace

bool parseHotKeyText(std::wstring_view text, uint32_t& key, uint32_t& modifiers)
{
    std::wstring cleaned = withoutMarkup(lowerCase(text));
    for (wchar_t& character : cleaned)
        if (std::wstring_view(L"| -,.~^/\\:;").find(character) != std::wstring_view::npos)
            character = L'+';

    key = 0;
    modifiers = 0;
    bool singleCharacter = false;
    size_t start = 0;
    while (start <= cleaned.size()) {
        const size_t end = std::min(cleaned.find(L'+', start), cleaned.size());
        const std::wstring_view part = std::wstring_view(cleaned).substr(start, end - start);
        // An empty part (two separators in a row, or one at either end) ends the text.
        if (part.empty())
            break;
        if (part == L"alt") {
            modifiers |= HOTKEY_ALT;
        } else if (part == L"ctrl" || part == L"control") {
            modifiers |= HOTKEY_CTRL;
        } else if (part == L"shift") {
            modifiers |= HOTKEY_SHIFT;
        } else if (auto code = keyNameCode(part)) {
            key = *code;
        } else if (part.size() == 1) {
            key = static_cast<uint32_t>(upperCase(part)[0]);
            singleCharacter = true;
        } else {
            return false;
        }
        start = end + 1;
    }
    if (!singleCharacter)
        modifiers |= HOTKEY_NAMEDKEY;
    return true;
}

namespace {

// ---- The hook --------------------------------------------------------------------

// The command of the first binding of `root` that the key press matches.
std::optional<int16_t> matchBinding(HWND root, WPARAM virtualKey, uint32_t held)
{
    const auto bindings = hotKeyMap.find(root);
    if (bindings == hotKeyMap.end())
        return std::nullopt;
    const uint32_t character = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR);
    for (const HotKeyBinding& binding : bindings->second) {
        const bool named = binding.modifiers & HOTKEY_NAMEDKEY;
        const uint32_t wantedModifiers = named ? (held | HOTKEY_NAMEDKEY) : held;
        const uint32_t wantedKey = named ? static_cast<uint32_t>(virtualKey) : character;
        if (binding.modifiers == wantedModifiers && binding.key == wantedKey)
            return binding.command;
    }
    return std::nullopt;
}

// Matches a key press of `message`; on a match the root gets WM_COMMAND and
// the key message becomes WM_NULL, so the window never sees it.
void matchKeyPress(MSG* message, uint32_t alt)
{
    const uint32_t held = hotKeyCtrlState | hotKeyShiftState | alt;
    HWND target = GetAncestor(message->hwnd, GA_ROOT);
    std::optional<int16_t> command;
    {
        LockGuard guard(hotKeyLock);
        command = matchBinding(target, message->wParam, held);
        if (!command) {
            command = matchBinding(nullptr, message->wParam, held);
            GUITHREADINFO thread{};
            thread.cbSize = 48;
            // A binding made for no window goes to the active window of the thread.
            if (command && GetGUIThreadInfo(GetCurrentThreadId(), &thread) && thread.hwndActive)
                target = GetAncestor(thread.hwndActive, GA_ROOT);
        }
    }
    if (!command)
        return;
    SendMessageW(target, WM_COMMAND, static_cast<WPARAM>(makeLong(*command, 0)), 0);
    message->message = WM_NULL;
}

}  // namespace

LRESULT CALLBACK hotKeyMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code < 0)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    if (code > 0)
        return 0;
    // A message only peeked at comes again when it is removed: act on that one.
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (wParam == PM_REMOVE && message) {
        const WPARAM key = message->wParam;
        switch (message->message) {
        case WM_KEYDOWN:
            if (key == VK_CONTROL)
                hotKeyCtrlState = HOTKEY_CTRL;
            else if (key == VK_SHIFT)
                hotKeyShiftState = HOTKEY_SHIFT;
            else if (key == VK_MENU)
                hotKeyAltState = HOTKEY_ALT;
            else
                matchKeyPress(message, hotKeyAltState);
            break;
        case WM_SYSKEYDOWN:
            if (key == VK_MENU) {
                hotKeyAltState = HOTKEY_ALT;
            } else if (message->lParam & (1 << 29)) {
                if (key == VK_CONTROL)
                    hotKeyCtrlState = HOTKEY_CTRL;
                else if (key == VK_SHIFT)
                    hotKeyShiftState = HOTKEY_SHIFT;
                else
                    matchKeyPress(message, HOTKEY_ALT);
                hotKeyAltState = HOTKEY_ALT;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (key == VK_CONTROL)
                hotKeyCtrlState = 0;
            else if (key == VK_SHIFT)
                hotKeyShiftState = 0;
            else if (key == VK_MENU)
                hotKeyAltState = 0;
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, 0, wParam, lParam);
}

}  // namespace tavlin

using namespace tavlin;

extern "C" int TAVLIN_API HotKey(HWND window, int command, const wchar_t* keyText)
try {
    // After shut-down no binding is made: it would install the hook again.
    if (!ensureLibraryInitialized())
        return 0;
    if (window && !IsWindow(window))
        return 0;
    const std::wstring text = textOf(keyText);
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (text.empty()) {
        LockGuard guard(hotKeyLock);
        hotKeyMap.erase(root);
        return 1;
    }
    uint32_t key = 0, modifiers = 0;
    if (!parseHotKeyText(text, key, modifiers))
        return 0;

    LockGuard guard(hotKeyLock);
    std::vector<HotKeyBinding>& bindings = hotKeyMap[root];
    const bool removing = (command & 0xFFFF) == 0xFFFF;
    auto existing = std::find_if(bindings.begin(), bindings.end(), [&](const HotKeyBinding& binding) {
        return binding.key == key && binding.modifiers == modifiers;
    });
    if (existing != bindings.end()) {
        if (removing)
            bindings.erase(existing);
        else
            existing->command = static_cast<int16_t>(command);
    } else if (!removing) {
        bindings.push_back({key, modifiers, static_cast<int16_t>(command)});
    }
    // Only the first successful caller's thread is watched.
    if (!hotKeyHookHandle)
        hotKeyHookHandle = SetWindowsHookExW(WH_GETMESSAGE, hotKeyMessageHook, nullptr, GetCurrentThreadId());
    return 1;
} TAVLIN_EXPORT_GUARD(0)
