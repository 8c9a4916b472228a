// Mutated key texts through HotKey, for a window and for every window: each
// binds or is refused, and removing the bindings gives back what they took.
#include <gtest/gtest.h>

#include <windows.h>

#include "fuzz_driver.h"
#include "tavlin.h"
#include "test_support.h"

namespace tavlin::test {

namespace {

// Registers the fuzz target "key-texts" during static initialisation, so the test at the end can
// ask for it by name. The corpus supplies seed texts and dictionary words, the setup lambda
// creates the window that bindKeyText shares between inputs, and each input ends with both binding
// lists cleared, so no binding carries over to the next.
fuzz::Corpus keyTextCorpus()
{
    fuzz::Corpus corpus;
    for (const char* text : {"Ctrl+Shift+S", "Alt-X", "F5", "Ctrl+NumPad7", "Shift+PageDown", "Win+Plus",
                             "ctrl+alt+delete", "a", "Ctrl+,", "Ctrl++", "Alt--", "F24", "Shift+Num0", "Esc"})
        corpus.seeds.push_back(fuzz::bytesOf(text));
    // Near misses such as "f25" and "f01" sit beside valid names, and the escaped bytes are
    // multi-byte UTF-8 characters.
    corpus.dictionary = {"ctrl", "shift", "alt", "win", "control", "+", "-", " ", "f", "f1", "f24", "f25", "f01",
                         "numpad", "num9", "pad1", "pageup", "space", "period", "plus", "minus", "\xC3\xA9",
                         "\xE2\x82\xAC", "\t", "++", "--"};
    corpus.maxSize = 512;
    return corpus;
}

HWND keyWindow = nullptr;

bool bindKeyText(const fuzz::Bytes& input, fuzz::Random& random)
{
    const std::wstring text = fuzz::wideText(input);
    HWND window = random.oneIn(3) ? nullptr : keyWindow;
    // -1 asks for a removal, so some inputs remove a key that was never bound.
    const int command = random.oneIn(8) ? -1 : static_cast<int>(1 + random.below(60000));
    const bool bound = HotKey(window, command, text.c_str()) == 1;
    // Sometimes removes by text first, so that the clearing below also meets a list already
    // changed this way.
    if (random.oneIn(4))
        HotKey(window, -1, text.c_str());
    // Every binding of both roots removed again.
    HotKey(keyWindow, 1, L"");
    HotKey(nullptr, 1, L"");
    return bound;
}

const bool keyTextsRegistered = fuzz::registerTarget({
    "key-texts",
    keyTextCorpus,
    nullptr,
    [] {
        Tavlin_Init();
        keyWindow = CreateWindowExW(0, registerWindowClass(L"TavlinKeyTextFuzz", DefWindowProcW), L"keys",
                                    WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    },
    bindKeyText,
    nullptr,
});

}  // namespace

TEST(HotKeyFuzzTest, MutatedKeyTextsBindOrAreRefusedAndLeaveNothingBehind)
{
    fuzz::expectCampaignHolds("key-texts", 4000);
}

}  // namespace tavlin::test
