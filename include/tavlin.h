/*
 * Tavlin: skinned, owner-drawn, alpha-composited controls for 32-bit Windows.
 *
 * The public interface of Tavlin.dll and of the static library. Every function
 * uses the standard Windows calling convention and plain values; none throws.
 * Failure is a return value of 0 (or -1 where 0 is a valid result). Functions
 * that return text return a pointer into a library buffer of the calling
 * thread that stays valid until that thread's next library call that returns
 * text; other threads' calls leave it alone.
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
 *  10. Text controls and list-view icons
 *  11. Buttons
 *  12. Menus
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
 * animation thread; Tavlin.dll then stays loaded until the process ends. Only
 * the first call acts. Returns 0. */
int TAVLIN_API StartTavlin(void);

/* Stops the library's threads, frees menus, toolbars and rebars, removes the
 * hooks and destroys the process's top-level windows. Returns 0. Afterwards
 * only Tavlin_Init or StartTavlin start the library again; other calls answer
 * from what is left (colour tables, skins) or fail. */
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
/* Binds a key text such as "Ctrl+Shift+S", "Alt-X" or "F5" to a command for
 * the root window of window (0: for every window without a binding of its
 * own). A press of the key sends WM_COMMAND with the command to the root and
 * the window never sees it. command -1 removes the binding; an empty text
 * removes every binding of the root. Only the first successful caller's
 * thread is watched. 1, or 0 for an invalid window or an unreadable text. */
int TAVLIN_API HotKey(HWND window, int command, const wchar_t *keyText);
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

/* Gradient kinds. A gradient handle is 0 on failure; colours are ARGB
 * (MakeColour) and positions run from 0 to 1. */
#define GRADIENT_HORIZONTAL 0
#define GRADIENT_VERTICAL   1
#define GRADIENT_RECTANGLE  2
#define GRADIENT_ELLIPSE    3

INT_PTR TAVLIN_API CreateGradient(int type, int colour0, int colour1);
/* 1, or 0 for an unknown gradient. */
int TAVLIN_API SetGradient(INT_PTR gradient, int type);
/* Sets or adds the stop at a position; 0 outside 0 to 1 or for an unknown gradient. */
int TAVLIN_API SetGradientColour(INT_PTR gradient, float position, int colour);
/* The stop's colour; -1 when no stop lies there (as for opaque white), -2 for
 * an unknown gradient. */
int TAVLIN_API GetGradientColour(INT_PTR gradient, float position);
/* Removes the stops at a position, or every inner stop for -1; 1 when any went. */
int TAVLIN_API RemoveGradientColour(INT_PTR gradient, float position);
int TAVLIN_API FreeGradient(INT_PTR gradient);
/* Fills the rectangle; 0 for no DC, rectangle or gradient, else 1 (also
 * when GDI+ is missing and nothing is drawn). */
int TAVLIN_API DrawGradient(HDC dc, INT_PTR gradient, const RECT *rect);

/* ---- 5. Images ----------------------------------------------------------- */

/* LoadImg flags. */
#define LOADIMG_ICON   2 /* return an icon even for a file that is no icon */
#define LOADIMG_SHARED 4 /* share the image by its path, with a reference count */

/* ImgBlend and ImgHueBlend flags. */
#define IMGBLEND_GREYSCALE 1 /* ImgBlend only */
#define IMGBLEND_ICON      2 /* return an icon; else a bitmap */
#define IMGBLEND_FREE      4 /* free the source (through FreeImg) once copied */

/* The folder put in front of every LoadImg path. Returns 1. */
int TAVLIN_API ImgPath(const wchar_t *folder);
/* An icon or bitmap from an .ico, .png, .jpg or .bmp file; width and height 0
 * keep the file's size, one of them 0 keeps that side. 0 on failure. */
HANDLE TAVLIN_API LoadImg(const wchar_t *path, int width, int height, int flags);
/* Non-zero when the handle was destroyed or a shared reference released. */
int TAVLIN_API FreeImg(HANDLE image);
int TAVLIN_API ImgWidth(HANDLE image);
int TAVLIN_API ImgHeight(HANDLE image);
/* A recoloured copy: alpha 1-255, contrast, brightness, a tint towards a GDI
 * colour by colourAmount (0-256). 0 for an image without size. */
HANDLE TAVLIN_API ImgBlend(HANDLE image, float alpha, float contrast, float brightness, int colour,
                           float colourAmount, int flags);
/* A copy repainted in one hue and saturation, keeping brightness, then tinted. */
HANDLE TAVLIN_API ImgHueBlend(HANDLE image, float alpha, int hueColour, float saturationOffset, float lightness,
                              int blendColour, float blendAmount, int flags);

/* ---- 6. Fonts ------------------------------------------------------------ */

/* LoadFontEx flags. 400 alone, or with the four style bits, is normal weight;
 * 700 to 708 are bold (702, 703, 706 and 707 also italic), with no underline
 * or strikeout. 0x100 is bold and 0x200 italic too. */
#define FONT_BOLD          1
#define FONT_ITALIC        2
#define FONT_UNDERLINE     4
#define FONT_STRIKEOUT     8
#define FONT_ANTIALIASED   0x10000
#define FONT_NOANTIALIAS   0x20000
#define FONT_CLEARTYPE     0x40000
#define FONT_DEFAULTQUALITY 0x80000

HFONT TAVLIN_API LoadFontEx(const wchar_t *face, int points, int flags);
int TAVLIN_API FreeFontEx(HFONT font);
/* The size in points; 0 for a handle that is no font. */
int TAVLIN_API GetFontSize(HFONT font);
/* The face name; empty for a handle that is no font. */
const wchar_t *TAVLIN_API GetFontName(HFONT font);

/* ---- 7. Skins ------------------------------------------------------------ */

/* Skins are named trees of components ("buttonex", "splitterex:blue"), states
 * ("normal", "hot") and properties whose values are short texts such as
 * "top: 2; left: 6;" or "gradient: vertical, rgb(208,212,221), #9b9fa6;".
 * A skin handle is a positive number that is never reused; 0 means no skin.
 * Names are compared in lower case. */

/* Kinds of data a property may carry beside its value text. */
#define SKINDATA_NONE  0
#define SKINDATA_ICON  1
#define SKINDATA_IMAGE 2
#define SKINDATA_OTHER 3

int TAVLIN_API CreateSkin(const wchar_t *name);
/* A deep copy with the same name; data objects are shared with the original. */
int TAVLIN_API CopySkin(int skin);
/* Copies a component under a new name (stored as given) after the current one. 1 or 0. */
int TAVLIN_API CopySkinComponent(int skin, const wchar_t *component, const wchar_t *newName);
/* Copies every property of source into destination (source wins). 1 or 0. */
int TAVLIN_API MergeSkins(int source, int destination);
/* Frees the skin and the library-made data no other skin refers to. 1 or 0. */
int TAVLIN_API FreeSkin(int skin);
int TAVLIN_API IsSkin(int skin);
/* The first skin of that name (spaces trimmed, case ignored); 0 when none. */
int TAVLIN_API GetSkinHandle(const wchar_t *name);
const wchar_t *TAVLIN_API GetSkinName(int skin);
int TAVLIN_API SetSkinName(int skin, const wchar_t *name);
/* Flag 0 or 1 sets the flag; other values change nothing. 1 when the skin exists. */
int TAVLIN_API SetSkinAutoUpdate(int skin, BYTE flag);
int TAVLIN_API GetSkinAutoUpdate(int skin);

/* Data given here belongs to the program: the library never frees it. */
int TAVLIN_API SetSkinPropertyData(int skin, const wchar_t *component, const wchar_t *state,
                                   const wchar_t *property, INT_PTR data);
int TAVLIN_API SetSkinPropertyDataSize(int skin, const wchar_t *component, const wchar_t *state,
                                       const wchar_t *property, int size);
/* For SKINDATA_IMAGE the image's bitmap handle; 0 when there is none. */
INT_PTR TAVLIN_API GetSkinPropertyData(int skin, const wchar_t *component, const wchar_t *state,
                                       const wchar_t *property);
int TAVLIN_API GetSkinPropertyDataSize(int skin, const wchar_t *component, const wchar_t *state,
                                       const wchar_t *property);

/* Stores the value text in lower case and attaches data made from it: a value
 * whose first field names a file of the skin ("img\back.png; width: 16")
 * carries an icon, an image (its bitmap) or the file's bytes; a "gradient:"
 * parameter a gradient; a "font:" parameter (face, points, style words) a font.
 * Then, when the skin updates automatically, re-applies it to every window.
 * 0 when the skin does not exist; -1 when the named file is not found; for a
 * file, 1 when it loaded and 0 when nothing could be loaded; else 1. */
int TAVLIN_API SetSkinProperty(int skin, const wchar_t *component, const wchar_t *state,
                               const wchar_t *property, const wchar_t *value);
/* The value text; a value that is one colour comes back as its decimal number. */
const wchar_t *TAVLIN_API GetSkinProperty(int skin, const wchar_t *component, const wchar_t *state,
                                          const wchar_t *property);
/* The colour of a value that is one colour; -1 otherwise. */
int TAVLIN_API GetSkinPropertyColour(int skin, const wchar_t *component, const wchar_t *state,
                                     const wchar_t *property);
/* The value of a parameter ("left" in "top: 2; left: 6;"); an empty param gives the first field. */
const wchar_t *TAVLIN_API GetSkinPropertyParam(int skin, const wchar_t *component, const wchar_t *state,
                                               const wchar_t *property, const wchar_t *param);
/* The n-th comma-separated sub-parameter of a parameter, counted from 1 (0 means 1). */
const wchar_t *TAVLIN_API GetSkinPropertySubParam(int skin, const wchar_t *component, const wchar_t *state,
                                                  const wchar_t *property, const wchar_t *param, int n);
int TAVLIN_API GetSkinPropertySubParamColour(int skin, const wchar_t *component, const wchar_t *state,
                                             const wchar_t *property, const wchar_t *param, int n);
int TAVLIN_API CountSkinPropertySubParams(int skin, const wchar_t *component, const wchar_t *state,
                                          const wchar_t *property, const wchar_t *param);
/* Replaces the parameter of that name in the value, or appends it. Returns 0. */
int TAVLIN_API SetSkinPropertyParam(int skin, const wchar_t *component, const wchar_t *state,
                                    const wchar_t *property, const wchar_t *param, const wchar_t *value);

/* The colour theme whose component variants ("splitterex:blue") the readers
 * prefer: the one set here, or while none is set the visual style's. */
const wchar_t *TAVLIN_API GetGlobalSkinColourTheme(void);
int TAVLIN_API SetGlobalSkinColourTheme(const wchar_t *theme);
const wchar_t *TAVLIN_API GetDefaultGlobalSkinColourTheme(void);

/* Hands WM_SKINUPDATE (lParam: the skin, 0 for all) to every child window of
 * the process's top-level windows, holding back the redrawing of their visible
 * direct children meanwhile. 1, or 0 for a skin that does not exist. */
int TAVLIN_API UpdateSkins(int skin);

/* The folder that relative skin and file names are taken from. 1 when the
 * path is an existing folder, else 0 (the folder stays as it was). */
int TAVLIN_API SetSkinPath(const wchar_t *path);
/* Loads "name.skn", else "name\name.skn", else the pack "name.sknz"; the skin
 * is named after the file. The new skin's handle; 0 when no skin document
 * could be read; -1 for a document of the wrong structure; -2 when a value
 * names a file that is not found (no skin remains then). */
int TAVLIN_API LoadSkin(const wchar_t *fileName);
/* Writes the skin under the file name's base B (the skin's name for an empty
 * name) with the files its values name and the fonts that are not web-safe:
 * flags bit 0 clear, the folder form "B\B.skn" with the files beside it; set,
 * the zip pack "B.sknz". 1 when written; 0 on failure, earlier files then left
 * as they were. */
int TAVLIN_API SaveSkin(int skin, const wchar_t *fileName, int flags);

/* ---- 8. UI colours ------------------------------------------------------- */

/* Colour modes: a fixed colour family or the automatic one (from the visual
 * style), with the default or the custom colours. */
#define UICOLOURMODE_DEFAULT        0
#define UICOLOURMODE_DEFAULT_BLUE   1
#define UICOLOURMODE_DEFAULT_OLIVE  2
#define UICOLOURMODE_DEFAULT_SILVER 3
#define UICOLOURMODE_DEFAULT_GREY   4
#define UICOLOURMODE_CUSTOM         5
#define UICOLOURMODE_CUSTOM_BLUE    6
#define UICOLOURMODE_CUSTOM_OLIVE   7
#define UICOLOURMODE_CUSTOM_SILVER  8
#define UICOLOURMODE_CUSTOM_GREY    9

/* A slot (0 to 55) of a UI style's colour table as a GDI colour; scheme is a
 * UICOLOURMODE_ value, 0 for the current family. 0 for a bad slot or style. */
int TAVLIN_API GetUIColour(int style, int slot, int scheme);

/* Selects the colour mode (0 to 9), re-renders the cached backgrounds and
 * disabled images and sets the global skin colour theme to the mode's colour
 * word ("blue", ..., or empty for the automatic modes). 1, or 0 for another value. */
int TAVLIN_API SetUIColourMode(int mode);
int TAVLIN_API GetUIColourMode(void);
/* The family in effect: 1 blue to 4 grey; 6 to 9 in UICOLOURMODE_CUSTOM. */
int TAVLIN_API GetCurrentColourScheme(void);
/* Sets one custom colour (a GDI colour) of a slot (0 to 55) of a UI style;
 * variant 1-4 or 6-9 names the family, 0 or 5 the current one. Unless
 * noRedraw, redraws the windows hosting menus, toolbars and rebars. 1 or 0. */
int TAVLIN_API SetUIColour(int style, int slot, int colour, int variant, BYTE noRedraw);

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

/* Page background values (of a page and of its second layer): the part of the
 * visual style drawn, or its classic look when visual styles are off. Any
 * value below -1 or above 11 is a gradient handle (CreateGradient). */
#define PAGEBG_NONE               (-1)
#define PAGEBG_TABPANE            0
#define PAGEBG_EXPLORERBAR        1
#define PAGEBG_EXPLORERBARHEADER  2
#define PAGEBG_GROUP              3
#define PAGEBG_GROUPHEAD          4
#define PAGEBG_SPECIALGROUP       5
#define PAGEBG_SPECIALGROUPHEAD   6
#define PAGEBG_REBAR              7
#define PAGEBG_BUTTON             8
#define PAGEBG_BUTTONHOT          9
#define PAGEBG_BUTTONPRESSED      10
#define PAGEBG_BUTTONDISABLED     11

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
/* A page's border: image a 32-bit DIB section (0 none), cut by slice (slice
 * lines inside the image: left column x < left, right column x >= right, the
 * same for rows; NULL finds them) into corners drawn at the page's corners
 * and edges tiled between them, or stretched where stretch (four flags: left,
 * top, right, bottom; NULL keeps them) holds 1. mask: a bitmap whose non-zero
 * pixels clip the page's content, 0 derived from the image, -1 none, -2
 * derived and the image not drawn. 1 when the page exists (a bad image or
 * slice then keeps the old border), 0 for no such panel or page. */
int TAVLIN_API SetPanelExPageBorder(INT_PTR panel, INT_PTR page, HBITMAP image, INT_PTR mask, const RECT *slice,
                                    const int *stretch, int noRedraw);

/* Page scrolling flags of SetPanelExPageScrolling (state 1 on, 0 off), and the
 * selectors of GetPanelExPageScrolling. An autoscroll page moves inside its
 * panel over its visible child windows; its scroll bars and the size box
 * between them are children of the panel. */
#define PAGESCROLLING_HORIZONTAL     0x10  /* the horizontal bar (selector: shown) */
#define PAGESCROLLING_VERTICAL       0x20  /* the vertical bar (selector: shown) */
#define PAGESCROLLING_AUTO           0x40  /* autoscroll: bars as the content needs */
#define PAGESCROLLING_BARSOUTSIDE    0x80  /* recorded only */
#define PAGESCROLLING_HORIZONTALBAR  0x100 /* selector: the horizontal bar window */
#define PAGESCROLLING_VERTICALBAR    0x200 /* selector: the vertical bar window */
#define PAGESCROLLING_NOHORIZONTAL   0x400 /* autoscroll never shows the horizontal bar */
#define PAGESCROLLING_NOVERTICAL     0x800 /* autoscroll never shows the vertical bar */
/* 1, or 0 for no such panel or page. */
int TAVLIN_API SetPanelExPageScrolling(INT_PTR panel, INT_PTR page, int flags, int state);
/* The selected value (a shown flag, the autoscroll flag or a bar window); 0
 * for no such panel or page and for any other selector. */
INT_PTR TAVLIN_API GetPanelExPageScrolling(INT_PTR panel, INT_PTR page, int what);
/* The size box of page scrolling ("Tavlin_ScrollbarBox", scroll-bar sized):
 * visible when visible is non-zero. 0 on failure. */
HWND TAVLIN_API createScrollbarBox(HWND parent, int x, int y, int visible);

/* ---- 10. Text controls and list-view icons ------------------------------ */

/* A text control shows one text with inline codes: \b bold, \u underline,
 * \s strike-out, \i italic (each toggles), \n back to the starting font and
 * colour, \cRRGGBB a colour, \| a line break, \\ a backslash, and links
 * written \l<number>text\l, whose text may be "display|hover". Codes are
 * read in either case. Moving over a link posts WM_LINKHOVER (wParam the
 * link's number, -1 when the pointer leaves it) to the control's parent;
 * pressing the left button on one posts WM_LINKCLICK. A control is named by
 * its number or its window; the setters marked "or -1" change, with -1, the
 * defaults that later controls start with. */
#define TEXTCONTROLEX_CENTRE       0x10
#define TEXTCONTROLEX_VCENTRE      0x20
#define TEXTCONTROLEX_RIGHT        0x40
#define TEXTCONTROLEX_BACKCOLOUR   0x1000   /* fill the back colour behind the text */
#define TEXTCONTROLEX_GRADIENT     0x2000   /* the gradient as background */
#define TEXTCONTROLEX_PATHELLIPSIS 0x4000
#define TEXTCONTROLEX_ENDELLIPSIS  0x8000
#define TEXTCONTROLEX_PLAIN        0x200000 /* codes shown as text, no links */
#define TEXTCONTROLEX_NOCOLOUR     0x400000 /* colour codes change nothing */

/* number is 0 to 10000 or Tavlin_Any; width or height 0 fit that side to the
 * text plus the paddings. The control window for a fixed number, the
 * allocated number for Tavlin_Any, 0 on failure. */
INT_PTR TAVLIN_API TextControlEx(int number, HWND parent, int x, int y, int width, int height, const wchar_t *text,
                                 int style);
/* Each returns 1, or 0 for no such control; size changes refit the window. */
int TAVLIN_API SetTextControlExPadding(INT_PTR control, int left, int top, int right, int bottom); /* or -1 */
int TAVLIN_API SetTextControlExLinePadding(INT_PTR control, int linePadding); /* or -1 */
int TAVLIN_API SetTextControlExDimensions(INT_PTR control, int width, int height);
int TAVLIN_API SetTextControlExText(INT_PTR control, const wchar_t *text);
/* Or -1; with -1 and font 0 only the antialias default is set, and 0 returned. */
int TAVLIN_API SetTextControlExFont(INT_PTR control, HFONT font, int antialias);
int TAVLIN_API SetTextControlExColour(INT_PTR control, int textColour, int backColour); /* or -1 */
/* Or -1; shown only with TEXTCONTROLEX_GRADIENT. */
int TAVLIN_API SetTextControlExGradient(INT_PTR control, INT_PTR gradient);
int TAVLIN_API SetTextControlExStyle(INT_PTR control, int style);
int TAVLIN_API GetTextControlExStyle(INT_PTR control);
/* The control's text; empty for no such control. */
const wchar_t *TAVLIN_API GetTextControlExText(INT_PTR control);
/* The window's outer size. */
int TAVLIN_API TextControlExWidth(INT_PTR control);
int TAVLIN_API TextControlExHeight(INT_PTR control);
/* The size a text (taken as it is, hover parts included) needs in the
 * control, paddings included. 1, or 0 for no such control. */
int TAVLIN_API TextControlExCalcSize(INT_PTR control, const wchar_t *text, int *width, int *height);
/* The window of a control number; 0 for anything else. */
HWND TAVLIN_API TextControlExID(int number);
/* Destroys the control. 1, or 0 for no such control. */
int TAVLIN_API FreeTextControlEx(INT_PTR control);

/* Puts an icon into a cell (row, column; column 0 is the item) of a report
 * list view that has a small image list, adding each icon to that list once.
 * Returns 0. */
int TAVLIN_API changeListiconSubIcon(HWND listView, int row, int column, HICON icon);

/* ---- 11. Buttons ------------------------------------------------------- */

/* Push, image, toggle, check and radio buttons take their looks from a skin
 * component read for ten visual states ("normal", "hot", "pressed",
 * "disabled", "selected", "selected hot", "selected pressed", "inbetween",
 * "inbetween hot", "inbetween pressed"), draw a text with the inline codes of
 * text controls and an image, and post WM_COMMAND (wParam the button's
 * number) to their parent on every left-button release over them while
 * enabled. A button is named by its number or its window. number is 0 to
 * 10000 or Tavlin_Any, which allocates one from 65535 down to 10001. The
 * creators return the button window for a fixed number, the allocated number
 * for Tavlin_Any, 0 on failure. Images are icons or bitmaps (pure green
 * transparent), copied; width or height 0 take the normal image's. skin 0 is
 * the built-in skin of the kind, a negative value none; ToggleButtonEx takes
 * 1 for the built-in sticky skin. */
INT_PTR TAVLIN_API ButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t *text,
                            HANDLE normal, HANDLE hot, HANDLE pressed, HANDLE disabled, int skin);
INT_PTR TAVLIN_API ImageButtonEx(HWND parent, int number, int x, int y, int width, int height, HANDLE normal,
                                 HANDLE hot, HANDLE pressed, HANDLE disabled);
INT_PTR TAVLIN_API ToggleButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t *text,
                                  HANDLE normal, HANDLE hot, HANDLE pressed, HANDLE selected, HANDLE selectedHot,
                                  HANDLE selectedPressed, HANDLE disabled, int skin);
INT_PTR TAVLIN_API CheckButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t *text,
                                 int skin);
/* Radio buttons made one after another form a group, of which one is
 * selected; parent 0 starts a new group and returns 0. */
INT_PTR TAVLIN_API RadioButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t *text,
                                 int skin);
/* Replaces the images given (0 keeps one); the selected ones only on toggle,
 * check and radio buttons. 1; for the first image that cannot be taken -1
 * normal, -2 hot, -3 pressed, -4 disabled, -5 selected, -6 selected hot, -7
 * selected pressed (earlier ones stay changed); 0 for no such button. */
int TAVLIN_API ChangeButtonEx(INT_PTR button, HANDLE normal, HANDLE hot, HANDLE pressed, HANDLE selected,
                              HANDLE selectedHot, HANDLE selectedPressed, HANDLE disabled);
/* The low byte of disable counts. 1, or 0 for no such button. */
int TAVLIN_API DisableButtonEx(INT_PTR button, int disable);
/* Toggle state 0 off, 1 selected, 2 in-between (check buttons only). 1, or 0
 * when refused. Selecting a radio button deselects its group's other member. */
int TAVLIN_API SetButtonExState(INT_PTR button, int state);
/* The toggle state; 0 for push and image buttons and for no such button. */
int TAVLIN_API GetButtonExState(INT_PTR button);
int TAVLIN_API SetButtonExText(INT_PTR button, const wchar_t *text);
/* The text; empty for no such button. */
const wchar_t *TAVLIN_API GetButtonExText(INT_PTR button);
/* 1, or 0 when no tooltip could be made. */
int TAVLIN_API ButtonExToolTip(INT_PTR button, const wchar_t *text);
/* The window of a button number; 0 for anything else. */
HWND TAVLIN_API ButtonExID(int number);
int TAVLIN_API FreeButtonEx(INT_PTR button);
int TAVLIN_API GetButtonExSkin(INT_PTR button);
/* Reads the component (empty: the button's own) of the skin for every state
 * and shows the button's look; redraws unless noRedraw's low byte is set.
 * 1, or 0 for no such button or skin. */
int TAVLIN_API SetButtonExSkin(INT_PTR button, int skin, const wchar_t *component, int noRedraw);

/* Splitters share a rectangle between two existing windows, the first
 * gadget left (or top) and the second right (or below), split by a gripper
 * the user drags; the split is kept in percent of the extent. The gadgets
 * move into the splitter and are destroyed with it. The root window of the
 * splitter's tree is posted WM_SPLITTERHOVER (lParam 1 entered, 0 left),
 * WM_SPLITTERPRESS and WM_SPLITTERRELEASE (lParam the mouse message's), with
 * the splitter window in wParam. A splitter is named by its number or its
 * window. skin 0 is "syssplitterskin", 1 "syssplitter2skin",
 * UISTYLE_OFFICE2007 "office2007splitterskin", else a skin handle. Returns
 * the splitter window for a fixed number, the number for Tavlin_Any, 0 on
 * failure (no parent window, a gadget that is the parent, its ancestor or
 * the other gadget). A gadget that is no window is left out. */
#define SPLITTEREX_VERTICAL      1
#define SPLITTEREX_FIRSTMINSIZE  2
#define SPLITTEREX_FIRSTMAXSIZE  4
#define SPLITTEREX_SECONDMINSIZE 8
#define SPLITTEREX_SECONDMAXSIZE 16
#define SPLITTEREX_FIRSTGADGET   32
#define SPLITTEREX_SECONDGADGET  64
#define SPLITTEREX_HIDEFIRST     128
#define SPLITTEREX_HIDESECOND    256
#define SPLITTEREX_POSITION      512
#define SPLITTEREX_RESTORESIZE   1024
#define SPLITTEREX_ANCHOR        2048
#define SPLITTEREX_ATANCHOR      0x1000
#define SPLITTEREX_ANCHORTOP     0x10000
#define SPLITTEREX_ANCHORLEFT    0x20000
#define SPLITTEREX_ANCHORBOTTOM  0x40000
#define SPLITTEREX_ANCHORRIGHT   0x80000
INT_PTR TAVLIN_API SplitterEx(HWND parent, int number, int x, int y, int width, int height, HWND firstGadget,
                              HWND secondGadget, int skin, int flags);
/* 1; 0 for no such splitter, a gadget that is no window or would make a
 * cycle, or an anchor that is none. An unknown attribute only lays out. */
int TAVLIN_API SetSplitterExAttribute(INT_PTR splitter, int attribute, INT_PTR value);
/* The value; SPLITTEREX_VERTICAL gives 1 or -1; -1 for no such splitter or attribute. */
INT_PTR TAVLIN_API GetSplitterExAttribute(INT_PTR splitter, int attribute);
HWND TAVLIN_API SplitterExID(INT_PTR splitter);
int TAVLIN_API FreeSplitterEx(INT_PTR splitter);
/* Reads the component (empty: the splitter's own, else "splitterex") in
 * states "normal", "hot", "pressed", "disabled" (" vertical" appended for a
 * vertical splitter); mode 0 repaints. 1, or 0 for no such splitter or skin. */
int TAVLIN_API SetSplitterExSkin(INT_PTR splitter, int skin, const wchar_t *component, int mode);
int TAVLIN_API GetSplitterExSkin(INT_PTR splitter);
/* Explorer bars are scrolling columns of groups: a toggle-button header over
 * a panel of push-button items. A header click opens or closes its group with
 * an eased animation; an item click posts WM_COMMAND (wParam the item's
 * number, lParam 0) to the bar's parent. A bar is named by its number or its
 * window; groups by their position from 0. skin 0 is "sysxbarskin",
 * UISTYLE_OFFICE2007 "office2007xbarskin", else a skin handle (one that is no
 * skin gives "sysxbarskin"). CreateExplorerBar returns the bar window for a
 * fixed number, the number for Tavlin_Any, 0 on failure. */
INT_PTR TAVLIN_API CreateExplorerBar(HWND parent, int number, int x, int y, int width, int height, int skin);
/* The low byte of closed non-zero adds the group closed. The header button's
 * number, or 0. */
int TAVLIN_API AddExplorerBarImageGroup(INT_PTR bar, const wchar_t *text, HANDLE normal, HANDLE hot, HANDLE pressed,
                                        HANDLE selected, HANDLE selectedHot, HANDLE selectedPressed, HANDLE disabled,
                                        int closed);
int TAVLIN_API AddExplorerBarGroup(INT_PTR bar, const wchar_t *text, int closed);
/* group -1 is the last group; item -1 allocates a command number unused in
 * the group. Item numbers are unique within a group. The allocated number
 * for -1, else the item button's window; 0 on failure. */
INT_PTR TAVLIN_API ExplorerBarImageItem(INT_PTR bar, int group, int item, const wchar_t *text, HANDLE normal,
                                        HANDLE hot, HANDLE pressed, HANDLE disabled);
INT_PTR TAVLIN_API ExplorerBarItem(INT_PTR bar, int group, int item, const wchar_t *text);
/* 0 open, 1 closed; 0 for no such bar or group. */
int TAVLIN_API GetExplorerBarGroupState(INT_PTR bar, int group);
/* State 0 opens and 1 closes the group as a header click does; other states
 * change nothing. 1 when the group exists, else 0. */
int TAVLIN_API SetExplorerBarGroupState(INT_PTR bar, int group, int state);
int TAVLIN_API GetExplorerBarSkin(INT_PTR bar);
/* Reads the component (empty: "explorerbar") in state "normal"; the new
 * metrics take effect at the next layout. mode 0 dresses the buttons and
 * repaints, 1 dresses them, 2 neither. 1, or 0 for no such bar or skin. */
int TAVLIN_API SetExplorerBarSkin(INT_PTR bar, int skin, const wchar_t *component, int mode);
HWND TAVLIN_API ExplorerBarID(INT_PTR bar);
int TAVLIN_API FreeExplorerBar(INT_PTR bar);
/* ---- 12. Menus ------------------------------------------------------------ */

/* A menu argument is a menu's number, its menu handle or its bar's toolbar
 * window; the first menu that matches is used. Item texts are markup labels,
 * "$$" for a "$", then optionally "$" and a shortcut in HotKey's key syntax,
 * which fires the item's command; an empty text is a separator. Styles: below
 * 5 the system look, UISTYLE_WHIDBEY, UISTYLE_OFFICE2003, UISTYLE_OFFICE2007. */

/* A menu bar on the host window (number 0..10000, or -1 for an allocated
 * one) that becomes the current menu: its toolbar window for a fixed number,
 * the number for -1; 0 on failure. */
INT_PTR TAVLIN_API CreateMenuEx(int number, HWND host, int style);
/* Adds a title with a popup of its own to the current menu's bar; items added
 * next go into that popup. 0. */
int TAVLIN_API MenuTitleEx(const wchar_t *text);
/* A popup menu (number 0..10000, or -1 for an allocated one) that becomes the
 * current menu; its handle, or 0. */
HMENU TAVLIN_API CreatePopupMenuEx(int number, int style);
/* Appends an item to the current menu (command -1: an unused one is
 * allocated). Images are icons or bitmaps (0: none); the hot and disabled
 * images default to the image and its greyed copy. subMenu is a menu handle,
 * a menu's number or 0. The allocated command for -1, else 1; 0 on failure. */
int TAVLIN_API MenuItemEx(int command, const wchar_t *text, HANDLE image, HANDLE hotImage,
                          HANDLE disabledImage, INT_PTR subMenu);
/* Appends a separator to the current menu. 0. */
int TAVLIN_API MenuBarEx(void);
/* Inserts an item at a position (-1 appends). A negative last argument is the
 * item's value instead of a sub-menu. 1, or 0. */
int TAVLIN_API InsertMenuItemEx(INT_PTR menu, int position, int command, const wchar_t *text, HANDLE image,
                                HANDLE hotImage, HANDLE disabledImage, INT_PTR subMenuOrValue);
/* Changes an item's text, its images (when image is given) and sub-menu. 1, or 0. */
int TAVLIN_API SetMenuItemEx(INT_PTR menu, int command, const wchar_t *text, HANDLE image, HANDLE hotImage,
                             HANDLE disabledImage, INT_PTR subMenu);
/* Removes an item by command, or by position when byPosition is set; non-zero
 * when removed. */
int TAVLIN_API RemoveMenuItemEx(INT_PTR menu, int item, BYTE byPosition);
/* The item's text as given, shortcut included; empty for no such item. */
const wchar_t *TAVLIN_API GetMenuItemExText(INT_PTR menu, int command);
/* Disables (1) or enables (0) an item and its shortcut. 1, or 0. */
int TAVLIN_API DisableMenuItemEx(INT_PTR menu, int command, BYTE disable);
/* Flags: 1 checks, 2 radio-checks (unchecking the rest of its radio group),
 * 0 unchecks an item; 0x1000 shows its image in the check box; 0x10000 ends
 * the radio group (1 then even without an item). 1, or 0. */
int TAVLIN_API SetMenuExItemState(INT_PTR menu, int command, int flags);
/* 1 checked, 0 not checked, -1 no such item. */
int TAVLIN_API GetMenuExItemState(INT_PTR menu, int command);
/* A popup's menu handle or a bar's toolbar window for a number; 0 for none. */
INT_PTR TAVLIN_API MenuExID(int number);
/* 1, or 0 when no menu matches. */
int TAVLIN_API SetMenuExStyle(INT_PTR menu, int style);
/* The image size of items made from now on (16 by 16 at start). 0. */
int TAVLIN_API SetMenuExImageSize(int width, int height);
/* Every menu's font, copied from a font. 1, or 0 when it is no font. */
int TAVLIN_API SetMenuExFont(HFONT font);
HFONT TAVLIN_API GetMenuExFont(void);
/* 1 keeps F10 from opening menu bars. 0. */
int TAVLIN_API MenuExF10Disable(BYTE flag);
/* 1 stops binding and unbinding item shortcuts. 0. */
int TAVLIN_API MenuExAutoHotKeyDisable(BYTE flag);
/* Client height of a menu bar; 0 for a popup or no such menu. */
int TAVLIN_API GetMenuExBarHeight(INT_PTR menu);
/* The width of a popup menu: on screen its first item's width + 6, else the
 * widest item's. */
int TAVLIN_API CalcMenuItemWidth(HMENU menu);
/* Frees a menu (-1: all), its items and their shortcuts; its number stays
 * taken. 1, or 0 when none matches; always 1 for -1. */
int TAVLIN_API FreeMenuEx(INT_PTR menu);

/* ---- Toolbars ---------------------------------------------------------------
 * A toolbar argument is its number or its toolbar window. Flags are toolbar
 * styles with the library's bits: 0x800000 hides clipped buttons, 0x1000000
 * UISTYLE_OFFICE2003, 0x2000000 UISTYLE_OFFICE2007, 0x4000000 image-only
 * buttons. Buttons are added to the current toolbar (the last one made);
 * the Insert functions add to a given toolbar at a position (-1 appends).
 * A click arrives as WM_COMMAND with the button's command id. */

/* A toolbar (number, or -1 for an allocated one) on a panel of the parent,
 * with image lists of the size (0 x 0: none of its own): the number for -1,
 * else the panel window; 0 on failure. */
INT_PTR TAVLIN_API CreateToolBarEx(int toolBar, HWND parent, int imageWidth, int imageHeight, int flags);
/* Frees a toolbar (-1: all); its panel stays. 1, or 0 when none matches. */
int TAVLIN_API FreeToolBarEx(INT_PTR toolBar);
HWND TAVLIN_API ToolBarExID(int number);
int TAVLIN_API ToolBarExHeight(INT_PTR toolBar);
int TAVLIN_API SetToolBarExHeight(INT_PTR toolBar, int height);
int TAVLIN_API SetToolBarExStyle(INT_PTR toolBar, int style);
/* Draws the toolbar without the visual style's fade; Office styles get 3
 * pixels higher buttons on each call. 1, or 0. */
int TAVLIN_API DisableToolBarExButtonFade(INT_PTR toolBar);
/* Tooltip delays in milliseconds, 0 keeps one. 1, or 0. */
int TAVLIN_API ToolBarExToolTipDelay(INT_PTR toolBar, int initial, int autoPop, int reshow);
/* Buttons: id -1 allocates an unused command id; images are icons or bitmaps
 * (0: the default image; the hot image defaults to the image, the disabled
 * one to its greyed copy); flags are BTNS_ styles. The id, or 0. */
int TAVLIN_API ToolBarImageButtonEx(int id, const wchar_t *text, HANDLE image, HANDLE hotImage,
                                    HANDLE disabledImage, int flags);
int TAVLIN_API ToolBarButtonEx(int id, const wchar_t *text, int flags);
int TAVLIN_API ToolBarSeparatorEx(void);
/* A button opening a menu (its number or menu handle). */
int TAVLIN_API ToolBarDropdownImageButtonEx(int id, INT_PTR menu, const wchar_t *text, HANDLE image,
                                            HANDLE hotImage, HANDLE disabledImage, int flags);
int TAVLIN_API ToolBarExAttachDropdownMenu(INT_PTR toolBar, int buttonId, INT_PTR menu);
int TAVLIN_API InsertToolBarImageButtonEx(INT_PTR toolBar, int position, int id, const wchar_t *text,
                                          HANDLE image, HANDLE hotImage, HANDLE disabledImage, int flags);
int TAVLIN_API InsertToolBarButtonEx(INT_PTR toolBar, int position, int id, const wchar_t *text, int flags);
int TAVLIN_API InsertToolBarSeparatorEx(INT_PTR toolBar, int position);
int TAVLIN_API InsertToolBarDropdownImageButtonEx(INT_PTR toolBar, int position, int id, INT_PTR menu,
                                                  const wchar_t *text, HANDLE image, HANDLE hotImage,
                                                  HANDLE disabledImage, int flags);
/* -1 for an image keeps it. 1, or 0 for no such button of the toolbar. */
int TAVLIN_API ChangeToolbarExButton(INT_PTR toolBar, int id, const wchar_t *text, HANDLE image,
                                     HANDLE hotImage, HANDLE disabledImage);
/* By command id, or by index when byIndex is 1. */
int TAVLIN_API RemoveToolBarExButton(INT_PTR toolBar, int idOrIndex, int byIndex);
int TAVLIN_API HideToolBarExButton(INT_PTR toolBar, int id, int hide);
/* state 0 enables, else disables. */
int TAVLIN_API DisableToolbarExButton(INT_PTR toolBar, int id, int state);
int TAVLIN_API SelectToolbarExButton(INT_PTR toolBar, int id, int state);
int TAVLIN_API ToolBarExToolTip(INT_PTR toolBar, int id, const wchar_t *text);
int TAVLIN_API SetToolBarExButtonWidth(INT_PTR toolBar, int id, int width);
int TAVLIN_API ToolBarExButtonWidth(INT_PTR toolBar, int id);
/* A child window placed over a button of its own with paddings; a combo box
 * with isCombo set is drawn flat in the toolbar's style. The id, or 0. */
int TAVLIN_API ToolBarExGadget(int id, HWND gadget, int padLeft, int padTop, int padRight, int padBottom,
                               int isCombo);
int TAVLIN_API InsertToolBarExGadget(INT_PTR toolBar, int position, int id, HWND gadget, int padLeft,
                                     int padTop, int padRight, int padBottom, int isCombo);
HWND TAVLIN_API ToolBarExGadgetID(INT_PTR toolBar, int id);

/* ---- Rebars -----------------------------------------------------------------
 * A rebar argument is its number or its rebar window. Flags are rebar styles
 * with the library's bits 0x1000000 UISTYLE_OFFICE2003 and 0x2000000
 * UISTYLE_OFFICE2007. Bands are added to the current rebar (the last one
 * made); ids start at 0 and no two live bands share one. The host hears
 * WM_REBARHEIGHTCHANGED on every change of a rebar's height, and its
 * rebars follow its width. Band styles 0x20000 and 0x40000 make a band fill
 * down to the host's next child, 0x800000 a sizable band. */

/* A rebar (number, or -1 for an allocated one) on the parent: the number for
 * -1, else the rebar window; 0 on failure. */
INT_PTR TAVLIN_API CreateRebar(int rebar, HWND parent, HBITMAP background, int flags, int composited);
/* 0, UISTYLE_OFFICE2003 or UISTYLE_OFFICE2007. 1, or 0 for no such rebar. */
int TAVLIN_API SetRebarStyle(INT_PTR rebar, int style);
/* The previous callback; -1 for a null callback or no such rebar. */
INT_PTR TAVLIN_API SetRebarUserCallback(INT_PTR rebar, WNDPROC callback);
/* A band of the child window: its id, 0 with no current rebar, -1 when it
 * could not be added. height 0 takes a toolbar's button height or the
 * window's. */
int TAVLIN_API AddRebarGadget(HWND gadget, const wchar_t *text, int width, int minWidth, int height,
                              HBITMAP background, int bandStyle);
/* Before the band with the id position, or at that index. */
int TAVLIN_API InsertRebarGadget(INT_PTR rebar, int position, HWND gadget, const wchar_t *text, int width,
                                 int minWidth, int height, HBITMAP background, int bandStyle);
/* band is an id, or an index when no band has that id. */
int TAVLIN_API ShowRebarBand(INT_PTR rebar, int band, int show);
int TAVLIN_API MoveRebarBand(INT_PTR rebar, int from, int to);
int TAVLIN_API DeleteRebarBand(INT_PTR rebar, int band);
/* The bar height; 0 for what is no rebar. */
int TAVLIN_API RebarHeight(INT_PTR rebar);
HWND TAVLIN_API RebarID(int number);
/* The id of the band at the index, 0 for no band there, -1 for no such rebar. */
int TAVLIN_API RebarBandID(INT_PTR rebar, int index);
/* Frees a rebar (-1: all); its gadgets stay as children of the host and its
 * number stays taken. 1, or 0 when none matches. */
int TAVLIN_API FreeRebar(INT_PTR rebar);
/* The bands' order, widths and styles as an XML file, and back. 1, or 0
 * (an unsafe file name, no such rebar, a bad file: nothing changes). */
int TAVLIN_API SaveRebarLayout(INT_PTR rebar, const wchar_t *file);
int TAVLIN_API LoadRebarLayout(INT_PTR rebar, const wchar_t *file);

#ifdef __cplusplus
}
#endif

#endif /* TAVLIN_H */
