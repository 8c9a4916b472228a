// Creating and freeing 20, 100 and 400 controls on a visible page against the
// same CreateWindowEx and DestroyWindow calls in a plain window. Each half
// includes the turn of the message loop that follows it, where deferred
// painting happens.

#include <cstdio>

#include "benchmark.h"
#include "tavlin.h"
#include "test_support.h"

namespace tavlin::benchmark {

namespace {

// Draws and counts nothing, so the page's figures hold next to no callback time.
LRESULT CALLBACK quietCallback(HWND, UINT, WPARAM, LPARAM) { return 0; }

struct Round {
    double create = 0, free = 0;
};

// Times the two halves separately, with all controls alive at once between them, so that freeing
// starts from a full page.
Round createAndFree(HWND parent, int count, int width, int height, const std::string& what)
{
    std::vector<HWND> controls;
    Round round;
    double start = nowMilliseconds();
    for (int i = 0; i < count; ++i)
        controls.push_back(createControl(parent, i, count, width, height));
    test::pumpMessages(0);
    round.create = nowMilliseconds() - start;
    // Checked between the two timed halves, so reporting a failure adds to neither figure.
    for (HWND control : controls)
        if (!control)
            fail(what + ": a control was not created");
    start = nowMilliseconds();
    for (HWND control : controls)
        DestroyWindow(control);
    test::pumpMessages(0);
    round.free = nowMilliseconds() - start;
    return round;
}

// Replays the stored values through medianOf, one for each call. The vector must not be empty,
// because medianOf calls at least once even for a size of 0.
double median(std::vector<double> values)
{
    return medianOf(static_cast<int>(values.size()), [&, i = size_t(0)]() mutable { return values[i++]; });
}

}  // namespace

void runCreation(const Settings& settings)
{
    for (const SIZE& size : settings.sizes) {
        const int width = size.cx, height = size.cy;
        printHeading("Creating and freeing controls: a visible page against a plain window");
        HWND host = createHostWindow(width, height, true);
        const INT_PTR panel = CreatePanelEx(Tavlin_Any, host, 0, 0, width, height, quietCallback);
        // The colours are ARGB with alpha FF, too large for a signed int as written; the casts
        // keep their bits for the int parameters.
        const INT_PTR gradient =
            CreateGradient(GRADIENT_VERTICAL, static_cast<int>(0xFF3060A0u), static_cast<int>(0xFFE8ECF4u));
        HWND page = AddPanelExPage(panel, static_cast<int>(gradient));
        HWND plain = createHostWindow(width, height, true);
        // Handles what setting up both windows has queued, so it is not charged to the first timed
        // round.
        test::pumpMessages(200);
        for (int count : settings.controlCounts) {
            std::vector<double> pageCreate, pageFree, plainCreate, plainFree, pageBoth, plainBoth;
            for (int i = 0; i < settings.creationRepetitionsFor(count); ++i) {
                const std::string what = std::to_string(count) + " controls";
                // Page and plain window take turns within each repetition, so a slow spell of the
                // machine tends to hit both sides of the ratio.
                const Round onPage = createAndFree(page, count, width, height, what + " on a page");
                const Round onPlain = createAndFree(plain, count, width, height, what + " in a plain window");
                pageCreate.push_back(onPage.create);
                pageFree.push_back(onPage.free);
                plainCreate.push_back(onPlain.create);
                plainFree.push_back(onPlain.free);
                // Sums are kept for each round because the median of sums is not the sum of
                // medians: creating in 1, 2, 9 and freeing in 9, 1, 2 gives sums 10, 3, 11 with
                // median 10, while the separate medians add up to 4.
                pageBoth.push_back(onPage.create + onPage.free);
                plainBoth.push_back(onPlain.create + onPlain.free);
            }
            const std::string n = std::to_string(count);
            printRow("create " + n + " controls: page (plain window)", size,
                     millisecondsText(median(pageCreate)) + " (" + millisecondsText(median(plainCreate)) + ")", "");
            printRow("free " + n + " controls: page (plain window)", size,
                     millisecondsText(median(pageFree)) + " (" + millisecondsText(median(plainFree)) + ")", "");
            // The target is stated for 400 controls only; other counts leave the column empty.
            printRow("create and free " + n + " controls against a plain window", size,
                     ratioText(median(pageBoth) / median(plainBoth)), count == 400 ? "<= 3x" : "");
        }
        // The panel goes first, as its page was made with the gradient and it lives in the host
        // window.
        FreePanelEx(panel);
        FreeGradient(gradient);
        DestroyWindow(plain);
        DestroyWindow(host);
        // Handles what the teardown has left in the queue before the next size is timed.
        test::pumpMessages(0);
    }
}

}  // namespace tavlin::benchmark
