// The disposal of a window, apart from the window table so that the windows the table does not
// register (the tool bar's) are disposed of the same way without depending on the table (defined
// with the table).
#pragma once

typedef struct OpaqueWindowPtr* WindowRef;

// Hides the window when it is visible, then disposes of it.
void HideAndDisposeWindow(WindowRef window);
