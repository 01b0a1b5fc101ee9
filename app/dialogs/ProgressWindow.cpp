#include "dialogs/ProgressWindow.h"

#include <kzmac/Events.h>
#include <kzmac/Resources.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/ACadran.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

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
StandInFields gStandIn;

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
ProgressLine gLine;

bool OnTerminal() {
    if (gLine.onTerminal < 0) gLine.onTerminal = ::isatty(gLine.fd) == 1 ? 1 : 0;
    return gLine.onTerminal == 1;
}

void WriteLine(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(gLine.fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

// Clears the terminal line, when one is shown.
void ClearLine() {
    if (!gLine.shown) return;
    WriteLine("\r\x1b[K");
    gLine.shown = false;
}

std::string Text(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

ACadran* Current(const ProgressProcessFields& f) {
    return FromRef32As<ACadran>(*f.object);
}

// Destroys the thermometer of the fields (its window closes with it).
void DestroyThermometer(const ProgressProcessFields& f) {
    ACadran* thermometer = Current(f);
    *f.object = 0;
    delete thermometer;
    ClearLine();
}

class ProgressForStorage final : public IStorageProgressServices {
public:
    void ProgressOpen(ConstStr255Param title) override { ::ProgressOpen(title, 0, 0, 255); }
    void ProgressOpenKind(ConstStr255Param title, int16_t kind) override {
        ::ProgressOpen(title, static_cast<uint8_t>(kind), 0, 255);
    }
    void ProgressSetValue(int32_t value, int32_t maximum, bool keepValues) override {
        ::ProgressSetValue(value, maximum, keepValues);
    }
    void ProgressSetText(ConstStr255Param text) override { ::ProgressSetText(text); }
    bool ProgressIsStopped() override { return ::ProgressIsStopped(); }
    void ProgressClose() override { ::ProgressClose(); }
    void SizeText(int64_t bytes, Str255 out) override { ::SizeText(bytes, out); }
};

ProgressForStorage gProgressForStorage;

} // namespace

ProgressProcessFields CurrentProgressFields() {
    if (taskuser* p = gCurrentProcessRecord)
        return {&p->progressUseCount, &p->progressWindow,   &p->hideMessages, &p->progressWindowUp,
                &p->progressEnabled,  &p->progressLastRect, &p->abort};
    StandInFields& s = gStandIn;
    return {&s.useCount, &s.object, &s.suppressed, &s.windowUp, &s.enabled, &s.lastRect, &s.abort};
}

void ProgressOpen(ConstStr255Param title, uint8_t kind, uint32_t flags, uint8_t style) {
    const ProgressProcessFields f = CurrentProgressFields();
    if (ACadran* open = Current(f)) {
        open->Reset(title, kind, (flags | kCadranAlwaysSet) & ~kCadranDelayed);
    } else if (*f.useCount <= 0 && *f.enabled) {
        gLine.written = false;
        gLine.onTerminal = -1;
        // A failed allocation leaves the process without a thermometer.
        auto* made = new ACadran_Ecran(title, kind, flags | kCadranAlwaysSet, style);
        *f.object = ToRef32(made);
    }
    *f.useCount = static_cast<int16_t>(std::max<int16_t>(*f.useCount, 0) + 1);
}

void ProgressOpenSimple(ConstStr255Param title, uint8_t mode) {
    ProgressOpen(title, 0, mode == 1 ? kCadranBottomRight | kCadranNotInFront : 0,
                 kCadranDefaultStyle);
}

void ProgressSetValue(int32_t value, int32_t maximum, bool keepValues) {
    if (ACadran* thermometer = Current(CurrentProgressFields()))
        thermometer->SetValue(value, maximum, keepValues);
    else
        StorageProcessServices().YieldIfSliceUsed();
}

void ProgressSetText(ConstStr255Param text) {
    if (ACadran* thermometer = Current(CurrentProgressFields())) thermometer->SetMessage(text);
}

void ProgressRestoreTitle() {
    if (ACadran* thermometer = Current(CurrentProgressFields())) thermometer->RestoreTitle();
}

bool ProgressIsStopped() {
    return *CurrentProgressFields().useCount > 0 && gStopRequest != 0;
}

bool ProgressPressStop() {
    if (!Current(CurrentProgressFields())) return false;
    gStopRequest = 1;
    return true;
}

void ProgressClose() {
    const ProgressProcessFields f = CurrentProgressFields();
    *f.useCount = static_cast<int16_t>(*f.useCount - 1);
    if (*f.useCount > 0) return;
    *f.useCount = 0;
    DestroyThermometer(f);
}

int32_t ProgressNesting() {
    return *CurrentProgressFields().useCount;
}

ACadran* ProgressThermometer() {
    return Current(CurrentProgressFields());
}

void SetProgressLineDescriptor(int fd) {
    gLine.fd = fd < 0 ? 2 : fd;
    gLine.onTerminal = -1;
}

void ShowProgressLine(ConstStr255Param title, int32_t value, int32_t maximum) {
    if (!OnTerminal()) return;
    const uint32_t now = TickCount();
    if (gLine.written && now - gLine.tick < kProgressLineTicks) return;
    gLine.written = true;
    gLine.tick = now;
    const std::string name = Text(title);
    std::string line = "\r\x1b[K" + name;
    if (maximum > 0) {
        const int64_t v = std::clamp<int64_t>(value, 0, maximum);
        line += (name.empty() ? "" : " ") + std::to_string(v) + " of " + std::to_string(maximum) +
                " (" + std::to_string(v * 100 / maximum) + "%)";
    }
    WriteLine(line);
    gLine.shown = true;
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
    const ProgressProcessFields f = CurrentProgressFields();
    *f.useCount = 0;
    DestroyThermometer(f);
    gStandIn = StandInFields{};
    gLine = ProgressLine{};
}

bool IsStorageProgressAtStart() {
    const StandInFields& s = gStandIn;
    return &StorageProgressServices() == &gProgressForStorage && s.useCount == 0 && s.object == 0 &&
           s.suppressed == 0 && s.windowUp == 0 && s.enabled == 1 && s.abort == 0 && !gLine.shown &&
           !gLine.written && gLine.tick == 0 && gLine.fd == 2 && gLine.onTerminal == -1;
}
