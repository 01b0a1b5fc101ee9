// The per-process form state of the record forms: the current form window (the shell's saved
// field), the current form context and the in-handler flag, and the form context that commands
// act on.
#include "forms/execution/saisierec.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "toolbox/core/ProcessWideState.h"

WindowRef gCurrentFormWindow = nullptr;
VFormContext* gCurrentFormContext = nullptr;
uint8_t gInFormEventHandler = 0;
uint8_t gTablesInEntry[32] = {};
VFormContext* gBaseFormContext = nullptr;

namespace {

// Between tests: registered as made, no form context current and no event being handled.
void ResetRecordFormProcessGlobals() {
    RegisterRecordFormProcessGlobals();
    gCurrentFormContext = nullptr;
    gInFormEventHandler = 0;
    std::memset(gTablesInEntry, 0, sizeof gTablesInEntry);
    gBaseFormContext = nullptr;
}

// What the reset brings back (the current form window stays whatever its field holds).
bool AreRecordFormProcessGlobalsAtStart() {
    const bool noTableInEntry = std::all_of(std::begin(gTablesInEntry), std::end(gTablesInEntry),
                                            [](uint8_t byte) { return byte == 0; });
    return !gCurrentFormContext && gInFormEventHandler == 0 && noTableInEntry && !gBaseFormContext;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormProcessGlobals, "record form process globals",
     [](const ProcessWideStart&) { RegisterRecordFormProcessGlobals(); },
     UnregisterRecordFormProcessGlobals, ResetRecordFormProcessGlobals,
     AreRecordFormProcessGlobalsAtStart},
};

} // namespace

VFormContext* CurrentFormContextOr(VFormContext* context) {
    if (context) return context;
    if (const MethodContext* method = CurrentMethodContext()) {
        if (VFormContext* running = VFormContext::FromObject(method->formContext)) return running;
    }
    return VFormContext::FromObject(gCurrentFormContext);
}

void RegisterRecordFormProcessGlobals() {
    // The window the field held until now (its home's, or ours when bound already) stays.
    const auto current = GetSavedGlobalPointer<OpaqueWindowPtr>(SavedGlobal::kCurrentFormWindow);
    RegisterSavedGlobal(SavedGlobal::kCurrentFormWindow, &gCurrentFormWindow,
                        sizeof gCurrentFormWindow);
    gCurrentFormWindow = current;
    RegisterProcessGlobal(&gCurrentFormContext, sizeof gCurrentFormContext);
    RegisterProcessGlobal(&gInFormEventHandler, sizeof gInFormEventHandler);
    RegisterProcessGlobal(gTablesInEntry, sizeof gTablesInEntry);
    RegisterProcessGlobal(&gBaseFormContext, sizeof gBaseFormContext);
}

void UnregisterRecordFormProcessGlobals() {
    RegisterSavedGlobal(SavedGlobal::kCurrentFormWindow, nullptr, 0);
    UnregisterProcessGlobal(&gCurrentFormContext);
    UnregisterProcessGlobal(&gInFormEventHandler);
    UnregisterProcessGlobal(gTablesInEntry);
    UnregisterProcessGlobal(&gBaseFormContext);
    gCurrentFormWindow = nullptr;
    gCurrentFormContext = nullptr;
    gInFormEventHandler = 0;
    std::memset(gTablesInEntry, 0, sizeof gTablesInEntry);
    gBaseFormContext = nullptr;
}

bool IsTableInEntry(int32_t table) {
    if (table < 0 || table > 255) return false;
    return (gTablesInEntry[31 - table / 8] & (1u << (table % 8))) != 0;
}

void SetTableInEntry(int32_t table, bool inEntry) {
    if (table < 0 || table > 255) return;
    uint8_t& byte = gTablesInEntry[31 - table / 8];
    const uint8_t bit = uint8_t(1u << (table % 8));
    byte = inEntry ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

void RegisterRecordFormState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
