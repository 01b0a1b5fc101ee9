#include "forms/definitions/RuntimeFormReader.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PortSavers.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/LayoutObject.h"
#include "forms/definitions/RuntimeRecords.h"
#include "looks/core/VI_Manager.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageErrors.h"

namespace {

// The look the application's own forms take whatever their 'FLAG' says.
constexpr int32_t kApplicationFormLook = 6;

bool InApplicationResourcesMode() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

// The form's look: while the process shows one of the application's own forms, look 6 whatever
// the stream says.
int32_t FormLook(const FormProperties& p) {
    return InApplicationResourcesMode() ? kApplicationFormLook : p.look;
}

ActiveObjectRecord* AsActive(FormRecordHandle record) {
    return record && (*record)->type == kActiveObjectRecordType
               ? RecordAs<ActiveObjectRecord>(record)
               : nullptr;
}

FormRecordHandle NextOf(FormRecordHandle record) {
    return FormRecordFromRef((*record)->next);
}

void CopyName(uint8_t* field, const uint8_t* name) {
    const uint8_t n = name[0] > kFormRecordNameMax ? kFormRecordNameMax : name[0];
    std::memset(field, 0, kFormRecordNameSize);
    field[0] = n;
    std::memcpy(field + 1, name + 1, n);
}

class RuntimeSink final : public FormReadSink {
public:
    explicit RuntimeSink(FormReadState* state) : fState(state) {}

    FormRecordHandle header = nullptr;

    int32_t BeginPages(int16_t lastPage) override {
        // A second page count would leave the records of the first header behind.
        if (header) return kIffMalformed;
        header = NewFormHeaderRecord();
        if (!header) return MemoryError();
        if (!SetFormHeaderPageCount(header, lastPage)) return MemoryError();
        const FormProperties& p = fState->properties;
        auto* h = RecordAs<FormHeaderRecord>(header);
        h->eventMask = p.eventMask;
        h->fixedWidth = p.fixedWidth ? 1 : 0;
        h->fixedHeight = p.fixedHeight ? 1 : 0;
        h->sizeOption = p.sizeOption ? 1 : 0;
        h->automaticSize = p.automaticSize ? 1 : 0;
        h->formOptionByte = p.optionByte;
        fPage = 0;
        fLast = nullptr;
        return kIffOk;
    }

    int32_t EndPage() override {
        if (!header) return kObjectNotMade;
        FormPageEntry* entry = Page(fPage);
        if (!entry) return kIffMalformed; // more pages than the page count
        entry->last = FormRecordRef(fLast);
        if (!fLast) entry->first = 0;
        fLast = nullptr;
        ++fPage;
        return kIffOk;
    }

    int32_t AddObject(LayoutObject* object, GroupObject*) override {
        const int32_t result = Convert(object);
        delete object;
        return result;
    }

    int32_t AddValueList(Handle list) override {
        if (ActiveObjectRecord* active = AsActive(fLast)) {
            Handle old = HandleFromRef(active->valueList);
            active->valueList = ToRef32(list);
            if (old) DisposeHandle(old);
        } else {
            DisposeHandle(list);
        }
        return kIffOk;
    }

    bool KeepsObjects() const override { return false; }
    bool ReadsObjectSets() const override { return false; }

    int32_t BeginObjectGroup() override {
        // A group that opens a page before any record of it reads without an anchor until a
        // group record comes, on page 0 as on a later page: the page's entry, which holds no
        // first record yet, is not read.
        fAnchors.push_back({fLast, fPage});
        return kIffOk;
    }

    int32_t EndObjectGroup(int32_t result) override {
        if (fAnchors.empty()) return result;
        const Anchor anchor = fAnchors.back();
        fAnchors.pop_back();
        if (result == kIffEndOfGroup) result = kIffOk;
        if (result != kIffOk) return result;
        // A group's members lie on the page it opened on.
        if (anchor.page != fPage) return kIffMalformed;
        if (anchor.record) FinishGroup(anchor.record);
        return kIffOk;
    }

private:
    FormReadState* fState;
    FormRecordHandle fLast = nullptr;
    int16_t fPage = 0;
    struct Anchor {
        FormRecordHandle record;
        int16_t page;
    };
    std::vector<Anchor> fAnchors;

    static int32_t MemoryError() {
        const OSErr err = MemError();
        return err != noErr ? int32_t(err) : int32_t(memFullErr);
    }

    FormPageEntry* Page(int32_t page) {
        if (!header || page < 0 || page >= FormHeaderPageSlots(header)) return nullptr;
        return &RecordAs<FormHeaderRecord>(header)->pages[page];
    }

    int32_t Convert(LayoutObject* object) {
        if (!header) return kObjectNotMade;
        const int32_t look = FormLook(fState->properties);
        if (look != 0 && object->themeLook == 0) SetLook(object, int16_t(look));
        auto record = reinterpret_cast<FormRecordHandle>(object->MakeRuntimeRecord());
        // A record that memory could not hold is reported as such; a kind without a runtime
        // record is an object not made.
        if (!record) return MemError() == memFullErr ? int32_t(memFullErr) : kObjectNotMade;
        FormPageEntry* entry = Page(fPage);
        if (!entry) {
            // Objects after the last page have no chain to go to.
            DisposeFormRecordList(&record);
            return kIffMalformed;
        }
        if ((*record)->type == kGroupRecordType && !fAnchors.empty() && !fAnchors.back().record)
            fAnchors.back().record = record;
        if (fLast)
            (*fLast)->next = FormRecordRef(record);
        else
            entry->first = FormRecordRef(record);
        fLast = record;
        return kIffOk;
    }

    // The record before target on the current page's chain, null when target is its first.
    FormRecordHandle Before(FormRecordHandle target) {
        FormRecordHandle previous = nullptr;
        for (FormRecordHandle r = FormRecordFromRef(Page(fPage)->first); r && r != target;
             r = NextOf(r))
            previous = r;
        return previous;
    }

    void FinishGroup(FormRecordHandle anchor) {
        int16_t tallest = -1;
        int16_t height = 0;
        int16_t lineHeight = 0;
        int16_t rightmostEdge = -1;
        FormRecordHandle rightmost = nullptr;
        {
            FontSaver saver(true);
            FormRecordHandle previousArea = nullptr;
            for (FormRecordHandle r = anchor; r; r = NextOf(r)) {
                ActiveObjectRecord* a = AsActive(r);
                if (!a) continue;
                const uint8_t kind = a->displayKind;
                if (kind == 3 || kind == 9 || kind == 20) {
                    a->groupLink = FormRecordRef(anchor);
                } else if (kind == kScrollableAreaDisplayKind) {
                    SetTextFontMapped(a->fontNumber);
                    TextSize(int16_t(std::abs(int32_t(a->fontSize))));
                    TextFace(Style(a->face));
                    FontInfo info = {};
                    GetFontInfo(&info);
                    a = AsActive(r); // the font calls may move memory
                    const int32_t line = info.ascent + info.descent + info.leading;
                    if (line > tallest) {
                        tallest = int16_t(line);
                        lineHeight = int16_t(line);
                        height = int16_t(a->common.bounds.bottom - a->common.bounds.top);
                    }
                    if (a->common.bounds.right > rightmostEdge) {
                        rightmostEdge = a->common.bounds.right;
                        rightmost = r;
                    }
                    a->hasScrollBar = 0;
                    a->groupLink = FormRecordRef(previousArea);
                    previousArea = r;
                }
            }
            saver.Restore();
        }
        if (!rightmost) return;
        if (FormRecordHandle after = NextOf(rightmost)) {
            FormRecordHandle before = Before(rightmost);
            FormRecordHandle end = after;
            while (NextOf(end))
                end = NextOf(end);
            if (before)
                (*before)->next = FormRecordRef(after);
            else
                Page(fPage)->first = FormRecordRef(after);
            (*end)->next = FormRecordRef(rightmost);
            (*rightmost)->next = 0;
            if (anchor == rightmost) anchor = after;
        }
        FormRecordHandle previousArea = nullptr;
        for (FormRecordHandle r = anchor; r && r != rightmost; r = NextOf(r)) {
            ActiveObjectRecord* a = AsActive(r);
            if (!a || a->displayKind != kScrollableAreaDisplayKind) continue;
            a->groupLink = FormRecordRef(previousArea);
            previousArea = r;
        }
        if (height > 0) {
            for (FormRecordHandle r = anchor; r; r = NextOf(r)) {
                ActiveObjectRecord* a = AsActive(r);
                if (!a || a->displayKind != kScrollableAreaDisplayKind) continue;
                a->lineHeight = lineHeight;
                a->common.bounds.bottom = int16_t(a->common.bounds.top + height);
            }
        }
        RecordAs<ActiveObjectRecord>(rightmost)->hasScrollBar = 1;
        fLast = rightmost;
    }
};

// The properties of a stream whose 'FLAG' ends after its first two fields, where a stream has
// none at all.
void SetMissingFlagDefaults(FormProperties* p) {
    p->customEntryOrder = 0;
    p->eventMask = kDefaultFormEventMask;
    p->minimumWidth = p->minimumHeight = kRuntimeDefaultMinimum;
    p->horizontalSize = p->verticalSize = kRuntimeDefaultMinimum;
    p->maximumWidth = p->maximumHeight = kUnboundedSize;
    p->fixedWidth = p->fixedHeight = p->automaticSize = p->sizeOption = 0;
    p->sizeReferenceName[0] = p->formObjectName[0] = 0;
    p->look = 0;
    p->inheritedTable = 0;
    p->inheritedFormName[0] = 0;
    p->optionByte = 0;
}

void CompleteHeader(FormRecordHandle header, const FormProperties& p) {
    auto* h = RecordAs<FormHeaderRecord>(header);
    h->common.next = h->pageCount >= 1 ? h->pages[1].first : 0;
    h->fixedWidth = p.fixedWidth ? 1 : 0;
    h->fixedHeight = p.fixedHeight ? 1 : 0;
    VI_Handler* look = gLookManager ? gLookManager->GetHandler(int16_t(FormLook(p))) : nullptr;
    h = RecordAs<FormHeaderRecord>(header);
    h->lookHandler = ToRef32(static_cast<VObject*>(look));
    h->inheritedTableNumber = p.inheritedTable;
    CopyName(h->inheritedFormName, p.inheritedFormName);
    h->formOptionByte = p.optionByte;
    CopyName(h->common.name, p.formObjectName);
    h->minimumWidth = p.minimumWidth;
    h->maximumWidth = p.maximumWidth;
    h->minimumHeight = p.minimumHeight;
    h->maximumHeight = p.maximumHeight;
    h->horizontalSize = p.horizontalSize;
    h->verticalSize = p.verticalSize;
    CopyName(h->sizeReferenceObject, p.sizeReferenceName);
}

} // namespace

int32_t ReadFormChunkForRuntime(IffContext* context) {
    return ReadFormGroup(context);
}

FormRecordHandle ParseFormDefinition(Handle data) {
    FontSaver saver(true);
    FormReadState state;
    state.runtime = true;
    SetMissingFlagDefaults(&state.properties);
    RuntimeSink sink(&state);
    state.sink = &sink;
    int32_t result = ReadFormDefinition(data, &state);
    if (result == kIffStopped) result = kIffOk;
    if (result == kIffOk && !sink.header) result = kObjectNotMade;
    if (result != kIffOk) {
        if (sink.header) DisposeFormRecordList(&sink.header);
        gLastError = int16_t(result);
        return nullptr;
    }
    gLastError = noErr;
    CompleteHeader(sink.header, state.properties);
    saver.Restore();
    return sink.header;
}
