// The mutation driver of the parser tests. Inputs are made from small valid
// seeds by a generator with a fixed seed, so input n of a run is the same on
// every machine and can be made again from its number alone. The inputs run
// in batches in child processes of the same test program (CreateProcess with
// "--fuzz-child"), so a crash or a hang ends only the child: the parent sees
// its exit code or its stalled progress and keeps the input in the
// artifact folder. After each input the child checks that the GDI objects,
// windows (user objects) and kernel handles are back where they were.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin::test::fuzz {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text);
// The bytes read as UTF-8, malformed sequences as U+FFFD; a nul byte ends the
// text as it would for a caller passing a C string.
std::wstring wideText(const Bytes& bytes);

// A small generator (SplitMix64) whose sequence depends on nothing but its seed.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint32_t next();
    // A number from 0 to bound - 1; 0 for a bound of 0.
    uint32_t below(uint32_t bound);
    bool oneIn(uint32_t chances) { return below(chances) == 0; }
    template <typename Item>
    const Item& pick(const std::vector<Item>& items)
    {
        return items[below(static_cast<uint32_t>(items.size()))];
    }

private:
    uint64_t state;
};

// What a target's inputs are made from.
struct Corpus {
    std::vector<Bytes> seeds;  // small valid inputs, never empty
    // Tokens of the format (keywords, markup, names) inserted or written over the input.
    std::vector<std::string> dictionary;
    size_t maxSize = 4096;  // longer inputs are cut
    uint32_t maxRounds = 8;  // mutations stacked on one input, at most
};

// One to corpus.maxRounds stacked mutations of the input: bit flips, bytes
// set, inserted and deleted, chunks duplicated, splices with another seed,
// boundary integers (1, 2 and 4 bytes, both byte orders), dictionary tokens,
// truncation, and for markup whole elements duplicated, dropped or moved.
Bytes mutate(const Bytes& input, const Corpus& corpus, Random& random);

// A parser driven through the exported functions.
struct Target {
    std::string name;
    // Made once per process, in the parent and in each child.
    std::function<Corpus()> makeCorpus;
    // Makes an input from the corpus; when empty, a mutated seed. Mutations
    // that need the format (a checksum mended, a pack re-packed) go here.
    std::function<Bytes(const Corpus&, Random&)> makeInput;
    // Runs once in the child before the first input (folders, windows).
    std::function<void()> prepare;
    // Feeds one input to the exports and frees whatever they handed out;
    // true when the exports accepted it (an image loaded, a skin made).
    // `random` picks the call's other arguments.
    std::function<bool(const Bytes&, Random&)> run;
    // Runs in the child after the last input (files removed).
    std::function<void()> finish;
};

// Ends the child with a fault: a check of the target's own on what the
// exports gave back failed (a handle still alive after it was freed, say).
void failCheck(const std::string& what);

// Registers a target; meant for a namespace-scope initialiser of a test file.
bool registerTarget(Target target);

struct Settings {
    uint64_t seed = 1;
    uint32_t first = 0;  // number of the first input
    uint32_t count = 2000;
    uint32_t batchSize = 1000;  // inputs per child process
    DWORD inputTimeout = 20000;  // ms one input may take before it counts as a hang
    // ms a child may take to start: a busy Wine session has taken seconds.
    DWORD startTimeout = 60000;
};

// The test's defaults, replaced by TAVLIN_FUZZ_SEED, TAVLIN_FUZZ_FIRST and
// TAVLIN_FUZZ_COUNT when they are set (scripts/fuzz.sh sets them).
Settings settingsFromEnvironment(uint32_t defaultCount, uint64_t defaultSeed = 1);

// Input `index` of the run with that seed.
Bytes inputAt(const std::string& target, uint64_t seed, uint32_t index);

// Runs the inputs in child processes; one line per fault found (crash, hang,
// leak), naming the input and the file it was kept in. Empty when all held.
// `tally`, when given, receives how many inputs ran and how many were
// accepted: inputs that are all refused test little.
struct Tally {
    uint32_t ran = 0;
    uint32_t accepted = 0;
};
std::string runCampaign(const std::string& target, const Settings& settings, Tally* tally = nullptr);

// The test of a target: no faults in its inputs (settingsFromEnvironment
// with the default count), and some inputs accepted and some refused.
void expectCampaignHolds(const std::string& target, uint32_t defaultCount);

// For the test main: the process was started as a child ("--fuzz-child"
// runs a batch, "--fuzz-replay TARGET FILE" one kept input): its exit code.
// -1 when it was not.
int runChildIfAsked(int argc, char** argv);

}  // namespace tavlin::test::fuzz
