/*
 * Builds editable chains of layout objects from stored form definitions, by two routes. Old
 * type-tagged records are walked recursively by ReadLegacyList, while chunked forms go through the
 * shared reader, which calls DesignReadSink back to allocate the pages, link each object and
 * attach value lists and methods to the object added last. Both routes give nameless objects a
 * default name from running counters: the legacy route uses the process-wide set, the sink the set
 * in its read state. Links run both ways, previous and next, within a page or legacy list. Pages
 * built by the chunk route are released with DisposeDesignPages.
 */
#include "forms/definitions/DesignReader.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <vector>

#include "dbfiles/PseudoResSwap.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/LayoutObject.h"

namespace {

// Item of string list 803 with the base name of each name counter; 0 for none.
int16_t BaseNameItem(int32_t counter) {
    switch (counter) {
    case 1:
        return 33;
    case 2:
        return 34;
    case 3:
        return 42;
    case 4:
        return 41;
    case 5:
        return 35;
    case 6:
        return 36;
    case 9:
        return 37;
    case 10:
        return 38;
    case 11:
        return 39;
    case 18:
        return 43;
    case 19:
        return 40;
    case 20:
        return 44;
    default:
        return 0;
    }
}

constexpr int32_t kLibraryPictureType = 21;
constexpr int32_t kPictureType = 10;

// A library picture is numbered together with plain pictures, because BaseNameItem has no base
// name for type 21.
int32_t NameCounterOf(const LayoutObject* object) {
    const int32_t type = object->GetRuntimeType();
    if (type == kLibraryPictureType) return kPictureType;
    return type;
}

// Digits are collected lowest first, then copied back in reverse. With limit 31, a 30-character
// name and value 12, the name is cut to 29 characters and ends up 31 long, closing with "12".
void AppendDecimal(uint8_t* name, int32_t value, int32_t limit) {
    char digits[16];
    int32_t n = 0;
    // Widening to 64 bits before negating keeps the lowest 32-bit value from overflowing.
    uint32_t v = uint32_t(value < 0 ? -int64_t(value) : value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 15);
    if (value < 0) digits[n++] = '-';
    // The number stays whole: the base is cut to make room for it.
    if (name[0] + n > limit) name[0] = uint8_t(limit > n ? limit - n : 0);
    while (n > 0 && name[0] < limit)
        name[++name[0]] = uint8_t(digits[--n]);
}

// Exact byte comparison of Pascal strings, so names that differ in case count as different.
bool SameName(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Whether an object other than `self` of the chain (groups entered) bears the name.
bool ChainHasName(LayoutObject* first, const LayoutObject* self, const uint8_t* name) {
    if (!first) return false;
    LayoutObjectIterator it(first, false, true, false);
    for (; it.current; it.Step())
        if (it.current != self && SameName(it.current->name, name)) return true;
    return false;
}

// The legacy record type's object, with the settings of its chunk kind.
LayoutObject* NewLegacyObject(int32_t type, LayoutObjectOwner* owner) {
    return NewLayoutObjectForChunk(LegacyRecordChunk(type), owner);
}

void DeleteChain(LayoutObject* first) {
    while (first) {
        // The link must be read before the delete, which takes the object holding it.
        LayoutObject* n = first->next;
        delete first;
        first = n;
    }
}

// Whether the field names a table and a field of the database.
bool FieldIsInDatabase(FieldObject* field, DesignHolder* holder) {
    // With no holder there is no database to check against, so the field is kept.
    if (!holder) return true;
    int16_t table = field->tableNumber;
    // Table 0 in a field stands for the form's own table.
    if (table == 0) table = holder->GetFormTableNumber();
    if (table < 1 || table > holder->GetDatabaseTableCount()) return false;
    Handle descriptor = holder->GetTableDescriptor(table);
    if (!descriptor || !*descriptor) return false;
    const Size size = GetHandleSize(descriptor);
    if (size < 2) return false;
    // The count is stored high byte first and assembled by hand, so the result does not depend on
    // the host's byte order: bytes 01 02 give 258. A count with its top bit set turns negative and
    // lets no field through.
    const int32_t count = int16_t(uint16_t(reinterpret_cast<const uint8_t*>(*descriptor)[0]) << 8 |
                                  reinterpret_cast<const uint8_t*>(*descriptor)[1]);
    return field->fieldNumber >= 1 && field->fieldNumber <= count;
}

// Reads one level of records, each a type byte, a skipped byte and the body. Failure is reported
// by a negative *remaining, not by the result: the objects linked before it are still returned and
// belong to the caller. *cursor and *remaining are shared by all levels, so a group's members are
// consumed before the outer list goes on.
LayoutObject* ReadLegacyList(const uint8_t** cursor, int32_t* remaining, DesignHolder* holder,
                             LayoutObject** lastOut, int32_t depth) {
    LayoutObject* first = nullptr;
    LayoutObject* last = nullptr;
    int32_t* counters = ProcessNameCounters();
    while (*remaining >= 0) {
        if (*remaining < 2) {
            *remaining = -1;
            break;
        }
        const int32_t type = (*cursor)[0];
        *cursor += 2;
        *remaining -= 2;
        // A type without a chunk kind, such as 0, ends this level. Its two bytes are already
        // consumed, so after a group's members the outer list resumes at the next record.
        if (LegacyRecordChunk(type) == 0) break;
        LayoutObject* object = NewLegacyObject(type, holder);
        if (!object) { // no memory
            *remaining = -1;
            break;
        }
        object->previous = last;
        const int32_t used = object->ReadLegacyRecord(*cursor, *remaining);
        if (used < 0) {
            delete object;
            *remaining = -1;
            break;
        }
        // Naming comes before the database check below, so a dropped field that got a default name
        // has used up its number and leaves a gap.
        AssignDefaultObjectName(type, object, counters);
        *cursor += used;
        *remaining -= used;
        // A group's members follow its record directly, as a list of their own.
        if (type == 18 && *remaining >= 0) {
            // Limits the recursion, so deeply nested data cannot exhaust the stack.
            if (depth >= kMaxLegacyGroupDepth) {
                delete object;
                *remaining = -1;
                break;
            }
            LayoutObject* membersLast = nullptr;
            LayoutObject* members =
                ReadLegacyList(cursor, remaining, holder, &membersLast, depth + 1);
            SetFirstMember(object, members);
            SetLastMember(object, membersLast);
            if (*remaining >= 0)
                for (LayoutObject* m = members; m; m = m->next)
                    m->parentGroup = object;
        }
        // A dropped field's bytes were already counted off, so reading goes on with the next
        // record and the chain keeps no trace of it.
        if (type == 1 && *remaining >= 0 &&
            !FieldIsInDatabase(static_cast<FieldObject*>(object), holder)) {
            if (holder) holder->NoteDroppedField();
            delete object;
            continue;
        }
        object->previous = last;
        object->next = nullptr;
        if (last)
            last->next = object;
        else
            first = object;
        last = object;
    }
    if (lastOut) *lastOut = last;
    return first;
}

// The form holder's sink of the shared reading: pages of chains, groups' members, value lists.
class DesignReadSink final : public FormReadSink {
public:
    DesignReadSink(FormReadState* state, DesignPages* pages, DesignHolder* holder)
        : fState(state), fPages(pages), fHolder(holder) {}

    int32_t BeginPages(int16_t lastPage) override {
        if (fPages->pages) return kIffMalformed; // a second 'PAG#'
        // Pages run from 0 to lastPage inclusive: lastPage 3 allocates four entries. Clearing them
        // gives every page an empty chain to start from.
        auto* table = static_cast<DesignPage*>(
            static_cast<void*>(NewPtrClear(Size(sizeof(DesignPage)) * (lastPage + 1))));
        if (!table) return kObjectNotMade;
        fPages->pages = table;
        fPages->count = lastPage;
        fCurrent = 0;
        return kIffOk;
    }
    int32_t EndPage() override {
        ++fCurrent;
        return kIffOk;
    }
    // Takes ownership of the object even on failure, when it is deleted here. A group member goes
    // into its group's chain and not into the page's.
    int32_t AddObject(LayoutObject* object, GroupObject* group) override {
        if (group) {
            object->parentGroup = group;
            AppendMember(group, object);
        } else {
            if (!fPages->pages || fCurrent > fPages->count) {
                delete object;
                return kIffMalformed;
            }
            DesignPage& p = fPages->pages[fCurrent];
            object->previous = p.last;
            object->next = nullptr;
            if (p.last)
                p.last->next = object;
            else
                p.first = object;
            p.last = object;
        }
        AssignDefaultObjectName(NameCounterOf(object), object, fState->nameCounters);
        fLast = object;
        return kIffOk;
    }
    // Owns the list from here on: it replaces the one the last variable held, or is disposed of
    // when the last object is no variable.
    int32_t AddValueList(Handle list) override {
        if (fLast && fLast->IsVariable()) {
            auto* v = static_cast<VarObject*>(fLast);
            if (v->valueList) DisposeHandle(v->valueList);
            v->valueList = list;
        } else {
            DisposeHandle(list);
        }
        return kIffOk;
    }
    bool KeepsObjects() const override { return true; }
    bool ReadsObjectSets() const override { return true; }
    int32_t ReadMethodChunk(FormReadState* state, IffContext* reader) override {
        const int32_t size = ChunkBytesLeft(reader);
        if (size < 0) return kIffMalformed;
        Handle method = NewHandle(size);
        // A null handle with no recorded error still returns memFullErr, so the failure cannot
        // pass for success.
        if (!method) return MemError() != noErr ? int32_t(MemError()) : int32_t(memFullErr);
        int32_t err = IffReadChunkBytes(reader, *method, size);
        if (err != kIffOk) {
            DisposeHandle(method);
            return err;
        }
        // The bytes must be in native order before the holder receives them.
        if (state->swapped) SwapResourceToNative(true, kMethodResourceType, size, *method);
        // The method becomes a new resource of the holder's file; the object read last takes
        // its id when it has object methods.
        const int16_t id = fHolder ? fHolder->AddMethodResource(method) : 0;
        // The handle stays this method's own across the holder's call and is released whether or
        // not an id came back.
        DisposeHandle(method);
        if (id != 0 && fLast && fLast->IsEditable())
            static_cast<EditableObject*>(fLast)->methodId = id;
        return kIffOk;
    }

private:
    FormReadState* fState;
    DesignPages* fPages;
    DesignHolder* fHolder;
    // The object added last, on a page or in a group; a value list or method read next attaches to
    // it.
    LayoutObject* fLast = nullptr;
    int32_t fCurrent = 0;
};

} // namespace

// Also serves as the validity test for legacy types: ReadLegacyList stops at the first type that
// gives 0.
int32_t LegacyRecordChunk(int32_t type) {
    switch (type) {
    case 1:
        return kChunkField;
    case 2:
        return kChunkRect;
    case 3:
        return kChunkRoundRect;
    case 4:
        return kChunkOval;
    case 5:
        return kChunkText;
    case 6:
        return kChunkLine;
    case 9:
        return kChunkVariable;
    case 10:
        return kChunkPicture;
    case 11:
        return kChunkSubform;
    case 18:
        return kChunkGroup;
    case 19:
        return kChunkMatrix;
    case 20:
        return kChunkGroupBox;
    default:
        return 0;
    }
}

// Restarts default numbering at 1 for the legacy route, whose counters otherwise carry on from one
// read to the next.
void ClearObjectNameCounters() {
    std::memset(ProcessNameCounters(), 0, kNameCountersSize);
}

// An object that already has a name keeps it and uses up no number. Otherwise the counter is
// raised first, so a cleared counter gives 1. A counter without a base name yields the bare
// number.
void AssignDefaultObjectName(int32_t nameCounter, LayoutObject* object, int32_t* counters) {
    if (!object || object->name[0] != 0) return;
    if (nameCounter < 0 || nameCounter >= kNameCounterCount) return;
    Str255 base = {0};
    const int16_t item = BaseNameItem(nameCounter);
    if (item != 0) GetIndString(base, kObjectNameList, item);
    const int32_t value = ++counters[nameCounter];
    uint8_t name[32] = {0};
    name[0] = uint8_t(base[0] > kMaxObjectNameLength ? kMaxObjectNameLength : base[0]);
    std::memcpy(name + 1, base + 1, name[0]);
    AppendDecimal(name, value, kMaxObjectNameLength);
    object->SetName(name);
}

// Control characters are dropped and the name is cut to the limit before any comparison. The
// object itself is left out of the search, so it may keep its present name. Without a holder
// nothing is compared and the cleaned name is set as it is.
void MakeUniqueObjectName(const uint8_t* name, LayoutObject* object, DesignHolder* holder) {
    uint8_t wanted[32] = {0};
    for (int32_t i = 1; i <= name[0] && wanted[0] < kMaxObjectNameLength; ++i)
        if (name[i] >= 32 && name[i] != 127) wanted[++wanted[0]] = name[i];
    int32_t counter = 0;
    for (;;) {
        bool taken = false;
        if (holder) {
            DesignPages pages = holder->Pages();
            for (int32_t p = 0; !taken && pages.pages && p <= pages.count; ++p)
                taken = ChainHasName(pages.pages[p].first, object, wanted);
            // The holder's current chain is searched separately from its page table.
            if (!taken) taken = ChainHasName(holder->CurrentFirst(), object, wanted);
        }
        if (!taken) break;
        // Old trailing digits go first, so numbers replace each other and do not pile up: if
        // "Box7" is taken, "Box1" is tried, then "Box2".
        while (wanted[0] > 0 && wanted[wanted[0]] >= '0' && wanted[wanted[0]] <= '9')
            --wanted[0];
        AppendDecimal(wanted, ++counter, kMaxObjectNameLength);
    }
    object->SetName(wanted);
}

LayoutObject* ReadLegacyDesignObjects(const uint8_t** cursor, int32_t* remaining,
                                      DesignHolder* holder, LayoutObject** last) {
    return ReadLegacyList(cursor, remaining, holder, last, 0);
}

// Whatever *pages held is overwritten without being released, so the caller must dispose of
// earlier pages first. On any failure the partly built pages are freed and *pages is left empty.
int32_t ReadFormDefinitionForDesign(Handle data, FormReadState* state, DesignHolder* holder,
                                    DesignPages* pages) {
    *pages = DesignPages{};
    DesignReadSink sink(state, pages, holder);
    state->runtime = false;
    state->owner = holder;
    state->sink = &sink;
    int32_t result = ReadFormDefinition(data, state);
    // The sink lives on this stack frame, so the state must not keep pointing to it after the
    // return.
    state->sink = nullptr;
    // A reading that was stopped counts as success, provided the page table was made.
    if (result == kIffStopped) result = kIffOk;
    if (result == kIffOk && !pages->pages) result = kIffMalformed;
    if (result != kIffOk) DisposeDesignPages(pages);
    return result;
}

int32_t ReadFormChunkForDesign(IffContext* context) {
    return ReadFormGroup(context);
}

// Resetting the structure at the end makes a second call do nothing. The table came from
// NewPtrClear, hence DisposePtr.
void DisposeDesignPages(DesignPages* pages) {
    if (pages->pages) {
        for (int32_t p = pages->count; p >= 0; --p)
            DeleteChain(pages->pages[p].first);
        DisposePtr(reinterpret_cast<Ptr>(pages->pages));
    }
    *pages = DesignPages{};
}
