// Shared parts of the benchmark: the run's settings, timing, the standard
// controls a page holds, and the printed table.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavlin::benchmark {

struct Settings {
    bool shortRun = false;       // ctest: few repetitions, 800x600, small counts
    int repetitions = 5;         // redraws of each case; the median is kept
    int creationRepetitions = 3; // create-and-free rounds of each count
    std::vector<SIZE> sizes;
    std::vector<int> controlCounts;

    // Pages of hundreds of controls cost seconds a round: fewer rounds there.
    int redrawRepetitionsFor(int count) const { return count >= 400 ? std::min(repetitions, 3) : repetitions; }
    int creationRepetitionsFor(int count) const { return count >= 400 ? 1 : creationRepetitions; }
};

// Milliseconds since an arbitrary start, to the counter's resolution.
double nowMilliseconds();
// The median of what `run` returns over `repetitions` calls (milliseconds).
double medianOf(int repetitions, const std::function<double()>& run);

// The floor: one BitBlt of the area from a 32-bit memory DC into the window.
double floorMilliseconds(HWND window, int width, int height, int repetitions);

// One line of the table: what was measured, at what size, the figure and the target.
void printRow(const std::string& figure, const SIZE& size, const std::string& measured,
              const std::string& target);
void printHeading(const std::string& title);
std::string ratioText(double ratio);
std::string millisecondsText(double milliseconds);

// A run is broken when a check fails: the program then ends with status 1.
void fail(const std::string& what);
bool failed();

// The standard controls of the benchmark's pages: every 20 of them hold five
// static texts, four push buttons, two check boxes, two edits, three list
// boxes, a list view, a combo box, a toolbar and a trackbar, laid out in a
// grid over the area.
enum class ControlKind { Static, Button, CheckBox, Edit, ListBox, ListView, ComboBox, Toolbar, Trackbar };
ControlKind controlKindAt(int index);
HWND createControl(HWND parent, int index, int count, int width, int height);
// The kinds the compositor repaints on every composite.
bool isRepaintedByEveryComposite(ControlKind kind);

// A visible top-level popup window whose client area is width x height at
// the screen's top-left.
HWND createHostWindow(int width, int height, bool visible);

// Figures of the parts of the table.
void runRedraws(const Settings& settings);
void runCreation(const Settings& settings);
void runSkinLoading(const Settings& settings);

}  // namespace tavlin::benchmark
