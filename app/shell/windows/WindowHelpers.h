// Window, menu-bar, colour and file helpers that the application shares.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

// True when the window is in the window table, its type is not 2, 3 or 8, and either its form
// context is active or, without an attached object, its entry's second flag is set.
bool IsWindowFormActive(WindowRef window);
// Gives the running process menu bar n of the menu-bar list (when it exists).
void InstallMenuBarByIndex(int16_t n);
// The form of ConfirmAreYouSure, a length-byte string.
constexpr const unsigned char kAreYouSureFormName[] = "\x09"
                                                      "areyousur";
// The confirmation form "areyousur" as a built-in dialog over the window; true when accepted.
// The modal focus window and the port are as they were afterwards.
bool ConfirmAreYouSure(WindowRef window);

struct FontInfo;
// The theme's plain drawing state for the current port, and the metrics of its font.
OSStatus CallNormalizeThemeDrawingState();
void GetCurrentFontInfo(FontInfo* info);

// Each byte of 0xRRGGBB doubled into a 16-bit component, and back from the high bytes.
void LongToRGBColor(uint32_t color, RGBColor* out);
uint32_t RGBColorToLong(const RGBColor& color);

// Brings the window to the front through the window table.
void BringWindowToFront(WindowRef window);
// Windows hidden by parking them are moved this far left; one found left of kParkedWindowLimit
// is moved back by kParkedWindowShift.
constexpr int16_t kParkedWindowLimit = -5000;
constexpr int16_t kParkedWindowShift = 10000;
// Moves a parked window back on screen; any other window stays where it is.
void MoveParkedWindowBack(WindowRef window);
// Sets the window's title only when it differs from the one it has.
void SetWindowTitleIfChanged(WindowRef window, ConstStr255Param title);

// Starts an asynchronous flush of the volume; its completion frees the parameter block.
OSErr FlushVolumeAsync(int16_t volume);

// The file's full path (at most 255 characters); empty on failure.
void FileSpecToPathText(Str255 out, const FSSpec* file);
// The same with a leading path of the folder replaced by ":".
void FileSpecToRelativePathText(Str255 out, const FSSpec* file, const FSSpec* folder);
