// The main of every test program: GoogleTest plus a watchdog that ends a hung
// test with a failure instead of holding the run, captured message boxes, and
// the child processes of the mutation tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core_internal.h"
#include "fuzz_driver.h"

namespace {

volatile LONG currentTestSerial = 0;
char currentTestName[256] = "(start-up)";

class WatchdogListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override
    {
        std::snprintf(currentTestName, sizeof currentTestName, "%s.%s", info.test_suite_name(), info.name());
        InterlockedIncrement(&currentTestSerial);
    }
};

DWORD WINAPI watchdogThread(void* parameter)
{
    const DWORD limit = static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
    LONG serial = currentTestSerial;
    DWORD since = GetTickCount();
    for (;;) {
        Sleep(250);
        if (currentTestSerial != serial) {
            serial = currentTestSerial;
            since = GetTickCount();
        } else if (GetTickCount() - since > limit) {
            std::fprintf(stderr, "watchdog: %s did not finish within %lu ms\n", currentTestName,
                         static_cast<unsigned long>(limit));
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    const char* limitText = std::getenv("TAVLIN_TEST_WATCHDOG_MS");
    // Under ctest's 300 s: the stress tests of hundreds of windows have taken
    // minutes on a slow Wine session, a hung test never ends.
    const DWORD limit = limitText ? static_cast<DWORD>(std::atoi(limitText)) : 270000;
    CloseHandle(CreateThread(nullptr, 0, watchdogThread, reinterpret_cast<void*>(static_cast<uintptr_t>(limit)), 0,
                             nullptr));
    tavlin::setMessageBoxCapture(true);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // A mutation test's child process runs its batch of inputs instead.
    if (const int childExit = tavlin::test::fuzz::runChildIfAsked(argc, argv); childExit >= 0)
        return childExit;
    return RUN_ALL_TESTS();
}
