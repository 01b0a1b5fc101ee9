/*
 * Makes, nests and destroys the thermometer of the running process, and offers the same calls to
 * the storage engine through one adapter object. The thermometer calls fetch the fields afresh
 * from CurrentProgressFields, so after a switch of process they act on that process's count and
 * thermometer. Opens and closes must pair, because the count decides when the thermometer goes.
 * RemoveStorageProgress drops it whatever the count.
 */
#include "dialogs/ProgressWindow.h"

#include <kzmac/Events.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/ACadran.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

namespace {

ACadran* Current(const ProgressProcessFields& f) {
    return FromRef32As<ACadran>(*f.object);
}

// Destroys the thermometer of the fields (its window closes with it).
void DestroyThermometer(const ProgressProcessFields& f) {
    // The field is zeroed before the delete, so a call made while the destructor runs finds no
    // thermometer instead of one half destroyed.
    ACadran* thermometer = Current(f);
    *f.object = 0;
    delete thermometer;
    ClearProgressLine();
}

// The leading :: is needed: inside these methods a plain ProgressSetText would name the method
// itself and recurse without end.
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

void ProgressOpen(ConstStr255Param title, uint8_t kind, uint32_t flags, uint8_t style) {
    const ProgressProcessFields f = CurrentProgressFields();
    // The count rises even when progress is disabled and nothing is made, so the matching close
    // stays balanced. A nested open then makes no thermometer either, since the count is already
    // above 0. A negative count is taken as 0, so the open leaves 1.
    if (ACadran* open = Current(f)) {
        open->Reset(title, kind, (flags | kCadranAlwaysSet) & ~kCadranDelayed);
    } else if (*f.useCount <= 0 && *f.enabled) {
        RestartProgressLine();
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
    // Without a thermometer the call still yields, so a long job gives up time when progress is
    // disabled.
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
    // Asked at every record of a long job: the flag first, which mostly decides alone.
    return gStopRequest != 0 && *CurrentProgressFields().useCount > 0;
}

bool ProgressPressStop() {
    if (!Current(CurrentProgressFields())) return false;
    gStopRequest = 1;
    return true;
}

void ProgressClose() {
    const ProgressProcessFields f = CurrentProgressFields();
    *f.useCount = static_cast<int16_t>(*f.useCount - 1);
    // A close without an open takes the count from 0 to -1 and is put back to 0 below.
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

void SizeText(int64_t bytes, Str255 out) {
    // With the threshold at 10,240, a size of 10,239 keeps its digits and 10,240 gives 10; the
    // division drops the remainder, so 11,263 also gives 10.
    const bool small = bytes < kSizeKilobyteThreshold;
    std::string text = std::to_string(small ? bytes : bytes / 1024);
    Str255 unit = {0};
    GetIndString(unit, kSizeTextList, small ? kSizeTextBytes : kSizeTextKilobytes);
    text.append(reinterpret_cast<const char*>(unit + 1), unit[0]);
    // The length must fit the one length byte of a Str255.
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

void InstallStorageProgress() {
    SetStorageProgressServices(&gProgressForStorage);
}

void RemoveStorageProgress() {
    // Services installed by someone else in the meantime stay in place.
    if (&StorageProgressServices() == &gProgressForStorage) SetStorageProgressServices(nullptr);
    const ProgressProcessFields f = CurrentProgressFields();
    *f.useCount = 0;
    // The line is cleared before the reset, which forgets that it is shown and on which
    // descriptor.
    DestroyThermometer(f);
    ResetProgressState();
}

bool IsStorageProgressAtStart() {
    return &StorageProgressServices() == &gProgressForStorage && IsProgressStateAtStart();
}
