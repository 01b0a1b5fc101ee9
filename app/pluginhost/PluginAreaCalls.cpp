#include "pluginhost/PluginAreaCalls.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "language/ErrorMethod.h"
#include "language/MethodContext.h"
#include "language/MethodLookup.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginTables.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/Indexes.h"
#include "toolbox/core/ServiceSlot.h"

Rect gPrintBandRect = {0, 0, 0, 0};

namespace {

// The events that never look for an area handler: the design update and the advanced-properties
// and design events.
constexpr int16_t kFirstDesignEvent = 600;
constexpr int16_t kLastDesignEvent = 650;
// The paired events: select and deselect, and the second pair.
constexpr int16_t kSecondPairOn = 40;
constexpr int16_t kSecondPairOff = 41;
// The result the host gives a plug-in area routine and never reads.
constexpr intptr_t kAreaResultUnread = -1;
// The size of the area name buffer handed to the area: a length byte and 31 characters.
constexpr int32_t kAreaNameBufferSize = 32;

// ---- The area fields of the record ----

ActiveObjectRecord* AreaFields(Handle areaRecord) {
    // The size is asked first: it answers 0 for a handle that is not live.
    if (!areaRecord || GetHandleSize(areaRecord) < Size(kActiveObjectRecordFixedSize))
        return nullptr;
    if (!*areaRecord) return nullptr;
    auto record = reinterpret_cast<FormRecordHandle>(areaRecord);
    if ((*record)->type != kActiveObjectRecordType) return nullptr;
    return RecordAs<ActiveObjectRecord>(record);
}

// The name with at most 31 characters, into a 32-byte buffer.
void CopyAreaName(const uint8_t* name, uint8_t* out) {
    std::memset(out, 0, kAreaNameBufferSize);
    const uint8_t length = std::min<uint8_t>(name[0], kFormRecordNameMax);
    out[0] = length;
    std::memcpy(out + 1, name + 1, length);
}

// The display format, which a plug-in area's record uses for its routine name, within the bytes
// the handle holds.
void CopyRoutineName(Handle areaRecord, uint8_t* out) {
    out[0] = 0;
    const Size size = GetHandleSize(areaRecord);
    const auto* fields = reinterpret_cast<const ActiveObjectRecord*>(*areaRecord);
    const Size available = size - Size(offsetof(ActiveObjectRecord, displayFormat)) - 1;
    const uint8_t length = uint8_t(std::clamp<Size>(fields->displayFormat[0], 0, available));
    out[0] = length;
    std::memcpy(out + 1, fields->displayFormat + 1, length);
}

bool GivenByNumber(const uint8_t* routineName) {
    return routineName[0] > 0 && routineName[1] == kPluginAreaRoutineByNumber;
}

// ---- Area handlers ----

struct AreaHandlerEntry {
    int32_t id;
    const void* dialog;
    uint8_t name[kAreaNameBufferSize];
    PluginAreaHandler handler;
};

// The area handlers registered, the last id given, and what the dialogs and the forms
// install for the area calls.
struct AreaCallsState {
    std::vector<AreaHandlerEntry> handlers;
    int32_t lastHandlerId = 0;
    ServiceSlot<IAreaHandlerDialogs> dialogs;
    ServiceSlot<IPluginAreaForms> forms;
};
AreaCallsState gAreaCalls;

bool SameAreaName(const uint8_t* a, const uint8_t* b) {
    uint8_t left[kAreaNameBufferSize];
    uint8_t right[kAreaNameBufferSize];
    CopyAreaName(a, left);
    CopyAreaName(b, right);
    // The system's comparison of names; the second name holds no wildcard that could widen it.
    if (std::memchr(right + 1, IndexTextServices().Wildcard(), right[0])) {
        return left[0] == right[0] && std::memcmp(left + 1, right + 1, left[0]) == 0;
    }
    return IndexTextServices().CompareNameStrings(left, right) == 0;
}

// Whether the process uses the variables of a dialog now: active and not suspended.
bool InDialogVariables(const taskuser* process) {
    return process && process->dialogFlags2[1] != 0 && process->dialogFlags2[2] == 0;
}

// The handler that the current dialog registered for the area, looked up by the id its
// variable "<area>#" holds.
PluginAreaHandler LookUpAreaHandler(const uint8_t* areaName) {
    if (!InDialogVariables(gCurrentProcessRecord)) return nullptr;
    const void* dialog = AreaHandlerDialogs().CurrentDialog();
    if (!dialog) return nullptr;
    // "<area>#" within 31 characters: the name gives at most 30, so that the mark is always
    // there and the variable is never the one that mirrors the area's reference.
    uint8_t variable[kAreaNameBufferSize];
    CopyAreaName(areaName, variable);
    variable[0] = std::min<uint8_t>(variable[0], kFormRecordNameMax - 1);
    variable[++variable[0]] = '#';
    ValueCell value{};
    if (!GetVariableValueByName(kVariableScopeProcess, variable, &value)) return nullptr;
    const int32_t id = ValueToLong(value);
    return id ? FindAreaHandler(id, dialog, areaName) : nullptr;
}

// ---- The call ----

// The process variable named like the area holds the reference as a long.
void MirrorReference(const uint8_t* areaName, int32_t reference) {
    if (areaName[0] == 0) return;
    ValueCell value{};
    if (GetVariableValueByName(kVariableScopeProcess, areaName, &value) &&
        value.fType == ValueKind::kLongint && value.uValue.fLongint == reference)
        return;
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = reference;
    SetVariableValueByName(kVariableScopeProcess, areaName, &cell);
}

// Whether a paired event goes, keeping its flag.
bool PairAllows(int16_t what, uint8_t* selectFlag, int16_t* secondFlag) {
    switch (what) {
    case eAE_Select:
        if (*selectFlag != 0) return false;
        *selectFlag = 1;
        return true;
    case eAE_Deselect:
        if (*selectFlag != 1) return false;
        *selectFlag = 0;
        return true;
    case kSecondPairOn:
        if (*secondFlag != 0) return false;
        *secondFlag = 1;
        return true;
    case kSecondPairOff:
        if (*secondFlag != 1) return false;
        *secondFlag = 0;
        return true;
    default:
        return true;
    }
}

// The clip of the current port (and of the window port that an offscreen world stands for),
// saved on the way in and put back on the way out.
class AreaClip {
public:
    void Narrow(const Rect& area, const Rect& visible) {
        Rect clip;
        if (!SectRect(&area, &visible, &clip)) clip = Rect{0, 0, 0, 0};
        fSaved = NewRgn();
        if (!fSaved) return;
        GetClip(fSaved);
        RgnHandle narrowed = NewRgn();
        if (narrowed) {
            RectRgn(narrowed, &clip);
            SectRgn(fSaved, narrowed, narrowed);
            SetClip(narrowed);
            DisposeRgn(narrowed);
        }
    }
    void KeepWindowClip() {
        GrafPtr port = nullptr;
        GetPort(&port);
        CGrafPtr window = PluginAreaForms().WindowPortOfOffscreen(port);
        if (!window || !IsValidPort(window)) return;
        fWindow = window;
        fWindowSaved = NewRgn();
        if (fWindowSaved) GetPortClipRegion(window, fWindowSaved);
    }
    void RestoreClip() {
        if (!fSaved) return;
        SetClip(fSaved);
        DisposeRgn(fSaved);
        fSaved = nullptr;
    }
    void RestoreWindowClip() {
        if (!fWindowSaved) return;
        if (IsValidPort(fWindow)) {
            GrafPtr port = nullptr;
            GetPort(&port);
            SetPort(fWindow);
            SetClip(fWindowSaved);
            SetPort(port);
        }
        DisposeRgn(fWindowSaved);
        fWindowSaved = nullptr;
    }
    ~AreaClip() {
        if (fSaved) DisposeRgn(fSaved);
        if (fWindowSaved) DisposeRgn(fWindowSaved);
    }

private:
    RgnHandle fSaved = nullptr;
    CGrafPtr fWindow = nullptr;
    RgnHandle fWindowSaved = nullptr;
};

// The external routine table entry that serves the area, 0 for none.
int16_t AreaRoutine(const ActiveObjectRecord& fields, const uint8_t* routineName) {
    if (GivenByNumber(routineName)) return fields.reservedWord1;
    if (fields.displayKind == kPluginAreaFirstRoutineKind) {
        const PluginEntry* first = GetPluginEntry(1);
        return first ? int16_t(first->fRoutineBase + 1) : 0;
    }
    return ResolveExternalRoutine(routineName, false);
}

} // namespace

PA_Event ToAreaEvent(const EventRecord& event) {
    PA_Event out{};
    out.fWhat = int16_t(event.what);
    out.fMessage = intptr_t(event.message);
    out.fWhen = intptr_t(event.when);
    out.fWhereV = event.where.v;
    out.fWhereH = event.where.h;
    out.fModifiers = int16_t(event.modifiers);
    return out;
}

void FromAreaEvent(const PA_Event& in, EventRecord* event) {
    event->what = EventKind(uint16_t(in.fWhat));
    event->message = uint32_t(in.fMessage);
    event->when = uint32_t(in.fWhen);
    event->where.v = in.fWhereV;
    event->where.h = in.fWhereH;
    event->modifiers = EventModifiers(uint16_t(in.fModifiers));
}

// ---- Area handlers ----

const void* IAreaHandlerDialogs::CurrentDialog() {
    return nullptr;
}

void SetAreaHandlerDialogs(IAreaHandlerDialogs* dialogs) {
    gAreaCalls.dialogs.Install(dialogs);
}

IAreaHandlerDialogs& AreaHandlerDialogs() {
    return gAreaCalls.dialogs.Get();
}

int32_t RegisterAreaHandler(const void* dialog, const uint8_t* areaName,
                            PluginAreaHandler handler) {
    if (!dialog || !areaName || areaName[0] == 0 || !handler) return 0;
    std::erase_if(gAreaCalls.handlers, [&](const AreaHandlerEntry& entry) {
        return entry.dialog == dialog && SameAreaName(entry.name, areaName);
    });
    // Ids run on past every id given; after the last positive one they start again at 1 and
    // skip the live ones.
    int32_t id = gAreaCalls.lastHandlerId;
    do {
        id = id == INT32_MAX ? 1 : id + 1;
    } while (std::any_of(gAreaCalls.handlers.begin(), gAreaCalls.handlers.end(),
                         [&](const AreaHandlerEntry& entry) { return entry.id == id; }));
    gAreaCalls.lastHandlerId = id;
    AreaHandlerEntry entry{};
    entry.id = id;
    entry.dialog = dialog;
    CopyAreaName(areaName, entry.name);
    entry.handler = handler;
    gAreaCalls.handlers.push_back(entry);
    return id;
}

void UnregisterAreaHandler(int32_t id) {
    std::erase_if(gAreaCalls.handlers,
                  [&](const AreaHandlerEntry& entry) { return entry.id == id; });
}

void UnregisterAreaHandlers(const void* dialog) {
    std::erase_if(gAreaCalls.handlers,
                  [&](const AreaHandlerEntry& entry) { return entry.dialog == dialog; });
}

PluginAreaHandler FindAreaHandler(int32_t id, const void* dialog, const uint8_t* areaName) {
    if (id == 0 || !dialog || !areaName) return nullptr;
    for (const AreaHandlerEntry& entry : gAreaCalls.handlers)
        if (entry.id == id)
            return entry.dialog == dialog && SameAreaName(entry.name, areaName) ? entry.handler
                                                                                : nullptr;
    return nullptr;
}

void ClearAreaHandlers() {
    gAreaCalls.handlers.clear();
}

void ResetAreaHandlers() {
    gAreaCalls.handlers.clear();
    gAreaCalls.lastHandlerId = 0;
}

bool AreaHandlersAtStart() {
    return gAreaCalls.handlers.empty() && gAreaCalls.lastHandlerId == 0;
}

// ---- What the forms give ----

void IPluginAreaForms::GetBoundsInWindow(FormRecordHandle record, Rect* out) {
    *out = record && *record ? (*record)->bounds : Rect{0, 0, 0, 0};
}

void IPluginAreaForms::GetVisibleBounds(FormRecordHandle record, Rect* out) {
    *out = record && *record ? (*record)->bounds : Rect{0, 0, 0, 0};
}

CGrafPtr IPluginAreaForms::WindowPortOfOffscreen(CGrafPtr) {
    return nullptr;
}

void SetPluginAreaForms(IPluginAreaForms* forms) {
    gAreaCalls.forms.Install(forms);
}

IPluginAreaForms& PluginAreaForms() {
    return gAreaCalls.forms.Get();
}

// ---- The call ----

void CallPluginAreaEvent(Handle areaRecord, EventRecord* event, int16_t kind) {
    if (!event) return;
    int32_t reference = kPluginAreaNotSent;
    const int16_t savedResFile = CurResFile();
    UsePluginResourceFile(-1); // the structure's, when one is open
    PA_Event local = ToAreaEvent(*event);

    const FormRecordHandle record = reinterpret_cast<FormRecordHandle>(areaRecord);
    ActiveObjectRecord* fields = AreaFields(areaRecord);
    uint8_t areaName[kAreaNameBufferSize] = {};
    uint8_t routineName[256] = {};
    if (fields) {
        CopyAreaName(fields->variableName, areaName);
        CopyRoutineName(areaRecord, routineName);
    }

    // What serves the area: the current dialog's handler, else the record's routine.
    PluginAreaHandler handler = nullptr;
    int16_t routine = 0;
    if (fields) {
        const int16_t what = local.fWhat;
        if (what != eAE_DesignUpdate && (what < kFirstDesignEvent || what > kLastDesignEvent))
            handler = LookUpAreaHandler(areaName);
        if (!handler) routine = AreaRoutine(*fields, routineName);
    }
    int16_t plugin = 0;
    if (!handler && (routine <= 0 || !GetExternalRoutinePlugin(routine, &plugin))) routine = 0;
    PluginEntry* entry = plugin ? GetPluginEntry(plugin) : nullptr;

    if (!handler && !entry) {
        local.fMessage = kPluginAreaNotServed;
    } else {
        PA_Rect rect{};
        Rect bounds{0, 0, 0, 0};
        if (local.fWhat == eAE_PrintBand)
            bounds = gPrintBandRect;
        else
            PluginAreaForms().GetBoundsInWindow(record, &bounds);
        rect.fTop = bounds.top;
        rect.fLeft = bounds.left;
        rect.fBottom = bounds.bottom;
        rect.fRight = bounds.right;
        reference = fields->reservedLong0;
        switch (kind) {
        case kPluginAreaCallInit:
            local.fWhat = eAE_InitArea;
            fields->reservedByte = 0;
            fields->reservedWord2 = 0;
            reference = 0;
            break;
        case kPluginAreaCallDeinit:
            local.fWhat = eAE_Deinit;
            break;
        case kPluginAreaCallCursor:
            local.fWhat = eAE_Cursor;
            break;
        default:
            break;
        }
        uint8_t selectFlag = fields->reservedByte;
        int16_t secondFlag = fields->reservedWord2;
        if (!PairAllows(local.fWhat, &selectFlag, &secondFlag)) reference = kPluginAreaNotSent;
        fields->reservedByte = selectFlag;
        fields->reservedWord2 = secondFlag;

        if (reference != kPluginAreaNotSent) {
            const bool byNumber = !handler && GivenByNumber(routineName);
            AreaClip clip;
            if (!byNumber) {
                Rect visible{0, 0, 0, 0};
                PluginAreaForms().GetVisibleBounds(record, &visible);
                clip.Narrow(bounds, visible);
            }
            clip.KeepWindowClip();

            const MethodContextSwitch context =
                SwitchMethodContext(reinterpret_cast<MethodContext*>(gEmptyMethodContext));
            if (handler) {
                handler(&reference, areaName, &rect, &local);
            } else {
                void* parameters[5] = {&local, &rect, areaName, &reference, nullptr};
                intptr_t result = kAreaResultUnread;
                CallPluginRoutine(plugin, routine - entry->fRoutineBase, parameters,
                                  &entry->fDataSlot, &result, true);
            }
            PutBackMethodContext(context);

            // The area may have ended its record's form while it ran: the record is looked at
            // again, and a record that is gone is not written.
            if (ActiveObjectRecord* after = AreaFields(areaRecord))
                after->reservedLong0 = reference;
            if (!byNumber) MirrorReference(areaName, reference);
            if (!byNumber) clip.RestoreClip();
            clip.RestoreWindowClip();
        }
    }

    FromAreaEvent(local, event);
    UseResFile(savedResFile);
}
