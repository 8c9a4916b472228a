/*
 * Tavlin: skinned, owner-drawn, alpha-composited controls for 32-bit Windows.
 *
 * The public interface of Tavlin.dll and of the static library. Every function
 * uses the standard Windows calling convention and plain values; none throws.
 * Failure is a return value of 0 (or -1 where 0 is a valid result). Functions
 * that return text return a pointer into one library buffer that stays valid
 * until the next library call that returns text.
 *
 * Sections:
 *   1. Constants and messages
 *   2. Start and end
 *   3. Utility functions
 *   4. Gradients
 *   5. Images
 *   6. Fonts
 *   7. Skins
 *   8. UI colours
 *   9. Panels and pages
 */
#ifndef TAVLIN_H
#define TAVLIN_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Exports are named by Tavlin.def without decoration. */
#define TAVLIN_API __stdcall

/* ---- 1. Constants and messages ------------------------------------------ */

/* Asks a creating function for a control number of the library's choosing. */
#define Tavlin_Any (-1)

/* UI colour styles. Menus store UISTYLE_OFFICE2003 as 6. */
#define UISTYLE_WHIDBEY    5
#define UISTYLE_OFFICE2003 0x1000000
#define UISTYLE_OFFICE2007 0x2000000

/* Messages of the library. */
#define WM_ANIMATIONCONTROL   0x8539
#define WM_FRAMERENDERED      0x853A
#define WM_REFRESHPANELEX     0x853B
#define WM_LINKHOVER          0x857F
#define WM_LINKCLICK          0x8580
#define WM_REBARHEIGHTCHANGED 0x8953
#define WM_SPLITTERHOVER      0x8D3B
#define WM_SPLITTERPRESS      0x8D3C
#define WM_SPLITTERRELEASE    0x8D3D
#define WM_SKINUPDATE         0x9CA3

/* ---- 2. Start and end --------------------------------------------------- */

/* Sets up the library's registries, resources and system bindings. Idempotent;
 * a program that loads Tavlin.dll may skip it: the first call that needs the
 * set-up does it. Returns 0. */
int TAVLIN_API Tavlin_Init(void);

/* Installs the window-creation hook on the calling (GUI) thread and starts the
 * animation thread. Only the first call acts. Returns 0. */
int TAVLIN_API StartTavlin(void);

/* Stops the library's threads, frees menus, toolbars and rebars, removes the
 * hooks and destroys the process's top-level windows. Returns 0. */
int TAVLIN_API Tavlin_End(void);

/* ---- 3. Utility functions ----------------------------------------------- */

int TAVLIN_API LWord(int value);
int TAVLIN_API HWord(int value);
/* A GDI colour: red in the low byte. The arguments are added unmasked. */
int TAVLIN_API MakeRGB(int red, int green, int blue);
/* An ARGB colour: alpha in the top byte. The arguments are not masked. */
int TAVLIN_API MakeColour(int alpha, int red, int green, int blue);
int TAVLIN_API MakeColor(int alpha, int red, int green, int blue);
/* Blends two GDI colours channel by channel; alpha 0 gives colour1, 256 colour2. */
int TAVLIN_API AlphaBlendColour(int colour1, int colour2, int alpha);
int TAVLIN_API AlphaBlendColor(int colour1, int colour2, int alpha);
float TAVLIN_API TavlinVersion(void);
/* Keeps a tracked window's outer size within the limits (0 = no limit). Returns 1. */
int TAVLIN_API LimitWindowSize(HWND window, int minWidth, int minHeight, int maxWidth, int maxHeight);
int TAVLIN_API SetWindowFont(HWND window, HFONT font);

/* Window flags of OpenWindowEx: window styles (WS_*); 0 means a visible
 * overlapped window. The window posts WM_QUIT when a top-level one is destroyed. */
#define OPENWINDOW_DEFAULT 0
HWND TAVLIN_API OpenWindowEx(const wchar_t *title, int x, int y, int innerWidth, int innerHeight,
                             int flags, int unused, HWND parent);

/* ---- 4. Gradients -------------------------------------------------------- */

/* ---- 5. Images ----------------------------------------------------------- */

/* ---- 6. Fonts ------------------------------------------------------------ */

/* ---- 7. Skins ------------------------------------------------------------ */

/* ---- 8. UI colours ------------------------------------------------------- */

/* ---- 9. Panels and pages ------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* TAVLIN_H */
