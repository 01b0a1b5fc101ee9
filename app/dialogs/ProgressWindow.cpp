#include "dialogs/ProgressWindow.h"

#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/RecordServices.h"
#include "storage/StorageServices.h"

namespace {

int32_t gNesting = 0;

std::string Text(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

void Log(const std::string& line) {
    StorageFileServices().LogLine(line.c_str());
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
    void FormatByteSize(int64_t bytes, Str255 out) override { ::FormatByteSize(bytes, out); }
};

ProgressForStorage gProgressForStorage;

} // namespace

void ProgressOpen(ConstStr255Param title) {
    ++gNesting;
    Log("Progress: " + Text(title));
}

void ProgressSetValue(int32_t, int32_t, bool) {
    StorageProcessServices().YieldIfSliceUsed();
}

void ProgressSetText(ConstStr255Param text) {
    if (gNesting > 0) Log("Progress: " + Text(text));
}

bool ProgressIsStopped() {
    return false;
}

void ProgressClose() {
    if (gNesting == 0) return;
    if (--gNesting == 0) Log("Progress: done");
}

int32_t ProgressNesting() {
    return gNesting;
}

void FormatByteSize(int64_t bytes, Str255 out) {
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
    gNesting = 0;
}
