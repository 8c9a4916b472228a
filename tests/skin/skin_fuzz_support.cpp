/*
 * Sets up and removes the skin folder that mutation runs take their files from, and runs the
 * library's readers over one property. The folder sits in a holder shared by these functions, so
 * it has to be made before its path is asked for and removed last. In between, a run reads
 * properties back with randomly picked parameters, ignoring the results since only surviving the
 * calls counts, and frees its skin, which is checked.
 */
#include "skin_fuzz_support.h"

#include <memory>

#include "skin_file_fixtures.h"
#include "tavlin.h"

namespace tavlin::test {

namespace {

std::unique_ptr<ScratchFolder>& folder()
{
    static std::unique_ptr<ScratchFolder> made;
    return made;
}

}  // namespace

void makeFuzzSkinFolder()
{
    Tavlin_Init();
    folder() = std::make_unique<ScratchFolder>();
    writeFile(*folder() / L"e.ico", icoBytes(16, 0xFF3366CC));
    writeFile(*folder() / L"p.png", pngBytes());
    writeFile(*folder() / L"d.txt", "data of a value");
    writeFile(*folder() / L"img\\q.png", pngBytes());
    SetSkinPath(folder()->path().c_str());
}

void removeFuzzSkinFolder()
{
    // The library lets go of the path before the folder behind it is deleted.
    SetSkinPath(L"");
    folder().reset();
}

const std::wstring& fuzzSkinFolder() { return folder()->path(); }

void readPropertyBack(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property,
                      fuzz::Random& random)
{
    static const wchar_t* const params[] = {L"", L"font", L"gradient", L"top", L"left", L"width", L"colour", L"x"};
    const wchar_t* param = params[random.below(std::size(params))];
    const int n = static_cast<int>(random.below(5));
    GetSkinProperty(skin, component, state, property);
    GetSkinPropertyColour(skin, component, state, property);
    GetSkinPropertyParam(skin, component, state, property, param);
    GetSkinPropertySubParam(skin, component, state, property, param, n);
    GetSkinPropertySubParamColour(skin, component, state, property, param, n);
    CountSkinPropertySubParams(skin, component, state, property, param);
    GetSkinPropertyData(skin, component, state, property);
    GetSkinPropertyDataSize(skin, component, state, property);
}

void freeFuzzSkin(int skin)
{
    if (FreeSkin(skin) != 1 || IsSkin(skin))
        fuzz::failCheck("a skin outlives FreeSkin");
}

}  // namespace tavlin::test
