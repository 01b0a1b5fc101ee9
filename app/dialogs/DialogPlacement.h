// Where a dialog's window opens, and the position a dialog keeps from one opening to the next.
//
// Saved position: resource 'x001' of the preferences file whose name is the dialog's name (the
// name of its form). Its 8 bytes are the window's rectangle in global coordinates, four signed
// 16-bit words, big-endian:
//
//   offset 0  top      offset 2  left      offset 4  bottom      offset 6  right
//
// The top and bottom are measured from the bottom of the application tool bar: the tool bar's
// height is taken off when the position is saved and added when it is read, so a dialog keeps
// its place under the tool bar whatever height the tool bar has. A resource shorter than 8 bytes
// is no saved position. Modal dialogs (kind 1) neither read nor save one: they are always placed
// anew.
//
// A new window is centred horizontally and put a third of the way down the usable main screen
// (the main screen below the tool bar). A given rectangle whose right edge is
// kDialogNoPlacement asks for no placement at all: the window stays where its creator puts it.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstddef>
#include <cstdint>

constexpr ResType kDialogPositionType = 0x78303031; // 'x001'
constexpr int32_t kDialogPositionSize = 8;
// A given rectangle with this right edge asks for no placement.
constexpr int16_t kDialogNoPlacement = -10000;
// Dialog kind of a modal dialog: no saved position.
constexpr int16_t kModalDialogKind = 1;
// The title strip is looked for between these distances above the window's top edge, this far
// in from either side; a saved window whose strip lies off the desktop could not be dragged.
constexpr int16_t kTitleStripTop = 15;
constexpr int16_t kTitleStripBottom = 5;
constexpr int16_t kTitleStripInset = 10;
// A centred window is this far below the top of the usable screen at least, the remaining
// space split one third above and two thirds below.
constexpr int16_t kDialogTopMargin = 20;
// A window too big for the screen goes this far in from the screen's top-left corner.
constexpr int16_t kDialogCornerInset = 10;

// The screen a dialog is placed on.
struct DialogScreen {
    Rect main{};                 // the main screen's bounds
    int16_t toolBarHeight = 0;   // height of the application tool bar (0 without one)
    RgnHandle desktop = nullptr; // the desktop (every screen); null: the main screen alone
};
// The main device's bounds, the tool bar's height and the desktop (gray) region now.
DialogScreen CurrentDialogScreen();

// What placement needs of the dialog's form.
struct DialogPlacementForm {
    int16_t width = 0;  // content width; not positive: the default width
    int16_t height = 0; // content height; not positive: the default height
    int16_t defaultWidth = 0;
    int16_t defaultHeight = 0;
    bool automaticWidth = false;  // the form sizes its width itself
    bool automaticHeight = false; // the form sizes its height itself
};

// The 8 stored bytes of a position and back; decoding fails on fewer than 8 bytes.
void EncodeDialogPosition(const Rect& position, uint8_t out[kDialogPositionSize]);
bool DecodeDialogPosition(const uint8_t* bytes, size_t size, Rect* position);

// The saved position of the dialog of this name with the tool bar's height added to its top and
// bottom; false when the preferences file cannot be opened or holds no 8-byte 'x001' so named.
bool ReadDialogPosition(ConstStr255Param name, int16_t toolBarHeight, Rect* position);

// A window of this size centred horizontally on the usable main screen, its top
// (usable height - height - 20) / 3 + 20 below the tool bar.
Rect CentredDialogRect(int16_t width, int16_t height, const DialogScreen& screen);
// Whether the title strip above the window's top edge touches the desktop.
bool TitleStripOnDesktop(const Rect& window, const DialogScreen& screen);

// The rectangle the dialog's window opens in. A given rectangle that is not empty is kept.
// Otherwise, unless the dialog is modal, its saved position (the form's automatic width and
// height applied), moved onto the screen when its title strip is off the desktop; without one
// the centred rectangle, or the given rectangle unchanged when it asks for no placement.
Rect PlaceDialogWindow(ConstStr255Param name, int16_t dialogKind, const Rect& given,
                       const DialogPlacementForm& form, const DialogScreen& screen);

// Saves where a dialog's window is: nothing for a modal dialog (noErr). Otherwise the window's
// bounds in global coordinates, moved up by the tool bar's height, become the 'x001' named like
// the dialog (updated when there is one, else added with a new id) and the file is updated; the
// stored rectangle is answered in position when asked for. paramErr for an empty name,
// kPrefNoFile when the preferences file cannot be opened, else the resource or memory error.
[[nodiscard]] OSErr DialKzSaveWindowPosition(ConstStr255Param name, int16_t dialogKind,
                                             const Rect& globalBounds, int16_t toolBarHeight,
                                             Rect* position = nullptr);
