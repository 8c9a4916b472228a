// Creating, finding and freeing graphs; the module's start-up, fonts and
// command numbers; what a graph's life leaves behind.
#include "graph_fixture.h"

#include "core/core_internal.h"
#include "core/graphics_internal.h"

namespace tavlin::test {
namespace {

using GraphCreation = GraphTest;

TEST_F(GraphCreation, ParentMustBeAWindowAndUsesNoNumber)
{
    TestWindow parent(400, 300);
    setDynamicIdCounter(0x7000000);
    EXPECT_EQ(createGraph(reinterpret_cast<HWND>(0x1234), -1, 0, 0, 300, 200), 0);
    EXPECT_EQ(createGraph(nullptr, 12, 0, 0, 300, 200), 0);
    const INT_PTR first = createGraph(parent.handle(), -1, 0, 0, 300, 200);
    ASSERT_NE(first, 0);
    ASSERT_EQ(freeGraph(first), 1);
    setDynamicIdCounter(0x7000000);
    EXPECT_EQ(createGraph(parent.handle(), -1, 0, 0, 300, 200), first);
    // The fixed number 12 was not taken by the failed call.
    EXPECT_EQ(lookupControlHandle(12), nullptr);
}

TEST_F(GraphCreation, NumbersWindowsAndOneRecordForThreePanels)
{
    TestWindow parent(400, 300);
    const INT_PTR number = createGraph(parent.handle(), -1, 0, 0, 300, 200);
    ASSERT_GT(number, 10000);
    HWND container = getGraphWindow(number);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(GetParent(container), parent.handle());
    GraphRecord* record = findGraph(number);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->containerWindow, container);
    EXPECT_EQ(record->controlNumber, number);
    for (HWND panel : {container, record->plotWindow, record->legendWindow}) {
        EXPECT_EQ(findGraph(reinterpret_cast<INT_PTR>(panel)), record);
        EXPECT_EQ(getGraphWindow(reinterpret_cast<INT_PTR>(panel)), container);
    }
    // The plot and legend sit on the container's page.
    EXPECT_EQ(GetParent(record->plotWindow), PanelExID(number, 0));
    EXPECT_EQ(GetParent(record->legendWindow), PanelExID(number, 0));
    // A new graph's legend is empty: 0 x 0.
    RECT legend{};
    GetClientRect(record->legendWindow, &legend);
    EXPECT_EQ(legend.right, 0);
    EXPECT_EQ(legend.bottom, 0);

    EXPECT_EQ(freeGraph(number), 1);
    EXPECT_FALSE(IsWindow(container));
    EXPECT_EQ(freeGraph(number), 0);
    EXPECT_EQ(getGraphWindow(number), nullptr);
    EXPECT_EQ(lookupControlHandle(number), nullptr);

    // A fixed number gives the container window, and the number names it.
    const INT_PTR fixed = createGraph(parent.handle(), 77, 0, 0, 300, 200);
    ASSERT_NE(fixed, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(fixed), getGraphWindow(77));
    EXPECT_EQ(createGraph(parent.handle(), 77, 0, 0, 300, 200), 0);  // taken
    // Destroying the parent frees the graph and its number.
    DestroyWindow(parent.handle());
    EXPECT_EQ(getGraphWindow(77), nullptr);
    EXPECT_EQ(lookupControlHandle(77), nullptr);
    EXPECT_EQ(getGraphWindow(0), nullptr);
    EXPECT_EQ(findGraph(reinterpret_cast<INT_PTR>(GetDesktopWindow())), nullptr);
    // Another program's window with the property (the desktop's, in another
    // process) is no graph of this one.
    HWND foreign = GetDesktopWindow();
    DWORD process = 0;
    GetWindowThreadProcessId(foreign, &process);
    if (process != GetCurrentProcessId() && SetPropW(foreign, MAKEINTATOM(atomOf(PropertyAtom::Graph)),
                                                     reinterpret_cast<HANDLE>(0x12345678))) {
        EXPECT_EQ(findGraph(reinterpret_cast<INT_PTR>(foreign)), nullptr);
        EXPECT_EQ(getGraphWindow(reinterpret_cast<INT_PTR>(foreign)), nullptr);
        RemovePropW(foreign, MAKEINTATOM(atomOf(PropertyAtom::Graph)));
    }
}

TEST_F(GraphCreation, FontsFollowThePresetsAndDecodeFlagsAsLoadFontEx)
{
    GraphFont* font = createGraphFont(L"Arial", 10, 0);
    ASSERT_NE(font, nullptr);
    const int heights[] = {0, -13, -42, -83};
    for (int i = 0; i < graphFontPresets; ++i) {
        LOGFONTW logFont{};
        ASSERT_NE(GetObjectW(font->fonts[i], sizeof logFont, &logFont), 0);
        EXPECT_EQ(logFont.lfHeight, heights[i]) << i;
        EXPECT_STREQ(logFont.lfFaceName, L"Arial");
    }
    EXPECT_EQ(freeGraphFont(font), 1);
    EXPECT_EQ(freeGraphFont(nullptr), 0);

    // The draft font is made as LoadFontEx makes its font at 96 dots per inch.
    for (int flags : {0, 1, 2, 4, 8, 15, 700, 703, 0x100, 0x200, 400, 0x10000 | 2, 0x20000 | 1, 0x40000, 0x80000 | 4}) {
        GraphFont* graphFont = createGraphFont(L"Arial", 12, flags);
        HFONT loaded = LoadFontEx(L"Arial", 12, flags);
        ASSERT_NE(graphFont, nullptr);
        LOGFONTW fromGraph{}, fromLoad{};
        GetObjectW(graphFont->fonts[1], sizeof fromGraph, &fromGraph);
        GetObjectW(loaded, sizeof fromLoad, &fromLoad);
        EXPECT_EQ(fromGraph.lfWeight, fromLoad.lfWeight) << flags;
        EXPECT_EQ(fromGraph.lfItalic, fromLoad.lfItalic) << flags;
        EXPECT_EQ(fromGraph.lfUnderline, fromLoad.lfUnderline) << flags;
        EXPECT_EQ(fromGraph.lfStrikeOut, fromLoad.lfStrikeOut) << flags;
        EXPECT_EQ(fromGraph.lfQuality, fromLoad.lfQuality) << flags;
        EXPECT_EQ(fromGraph.lfHeight, fromLoad.lfHeight) << flags;
        freeGraphFont(graphFont);
        FreeFontEx(loaded);
    }
    EXPECT_EQ(decodeFontFlags(400).remaining, 0);
    EXPECT_EQ(decodeFontFlags(0x10000 | 3).weight, FW_BOLD);
}

TEST_F(GraphCreation, ModuleStartsOncePerProcess)
{
    ASSERT_TRUE(graphModuleStarted);
    EXPECT_EQ(graphQualityPresets[1].name, L"draft");
    EXPECT_EQ(graphQualityPresets[3].scale, 6.2475);
    EXPECT_EQ(graphQualityPresets[2].pageWidth, 3398);
    EXPECT_EQ(graphQualityPresets[0].scale, 0);
    EXPECT_EQ(graphQualityPresets[4].dotsPerInch, 0);
    for (int i = 0; i < graphCommandCount; ++i)
        EXPECT_EQ(graphCommandIds[i], 65535 - 1 - i);
    EXPECT_EQ(graphFontList.size(), 11u);
    LOGFONTW title{};
    GetObjectW(defaultTitleFont->fonts[1], sizeof title, &title);
    EXPECT_EQ(title.lfWeight, FW_BOLD);
    EXPECT_EQ(title.lfHeight, -MulDiv(16, 96, 72));
    ASSERT_NE(wheelRedirectHookHandle, nullptr);

    TestWindow parent(400, 300);
    const INT_PTR number = createGraph(parent.handle(), -1, 0, 0, 300, 200);
    ASSERT_NE(number, 0);
    const HHOOK hook = wheelRedirectHookHandle;
    GraphFont* const titleFont = defaultTitleFont;
    const auto commands = graphCommandIds;
    // A restart (and a direct second call) keeps the fonts, numbers and hook.
    EXPECT_EQ(initGraphModule(), 0);
    Tavlin_End();
    EXPECT_EQ(Tavlin_Init(), 0);
    StartTavlin();
    EXPECT_EQ(initGraphModule(), 0);
    EXPECT_EQ(wheelRedirectHookHandle, hook);
    EXPECT_EQ(defaultTitleFont, titleFont);
    EXPECT_EQ(graphCommandIds, commands);
    EXPECT_EQ(graphCommandCounter, 65535 - graphCommandCount);
    EXPECT_EQ(graphFontList.size(), 11u);
    LOGFONTW stillThere{};
    EXPECT_NE(GetObjectW(titleFont->fonts[1], sizeof stillThere, &stillThere), 0);
}

TEST_F(GraphCreation, GraphsAndTheirFontsReturnEveryObjectAndNumber)
{
    TestWindow parent(400, 300);
    const size_t fonts = graphFontList.size();
    // Counted with one painted graph alive, after rounds that let the
    // library's and Wine's caches settle (about 20 graphs): a graph that left
    // one object behind would add 200. (Counts between graphs drift by a few
    // objects in Wine itself.)
    size_t objects = 0;
    for (int i = -50; i < 200; ++i) {
        const INT_PTR number = createGraph(parent.handle(), -1, 0, 0, 300, 200);
        ASSERT_NE(number, 0) << i;
        ASSERT_EQ(setGraphTitleFont(number, L"Arial", 14, 1, 1), 1);
        ASSERT_EQ(setGraphTitleFont(number, L"Arial", 15, 1, 1), 1);  // replaces its own font
        ASSERT_EQ(setGraphAxisTitleFont(number, L"Arial", 9, 2, 1), 1);
        ASSERT_EQ(setGraphAxisNumberFont(number, L"Arial", 7, 0, 1), 1);
        ASSERT_EQ(setGraphSeriesLabelFont(number, L"Arial", 11, 0, 1), 1);
        EXPECT_EQ(graphFontList.size(), fonts + 4);
        setGraphTitle(number, L"Title", 0xFF000000, 1);
        setGraphRanges(number, 0, 10, 0, 10, 0);
        if (i == 0)
            objects = liveGdiObjects();
        if (i == 199) {
            EXPECT_LE(liveGdiObjects(), objects + 4);
        }
        ASSERT_EQ(freeGraph(number), 1);
        EXPECT_EQ(lookupControlHandle(number), nullptr);
    }
    EXPECT_EQ(graphFontList.size(), fonts);
}

TEST_F(GraphCreation, TextPrimitivesLeaveTheDeviceContextsFont)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT own = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    HGDIOBJ previous = SelectObject(dc, own);
    int width = 0, height = 0;
    EXPECT_EQ(measureGraphText(dc, L"Tick 10", &width, &height, defaultAxisNumberFont), 1);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), own);
    // A graph font can be freed after use (it is not left selected anywhere).
    GraphFont* font = createGraphFont(L"Arial", 10, 0);
    measureGraphText(dc, L"x", &width, &height, font);
    const size_t objects = liveGdiObjects();
    EXPECT_EQ(freeGraphFont(font), 1);
    EXPECT_EQ(liveGdiObjects(), objects - 4);
    SelectObject(dc, previous);
    DeleteObject(own);
    DeleteDC(dc);
}

}  // namespace
}  // namespace tavlin::test
