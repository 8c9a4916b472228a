// The skin model and the skin registry: skins, their components, states and
// properties, and the data properties carry.
//
// Sections:
//   1. Finding skins and addressing properties
//   2. Data ownership
//   3. Exported functions: skins
//   4. Exported functions: property data
#include "skin_internal.h"

#include "core/core_internal.h"

#include <cstdlib>
#include <new>

namespace tavlin {

// ---- 1. Finding skins and addressing properties ----------------------------

Skin* findSkin(int32_t id)
{
    // Handles start above zero, so zero and negative values are turned away before the list is
    // scanned.
    if (id <= 0)
        return nullptr;
    for (Skin& skin : skinList)
        if (skin.id == id)
            return &skin;
    return nullptr;
}

namespace {

// The comparison is exact, case included, so callers fold the case first. With duplicate names the
// lowest index wins, and -1 means no match.
template <typename Item>
int indexOfName(const std::vector<Item>& items, const std::wstring& name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Returns an index rather than a reference because appending can move the vector's elements. With
// three items and no match, the new item gets index 3.
template <typename Item>
int selectOrAppend(std::vector<Item>& items, const std::wstring& name)
{
    int index = indexOfName(items, name);
    if (index < 0) {
        items.emplace_back();
        items.back().name = name;
        index = static_cast<int>(items.size() - 1);
    }
    return index;
}

}  // namespace

// Walks component, state and property, adding whatever is missing, and leaves each level's current
// index on the path taken. Names are matched and stored exactly as passed, without folding. The
// returned reference points into a vector, so it must be used before anything else is added to the
// skin.
SkinProperty& selectSkinProperty(Skin& skin, const std::wstring& component, const std::wstring& state,
                                 const std::wstring& property)
{
    skin.currentComponent = selectOrAppend(skin.components, component);
    // The reference is taken only after selectOrAppend has finished, since an append could move
    // the components and leave an earlier reference dangling. The same order is kept for states
    // and properties below.
    SkinComponent& foundComponent = skin.components[static_cast<size_t>(skin.currentComponent)];
    foundComponent.currentState = selectOrAppend(foundComponent.states, state);
    SkinState& foundState = foundComponent.states[static_cast<size_t>(foundComponent.currentState)];
    foundState.currentProperty = selectOrAppend(foundState.properties, property);
    return foundState.properties[static_cast<size_t>(foundState.currentProperty)];
}

// The lookup that never adds anything: a name missing at any level gives null. The returned
// pointer has the same short life as the reference from selectSkinProperty.
SkinProperty* findSkinProperty(Skin& skin, const std::wstring& component, const std::wstring& state,
                               const std::wstring& property)
{
    // Only the first component and the first state of a name are searched.
    const int componentIndex = indexOfName(skin.components, lowerCase(component));
    if (componentIndex < 0)
        return nullptr;
    SkinComponent& foundComponent = skin.components[static_cast<size_t>(componentIndex)];
    const int stateIndex = indexOfName(foundComponent.states, lowerCase(state));
    if (stateIndex < 0)
        return nullptr;
    SkinState& foundState = foundComponent.states[static_cast<size_t>(stateIndex)];
    const int propertyIndex = indexOfName(foundState.properties, lowerCase(property));
    if (propertyIndex < 0)
        return nullptr;
    // The current indexes change only once all three names have matched, so a failed lookup leaves
    // the skin's selection as it was. A successful one moves it, and with it the place where
    // CopySkinComponent inserts.
    skin.currentComponent = componentIndex;
    foundComponent.currentState = stateIndex;
    foundState.currentProperty = propertyIndex;
    return &foundState.properties[static_cast<size_t>(propertyIndex)];
}

// Brings a name with a colon into one form so that spacing does not create separate components: "
// a : b " becomes "a:b". Text from a second colon onward is dropped, so "a:b:c" also gives "a:b".
// A name without a colon is returned untouched, outer spaces included.
std::wstring joinThemedComponentName(const std::wstring& component)
{
    const size_t colon = component.find(L':');
    if (colon == std::wstring::npos)
        return component;
    const size_t secondColon = component.find(L':', colon + 1);
    // For "ab:cd:ef" the colons are at 2 and 5, so the second part is 5 - 2 - 1 = 2 characters
    // long. Without a second colon, npos makes substr run to the end.
    const size_t secondLength = secondColon == std::wstring::npos ? std::wstring::npos : secondColon - colon - 1;
    return trimSpaces(std::wstring_view(component).substr(0, colon)) + L":" +
           trimSpaces(std::wstring_view(component).substr(colon + 1, secondLength));
}

// The path for writes: missing components, states and properties are created, so null means only
// that the skin handle is unknown.
SkinProperty* selectWrittenProperty(int32_t skinId, const std::wstring& component, const std::wstring& state,
                                    const std::wstring& property)
{
    Skin* skin = findSkin(skinId);
    if (!skin)
        return nullptr;
    return &selectSkinProperty(*skin, joinThemedComponentName(lowerCase(component)), lowerCase(state),
                               lowerCase(property));
}

// The path for reads: resolveThemedComponent picks the component name to search, and nothing is
// created. Null can mean an unknown skin or a missing name.
SkinProperty* findReadProperty(int32_t skinId, const std::wstring& component, const std::wstring& state,
                               const std::wstring& property)
{
    Skin* skin = findSkin(skinId);
    if (!skin)
        return nullptr;
    const std::wstring stateName = lowerCase(state);
    const std::wstring propertyName = lowerCase(property);
    const std::wstring componentName = resolveThemedComponent(*skin, lowerCase(component), stateName, propertyName);
    return findSkinProperty(*skin, componentName, stateName, propertyName);
}

// ---- 2. Data ownership ----------------------------------------------------

namespace {

// Decides which data is counted at all. Null data and data owned by nobody or by the program never
// enter skinDataReferences.
bool isLibraryObject(SkinDataOwner owner, uintptr_t data)
{
    return data != 0 && owner != SkinDataOwner::None && owner != SkinDataOwner::Foreign;
}

void retainData(SkinDataOwner owner, uintptr_t data)
{
    // Indexing the map creates a missing entry with count 0, so the first reference makes it 1.
    if (isLibraryObject(owner, data))
        ++skinDataReferences[{owner, data}];
}

// Returns true when the dropped reference was the last one.
bool dropReference(SkinDataOwner owner, uintptr_t data)
{
    // False covers data that is not counted, data with no entry and data still in use elsewhere.
    // In each case the caller must not free it.
    if (!isLibraryObject(owner, data))
        return false;
    auto entry = skinDataReferences.find({owner, data});
    if (entry == skinDataReferences.end())
        return false;
    if (--entry->second > 0)
        return false;
    // The entry must go with the last reference, because the system can reuse a handle or address
    // value and a new object should start counting from zero.
    skinDataReferences.erase(entry);
    return true;
}

void forgetSharedFont(HFONT font)
{
    for (auto entry = sharedSkinFonts.begin(); entry != sharedSkinFonts.end(); ++entry)
        if (entry->second == font) {
            // Erasing invalidates the iterator, so the function returns at once instead of
            // continuing the loop.
            sharedSkinFonts.erase(entry);
            return;
        }
}

// Frees without looking at the reference count, so callers must first establish that no property
// holds the object.
void freeObject(SkinDataOwner owner, uintptr_t data)
{
    // The observer runs before the release, while the object still exists.
    if (skinDataReleaseObserver)
        skinDataReleaseObserver(owner, data);
    // The font leaves the cache before it is deleted, so sharedSkinFont cannot find the dead
    // handle there.
    if (owner == SkinDataOwner::Font)
        forgetSharedFont(reinterpret_cast<HFONT>(data));
    switch (owner) {
    case SkinDataOwner::Icon:
        DestroyIcon(reinterpret_cast<HICON>(data));
        break;
    case SkinDataOwner::Image:
    case SkinDataOwner::Font:
        DeleteObject(reinterpret_cast<HGDIOBJ>(data));
        break;
    case SkinDataOwner::Gradient:
        releaseGradientData(reinterpret_cast<void*>(data));
        break;
    // Blocks are released with std::free, so data stored under this owner must come from the
    // malloc family.
    case SkinDataOwner::Block:
        std::free(reinterpret_cast<void*>(data));
        break;
    case SkinDataOwner::None:
    case SkinDataOwner::Foreign:
        break;
    }
}

int32_t dataKindOf(SkinDataOwner owner)
{
    switch (owner) {
    case SkinDataOwner::Icon:
        return SKINDATA_ICON;
    case SkinDataOwner::Image:
        return SKINDATA_IMAGE;
    default:
        return SKINDATA_OTHER;
    }
}

// Replaced data loses this property's reference but is never freed here:
// controls may still draw with it.
void assignData(SkinProperty& property, uintptr_t data, SkinDataOwner owner, int32_t dataKind)
{
    // Counting the new reference first keeps the count above zero when a property is given the
    // object it already holds: 1, 2, 1 rather than 1, 0, 1. The property's dataSize is not touched
    // here; callers set it themselves.
    retainData(owner, data);
    dropReference(property.owner, property.data);
    property.data = data;
    property.owner = owner;
    property.dataKind = dataKind;
}

// Shared fonts whose last reference a replaced value dropped.
void freeUnreferencedFonts()
{
    // Fonts are gathered first because freeObject erases from sharedSkinFonts, which would
    // invalidate the iterator of a loop still walking it.
    std::vector<HFONT> unreferenced;
    for (const auto& [description, font] : sharedSkinFonts)
        if (skinDataReferenceCount(SkinDataOwner::Font, reinterpret_cast<uintptr_t>(font)) == 0)
            unreferenced.push_back(font);
    for (HFONT font : unreferenced)
        freeObject(SkinDataOwner::Font, reinterpret_cast<uintptr_t>(font));
}

// Copying a component duplicates handles and pointers, not the objects behind them, so each copied
// property needs a reference of its own.
void retainComponentData(const SkinComponent& component)
{
    for (const SkinState& state : component.states)
        for (const SkinProperty& property : state.properties)
            retainData(property.owner, property.data);
}

}  // namespace

// On success the property holds a counted reference. On 0 nothing was stored or counted, so the
// object is still the caller's to deal with, for example through freeUnreferencedSkinData.
int setSkinPropertyOwnedData(int32_t skin, const std::wstring& component, const std::wstring& state,
                             const std::wstring& property, uintptr_t data, SkinDataOwner owner, int32_t dataSize)
{
    SkinProperty* target = selectWrittenProperty(skin, component, state, property);
    if (!target)
        return 0;
    assignData(*target, data, owner, dataKindOf(owner));
    target->dataSize = dataSize;
    return 1;
}

// Equal descriptions share one font. Handing it out adds no reference; that happens when it is
// stored in a property. Until then it counts as unreferenced, and the sweep in FreeSkin can delete
// it.
HFONT sharedSkinFont(const SkinFontDescription& description)
{
    if (auto found = sharedSkinFonts.find(description); found != sharedSkinFonts.end()) {
        // A program may have deleted a font it was handed; that one is not shared again.
        if (GetObjectType(found->second) == OBJ_FONT)
            return found->second;
        // The stale entry has to be removed, since emplace leaves an existing key alone and the
        // new font would not be stored.
        sharedSkinFonts.erase(found);
    }
    HFONT font = LoadFontEx(description.face.c_str(), description.points, description.styles);
    // A failed load is not cached, so the next request tries again.
    if (font)
        sharedSkinFonts.emplace(description, font);
    return font;
}

void setSkinDataReleaseObserver(SkinDataReleaseObserver observer) { skinDataReleaseObserver = observer; }

int skinDataReferenceCount(SkinDataOwner owner, uintptr_t data)
{
    auto entry = skinDataReferences.find({owner, data});
    return entry == skinDataReferences.end() ? 0 : entry->second;
}

// Disposes of an object that no property holds, such as one whose assignment failed. While any
// reference remains the call does nothing.
void freeUnreferencedSkinData(SkinDataOwner owner, uintptr_t data)
{
    if (data && owner != SkinDataOwner::None && owner != SkinDataOwner::Foreign &&
        skinDataReferenceCount(owner, data) == 0)
        freeObject(owner, data);
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- 3. Exported functions: skins -------------------------------------------

int TAVLIN_API CreateSkin(const wchar_t* name)
try {
    const std::wstring nameText = textOf(name);
    if (nextSkinId <= 0)
        return 0;  // every positive handle has been used
    try {
        Skin& skin = skinList.emplace_back();
        skin.id = nextSkinId++;
        skin.name = nameText;
        return skin.id;
    } catch (const std::bad_alloc&) {
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API CopySkin(int skin)
try {
    const Skin* source = findSkin(skin);
    if (!source || nextSkinId <= 0)
        return 0;
    try {
        Skin& copy = skinList.emplace_back(*source);
        copy.id = nextSkinId++;
        // Both skins now hold the same objects. An icon counted once goes to 2 here, so freeing
        // either skin brings it back to 1 and the other can still draw with it.
        for (const SkinComponent& component : copy.components)
            retainComponentData(component);
        return copy.id;
    } catch (const std::bad_alloc&) {
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API CopySkinComponent(int skin, const wchar_t* component, const wchar_t* newName)
try {
    const std::wstring wanted = lowerCase(trimSpaces(textOf(component)));
    const std::wstring newNameText = textOf(newName);
    Skin* target = findSkin(skin);
    if (!target)
        return 0;
    int found = -1;
    // Both sides are trimmed and folded for the comparison, and the first match ends the search.
    for (size_t i = 0; i < target->components.size() && found < 0; ++i)
        if (lowerCase(trimSpaces(target->components[i].name)) == wanted)
            found = static_cast<int>(i);
    if (found < 0)
        return 0;
    // A full copy is needed because the insert below shifts elements of the same vector, which
    // would disturb a reference to the source.
    SkinComponent copy = target->components[static_cast<size_t>(found)];
    // The new name is not checked against existing components. If it is already taken, lookups by
    // name use whichever component comes first.
    copy.name = newNameText;
    retainComponentData(copy);
    // With component 1 current, the copy goes to index 2 and the old component 2 moves to 3.
    const int position = target->currentComponent + 1;  // the head when none is current
    target->components.insert(target->components.begin() + position, std::move(copy));
    // The copy becomes current, so a further copy lands right after it.
    target->currentComponent = position;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MergeSkins(int source, int destination)
try {
    Skin* from = findSkin(source);
    Skin* to = findSkin(destination);
    if (!from || !to)
        return 0;
    // A snapshot first, so that merging a skin into itself reads what it wrote.
    struct Entry {
        std::wstring component, state;
        SkinProperty property;
    };
    // The snapshot also keeps the loops valid when both handles are the same, since writing may
    // append to the vectors being walked. Components and states without properties yield no
    // entries and are not carried over.
    std::vector<Entry> entries;
    for (const SkinComponent& component : from->components)
        for (const SkinState& state : component.states)
            for (const SkinProperty& property : state.properties)
                entries.push_back({component.name, state.name, property});
    for (const Entry& entry : entries) {
        // Properties of the destination that the source lacks stay as they are; matching ones are
        // overwritten.
        SkinProperty& target = selectSkinProperty(*to, entry.component, entry.state, entry.property.name);
        target.value = entry.property.value;
        // The destination shares the source's object and counts its own reference, so either skin
        // can be freed first.
        assignData(target, entry.property.data, entry.property.owner, entry.property.dataKind);
        target.dataSize = entry.property.dataSize;
    }
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API FreeSkin(int skin)
try {
    for (auto it = skinList.begin(); it != skinList.end(); ++it) {
        if (it->id != skin)
            continue;
        // References are dropped property by property. An icon used by two properties goes from 2
        // to 1 and stays, then from 1 to 0 and is freed; objects shared with another skin survive.
        for (const SkinComponent& component : it->components)
            for (const SkinState& state : component.states)
                for (const SkinProperty& property : state.properties)
                    if (dropReference(property.owner, property.data))
                        freeObject(property.owner, property.data);
        skinList.erase(it);
        // This sweep covers the whole font cache, not just fonts this skin used, and runs after
        // the skin's own references are gone.
        freeUnreferencedFonts();
        return 1;
    }
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API IsSkin(int skin) try { return findSkin(skin) ? 1 : 0; } TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetSkinHandle(const wchar_t* name)
try {
    // Names need not be unique: a copied skin keeps its source's name, and the one earlier in the
    // list is returned.
    const std::wstring wanted = lowerCase(trimSpaces(textOf(name)));
    for (const Skin& skin : skinList)
        if (lowerCase(trimSpaces(skin.name)) == wanted)
            return skin.id;
    return 0;
} TAVLIN_EXPORT_GUARD(0)

const wchar_t* TAVLIN_API GetSkinName(int skin)
try {
    const Skin* found = findSkin(skin);
    return returnText(found ? found->name : std::wstring());
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API SetSkinName(int skin, const wchar_t* name)
try {
    const std::wstring nameText = textOf(name);
    Skin* found = findSkin(skin);
    if (!found)
        return 0;
    found->name = nameText;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetSkinAutoUpdate(int skin, BYTE flag)
try {
    Skin* found = findSkin(skin);
    if (!found)
        return 0;
    // Other values leave the setting unchanged, and the call still returns 1.
    if (flag == 0 || flag == 1)
        found->autoUpdate = flag;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetSkinAutoUpdate(int skin)
try {
    const Skin* found = findSkin(skin);
    // An unknown skin also gives 0; IsSkin tells the two cases apart.
    return found ? found->autoUpdate : 0;
} TAVLIN_EXPORT_GUARD(0)

// ---- 4. Exported functions: property data -----------------------------------

int TAVLIN_API SetSkinPropertyData(int skin, const wchar_t* component, const wchar_t* state,
                                   const wchar_t* property, INT_PTR data)
try {
    // The property is created if it does not exist yet. Its stored size stays as it was, so new
    // data of another length needs a SetSkinPropertyDataSize call too.
    SkinProperty* target = selectWrittenProperty(skin, textOf(component), textOf(state), textOf(property));
    if (!target)
        return 0;
    // Whatever a program stores here stays the program's.
    assignData(*target, static_cast<uintptr_t>(data), SkinDataOwner::Foreign, SKINDATA_OTHER);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetSkinPropertyDataSize(int skin, const wchar_t* component, const wchar_t* state,
                                       const wchar_t* property, int size)
try {
    SkinProperty* target = selectWrittenProperty(skin, textOf(component), textOf(state), textOf(property));
    if (!target)
        return 0;
    // The size is stored as given and not compared with the data, so size and data may be set in
    // either order.
    target->dataSize = size;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API GetSkinPropertyData(int skin, const wchar_t* component, const wchar_t* state,
                                       const wchar_t* property)
try {
    ensureLibraryInitialized();
    // A result of 0 can mean an unknown skin, a missing property or a property that holds no data.
    const SkinProperty* found = findReadProperty(skin, textOf(component), textOf(state), textOf(property));
    // An image is held as its bitmap, which is what callers draw with.
    return found ? static_cast<INT_PTR>(found->data) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetSkinPropertyDataSize(int skin, const wchar_t* component, const wchar_t* state,
                                       const wchar_t* property)
try {
    ensureLibraryInitialized();
    const SkinProperty* found = findReadProperty(skin, textOf(component), textOf(state), textOf(property));
    return found ? found->dataSize : 0;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
