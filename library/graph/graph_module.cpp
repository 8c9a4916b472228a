// Graph module start-up, the quality presets and the wheel hook.
#include "graph_internal.h"

#include <algorithm>

#include "graph_numbers.h"

namespace tavlin {

namespace {

struct DefaultFont {
    GraphFont** slot;
    int points;
    int flags;
};

}  // namespace

const GraphQualityPreset& currentPreset()
{
    // Only 1 to 3 are filled; setGraphQuality keeps to them.
    const int index = currentGraphQuality >= 1 && currentGraphQuality <= 3 ? currentGraphQuality : 1;
    return graphQualityPresets[index];
}

int scaledSize(double size) { return roundToInt(currentScale() * size); }

uint16_t allocateGraphCommandId() { return --graphCommandCounter; }

int initGraphModule()
{
    // Graphs alive across a restart keep the fonts, numbers and hook of the first start-up.
    if (graphModuleStarted)
        return 0;
    graphModuleStarted = true;
    graphQualityPresets = {};
    graphQualityPresets[1] = {96, 1.0, 1123, 797, L"draft"};
    graphQualityPresets[2] = {300, 3.125, 3398, 2370, L"high"};
    graphQualityPresets[3] = {600, 6.2475, 6906, 4850, L"very high"};

    graphFontList.clear();
    const DefaultFont defaults[] = {
        {&defaultGraphFont, 8, 0},        {&defaultTitleFont, 16, 1},       {&defaultAxisTitleFont, 10, 0},
        {&defaultAxisNumberFont, 8, 0},   {&defaultRangeLabelFont, 26, 1},  {&defaultSeriesLabelFont, 12, 1},
        {&defaultDensityValueFont, 6, 0}, {&defaultBarLabelFont, 16, 1},    {&defaultBarValueFont, 8, 1},
        {&defaultRulerFont, 12, 1},       {&defaultLegendFont, 10, 0},
    };
    for (const DefaultFont& font : defaults)
        *font.slot = createGraphFont(L"Arial", font.points, font.flags);

    graphArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    graphWaitCursor = LoadCursorW(nullptr, IDC_WAIT);
    for (uint16_t& command : graphCommandIds)
        command = allocateGraphCommandId();
    wheelRedirectHookHandle = SetWindowsHookExW(WH_GETMESSAGE, wheelRedirectHook, nullptr, GetCurrentThreadId());
    return 0;
}

void allowPresetPage(LPARAM minMaxInfo)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
    if (!info)
        return;
    const GraphQualityPreset& preset = currentPreset();
    info->ptMaxTrackSize.x = std::max<LONG>(info->ptMaxTrackSize.x, preset.pageWidth);
    info->ptMaxTrackSize.y = std::max<LONG>(info->ptMaxTrackSize.y, preset.pageHeight);
}

}  // namespace tavlin

int setGraphQuality(int index)
{
    // 0 and 4 are empty presets and others lie outside the table.
    if (index >= 1 && index <= 3)
        tavlin::currentGraphQuality = index;
    return 0;
}
