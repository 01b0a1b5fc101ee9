#include "access/CurrentRecords.h"

#include "access/AccessProcessState.h"
#include "storage/DataFileContext.h"
#include "storage/FieldInfo.h"
#include "storage/StorageProcessState.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"

int16_t gLastResolvedField = 0;

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

int32_t TableCount(const DataFileContext& db) {
    return TableListCount(db.fTableList);
}

Handle TableDescriptorOf(const DataFileContext& db, int32_t t) {
    const TableEntry* e = GetTableEntry(db.fTableList, t);
    return e ? Ref(e->fDescriptor) : nullptr;
}

// The table of the open database whose descriptor this is; 0 for none.
int16_t TableOfDescriptor(const DataFileContext& db, Handle descriptor) {
    for (int32_t t = 1; t <= TableCount(db); ++t)
        if (TableDescriptorOf(db, t) == descriptor) return static_cast<int16_t>(t);
    return 0;
}

// The current record buffer of table t when its state says loaded.
Handle LoadedBuffer(int16_t t) {
    const ProcessTableState* state = GetCurrentTableState(t);
    if (!state || !state->fRecord.fLoaded) return nullptr;
    return Ref(state->fRecord.fBuffer);
}

bool FindOwnerBelow(Handle d, Handle info, Handle s, int32_t depth, Handle* ownerInfo,
                    int32_t* field) {
    if (!d || !info || depth >= kMaxSubtableDepth) return false;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t n = 1; n <= count; ++n) {
        Handle sub = SubtableDescriptor(d, n);
        if (!sub) continue;
        if (sub == s) {
            *ownerInfo = info;
            *field = n;
            return true;
        }
        const FieldInfoEntry* e = GetFieldInfoEntry(info, n);
        if (e && FindOwnerBelow(sub, Ref(e->fSubtableInfo), s, depth + 1, ownerInfo, field))
            return true;
    }
    return false;
}

bool ContainsBelow(Handle table, Handle subtable, int32_t depth) {
    if (!table || depth >= kMaxSubtableDepth) return false;
    for (int32_t n = DescriptorFieldCount(table); n >= 1; --n) {
        Handle sub = SubtableDescriptor(table, n);
        if (!sub) continue;
        if (sub == subtable || ContainsBelow(sub, subtable, depth + 1)) return true;
    }
    return false;
}

int16_t Resolve(const FieldReference& r, Handle* descriptorOut, Handle* bufferOut, Handle context,
                bool withBuffer) {
    *descriptorOut = nullptr;
    if (bufferOut) *bufferOut = nullptr;
    gLastResolvedField = 0;
    if (r.fKind != kFieldReferenceKind || r.fDepth < 0 || r.fDepth > kMaxSubtableDepth) return 0;
    const DataFileContext* db = GetOpenDataFile();
    Handle d = nullptr;
    Handle b = nullptr;
    if (r.fTable != 0) {
        if (!db || r.fTable < 1 || r.fTable > TableCount(*db)) return 0;
        d = TableDescriptorOf(*db, r.fTable);
        if (withBuffer) {
            b = LoadedBuffer(r.fTable);
            if (!b) return 0;
        }
    } else {
        d = context;
        if (withBuffer) b = GetTableRecordBuffer(d);
    }
    if (!d) return 0;
    int16_t field = r.fField;
    for (int32_t level = 0; level < r.fDepth; ++level) {
        Handle sub =
            GetFieldType(d, field) == FieldType::kSubtable ? SubtableDescriptor(d, field) : nullptr;
        if (!sub) return 0;
        if (withBuffer) {
            const FieldInfoEntry* e =
                db && b ? GetFieldInfoEntry(GetTableFieldInfo(*db, d), field) : nullptr;
            b = e ? Ref(e->fCurrentSubrecord) : nullptr;
        }
        d = sub;
        field = r.fPath[level];
    }
    if (field < 1 || field > DescriptorFieldCount(d)) return 0;
    if (withBuffer && !b) return 0;
    *descriptorOut = d;
    if (bufferOut) *bufferOut = b;
    gLastResolvedField = field;
    return field;
}

} // namespace

Handle GetTableRecordBuffer(Handle descriptor) {
    const DataFileContext* db = GetOpenDataFile();
    if (!db || !descriptor) return nullptr;
    if (const int16_t t = TableOfDescriptor(*db, descriptor)) return LoadedBuffer(t);
    Handle info = nullptr;
    int32_t field = 0;
    if (!FindSubtableFieldOwner(descriptor, &info, &field)) return nullptr;
    const FieldInfoEntry* e = GetFieldInfoEntry(info, field);
    return e ? Ref(e->fCurrentSubrecord) : nullptr;
}

bool FindSubtableFieldOwner(Handle subtable, Handle* ownerInfo, int32_t* field) {
    const DataFileContext* db = GetOpenDataFile();
    if (!db || !subtable) return false;
    for (int32_t t = 1; t <= TableCount(*db); ++t) {
        Handle d = TableDescriptorOf(*db, t);
        if (d && FindOwnerBelow(d, GetTableFieldInfo(*db, d), subtable, 0, ownerInfo, field))
            return true;
    }
    return false;
}

int16_t ResolveFieldReference(const FieldReference& reference, Handle* descriptor, Handle* buffer,
                              Handle context) {
    return Resolve(reference, descriptor, buffer, context, true);
}

int16_t ResolveFieldDescriptor(const FieldReference& reference, Handle* descriptor,
                               Handle context) {
    return Resolve(reference, descriptor, nullptr, context, false);
}

bool TableContainsSubtable(Handle table, Handle subtable) {
    return subtable && ContainsBelow(table, subtable, 0);
}

Handle FindParentTableOfSubtable(Handle descriptor) {
    const DataFileContext* db = GetOpenDataFile();
    if (!db || !descriptor) return nullptr;
    if (TableOfDescriptor(*db, descriptor)) return descriptor;
    for (int32_t t = TableCount(*db); t >= 1; --t) {
        Handle d = TableDescriptorOf(*db, t);
        if (TableContainsSubtable(d, descriptor)) return d;
    }
    return nullptr;
}

int16_t TableHasOnlySubtableFields(int16_t t) {
    const DataFileContext* db = GetOpenDataFile();
    if (!db || t < 1 || t > TableCount(*db)) return 0;
    Handle d = TableDescriptorOf(*db, t);
    if (!d) return 0;
    for (int32_t n = 1; n <= DescriptorFieldCount(d); ++n)
        if (GetFieldType(d, n) != FieldType::kSubtable && !(FieldAttributes(d, n) & kFieldHidden))
            return 0;
    return 1;
}
