#include "dialogs/ProgressState.h"

#include <kzmac/Events.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "shell/processes/ProcessRecords.h"

namespace {

// The thermometer fields when no process record is current.
struct StandInFields {
    int16_t useCount = 0;
    uint32_t object = 0;
    uint8_t suppressed = 0;
    uint8_t windowUp = 0;
    uint8_t enabled = 1;
    Rect lastRect = {0, 0, 0, 0};
    uint8_t abort = 0;
};
// The terminal line: shown, and the tick it was last written, on which descriptor.
struct ProgressLine {
    bool shown = false;
    bool written = false;
    uint32_t tick = 0;
    int fd = 2;
    // Whether the line's descriptor is a terminal: asked once per thermometer and kept, since
    // the value is set at every record of a long run.
    int onTerminal = -1;
};
// What the thermometers keep for the process: the stand-in fields and the terminal line.
struct ProgressProcessState {
    StandInFields standIn;
    ProgressLine line;
};
ProgressProcessState gProgress;

bool OnTerminal() {
    ProgressLine& line = gProgress.line;
    if (line.onTerminal < 0) line.onTerminal = ::isatty(line.fd) == 1 ? 1 : 0;
    return line.onTerminal == 1;
}

void WriteLine(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(gProgress.line.fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

std::string Text(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

} // namespace

ProgressProcessFields CurrentProgressFields() {
    if (taskuser* p = gCurrentProcessRecord)
        return {&p->progressUseCount, &p->progressWindow,   &p->hideMessages, &p->progressWindowUp,
                &p->progressEnabled,  &p->progressLastRect, &p->abort};
    StandInFields& s = gProgress.standIn;
    return {&s.useCount, &s.object, &s.suppressed, &s.windowUp, &s.enabled, &s.lastRect, &s.abort};
}

void SetProgressLineDescriptor(int fd) {
    gProgress.line.fd = fd < 0 ? 2 : fd;
    gProgress.line.onTerminal = -1;
}

void ShowProgressLine(ConstStr255Param title, int32_t value, int32_t maximum) {
    if (!OnTerminal()) return;
    const uint32_t now = TickCount();
    if (gProgress.line.written && now - gProgress.line.tick < kProgressLineTicks) return;
    gProgress.line.written = true;
    gProgress.line.tick = now;
    const std::string name = Text(title);
    std::string line = "\r\x1b[K" + name;
    if (maximum > 0) {
        const int64_t v = std::clamp<int64_t>(value, 0, maximum);
        line += (name.empty() ? "" : " ") + std::to_string(v) + " of " + std::to_string(maximum) +
                " (" + std::to_string(v * 100 / maximum) + "%)";
    }
    WriteLine(line);
    gProgress.line.shown = true;
}

void RestartProgressLine() {
    gProgress.line.written = false;
    gProgress.line.onTerminal = -1;
}

void ClearProgressLine() {
    if (!gProgress.line.shown) return;
    WriteLine("\r\x1b[K");
    gProgress.line.shown = false;
}

void ResetProgressState() {
    gProgress = ProgressProcessState{};
}

bool IsProgressStateAtStart() {
    const StandInFields& s = gProgress.standIn;
    const ProgressLine& line = gProgress.line;
    return s.useCount == 0 && s.object == 0 && s.suppressed == 0 && s.windowUp == 0 &&
           s.enabled == 1 && s.abort == 0 && !line.shown && !line.written && line.tick == 0 &&
           line.fd == 2 && line.onTerminal == -1;
}
