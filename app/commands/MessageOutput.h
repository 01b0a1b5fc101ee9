// Message output and process windows: 88 writes a message, 161 moves the text cursor, 153 opens
// a process window and 154 closes one.
//
// A process's windows are the shell's form stack (shell/processes/FormStack.h): the top entry's
// window is the output window (taskuser::formStackTop), the stack's return window the base
// window (formStackReturnWindow), and the lock level the form count of the top window, under
// which nothing is closed. A message goes into the output window as running text at the text
// cursor (taskuser::textCursorH, textCursorV), which advances, wraps at the right edge and
// scrolls the window at the bottom like a terminal; without an output window it is drawn in a
// framed box in the process's current window. The cursor is reset when a window is opened, not
// when one closes.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "commands/CommandCall.h"

typedef struct OpaqueWindowPtr* WindowRef;

// 154 with a reference that is neither an external window nor the top of the stack.
constexpr int16_t kUnknownProcessWindowError = 69;
// 88 while a list form's records are drawn (the process's drawing flag).
constexpr int16_t kMessageWhileDrawingError = 79;
// An output window whose right edge or bottom edge is at most these shows no text.
constexpr int16_t kOutputWindowMinRight = 10;
constexpr int16_t kOutputWindowMinBottom = 12;
// The box of a message without an output window: 60 in from the left and right edges, from 40
// down to 180, framed at an inset of 1 and written at an inset of 5.
constexpr int16_t kMessageBoxSide = 60;
constexpr int16_t kMessageBoxTop = 40;
constexpr int16_t kMessageBoxBottom = 180;
constexpr int16_t kMessageBoxTextInset = 5;
// The reference value of the windows 153 opens (type 32 takes kDropDownWindowRefCon).
constexpr int32_t kProcessWindowRefCon = 8;
// The longest close method name an entry keeps.
constexpr int32_t kCloseMethodNameMax = 31;

// Where running text goes: the right and bottom edges of the window's port, and the message
// font's ascent and line height.
struct MessageArea {
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t ascent = 0;
    int16_t lineHeight = 0;
    // Pieces are placed from the right edge leftwards.
    bool rightToLeft = false;
};

// The top-left of the next text, in pixels.
struct MessageCursor {
    int16_t h = 0;
    int16_t v = 0;
};

// What laying out a message does to its window.
class IMessageSurface {
public:
    virtual int16_t TextWidth(const uint8_t* text, int16_t length) = 0;
    // The text with its left end at h and its baseline at baseline.
    virtual void DrawText(const uint8_t* text, int16_t length, int16_t h, int16_t baseline) = 0;
    // The whole content one line height up, the uncovered strip painted.
    virtual void ScrollOneLine(int16_t lineHeight) = 0;

protected:
    ~IMessageSurface() = default;
};

// Writes the message at the cursor: cut at each CR (a new line follows each CR), a piece that
// passes the right edge drawn as far as it fits and continued on a new line; a new line that
// passes the bottom edge scrolls the content up one line. False when not one character fits at
// the start of a line (a window narrower than a character): writing stops there and the cursor
// is as it was before the message.
bool LayOutMessage(const uint8_t* text, int16_t length, const MessageArea& area,
                   MessageCursor* cursor, IMessageSurface& surface);

// 153's final window type and layer code for a given type: the bit of 16 replaced by the bit
// of 4 (outside 720 to 735 and 1984 to 1999), then the layer by the type's magnitude, a
// negative type asking for the floating layer where the type allows one. `sheet`: the window
// is a sheet of the output or base window when one qualifies.
struct ProcessWindowKind {
    int16_t type = 1;
    int32_t layer = 1;
    bool sheet = false;
};
ProcessWindowKind ProcessWindowKindOf(int32_t type);

// What OpenProcessWindow makes.
struct ProcessWindowRequest {
    Rect rect{0, 0, 0, 0}; // global content rectangle
    int16_t type = 1;
    int32_t layer = 1;
    Str255 title = {0};
    Str31 closeMethod = {0};
    bool closeBox = false;
    WindowRef sheetParent = nullptr;
};
// Makes the window in front of all. While a built-in dialog is being opened for the running
// process the window is handed over to that dialog (taskuser::handedOverWindow), shown, in the
// message font, and not stacked. Otherwise it goes on top of the running process's stack: it
// becomes the output and current window, its form count 0, the text cursor 0, 0, its port in the
// message font with the look's background. Null when the window cannot be made or the stack
// cannot grow: the stack, the output window and the form counts are then as they were (a
// window made is disposed of). Either way the next-window defaults are reset and the current
// port is as it was.
WindowRef OpenProcessWindow(const ProcessWindowRequest& request);

// 88, 161, 153 and 154.
void WriteMessageCommand(CommandCall* call);
void MoveTextCursorCommand(CommandCall* call);
void OpenProcessWindowCommand(CommandCall* call);
void CloseProcessWindowCommand(CommandCall* call);
