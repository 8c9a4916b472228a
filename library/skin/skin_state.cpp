// The skin engine's process-wide state, in one place.
#include "skin_internal.h"

namespace tavlin {

std::list<Skin> skinList;
int32_t nextSkinId = firstSkinId;
std::map<std::pair<SkinDataOwner, uintptr_t>, int> skinDataReferences;
SkinDataReleaseObserver skinDataReleaseObserver = nullptr;
std::map<SkinFontDescription, HFONT> sharedSkinFonts;

std::wstring globalSkinColourTheme;
std::wstring defaultSkinColourTheme;

// Zero until initColourTables fills them; columns 0-3 hold the default families, 4-7 the custom
// ones.
UiColourSlot whidbeyColours[UI_COLOUR_SLOTS];
UiColourSlot office2003Colours[UI_COLOUR_SLOTS];
UiColourSlot office2007Colours[UI_COLOUR_SLOTS];
// The Whidbey and Office lookups share one brush per slot number, so a returned handle lasts only
// until that slot is asked for in another colour.
UiBrushSlot uiColourBrushes[UI_COLOUR_SLOTS];
// Values outside 1-4 and 6-9 derive the family from the theme.
int uiColourMode = UICOLOURMODE_DEFAULT;

int32_t defaultSkinSlots[defaultSkinCount] = {};
HBITMAP defaultSkinImages[13] = {};
bool defaultSkinImagesDecoded = false;
std::vector<HBITMAP> renderedDefaultSkinImages;

std::wstring skinPath;
bool suppressSkinUpdates = false;
std::set<std::wstring> installedSkinFonts;
FileQueryObserver fileQueryObserver = nullptr;
SkinFileSessionState* skinFileSession = nullptr;

}  // namespace tavlin
