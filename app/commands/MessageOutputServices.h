// What message output and the process windows ask of the layers above the commands: the
// process's current window (a per-process global of the form engine), closing the stacked
// windows down to a level (the form engine's walk over the shell's form stack), and the
// drawing routines (the look's background, the mapped application font, wrapped text). The
// form engine installs its answers (forms/execution/MessageOutputServices.cpp) with the
// language's form services; until then, and again after, the defaults below answer.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

class IMessageOutputServices {
public:
    // The process's current window. Default: none.
    virtual WindowRef CurrentWindow();
    // Default: nothing.
    virtual void SetCurrentWindow(WindowRef window);
    // Closes the process's stacked windows down to the level. Default: nothing closes.
    virtual void CloseProcessWindowsTo(int16_t level);
    // The application font (1) through the font mapping into the current port. Default: font 1
    // as it stands.
    virtual void SetApplicationFont();
    // Paints the rectangle of the current port (the window's) in the look's background.
    // Default: erased in the port's background colour.
    virtual void PaintLookBackground(const Rect& rect, WindowRef window);
    // Draws the text wrapped into the box of the current port with the alignment. Default:
    // nothing is drawn.
    virtual void DrawWrappedText(const uint8_t* text, int32_t length, const Rect& box,
                                 int16_t align);

protected:
    ~IMessageOutputServices() = default;
};

// Null puts the defaults back; what is installed must outlive its installation.
void SetMessageOutputServices(IMessageOutputServices* services);
IMessageOutputServices& MessageOutputServices();
