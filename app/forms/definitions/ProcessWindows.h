// The window the current process treats as its front window, and the parent window handed to
// the file dialogs.
#pragma once

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

// The language window type of a form window.
constexpr int32_t kFormWindowTypeCode = 1;

// The current process's form window, else its default window; null without a current process.
WindowRef GetProcessFrontWindow();
// GetProcessFrontWindow when it is a visible window of language type 1, else null.
WindowRef GetProcessFrontFormWindow();
// The window itself (null stays null).
WindowRef GetDialogParentWindow(WindowRef window);
