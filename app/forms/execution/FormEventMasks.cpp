/*
 * Decides whether a form event may run for a record and, for a double click, which event runs in
 * its place. Both public tests let the unconditional events through first, then take a mask and
 * hand it to one shared test, so the fall-back is the same for headers and objects.
 */
#include "forms/execution/FormEventMasks.h"

#include "forms/objects/VFormObject.h"
#include "toolbox/core/Ref32.h"

namespace {

bool AlwaysRuns(int32_t event) {
    return event == 0 || event == 2;
}

// The mask test with the double-click fall-back; *run receives the event that runs.
bool TestMask(const FormEventMask& mask, int32_t event, int32_t* run) {
    *run = event;
    // The exact event wins: with 4 and 13 both enabled a double click stays 13; with 4 alone it
    // runs as 4.
    if (mask.Has(event)) return true;
    if (event == kFormEventDoubleClick) {
        *run = kFormEventClick;
        return mask.Has(kFormEventClick);
    }
    return false;
}

bool IsFormHeader(FormRecordHandle record) {
    return record && *record && (*record)->type == kFormHeaderRecordType;
}

} // namespace

bool IsFormEventEnabled(FormRecordHandle record, int32_t event, uint8_t* eventToRun) {
    // Written before the first return, so the caller has a value on every path.
    if (eventToRun) *eventToRun = static_cast<uint8_t>(event);
    if (AlwaysRuns(event)) return true;
    if (!record || !*record) return false;
    FormEventMask mask{{0, 0}};
    if (IsFormHeader(record)) {
        mask = RecordAs<FormHeaderRecord>(record)->eventMask;
    } else {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object || !object->GetEventMask(&mask)) return false;
    }
    int32_t run = event;
    const bool enabled = TestMask(mask, event, &run);
    if (eventToRun && run != event) *eventToRun = static_cast<uint8_t>(run);
    return enabled;
}

bool IsFormHeaderEventEnabled(FormRecordHandle record, int32_t event) {
    if (AlwaysRuns(event)) return true;
    if (!record || !*record) return false;
    if (!IsFormHeader(record)) return true;
    int32_t run = event;
    return TestMask(RecordAs<FormHeaderRecord>(record)->eventMask, event, &run);
}
