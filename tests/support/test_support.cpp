/*
 * Lets tests drive real windows and check what reaches the screen. The waits share one pattern:
 * dispatch or serve messages, then compare GetTickCount against a bound, so windows on the calling
 * thread keep working while a test waits. Screen reads pump first, copy through a DIB section and
 * return packed pixels that savePng accepts unchanged. Test windows record their messages in one
 * process-wide list. The call counter swaps entries of the program's import table for stubs that
 * count and forward, and swaps them back when it is destroyed.
 */
#include "test_support.h"

#include "core/image_internal.h"

#include <commctrl.h>
#include <winternl.h>

#include <png.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <cstdlib>

namespace tavlin::test {

// Drains the queue before looking at the clock, so even 0 milliseconds dispatches what is already
// waiting. A WM_QUIT is removed like other messages and does not end the pump.
void pumpMessages(DWORD milliseconds, const MessageObserver& observe)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (observe)
                observe(message);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            break;
        // Sleeps until a message arrives or the remaining time is over. The check above guarantees
        // elapsed < milliseconds, so the difference cannot wrap to a huge timeout.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

std::vector<uint32_t> readPixels(HDC dc, const RECT& rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP bitmap = makeDibSection(width, height, 32, &bits);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
    // GDI may batch drawing calls; the flush completes the BitBlt before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so one index runs over the whole image. The mask
    // clears the top byte, which carries no colour: 0xFF102030 becomes 0x00102030, and comparisons
    // with plain RGB values work.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = source[i] & 0x00FFFFFF;
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

std::vector<uint32_t> readScreen(const RECT& rect, DWORD settleMilliseconds)
{
    pumpMessages(settleMilliseconds);
    HDC screen = GetDC(nullptr);
    std::vector<uint32_t> pixels = readPixels(screen, rect);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool waitHandlingSentMessages(HANDLE handle, DWORD bound)
{
    const DWORD deadline = GetTickCount() + bound;
    for (;;) {
        // Read as signed, a deadline passed by 5 ms gives -5 rather than a huge wait, and the
        // timeout below becomes 0: one last poll of the handle. This needs a bound under
        // 0x80000000, so INFINITE is no valid argument.
        const LONG left = static_cast<LONG>(deadline - GetTickCount());
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &handle, FALSE, left > 0 ? static_cast<DWORD>(left) : 0, QS_SENDMESSAGE);
        // With one handle, WAIT_OBJECT_0 + 1 means a sent message is pending. Another result ends
        // the wait: true for the signalled handle, false for a timeout or a failed wait.
        if (woken != WAIT_OBJECT_0 + 1)
            return woken == WAIT_OBJECT_0;
        MSG message;
        // Peeking is what makes the system deliver pending sent messages to their window
        // procedures. The flags limit it to those and leave the queue as it was.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

std::vector<uint32_t> readScreenUntil(const RECT& screenRect,
                                      const std::function<bool(const std::vector<uint32_t>&)>& expected, DWORD bound)
{
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<uint32_t> pixels = readScreen(screenRect, 20);
        // The test comes after the read, so there is at least one read even with a bound of 0. A
        // timeout is not reported; callers must check the returned pixels themselves.
        if (expected(pixels) || GetTickCount() - start > bound)
            return pixels;
    }
}

bool savePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero: the block
    // is skipped, written stays false and the cleanup below still runs.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                // PNG wants the bytes in the order red, green, blue; each cast keeps the low 8
                // bits. 0x00102030 is written as 10, 20, 30 (hex).
                row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

std::wstring artifactPath(const std::wstring& name)
{
    std::wstring folder = TAVLIN_ARTIFACT_DIR;
    // The result is ignored because the folder usually exists already. Only the last level of the
    // path is created.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name + (visualStylesExpected() ? L"-default.png" : L"-classic.png");
}

bool visualStylesExpected()
{
    // The mode may name a session of its own first ("own-classic").
    const char* mode = std::getenv("TAVLIN_WINE_MODE");
    const std::string text = mode ? mode : "";
    // Compares the part after the last dash: "own-classic" gives "classic". Without a dash, npos +
    // 1 wraps to 0 and the whole text is compared.
    return text.substr(text.find_last_of('-') + 1) != "classic";
}

HBITMAP makeDibSection(int width, int height, int depth, void** bits)
{
    const BITMAPINFO info = topDownBitmapInfo(width, height, depth);
    // The pixel memory belongs to the bitmap, so the pointer in bits is valid only until
    // DeleteObject. No DC is needed with DIB_RGB_COLORS.
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

const wchar_t* registerWindowClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor, HBRUSH background)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    // A class registered earlier under this name is kept as it is; the procedure, cursor and
    // background passed now are then ignored.
    if (GetClassInfoW(instance, name, &windowClass))
        return name;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass) ? name : nullptr;
}

// One list for all test windows, created on first use. Nothing here empties it, so a test clears
// it before the sequence it checks. It has no lock: keep its windows and readers on one thread.
std::vector<SeenMessage>& seenMessages()
{
    static std::vector<SeenMessage> messages;
    return messages;
}

namespace {

// Records before the default handling, so messages that DefWindowProcW sends in turn appear after
// the one that caused them. Messages sent during CreateWindowExW are recorded too, before handle()
// can return the window.
LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seenMessages().push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TestWindow::TestWindow(int width, int height, DWORD style)
{
    const wchar_t* windowClass = registerWindowClass(L"TavlinTestWindow", testWindowProc,
                                                     LoadCursorW(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    window = CreateWindowExW(0, windowClass, L"Tavlin test", style, 10, 10, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow()
{
    // A test may have closed the window itself. DestroyWindow works only on the thread that
    // created the window, so the object must end there.
    if (IsWindow(window))
        DestroyWindow(window);
}

void postKey(HWND target, UINT message, WPARAM key, LPARAM flags)
{
    // Bits 30 and 31 mark a key that was down and is now released. With scan code 0x1E, a key-down
    // carries 0x001E0001 and a key-up 0xC01E0001. Other bits, such as the extended-key bit 24 or
    // the Alt bit 29, must come from flags.
    const LPARAM up = (message == WM_KEYUP || message == WM_SYSKEYUP) ? (3u << 30) : 0;
    PostMessageW(target, message, key, 1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), 0)) << 16) |
                                            flags | up);
}

RECT placeInParent(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // Treats the rectangle as two points, its top-left and bottom-right corners, and converts both
    // in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int clientHeight(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so its bottom is the height; if the call fails, the
    // zeroed rectangle gives 0.
    return client.bottom;
}

namespace {

// Atomic because the patched imports serve every thread of the program.
std::atomic<int> windowQuestions{0}, windowRedraws{0};
// Addresses of the real functions, filled in by countCalls. The stubs must call through these: a
// direct call would go through the patched import table and come back to the stub.
decltype(&GetWindow) systemGetWindow = nullptr;
decltype(&RedrawWindow) systemRedrawWindow = nullptr;
decltype(&GetUpdateRect) systemGetUpdateRect = nullptr;
decltype(&GetUpdateRgn) systemGetUpdateRgn = nullptr;

HWND WINAPI countedGetWindow(HWND window, UINT relation)
{
    ++windowQuestions;
    return systemGetWindow(window, relation);
}

BOOL WINAPI countedGetUpdateRect(HWND window, RECT* rectangle, BOOL erase)
{
    ++windowQuestions;
    return systemGetUpdateRect(window, rectangle, erase);
}

int WINAPI countedGetUpdateRgn(HWND window, HRGN region, BOOL erase)
{
    ++windowQuestions;
    return systemGetUpdateRgn(window, region, erase);
}

BOOL WINAPI countedRedrawWindow(HWND window, const RECT* rectangle, HRGN region, UINT flags)
{
    ++windowRedraws;
    return systemRedrawWindow(window, rectangle, region, flags);
}

// Points every import-table entry of this program that holds `from` at `to`.
void replaceImports(const void* from, const void* to)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    // Both lists end with a zeroed entry. Only the main executable's table is walked, so calls
    // made from inside DLLs are not counted.
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name; ++module)
        for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk); entry->u1.Function;
             ++entry) {
            // Matches by address, not by name, so undoing a replacement is the same walk with the
            // arguments swapped.
            if (reinterpret_cast<const void*>(entry->u1.Function) != from)
                continue;
            DWORD protection = 0;
            // The page of the import table may be read-only, so it is made writable for the one
            // store. The second call restores the old protection; it also needs a valid output
            // pointer, hence the reuse of the variable.
            VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &protection);
            entry->u1.Function = reinterpret_cast<ULONG_PTR>(to);
            VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, protection, &protection);
        }
}

template <typename Function>
void countCalls(Function& system, const char* name, Function counted, bool on)
{
    // Must come before the patching, since a stub may be called as soon as an entry points to it.
    // The address is looked up once and kept for later switches in both directions.
    if (!system)
        system = reinterpret_cast<Function>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name));
    if (on)
        replaceImports(reinterpret_cast<const void*>(system), reinterpret_cast<const void*>(counted));
    else
        replaceImports(reinterpret_cast<const void*>(counted), reinterpret_cast<const void*>(system));
}

void countWindowQuestions(bool on)
{
    countCalls(systemGetWindow, "GetWindow", &countedGetWindow, on);
    countCalls(systemGetUpdateRect, "GetUpdateRect", &countedGetUpdateRect, on);
    countCalls(systemGetUpdateRgn, "GetUpdateRgn", &countedGetUpdateRgn, on);
    countCalls(systemRedrawWindow, "RedrawWindow", &countedRedrawWindow, on);
}

}  // namespace

WindowQuestionCounter::WindowQuestionCounter()
{
    countWindowQuestions(true);
    // Drops counts left by an earlier counter, since the totals are shared globals.
    reset();
}

WindowQuestionCounter::~WindowQuestionCounter() { countWindowQuestions(false); }

int WindowQuestionCounter::count() const { return windowQuestions.load(); }

int WindowQuestionCounter::redraws() const { return windowRedraws.load(); }

void WindowQuestionCounter::reset() { windowQuestions = windowRedraws = 0; }

void addTextButtons(HWND toolBar)
{
    // The toolbar has to know the size of TBBUTTON before buttons are added, as it tells the
    // structure's version by it.
    SendMessageW(toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[3]{};
    const wchar_t* names[3] = {L"Open", L"Save", L"Print"};
    for (int i = 0; i < 3; ++i) {
        buttons[i].iBitmap = I_IMAGENONE;
        buttons[i].idCommand = 100 + i;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
        buttons[i].iString = reinterpret_cast<INT_PTR>(names[i]);
    }
    SendMessageW(toolBar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
}

size_t liveGdiObjects()
{
    if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))
        return count;
    // Where GetGuiResources reports nothing, count the process's entries of
    // the shared GDI handle table (its entries are 24 bytes there).
    struct Entry {
        uint64_t object;
        uint32_t owner;
        uint16_t unique;
        uint8_t type;
        uint8_t flags;
        uint64_t user;
    };
    // Indexing the table steps by this size, so entry 2 must start at byte 48; a different padding
    // would misread all later entries.
    static_assert(sizeof(Entry) == 24);
    using QueryProcess = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<QueryProcess>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess"));
    PROCESS_BASIC_INFORMATION basic{};
    // A failed query ends in 0, so a result of 0 can mean that nothing could be counted.
    if (!query || query(GetCurrentProcess(), 0, &basic, sizeof basic, nullptr) != 0 || !basic.PebBaseAddress)
        return 0;
    const auto* environment = reinterpret_cast<const uint8_t*>(basic.PebBaseAddress);
    const auto* table = *reinterpret_cast<const Entry* const*>(environment + 0x94);
    if (!table)
        return 0;
    size_t count = 0;
    // A non-zero type marks an entry in use; the comparison adds 1 or 0.
    for (int i = 0; i < 0x10000; ++i)
        count += table[i].type != 0;
    return count;
}

// Takes the first word of each line after EXPORTS, so names must stand on lines of their own. A
// file that cannot be opened gives an empty list.
std::vector<std::string> defFileExports(const char* path)
{
    std::ifstream def(path);
    std::vector<std::string> names;
    std::string line;
    bool inExports = false;
    while (std::getline(def, line)) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == ';')
            continue;
        // If the word ends the line, the search returns npos and the length is huge; substr cuts
        // it at the end of the line.
        std::string word = line.substr(start, line.find_first_of(" \t\r", start) - start);
        if (word == "EXPORTS")
            inExports = true;
        else if (inExports)
            names.push_back(word.substr(0, word.find('@')));
    }
    return names;
}

}  // namespace tavlin::test
