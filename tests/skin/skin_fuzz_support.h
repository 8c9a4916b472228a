// What the skin mutation tests share: a skin folder of this child process
// holding the files that values may name, and the readers run over a value.
#pragma once

#include <windows.h>

#include <string>

#include "fuzz_driver.h"

namespace tavlin::test {

// Starts the library and makes the skin folder with "e.ico", "p.png",
// "d.txt" and "img\q.png" in it; `removeFuzzSkinFolder` deletes it.
void makeFuzzSkinFolder();
void removeFuzzSkinFolder();
const std::wstring& fuzzSkinFolder();

// Reads a property back through every reader the exports offer, with the
// parameter names and numbers picked by `random`.
void readPropertyBack(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property,
                      fuzz::Random& random);

// Frees the skin; a fault of the run when it stays a skin.
void freeFuzzSkin(int skin);

}  // namespace tavlin::test
