/*
 * Runs fuzz targets over inputs that follow from a seed and a number alone, so an input can be
 * made again in another process. The parent side starts this same program as a child for each
 * batch and watches a shared report for progress. The child runs the inputs, compares handle
 * counts after each one, and ends with an exit code that tells what went wrong. The parent then
 * makes the guilty input again, keeps it in a file and goes on with the next number. Targets must
 * be registered before either side looks them up by name.
 */
#include "fuzz_driver.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace tavlin::test::fuzz {

namespace {

// ---- Mutations ----------------------------------------------------------------------

// Sizes and signs where readers go wrong: zero, one, the ends of the signed
// and unsigned ranges, and powers of two near image and buffer limits.
constexpr uint32_t boundaryValues[] = {0,      1,          2,          0x7F,       0x80,      0xFF,
                                       0x100,  0x3FFF,     0x4000,     0x7FFF,     0x8000,    0xFFFF,
                                       0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x40000000};

// Count comes last, so its value is the number of real mutations and serves as the bound of the
// random choice in applyOne.
enum class Mutation {
    FlipBit,
    SetByte,
    InsertBytes,
    InsertRun,
    DeleteRange,
    DuplicateChunk,
    Splice,
    BoundaryInteger,
    DictionaryInsert,
    DictionaryOverwrite,
    Truncate,
    MarkupElement,
    Count
};

// The span of one element or tag, "<...>" up to its matching close when there is one.
bool markupSpan(const Bytes& input, Random& random, size_t& begin, size_t& end)
{
    // A span starts at a randomly chosen '<', which may also belong to a closing tag or a comment.
    // The result is false when there is no '<', or no '>' after the chosen one.
    std::vector<size_t> opens;
    for (size_t i = 0; i < input.size(); ++i)
        if (input[i] == '<')
            opens.push_back(i);
    if (opens.empty())
        return false;
    begin = random.pick(opens);
    const auto close = std::find(input.begin() + static_cast<ptrdiff_t>(begin), input.end(), '>');
    if (close == input.end())
        return false;
    // One past the '>', so that begin and end form a half-open range.
    end = static_cast<size_t>(close - input.begin()) + 1;
    // An opening tag: take the element up to its closing tag when one follows.
    if (begin + 1 < input.size() && input[begin + 1] != '/' && input[end - 2] != '/') {
        // The name ends at a space, '>' or '/', so <a x='1'> gives a and the search below looks
        // for </a>.
        size_t nameEnd = begin + 1;
        while (nameEnd < end && input[nameEnd] != ' ' && input[nameEnd] != '>' && input[nameEnd] != '/')
            ++nameEnd;
        std::string closing = "</" + std::string(input.begin() + static_cast<ptrdiff_t>(begin) + 1,
                                                 input.begin() + static_cast<ptrdiff_t>(nameEnd)) + ">";
        // This takes the first closing tag of that name without counting nested ones. In
        // <a><a></a></a> a span from 0 has its tag end at 3, finds </a> at 6 and ends at 10, so
        // moving or removing it leaves an unbalanced tree, which is also a useful input.
        const auto found = std::search(input.begin() + static_cast<ptrdiff_t>(end), input.end(), closing.begin(),
                                       closing.end());
        if (found != input.end())
            end = static_cast<size_t>(found - input.begin()) + closing.size();
    }
    return true;
}

// Makes one random edit in place. An edit that needs bytes, markup or a dictionary that is not
// there leaves the data unchanged, so a round may do nothing.
void applyOne(Bytes& data, const Corpus& corpus, Random& random)
{
    // The size from before the edit. Code that runs after an erase or a resize has to ask
    // data.size() again.
    const auto size = static_cast<uint32_t>(data.size());
    // at() gives the index of an existing byte and needs size above 0. at(1) may also give size
    // itself, which is a valid place to insert, even into empty data.
    auto at = [&](uint32_t extra = 0) { return random.below(size + extra); };
    switch (static_cast<Mutation>(random.below(static_cast<uint32_t>(Mutation::Count)))) {
    case Mutation::FlipBit:
        if (size)
            data[at()] ^= static_cast<uint8_t>(1u << random.below(8));
        break;
    case Mutation::SetByte:
        if (size)
            data[at()] = static_cast<uint8_t>(random.next());
        break;
    case Mutation::InsertBytes: {
        const uint32_t position = at(1), length = 1 + random.below(8);
        for (uint32_t i = 0; i < length; ++i)
            data.insert(data.begin() + position, static_cast<uint8_t>(random.next()));
        break;
    }
    case Mutation::InsertRun: {
        // The run repeats a byte already in the data or a fresh one. With empty data only the
        // fresh one is possible.
        const uint8_t value = size && random.oneIn(2) ? data[at()] : static_cast<uint8_t>(random.next());
        data.insert(data.begin() + at(1), 1 + random.below(random.oneIn(8) ? 1024 : 64), value);
        break;
    }
    case Mutation::DeleteRange:
        if (size) {
            // The length is cut to what is left after position: with 10 bytes and position 8 at
            // most 2 are removed.
            const uint32_t position = at(), length = std::min(size - position, 1 + random.below(16));
            data.erase(data.begin() + position, data.begin() + position + length);
        }
        break;
    case Mutation::DuplicateChunk:
        if (size) {
            const uint32_t position = at(), length = std::min(size - position, 1 + random.below(64));
            // The chunk is copied first because a vector must not insert a range of its own
            // elements; the insertion may move them.
            const Bytes chunk(data.begin() + position, data.begin() + position + length);
            data.insert(data.begin() + at(1), chunk.begin(), chunk.end());
        }
        break;
    case Mutation::Splice: {
        // This input's head on another seed's tail.
        const Bytes& other = random.pick(corpus.seeds);
        const uint32_t head = at(1);
        // The tail may start at the very end of the other seed. Nothing is appended then, and the
        // edit only shortens the data.
        const auto tail = random.below(static_cast<uint32_t>(other.size()) + 1);
        data.resize(head);
        data.insert(data.end(), other.begin() + tail, other.end());
        break;
    }
    case Mutation::BoundaryInteger: {
        // 1, 2 or 4 bytes. A value wider than that loses its high bytes when it is written below.
        const uint32_t width = 1u << random.below(3);
        if (size < width)
            break;
        uint32_t value = boundaryValues[random.below(std::size(boundaryValues))];
        // Adds -1, 0 or 1. The arithmetic is unsigned and wraps, so 0 can become 0xFFFFFFFF and
        // 0xFFFFFFFF can become 0.
        if (random.oneIn(4))
            value += random.below(3) - 1;
        // The last position still leaves room for the whole integer: 10 bytes and width 4 give 0
        // to 6.
        const uint32_t position = random.below(size - width + 1);
        const bool bigEndian = random.oneIn(2);
        for (uint32_t i = 0; i < width; ++i) {
            // For 0x8000 in two bytes, big-endian order shifts by 8 and then 0 and writes 80 00;
            // the other order writes 00 80.
            const uint32_t shift = 8 * (bigEndian ? width - 1 - i : i);
            data[position + i] = static_cast<uint8_t>(value >> shift);
        }
        break;
    }
    case Mutation::DictionaryInsert:
    case Mutation::DictionaryOverwrite: {
        if (corpus.dictionary.empty())
            break;
        const std::string& token = random.pick(corpus.dictionary);
        const uint32_t position = at(1);
        // Both dictionary mutations come here, and this coin toss, not the enumerator, decides
        // between overwriting and inserting. A token that would run past the end is inserted.
        if (random.oneIn(2) && position + token.size() <= size)
            std::copy(token.begin(), token.end(), data.begin() + position);
        else
            data.insert(data.begin() + position, token.begin(), token.end());
        break;
    }
    case Mutation::Truncate:
        // at() is below size, so at least one byte goes and the result may be empty.
        if (size)
            data.resize(at());
        break;
    case Mutation::MarkupElement: {
        size_t begin = 0, end = 0;
        if (!markupSpan(data, random, begin, end))
            break;
        // A copy, since the erasing and inserting below would move the bytes it is taken from.
        const Bytes element(data.begin() + static_cast<ptrdiff_t>(begin), data.begin() + static_cast<ptrdiff_t>(end));
        switch (random.below(3)) {
        case 0:  // duplicated in place, sometimes many times (deep or wide trees)
            // Each insertion may move the buffer, so the iterator is made anew from the offset
            // every time.
            for (uint32_t copies = random.oneIn(8) ? 50 : 1; copies; --copies)
                data.insert(data.begin() + static_cast<ptrdiff_t>(end), element.begin(), element.end());
            break;
        case 1:
            data.erase(data.begin() + static_cast<ptrdiff_t>(begin), data.begin() + static_cast<ptrdiff_t>(end));
            break;
        default:  // moved elsewhere
            data.erase(data.begin() + static_cast<ptrdiff_t>(begin), data.begin() + static_cast<ptrdiff_t>(end));
            // The new place is drawn from the size after the erase; the old size could point past
            // the end.
            data.insert(data.begin() + random.below(static_cast<uint32_t>(data.size()) + 1), element.begin(),
                        element.end());
            break;
        }
        break;
    }
    // Not drawn, because below(Count) stays under it.
    case Mutation::Count:
        break;
    }
}

// ---- Targets and inputs ---------------------------------------------------------------

std::vector<Target>& targets()
{
    // Built on first use, so a registration that runs while static objects are still being
    // initialised finds the list ready.
    static std::vector<Target> all;
    return all;
}

const Target* findTarget(const std::string& name)
{
    // The pointer refers into the list and holds only until another target is registered, which
    // may move the elements.
    for (const Target& target : targets())
        if (target.name == name)
            return &target;
    return nullptr;
}

const Corpus& corpusOf(const Target& target)
{
    // The corpus is made once per process and target name. A map does not move its elements, so
    // the reference stays good when other corpora are added.
    static std::map<std::string, Corpus> made;
    auto found = made.find(target.name);
    if (found == made.end())
        found = made.emplace(target.name, target.makeCorpus()).first;
    return found->second;
}

// Depends on nothing but seed and index, so input 500 can be made without making the 499 before
// it. The arithmetic wraps at 64 bits.
uint64_t inputSeed(uint64_t seed, uint32_t index) { return seed * 0x9E3779B97F4A7C15ull + index; }
// The generator of a run's other arguments, apart from the input's own.
uint64_t argumentSeed(uint64_t seed, uint32_t index) { return inputSeed(seed, index) ^ 0xA5A5A5A55A5A5A5Aull; }

// Uses the target's own generator when it has one, otherwise mutates a random seed of the corpus.
// The same target, seed and index must give the same bytes in parent and child, so nothing else
// may influence the result.
Bytes makeInput(const Target& target, uint64_t seed, uint32_t index)
{
    const Corpus& corpus = corpusOf(target);
    Random random(inputSeed(seed, index));
    Bytes input = target.makeInput ? target.makeInput(corpus, random) : mutate(random.pick(corpus.seeds), corpus, random);
    // mutate keeps to the limit itself; this holds a target's own generator to it too.
    if (input.size() > corpus.maxSize)
        input.resize(corpus.maxSize);
    return input;
}

// ---- Handle counts ------------------------------------------------------------------

struct HandleCounts {
    size_t gdiObjects = 0;
    DWORD userObjects = 0;
    DWORD kernelHandles = 0;
};

// The enumerations hand over windows of all processes, so the owner is checked first. The LPARAM
// carries the address of the DWORD counter, and TRUE keeps the enumeration going.
BOOL CALLBACK countWindow(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<DWORD*>(count);
        EnumChildWindows(window, countWindow, count);
    }
    return TRUE;
}

// Where GetGuiResources reports nothing (Wine), the windows of this process,
// message-only ones too. Icons are not counted there: the targets check the
// icons they free are gone.
DWORD liveUserObjects()
{
    // Zero is taken as no report, and the windows are counted by hand.
    if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))
        return count;
    DWORD count = 0;
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&count));
    // EnumWindows leaves out message-only windows. Each call goes on after the window found last,
    // and null starts and ends the walk.
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));)
        countWindow(window, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Where GetProcessHandleCount reports nothing (Wine), the handles open below
// the lowest free handle value, which is the value a new handle gets: Wine
// hands out the lowest free value, so a leaked handle fills it and the count
// grows, and an input that closes what it opened leaves it as it was. (The
// system's handle list, asked for after each input, walks every handle of
// every process of the session in the wineserver, and crashed it now and then
// under the parallel test run.)
DWORD liveKernelHandles()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count)
        return count;
    // The probe is closed again at once; only its value matters.
    HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!probe)
        return 0;
    const auto value = reinterpret_cast<uintptr_t>(probe);
    CloseHandle(probe);
    // Handle values are multiples of 4 starting at 4, so a probe of 0x40 is the 16th slot and
    // means 15 handles below it.
    return static_cast<DWORD>(value / 4 - 1);
}

HandleCounts handleCounts()
{
    HandleCounts counts;
    counts.gdiObjects = liveGdiObjects();
    counts.userObjects = liveUserObjects();
    counts.kernelHandles = liveKernelHandles();
    return counts;
}

// True when any count is above the earlier one.
bool grew(const HandleCounts& now, const HandleCounts& earlier)
{
    return now.gdiObjects > earlier.gdiObjects || now.userObjects > earlier.userObjects ||
           now.kernelHandles > earlier.kernelHandles;
}

std::string describe(const HandleCounts& counts)
{
    char text[128];
    std::snprintf(text, sizeof text, "%zu GDI objects, %lu user objects, %lu kernel handles", counts.gdiObjects,
                  static_cast<unsigned long>(counts.userObjects), static_cast<unsigned long>(counts.kernelHandles));
    return text;
}

// ---- The child's report ---------------------------------------------------------------

// Shared with the parent through a named file mapping: the input running and,
// for a fault the child noticed itself, what it was.
struct ChildReport {
    volatile LONG started;  // set by the child once it runs
    volatile LONG current;  // number of the input running
    // ran goes up before an input runs, so an input that ends the process is counted. accepted
    // goes up only when the target returned true.
    volatile LONG ran, accepted;
    // Set by reportCrash. The parent clears the report before each child, so 0 means that no
    // exception was recorded.
    volatile LONG exceptionCode;
    volatile ULONG_PTR exceptionAddress;
    char message[512];
};

// The codes by which a child tells the parent its outcome. Any other code is reported as an input
// that ended the process.
enum ChildExit : int { ChildHeld = 0, ChildLeaked = 2, ChildFailedCheck = 4, ChildBadArguments = 64 };

// Set only in a child. While it is null, failCheck prints its message and returns instead of
// ending the process.
ChildReport* childReport = nullptr;

// Runs in the crashed process, so it only stores two values in the shared report and ends the
// process. It allocates nothing, as the heap may be damaged.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception)
{
    if (childReport && exception && exception->ExceptionRecord) {
        childReport->exceptionCode = static_cast<LONG>(exception->ExceptionRecord->ExceptionCode);
        childReport->exceptionAddress = reinterpret_cast<ULONG_PTR>(exception->ExceptionRecord->ExceptionAddress);
    }
    // The exception code becomes the exit code, which the parent prints beside the recorded one.
    TerminateProcess(GetCurrentProcess(), exception ? exception->ExceptionRecord->ExceptionCode : 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Parent and child both build the name here and must get the same result. The parent's process id
// keeps test programs that run at the same time apart.
std::wstring mappingName(DWORD parent, const std::string& target)
{
    return L"TavlinFuzz-" + std::to_wstring(parent) + L"-" + std::wstring(target.begin(), target.end());
}

std::wstring artifactFolder()
{
    std::wstring folder = TAVLIN_ARTIFACT_DIR;
    // CreateDirectoryW makes one level at a time, so the outer folder comes first. The call fails
    // when the folder exists already, which is fine here.
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\fuzz";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// For messages only: a character outside ASCII becomes '?', so the result may not work as a path.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Keeps an input as <artifacts>\fuzz\<target>-<seed>-<index>.bin; its path.
std::string keepInput(const std::string& target, uint64_t seed, uint32_t index)
{
    // The child that had the input is gone, so the input is made again from its numbers.
    const Bytes input = inputAt(target, seed, index);
    const std::wstring path = artifactFolder() + L"\\" + std::wstring(target.begin(), target.end()) + L"-" +
                              std::to_wstring(seed) + L"-" + std::to_wstring(index) + L".bin";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        CloseHandle(file);
    }
    return narrow(path);
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes readWholeFile(const char* path)
{
    Bytes bytes;
    if (FILE* file = std::fopen(path, "rb")) {
        uint8_t buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + read);
        std::fclose(file);
    }
    return bytes;
}

// Runs inputs [first, first + count) and checks the handle counts after each;
// an input after which they grew is run again, and it leaks when they grow
// once more (the first growth may be a cache filled once).
int runBatch(const Target& target, uint64_t seed, uint32_t first, uint32_t count)
{
    if (target.prepare)
        target.prepare();
    // The seeds once as they are, so that what the library makes once is made.
    for (const Bytes& input : corpusOf(target).seeds) {
        // In a child failCheck does not return, so the batch ends here with the message in the
        // report.
        if (input.empty())
            failCheck("a seed of the corpus is empty (a file of it not found?)");
        Random arguments(1);
        target.run(input, arguments);
    }
    // TAVLIN_FUZZ_TRACE=1 prints each input's time (scripts/fuzz.sh -t).
    const char* traceText = std::getenv("TAVLIN_FUZZ_TRACE");
    const bool trace = traceText && std::strcmp(traceText, "1") == 0;
    // Taken after prepare and the seeds, so what they set up for good does not count as growth.
    HandleCounts baseline = handleCounts();
    for (uint32_t index = first; index < first + count; ++index) {
        // Set before the input is made, so a crash or hang in the generator is also blamed on this
        // number. The parent's clock starts anew when this value changes.
        childReport->current = static_cast<LONG>(index);
        const Bytes input = makeInput(target, seed, index);
        Random arguments(argumentSeed(seed, index));
        InterlockedIncrement(&childReport->ran);
        const DWORD start = GetTickCount();
        if (target.run(input, arguments))
            InterlockedIncrement(&childReport->accepted);
        if (trace)
            std::printf("fuzz: %s input %u took %lu ms\n", target.name.c_str(), index,
                        static_cast<unsigned long>(GetTickCount() - start));
        HandleCounts after = handleCounts();
        if (!grew(after, baseline)) {
            baseline = after;  // fewer is no leak (a window of the system's gone, say)
            continue;
        }
        // The same generator seed as in the first run, so the second run takes the same path.
        Random again(argumentSeed(seed, index));
        target.run(input, again);
        const HandleCounts repeated = handleCounts();
        // With counts of 10 before, 11 after and 12 after the repeat, the input leaks. With 10, 11
        // and 11 it filled something once, and 11 becomes the new baseline.
        if (grew(repeated, after)) {
            std::snprintf(childReport->message, sizeof childReport->message, "handles grew from %s to %s, then %s",
                          describe(baseline).c_str(), describe(after).c_str(), describe(repeated).c_str());
            if (target.finish)
                target.finish();
            return ChildLeaked;
        }
        baseline = repeated;
    }
    if (target.finish)
        target.finish();
    return ChildHeld;
}

}  // namespace

// ---- Public functions ------------------------------------------------------------------

void failCheck(const std::string& what)
{
    // No report means that this is not a child, for example a replay. The caller goes on after the
    // message, so code behind a failed check must cope with that.
    if (!childReport) {
        std::fprintf(stderr, "fuzz: %s\n", what.c_str());
        return;
    }
    // Passed through "%s" so that a percent sign in the message is not read as a format. Longer
    // text is cut to 511 characters.
    std::snprintf(childReport->message, sizeof childReport->message, "%s", what.c_str());
    TerminateProcess(GetCurrentProcess(), ChildFailedCheck);
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::wstring wideText(const Bytes& bytes)
{
    // The text ends at the first zero byte, or at the end of the data when there is none.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    const int length = static_cast<int>(end - bytes.begin());
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (length == 0)
        return {};
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    // The first call only asks for the number of UTF-16 units; the second fills the string.
    std::wstring text(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, data, length, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, data, length, text.data(), static_cast<int>(text.size()));
    return text;
}

// One step of SplitMix64. The state moves by a fixed odd amount, so nearby starting states such as
// those of neighbouring inputs still give unrelated values. Changing a constant or a shift changes
// every input that a seed stands for, and kept numbers no longer lead to the same bytes.
uint32_t Random::next()
{
    uint64_t value = (state += 0x9E3779B97F4A7C15ull);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((value ^ (value >> 31)) >> 16);
}

// The result is below bound. A bound of 0 gives 0 and draws nothing, so the sequence does not
// advance.
uint32_t Random::below(uint32_t bound) { return bound ? next() % bound : 0; }

Bytes mutate(const Bytes& input, const Corpus& corpus, Random& random)
{
    Bytes data = input;
    // From 1 to maxRounds edits. The size is cut after each one, so repeated duplication cannot
    // build up over the rounds.
    for (uint32_t rounds = 1 + random.below(corpus.maxRounds); rounds; --rounds) {
        applyOne(data, corpus, random);
        if (data.size() > corpus.maxSize)
            data.resize(corpus.maxSize);
    }
    return data;
}

bool registerTarget(Target target)
{
    // May move the targets already in the list, so registration has to be over before pointers
    // from findTarget are in use.
    targets().push_back(std::move(target));
    return true;
}

Settings settingsFromEnvironment(uint32_t defaultCount, uint64_t defaultSeed)
{
    Settings settings;
    settings.count = defaultCount;
    settings.seed = defaultSeed;
    // An empty variable counts as not set. Base 0 takes decimal, 0x and octal notation: 0x10 is
    // 16, and 010 is 8.
    if (const char* seed = std::getenv("TAVLIN_FUZZ_SEED"); seed && *seed)
        settings.seed = std::strtoull(seed, nullptr, 0);
    if (const char* first = std::getenv("TAVLIN_FUZZ_FIRST"); first && *first)
        settings.first = static_cast<uint32_t>(std::strtoul(first, nullptr, 0));
    if (const char* count = std::getenv("TAVLIN_FUZZ_COUNT"); count && *count)
        settings.count = static_cast<uint32_t>(std::strtoul(count, nullptr, 0));
    return settings;
}

Bytes inputAt(const std::string& name, uint64_t seed, uint32_t index)
{
    const Target* target = findTarget(name);
    return target ? makeInput(*target, seed, index) : Bytes();
}

// Gives one line of text per fault, or an empty string when every input held. The numbers run from
// settings.first up to, but not including, first + count.
std::string runCampaign(const std::string& name, const Settings& settings, Tally* tally)
{
    std::vector<std::string> faults;
    if (!findTarget(name))
        return "no fuzz target " + name;
    const std::wstring mapping = mappingName(GetCurrentProcessId(), name);
    // INVALID_HANDLE_VALUE asks for shared memory without a file of its own. The section has to
    // stay open while children run, since they open it by name.
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ChildReport),
                                        mapping.c_str());
    auto* report = section ? static_cast<ChildReport*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (!report)
        return "no shared report for the child processes";
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);

    const uint32_t end = settings.first + settings.count;
    // After a fault the next child goes on from the input after it; a few
    // faults are enough to report.
    int startFailures = 0;
    // The loop has no step of its own: a batch that held adds its count, a fault moves on to the
    // number after the guilty one, and a failed start leaves first as it was.
    for (uint32_t first = settings.first; first < end && faults.size() < 5;) {
        const uint32_t count = std::min(settings.batchSize, end - first);
        // Clears what the last child left, above all started and the exception values.
        std::memset(report, 0, sizeof *report);
        // A child that fails during prepare or on the seeds has not set current yet, so its fault
        // is reported under the first number of the batch.
        report->current = static_cast<LONG>(first);
        // The order must match runChildIfAsked: target, seed, first, count, parent id. The numbers
        // are decimal there too.
        std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --fuzz-child " +
                                   std::wstring(name.begin(), name.end()) + L" " + std::to_wstring(settings.seed) +
                                   L" " + std::to_wstring(first) + L" " + std::to_wstring(count) + L" " +
                                   std::to_wstring(GetCurrentProcessId());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant.
        if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            faults.push_back("the child process could not start");
            break;
        }
        LONG watched = report->current;
        DWORD since = GetTickCount();
        bool hung = false, neverStarted = false;
        while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
            // The time limit is for one input, not the batch: each new number starts the clock
            // again. Until the child sets started, the start limit applies.
            if (report->current != watched) {
                watched = report->current;
                since = GetTickCount();
            } else if (GetTickCount() - since > (report->started ? settings.inputTimeout : settings.startTimeout)) {
                // Bounded: a process that died while Wine started it may never signal.
                TerminateProcess(process.hProcess, 0xDEAD);
                WaitForSingleObject(process.hProcess, 5000);
                neverStarted = !report->started;
                hung = !neverStarted;
                break;
            }
        }
        // Also covers a child that ended by itself before it set started.
        if (neverStarted || (!report->started && !hung)) {
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
            // The same batch again, a few times, before that counts as a fault.
            if (++startFailures <= 2)
                continue;
            faults.push_back("the child process did not start");
            break;
        }
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        // Added for children that ended with a fault as well, since their inputs up to then did
        // run.
        if (tally) {
            tally->ran += static_cast<uint32_t>(report->ran);
            tally->accepted += static_cast<uint32_t>(report->accepted);
        }
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        if (!hung && exitCode == ChildHeld) {
            first += count;
            continue;
        }
        const auto index = static_cast<uint32_t>(report->current);
        char text[1024];
        const std::string kept = keepInput(name, settings.seed, index);
        // Asked before the exit code, because a hung child carries the code that TerminateProcess
        // gave it.
        if (hung)
            std::snprintf(text, sizeof text, "%s input %u (seed %llu) hangs: no progress in %lu ms; kept in %s",
                          name.c_str(), index, static_cast<unsigned long long>(settings.seed),
                          static_cast<unsigned long>(settings.inputTimeout), kept.c_str());
        else if (exitCode == ChildLeaked)
            std::snprintf(text, sizeof text, "%s input %u (seed %llu) leaks: %s; kept in %s", name.c_str(), index,
                          static_cast<unsigned long long>(settings.seed), report->message, kept.c_str());
        else if (exitCode == ChildFailedCheck)
            std::snprintf(text, sizeof text, "%s input %u (seed %llu) fails a check: %s; kept in %s", name.c_str(),
                          index, static_cast<unsigned long long>(settings.seed), report->message, kept.c_str());
        else if (exitCode == ChildBadArguments)
            std::snprintf(text, sizeof text, "the child process did not know target %s", name.c_str());
        else
            std::snprintf(text, sizeof text,
                          "%s input %u (seed %llu) ends the process: exit code 0x%08lX, exception 0x%08lX at 0x%08lX "
                          "(program base 0x%08lX); kept in %s",
                          name.c_str(), index, static_cast<unsigned long long>(settings.seed),
                          static_cast<unsigned long>(exitCode), static_cast<unsigned long>(report->exceptionCode),
                          static_cast<unsigned long>(report->exceptionAddress),
                          static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetModuleHandleW(nullptr))),
                          kept.c_str());
        faults.push_back(text);
        if (exitCode == ChildBadArguments)
            break;
        // In a batch from 100 to 149 that fails at 120, the next child starts at 121, so one bad
        // input does not hide the ones behind it.
        first = index + 1;
    }
    UnmapViewOfFile(report);
    CloseHandle(section);
    std::string lines;
    for (const std::string& fault : faults)
        lines += fault + "\n";
    return lines;
}

// The environment can change seed, start and count, so a failing run can be repeated without a new
// build.
void expectCampaignHolds(const std::string& target, uint32_t defaultCount)
{
    const Settings settings = settingsFromEnvironment(defaultCount);
    Tally tally;
    EXPECT_EQ(runCampaign(target, settings, &tally), "");
    std::printf("fuzz: %s ran %u inputs of seed %llu from %u: %u accepted\n", target.c_str(), tally.ran,
                static_cast<unsigned long long>(settings.seed), settings.first, tally.accepted);
    EXPECT_GE(tally.ran, settings.count);
    // At least 2 percent must be accepted: 20 of 1000. Together with the next check it guards
    // against a target that refuses or accepts everything and so tests little.
    EXPECT_GE(tally.accepted, tally.ran / 50) << "too few inputs reach past the first checks";
    EXPECT_LT(tally.accepted, tally.ran) << "no input was refused";
}

// Called with the program's arguments. It returns -1 when neither mode is asked for, so the caller
// can go on as usual; any other result is an exit code.
int runChildIfAsked(int argc, char** argv)
{
    // Replay runs one file in this process, without a report or a crash filter, so a crash reaches
    // a debugger directly.
    if (argc >= 4 && std::strcmp(argv[1], "--fuzz-replay") == 0) {
        const Target* target = findTarget(argv[2]);
        if (!target)
            return ChildBadArguments;
        if (target->prepare)
            target->prepare();
        // A kept input's name is "<target>-<seed>-<index>.bin": its arguments are made again too.
        uint64_t seed = 1;
        uint32_t index = 0;
        const char* slash = std::strrchr(argv[3], '\\');
        const std::string name = slash ? slash + 1 : argv[3];
        const std::string prefix = std::string(argv[2]) + "-";
        if (name.compare(0, prefix.size(), prefix) == 0) {
            char* end = nullptr;
            // For target png and the file png-7-42.bin, the first number stops at the dash with 7
            // and the second stops at the dot with 42. A name of another form keeps seed 1 and
            // index 0.
            const uint64_t keptSeed = std::strtoull(name.c_str() + prefix.size(), &end, 10);
            if (end && *end == '-') {
                seed = keptSeed;
                index = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
            }
        }
        // Built as in runBatch, so a kept input meets the same arguments as in the campaign.
        Random arguments(argumentSeed(seed, index));
        const DWORD start = GetTickCount();
        const bool accepted = target->run(readWholeFile(argv[3]), arguments);
        const DWORD took = GetTickCount() - start;
        if (target->finish)
            target->finish();
        std::printf("fuzz: %s %s %s in %lu ms\n", argv[2], accepted ? "accepted" : "refused", argv[3],
                    static_cast<unsigned long>(took));
        return 0;
    }
    if (argc < 7 || std::strcmp(argv[1], "--fuzz-child") != 0)
        return -1;
    const Target* target = findTarget(argv[2]);
    const DWORD parent = static_cast<DWORD>(std::strtoul(argv[6], nullptr, 10));
    HANDLE section = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, mappingName(parent, argv[2]).c_str());
    childReport = section ? static_cast<ChildReport*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (!target || !childReport)
        return ChildBadArguments;
    // From here the parent applies the input limit instead of the start limit. prepare and the
    // seeds have to finish within it, as current does not change until the first input.
    childReport->started = 1;
    SetUnhandledExceptionFilter(reportCrash);
    const int result = runBatch(*target, std::strtoull(argv[3], nullptr, 10),
                                static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)),
                                static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)));
    // TerminateProcess does not flush the C runtime's buffers, so trace output would be lost
    // without this.
    std::fflush(stdout);
    // Straight out: the library's shut-down is not under test here.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}

}  // namespace tavlin::test::fuzz
