// Zip packs on libarchive: the seekable reader over a file handle, the writer,
// and whole-file helpers.
//
// Sections: whole files, reader, writer.
#include "zip_pack.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <ctime>

namespace tavlin {

// ---- Whole files ------------------------------------------------------------------

bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // The size is checked against maxBytes before any memory is reserved, so an oversized file
    // fails without being read.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= maxBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t done = 0;
        // An empty file skips the loop and succeeds with no bytes.
        while (ok && done < bytes.size()) {
            DWORD read = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            // A read of 0 bytes before the expected size means the file became shorter meanwhile.
            // It counts as a failure, and without that test the loop would not end.
            ok = ReadFile(file, bytes.data() + done, chunk, &read, nullptr) && read > 0;
            done += read;
        }
    }
    CloseHandle(file);
    if (!ok)
        bytes.clear();
    return ok;
}

bool writeWholeFile(const std::wstring& path, const void* data, size_t size)
{
    // CREATE_ALWAYS empties an existing file straight away, so a failure further on leaves the
    // path with partial content and not the old one.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 20));
        ok = WriteFile(file, static_cast<const uint8_t*>(data) + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    // The handle is closed whether or not the writes worked, and a failing close also turns the
    // result to false.
    if (!CloseHandle(file))
        ok = false;
    return ok;
}

// ---- Reader -------------------------------------------------------------------------

namespace {

using ReadSource = ZipReader::Source;

// Supplies libarchive with the next block. A length of 0 means the end of the data and -1 an
// error. The block must stay valid until the next call, which the source's own memory and buffer
// provide.
la_ssize_t readCallback(struct archive*, void* data, const void** block)
{
    ReadSource& source = *static_cast<ReadSource*>(data);
    if (source.inMemory) {
        const int64_t size = static_cast<int64_t>(source.memory.size());
        // A seek may have left the position beyond the end. Clamping it makes such a read return 0
        // bytes and keeps the block pointer inside the memory.
        const int64_t start = std::min(std::max<int64_t>(source.position, 0), size);
        // Blocks are no larger than the buffer even though nothing is copied into it: of 100,000
        // bytes, the first call hands out 65,536 and the second 34,464.
        const int64_t length = std::min<int64_t>(size - start, static_cast<int64_t>(source.buffer.size()));
        *block = source.memory.data() + start;
        source.position = start + length;
        return static_cast<la_ssize_t>(length);
    }
    DWORD read = 0;
    if (!ReadFile(source.file, source.buffer.data(), static_cast<DWORD>(source.buffer.size()), &read, nullptr))
        return -1;
    *block = source.buffer.data();
    return static_cast<la_ssize_t>(read);
}

la_int64_t seekCallback(struct archive*, void* data, la_int64_t offset, int whence)
{
    ReadSource& source = *static_cast<ReadSource*>(data);
    if (source.inMemory) {
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? source.position
                                                  : static_cast<int64_t>(source.memory.size());
        // Refuses a seek to before the start. From position 100 an offset of -100 is accepted and
        // -101 is not. Positions past the end are accepted and dealt with by readCallback.
        if (offset < -base)
            return ARCHIVE_FATAL;
        source.position = base + offset;
        return source.position;
    }
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(source.file, distance, &position, method))
        return ARCHIVE_FATAL;
    return position.QuadPart;
}

// Moves forward by at most the request and returns the distance really skipped. Libarchive reads
// through whatever is left, so a short answer, or 0, is valid.
la_int64_t skipCallback(struct archive* archive, void* data, la_int64_t request)
{
    ReadSource& source = *static_cast<ReadSource*>(data);
    if (source.inMemory) {
        const int64_t room = static_cast<int64_t>(source.memory.size()) - source.position;
        // With 30 bytes left a request of 50 moves 30. When the position is already past the end
        // the room is negative, and the step becomes 0.
        const la_int64_t step = request < room ? request : (room > 0 ? room : 0);
        source.position += step;
        return step;
    }
    LARGE_INTEGER here{}, zero{}, end{};
    if (!SetFilePointerEx(source.file, zero, &here, FILE_CURRENT) || !GetFileSizeEx(source.file, &end))
        return 0;
    // Windows lets a file pointer move past the end without an error, so the step is limited to
    // the bytes that exist. Otherwise a shortened file would seem to have been skipped in full.
    const la_int64_t room = end.QuadPart - here.QuadPart;
    const la_int64_t step = request < room ? request : (room > 0 ? room : 0);
    return seekCallback(archive, data, step, SEEK_CUR) < 0 ? 0 : step;
}

std::wstring entryName(struct archive_entry* entry)
{
    if (const wchar_t* wide = archive_entry_pathname_w(entry))
        return wide;
    // A name that did not convert: take it as UTF-8.
    const char* utf8 = archive_entry_pathname_utf8(entry);
    if (!utf8)
        utf8 = archive_entry_pathname(entry);
    if (!utf8)
        return std::wstring();
    // With a length of -1 the count includes the terminating null, which the pop_back below
    // removes again. A conversion that fails gives an empty name.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring result(needed > 0 ? static_cast<size_t>(needed) : 0, L'\0');
    if (needed > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, result.data(), needed);
    if (!result.empty())
        result.pop_back();
    return result;
}

}  // namespace

ZipReader::~ZipReader() { close(); }

// Returns the source to its unopened state and may be called repeatedly. Both open methods call it
// first, so a reader can be used for one pack after another.
void ZipReader::close()
{
    if (source.file != INVALID_HANDLE_VALUE)
        CloseHandle(source.file);
    source.file = INVALID_HANDLE_VALUE;
    source.inMemory = false;
    source.memory.clear();
    source.position = 0;
}

bool ZipReader::open(const std::wstring& path)
{
    close();
    // Sharing is left fully open, so others can write, rename or delete the pack while this handle
    // is held.
    source.file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source.file == INVALID_HANDLE_VALUE)
        return false;
    return readsAsArchive();
}

bool ZipReader::openInMemory(const std::wstring& path, size_t maxBytes)
{
    close();
    // The whole pack is copied and its file closed again, so later reads do not depend on what
    // happens to the file on disk.
    if (!readWholeFile(path, source.memory, maxBytes))
        return false;
    source.inMemory = true;
    return readsAsArchive();
}

bool ZipReader::readsAsArchive()
{
    // The buffer must have its size before begin() runs: readCallback takes its block length from
    // it, and a size of 0 would look like the end of the data.
    source.buffer.resize(64 * 1024);
    // A trial opening. It accepts the pack if libarchive recognises its format, without looking at
    // the data of the entries; a failure closes the source again.
    struct archive* archive = begin();
    if (!archive) {
        close();
        return false;
    }
    archive_read_free(archive);
    return true;
}

// Starts a new pass from the first byte and returns an archive the caller must free. Each pass
// uses the same position or file pointer, so two must not overlap; a callback given to unpackFirst
// or unpackAll must not call back into the same reader.
struct archive* ZipReader::begin()
{
    if (source.inMemory) {
        source.position = 0;
    } else {
        if (source.file == INVALID_HANDLE_VALUE)
            return nullptr;
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(source.file, zero, nullptr, FILE_BEGIN))
            return nullptr;
    }
    struct archive* archive = archive_read_new();
    if (!archive)
        return nullptr;
    // Just the seekable zip reader is registered, so other archive formats are refused. It finds
    // entries through the directory at the end of the pack, which is why the seek callback is
    // needed.
    archive_read_support_format_zip_seekable(archive);
    archive_read_set_read_callback(archive, readCallback);
    archive_read_set_seek_callback(archive, seekCallback);
    archive_read_set_skip_callback(archive, skipCallback);
    // Libarchive keeps this address, so the reader must stay where it is until the archive is
    // freed.
    archive_read_set_callback_data(archive, &source);
    if (archive_read_open1(archive) != ARCHIVE_OK) {
        archive_read_free(archive);
        return nullptr;
    }
    return archive;
}

std::vector<ZipEntryInfo> ZipReader::entries()
{
    std::vector<ZipEntryInfo> found;
    struct archive* archive = begin();
    if (!archive)
        return found;
    struct archive_entry* entry = nullptr;
    int status;
    // A warning (a name that did not convert, sizes that disagree) still
    // names an entry; the data of such an entry is checked when unpacked.
    while ((status = archive_read_next_header(archive, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN)
        if (archive_entry_filetype(entry) == AE_IFREG)
            found.push_back({entryName(entry), archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1});
    archive_read_free(archive);
    return found;
}

namespace {

// The data of the entry whose header was just read. The stated size is
// trusted only up to the cap, and only when the data comes to exactly that size.
ZipReader::Result readEntryData(struct archive* archive, struct archive_entry* entry, size_t maxBytes,
                                std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (!archive_entry_size_is_set(entry))
        return ZipReader::Result::Unreadable;
    const int64_t stated = archive_entry_size(entry);
    if (stated < 0 || static_cast<uint64_t>(stated) > maxBytes)
        return ZipReader::Result::Unreadable;
    // The full size is reserved at once, which is acceptable because maxBytes has already bounded
    // it.
    bytes.resize(static_cast<size_t>(stated));
    size_t done = 0;
    while (done < bytes.size()) {
        const la_ssize_t got = archive_read_data(archive, bytes.data() + done, bytes.size() - done);
        // Data that ends early is treated like an error, and the bytes read so far are dropped, so
        // the caller gets the whole entry or nothing.
        if (got <= 0) {
            bytes.clear();
            return ZipReader::Result::Unreadable;
        }
        done += static_cast<size_t>(got);
    }
    uint8_t extra;
    // Asks for one byte beyond the stated size. 0 confirms the end; a positive count means there
    // is more data than stated, and a negative one is an error reported by libarchive. An entry of
    // size 0 goes through this check alone.
    if (archive_read_data(archive, &extra, 1) != 0) {
        bytes.clear();
        return ZipReader::Result::Unreadable;
    }
    return ZipReader::Result::Unpacked;
}

}  // namespace

ZipReader::Result ZipReader::unpackFirst(const std::function<bool(const std::wstring&)>& match,
                                         std::vector<uint8_t>& bytes, size_t maxBytes, std::wstring* name)
{
    bytes.clear();
    struct archive* archive = begin();
    if (!archive)
        return Result::Unreadable;
    Result result = Result::NotFound;
    struct archive_entry* entry = nullptr;
    int status;
    // The search stops at the first regular file that matches. With duplicate names the later ones
    // are not tried, even if the first cannot be unpacked.
    while ((status = archive_read_next_header(archive, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const std::wstring thisName = entryName(entry);
        if (!match(thisName))
            continue;
        // Set before the data is read, so the caller learns which entry matched even when the
        // result is Unreadable. Without a match the caller's string is not touched.
        if (name)
            *name = thisName;
        result = readEntryData(archive, entry, maxBytes, bytes);
        break;
    }
    archive_read_free(archive);
    return result;
}

bool ZipReader::unpackAll(const std::function<bool(const std::wstring&, Result, std::vector<uint8_t>&)>& visit,
                          size_t maxBytes)
{
    struct archive* archive = begin();
    if (!archive)
        return false;
    struct archive_entry* entry = nullptr;
    int status;
    bool whole = true;
    // One buffer serves all entries. The visitor gets it as a changeable reference and may move
    // the contents out, since readEntryData clears and resizes it for each entry.
    std::vector<uint8_t> bytes;
    while ((status = archive_read_next_header(archive, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const std::wstring thisName = entryName(entry);
        const Result result = readEntryData(archive, entry, maxBytes, bytes);
        // An entry that could not be unpacked is still shown to the visitor, with empty bytes and
        // its result. The visitor decides whether to go on; returning false ends the walk.
        if (!visit(thisName, result, bytes)) {
            whole = false;
            break;
        }
    }
    archive_read_free(archive);
    return whole;
}

ZipReader::Result ZipReader::unpack(const std::wstring& wanted, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    // The name must match exactly, including case and the kind of slash.
    return unpackFirst([&](const std::wstring& name) { return name == wanted; }, bytes, maxBytes);
}

// ---- Writer -------------------------------------------------------------------------

namespace {

// Libarchive hands over finished output here, with the file handle itself as the callback data.
// The whole block is written before returning, and a write that makes no progress is an error,
// since the loop would otherwise not end.
la_ssize_t writeCallback(struct archive*, void* data, const void* block, size_t length)
{
    HANDLE file = static_cast<HANDLE>(data);
    size_t done = 0;
    while (done < length) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 20));
        if (!WriteFile(file, static_cast<const uint8_t*>(block) + done, chunk, &written, nullptr) || written == 0)
            return -1;
        done += written;
    }
    return static_cast<la_ssize_t>(length);
}

}  // namespace

ZipWriter::~ZipWriter()
{
    // The order matters: freeing an archive that is still open also closes it, which can write
    // through writeCallback, so the file handle must still be valid at that point.
    if (writer)
        archive_write_free(writer);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

bool ZipWriter::create(const std::wstring& path)
{
    // Refuses a second call while a pack is in progress, which would otherwise lose the open
    // handle and writer.
    if (writer || file != INVALID_HANDLE_VALUE)
        return false;
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    writer = archive_write_new();
    // Deflate is the compression and names are stored as UTF-8. The last-block setting of 1 stops
    // libarchive from padding the end of the file to a full block.
    if (!writer || archive_write_set_format_zip(writer) != ARCHIVE_OK ||
        archive_write_set_format_option(writer, "zip", "compression", "deflate") != ARCHIVE_OK ||
        archive_write_set_format_option(writer, "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(writer, 1) != ARCHIVE_OK ||
        archive_write_open(writer, file, nullptr, writeCallback, nullptr) != ARCHIVE_OK) {
        // The file and writer are kept for close() or the destructor to release, and the flag
        // makes addMemory refuse in the meantime.
        failed = true;
        return false;
    }
    return true;
}

bool ZipWriter::addMemory(const std::wstring& entryName, const void* data, size_t size)
{
    // These refusals happen before anything is written, so an entry that is too large does not
    // spoil the pack and others can still be added.
    if (!writer || failed || size > zipMaxEntryBytes)
        return false;
    struct archive_entry* entry = archive_entry_new();
    if (!entry)
        return false;
    archive_entry_copy_pathname_w(entry, entryName.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size has to be set before the header is written, and the loop below then supplies
    // exactly that many bytes.
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry, std::time(nullptr), 0);
    // Anything short of ARCHIVE_OK counts as a failure, warnings included, so an entry whose
    // header libarchive had doubts about is not kept.
    bool ok = archive_write_header(writer, entry) == ARCHIVE_OK;
    archive_entry_free(entry);
    size_t done = 0;
    while (ok && done < size) {
        const la_ssize_t written = archive_write_data(writer, static_cast<const uint8_t*>(data) + done, size - done);
        // Libarchive may take less than it was offered, so the loop continues from where it
        // stopped. 0 is treated as a failure because it would repeat forever.
        ok = written > 0;
        if (ok)
            done += static_cast<size_t>(written);
    }
    if (ok)
        ok = archive_write_finish_entry(writer) == ARCHIVE_OK;
    if (!ok) {
        failed = true;  // a half-written entry spoils the pack
        return false;
    }
    // Recorded last, so the list holds just the entries that were finished.
    names.push_back(entryName);
    return true;
}

bool ZipWriter::addFile(const std::wstring& entryName, const std::wstring& sourcePath)
{
    std::vector<uint8_t> bytes;
    // The source is read completely before the pack is touched, so a missing or oversized file
    // returns false and leaves the pack usable.
    if (!readWholeFile(sourcePath, bytes, zipMaxEntryBytes))
        return false;
    return addMemory(entryName, bytes.data(), bytes.size());
}

// Finishes the pack and reports whether it is complete; callers need this result, because the
// destructor releases the same resources without reporting errors. A second call returns false, as
// there is no writer any more.
bool ZipWriter::close()
{
    bool ok = writer && !failed;
    if (writer) {
        // Closing writes the zip directory at the end of the file, so it has to come before the
        // handle is closed. It runs even after a failed entry, but the result then stays false.
        if (archive_write_close(writer) != ARCHIVE_OK)
            ok = false;
        archive_write_free(writer);
        writer = nullptr;
    }
    if (file != INVALID_HANDLE_VALUE) {
        if (!CloseHandle(file))
            ok = false;
        file = INVALID_HANDLE_VALUE;
    }
    failed = true;
    return ok;
}

}  // namespace tavlin
