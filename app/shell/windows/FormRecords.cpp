/*
 * Takes a form's records apart and lets the database files walk them. Disposal splits on the first
 * record's type: a header gives up its page chains one by one, and a chain gives up its records,
 * each losing what it owns, then its runtime object, then its block. A group's members go through
 * the same chain walk, so nested groups recurse. The adapter at the end answers questions about
 * records through the same header and type checks, and has to be installed before the database
 * files can use it.
 */
#include "shell/windows/FormRecords.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include "dbfiles/FormVariableNames.h"
#include "shell/globals/ShellServices.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VObject.h"

namespace {

// The fields hold 32-bit references; each is read by value and cleared before what it names
// goes.
void DisposeRefHandle(uint32_t ref) {
    if (Handle h = HandleFromRef(ref)) DisposeHandle(h);
}

void DeleteRefObject(uint32_t ref) {
    delete FromRef32As<VObject>(ref);
}

void DisposeChain(FormRecordHandle record);

// What the record owns, by its type; the record itself stays.
void DisposeOwned(FormRecordHandle record) {
    // In each case the raw block pointer is used only before the first dispose call; after that
    // just the copied references are needed. Types without a case have nothing to give up here.
    switch ((*record)->type) {
    case kFieldRecordType: {
        FieldRecord* field = RecordAs<FieldRecord>(record);
        const uint32_t extras = field->extendedProperties;
        const uint32_t dragDrop = field->dragDrop;
        field->extendedProperties = 0;
        field->dragDrop = 0;
        DisposeRefHandle(extras);
        DeleteRefObject(dragDrop);
        break;
    }
    case kTextRecordType:
    case kGroupBoxRecordType: {
        const uint32_t text = RecordAs<TextRecord>(record)->text;
        RecordAs<TextRecord>(record)->text = 0;
        DisposeRefHandle(text);
        break;
    }
    case kActiveObjectRecordType: {
        // The text-entry test reads the record, so it comes before anything is cleared.
        const bool textEntry = ShellFormDefinitions().IsTextEntryObject(record);
        ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(record);
        // The group link is owned only by a text-entry object. For other objects it may name a
        // radio group's anchor or a linked area, so it is neither cleared nor disposed of.
        const uint32_t list = textEntry ? object->groupLink : 0;
        const uint32_t extras = object->extendedProperties;
        const uint32_t values = object->valueList;
        const uint32_t dragDrop = object->dragDrop;
        if (textEntry) object->groupLink = 0;
        object->extendedProperties = 0;
        object->valueList = 0;
        object->dragDrop = 0;
        DisposeRefHandle(list);
        DisposeRefHandle(extras);
        DisposeRefHandle(values);
        DeleteRefObject(dragDrop);
        break;
    }
    case kPictureRecordType: {
        auto picture =
            reinterpret_cast<PicHandle>(HandleFromRef(RecordAs<PictureRecord>(record)->picture));
        RecordAs<PictureRecord>(record)->picture = 0;
        // A picture goes through KillPicture, not DisposeHandle, and only type 10 comes here; a
        // library picture (21) owns no handle.
        if (picture) KillPicture(picture);
        break;
    }
    case kGroupRecordType: {
        // A group built from a stream has 0 here, and the chain walk then does nothing; its
        // members are disposed of as part of the page's chain.
        FormRecordHandle members = FormRecordFromRef(RecordAs<GroupRecord>(record)->firstMember);
        RecordAs<GroupRecord>(record)->firstMember = 0;
        DisposeChain(members);
        break;
    }
    case kListBoxRecordType: {
        ListBoxRecord* list = RecordAs<ListBoxRecord>(record);
        // Once the runtime object has taken the stored state over, this field is 0, so the state
        // is not disposed of twice.
        const uint32_t state = list->storedState;
        const uint32_t dragDrop = list->dragDrop;
        list->storedState = 0;
        list->dragDrop = 0;
        DisposeRefHandle(state);
        DeleteRefObject(dragDrop);
        break;
    }
    default:
        break;
    }
}

void DisposeRecord(FormRecordHandle record) {
    DisposeOwned(record);
    // The block is still needed for this reference, so it goes last. The field is cleared before
    // the release, so the record no longer names the object while that runs.
    void* object = FromRef32((*record)->runtimeObject);
    (*record)->runtimeObject = 0;
    if (object) ShellFormObjects().ReleaseFrameworkObject(object);
    DisposeHandle(reinterpret_cast<Handle>(record));
}

void DisposeChain(FormRecordHandle record) {
    while (record) {
        // The link is read first because the record's block is gone after the next call.
        FormRecordHandle next = FormRecordFromRef((*record)->next);
        DisposeRecord(record);
        record = next;
    }
}

void DisposeHeader(FormRecordHandle header, bool full) {
    // This runs while all pages and their records are still in place.
    if (full) ShellFormDefinitions().ResetFormCurrentPage(header);
    const int32_t slots = FormHeaderPageSlots(header);
    FormHeaderRecord* form = RecordAs<FormHeaderRecord>(header);
    // Page 0 may still lead on to the page it was last shown with.
    if (slots > 0) {
        // Page 0 is disposed of last. Without this cut its walk could run on into a page whose
        // records are already gone.
        if (FormRecordHandle last = FormRecordFromRef(form->pages[0].last)) (*last)->next = 0;
    }
    for (int32_t page = slots - 1; page >= 0; --page) {
        FormRecordHandle first =
            FormRecordFromRef(RecordAs<FormHeaderRecord>(header)->pages[page].first);
        // The entry is emptied before its chain goes, so the table does not name disposed records.
        RecordAs<FormHeaderRecord>(header)->pages[page] = {0, 0};
        DisposeChain(first);
    }
    (*header)->next = 0;
    void* object = FromRef32((*header)->runtimeObject);
    (*header)->runtimeObject = 0;
    if (object) ShellFormObjects().ReleaseFrameworkObject(object);
    DisposeHandle(reinterpret_cast<Handle>(header));
}

} // namespace

bool IsLiveHandle(Handle h) {
    if (!h) return false;
    // Only the memory error this call leaves behind matters, so MemError must be read directly
    // after it.
    GetHandleSize(h);
    return MemError() == noErr;
}

int32_t FormHeaderPageSlots(FormRecordHandle header) {
    if (!header || !*header || (*header)->type != kFormHeaderRecordType) return 0;
    const int32_t size = GetHandleSize(reinterpret_cast<Handle>(header));
    if (size < kFormHeaderFixedSize) return 0;
    // A pageCount of 2 wants 3 entries, and a 186-byte handle holds (186 - 162) / 8 = 3. With 178
    // bytes only 2 fit, and the result is 2.
    const int32_t held = (size - kFormHeaderFixedSize) / int32_t(sizeof(FormPageEntry));
    const int32_t wanted = RecordAs<FormHeaderRecord>(header)->pageCount + 1;
    if (wanted <= 0) return 0;
    return wanted < held ? wanted : held;
}

ActiveObjectRecord* ActiveObjectRecordOf(FormRecordHandle record) {
    if (!record || !*record) return nullptr;
    // The size is tested before the type is read, so a block too short for the record is turned
    // away first. The fixed size includes the format's length byte.
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < kActiveObjectRecordFixedSize)
        return nullptr;
    if ((*record)->type != kActiveObjectRecordType) return nullptr;
    return RecordAs<ActiveObjectRecord>(record);
}

bool IsArrayDisplayKind(uint8_t displayKind) {
    switch (displayKind) {
    case 5:
    case 6:
    case 16:
    case 21:
    case 25:
    case 26:
        return true;
    default:
        return false;
    }
}

void DisposeFormRecords(FormRecordHandle* list, bool full) {
    if (!list || !*list) return;
    GrafPtr port = nullptr;
    GetPort(&port);
    // The caller's variable is cleared before anything goes, so code that runs during the disposal
    // does not find the old list there.
    FormRecordHandle first = *list;
    *list = nullptr;
    if ((*first)->type == kFormHeaderRecordType)
        DisposeHeader(first, full);
    else
        DisposeChain(first);
    // MemError tells the result of the latest memory call only; a failure earlier in the walk may
    // not show here.
    gLastError = MemError();
    SetPort(port);
}

void DisposeFormRecordList(FormRecordHandle* list) {
    DisposeFormRecords(list, true);
}

namespace {

class ShellFormVariableRecords final : public IFormVariableRecords {
public:
    uint8_t* VariableField(FormRecordHandle object) override {
        if (!object || (*object)->type != kActiveObjectRecordType) return nullptr;
        // The result points into a relocatable block, so it holds only until that block moves or
        // is disposed of.
        return RecordAs<ActiveObjectRecord>(object)->variableName;
    }
    bool IsArrayObject(FormRecordHandle object) override {
        return object && (*object)->type == kActiveObjectRecordType &&
               IsArrayDisplayKind(RecordAs<ActiveObjectRecord>(object)->displayKind);
    }
    int16_t ObjectType(FormRecordHandle object) override { return object ? (*object)->type : 0; }
    uint8_t DisplayKind(FormRecordHandle object) override {
        if (!object || (*object)->type != kActiveObjectRecordType) return 0;
        return RecordAs<ActiveObjectRecord>(object)->displayKind;
    }
    int16_t PageCount(FormRecordHandle form) override { return int16_t(FormHeaderPageSlots(form)); }
    FormRecordHandle FirstPageObject(FormRecordHandle form, int16_t page) override {
        // Anything that is not a form header has a page count of 0, so this test also turns it
        // away before the page table is read.
        if (page < 0 || page >= PageCount(form)) return nullptr;
        return FormRecordFromRef(RecordAs<FormHeaderRecord>(form)->pages[page].first);
    }
    FormRecordHandle NextObject(FormRecordHandle object) override {
        return object ? FormRecordFromRef((*object)->next) : nullptr;
    }
};

ShellFormVariableRecords gVariableRecords;

} // namespace

void InstallFormVariableRecords() {
    SetFormVariableRecords(&gVariableRecords);
}

void RemoveFormVariableRecords() {
    // Another provider may have been installed since; it is left in place.
    if (&FormVariableRecords() == &gVariableRecords) SetFormVariableRecords(nullptr);
}
