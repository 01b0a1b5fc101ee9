#include "forms/execution/FormEvents.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstring>
#include <optional>

#include "dbfiles/StructurePreferences.h"
#include "forms/definitions/MethodResources.h"
#include "forms/execution/FormEventMasks.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Subform.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

// Clears the process's current-object rectangle for a form or table method run and puts it
// back afterwards.
class ObjectRectCleared {
public:
    ObjectRectCleared() {
        if (!gCurrentProcessRecord) return;
        fKept = gCurrentProcessRecord->currentObjectRect;
        gCurrentProcessRecord->currentObjectRect = 0;
    }
    ~ObjectRectCleared() {
        if (gCurrentProcessRecord) gCurrentProcessRecord->currentObjectRect = fKept;
    }
    ObjectRectCleared(const ObjectRectCleared&) = delete;
    ObjectRectCleared& operator=(const ObjectRectCleared&) = delete;

private:
    uint32_t fKept = 0;
};

// The form window's port made current with its clip opened to the whole plane; the port, its
// clip, font, size and face are put back at the end. Nothing for a windowless process or a
// context without a window.
class OpenFormPort {
public:
    explicit OpenFormPort(const saisierec* context) {
        if (ProcessIsWindowless() || !context->window) return;
        GetPort(&fKeptPort);
        CGrafPtr port = GetWindowPort(context->window);
        SetPort(port);
        fClip = NewRgn();
        if (fClip) GetClip(fClip);
        fFont = GetPortTextFont(port);
        fSize = GetPortTextSize(port);
        fFace = GetPortTextFace(port);
        const Rect plane = {-32768, -32768, 32767, 32767};
        ClipRect(&plane);
        fActive = true;
    }
    // A method that closed the form may have taken its window, and the port with it: the text
    // and clip go back only to a port that is still there.
    ~OpenFormPort() {
        if (!fActive) return;
        GrafPtr now = nullptr;
        GetPort(&now);
        const bool alive = now && IsValidPort(reinterpret_cast<CGrafPtr>(now));
        if (alive) {
            TextFont(fFont);
            TextSize(fSize);
            TextFace(fFace);
        }
        if (fClip) {
            if (alive) SetClip(fClip);
            DisposeRgn(fClip);
        }
        if (!fKeptPort || IsValidPort(reinterpret_cast<CGrafPtr>(fKeptPort))) SetPort(fKeptPort);
    }
    OpenFormPort(const OpenFormPort&) = delete;
    OpenFormPort& operator=(const OpenFormPort&) = delete;

private:
    bool fActive = false;
    GrafPtr fKeptPort = nullptr;
    RgnHandle fClip = nullptr;
    int16_t fFont = 0;
    int16_t fSize = 0;
    Style fFace = 0;
};

int32_t LineCountOf(int16_t stored) {
    return stored < 0 ? -int32_t(stored) : int32_t(stored);
}

// Runs the extra method of a dispatch in the subform's context, or else the record form's,
// with the event as raised and no arguments.
void RunExtraMethod(saisierec* context, VFormContext* subform, int32_t event, int16_t id) {
    int16_t count = 0;
    Handle lines = LoadMethodResource(id, &count, nullptr);
    {
        ObjectRectCleared cleared;
        RunMethodLines(lines, count, subform ? subform : static_cast<VFormContext*>(context),
                       uint8_t(event), 0, nullptr, id);
    }
    if (lines) {
        int32_t n = LineCountOf(count);
        DisposeHandleList(&lines, &n);
    }
}

// Event 10 first runs the form method of every subform on the record form's current page that
// has a context of its own; a method that closed the record form ends the walk.
void RunSubformFormMethods(saisierec* context) {
    MethodRunWatch watch(context->RunWatches());
    for (FormRecordHandle r = context->GetPageObjects(); r && !watch.Gone();
         r = FormRecordFromRef((*r)->next)) {
        if ((*r)->type != kSubformRecordType) continue;
        auto* subform =
            dynamic_cast<VFormObject_Subform*>(FromRef32As<VFormObject>((*r)->runtimeObject));
        if (!subform) continue;
        if (VFormContext* own = subform->GetListContext())
            RunFormMethod(own, kFormEventOutsideCall, 0, nullptr);
    }
}

// The name the dialog call-back gets for the object and whether the object counts as
// modified: a list box's record name, an active object's variable name; other objects leave
// the name alone.
bool SetDialogObjectName(saisierec* context, VFormObject* object) {
    const FormRecordHandle record = object ? object->GetRecord() : nullptr;
    if (!record || !*record) return false;
    const uint8_t type = (*record)->type;
    if (type == kListBoxRecordType) {
        const uint8_t* name = (*record)->name;
        const uint8_t length = name[0] > kFormRecordNameMax ? kFormRecordNameMax : name[0];
        std::memcpy(context->dialogObjectName, name, size_t(length) + 1);
        context->dialogObjectName[0] = length;
        return false;
    }
    if (type != kActiveObjectRecordType) return false;
    const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
    const uint8_t length =
        active->variableName[0] > kFormRecordNameMax ? kFormRecordNameMax : active->variableName[0];
    std::memcpy(context->dialogObjectName, active->variableName, size_t(length) + 1);
    context->dialogObjectName[0] = length;
    return active->displayKind == 0 ? active->modified != 0 : true;
}

void RunDialogCallback(saisierec* context, VFormObject* object, int32_t event) {
    int32_t value = 0;
    if (gCurrentProcessRecord) {
        value = gCurrentProcessRecord->pendingDialogValue;
        gCurrentProcessRecord->pendingDialogValue = 0;
    }
    if (!context->GetDialogRecord()) return;
    Str255 saved;
    std::memcpy(saved, context->dialogObjectName, size_t(context->dialogObjectName[0]) + 1);
    const bool modified = SetDialogObjectName(context, object);
    IFormEventDialogs& dialogs = FormEventDialogs();
    dialogs.StoreDialogValue(context, value);
    if (dialogs.HasDialogCallback(context)) {
        OpenFormPort port(context);
        ++context->methodDepth;
        dialogs.CallDialogCallback(context, context->dialogObjectName, event, modified);
        --context->methodDepth;
    }
    if (!KeepsDialogObjectName(event))
        std::memcpy(context->dialogObjectName, saved, size_t(saved[0]) + 1);
}

// The end of the outermost dispatch: the active override the methods asked for goes.
void EndOutermostEvent(saisierec* context) {
    if (!context->eventsOverride) return;
    context->eventsOverride = 0;
    if (VFormContext* root = context->GetRoot())
        if (root->GetActiveOverride() > 0) root->SetActiveOverride(root->GetActiveOverride() - 1);
}

} // namespace

bool KeepsDialogObjectName(int32_t event) {
    switch (event) {
    case 4:
    case 13:
    case 19:
    case 20:
    case 38:
    case 39:
        return true;
    default:
        return false;
    }
}

int32_t RunFormEventMethods(saisierec* p, int32_t event, int16_t extraMethodId, VFormObject* object,
                            VFormContext* subform, bool updateAfter) {
    if (!p) return 0;
    uint8_t e0 = 0;
    uint8_t e1 = 0;
    int32_t e2 = event;
    const bool formOn = IsFormEventEnabled(p->GetFormHeader(), event, &e0);
    const bool subOn = subform && IsFormEventEnabled(subform->GetFormHeader(), event, &e1);
    const bool objectOn = object && object->IsEventEnabled(event, &e2);
    int32_t result = 0;
    // A method may close the form: the contexts and the object it destroys are not touched
    // again, and what is left to run for them does not run.
    MethodRunWatch form(p->RunWatches());
    std::optional<MethodRunWatch> sub, own;
    if (subform) sub.emplace(subform->RunWatches());
    if (object) own.emplace(object->RunWatches());
    const auto gone = [&] { return form.Gone(); };
    if (formOn || subOn || objectOn || extraMethodId != 0) {
        OpenFormPort port(p);
        gLanguageRuntimeError = 0;
        if (updateAfter) RememberFocus(p);
        ++p->methodDepth;
        const bool listForm = p->IsListMode();
        if (extraMethodId != 0) RunExtraMethod(p, subform, event, extraMethodId);
        if (objectOn && !gone() && !own->Gone()) result = object->RunObjectMethod(e2);
        if (subOn && !gone() && !sub->Gone()) {
            if (!listForm) RunTableMethod(subform, e1, 0, nullptr);
            if (!gone() && !sub->Gone()) RunFormMethod(subform, e1, 0, nullptr);
        }
        if (formOn && !gone()) {
            if (!listForm) RunTableMethod(p, e0, 0, nullptr);
            if (e0 == kFormEventOutsideCall && !gone()) RunSubformFormMethods(p);
            if (!gone()) RunFormMethod(p, e0, 0, nullptr);
        }
        if (gLanguageRuntimeError == kSoftStopError) gLanguageRuntimeError = 0;
        if (gone()) return result;
        if (p->methodDepth == 1) EndOutermostEvent(p);
        --p->methodDepth;
        // The windows the methods opened above the form go with the form stack's pop, and a
        // suspended form resumes its window, once the running of record forms has them.
        if (updateAfter) RefreshForm(p);
    }
    if (gone()) return result;
    RunDialogCallback(p, object && !own->Gone() ? object : nullptr, event);
    return result;
}

VFormContext* RunFormMethod(VFormContext* context, int32_t event, int16_t argumentCount,
                            void* arguments) {
    if (!context || context->GetFormMethodId() == 0 || !context->GetFormMethodLines())
        return context;
    ObjectRectCleared cleared;
    MethodRunWatch watch(context->RunWatches());
    RunMethodLines(context->GetFormMethodLines(), context->GetFormMethodLineCount(), context,
                   uint8_t(event), argumentCount, static_cast<Handle>(arguments),
                   context->GetFormMethodId());
    // A method that closed its own form leaves no context to answer.
    return watch.Gone() ? nullptr : context;
}

void RunTableMethod(VFormContext* context, int32_t event, int16_t argumentCount, void* arguments) {
    if (!context || !TableMethodPreference || context->GetTableNumber() == 0) return;
    if (context->GetDialogRecord() || !context->GetTableMethodLines()) return;
    ObjectRectCleared cleared;
    // The lines stay until the run ends, also when the method closes the form.
    MethodRunWatch watch(context->RunWatches());
    RunMethodLines(context->GetTableMethodLines(), context->GetTableMethodLineCount(), context,
                   uint8_t(event), argumentCount, static_cast<Handle>(arguments),
                   context->GetTableNumber());
}

int32_t SendEventToSubRecordForms(VFormContext* context, int32_t event, bool skipTableMethod) {
    if (!context) return 0;
    gLanguageRuntimeError = 0;
    uint8_t e = 0;
    if (!context->GetPageObjects() || !IsFormEventEnabled(context->GetFormHeader(), event, &e))
        return 0;
    // Every object's method runs, until a method leaves an error. Subform objects are passed
    // by: the walk of their sub-records comes with subtable fields' sub-record chains. A
    // method that closed the form ends it all.
    MethodRunWatch watch(context->RunWatches());
    VFormObjectIterator objects(context->GetFormHeader());
    while (gLanguageRuntimeError == 0) {
        const FormRecordHandle record = objects.Next();
        if (!record) break;
        if (!*record || (*record)->type == kSubformRecordType) continue;
        if (auto* object = FromRef32As<VFormObject>((*record)->runtimeObject))
            object->RunObjectMethod(event);
        if (watch.Gone()) return 0;
    }
    saisierec* const recordContext = context->GetRecordContext();
    if (!context->GetDialogRecord() && recordContext)
        ClearFormChangeMarks(context->GetTable(), nullptr, recordContext);
    if (!skipTableMethod && !context->IsListMode()) RunTableMethod(context, e, 0, nullptr);
    if (!watch.Gone()) RunFormMethod(context, e, 0, nullptr);
    return 0;
}

void GetObjectBoundsRect(FormRecordHandle record, Rect* out) {
    if (!out) return;
    *out = Rect{0, 0, 0, 0};
    if (!record || !*record) return;
    if (const auto* object = FromRef32As<VFormObject>((*record)->runtimeObject))
        *out = object->GetWindowRect();
}
