// Zip packs on libarchive: a seekable reader that unpacks entries into
// memory, and a writer that adds entries from files and from memory (deflate
// at the default level, non-ASCII names as UTF-8 with the zip UTF-8 flag).
// Shared by skin files and rebar layouts.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct archive;

namespace tavlin {

// No entry larger than this is unpacked or packed.
constexpr size_t zipMaxEntryBytes = 64u << 20;

struct ZipEntryInfo {
    // As stored; libarchive turns "\" into "/" in names of packs made on
    // MS-DOS-like systems that use no "/".
    std::wstring name;
    int64_t size = 0;   // the uncompressed size the pack states
};

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens a pack file; false when it cannot be opened or is no readable zip
    // archive (the reader uses the central directory, so a truncated pack fails).
    bool open(const std::wstring& path);
    // The same with the whole pack read into memory first (at most maxBytes),
    // for a reader that unpacks many entries: later reads touch no file.
    bool openInMemory(const std::wstring& path, size_t maxBytes = zipMaxEntryBytes);
    void close();

    // The regular-file entries in pack order.
    std::vector<ZipEntryInfo> entries();

    enum class Result { Unpacked, NotFound, Unreadable };
    // Unpacks the first regular-file entry whose name satisfies match. An
    // entry stated larger than maxBytes, or whose data does not come to
    // exactly its stated size, is Unreadable. name receives the entry's name.
    Result unpackFirst(const std::function<bool(const std::wstring&)>& match, std::vector<uint8_t>& bytes,
                       size_t maxBytes = zipMaxEntryBytes, std::wstring* name = nullptr);
    // The same for the entry of exactly this name.
    Result unpack(const std::wstring& entryName, std::vector<uint8_t>& bytes, size_t maxBytes = zipMaxEntryBytes);
    // Unpacks every regular-file entry in pack order in one pass, handing each
    // to visit with its name and result as unpackFirst gives them (visit may
    // take the bytes); visit returns false to stop. True when every entry was
    // visited.
    bool unpackAll(const std::function<bool(const std::wstring&, Result, std::vector<uint8_t>&)>& visit,
                   size_t maxBytes = zipMaxEntryBytes);

    // What libarchive's callbacks read from.
    struct Source {
        HANDLE file = INVALID_HANDLE_VALUE;
        std::vector<uint8_t> buffer;
        // The pack's bytes when read into memory, and the read position in them.
        bool inMemory = false;
        std::vector<uint8_t> memory;
        int64_t position = 0;
    };

private:
    struct archive* begin();
    // Whether the opened source reads as a zip archive; closed when not.
    bool readsAsArchive();
    Source source;
};

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or truncates) the pack file.
    bool create(const std::wstring& path);
    bool addMemory(const std::wstring& entryName, const void* data, size_t size);
    // Adds a whole file (at most zipMaxEntryBytes); false when it cannot be read.
    bool addFile(const std::wstring& entryName, const std::wstring& sourcePath);
    // Writes the central directory and closes the file; true when every
    // write succeeded. Further adds fail.
    bool close();
    const std::vector<std::wstring>& entryNames() const { return names; }

private:
    struct archive* writer = nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool failed = false;
    std::vector<std::wstring> names;
};

// A whole file read into memory; false when it cannot be opened or read, or
// is larger than maxBytes.
bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes, size_t maxBytes);
// Writes bytes to a new file (replacing one); false on any failure.
bool writeWholeFile(const std::wstring& path, const void* data, size_t size);

}  // namespace tavlin
