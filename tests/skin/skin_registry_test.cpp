// The skin registry: creating, finding, copying, merging and freeing skins,
// property data, and who frees the data skins share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "skin/skin_internal.h"
#include "tavlin.h"

using namespace tavlin;

namespace {

// Drives the skin functions through integer handles and then looks at the stored result, either
// through the matching getters or directly in the components that findSkin returns. The first
// tests cover lookup, copies, merges, property data and stale handles. The ownership tests hand
// real GDI objects and a made-up address to setSkinPropertyOwnedData, and an observer logs the
// releases, so that a test can count what was freed and when. That log is shared by the ownership
// tests, so their fixture clears it before each of them.
std::vector<std::wstring> componentNames(int skin)
{
    std::vector<std::wstring> names;
    for (const SkinComponent& component : findSkin(skin)->components)
        names.push_back(component.name);
    return names;
}

// Walks the stored lists and compares names exactly, so callers must pass them as stored: lower
// case and without spaces, as in buttonex:blue. Nothing is normalised here, which lets a test see
// the stored form rather than what a getter makes of it. The result points into the skin's own
// data and is null when no property matches. The skin itself must exist, as findSkin's result is
// not checked.
const SkinProperty* rawProperty(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property)
{
    for (const SkinComponent& c : findSkin(skin)->components)
        if (c.name == component)
            for (const SkinState& s : c.states)
                if (s.name == state)
                    for (const SkinProperty& p : s.properties)
                        if (p.name == property)
                            return &p;
    return nullptr;
}

}  // namespace

TEST(SkinRegistryTest, GetSkinHandleFindsTheFirstOfANameIgnoringCaseAndSpaces)
{
    const int first = CreateSkin(L"  My Skin ");
    const int second = CreateSkin(L"  My Skin ");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetSkinHandle(L"my skin"), first);
    EXPECT_EQ(GetSkinHandle(L"MY SKIN   "), first);
    // Spaces around a name are ignored, the one inside it is not.
    EXPECT_EQ(GetSkinHandle(L"myskin"), 0);
    EXPECT_EQ(GetSkinHandle(nullptr), 0);

    // A copy takes the name along, so three skins now match and the first must still win.
    const int copy = CopySkin(second);
    ASSERT_NE(copy, 0);
    EXPECT_STREQ(GetSkinName(copy), L"  My Skin ");  // stored unchanged
    EXPECT_EQ(GetSkinHandle(L"my skin"), first);

    // With the first skin renamed, the second is the earliest match left, ahead of its copy.
    EXPECT_EQ(SetSkinName(first, L"Renamed"), 1);
    EXPECT_EQ(GetSkinHandle(L"my skin"), second);
    EXPECT_STREQ(GetSkinName(first), L"Renamed");
    EXPECT_STREQ(GetSkinName(12345), L"");
}

TEST(SkinRegistryTest, CopySkinIsDeepAndCopiesTheFlag)
{
    const int skin = CreateSkin(L"original");
    SetSkinProperty(skin, L"buttonex", L"normal", L"padding", L"top: 1;");
    SetSkinAutoUpdate(skin, 0);
    const int copy = CopySkin(skin);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(GetSkinAutoUpdate(copy), 0);
    // Written after the copy was taken: if both skins shared one property list, the original would
    // read top: 9 as well.
    SetSkinProperty(copy, L"buttonex", L"normal", L"padding", L"top: 9;");
    EXPECT_STREQ(GetSkinProperty(skin, L"buttonex", L"normal", L"padding"), L"top: 1;");
    EXPECT_STREQ(GetSkinProperty(copy, L"buttonex", L"normal", L"padding"), L"top: 9;");
    EXPECT_EQ(CopySkin(0), 0);
}

TEST(SkinRegistryTest, CopySkinComponentInsertsAfterTheCurrentComponent)
{
    const int skin = CreateSkin(L"components");
    // Each component's padding holds its own name, so a copied component can be told by its value.
    for (const wchar_t* name : {L"a", L"b", L"c"})
        SetSkinProperty(skin, name, L"normal", L"padding", name);
    // Reading "a" makes it the current component.
    EXPECT_STREQ(GetSkinProperty(skin, L"a", L"normal", L"padding"), L"a");

    // The source name is matched without regard to case and outer spaces, and d lands after the
    // current a, not after its source b.
    EXPECT_EQ(CopySkinComponent(skin, L" B ", L"d"), 1);
    EXPECT_EQ(componentNames(skin), (std::vector<std::wstring>{L"a", L"d", L"b", L"c"}));
    EXPECT_STREQ(GetSkinProperty(skin, L"d", L"normal", L"padding"), L"b");

    // The new name is stored as given, so a name with capitals is never found.
    EXPECT_EQ(CopySkinComponent(skin, L"c", L"Big"), 1);
    // Reading d just above made it the current component, so Big follows d although its source c
    // stands last.
    EXPECT_EQ(componentNames(skin), (std::vector<std::wstring>{L"a", L"d", L"Big", L"b", L"c"}));
    EXPECT_STREQ(GetSkinProperty(skin, L"Big", L"normal", L"padding"), L"");

    // A failed copy must add nothing, hence the count of five afterwards.
    EXPECT_EQ(CopySkinComponent(skin, L"missing", L"e"), 0);
    EXPECT_EQ(componentNames(skin).size(), 5u);
    EXPECT_EQ(CopySkinComponent(0, L"a", L"e"), 0);
}

TEST(SkinRegistryTest, MergeSkinsLetsTheSourceWin)
{
    const int source = CreateSkin(L"source");
    const int destination = CreateSkin(L"destination");
    SetSkinProperty(source, L"buttonex", L"normal", L"background", L"top: 1;");
    SetSkinPropertyData(source, L"buttonex", L"normal", L"background", 0x1234);
    SetSkinPropertyDataSize(source, L"buttonex", L"normal", L"background", 7);
    SetSkinProperty(source, L"splitterex", L"hot", L"border", L"left: 2;");
    SetSkinProperty(destination, L"buttonex", L"normal", L"background", L"top: 5;");
    SetSkinPropertyData(destination, L"buttonex", L"normal", L"background", 0x9999);
    SetSkinProperty(destination, L"buttonex", L"normal", L"cursor", L"hand");

    // The property both skins have takes the source's text, data and size together. The cursor
    // that the destination alone has survives, and the splitterex component is added.
    EXPECT_EQ(MergeSkins(source, destination), 1);
    EXPECT_STREQ(GetSkinProperty(destination, L"buttonex", L"normal", L"background"), L"top: 1;");
    EXPECT_EQ(GetSkinPropertyData(destination, L"buttonex", L"normal", L"background"), 0x1234);
    EXPECT_EQ(GetSkinPropertyDataSize(destination, L"buttonex", L"normal", L"background"), 7);
    EXPECT_STREQ(GetSkinProperty(destination, L"splitterex", L"hot", L"border"), L"left: 2;");
    EXPECT_STREQ(GetSkinProperty(destination, L"buttonex", L"normal", L"cursor"), L"hand");

    // A skin merged into itself must come out unchanged, without its components listed twice.
    EXPECT_EQ(MergeSkins(destination, destination), 1);
    EXPECT_EQ(componentNames(destination), (std::vector<std::wstring>{L"buttonex", L"splitterex"}));
    EXPECT_STREQ(GetSkinProperty(destination, L"buttonex", L"normal", L"background"), L"top: 1;");

    EXPECT_EQ(MergeSkins(source, 0), 0);
    EXPECT_EQ(MergeSkins(0, destination), 0);
}

TEST(SkinRegistryTest, PropertyDataIsWrittenToTheNamedComponent)
{
    const int skin = CreateSkin(L"data");
    // Names are reduced before they are stored: case is lowered, the spaces around the colons go,
    // and the third part is dropped. ButtonEx : Blue : Extra and ButtonEx : Blue thus both end at
    // buttonex:blue, which is why a single component is expected below.
    EXPECT_EQ(SetSkinPropertyDataSize(skin, L"ButtonEx : Blue : Extra", L"Normal", L"Back", 9), 1);
    // The size was stored first, on a property that had no data yet; setting the data must leave
    // that 9 in place.
    EXPECT_EQ(SetSkinPropertyData(skin, L"ButtonEx : Blue", L"Normal", L"Back", 0x55), 1);
    EXPECT_EQ(componentNames(skin), std::vector<std::wstring>{L"buttonex:blue"});
    const SkinProperty* stored = rawProperty(skin, L"buttonex:blue", L"normal", L"back");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->dataKind, SKINDATA_OTHER);
    EXPECT_EQ(stored->data, 0x55u);
    EXPECT_EQ(stored->dataSize, 9);
    EXPECT_EQ(GetSkinPropertyData(skin, L"buttonex:blue", L"normal", L"back"), 0x55);
    EXPECT_EQ(GetSkinPropertyData(skin, L"buttonex", L"normal", L"missing"), 0);
    EXPECT_EQ(GetSkinPropertyDataSize(skin, L"buttonex:blue", L"normal", L"back"), 9);
}

TEST(SkinRegistryTest, AutoUpdateTakesOnlyZeroOrOne)
{
    const int skin = CreateSkin(L"flags");
    EXPECT_EQ(GetSkinAutoUpdate(skin), 1);
    EXPECT_EQ(SetSkinAutoUpdate(skin, 0), 1);
    // A 2 is answered with 1 like a success, yet the flag keeps the 0 set just before. The return
    // value tells that the skin exists, not that the flag changed.
    EXPECT_EQ(SetSkinAutoUpdate(skin, 2), 1);
    EXPECT_EQ(GetSkinAutoUpdate(skin), 0);
    EXPECT_EQ(SetSkinAutoUpdate(skin, 1), 1);
    EXPECT_EQ(GetSkinAutoUpdate(skin), 1);
    EXPECT_EQ(SetSkinAutoUpdate(0, 1), 0);
}

TEST(SkinRegistryTest, FreedHandleFailsEverywhereAndIsNeverReused)
{
    const int live = CreateSkin(L"live");
    const int freed = CreateSkin(L"doomed");
    SetSkinProperty(freed, L"buttonex", L"normal", L"padding", L"top: 1;");
    EXPECT_EQ(FreeSkin(freed), 1);
    std::vector<int> later;
    // With this many new skins a recycled handle would have every chance to show up. A 0 among
    // them would be a creation that failed.
    for (int i = 0; i < 300; ++i)
        later.push_back(CreateSkin(L"later"));
    EXPECT_EQ(std::count(later.begin(), later.end(), freed), 0);
    EXPECT_EQ(std::count(later.begin(), later.end(), 0), 0);

    // What failure looks like depends on the result: 0 for setters and plain numbers, an empty
    // string for texts, and -1 for colours, where 0 would also be black.
    for (int stale : {freed, 0, -5}) {
        SCOPED_TRACE(stale);
        EXPECT_EQ(IsSkin(stale), 0);
        EXPECT_EQ(FreeSkin(stale), 0);
        EXPECT_EQ(CopySkin(stale), 0);
        EXPECT_EQ(CopySkinComponent(stale, L"buttonex", L"copy"), 0);
        // A merge needs both skins, so the stale handle is tried on either side.
        EXPECT_EQ(MergeSkins(stale, live), 0);
        EXPECT_EQ(MergeSkins(live, stale), 0);
        EXPECT_STREQ(GetSkinName(stale), L"");
        EXPECT_EQ(SetSkinName(stale, L"x"), 0);
        EXPECT_EQ(SetSkinAutoUpdate(stale, 0), 0);
        EXPECT_EQ(GetSkinAutoUpdate(stale), 0);
        EXPECT_EQ(SetSkinPropertyData(stale, L"buttonex", L"normal", L"padding", 1), 0);
        EXPECT_EQ(SetSkinPropertyDataSize(stale, L"buttonex", L"normal", L"padding", 1), 0);
        EXPECT_EQ(GetSkinPropertyData(stale, L"buttonex", L"normal", L"padding"), 0);
        EXPECT_EQ(GetSkinPropertyDataSize(stale, L"buttonex", L"normal", L"padding"), 0);
        EXPECT_EQ(SetSkinProperty(stale, L"buttonex", L"normal", L"padding", L"x"), 0);
        EXPECT_STREQ(GetSkinProperty(stale, L"buttonex", L"normal", L"padding"), L"");
        EXPECT_EQ(GetSkinPropertyColour(stale, L"buttonex", L"normal", L"padding"), -1);
        EXPECT_STREQ(GetSkinPropertyParam(stale, L"buttonex", L"normal", L"padding", L"top"), L"");
        EXPECT_STREQ(GetSkinPropertySubParam(stale, L"buttonex", L"normal", L"padding", L"top", 1), L"");
        EXPECT_EQ(GetSkinPropertySubParamColour(stale, L"buttonex", L"normal", L"padding", L"top", 1), -1);
        EXPECT_EQ(CountSkinPropertySubParams(stale, L"buttonex", L"normal", L"padding", L"top"), 0);
        EXPECT_EQ(SetSkinPropertyParam(stale, L"buttonex", L"normal", L"padding", L"top", L"2"), 0);
        EXPECT_EQ(setSkinPropertyOwnedData(stale, L"buttonex", L"normal", L"padding", 1, SkinDataOwner::Block, 4), 0);
    }
    // None of the failed merges may have left anything in the skin that is still live.
    EXPECT_EQ(componentNames(live).size(), 0u);
}

TEST(SkinRegistryTest, HandlesNeverEqualAReservedSkinValue)
{
    // Skin arguments read 0 and negatives as none and 1 and 0x2000000 as
    // built-in skins: the process's first skin must be none of them.
    const int first = CreateSkin(L"first");
    const int copy = CopySkin(first);
    // Above 0x2000000 (33554432) a handle can be none of the reserved values, and the copy, made
    // later, gets a higher handle still.
    EXPECT_GT(first, 0x2000000);
    EXPECT_GT(copy, first);
    SetSkinAutoUpdate(first, 0);
    ASSERT_EQ(SetSkinProperty(first, L"buttonex", L"normal", L"padding", L"top: 3;"), 1);
    EXPECT_STREQ(GetSkinPropertyParam(first, L"buttonex", L"normal", L"padding", L"top"), L"3");
    // A real skin now answers 3 to this query, so an empty answer for a reserved value shows that
    // it does not lead to that skin.
    for (int reserved : {0, 1, -1, 0x2000000}) {
        SCOPED_TRACE(reserved);
        EXPECT_EQ(IsSkin(reserved), 0);
        EXPECT_STREQ(GetSkinPropertyParam(reserved, L"buttonex", L"normal", L"padding", L"top"), L"");
    }
    FreeSkin(copy);
    FreeSkin(first);
}

// ---- Ownership ----------------------------------------------------------------

namespace {

// Owner kind and data value of the releases, in the order they were reported. Global because the
// observer is a plain function that cannot carry state of its own.
std::vector<std::pair<SkinDataOwner, uintptr_t>> released;
void recordRelease(SkinDataOwner owner, uintptr_t data) { released.emplace_back(owner, data); }

// Installs recordRelease around each test, so the log holds the releases made since the test
// began. Removing the observer afterwards keeps skins freed by other tests out of the log.
class SkinOwnershipTest : public testing::Test {
protected:
    void SetUp() override
    {
        released.clear();
        setSkinDataReleaseObserver(recordRelease);
    }
    void TearDown() override { setSkinDataReleaseObserver(nullptr); }
    // Matches on the data value alone and ignores the owner kind, so the objects logged in one
    // test need distinct values.
    static int releasesOf(uintptr_t data)
    {
        return static_cast<int>(std::count_if(released.begin(), released.end(),
                                              [&](const auto& entry) { return entry.second == data; }));
    }
};

// Makes a real font, so that GetObjectType can later tell whether it was deleted. The caller owns
// it until it is handed to a skin.
HFONT makeFont() { return CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"); }

}  // namespace

TEST_F(SkinOwnershipTest, SharedObjectsAreFreedOnceWhateverTheOrder)
{
    int order[3] = {0, 1, 2};
    // Runs through the six orders in which three skins can be freed. The array has to start
    // sorted, because next_permutation ends the loop after the last order, 2 1 0, and would miss
    // those that sort before the start.
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        released.clear();
        const int original = CreateSkin(L"original");
        HFONT font = makeFont();
        ASSERT_NE(font, nullptr);
        void* block = std::malloc(16);
        // Differs for each order: 0 1 2 gives 0x7001 and 2 1 0 gives 0x7021. The first two entries
        // fix the third, so two of them are enough.
        const uintptr_t gradient = 0x7000 + static_cast<uintptr_t>(order[0] * 16 + order[1]);  // never dereferenced
        setSkinPropertyOwnedData(original, L"buttonex", L"normal", L"font", reinterpret_cast<uintptr_t>(font),
                                 SkinDataOwner::Font, 0);
        setSkinPropertyOwnedData(original, L"buttonex", L"normal", L"background", gradient, SkinDataOwner::Gradient, 4);
        setSkinPropertyOwnedData(original, L"buttonex", L"hot", L"image", reinterpret_cast<uintptr_t>(block),
                                 SkinDataOwner::Block, 16);
        // Share within one skin too.
        EXPECT_EQ(CopySkinComponent(original, L"buttonex", L"togglebuttonex"), 1);
        const int copy = CopySkin(original);
        const int merged = CreateSkin(L"merged");
        EXPECT_EQ(MergeSkins(original, merged), 1);
        // The original holds two references, from buttonex and its copy togglebuttonex, and the
        // copy and the merged skin hold two more each: 2 * 3 = 6.
        EXPECT_EQ(skinDataReferenceCount(SkinDataOwner::Font, reinterpret_cast<uintptr_t>(font)), 6);

        const int skins[3] = {original, copy, merged};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(FreeSkin(skins[order[i]]), 1);
            const bool last = i == 2;
            // The first two frees give up references and release nothing; the third gives up the
            // last ones and releases the object, exactly once.
            EXPECT_EQ(releasesOf(gradient), last ? 1 : 0);
            EXPECT_EQ(releasesOf(reinterpret_cast<uintptr_t>(block)), last ? 1 : 0);
            // GetObjectType returns 0 for a handle that has been deleted, so this asks GDI itself
            // and does not rely on the observer.
            EXPECT_EQ(GetObjectType(font), last ? 0u : static_cast<DWORD>(OBJ_FONT));
        }
        // One release each for font, gradient and block, although the three skins held eighteen
        // references between them.
        EXPECT_EQ(released.size(), 3u);
    } while (std::next_permutation(order, order + 3));
}

TEST_F(SkinOwnershipTest, ForeignAndReplacedDataOutliveFreeSkin)
{
    // A program's bitmap stays the program's.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    const int skin = CreateSkin(L"foreign");
    // Set through the public function, which takes no owner kind, so the skin gets no claim on the
    // bitmap.
    SetSkinPropertyData(skin, L"buttonex", L"normal", L"image", reinterpret_cast<INT_PTR>(bitmap));

    // Replaced data is never freed: a control may still draw with it.
    HFONT replaced = makeFont();
    setSkinPropertyOwnedData(skin, L"buttonex", L"normal", L"font", reinterpret_cast<uintptr_t>(replaced),
                             SkinDataOwner::Font, 0);
    SetSkinPropertyData(skin, L"buttonex", L"normal", L"font", 0);

    // A replaced reference in a copy leaves the original's to free the object.
    HFONT shared = makeFont();
    setSkinPropertyOwnedData(skin, L"buttonex", L"hot", L"font", reinterpret_cast<uintptr_t>(shared),
                             SkinDataOwner::Font, 0);
    const int copy = CopySkin(skin);
    // Overwriting the value gives up the copy's reference without a release, which leaves the
    // original's as the last one.
    SetSkinPropertyData(copy, L"buttonex", L"hot", L"font", 1);
    EXPECT_EQ(FreeSkin(copy), 1);
    EXPECT_EQ(GetObjectType(shared), static_cast<DWORD>(OBJ_FONT));

    EXPECT_EQ(FreeSkin(skin), 1);
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(GetObjectType(replaced), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetObjectType(shared), 0u);
    // The shared font is the one release: the bitmap never belonged to the skin, and the replaced
    // font no longer did.
    EXPECT_EQ(released.size(), 1u);
    // Both outlived the skin, so they are the test's to delete.
    DeleteObject(bitmap);
    DeleteObject(replaced);
}

TEST_F(SkinOwnershipTest, OwnedDataCarriesItsKind)
{
    const int skin = CreateSkin(L"kinds");
    // LoadIconW returns a shared system icon that must not be destroyed; CopyIcon makes one that a
    // skin can own and free.
    HICON icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    HBITMAP image = CreateBitmap(2, 2, 1, 32, nullptr);
    setSkinPropertyOwnedData(skin, L"Buttonex:Blue", L"normal", L"icon", reinterpret_cast<uintptr_t>(icon),
                             SkinDataOwner::Icon, 0);
    setSkinPropertyOwnedData(skin, L"buttonex", L"normal", L"image", reinterpret_cast<uintptr_t>(image),
                             SkinDataOwner::Image, 0);
    // The kind follows from the owner passed in: Icon becomes SKINDATA_ICON and Image becomes
    // SKINDATA_IMAGE, whereas data set without an owner is stored as SKINDATA_OTHER.
    EXPECT_EQ(rawProperty(skin, L"buttonex:blue", L"normal", L"icon")->dataKind, SKINDATA_ICON);
    EXPECT_EQ(rawProperty(skin, L"buttonex", L"normal", L"image")->dataKind, SKINDATA_IMAGE);
    EXPECT_EQ(GetSkinPropertyData(skin, L"buttonex", L"normal", L"image"), reinterpret_cast<INT_PTR>(image));
    EXPECT_EQ(FreeSkin(skin), 1);
    EXPECT_EQ(GetObjectType(image), 0u);
    EXPECT_EQ(released.size(), 2u);
}
