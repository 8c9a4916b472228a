// The program's own GDI+ start for its build of the graph control.
#pragma once

namespace graphdemo {

// Loads and starts GDI+ and binds the flat functions the graph draws and
// saves with; 1 on success. On failure the table stays empty, so the graph's
// primitives draw nothing, and stopGdiPlus does nothing.
int startGdiPlus();
int stopGdiPlus();

}  // namespace graphdemo
