/*
 * Serves the storage engine's progress calls with a nesting count and log lines instead of a
 * window. Open and close move the count that Depth selects, and the steps from 0 to 1 and from 1
 * to 0 are logged. Setting a value serves only to yield.
 */
#include "dialogs/ProgressWindows.h"

#include <string>

#include "shell/ProcessRecords.h"
#include "shell/ProcessSavedGlobals.h"
#include "shell/Scheduler.h"
#include "storage/ProgressServices.h"
#include "storage/StorageServices.h"

namespace {

// Outside any process the count is this one.
int16_t gDepthOutsideProcesses = 0;

// Returns a reference so that the callers' ++ and -- change the selected count itself.
int16_t& Depth() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->progressUseCount : gDepthOutsideProcesses;
}

class ProgressWindows final : public IStorageProgressServices {
public:
    void ProgressOpen(int16_t kind, const uint8_t* title) override {
        // The count rises before the return: three opens take it from 0 to 3 and only the first
        // logs.
        if (Depth()++ > 0) return;
        std::string line = "Progress " + std::to_string(kind);
        if (title && title[0] > 0)
            line += ": " + std::string(reinterpret_cast<const char*>(title + 1), title[0]);
        StorageFileServices().LogLine(line.c_str());
    }
    void ProgressSetValue(int32_t, int32_t) override { YieldIfSliceUsed(); }
    void ProgressSetText(const uint8_t*) override {}
    bool ProgressIsStopped() override { return gStopRequest != 0; }
    void ProgressClose() override {
        // An unmatched close neither logs nor takes the count below 0.
        if (Depth() <= 0) return;
        if (--Depth() == 0) StorageFileServices().LogLine("Progress closed");
    }
};

ProgressWindows gProgressWindows;

} // namespace

void InstallProgressWindows() {
    SetStorageProgressServices(&gProgressWindows);
}

void RemoveProgressWindows() {
    if (&StorageProgressServices() == &gProgressWindows) SetStorageProgressServices(nullptr);
    // Counts kept in process records are not touched here.
    gDepthOutsideProcesses = 0;
}

int16_t ProgressWindowDepth() {
    return Depth();
}
