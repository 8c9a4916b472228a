// The graph's output: the picture rendered off-screen at a quality preset,
// the clipboard copy, the printed page, and the resolution fields of a TIFF
// written by GDI+.
#include "graph_internal.h"

#include <commdlg.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavlin {

namespace {

constexpr uint16_t tagXResolution = 282, tagYResolution = 283, tagResolutionUnit = 296;
constexpr uint16_t unitInch = 2;
constexpr LONGLONG shortestPatchedTiff = 155;
// A TIFF directory entry is a 2-byte tag, a 2-byte type, a 4-byte count and, at byte 8, a 4-byte
// value or the file offset of a longer value.
constexpr size_t entrySize = 12;

// A TIFF file opened for the patch, read and written in its own byte order.
class TiffFile {
public:
    // Share mode 0 makes the open fail while another handle to the file exists, so whatever wrote
    // the file must have closed it first.
    explicit TiffFile(const wchar_t* name)
        : handle(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr))
    {
        // If the open or the size query fails, size stays 0 and the length test in
        // patchTiffResolution refuses the file.
        LARGE_INTEGER length{};
        if (handle != INVALID_HANDLE_VALUE && GetFileSizeEx(handle, &length))
            size = length.QuadPart;
    }
    ~TiffFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    // A copy would close the same handle a second time.
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    bool opened() const { return handle != INVALID_HANDLE_VALUE; }
    LONGLONG length() const { return size; }
    // Has to be set from the file's first two bytes before order16 or order32 is used on anything
    // read from it.
    bool bigEndian = false;

    // ReadFile succeeds with fewer bytes at the end of the file, so the count is compared too; a
    // partial read is a failure.
    bool read(LONGLONG offset, void* data, DWORD count)
    {
        DWORD done = 0;
        return seek(offset) && ReadFile(handle, data, count, &done, nullptr) && done == count;
    }
    bool write(LONGLONG offset, const void* data, DWORD count)
    {
        DWORD done = 0;
        return seek(offset) && WriteFile(handle, data, count, &done, nullptr) && done == count;
    }
    // Swapping is its own inverse, so the same call turns file order into machine order and back.
    uint16_t order16(uint16_t value) const { return bigEndian ? swapBytes16(value) : value; }
    uint32_t order32(uint32_t value) const { return bigEndian ? swapBytes32(value) : value; }

private:
    bool seek(LONGLONG offset)
    {
        LARGE_INTEGER position{};
        position.QuadPart = offset;
        return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0;
    }
    HANDLE handle;
    LONGLONG size = 0;
};

// Builds the value from single bytes, low byte first, so the pointer needs no alignment; order16
// then corrects it for a big-endian file.
uint16_t read16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
uint32_t read32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// One pending write. The bytes are already in the file's order: 8 of them for a resolution, 2 for
// the unit.
struct TiffPatch {
    LONGLONG offset;
    uint8_t bytes[8];
    DWORD count;
};

// Puts the graph back as it was when it leaves scope, on every path: its
// parent and rectangle, whole-pixel pan, preset 1, shown, redraw on.
class OffscreenPlacement {
public:
    // The root and parent are taken here, before renderGraphPicture detaches the container, since
    // afterwards they could no longer be found from it. The initialisers run in the order the
    // members are declared, so container must stay declared before root and parent.
    explicit OffscreenPlacement(GraphRecord& graph)
        : record(graph), container(graph.containerWindow), root(GetAncestor(container, GA_ROOT)),
          parent(GetParent(container))
    {
        SetCursor(graphWaitCursor);
        // Stops the root window from repainting while the graph is taken out of it and put back.
        SendMessageW(root, WM_SETREDRAW, FALSE, 0);
        GetClientRect(container, &rectangle);
        // MoveWindow places a child in its parent's coordinates, so both corners are converted
        // now, while the container still has that parent.
        MapWindowPoints(container, parent, reinterpret_cast<POINT*>(&rectangle), 2);
        // The pan fields are read and written under the record's lock, here and in the rest of the
        // rendering.
        graphcore::LockGuard fields(record.fieldLock);
        panX = std::round(record.panX);
        panY = std::round(record.panY);
    }
    // The order matters. Preset 1 and the old parent come back before the moves, so that the new
    // layout uses screen quality and the rectangle is read in the parent's coordinates; the root's
    // redraw is turned on again after the container is in place.
    ~OffscreenPlacement()
    {
        ShowWindow(container, SW_HIDE);
        setGraphQuality(1);
        SetParent(container, parent);
        {
            graphcore::LockGuard fields(record.fieldLock);
            record.panX = panX;
            record.panY = panY;
        }
        // One pixel less first, so the container lays itself out again at screen quality.
        const int width = rectangle.right - rectangle.left, height = rectangle.bottom - rectangle.top;
        MoveWindow(container, rectangle.left, rectangle.top, width, height - 1, FALSE);
        MoveWindow(container, rectangle.left, rectangle.top, width, height, FALSE);
        ShowWindow(container, SW_SHOW);
        SendMessageW(root, WM_SETREDRAW, TRUE, 0);
        SetCursor(graphArrowCursor);
    }
    OffscreenPlacement(const OffscreenPlacement&) = delete;
    OffscreenPlacement& operator=(const OffscreenPlacement&) = delete;

    HWND rootWindow() const { return root; }

private:
    GraphRecord& record;
    HWND container, root, parent;
    RECT rectangle{};
    double panX = 0, panY = 0;
};

// The graph at preset `quality` as a 24-bit top-down DIB section, 0 on failure.
HBITMAP renderGraphPicture(GraphRecord& record, int quality)
{
    // Expects an OffscreenPlacement to exist already: the parent, pan and preset changed below are
    // not restored here, not even on the early returns.
    HWND container = record.containerWindow;
    const INT_PTR graph = reinterpret_cast<INT_PTR>(container);
    refreshGraph(graph);
    ShowWindow(container, SW_HIDE);
    setGraphQuality(quality);
    // Has to follow setGraphQuality, because currentPreset looks up the quality set at that
    // moment.
    const GraphQualityPreset& page = currentPreset();
    // A window without a parent would otherwise get a taskbar button while it is shown.
    SetWindowLongPtrW(container, GWL_EXSTYLE, GetWindowLongPtrW(container, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    SetParent(container, nullptr);
    // Lies wholly to the left of and above the screen origin: at preset 2 the window starts at
    // (-4398, -3370) and ends at (-1000, -1000). The page can be larger than the screen;
    // allowPresetPage raises the size limit to match.
    MoveWindow(container, -page.pageWidth - 1000, -page.pageHeight - 1000, page.pageWidth, page.pageHeight, TRUE);
    ShowWindow(container, SW_SHOW);
    {
        // The picture is made without any pan; the user's pan is kept in OffscreenPlacement.
        graphcore::LockGuard fields(record.fieldLock);
        record.panX = record.panY = 0;
    }
    refreshGraph(graph);

    // Off the screen the window gets no paint: the page is composed straight
    // into the picture, through the panel's buffer.
    RECT client{};
    // The picture takes the size the window really got, which need not be the preset's.
    GetClientRect(container, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return nullptr;
    const BITMAPINFO info = graphcore::bitmapInfo(client.right, client.bottom, 24);
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC target = picture ? CreateCompatibleDC(nullptr) : nullptr;
    // One test covers both failures, as no DC is made without a picture; a picture without a DC
    // has to be deleted here.
    if (!target) {
        if (picture)
            DeleteObject(picture);
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(target, picture);
    const bool composed = graphcore::composeWholePage(container, target);
    // The bitmap must leave the DC before the DC is deleted and before a caller uses it, since a
    // bitmap can be selected into one DC at a time.
    SelectObject(target, previous);
    DeleteDC(target);
    if (!composed) {
        DeleteObject(picture);
        return nullptr;
    }
    // Ownership passes to the caller, who deletes the bitmap or gives it to the clipboard.
    return picture;
}

// The compression parameter of GDI+'s encoders, and its LZW value.
constexpr GUID compressionParameter = {0xE09D739D, 0xCCD4, 0x44EE, {0x8E, 0xBA, 0x3F, 0xBF, 0x8B, 0xE4, 0xFC, 0x58}};
constexpr LONG compressionLzw = 2;

// The slash is kept so that a drive root stays a root: "C:\a.tiff" gives "C:\". A bare file name
// gives the current folder.
std::wstring folderOf(const std::wstring& name)
{
    const size_t slash = name.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : name.substr(0, slash + 1);
}

// A name without an extension in its file-name part gets ".tiff".
std::wstring withTiffExtension(const std::wstring& name)
{
    // A point before the last slash belongs to a folder: "C:\v1.2\plot" becomes
    // "C:\v1.2\plot.tiff". Another extension, as in "plot.png", is left alone.
    const size_t slash = name.find_last_of(L"\\/");
    const size_t point = name.rfind(L'.');
    if (point == std::wstring::npos || (slash != std::wstring::npos && point < slash))
        return name + L".tiff";
    return name;
}

// The graph at preset `quality`, the graph put back as it was afterwards; 0 on failure.
HBITMAP renderRestored(GraphRecord& record, int quality, HWND* rootWindow = nullptr)
{
    // The picture is finished before this object is destroyed on return, so the graph is back in
    // place by the time the caller gets the bitmap.
    OffscreenPlacement placement(record);
    if (rootWindow)
        *rootWindow = placement.rootWindow();
    return renderGraphPicture(record, quality);
}

// The printer the print dialog returned; its settings are freed at once.
class DialogPrintTarget : public GraphPrintTarget {
public:
    // Takes over the DC and deletes it in the destructor.
    explicit DialogPrintTarget(HDC printer) : dc(printer) {}
    ~DialogPrintTarget() override { DeleteDC(dc); }
    DialogPrintTarget(const DialogPrintTarget&) = delete;
    DialogPrintTarget& operator=(const DialogPrintTarget&) = delete;

    HDC pageDC() override { return dc; }
    // The printable area in device pixels, not the size of the paper.
    SIZE pageSize() override { return SIZE{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)}; }
    bool startJob(const wchar_t* name) override
    {
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = name;
        return StartDocW(dc, &document) > 0;
    }
    bool startPage() override { return StartPage(dc) > 0; }
    void endPage() override { EndPage(dc); }
    void endJob() override { EndDoc(dc); }

private:
    HDC dc;
};

// Ends a started print job on every path.
class PrintJob {
public:
    // Keeps a reference, so the target must outlive the job; printGraph declares the printer first
    // for this reason.
    explicit PrintJob(GraphPrintTarget& printer) : target(printer) {}
    ~PrintJob()
    {
        // A job that failed to start must not be ended.
        if (started)
            target.endJob();
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    // Assigns and returns the outcome in one go, so the destructor knows whether there is a job to
    // end.
    bool start(const std::wstring& name) { return started = target.startJob(name.c_str()); }

private:
    GraphPrintTarget& target;
    bool started = false;
};

// The picture stretched over the whole page, whatever its proportions.
bool drawOnPage(GraphPrintTarget& printer, HBITMAP picture)
{
    // A page that did not start is not ended; from here on endPage is reached whether or not the
    // drawing works.
    if (!printer.startPage())
        return false;
    // The source size is asked from the bitmap itself, because the picture can differ from the
    // preset's page size.
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    const SIZE page = printer.pageSize();
    HDC source = CreateCompatibleDC(printer.pageDC());
    bool drawn = false;
    if (source) {
        HGDIOBJ previous = SelectObject(source, picture);
        // When the picture is shrunk, surplus rows and columns are dropped instead of being
        // combined with their neighbours.
        SetStretchBltMode(printer.pageDC(), COLORONCOLOR);
        drawn = StretchBlt(printer.pageDC(), 0, 0, page.cx, page.cy, source, 0, 0, size.bmWidth, size.bmHeight,
                           SRCCOPY) != 0;
        SelectObject(source, previous);
        DeleteDC(source);
    }
    printer.endPage();
    return drawn;
}

}  // namespace

std::unique_ptr<GraphPrintTarget> choosePrinter(HWND owner)
{
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // PD_RETURNDC makes the dialog deliver a printer DC. The choices of selection and page range
    // are disabled, as a graph is one page.
    dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    const BOOL chosen = PrintDlgW(&dialog);
    // The dialog's settings are not needed once it has made the DC.
    if (dialog.hDevMode)
        GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames)
        GlobalFree(dialog.hDevNames);
    // Cancelling and failing both end here with an empty pointer, and printGraph then stops
    // without a message.
    if (!chosen || !dialog.hDC) {
        if (dialog.hDC)
            DeleteDC(dialog.hDC);
        return nullptr;
    }
    return std::make_unique<DialogPrintTarget>(dialog.hDC);
}

std::wstring askTiffFileName(HWND owner)
{
    // Room for the longest path Windows accepts, 32767 characters and a null. The zero at the
    // start means that the dialog opens with no name filled in.
    std::vector<wchar_t> name(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // Pairs of a label and its patterns, each ended by a null. The list needs a second null at its
    // end, which is the literal's own terminator.
    dialog.lpstrFilter = L"TIFF image file (*.tiff;*.tif)\0*.tiff;*.tif\0All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    dialog.lpstrTitle = L"Save As TIFF image...";
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // A cancelled dialog gives an empty name, which saveGraphAsTiff takes as a reason to stop.
    if (!GetSaveFileNameW(&dialog) || dialog.nFilterIndex == 0)
        return std::wstring();
    return std::wstring(name.data());
}

bool findEncoder(const wchar_t* mimeType, CLSID* encoder)
{
    const GdiPlusTable& gdip = graphcore::gdiPlus();
    UINT count = 0, size = 0;
    if (!gdip.GdipGetImageEncodersSize || gdip.GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    // The size is in bytes and exceeds count times the structure, because the strings the entries
    // point to lie in the same buffer. It must therefore live until the search is over; the CLSID
    // is copied out.
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (gdip.GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    bool found = false;
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mimeType) == 0) {
            *encoder = codecs[i].Clsid;  // the last match counts
            found = true;
        }
    return found;
}

int saveBitmapAsTiff(const wchar_t* name, HBITMAP bitmap, int compression)
{
    const GdiPlusTable& gdip = graphcore::gdiPlus();
    CLSID encoder{};
    if (!name || !findEncoder(L"image/tiff", &encoder) || !gdip.GdipCreateBitmapFromHBITMAP)
        return 0;
    Gdiplus::EncoderParameters parameters{};
    // The parameter block stores a pointer to this variable, so it has to stay alive until the
    // image is saved.
    LONG value = compression;
    parameters.Count = 1;
    parameters.Parameter[0].Guid = compressionParameter;
    parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Value = &value;
    Gdiplus::GpBitmap* image = nullptr;
    if (gdip.GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) != Gdiplus::Ok || !image)
        return 0;
    const Gdiplus::Status saved = gdip.GdipSaveImageToFile(image, name, &encoder, &parameters);
    // Disposed before the status is looked at, so a failed save frees the image too. The caller
    // keeps the HBITMAP.
    gdip.GdipDisposeImage(image);
    return saved == Gdiplus::Ok ? 1 : 0;
}

int writeGraphTiff(HBITMAP bitmap, const std::wstring& name, int dotsPerInch)
{
    // Written beside the target and moved over it, so a failure keeps the old file.
    graphcore::SavedOutputs outputs;
    // Using the target's own folder keeps both names on one volume, so placing the file needs no
    // copy across drives.
    const std::wstring temporary = outputs.newTemporary(folderOf(name));
    if (temporary.empty() || !saveBitmapAsTiff(temporary.c_str(), bitmap, compressionLzw))
        return 0;
    // Patched under the temporary name, so the resolution is already in the file when it appears
    // under its final name.
    const int patched = patchTiffResolution(temporary.c_str(), dotsPerInch);
    outputs.placeAt(temporary, name);
    if (!outputs.commit()) {
        graphcore::showError(L"Error: File / Directory already exists and could not delete.");
        return 0;
    }
    // A failed patch leaves the file as GDI+ wrote it.
    return patched;
}

// The operands are widened to int before shifting, and the cast cuts off the excess: 0x1234 gives
// 0x3412.
uint16_t swapBytes16(uint16_t value) { return uint16_t(value >> 8 | value << 8); }

uint32_t swapBytes32(uint32_t value)
{
    // The outer bytes change places by plain shifts and the inner two are masked out: 0x11223344
    // becomes 0x44332211.
    return value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}

// Returns 1 when both resolutions and the unit have been written, otherwise 0. The work goes from
// the header to the directory, then through its entries, and writing starts last.
int patchTiffResolution(const wchar_t* name, int dotsPerInch)
{
    if (!name)
        return 0;
    TiffFile file(name);
    if (!file.opened() || file.length() < shortestPatchedTiff)
        return 0;
    // Only the header, the first directory and the rationals are read: a
    // page at 600 dpi is 100 MB of pixels.
    uint8_t header[8];
    if (!file.read(0, header, sizeof header))
        return 0;
    if (header[0] == 'I' && header[1] == 'I')
        file.bigEndian = false;
    else if (header[0] == 'M' && header[1] == 'M')
        file.bigEndian = true;
    else
        return 0;
    // Bytes 4 to 7 of the header hold the file offset of the first directory. The value is widened
    // to 64 bits so that the sums below cannot overflow.
    const LONGLONG directory = file.order32(read32(header + 4));
    if (!(file.length() > directory + 2))
        return 0;
    uint8_t countBytes[2];
    if (!file.read(directory, countBytes, 2))
        return 0;
    const uint16_t count = file.order16(read16(countBytes));
    // Only whole entries within the file are read.
    const LONGLONG room = (file.length() - directory - 2) / LONGLONG(entrySize);
    // The stated count is not relied on: in a file of 1000 bytes with the directory at 900, 98
    // bytes remain after the count, so at most 8 entries are read even if it says 14.
    const size_t entries = size_t(std::min<LONGLONG>(count, room));
    if (entries == 0)
        return 0;
    std::vector<uint8_t> table(entries * entrySize);
    if (!file.read(directory + 2, table.data(), DWORD(table.size())))
        return 0;

    // The changes are collected first and written after the whole table has been read, so a
    // directory lacking one of the three tags leaves the file untouched.
    std::vector<TiffPatch> patches;
    bool xFound = false, yFound = false, unitFound = false;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = table.data() + i * entrySize;
        const uint16_t tag = file.order16(read16(entry));
        if (tag == tagXResolution || tag == tagYResolution) {
            // A resolution is an 8-byte fraction, too long for the entry, so the entry holds its
            // offset. If it would reach past the end of the file the entry is skipped, and its tag
            // then counts as not found.
            const LONGLONG offset = file.order32(read32(entry + 8));
            if (offset + 8 > file.length())
                continue;
            TiffPatch patch{offset, {}, 8};
            // The resolution is written as dotsPerInch over 1. At 300 a little-endian file gets 2C
            // 01 00 00 01 00 00 00, a big-endian one 00 00 01 2C 00 00 00 01.
            const uint32_t numerator = file.order32(uint32_t(dotsPerInch)), denominator = file.order32(1);
            memcpy(patch.bytes, &numerator, 4);
            memcpy(patch.bytes + 4, &denominator, 4);
            patches.push_back(patch);
            (tag == tagXResolution ? xFound : yFound) = true;
        } else if (tag == tagResolutionUnit) {
            // The unit is a 2-byte value that fits into the entry itself, at byte 8. With the
            // directory at 8, entry 3 puts it at 8 + 2 + 36 + 8 = 54.
            TiffPatch patch{directory + 2 + LONGLONG(i * entrySize) + 8, {}, 2};
            const uint16_t unit = file.order16(unitInch);
            memcpy(patch.bytes, &unit, 2);
            patches.push_back(patch);
            unitFound = true;
        }
    }
    if (!xFound || !yFound || !unitFound)
        return 0;
    for (const TiffPatch& patch : patches)
        if (!file.write(patch.offset, patch.bytes, patch.count))
            return 0;
    return 1;
}

}  // namespace tavlin

using namespace tavlin;

// Returns 1 once the picture is on the clipboard. With quality 0 this call opens the dialog and
// returns 0, even if a later copy succeeds.
int copyGraph(INT_PTR graph, int quality)
try {
    // The guard is handed to findGraph and held to the end of the call, while the record is in
    // use.
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    // Preset 0 asks through the quality dialog, whose Okay copies again with the choice.
    if (record && quality == 0)
        showGraphQualityDialog(*record, graphCommandIds[COMMAND_COPY]);
    if (!record || quality < 1 || quality > 3)
        return 0;
    HWND owner = nullptr;
    // Rendering is finished before the clipboard is opened, so other programs are not shut out of
    // it in the meantime. The owner is the graph's root window, noted before the container was
    // detached.
    HBITMAP picture = renderRestored(*record, quality, &owner);
    if (!picture)
        return 0;
    // The clipboard needs an owner window for SetClipboardData to hold.
    if (!OpenClipboard(owner)) {
        DeleteObject(picture);
        return 0;
    }
    // Drops the old contents and makes the window given to OpenClipboard the clipboard's owner,
    // which has to happen before data is set.
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_BITMAP, picture) != nullptr;
    CloseClipboard();
    // The system owns the bitmap once it is on the clipboard.
    if (!placed)
        DeleteObject(picture);
    return placed ? 1 : 0;
} TAVLIN_EXPORT_GUARD(0)

int printGraph(INT_PTR graph, int quality)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    // Preset 0 asks through the quality dialog, whose Okay prints again with the choice.
    if (record && quality == 0)
        showGraphQualityDialog(*record, graphCommandIds[COMMAND_PRINT]);
    if (!record || quality < 1 || quality > 3)
        return 0;
    // The printer is asked for before anything is rendered, so a cancelled dialog costs no
    // off-screen page and leaves the graph where it is.
    std::unique_ptr<GraphPrintTarget> printer = graphPrintTargetMaker(GetAncestor(record->containerWindow, GA_ROOT));
    if (!printer)
        return 0;
    // Declared after the printer, so it is destroyed first and ends the job while the printer's DC
    // still exists.
    PrintJob job(*printer);
    if (!job.start(L"Graph: " + record->title)) {
        graphcore::showError((L"Error: Cannot print Graph: " + record->title + L" print job!").c_str());
        return 0;
    }
    // Comes after the job has started, so a refused job saves the rendering. If no picture
    // results, the job is still ended by its destructor, and 0 is returned without a message.
    HBITMAP picture = renderRestored(*record, quality);
    // The wait cursor stays until the page has been sent.
    SetCursor(graphWaitCursor);
    int result = 0;
    if (picture && drawOnPage(*printer, picture))
        result = 1;
    else if (picture)
        graphcore::showError(L"Error: Cannot draw to printer!");
    if (picture)
        DeleteObject(picture);
    SetCursor(graphArrowCursor);
    return result;
} TAVLIN_EXPORT_GUARD(0)

int saveGraphAsTiff(INT_PTR graph, const wchar_t* fileName, int quality)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    // Preset 0 asks through the quality dialog, whose Okay saves again with the choice.
    if (record && quality == 0)
        showGraphQualityDialog(*record, graphCommandIds[COMMAND_SAVE]);
    if (!record || quality < 1 || quality > 3)
        return 0;
    // A null name and an empty one are treated alike: both bring up the save dialog.
    std::wstring name = fileName ? fileName : L"";
    if (name.empty())
        name = graphSaveDialog(GetAncestor(record->containerWindow, GA_ROOT));
    if (name.empty())
        return 0;
    // Done after the dialog, so typed names and names passed in get the same treatment.
    name = withTiffExtension(name);
    HBITMAP picture = renderRestored(*record, quality);
    if (!picture)
        return 0;
    // The resolution is looked up by the requested quality and not through currentPreset, because
    // renderRestored has already set the current quality back to 1: preset 2 must be written as
    // 300 dots per inch, not 96.
    const int result = writeGraphTiff(picture, name, graphQualityPresets[quality].dotsPerInch);
    DeleteObject(picture);
    return result;
} TAVLIN_EXPORT_GUARD(0)
