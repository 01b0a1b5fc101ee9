/*
 * Keeps one process-wide record of the message font and its measurements, filled at the first read
 * and refilled at every change of font, so a caller that holds the returned reference sees later
 * changes too.
 */
#include "shell/windows/MessageFont.h"

#include <kzmac/QDPorts.h>

#include "shell/windows/WindowGlobals.h"

namespace {

// Measures in a port of its own, so that no window's text settings change.
void Measure(MessageFontMetrics& metrics) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CGrafPtr port = CreateNewPort();
    if (port) SetPort(reinterpret_cast<GrafPtr>(port));
    TextFont(metrics.fontNumber);
    TextSize(metrics.fontSize);
    TextFace(0);
    FontInfo info{};
    GetFontInfo(&info);
    metrics.ascent = info.ascent;
    metrics.lineHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);
    metrics.widestChar = info.widMax;
    metrics.measured = true;
    // The old port is made current again before the disposal, because a port must not be disposed
    // of while drawing still goes to it.
    if (port) {
        SetPort(saved);
        DisposePort(port);
    }
}

} // namespace

const MessageFontMetrics& GetMessageFontMetrics() {
    MessageFontMetrics& metrics = WindowGlobals().messageFont;
    if (!metrics.measured) Measure(metrics);
    return metrics;
}

void SetMessageFont(int16_t fontNumber, int16_t fontSize) {
    MessageFontMetrics& metrics = WindowGlobals().messageFont;
    metrics.fontNumber = fontNumber;
    metrics.fontSize = fontSize;
    Measure(metrics);
}
