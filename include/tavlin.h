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
 * overlapped window. The window posts WM_QUIT when a top-level one is destroyed.
 * A WS_CHILD window without a parent goes into the current container: the page
 * last added by AddPanelExPage or AddPanelExImagePage. */
#define OPENWINDOW_DEFAULT 0
HWND TAVLIN_API OpenWindowEx(const wchar_t *title, int x, int y, int innerWidth, int innerHeight,
                             int flags, int unused, HWND parent);

/* ---- 4. Gradients -------------------------------------------------------- */

/* ---- 5. Images ----------------------------------------------------------- */

/* ---- 6. Fonts ------------------------------------------------------------ */

/* ---- 7. Skins ------------------------------------------------------------ */

/* ---- 8. UI colours ------------------------------------------------------- */

/* ---- 9. Panels and pages ------------------------------------------------- */

/* A panel reference is a panel's control number or its window handle. A page
 * is named by its position in the panel's list (0-based) or by its window. */

/* Creates a hidden panel (it shows with its first page). number is 0 to 10000
 * or Tavlin_Any. Returns the panel window for a fixed number, the allocated
 * number for Tavlin_Any, 0 on failure. */
INT_PTR TAVLIN_API CreatePanelEx(int number, HWND parent, int x, int y, int width, int height, WNDPROC callback);
/* Destroys the panel window with its pages; 1, or 0 for no such panel. */
int TAVLIN_API FreePanelEx(INT_PTR panel);
/* index below 0: the panel window; otherwise the window of the page at index. */
HWND TAVLIN_API PanelExID(INT_PTR panel, int index);
int TAVLIN_API PanelExWidth(INT_PTR panel);
int TAVLIN_API PanelExHeight(INT_PTR panel);
int TAVLIN_API SetPanelExUserCallback(INT_PTR panel, WNDPROC callback);
WNDPROC TAVLIN_API GetPanelExUserCallback(INT_PTR panel);
/* The off-screen buffer and its DC; 0 until the panel has been rendered as a root. */
HBITMAP TAVLIN_API GetPanelExBitmap(INT_PTR panel);
HDC TAVLIN_API GetPanelExDC(INT_PTR panel);

/* Refresh flags: 1 lay the page's scrolling out again, 2 do not redraw,
 * 4 redraw by invalidating (with children) instead of at once. */
#define REFRESHPANELEX_LAYOUT     1
#define REFRESHPANELEX_NOREDRAW   2
#define REFRESHPANELEX_INVALIDATE 4
/* Redraws the panel's current page through its composition root. rectangle is
 * in the page's client coordinates (NULL: the whole page) and comes back in
 * those of the root's current page. 1 when done or skipped by flag 2 or the
 * panel's redraw being off; 0 outside a composition, on re-entry for the same
 * root on the same thread, while the root's redraw is off, or when nothing of
 * the page is visible. Safe from the animation and render threads. */
int TAVLIN_API RefreshPanelEx(INT_PTR panel, RECT *rectangle, int flags);
int TAVLIN_API ShowPanelExPage(INT_PTR panel, INT_PTR page);
/* Position of the current page; -1 without pages; 0 for no such panel. */
int TAVLIN_API PanelExPageIndex(INT_PTR panel);

/* Page flags (the flags of AddPanelExImagePage and SetPanelExPageBackground). */
#define PANELEXPAGE_WHITETRANSPARENT 0x1000  /* a bitmap is added with white transparent */
#define PANELEXPAGE_SECONDLAYER      0x2000  /* SetPanelExPageBackground: the second layer */
#define PANELEXPAGE_HITTRANSPARENT   0x8000  /* clicks go through the page */
#define PANELEXPAGE_NOTCONTAINER     0x10000 /* AddPanelExImagePage: not the current container */
/* "Keep" for any argument of SetPanelExPageBackground. */
#define PANELEXPAGE_KEEP ((int)0xF0000001)

/* Add a page at the end; the new page window, 0 on failure. The first page
 * becomes current and shows the panel; the new page becomes the current
 * container. image is an icon or bitmap (0 none); width or height 0 take its own. */
HWND TAVLIN_API AddPanelExPage(INT_PTR panel, int background);
HWND TAVLIN_API AddPanelExImagePage(INT_PTR panel, int background, HANDLE image, int x, int y, int width,
                                    int height, int flags);
/* Insert before the page at position (-1 appends). */
HWND TAVLIN_API InsertPanelExPage(INT_PTR panel, INT_PTR position, int background);
HWND TAVLIN_API InsertPanelExImagePage(INT_PTR panel, INT_PTR position, int background, HANDLE image, int x,
                                       int y, int width, int height, int flags);
/* Frees the page at position, or every page for -1; 1, or 0 for no such page. */
int TAVLIN_API FreePanelExPage(INT_PTR panel, int position);
/* alpha keeps its low 16 bits; a current page is refreshed unless noRedraw's low byte is set. */
int TAVLIN_API SetPanelExPageAlpha(INT_PTR panel, INT_PTR page, int alpha, int noRedraw);
/* cursor: a handle, a standard cursor identifier (32512 to 32651), 0 the
 * arrow, negative to leave the cursor alone. Returns the stored cursor. */
INT_PTR TAVLIN_API SetPanelExPageCursor(INT_PTR panel, INT_PTR page, INT_PTR cursor);
int TAVLIN_API SetPanelExPageBackground(INT_PTR panel, INT_PTR page, int background, HANDLE image, int x, int y,
                                        int width, int height, int flags, int noRedraw);

#ifdef __cplusplus
}
#endif

#endif /* TAVLIN_H */
