// Form events, object methods and focus of form objects: sending a form event, running the
// object method for it, the event mask test, the focus rules and the focus transfer, the mouse
// and keyboard entry points and the wrappers that call an object's input operations with
// drawing limited to the visible part of the object.
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstring>

#include "access/RecordBuffers.h"
#include "drawing/quickdraw/PortSavers.h"
#include "forms/definitions/MethodResources.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "language/CompiledMode.h"
#include "language/MethodContext.h"
#include "language/MethodRuns.h"
#include "language/ValueCells.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "pluginhost/FormObjectDrags.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/InputHelpers.h"
#include "toolbox/system/VSystem.h"

namespace {

using namespace formobjectkinds;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

// Events that run the object method without a result cell: load, the second outside call and
// unload.
bool RunsWithoutResult(int32_t event) {
    return event == 1 || event == 3 || event == 24;
}

// Record modes of SendEvent.
constexpr int32_t kRecordModeClearChanges = 1;
constexpr int32_t kRecordModeResetTracking = 2;

// For the life of the guard, the current port's clip is its clip intersected with the object's
// visible bounds; without a port or memory for the saved clip, drawing is not limited.
class VisibleClip {
public:
    explicit VisibleClip(const VFormObject& object) {
        GrafPtr port = nullptr;
        GetPort(&port);
        if (!port) return;
        fSaver.region = NewRgn();
        if (!fSaver.region) return;
        GetClip(fSaver.region);
        fSaver.port = reinterpret_cast<CGrafPtr>(port);
        Rect visible;
        object.GetVisibleBounds(&visible);
        ClipSaverClipToRect(&fSaver, &visible);
    }
    ~VisibleClip() {
        if (fSaver.region) ClipSaverDispose(&fSaver);
    }
    VisibleClip(const VisibleClip&) = delete;
    VisibleClip& operator=(const VisibleClip&) = delete;

private:
    ClipSaver fSaver;
};

} // namespace

// ---- events and methods ----

int32_t VFormObject::SendEvent(int32_t event, int32_t recordMode) {
    IFormObjectContexts& contexts = Contexts();
    const bool entry = contexts.HasEntryContext(fContext);
    if (entry) {
        Handle table = contexts.GetTableDescriptor(fContext);
        Handle buffer = contexts.GetCurrentRecordBuffer(fContext);
        if (buffer && recordMode == kRecordModeClearChanges) {
            ClearRecordChangeBits(table, buffer);
        } else if (buffer && recordMode == kRecordModeResetTracking) {
            if (TypeOf(fRecord) == kFieldRecordType) GetFieldSource(&table, nullptr, &buffer);
            contexts.ResetEntryChangeTracking(fContext, table, buffer);
        }
    }
    const bool losing = entry && event == kFormEventLoseFocus;
    if (losing) contexts.SetLosingFocus(fContext, true);
    // A method may close the form: this object and its context are then gone.
    MethodRunWatch watch(fRunWatches);
    VFormContext* const context = fContext;
    const int32_t answer = contexts.RunFormEventMethods(context, event, this);
    if (losing && !watch.Gone()) contexts.SetLosingFocus(context, false);
    return answer;
}

int32_t VFormObject::RunObjectMethod(int32_t event) {
    const int16_t id = GetMethodId();
    const bool compiled = IsCompiledMode();
    if (!compiled && !fMethodLines && id != 0) {
        int16_t count = 0;
        fMethodLines = LoadMethodResource(id, &count, nullptr);
        fMethodLineCount = fMethodLines ? count : 0;
    }
    if (!fMethodLines && !compiled) return 0;
    int32_t effective = event;
    if (!Contexts().IsFormEventEnabled(fRecord, event, &effective)) return 0;

    // A method that gives a result needs its cell; without one it does not run.
    Handle resultCell = nullptr;
    if (!RunsWithoutResult(effective)) {
        resultCell = NewHandleClear(sizeof(ValueCell));
        if (!resultCell) return 0;
        reinterpret_cast<ValueCell*>(*resultCell)->fType = ValueKind::kUndefined;
    }

    ++fMethodRunDepth;
    uint8_t name[kFormRecordNameSize];
    std::memcpy(name, (*fRecord)->name, sizeof name);
    if (name[0] > kFormRecordNameMax) name[0] = kFormRecordNameMax;
    LogObjectEvent(name, effective);

    // The running object is the data source of the record's object, as the form runtime
    // answers it for the record.
    PointerBlock source;
    Contexts().GetObjectDataSourceRef(fRecord, &source);
    taskuser* process = gCurrentProcessRecord;
    void* const savedRunning = process ? process->runningObject : nullptr;
    if (process) process->runningObject = &source;

    int32_t answer = 0;
    const uint8_t code = static_cast<uint8_t>(effective);
    bool gone = false;
    {
        // A method that closes its own form destroys this object: nothing of it is touched
        // after the run then, and its lines go when the run has ended.
        MethodRunWatch watch(fRunWatches);
        if (!resultCell) {
            RunMethodLines(fMethodLines, fMethodLineCount, fContext, code, kNoParameterCells,
                           nullptr, id);
        } else {
            RunMethodLines(fMethodLines, fMethodLineCount, fContext, code, 0, resultCell, id);
            ValueCell* cell = reinterpret_cast<ValueCell*>(*resultCell);
            answer = ValueToLong(*cell);
            DisposeValue(*cell);
            DisposeHandle(resultCell);
        }
        gone = watch.Gone();
    }

    LogObjectEventEnd();
    if (process && gCurrentProcessRecord == process) process->runningObject = savedRunning;
    if (gone) return answer;
    --fMethodRunDepth;
    if (Contexts().IsMethodReloadOn() && !Contexts().IsBuiltInDialog(fContext) &&
        fMethodRunDepth == 0 && fMethodLines) {
        int32_t count = fMethodLineCount;
        DisposeHandleList(&fMethodLines, &count);
        fMethodLineCount = 0;
    }
    return answer;
}

bool VFormObject::IsEventEnabled(int32_t event, int32_t* effectiveEvent) {
    if (effectiveEvent) *effectiveEvent = event;
    if (event == 0 || event == 2) return true;
    FormEventMask mask{{0, 0}};
    if (TypeOf(fRecord) == kFormHeaderRecordType) {
        mask = RecordAs<FormHeaderRecord>(fRecord)->eventMask;
    } else if (!GetEventMask(&mask)) {
        return false;
    }
    if (mask.Has(event)) return true;
    if (event == 13 && mask.Has(4)) {
        if (effectiveEvent) *effectiveEvent = 4;
        return true;
    }
    return false;
}

bool VFormObject::GetEventMask(FormEventMask* out) {
    FormEventMask mask{{0, 0}};
    switch (TypeOf(fRecord)) {
    case kFieldRecordType:
        mask = RecordAs<FieldRecord>(fRecord)->eventMask;
        break;
    case kActiveObjectRecordType:
        mask = RecordAs<ActiveObjectRecord>(fRecord)->eventMask;
        break;
    case kListBoxRecordType:
        mask = RecordAs<ListBoxRecord>(fRecord)->eventMask;
        break;
    default:
        break;
    }
    if (out) *out = mask;
    return GetMethodId() != 0;
}

int16_t VFormObject::GetMethodId() {
    switch (TypeOf(fRecord)) {
    case kFieldRecordType:
        return RecordAs<FieldRecord>(fRecord)->methodId;
    case kActiveObjectRecordType:
        return RecordAs<ActiveObjectRecord>(fRecord)->methodId;
    default:
        return 0;
    }
}

// ---- focus rules ----

bool VFormObject::HasFocus() const {
    return Contexts().HasEntryContext(fContext) &&
           Contexts().GetCurrentEntryRecord(fContext) == fRecord;
}

bool VFormObject::IsActiveInContext() {
    if (IsHidden() || !IsOnCurrentPage()) return false;
    if (!IsInVisibleRows(false)) return true;
    if (Contexts().GetEditedRow(fContext) == -1) return false;
    const bool highlighted =
        Contexts().IsRowHighlighted(fContext, Contexts().GetCurrentRow(fContext));
    switch ((*fRecord)->rowDisplayMode) {
    case kRowDisplayAlways:
        return true;
    case kRowDisplayHighlighted:
        return highlighted;
    case kRowDisplayNotHighlighted:
        return !highlighted;
    default:
        return true;
    }
}

bool VFormObject::IsFocusableInContext(int32_t row) {
    if (IsHidden() || !IsOnCurrentPage()) return false;
    if (!IsInVisibleRows(false)) return IsActiveObject();
    const uint8_t mode = (*fRecord)->rowDisplayMode;
    if (mode == kRowDisplayHighlighted || mode == kRowDisplayNotHighlighted) {
        const bool highlighted = row == -1 || Contexts().IsRowHighlighted(fContext, row);
        if (highlighted != (mode == kRowDisplayHighlighted)) return false;
    }
    if (row != -1 && row == Contexts().GetEditedRow(fContext)) return IsActiveObject();
    return IsActiveInRow(row);
}

bool VFormObject::CanBeFocused(int32_t direction, int32_t row) {
    if (!IsFocusableInContext(row)) return false;
    if (IsInVisibleRows(false) && (row == -1 || row != Contexts().GetEditedRow(fContext)))
        return CanTakeFocusInRow(direction, row);
    return CanTakeFocus(direction);
}

bool VFormObject::IsActiveObject() {
    const uint8_t type = TypeOf(fRecord);
    return type == kFieldRecordType || type == kActiveObjectRecordType ||
           type == kSubformRecordType || type >= kListBoxRecordType;
}

bool VFormObject::IsActiveInRow(int32_t) {
    return false;
}
bool VFormObject::CanTakeFocus(int32_t) {
    return true;
}
bool VFormObject::CanTakeFocusInRow(int32_t, int32_t) {
    return false;
}
bool VFormObject::CanLoseFocus(bool) {
    return true;
}

// ---- focus transfer ----

void VFormObject::FocusObject(int32_t direction) {
    if (IsInVisibleRows(false) && Contexts().GetEditedRow(fContext) == -1) return;
    VisibleClip clip(*this);
    Contexts().SetCurrentEntryRecord(fContext, fRecord);
    GainFocus(direction);
    Contexts().SetFocusRedrawFlags(fContext);
}

bool VFormObject::LeaveObject(bool validate, bool resetTextInput) {
    VisibleClip clip(*this);
    bool ok = validate ? CanLoseFocus(true) : true;
    if (HasFocus()) {
        if (ok) ok = LoseFocus(validate);
        if (ok) {
            VFormObject* holder = Contexts().GetSubformObject(fContext);
            Contexts().SetCurrentEntryRecord(fContext, holder ? holder->GetRecord() : nullptr);
            Contexts().ClearPendingEntry(fContext);
            Contexts().SetFocusRedrawFlags(fContext);
            if (resetTextInput) ResetKeyboardLanguage();
        }
    }
    return ok;
}

void VFormObject::GainFocus(int32_t) {
    SendEvent(kFormEventGainFocus, 0);
    Contexts().DisposeSavedText(fContext);
}

bool VFormObject::LoseFocus(bool validate) {
    SendEvent(kFormEventLoseFocus, validate ? kRecordModeResetTracking : 0);
    Contexts().DisposeSavedText(fContext);
    return true;
}

void VFormObject::ResetKeyboardLanguage() {
    if (!gSystem) return;
    gSystem->SelectLanguage(0);
    gSystem->ActivateTextInput(false);
}

// ---- mouse ----

bool VFormObject::TrackMouse(const EventRecord& event) {
    Point point = event.where;
    const bool stillDown = TrackMouseStillDown(Contexts().GetWindowRef(fContext), &point);
    const bool option = IsOptionKeyHeld();
    const bool canDrag = CanStartDrag();
    if (stillDown && (option || canDrag) && !IsPluginAreaObject(fRecord) &&
        (IsDragSourceAt(fRecord, fContext, point, false) || (canDrag && !option))) {
        if (TrackObjectDrag(fRecord, fContext, event, canDrag && !option)) return false;
    }
    if (!Contexts().SetFocusObject(fContext, this, 1)) return false;
    VisibleClip clip(*this);
    Click(event);
    return true;
}

void VFormObject::MouseEntered() {
    VIObj descriptor = VIObj::VIObjFromFormObject(this);
    VI_Handler* handler = GetLookHandler();
    const bool rowWithoutEdit = IsInVisibleRows(true) && Contexts().GetEditedRow(fContext) == -1;
    if (handler && handler->HasRollover(&descriptor) && !rowWithoutEdit) {
        fHovered = 1;
        InvalidateIfVisible(false);
    }
    SendEvent(kFormEventMouseEnter, 0);
}

void VFormObject::MouseLeft() {
    if (fHovered) {
        fHovered = 0;
        InvalidateIfVisible(false);
    }
    SendEvent(kFormEventMouseLeave, 0);
}

void VFormObject::MouseMoved() {
    SendEvent(kFormEventMouseMove, 0);
}

void VFormObject::AdjustCursor(Point) {
    SetCursorForProcess(nullptr, Contexts().GetWindowRef(fContext));
}

// ---- the clipped wrappers ----

bool VFormObject::KeyDownClipped(const EventRecord& event) {
    VisibleClip clip(*this);
    return KeyDown(event);
}

bool VFormObject::HandleEventClipped(const EventRecord& event) {
    VisibleClip clip(*this);
    return HandleEvent(event);
}

void VFormObject::PressClipped() {
    VisibleClip clip(*this);
    Press();
}

void VFormObject::SetActiveClipped(bool active, bool focused) {
    {
        VisibleClip clip(*this);
        SetActive(active, focused);
    }
    if (!active || !focused || !HasFocus() || !gSystem) return;
    const uint8_t type = TypeOf(fRecord);
    if (type == kFieldRecordType || type == kActiveObjectRecordType || type == kListBoxRecordType)
        gSystem->SelectLanguage(LanguageOfRecord(fRecord));
}

void VFormObject::MouseEnteredClipped(Point point, bool) {
    VisibleClip clip(*this);
    MouseEntered();
    AdjustCursor(point);
}

void VFormObject::MouseLeftClipped(Point) {
    VisibleClip clip(*this);
    MouseLeft();
}

void VFormObject::MouseMovedClipped(Point) {
    VisibleClip clip(*this);
    MouseMoved();
}

bool VFormObject::CanLoseFocusClipped(bool validate) {
    VisibleClip clip(*this);
    return CanLoseFocus(validate);
}

void VFormObject::IdleIfActive() {
    if (fWantsIdle && IsActiveInContext()) Idle();
}
