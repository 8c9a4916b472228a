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
/* SaveSkin flags. */
#define SAVESKIN_FOLDER 0 /* "B\B.skn" with the files and fonts beside it */
#define SAVESKIN_PACK   1 /* "B.sknz", a zip pack */
/* Writes the skin under the file name's base B (the skin's name for an empty
 * name) with the files its values name and the fonts that are not web-safe.
 * 1 when written; 0 on failure, earlier files then left as they were. */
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

#ifdef __cplusplus
}
#endif

#endif /* TAVLIN_H */
