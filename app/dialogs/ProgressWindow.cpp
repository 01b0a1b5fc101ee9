#include "dialogs/ProgressWindow.h"

#include <kzmac/Events.h>
#include <kzmac/Resources.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/records/RecordServices.h"
#include "storage/services/StorageServices.h"

namespace {

int32_t gNesting = 0;
// The stop button was pressed while the window was open.
bool gStopped = false;
// The window's title, and the terminal line: shown, and the tick it was last written.
std::string gTitle;
bool gLineShown = false;
bool gLineWritten = false;
uint32_t gLineTick = 0;
int gLineFd = 2;
// Whether the line's descriptor is a terminal: asked once per outermost window and kept, since
// the value is set at every record of a long run.
int gLineOnTerminal = -1;

bool OnTerminal() {
    if (gLineOnTerminal < 0) gLineOnTerminal = ::isatty(gLineFd) == 1 ? 1 : 0;
    return gLineOnTerminal == 1;
}

void WriteLine(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(gLineFd, p, left);
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

// Clears the terminal line, when one is shown.
void ClearLine() {
    if (!gLineShown) return;
    WriteLine("\r\x1b[K");
    gLineShown = false;
}

void ShowLine(int32_t value, int32_t maximum) {
    if (!OnTerminal()) return;
    const uint32_t now = TickCount();
    if (gLineWritten && now - gLineTick < kProgressLineTicks) return;
    gLineWritten = true;
    gLineTick = now;
    std::string line = "\r\x1b[K" + gTitle;
    if (maximum > 0) {
        const int64_t v = std::clamp<int64_t>(value, 0, maximum);
        line += (gTitle.empty() ? "" : " ") + std::to_string(v) + " of " + std::to_string(maximum) +
                " (" + std::to_string(v * 100 / maximum) + "%)";
    }
    WriteLine(line);
    gLineShown = true;
}

std::string Text(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

class ProgressForStorage final : public IStorageProgressServices {
public:
    void ProgressOpen(ConstStr255Param title) override { ::ProgressOpen(title); }
    void ProgressSetValue(int32_t value, int32_t maximum, bool noRedraw) override {
        ::ProgressSetValue(value, maximum, noRedraw);
    }
    void ProgressSetText(ConstStr255Param text) override { ::ProgressSetText(text); }
    bool ProgressIsStopped() override { return ::ProgressIsStopped(); }
    void ProgressClose() override { ::ProgressClose(); }
    void SizeText(int64_t bytes, Str255 out) override { ::SizeText(bytes, out); }
};

ProgressForStorage gProgressForStorage;

} // namespace

void ProgressOpen(ConstStr255Param title) {
    if (++gNesting == 1) {
        gStopped = false;
        gLineWritten = false;
        gLineOnTerminal = -1;
    }
    gTitle = Text(title);
}

void ProgressSetValue(int32_t value, int32_t maximum, bool noRedraw) {
    if (gNesting > 0 && !noRedraw) ShowLine(value, maximum);
    StorageProcessServices().YieldIfSliceUsed();
}

void ProgressSetText(ConstStr255Param text) {
    if (gNesting == 0) return;
    gTitle = Text(text);
}

bool ProgressIsStopped() {
    return gNesting > 0 && gStopped;
}

bool ProgressPressStop() {
    if (gNesting == 0) return false;
    gStopped = true;
    gStopRequest = 1;
    return true;
}

void ProgressClose() {
    if (gNesting == 0) return;
    if (--gNesting == 0) {
        ClearLine();
        gStopped = false;
        gTitle.clear();
    }
}

void SetProgressLineDescriptor(int fd) {
    gLineFd = fd < 0 ? 2 : fd;
    gLineOnTerminal = -1;
}

int32_t ProgressNesting() {
    return gNesting;
}

void SizeText(int64_t bytes, Str255 out) {
    const bool small = bytes < kSizeKilobyteThreshold;
    std::string text = std::to_string(small ? bytes : bytes / 1024);
    Str255 unit = {0};
    GetIndString(unit, kSizeTextList, small ? kSizeTextBytes : kSizeTextKilobytes);
    text += Text(unit);
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

void InstallStorageProgress() {
    SetStorageProgressServices(&gProgressForStorage);
}

void RemoveStorageProgress() {
    if (&StorageProgressServices() == &gProgressForStorage) SetStorageProgressServices(nullptr);
    ClearLine();
    gNesting = 0;
    gStopped = false;
    gTitle.clear();
}
