/*
 * Finds form resources, builds them into chains of form records and joins in the objects of
 * inherited forms. LoadFormResource picks the resource source by process mode, then the parser by
 * the first bytes. The built form travels through gLastLoadedForm and the outcome through
 * gLastError, so callers must collect both before another load replaces them. With merging on,
 * LoadFormResource and MergeInheritedForm call each other up the chain of inheritance, sharing one
 * list of ids that stops cycles. The table helpers turn a form name into a list index and then
 * into a resource id.
 */
#include "forms/definitions/FormLoading.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "dbfiles/FormVariableNames.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/FormPageObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/LegacyFormRecords.h"
#include "forms/definitions/ProcessWindows.h"
#include "forms/definitions/RuntimeFormReader.h"
#include "forms/definitions/RuntimeRecords.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Byte offsets in a table descriptor: a 16-bit resource id at 4 and a 32-bit handle reference at
// 10.
constexpr int32_t kDescriptorFormsListIdAt = 4;
constexpr int32_t kDescriptorFormsListAt = 10;
constexpr uint32_t kFormTag = 0x464F524D;         // "FORM"
constexpr uint32_t kFormTagReversed = 0x4D524F46; // "MROF"

// Holds the form built by the latest load, or null when it failed. Replacing the value does not
// dispose of the earlier form, so whoever collects it must do that.
FormRecordHandle gLastLoadedForm = nullptr;

bool InApplicationResourcesMode() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

int32_t ListCount(Handle list) {
    const int32_t size = int32_t(GetHandleSize(list));
    if (size < kFormsListHeaderSize) return 0;
    // A stored count of 5 in a list with room for 3 entries gives 3, and a negative count gives 0.
    const int32_t stored = LoadS16BE(reinterpret_cast<const uint8_t*>(*list));
    // A count the list cannot hold is cut to the entries it holds.
    return std::clamp(stored, 0, (size - kFormsListHeaderSize) / kFormEntrySize);
}

// Indexes start at 1 and are not checked here; callers stay within ListCount. The pointer leads
// into the handle's block and is good just until that block moves or is purged.
const uint8_t* EntryAt(Handle list, int32_t index) {
    return reinterpret_cast<const uint8_t*>(*list) + kFormsListHeaderSize +
           kFormEntrySize * (index - 1);
}

// The entry's name as a length-byte string of at most 31 characters.
void EntryName(const uint8_t* entry, unsigned char* out) {
    const uint8_t n = entry[0] > kFormRecordNameMax ? kFormRecordNameMax : entry[0];
    out[0] = n;
    std::memcpy(out + 1, entry + 1, n);
}

// A legacy form: the page count N at 2, then the byte code of pages 1..N one after the other
// from 4. The header, or null with the error in *error.
FormRecordHandle BuildLegacyForm(Handle resource, int16_t* error) {
    const int32_t size = int32_t(GetHandleSize(resource));
    if (size < kLegacyFormHeaderSize) {
        *error = int16_t(kLegacyDataShort);
        return nullptr;
    }
    const int16_t pages = LoadS16BE(reinterpret_cast<const uint8_t*>(*resource) + 2);
    if (pages < 0) {
        *error = int16_t(kLegacyDataShort);
        return nullptr;
    }
    FormRecordHandle header = NewFormHeaderRecord();
    if (!header || !SetFormHeaderPageCount(header, pages)) {
        *error = gLastError != noErr ? gLastError : int16_t(memFullErr);
        if (header) DisposeFormRecordList(&header);
        return nullptr;
    }
    // Page 0 holds no objects from the legacy data; MergeInheritedForm puts inherited ones there.
    RecordAs<FormHeaderRecord>(header)->pages[0] = {0, 0};
    // One state serves all the pages. The legacy data has no page offsets, so each page starts at
    // the position where the previous one stopped.
    LegacyReadState state;
    state.resource = resource;
    state.position = kLegacyFormHeaderSize;
    for (int16_t page = 1; page <= pages && state.error == 0; ++page) {
        FormRecordHandle first = nullptr;
        FormRecordHandle last = nullptr;
        BuildLegacyObjects(&first, &last, false, &state);
        // What was built is the page's even when reading failed, so that it goes with the form.
        RecordAs<FormHeaderRecord>(header)->pages[page] = {FormRecordRef(first),
                                                           FormRecordRef(last)};
    }
    // Extras still pending after the last page were not taken over by an object, so they are
    // released here, on success and failure alike.
    if (state.pendingExtras) DisposeHandle(state.pendingExtras);
    if (state.error != 0) {
        *error = int16_t(state.error);
        DisposeFormRecordList(&header);
        return nullptr;
    }
    auto* h = RecordAs<FormHeaderRecord>(header);
    // Links the header to the first object of page 1, so a walk along next goes from the header
    // into that page.
    h->common.next = pages >= 1 ? h->pages[1].first : 0;
    return header;
}

FormRecordHandle NextOf(FormRecordHandle record) {
    return FormRecordFromRef((*record)->next);
}

// The inherited form's id: by name from the application's resources, or from table t's list.
int16_t InheritedFormId(const DataFileContext* db, int16_t table, const unsigned char* name,
                        bool applicationMode) {
    // In application mode the name alone decides and the table number is ignored, so an empty name
    // finds nothing.
    if (applicationMode) {
        if (name[0] == 0) return 0;
        Handle h = GetNamedResource(kFormResourceType, name);
        if (!h) return 0;
        short id = 0;
        ResType type = 0;
        Str255 resourceName = {0};
        GetResInfo(h, &id, &type, resourceName);
        return id;
    }
    if (!db || table < 1) return 0;
    Handle descriptor = TableDescriptorOf(*db, table);
    if (!descriptor) return 0;
    Handle list = GetTableFormsList(descriptor);
    if (!list) return 0;
    // The fallback index 0 makes an unknown name come out as id 0, the value for no form.
    return FormResourceIdAt(list, FindFormIndexInList(name, 0, list));
}

} // namespace

Handle GetTableFormsList(Handle descriptor) {
    // The reference occupies bytes 10 to 13, so a descriptor under 14 bytes is refused.
    if (!descriptor || GetHandleSize(descriptor) < kDescriptorFormsListAt + 4) return nullptr;
    const auto* d = reinterpret_cast<const uint8_t*>(*descriptor);
    // A stored reference takes precedence over the id. If its block has been purged it is loaded
    // again, and when that fails the result is null without trying the id.
    if (Handle list = HandleFromRef(LoadU32BE(d + kDescriptorFormsListAt))) {
        if (!*list) PseudoLoadResource(list);
        return *list ? list : nullptr;
    }
    Handle list =
        PseudoGetResource(kFieldDisplayInfoType, LoadS16BE(d + kDescriptorFormsListIdAt), true);
    return list && *list ? list : nullptr;
}

int16_t FormResourceIdAt(Handle list, int16_t index) {
    if (!list || index < 1 || index > ListCount(list)) return 0;
    return LoadS16BE(EntryAt(list, index) + kFormEntryIdAt);
}

// Returns a position in the list, not a resource id; FormResourceIdAt converts it. The first of
// several equal names wins, and a missing list gives the fallback as well.
int16_t FindFormIndexInList(const unsigned char* name, int16_t fallback, Handle list) {
    if (!list || !*list) return fallback;
    const int32_t count = ListCount(list);
    for (int32_t i = 1; i <= count; ++i) {
        unsigned char entryName[kFormRecordNameSize] = {0};
        EntryName(EntryAt(list, i), entryName);
        if (CompareNameStrings(name, entryName) == kCompareEqual) return int16_t(i);
    }
    return fallback;
}

int16_t FindFormByName(Handle descriptor, const unsigned char* name) {
    // An empty name is turned away before the search, so it cannot match an entry whose own name
    // is empty.
    if (!name || name[0] == 0) return 0;
    return FindFormIndexInList(name, 0, GetTableFormsList(descriptor));
}

FormRecordHandle GetLastLoadedForm() {
    return gLastLoadedForm;
}

// Returns the resource file the form came from in application mode and 0 otherwise, so 0 does not
// mean failure. An id of 0 loads nothing, sets gLastError to noErr and leaves no last loaded form.
int16_t LoadFormResource(const DataFileContext* db, int16_t id, FormIdList* loaded, bool merge) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    WindowRef window = GetProcessFrontWindow();
    if (!window) window = gHiddenMainWindow;
    // The form is built with a window's port current, if there is a window, and the caller's port
    // is put back afterwards.
    if (window) SetPort(GetWindowPort(window));
    const bool applicationMode = InApplicationResourcesMode();
    int16_t home = 0;
    int16_t error = noErr;
    FormRecordHandle header = nullptr;
    if (id != 0) {
        Handle resource = nullptr;
        if (applicationMode) {
            resource = GetResource(kFormResourceType, id);
            error = ResError();
            if (resource) home = HomeResFile(resource);
        } else {
            // From the structure's own file, whatever file is current.
            const int16_t current = PseudoCurResFile();
            if (CPseudoResFile* structure = GetPseudoStructureFile())
                PseudoUseResFile(structure->GetFileRef());
            resource = PseudoGetResource(kFormResourceType, id, true);
            // The error is picked up before the previous file is made current again, so that call
            // cannot replace it.
            error = gPseudoLastError;
            if (current > 0) PseudoUseResFile(current);
        }
        // A form that is not there is never a success.
        if (!resource && error == noErr) error = resNotFound;
        if (error == noErr && resource && *resource) {
            // The bytes pointer and the parsers work on the block in place, so it is locked and
            // kept from being purged, then returned to its earlier state.
            const SignedByte state = HGetState(resource);
            HLock(resource);
            HNoPurge(resource);
            const int32_t size = int32_t(GetHandleSize(resource));
            const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
            // Data under 4 bytes gets tag 0, which matches neither byte order of FORM, and can
            // still be tried as a legacy form by its first byte.
            const uint32_t tag = size >= 4 ? LoadU32BE(bytes) : 0;
            if (tag == kFormTag || tag == kFormTagReversed) {
                header = ParseFormDefinition(resource);
                error = header ? int16_t(noErr) : gLastError;
                // A parser that returns no form and leaves no error still counts as a failure.
                if (error == noErr && !header) error = kObjectNotMade;
            } else if (size >= 1 && bytes[0] == kLegacyFormMarker) {
                header = BuildLegacyForm(resource, &error);
            } else {
                error = kErrUnknownFormData;
            }
            if (error != noErr && header) {
                DisposeFormRecordList(&header);
                header = nullptr;
            }
            HSetState(resource, state);
        } else if (error == noErr) {
            error = resNotFound;
        }
    }
    gLastError = error;
    SetPort(savedPort);
    if (merge && header) {
        FormIdList own;
        FormIdList* list = loaded ? loaded : &own;
        // The form's own id is listed before its ancestors are loaded. If form 5 inherits 8 and 8
        // inherits 5, the list is 5, 8 when 5 comes up again, and the merge stops there.
        list->push_back(id);
        MergeInheritedForm(db, header, list);
        gLastError = error; // the merge never fails the load
    }
    if (header) {
        auto* h = RecordAs<FormHeaderRecord>(header);
        // A maximum below the minimum is raised to it: minimum 300 with maximum 200 becomes 300
        // and 300.
        if (h->maximumWidth < h->minimumWidth) h->maximumWidth = h->minimumWidth;
        if (h->maximumHeight < h->minimumHeight) h->maximumHeight = h->minimumHeight;
        if (error == noErr) CompileFormVariableNames(header);
    }
    // Set after the merge, because loading an inherited form overwrites this variable and the
    // merge then clears it.
    gLastLoadedForm = header;
    return home;
}

bool FormDefinitionReadable(const DataFileContext* db, int16_t id) {
    // The trial load changes both globals. They are saved here and put back at the end, so the
    // check does not disturb a form the caller has yet to collect.
    const int16_t lastError = gLastError;
    const FormRecordHandle lastLoaded = gLastLoadedForm;
    (void)LoadFormResource(db, id, nullptr, false);
    FormRecordHandle built = gLastLoadedForm;
    const bool readable = gLastError == noErr && built != nullptr;
    if (built) DisposeFormRecordList(&built);
    gLastLoadedForm = lastLoaded;
    gLastError = lastError;
    return readable;
}

void MergeInheritedForm(const DataFileContext* db, FormRecordHandle header, FormIdList* loaded) {
    if (!header || !*header || (*header)->type != kFormHeaderRecordType) return;
    const auto* h = RecordAs<FormHeaderRecord>(header);
    const int16_t table = h->inheritedTableNumber;
    unsigned char name[kFormRecordNameSize] = {0};
    // Table and name are copied out before the inherited form is loaded, since allocations during
    // that load may move the header's block. The header is dereferenced afresh further down for
    // the same reason.
    std::memcpy(name, h->inheritedFormName, kFormRecordNameSize);
    if (name[0] > kFormRecordNameMax) name[0] = kFormRecordNameMax;
    const bool applicationMode = InApplicationResourcesMode();
    const bool wanted = applicationMode ? (table > 0 || name[0] != 0) : (table > 0 && name[0] != 0);
    if (!wanted) return;
    FormIdList own;
    if (!loaded) loaded = &own;
    const int16_t id = InheritedFormId(db, table, name, applicationMode);
    // Ids already in the list are skipped, which ends cycles and also keeps a form from being
    // merged twice.
    if (id == 0 || std::find(loaded->begin(), loaded->end(), id) != loaded->end()) return;
    LoadFormResource(db, id, loaded, true);
    FormRecordHandle inherited = GetLastLoadedForm();
    // The inherited form now belongs to this function, which disposes of it below, so the global
    // must not go on pointing to it.
    gLastLoadedForm = nullptr;
    if (!inherited) return;
    FormRecordHandle first = GetFormPageObjects(inherited, 1);
    // The inherited form's header record is not an object of the page and stays behind.
    if (first && (*first)->type == kFormHeaderRecordType) first = NextOf(first);
    FormRecordHandle last = nullptr;
    for (FormRecordHandle r = first; r; r = NextOf(r)) {
        // Records that already carry a table number keep it, so an origin marked by a deeper merge
        // is not overwritten.
        if ((*r)->inheritedTable == 0) {
            (*r)->inheritedTable = table;
            (*r)->inheritedForm = id;
        }
        last = r;
    }
    {
        // The moved objects are cut loose from the inherited form first. Otherwise the disposal at
        // the end would free records that now belong to the receiving form.
        auto* ih = RecordAs<FormHeaderRecord>(inherited);
        const int32_t slots = FormHeaderPageSlots(inherited);
        for (int32_t page = 0; page < slots && page < 2; ++page)
            ih->pages[page] = {0, 0};
        ih->common.next = 0;
    }
    if (first) {
        auto* fh = RecordAs<FormHeaderRecord>(header);
        // Inherited objects go in front of those already on page 0, but behind a header record if
        // one leads the chain. With H, A on the page and X, Y inherited, the result is H, X, Y, A.
        FormPageEntry& page0 = fh->pages[0];
        FormRecordHandle oldFirst = FormRecordFromRef(page0.first);
        if (!oldFirst) {
            page0.first = FormRecordRef(first);
            page0.last = FormRecordRef(last);
        } else if ((*oldFirst)->type == kFormHeaderRecordType) {
            (*last)->next = (*oldFirst)->next;
            (*oldFirst)->next = FormRecordRef(first);
            // The page's last entry changes here just when the header record was alone; otherwise
            // the old last object still ends the chain.
            if (FormRecordFromRef(page0.last) == oldFirst) page0.last = FormRecordRef(last);
        } else {
            (*last)->next = page0.first;
            page0.first = FormRecordRef(first);
        }
    }
    // Frees what was not moved: the inherited header and the objects of its pages from 2 on.
    DisposeFormRecordList(&inherited);
}
