// Drives the graph's dialogs as a user would: found by their captions among
// this thread's dialog windows, fields typed, buttons pressed. The fixture
// holds a titled graph over 0..100 and fails a test that leaves a dialog.
#pragma once

#include <string>
#include <vector>

#include "graph_fixture.h"

namespace tavlin::test {

// This thread's "#32770" windows, of one caption or (null) all.
std::vector<HWND> dialogsOfThread(const wchar_t* caption = nullptr);
// A dialog's controls in creation order, and those of one window class.
std::vector<HWND> controlsOf(HWND dialog);
std::vector<HWND> controlsOfClass(HWND dialog, const wchar_t* className);
std::wstring windowTextOf(HWND window);
// Clicks the dialog's push button of that text.
void press(HWND dialog, const wchar_t* buttonText);

class GraphDialog : public GraphTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The graph's "Flow" title names its dialogs.
    void makeTitledGraph();
    HWND containerPage() const { return PanelExID(reinterpret_cast<INT_PTR>(record->containerWindow), 0); }
    HWND plotPage() const { return PanelExID(reinterpret_cast<INT_PTR>(record->plotWindow), 0); }
    // The range dialog opened by the menu's command; null unless exactly one opened.
    HWND openRanges() const;
    HWND qualityDialog() const;
    // Types the four range texts in the order X minimum, X maximum, Y minimum, Y maximum.
    static void typeRanges(HWND dialog, const std::vector<std::wstring>& texts);
    struct Ranges {
        double xMin, xMax, yMin, yMax;
        bool operator==(const Ranges&) const = default;
    };
    Ranges shown() const { return {record->xMin, record->xMax, record->yMin, record->yMax}; }
};

}  // namespace tavlin::test
