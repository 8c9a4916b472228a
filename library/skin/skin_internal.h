// Internal interface of the skin engine.
//
// Sections:
//   1. Text helpers
//   2. Skin records and the skin list
//   3. Data owned by skins
//   4. Property values and parameters
//   5. Colour text
//   6. Colour themes
//   7. UI colour tables and lookups
//   8. Skin files and the names values hold
//   9. Skin updates and UI colour modes
//  10. Built-in default skins
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/image_internal.h"
#include "core/zip_pack.h"
#include "tavlin.h"

namespace tavlin {

// ---- 1. Text helpers -----------------------------------------------------

// The system's case mappings (CharLowerBuffW / CharUpperBuffW) on a copy.
std::wstring lowerCase(std::wstring_view text);
std::wstring upperCase(std::wstring_view text);
// Trims the space character only: tabs and other blanks stay.
std::wstring trimSpaces(std::wstring_view text);
std::wstring trimCharacter(std::wstring_view text, wchar_t character);
std::wstring replaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to);
// A colour or number as the readers hand it back: signed decimal.
std::wstring decimalText(int32_t value);

// ---- 2. Skin records and the skin list -----------------------------------

// Who frees a property's data. Library-made objects are reference counted
// across the properties of all skins; foreign data is never freed.
enum class SkinDataOwner : uint8_t { None, Foreign, Icon, Image, Font, Gradient, Block };

struct SkinProperty {
    std::wstring name;
    std::wstring value;
    int32_t dataKind = SKINDATA_NONE;
    uintptr_t data = 0;
    int32_t dataSize = 0;
    SkinDataOwner owner = SkinDataOwner::None;
};

struct SkinState {
    std::wstring name;
    std::vector<SkinProperty> properties;
    int currentProperty = -1;
};

struct SkinComponent {
    std::wstring name;
    std::vector<SkinState> states;
    int currentState = -1;
};

struct Skin {
    int32_t id = 0;  // the handle: positive and never reused
    std::wstring name;
    std::wstring author;
    std::wstring date;
    std::wstring version;
    std::wstring url;
    std::vector<SkinComponent> components;
    int currentComponent = -1;  // where the next copied component is inserted after
    uint8_t autoUpdate = 1;
    // The full path of the folder (ending in "\") or pack the skin was loaded
    // from; searched for the files its values name after the skin's own places.
    std::wstring home;
};

// All skins in creation order.
extern std::list<Skin> skinList;
// The first handle handed out. Skin arguments reserve 0 and negatives (no
// skin), 1 and 0x2000000 (built-in skins), so handles start above them, count
// up and are never reused.
constexpr int32_t firstSkinId = 0x2000001;
extern int32_t nextSkinId;

// The skin of a handle; null for 0, a freed or an unknown handle.
Skin* findSkin(int32_t id);

// Finds (or appends) the first component, state and property of these exact
// names and makes them current. Names must already be lower case.
SkinProperty& selectSkinProperty(Skin& skin, const std::wstring& component, const std::wstring& state,
                                 const std::wstring& property);
// Lower-cases the names and finds the first component, state and property of
// them, making them current; null when one is missing. Creates nothing.
SkinProperty* findSkinProperty(Skin& skin, const std::wstring& component, const std::wstring& state,
                               const std::wstring& property);

// "ButtonEx : Blue" -> "ButtonEx:Blue": both parts trimmed, a third part dropped.
std::wstring joinThemedComponentName(const std::wstring& component);

// The property a writer addresses: names lower-cased, a colon in the component
// rewritten, missing levels created. Null when the skin is not in the list.
SkinProperty* selectWrittenProperty(int32_t skin, const std::wstring& component, const std::wstring& state,
                                    const std::wstring& property);
// The property a reader reads: names lower-cased, the component replaced by
// its colour-theme variant where the skin has one. Null when absent.
SkinProperty* findReadProperty(int32_t skin, const std::wstring& component, const std::wstring& state,
                               const std::wstring& property);

// ---- 3. Data owned by skins ----------------------------------------------

// Stores a library-made object as a property's data (the property created when
// missing, the component written as named, like SetSkinPropertyData). The
// object is freed by FreeSkin once no property of any skin refers to it:
// Icon by DestroyIcon, Image (an HBITMAP) and Font (an HFONT) by DeleteObject,
// Gradient by releaseGradientData, Block (from malloc) by free. The data kind
// becomes SKINDATA_ICON, SKINDATA_IMAGE or SKINDATA_OTHER; dataSize is set.
// Returns 1, or 0 when the skin is not in the list (the caller keeps the object).
int setSkinPropertyOwnedData(int32_t skin, const std::wstring& component, const std::wstring& state,
                             const std::wstring& property, uintptr_t data, SkinDataOwner owner, int32_t dataSize);

// Properties referring to each library-made object, by owner kind and object.
extern std::map<std::pair<SkinDataOwner, uintptr_t>, int> skinDataReferences;

// Fonts made from "font" values: one per description, shared by every
// property and skin that names it, counted in skinDataReferences as Font
// data. FreeSkin frees each font no property refers to any more.
struct SkinFontDescription {
    std::wstring face;
    int points = 0;
    int styles = 0;
    bool operator<(const SkinFontDescription& other) const
    {
        return std::tie(face, points, styles) < std::tie(other.face, other.points, other.styles);
    }
};
extern std::map<SkinFontDescription, HFONT> sharedSkinFonts;
// The font of a description, made on first use; null when it cannot be made.
HFONT sharedSkinFont(const SkinFontDescription& description);

// Frees a Gradient record that skins owned.
void releaseGradientData(void* gradient);

// Test seam: sees every object FreeSkin frees, just before it is freed.
using SkinDataReleaseObserver = void (*)(SkinDataOwner owner, uintptr_t data);
extern SkinDataReleaseObserver skinDataReleaseObserver;
void setSkinDataReleaseObserver(SkinDataReleaseObserver observer);
// The number of properties that refer to a library-made object.
int skinDataReferenceCount(SkinDataOwner owner, uintptr_t data);
// Frees a library-made object that no property refers to any more.
void freeUnreferencedSkinData(SkinDataOwner owner, uintptr_t data);

// ---- 4. Property values and parameters -----------------------------------

struct PropertyParam {
    std::wstring name;
    std::wstring value;
};

// The name/value pairs of a value text: fields split at ";" up to the first
// empty one; name before the first ":", value up to the second; "true" when
// the value is empty. Returns 1 when it found a pair.
int parsePropertyParams(const std::wstring& value, std::vector<PropertyParam>& pairs);
// The comma-separated sub-parameters of a parameter value, trimmed.
std::vector<std::wstring> splitSubParams(const std::wstring& parameterValue);
// The sub-parameter count: bracket groups and quotations masked, pieces up to the first empty one.
int countSubParams(const std::wstring& parameterValue);
// True with its colour when a value text is one colour and nothing else.
bool isLoneColour(const std::wstring& value, int32_t& colour);
// The value text with one parameter replaced or appended (SetSkinPropertyParam's rewrite).
std::wstring replacePropertyParam(const std::wstring& value, const std::wstring& param, const std::wstring& newValue);

// The readers behind the exports. Names in any case; the component is read
// from its colour-theme variant where the skin has it.
std::wstring getSkinPropertyText(int32_t skin, const std::wstring& component, const std::wstring& state,
                                 const std::wstring& property);
int32_t getSkinPropertyColour(int32_t skin, const std::wstring& component, const std::wstring& state,
                              const std::wstring& property);
std::wstring getSkinPropertyParamText(int32_t skin, const std::wstring& component, const std::wstring& state,
                                      const std::wstring& property, const std::wstring& param);
std::wstring getSkinPropertySubParamText(int32_t skin, const std::wstring& component, const std::wstring& state,
                                         const std::wstring& property, const std::wstring& param, int32_t n);
int32_t getSkinPropertySubParamColour(int32_t skin, const std::wstring& component, const std::wstring& state,
                                      const std::wstring& property, const std::wstring& param, int32_t n);
int countSkinPropertySubParams(int32_t skin, const std::wstring& component, const std::wstring& state,
                               const std::wstring& property, const std::wstring& param);
int setSkinPropertyParam(int32_t skin, const std::wstring& component, const std::wstring& state,
                         const std::wstring& property, const std::wstring& param, const std::wstring& value);
// Stores a lower-cased value text; 1, or 0 when the skin is not in the list.
int setSkinProperty(int32_t skin, const std::wstring& component, const std::wstring& state,
                    const std::wstring& property, const std::wstring& value);

// ---- 5. Colour text ------------------------------------------------------

// A colour text (rgba, rgb, getuicolour, #rrggbb, a system colour name or a
// keyword) as a GDI colour, an ARGB colour (rgba) or what GetUIColour gives;
// -1 when the text is no colour.
int32_t parseColourText(std::wstring_view text);
// True for a text of the rgba, rgb or getuicolour form by its shape, even
// when its colour is -1 (opaque white in the rgba form).
bool isBracketedColourText(std::wstring_view text);

// ---- 6. Colour themes ----------------------------------------------------

// Set by SetGlobalSkinColourTheme (trimmed, lower case); empty at start.
extern std::wstring globalSkinColourTheme;
// The visual style's colour-scheme word, stored by pickColourSchemeName.
extern std::wstring defaultSkinColourTheme;

// globalSkinColourTheme when set, else defaultSkinColourTheme.
std::wstring skinColourThemeInEffect();
// The component name to read in this skin: the variant for the theme (or for
// the theme written in the name) when it has this state and property, else
// the plain component. Names must already be lower case.
std::wstring resolveThemedComponent(Skin& skin, const std::wstring& component, const std::wstring& state,
                                    const std::wstring& property);

// Stores the colour word of the visual style's caption colour ("blue",
// "olive", "silver" or "grey") in defaultSkinColourTheme; returns 0.
int pickColourSchemeName(COLORREF captionColour);

// ---- 7. UI colour tables and lookups ---------------------------------------

constexpr int UI_COLOUR_SLOTS = 57;  // slots 0 to 55 named, 56 never read

struct BlitCacheEntry {
    HDC dc;
    HBITMAP bitmap;
    int32_t width;
    int32_t height;
};

// One slot of a UI style's table. colours: default blue, olive, silver, grey,
// then custom blue, olive, silver, grey. The strip fields belong to the
// UI-style backgrounds.
struct UiColourSlot {
    uint32_t colours[8] = {};
    HDC stripDC = nullptr;
    HBITMAP stripBitmap = nullptr;
    int32_t stripWidth = 0;
    int32_t stripHeight = 0;
    std::vector<BlitCacheEntry> blitCache;
};

struct UiBrushSlot {
    HBRUSH brush = nullptr;
    COLORREF colour = 0;
};

// The tables; filled by initColourTables (on first use, or at start-up).
extern UiColourSlot whidbeyColours[UI_COLOUR_SLOTS];
extern UiColourSlot office2003Colours[UI_COLOUR_SLOTS];
extern UiColourSlot office2007Colours[UI_COLOUR_SLOTS];
// One cached brush per slot number, shared by the styles; never freed.
extern UiBrushSlot uiColourBrushes[UI_COLOUR_SLOTS];
// The current UICOLOURMODE_ value; 0 at start.
extern int uiColourMode;

// Fills the keyword map and the colour columns once; later calls do nothing.
// Returns 0.
int initColourTables();
// The filled table of a style (UISTYLE_WHIDBEY, 6 or UISTYLE_OFFICE2003,
// UISTYLE_OFFICE2007); null for any other style.
UiColourSlot* uiColourTable(int style);
// The 147 colour keywords: lower-case name to 0xRRGGBB.
const std::unordered_map<std::wstring, uint32_t>& colourNameMap();
// The 56 slot words of the getuicolour form; -1 for any other word.
int uiColourSlotOfName(std::wstring_view lowerCaseName);

// The data behind the tables (ui_colour_tables.cpp): the four default
// columns (blue, olive, silver, grey) of each slot, the slot words, and the
// colour keywords with their 0xRRGGBB values.
struct UiDefaultColumns {
    uint32_t cells[UI_COLOUR_SLOTS][4];
};
extern const UiDefaultColumns whidbeyDefaultColumns;
extern const UiDefaultColumns office2003DefaultColumns;
extern const UiDefaultColumns office2007DefaultColumns;
extern const wchar_t* const uiColourSlotNames[56];
struct NamedColour {
    const wchar_t* name;
    uint32_t rgb;
};
extern const NamedColour namedColours[147];

// The slots that hold GDI colours; every other slot holds ARGB colours.
bool isGdiUiColourSlot(int slot);
// The current scheme number: 6 blue, 7 olive, 8 silver, 9 grey.
int currentColourScheme();

// UI colour lookups of the current colour mode. flags: 1 the stored value,
// 2 the value as a GDI colour, 0 a cached solid brush (HBRUSH) of the GDI
// colour, which the caller must not delete. Slot -1 gives the current scheme
// number (6 to 9).
uintptr_t getOfficeUiColour(int style, int slot, int flags);
uintptr_t getWhidbeyUiColour(int style, int slot);
// The body of GetUIColour.
int32_t getUiColour(int style, int slot, int scheme);

// ---- 8. Skin files and the names values hold --------------------------------

// The skin folder, ending in "\" once SetSkinPath succeeded (a full path).
// Relative names are resolved against it explicitly; the process's current
// directory is never changed.
extern std::wstring skinPath;
// Set while LoadSkin (or a built-in skin's builder) fills a skin: then
// SetSkinProperty runs no automatic UpdateSkins.
extern bool suppressSkinUpdates;
// Keys of the font files installed for skins: a file's full path in lower
// case, or pack path | entry | size | CRC-32 of the bytes.
extern std::set<std::wstring> installedSkinFonts;

// A name as the skin functions open it: put after skinPath when relative.
std::wstring resolveSkinName(const std::wstring& name);
// GetFullPathNameW of the path; the path itself when that fails.
std::wstring fullPathOf(const std::wstring& path);
// The part after the last "\" or "/", and the part up to and including it.
std::wstring filePartOf(const std::wstring& path);
std::wstring folderPartOf(const std::wstring& path);
// The longest path the system accepts, in characters (a UNICODE_STRING's).
constexpr size_t longestSystemPath = 32767;
// 1 when the file exists, is no folder and holds more than 0 bytes. A path
// longer than longestSystemPath is answered without the file system.
bool fileHasData(const std::wstring& path);
// Test seam: sees each path fileHasData asks the file system about.
using FileQueryObserver = void (*)(const std::wstring& path);
extern FileQueryObserver fileQueryObserver;
// Not empty, no character below 32, none of  " \ / : * ? < > |.
bool isValidFileName(std::wstring_view name);
// A valid file name that also names no device and is not "." or "..": the
// only names the library writes.
bool isSafeOutputName(std::wstring_view name);

// The first ";"-field trimmed, or the whole text trimmed when it is empty.
std::wstring firstValueField(const std::wstring& text);
// 1 for a text of digits and points only that is neither empty nor a lone point.
int isNumberText(const std::wstring& text);
// 1 when the family (up to its first point) occurs in the web-safe list.
int isWebSafeFont(const std::wstring& family);
// True when a value's first field names a file: a point with text on both
// sides, not a number, not a bracketed colour, and a valid file part.
bool valueNamesFile(const std::wstring& firstField);

// Where a file named by a value was found.
struct SkinFileSource {
    enum class Kind { None, File, PackEntry };
    Kind kind = Kind::None;
    std::wstring path;   // the file, or the pack holding the entry
    std::wstring entry;  // the entry's name in the pack
};
// A skin pack opened for reading, its entry list read once. A pack a session
// keeps unpacks all its entries in one pass on the first unpack (up to
// zipMaxEntryBytes in all; later entries one by one).
struct OpenSkinPack {
    ZipReader reader;
    bool keepsEntries = false;
    bool listed = false;
    std::vector<ZipEntryInfo> entries;
    const std::vector<ZipEntryInfo>& entryList();
    // ZipReader::unpack, from the entries kept when the pack keeps them.
    ZipReader::Result unpack(const std::wstring& name, std::vector<uint8_t>& bytes, size_t maxBytes = zipMaxEntryBytes);

private:
    struct UnpackedEntry {
        ZipReader::Result result;
        std::vector<uint8_t> bytes;
    };
    bool unpackTried = false;
    bool everyEntryUnpacked = false;
    std::map<std::wstring, UnpackedEntry> unpacked;  // the first entry of each name
};
// Runs use with the pack open; false, without running it, when the pack
// holds no data or is no readable zip archive.
bool withSkinPack(const std::wstring& path, const std::function<void(OpenSkinPack&)>& use);
// What one skin load has learnt about files: a load asks about the same
// places and reads its pack for every value and font. Packs by full path in
// lower case (null: not usable), each read into memory once; fileHasData's
// answers by path, and whether the folders it asked about exist.
struct SkinFileSessionState {
    std::map<std::wstring, std::unique_ptr<OpenSkinPack>> packs;
    std::map<std::wstring, bool> filesWithData;
    std::map<std::wstring, bool> foldersExist;  // by folder path ending in "\" or "/"
};
// While one lives (LoadSkin), files and packs are asked about and opened once.
// Without one every use asks anew, seeing the files as they are then.
class SkinFileSession {
public:
    SkinFileSession();
    ~SkinFileSession();
    SkinFileSession(const SkinFileSession&) = delete;
    SkinFileSession& operator=(const SkinFileSession&) = delete;

private:
    bool outermost;
};
// The running session; null when none runs.
extern SkinFileSessionState* skinFileSession;

// Looks a file name up in the skin's places, in order: the name as written,
// its file part in the folder named after the skin, an entry of the skin's
// pack (names without a folder part only), then the skin's home.
SkinFileSource locateSkinFile(const Skin& skin, const std::wstring& fileName);
// The bytes of a located file (at most 64 MiB); false when unreadable.
bool readSkinFileSource(const SkinFileSource& source, std::vector<uint8_t>& bytes);
// The icon of an icon file's bytes, as the icon loader makes it from the
// file (width and height as LoadImageW takes them); null when none.
HICON iconFromBytes(const std::vector<uint8_t>& bytes, int width, int height);
// 1 found, -1 named but not found, 0 when the value names no file.
int findSkinFile(const Skin& skin, const std::wstring& value);
// Loads the file a value names into the property (an icon, an image or the
// file's bytes); 1, or 0 when nothing could be loaded.
int loadSkinImage(Skin& skin, const std::wstring& component, const std::wstring& state, const std::wstring& property,
                  const std::wstring& value);
// Installs, privately and once per process, the font file the skin carries
// for a face (a file "N\face.fnt" or a pack entry whose name holds face).
void installSkinFont(const Skin& skin, const std::wstring& face);

// ---- 9. Skin updates and UI colour modes ----------------------------------------

// Hands WM_SKINUPDATE to every descendant of the process's top-level windows
// (skin 0: all skins); 1, or 0 for a skin that is not in the list.
int updateSkins(int32_t skin);
// The EnumWindows callback of SetUIColourMode: freezes and thaws the visible
// direct children of a visible top-level window of the process (lParam: the
// process identifier). Always continues.
BOOL CALLBACK refreshProcessWindow(HWND window, LPARAM processId);
// Re-makes the generated disabled images. type 0 all menu items and toolbar
// buttons, 1 the items of a menu record (target: MenuExMenu*), 2 the items of
// a menu handle, 3 all toolbar buttons, 4 the buttons of a toolbar number.
int rebuildDisabledImages(intptr_t target, int type);

// ---- 10. Built-in default skins ------------------------------------------------

// The eleven default skins, in the order their lookup names are compared.
enum class DefaultSkin {
    ImageButton,
    SysButton,
    SysToggleButton,
    SysStickyButton,
    SysRadioButton,
    SysCheckButton,
    SysXBar,
    Office2007XBar,
    SysSplitter,
    SysSplitter2,
    Office2007Splitter,
    Count
};
constexpr int defaultSkinCount = static_cast<int>(DefaultSkin::Count);

// The handle of the skin last built under each lookup name; 0 until built.
// Written only by buildDefaultSkin, never cleared.
extern int32_t defaultSkinSlots[defaultSkinCount];
// The images embedded in the library, index 1 to 12 (0 unused): 32-bit DIB
// sections decoded on the first buildDefaultSkin call, 0 where decoding
// failed. They and every image a build renders belong to the builder and live
// until the process ends: skins refer to them as foreign data.
extern HBITMAP defaultSkinImages[13];
extern bool defaultSkinImagesDecoded;
// Every image the builds rendered, kept (never freed) for the process.
extern std::vector<HBITMAP> renderedDefaultSkinImages;

// Builds the default skin of a lookup name ("sysbuttonskin", any case, not
// trimmed) unless a skin of that name exists already. Returns the name's slot
// (the new handle after a build; else what the slot held), 0 for a name that
// is no lookup name. Runs no skin update.
int32_t buildDefaultSkin(const std::wstring& name);

// Source colour with alpha 0 when it is exactly white, else alpha 255.
uint32_t whiteToTransparentFilter(int x, int y, uint32_t source, uint32_t target);

// One property a default skin sets: a value text, or an image as data.
struct DefaultSkinRow {
    std::wstring component;
    std::wstring state;
    std::wstring property;
    std::wstring value;
    bool isImage = false;
    HBITMAP image = nullptr;
};
using DefaultSkinRows = std::vector<DefaultSkinRow>;
void addTextRow(DefaultSkinRows& rows, const std::wstring& component, const std::wstring& state,
                const std::wstring& property, const std::wstring& value);
void addImageRow(DefaultSkinRows& rows, const std::wstring& component, const std::wstring& state,
                 const std::wstring& property, HBITMAP image);

// Keeps a rendered image for the life of the process; its bitmap, or 0.
HBITMAP keepDefaultSkinImage(Image32 image);
// Draws a visual-style part over the whole image, whose pixels all hold the
// ground colour at alpha 0. A draw that changes colours but writes no alpha
// is repeated on black, and the alpha is recovered from the two draws.
void drawThemePartWithAlpha(Image32& image, HTHEME theme, int part, int state, uint32_t ground);
// The recovery: a pixel equal in both draws is opaque, one that shows both
// grounds unchanged stays the ground, any other gets the alpha the difference
// gives and the colour of the black-ground draw divided by that alpha.
void recoverThemeAlpha(Image32& overGround, const Image32& overBlack, uint32_t ground);
// The explorer-bar text colours derived from the theme's: each channel times
// 1.3 (at most 255) mixed with white by AlphaBlendColour at 50, and each
// channel times 0.9; both rounded.
COLORREF lightTextColour(COLORREF colour);
COLORREF darkTextColour(COLORREF colour);

// The rows of each skin in the order they are set; its images are rendered
// first, before the skin is created.
DefaultSkinRows splitterSkinRows();
DefaultSkinRows splitter2SkinRows();
DefaultSkinRows office2007SplitterSkinRows();
DefaultSkinRows sysXBarSkinRows();
DefaultSkinRows office2007XBarSkinRows();

}  // namespace tavlin
