// The button tests' skin: component "solid", one opaque colour per visual
// state, so that a pixel tells which state's look a button shows.
#pragma once

#include <windows.h>

#include <string>

#include "controls/controls_internal.h"
#include "tavlin.h"

namespace tavlin::test {

// GDI colours of the states, by visual state.
constexpr COLORREF solidStateColours[BUTTONSTATE_COUNT] = {
    RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),   RGB(100, 100, 100), RGB(200, 200, 0),
    RGB(0, 200, 200), RGB(200, 0, 200), RGB(50, 100, 150), RGB(150, 100, 50), RGB(100, 150, 50),
};

inline std::wstring rgbText(COLORREF colour)
{
    return L"rgb(" + std::to_wstring(GetRValue(colour)) + L"," + std::to_wstring(GetGValue(colour)) + L"," +
           std::to_wstring(GetBValue(colour)) + L");";
}

// A new skin of that component; image and text sit at the top-left corner
// without paddings.
inline int solidButtonSkin()
{
    const int skin = CreateSkin(L"solid buttons");
    for (int state = 0; state < BUTTONSTATE_COUNT; ++state) {
        const wchar_t* name = buttonStateNames[state];
        SetSkinProperty(skin, L"solid", name, L"background", rgbText(solidStateColours[state]).c_str());
        SetSkinProperty(skin, L"solid", name, L"image position", L"x: 0; y: 0;");
        SetSkinProperty(skin, L"solid", name, L"text position", L"x: 0; y: 0;");
    }
    return skin;
}

}  // namespace tavlin::test
