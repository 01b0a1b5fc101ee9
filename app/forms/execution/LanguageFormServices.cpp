/*
 * Turns the untyped pointers that the language and the commands pass around into live form
 * contexts, objects and record forms, and answers from those. Four adapter classes without state
 * of their own fill one interface each; InstallLanguageFormServices registers their single
 * instances together with five groups of theme services, and RemoveLanguageFormServices takes them
 * out again. A context pointer goes through VFormContext::FromObject before use, and a null result
 * gives a neutral answer such as null, 0 or false. Object and reference pointers get no such
 * check, so they must come from the walk itself.
 */
#include "forms/execution/LanguageFormServices.h"

#include <kzmac/MacMemory.h>

#include "commands/FormRequests.h"
#include "commands/RelationsExecution.h"
#include "forms/execution/FormObjectPropertyServices.h"
#include "forms/execution/ProcessWindowServices.h"
#include "forms/execution/RunningFormServices.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/TextSelectionServices.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/VPrintingFormContext.h"
#include "forms/execution/WindowReferenceServices.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "language/FormObjectsByName.h"
#include "language/MethodRuns.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"

namespace {

// The bit of a line's direction byte that the drawing reads: rising from bottom-left.
constexpr uint8_t kLineRisingBit = 0x01;

// A form context as the language hands it back: only a live context is used.
VFormContext* ContextOf(void* formContext) {
    // Callers must be ready for null; SecondContext hands it on as it is.
    return VFormContext::FromObject(formContext);
}

// A form method runs on its form's table, with the form context as its second context; the
// context number is the form's table number (1 for a context without a loaded form).
class FormMethodContexts final : public IMethodFormContexts {
public:
    void* DefaultTableContext(void* formContext) override {
        const VFormContext* context = ContextOf(formContext);
        return context ? context->GetTable() : nullptr;
    }
    void* SecondContext(void* formContext) override { return ContextOf(formContext); }
    int16_t ContextNumber(void* formContext) override {
        const VFormContext* context = ContextOf(formContext);
        // Without a context, a loaded form header or a table number of at least 1 the answer is 1:
        // table number 0 gives 1, while 5 gives 5.
        if (!context || !context->GetFormHeader() || context->GetTableNumber() < 1) return 1;
        return context->GetTableNumber();
    }
    void* EntryContext(void* formContext) override {
        VFormContext* context = ContextOf(formContext);
        saisierec* entry = context ? context->GetRecordContext() : nullptr;
        // The upcast comes before the conversion to void*, so the language gets the address of the
        // VFormContext part, the same kind of pointer as from SecondContext. The address of the
        // saisierec itself need not be equal.
        return entry ? static_cast<VFormContext*>(entry) : nullptr;
    }
};

// The objects handed to the language are those ForEachObject visits; references are
// VFormObjectRef objects this walk made.
VFormObject* ObjectOf(void* object) {
    // The cast is unchecked: object must be the VFormObject pointer that ForEachObject gave to its
    // visitor. A pointer from AsListBox belongs to the list box methods instead.
    return static_cast<VFormObject*>(object);
}
const VFormObjectRef* RefOf(void* reference) {
    return static_cast<const VFormObjectRef*>(reference);
}

class FormObjectWalkOverForms final : public IFormObjectWalk {
public:
    void ForEachObject(void* formContext, const ObjectVisit& visit) override {
        VFormContext* context = ContextOf(formContext);
        if (!context) return;
        VFormObjectIterator objects(context->GetFormHeader());
        // A null record ends the loop. A record whose runtimeObject gives no object is passed
        // over, and a visitor that answers false stops the walk at once. The page is asked after
        // Next, so it goes with the record just returned.
        while (FormRecordHandle record = objects.Next()) {
            auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
            if (object && !visit(object, (*record)->type, objects.GetPage())) return;
        }
    }
    int32_t CurrentPage(void* formContext) override {
        const VFormContext* context = ContextOf(formContext);
        return context ? context->GetCurrentPage() : 0;
    }
    // A live context that has no window counts as not shown.
    bool IsShown(void* formContext) override {
        const VFormContext* context = ContextOf(formContext);
        return context && context->GetWindowRef() != nullptr;
    }
    void InvalidateContext(void* formContext) override {
        VFormContext* context = ContextOf(formContext);
        if (!context) return;
        Rect area;
        context->GetOriginInWindow(&area, false);
        context->InvalidateRect(area);
    }
    void* NewObjectRef(const MethodToken* dataSource, ConstStr255Param name) override {
        // The data source wins: when both are given, the name is dropped and the reference matches
        // by data alone. The caller holds the new reference until it passes it to
        // ReleaseObjectRef, which uses Release and not delete.
        return new VFormObjectRef(dataSource, dataSource ? nullptr : name);
    }
    void ReleaseObjectRef(void* reference) override {
        if (reference) static_cast<VFormObjectRef*>(reference)->Release();
    }
    bool MatchesRef(void* object, void* reference) override {
        return ObjectOf(object)->MatchesRef(RefOf(reference));
    }
    Rect GetDefinitionRect(void* object) override {
        Rect r;
        ObjectOf(object)->GetDefinitionRect(&r);
        return r;
    }
    bool SetBounds(void* object, const Rect& rect, bool redraw) override {
        return ObjectOf(object)->SetBounds(rect, redraw);
    }
    uint8_t GetDirectionBits(void* object) override {
        const FormRecordHandle record = ObjectOf(object)->GetRecord();
        // fillOrDirection is read as a direction in line records only; other objects answer 0, and
        // SetDirectionBits leaves them alone for the same reason.
        if (!record || (*record)->type != kLineRecordType) return 0;
        return RecordAs<ShapeRecord>(record)->fillOrDirection &
               (kDirectionLeftward | kDirectionUpward);
    }
    // The drawn direction turns with each bit that changes, so the line is drawn the way its
    // ends now lie.
    void SetDirectionBits(void* object, uint8_t bits) override {
        const FormRecordHandle record = ObjectOf(object)->GetRecord();
        if (!record || (*record)->type != kLineRecordType) return;
        ShapeRecord* line = RecordAs<ShapeRecord>(record);
        const uint8_t kept = line->fillOrDirection;
        // Only the bits that differ from the stored ones count as flips, so setting the same
        // direction again leaves the slope as it was.
        const uint8_t flipped = uint8_t((kept ^ bits) & (kDirectionLeftward | kDirectionUpward));
        bool rising = (kept & kLineRisingBit) != 0;
        // One flip mirrors the line and turns its slope; two cancel out. A rising line that
        // changes from leftward only to upward only has both bits flipped, so rising goes false,
        // then true again.
        if (flipped & kDirectionLeftward) rising = !rising;
        if (flipped & kDirectionUpward) rising = !rising;
        // Other bits of the byte survive. The new bits are or-ed in unmasked, so the caller must
        // pass nothing but the leftward and upward bits.
        line->fillOrDirection =
            uint8_t((kept & ~(kDirectionLeftward | kDirectionUpward | kLineRisingBit)) | bits |
                    (rising ? kLineRisingBit : 0));
    }
    void MarkDirty(void* object, bool forced) override { ObjectOf(object)->MarkDirty(forced); }
    void GetDisplayFormat(void* object, StringPtr output, void*) override {
        if (output) ObjectOf(object)->GetFormatText(output);
    }
    int16_t GetJustification(void* object, void*) override {
        return ObjectOf(object)->GetJustification();
    }
    bool GetViewSelection(void* object, int32_t* start, int32_t* end, Handle* text) override {
        auto* view = dynamic_cast<VFrameTextEdit*>(ObjectOf(object)->GetView());
        // An object whose view is not a text edit frame answers false, with start, end and text
        // untouched.
        if (!view) return false;
        view->GetSelection(start, end);
        // The text is optional: a caller that wants the selection alone passes null and no handle
        // is made.
        if (text) {
            VText content;
            ObjectOf(object)->GetText(&content);
            *text = content.NewHandleCopy(kCharSetMac, false);
        }
        return true;
    }
    // Null for an object that is not a grid. The column methods below cast back to VFormGrid
    // without a check, so they must get this pointer and not the one from the walk.
    void* AsListBox(void* object) override { return dynamic_cast<VFormGrid*>(ObjectOf(object)); }
    int32_t GetColumnCount(void* listBox, void* reference) override {
        return static_cast<VFormGrid*>(listBox)->GetColumnCount(RefOf(reference));
    }
    void InsertColumn(void* listBox, int32_t position, ConstStr255Param columnName,
                      ConstStr255Param headerName, const uint8_t* columnVariable,
                      uint8_t columnScope, const uint8_t* headerVariable, uint8_t headerScope,
                      void* reference) override {
        static_cast<VFormGrid*>(listBox)->InsertColumn(position, columnName, headerName,
                                                       columnVariable, columnScope, headerVariable,
                                                       headerScope, RefOf(reference));
    }
    void RemoveColumns(void* listBox, int32_t first, int32_t count, void* reference) override {
        static_cast<VFormGrid*>(listBox)->RemoveColumns(first, count, RefOf(reference));
    }
};

// The commands' requests go to the record form a method runs in; any other pointer is no form.
class FormRequestsOfRecordForms final : public IFormRequests {
public:
    bool IsForm(void* formContext) override { return RecordFormOf(formContext) != nullptr; }
    int16_t PageCount(void* formContext) override {
        saisierec* form = RecordFormOf(formContext);
        return form ? PageCountOf(form) : 0;
    }
    // A page the form has, other than the one shown, is shown at once.
    void RequestPage(void* formContext, int16_t page) override {
        saisierec* form = RecordFormOf(formContext);
        // Requests that would change nothing or lead nowhere are dropped silently: on a form of 3
        // pages that shows page 2, pages 0, 2 and 4 are ignored and 3 is shown.
        if (!form || page < 1 || page > PageCountOf(form) || page == form->GetCurrentPage()) return;
        GoToPage(page, form);
    }
    void RequestEnd(void* formContext, bool accepted) override {
        // EndEntry takes the opposite sense, true for a cancelled entry, hence the negation; the
        // standard action passed along must agree with it.
        if (saisierec* form = RecordFormOf(formContext))
            EndEntry(form, !accepted, accepted ? kStandardActionAccept : kStandardActionCancel);
    }
    void SetKeystroke(void* formContext, int32_t character) override {
        // Keystroke reads this same field back, so a method that sets the key sees its own value
        // afterwards.
        if (saisierec* form = RecordFormOf(formContext)) form->entryKey = character;
    }
    int32_t Keystroke(void* formContext) override {
        saisierec* form = RecordFormOf(formContext);
        return form ? form->entryKey : 0;
    }

private:
    // Any live context that leads to a record entry will do, not just the entry itself. Null
    // covers both a dead context and one without record entry.
    static saisierec* RecordFormOf(void* formContext) {
        VFormContext* context = VFormContext::FromObject(formContext);
        return context ? context->GetRecordContext() : nullptr;
    }
};

// The area values of a live context that is being printed.
class PrintingFormsOverContexts final : public IPrintingForms {
public:
    bool PrintingAreas(void* formContext, PrintingAreaTable* out) override {
        const auto* printing = dynamic_cast<const VPrintingFormContext*>(ContextOf(formContext));
        // The cast also gives null for a null context, so one test covers both cases. The caller's
        // table is written only when the answer is true.
        if (!printing) return false;
        *out = printing->AreaTable();
        return true;
    }
};

// These four are registered by address and must outlive the registration, which is why they are
// globals.
FormMethodContexts gFormMethodContexts;
FormObjectWalkOverForms gFormObjectWalk;
FormRequestsOfRecordForms gFormRequests;
PrintingFormsOverContexts gPrintingForms;

// The command themes' services of the running forms, each installed, removed and checked as
// one.
struct ThemeServices {
    void (*install)();
    void (*remove)();
    bool (*installed)();
};

// Installing and removing both run through this table from top to bottom. A new theme needs one
// row here and is then covered by the check as well.
constexpr ThemeServices kThemeServices[] = {
    {InstallRunningFormServices, RemoveRunningFormServices, AreRunningFormServicesInstalled},
    {InstallTextSelectionServices, RemoveTextSelectionServices, AreTextSelectionServicesInstalled},
    {InstallFormObjectPropertyServices, RemoveFormObjectPropertyServices,
     AreFormObjectPropertyServicesInstalled},
    {InstallWindowReferenceServices, RemoveWindowReferenceServices,
     AreWindowReferenceServicesInstalled},
    {InstallProcessWindowServices, RemoveProcessWindowServices, AreProcessWindowServicesInstalled},
};

} // namespace

void InstallLanguageFormServices() {
    SetMethodFormContexts(&gFormMethodContexts);
    SetFormObjectWalk(&gFormObjectWalk);
    SetFormRequests(&gFormRequests);
    // The adapters are set before the themes are installed, so they are already in place when an
    // install function runs.
    SetPrintingForms(&gPrintingForms);
    for (const ThemeServices& theme : kThemeServices)
        theme.install();
}

void RemoveLanguageFormServices() {
    // Null stands for the default of each interface, so no pointer to the globals above stays
    // registered here.
    SetMethodFormContexts(nullptr);
    SetFormObjectWalk(nullptr);
    SetFormRequests(nullptr);
    SetPrintingForms(nullptr);
    for (const ThemeServices& theme : kThemeServices)
        theme.remove();
}

bool AreLanguageFormServicesInstalled() {
    // The walk and the requests are compared by address: if another implementation has been set
    // since, the answer is false although something is installed.
    if (&FormObjectWalk() != &gFormObjectWalk || &FormRequests() != &gFormRequests ||
        !ArePrintingFormsInstalled())
        return false;
    // One missing theme is enough for false.
    for (const ThemeServices& theme : kThemeServices)
        if (!theme.installed()) return false;
    return true;
}
