// The font of message output: its font number and size, and the ascent, the line height
// (ascent + descent + leading) and the widest character's width measured in it. Process-wide,
// kept with the window table's values (WindowGlobals) and so made and reset with the shell's
// entry of the state table: measured on first use and again whenever the font is set (at start
// and when the preferences are read again). Until a preference sets it, messages use the
// application font (1) at the default size (0), the font the message commands draw in.
#pragma once

#include <cstdint>

#include "shell/windows/WindowGlobals.h"

// The metrics, measured first when they are not yet.
const MessageFontMetrics& GetMessageFontMetrics();
// The font and size of message output from now on; the metrics are measured again.
void SetMessageFont(int16_t fontNumber, int16_t fontSize);
