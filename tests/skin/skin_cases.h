// Tables of property values and what the readers make of them, run through
// either the linked library or Tavlin.dll bound by name.
#pragma once

#include <windows.h>

#include "tavlin.h"

namespace tavlin::test {

struct SkinApi {
    decltype(&::CreateSkin) CreateSkin;
    decltype(&::FreeSkin) FreeSkin;
    decltype(&::SetSkinProperty) SetSkinProperty;
    decltype(&::GetSkinProperty) GetSkinProperty;
    decltype(&::GetSkinPropertyColour) GetSkinPropertyColour;
    decltype(&::GetSkinPropertyParam) GetSkinPropertyParam;
    decltype(&::GetSkinPropertySubParam) GetSkinPropertySubParam;
    decltype(&::GetSkinPropertySubParamColour) GetSkinPropertySubParamColour;
    decltype(&::CountSkinPropertySubParams) CountSkinPropertySubParams;
    decltype(&::SetSkinPropertyParam) SetSkinPropertyParam;
};

SkinApi linkedSkinApi();
// Binds every entry by its plain name; false when one is missing.
bool bindSkinApi(HMODULE library, SkinApi& api);

// Each value stored with SetSkinProperty, read back by one reader.
void runReaderCases(const SkinApi& api);
// SetSkinPropertyParam rewrites, read back with GetSkinProperty.
void runParamRewriteCases(const SkinApi& api);

}  // namespace tavlin::test
