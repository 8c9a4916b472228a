// What every control does with its record when its panel window goes.
#include "controls_internal.h"

#include "core/core_internal.h"

namespace tavlin {

void releaseControlRecord(HWND panelWindow, PropertyAtom property, int32_t id)
{
    RemovePropW(panelWindow, MAKEINTATOM(atomOf(property)));
    releaseControlId(id);
}

}  // namespace tavlin
