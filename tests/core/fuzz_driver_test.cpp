// The mutation driver itself: inputs are the same for the same seed, and a
// child that crashes, hangs or leaks a GDI object, a user object or a kernel
// handle is caught with its input kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "fuzz_driver.h"
#include "image_test_support.h"

namespace tavlin::test {

namespace {

// Each faulty target's input is one letter; the letter of its fault sets it off.
enum class Fault : char { Crash = 'c', Hang = 'h', GdiLeak = 'g', UserLeak = 'u', KernelLeak = 'k' };

// The leaks come from dropping the returned handle: nothing can release the object before the
// process ends. The hang never returns from Sleep, and the crash is a write through a null
// pointer, volatile so that it is not optimised away.
void setOff(Fault fault)
{
    switch (fault) {
    case Fault::Crash:
        *static_cast<volatile int*>(nullptr) = 1;
        break;
    case Fault::Hang:
        Sleep(INFINITE);
        break;
    case Fault::GdiLeak:
        CreateSolidBrush(RGB(1, 2, 3));
        break;
    case Fault::UserLeak:
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        break;
    case Fault::KernelLeak:
        CreateEventW(nullptr, TRUE, FALSE, nullptr);
        break;
    }
}

std::string targetName(Fault fault) { return std::string("faulty-") + static_cast<char>(fault); }

// Registers a target whose generator makes one-letter inputs and whose run function misbehaves for
// a single letter. The name carries that letter, as in "faulty-c", so that targetName finds the
// target again.
bool registerFaultyTarget(Fault fault)
{
    return fuzz::registerTarget({
        targetName(fault),
        [] { return fuzz::Corpus{{fuzz::bytesOf("a")}, {}, 16}; },
        [](const fuzz::Corpus&, fuzz::Random& random) {
            return fuzz::Bytes{static_cast<uint8_t>('a' + random.below(26))};
        },
        nullptr,
        [fault](const fuzz::Bytes& input, fuzz::Random&) {
            if (input.size() == 1 && input[0] == static_cast<uint8_t>(fault))
                setOff(fault);
            // Returns true even after a leak, so the driver has to notice the fault by itself and
            // not from the result.
            return true;
        },
        nullptr,
    });
}

// Initialising a namespace-scope constant runs the registration at program start, before any test
// looks a target up by name.
const bool faultyTargetsRegistered = [] {
    for (Fault fault : {Fault::Crash, Fault::Hang, Fault::GdiLeak, Fault::UserLeak, Fault::KernelLeak})
        registerFaultyTarget(fault);
    return true;
}();

// The number of the first input of the run that sets the fault off.
uint32_t firstFaultyInput(Fault fault, uint64_t seed)
{
    // Asks only for the inputs and does not run the target, so the faulty number is known before
    // the campaign. The loop has no upper bound and ends at the first match; the caller checks
    // that the number lies within its count.
    for (uint32_t index = 0;; ++index)
        if (fuzz::inputAt(targetName(fault), seed, index) == fuzz::Bytes{static_cast<uint8_t>(fault)})
            return index;
}

}  // namespace

TEST(FuzzDriverTest, InputsDependOnlyOnTheSeedAndTheirNumber)
{
    const fuzz::Corpus corpus{{fuzz::bytesOf("<a><b>text</b></a>")}, {"<c/>"}, 64};
    bool differs = false;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        // Two generators from one seed, each used for one mutation, so equal results show that
        // nothing else feeds into it.
        fuzz::Random first(seed), second(seed);
        const fuzz::Bytes input = fuzz::mutate(corpus.seeds[0], corpus, first);
        EXPECT_EQ(fuzz::mutate(corpus.seeds[0], corpus, second), input);
        EXPECT_LE(input.size(), corpus.maxSize);
        // A single mutation may leave the input as it was, so it is enough that one of the 50
        // seeds changes it.
        differs = differs || input != corpus.seeds[0];
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(fuzz::inputAt("faulty-c", 3, 11), fuzz::inputAt("faulty-c", 3, 11));
}

TEST(FuzzDriverTest, ACrashAHangAndEachKindOfLeakAreCaughtWithTheirInputKept)
{
    // The text each report must contain. 0xC0000005 is the Windows code for an access violation,
    // which the null write raises.
    const struct {
        Fault fault;
        const char* says;
    } cases[] = {
        {Fault::Crash, "exception 0xC0000005"}, {Fault::Hang, "hangs"},          {Fault::GdiLeak, "leaks"},
        {Fault::UserLeak, "leaks"},              {Fault::KernelLeak, "leaks"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(targetName(test.fault));
        fuzz::Settings settings;
        settings.seed = 9;
        settings.count = 80;
        settings.batchSize = 40;
        settings.inputTimeout = 1500;
        const uint32_t index = firstFaultyInput(test.fault, settings.seed);
        // A fault beyond the last input would never be reached, and the checks below would fail
        // for the wrong reason.
        ASSERT_LT(index, settings.count);
        const std::string faults = fuzz::runCampaign(targetName(test.fault), settings);
        const std::string expected = targetName(test.fault) + " input " + std::to_string(index) + " (seed 9)";
        // Position 0 means that the report opens with this very input, so no earlier one was
        // blamed.
        EXPECT_EQ(faults.find(expected), 0u) << faults;
        EXPECT_NE(faults.find(test.says), std::string::npos) << faults;
        const size_t kept = faults.find("kept in ");
        ASSERT_NE(kept, std::string::npos) << faults;
        // The path runs from behind "kept in ", 8 characters long, to the end of that line.
        const std::string path = faults.substr(kept + 8, faults.find('\n', kept) - kept - 8);
        // Widening character by character is enough for a plain ASCII path. The kept file must
        // hold exactly the one letter that set the fault off.
        EXPECT_EQ(readFile(std::wstring(path.begin(), path.end())), fuzz::Bytes{static_cast<uint8_t>(test.fault)});
    }
}

}  // namespace tavlin::test
