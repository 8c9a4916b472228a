// debugLog, the one message-box function and the result text of each thread.
#include "core_internal.h"

#include <atomic>

namespace tavlin {

namespace {
DebugLogObserver logObserver = nullptr;
bool captureMessageBoxes = false;
std::vector<CapturedMessageBox> capturedBoxes;
// Each thread its own, so text exports may be called from any thread.
thread_local std::wstring resultText;
std::atomic<long> escapedExceptions{0};
}  // namespace

void debugLog(std::wstring_view text)
{
    if (logObserver)
        logObserver(text);
}

void setDebugLogObserver(DebugLogObserver observer) { logObserver = observer; }

int showMessageBox(const wchar_t* title, const wchar_t* text, UINT flags)
{
    if (captureMessageBoxes) {
        capturedBoxes.push_back({textOf(title), textOf(text), flags});
        return IDOK;
    }
    return MessageBoxW(nullptr, text, title, flags);
}

void setMessageBoxCapture(bool capture) { captureMessageBoxes = capture; }

std::vector<CapturedMessageBox> takeCapturedMessageBoxes()
{
    std::vector<CapturedMessageBox> boxes;
    boxes.swap(capturedBoxes);
    return boxes;
}

void noteEscapedException() noexcept
{
    ++escapedExceptions;
    try {
        debugLog(L"an exception stopped at the export boundary");
    } catch (...) {
    }
}

long escapedExceptionCount() noexcept { return escapedExceptions.load(); }

const wchar_t* returnText(std::wstring text)
{
    resultText = std::move(text);
    return resultText.c_str();
}

}  // namespace tavlin
