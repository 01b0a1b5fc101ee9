/*
 * Reads, edits and checks table descriptors, which are big-endian byte blocks held in a Handle: a
 * header followed by equal-sized field descriptors numbered from 1. The accessors go through a few
 * bounds helpers, so a missing header or field number out of range yields a zero, null or
 * kUndefined result and turns a setter into a no-op. Subtable fields hold a 32-bit reference to
 * another descriptor, which makes the whole a tree. CheckTableDescriptor walks that tree and
 * reports the first broken rule, where the accessors quietly clamp or fall back.
 */
#include "storage/Tables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Both a null handle and one whose master pointer is null count as 0 bytes, which is what lets
// HasHeader and DescriptorFieldCount guard every later dereference.
int32_t SizeOf(Handle d) {
    return d && *d ? GetHandleSize(d) : 0;
}

// Dereferences without a test, so callers must first have established a nonzero size.
const uint8_t* Bytes(Handle d) {
    return reinterpret_cast<const uint8_t*>(*d);
}

// The field's descriptor bytes, or null outside the fields the handle holds.
const uint8_t* Field(Handle d, int32_t n) {
    // The count is already limited to whole descriptors inside the block, so this one test also
    // keeps the read in bounds. The returned pointer goes into the handle's block and must not be
    // kept across anything that may move or resize it.
    if (n < 1 || n > DescriptorFieldCount(d)) return nullptr;
    return Bytes(d) + FieldDescriptorOffset(n);
}

uint8_t* MutableField(Handle d, int32_t n) {
    return const_cast<uint8_t*>(Field(d, n));
}

bool HasHeader(Handle d) {
    return SizeOf(d) >= kTableDescriptorHeaderSize;
}

} // namespace

bool IsIndexableFieldType(FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
    case FieldType::kReal:
    case FieldType::kDate:
    case FieldType::kBoolean:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kIndexableNoData:
    case FieldType::kInteger64:
        return true;
    default:
        return false;
    }
}

// The three type tests nest: kIndexableNoData passes only IsIndexableFieldType, kInteger64 also
// passes this one but not IsComparableFieldType, and the remaining indexable types pass all three.
bool IsKeyedFieldType(FieldType type) {
    return type != FieldType::kIndexableNoData && IsIndexableFieldType(type);
}

bool IsComparableFieldType(FieldType type) {
    return IsKeyedFieldType(type) && type != FieldType::kInteger64;
}

// Bytes the field takes in the fixed data. A result of 0, as for kIndexableNoData or an unlisted
// type, makes CheckLevel skip its placement test.
int32_t FixedFieldSize(FieldType type, int32_t alphaLength) {
    switch (type) {
    case FieldType::kAlpha:
        return AlphaRoom(alphaLength < 0 ? 0 : alphaLength);
    case FieldType::kReal:
        return 10;
    case FieldType::kDate:
        return 6;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        return 2;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        return 4;
    case FieldType::kSubtable:
    case FieldType::kInteger64:
        return 8;
    default:
        return 0;
    }
}

// --- the header ---

int16_t DescriptorFieldCount(Handle d) {
    const int32_t size = SizeOf(d);
    if (size < kTableDescriptorHeaderSize) return 0;
    int32_t n = LoadS16BE(Bytes(d) + kTdFieldCount);
    if (n < 0) return 0;
    if (n > kMaxFieldCount) n = kMaxFieldCount;
    // Division drops a partly present last descriptor: a header that claims 10 fields in a block
    // with room for 7 and a half gives 7.
    const int32_t fits = (size - kTableDescriptorHeaderSize) / kFieldDescriptorSize;
    return static_cast<int16_t>(n < fits ? n : fits);
}

// Works on a flat copy of the bytes rather than a Handle, zeroing the display info reference and
// each subtable reference. These are handles squeezed into 32 bits, so they mean nothing outside
// the running process that set them.
void ClearStoredDescriptorReferences(uint8_t* bytes, int32_t length) {
    if (!bytes || length < kTableDescriptorHeaderSize) return;
    Store32BE(bytes + kTdDisplayInfoHandle, 0);
    int32_t n = LoadS16BE(bytes + kTdFieldCount);
    n = std::clamp<int32_t>(n, 0, kMaxFieldCount);
    for (int32_t f = 1; f <= n; ++f) {
        uint8_t* field = bytes + FieldDescriptorOffset(f);
        // A stored count larger than the buffer ends the loop here, before any byte of the field
        // is touched.
        if (FieldDescriptorOffset(f) + kFieldDescriptorSize > length) break;
        if (field[kFdType] == static_cast<uint8_t>(FieldType::kSubtable))
            Store32BE(field + kFdSubtable, 0);
    }
}

int16_t TableDisplayInfoId(Handle d) {
    return HasHeader(d) ? LoadS16BE(Bytes(d) + kTdDisplayInfoId) : 0;
}

int16_t DescriptorTableNumber(Handle d) {
    return HasHeader(d) ? LoadS16BE(Bytes(d) + kTdTableNumber) : 0;
}

void SetDescriptorTableNumber(Handle d, int16_t table) {
    if (HasHeader(d)) Store16BE(*d + kTdTableNumber, static_cast<uint16_t>(table));
}

bool DescriptorHasVariableData(Handle d) {
    return HasHeader(d) && Bytes(d)[kTdVariableData] != 0;
}

bool DescriptorHasSubtables(Handle d) {
    return HasHeader(d) && Bytes(d)[kTdHasSubtables] != 0;
}

Handle TableDisplayInfoHandle(Handle d) {
    return HasHeader(d) ? FromRef32As<char*>(LoadU32BE(Bytes(d) + kTdDisplayInfoHandle)) : nullptr;
}

// Overwrites the reference only; the handle stored before is not disposed, so its owner must still
// free it.
void SetTableDisplayInfoHandle(Handle d, Handle info) {
    if (HasHeader(d)) Store32BE(*d + kTdDisplayInfoHandle, ToRef32(info));
}

void GetTableBox(Handle d, int16_t box[4]) {
    for (int i = 0; i < 4; ++i)
        box[i] = HasHeader(d) ? LoadS16BE(Bytes(d) + kTdBox + 2 * i) : 0;
}

int16_t DescriptorFixedDataSize(Handle d) {
    return HasHeader(d) ? LoadS16BE(Bytes(d) + kTdFixedSize) : 0;
}

bool DescriptorLoadBeforeDelete(Handle d) {
    return HasHeader(d) && Bytes(d)[kTdLoadBeforeDelete] != 0;
}

bool DescriptorRefusesImageTests(Handle d) {
    return HasHeader(d) && Bytes(d)[kTdNoImageTests] != 0;
}

// --- the fields ---

void GetFieldName(Handle d, int32_t n, uint8_t* name) {
    std::memset(name, 0, 32);
    const uint8_t* f = Field(d, n);
    if (!f) return;
    uint8_t length = f[kFdName];
    // Clamping keeps a damaged length byte from driving the copy past the name; CheckLevel rejects
    // such a descriptor under F3 instead.
    if (length > kMaxFieldNameLength) length = kMaxFieldNameLength;
    name[0] = length;
    std::memcpy(name + 1, f + kFdName + 1, length);
}

FieldType GetFieldType(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    return f ? static_cast<FieldType>(f[kFdType]) : FieldType::kUndefined;
}

int16_t FieldAlphaLength(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    return f ? LoadS16BE(f + kFdAlphaLength) : 0;
}

int16_t FieldDataOffset(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    return f ? LoadS16BE(f + kFdDataOffset) : 0;
}

// Returns 0 both for no relation and for a subtable field, whose descriptor is read through the
// subtable accessors instead. The choice list, attribute and relation flag accessors make the same
// type split.
int16_t FieldRelatedTable(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable) return 0;
    return LoadS16BE(f + kFdRelatedTable);
}

int16_t FieldRelatedField(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable) return 0;
    return LoadS16BE(f + kFdRelatedField);
}

int16_t FieldChoiceListId(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable) return 0;
    return LoadS16BE(f + kFdChoiceList);
}

Handle SubtableDescriptor(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) != FieldType::kSubtable) return nullptr;
    return FromRef32As<char*>(LoadU32BE(f + kFdSubtable));
}

// Ignored unless the field already has the subtable type, so the type byte must be set before the
// reference. A previous subtable handle is replaced without being disposed.
void SetSubtableDescriptor(Handle d, int32_t n, Handle subtable) {
    uint8_t* f = MutableField(d, n);
    if (f && static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable)
        Store32BE(f + kFdSubtable, ToRef32(subtable));
}

int16_t SubtableDefinitionId(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) != FieldType::kSubtable) return 0;
    return LoadS16BE(f + kFdSubtableId);
}

bool SubtableHidden(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    return f && static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable &&
           f[kFdSubtableHidden] != 0;
}

int16_t FieldIndexNumber(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    return f ? LoadS16BE(f + kFdIndexNumber) : 0;
}

uint8_t FieldAttributes(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable) return 0;
    return f[kFdAttributes];
}

uint8_t FieldRelationFlags(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    if (!f || static_cast<FieldType>(f[kFdType]) == FieldType::kSubtable) return 0;
    return f[kFdRelationFlags];
}

void SetFieldIndexNumber(Handle d, int32_t n, int16_t index) {
    uint8_t* f = MutableField(d, n);
    if (f) Store16BE(f + kFdIndexNumber, uint16_t(index));
}

void SetFieldAttributes(Handle d, int32_t n, uint8_t attributes) {
    uint8_t* f = MutableField(d, n);
    if (f && static_cast<FieldType>(f[kFdType]) != FieldType::kSubtable)
        f[kFdAttributes] = attributes;
}

void SetFieldRelationFlags(Handle d, int32_t n, uint8_t flags) {
    uint8_t* f = MutableField(d, n);
    if (f && static_cast<FieldType>(f[kFdType]) != FieldType::kSubtable)
        f[kFdRelationFlags] = flags;
}

// The hidden state lives in two places: subtable fields have a byte of their own, while other
// types use the kFieldHidden bit of the attributes, which read as 0 for a subtable.
bool FieldHidden(Handle d, int32_t n) {
    if (GetFieldType(d, n) == FieldType::kSubtable) return SubtableHidden(d, n);
    return (FieldAttributes(d, n) & kFieldHidden) != 0;
}

uint16_t FieldFlags(Handle d, int32_t n) {
    const uint8_t* f = Field(d, n);
    return f ? LoadU16BE(f + kFdFieldFlags) : 0;
}

// Returns the depth, 0 when there is no relation, or -1 when the stored depth is out of range. The
// path is zeroed first, so all its entries are defined in each case.
int16_t FieldRelationPath(Handle d, int32_t n, int16_t path[kMaxRelationPathDepth]) {
    for (int i = 0; i < kMaxRelationPathDepth; ++i)
        path[i] = 0;
    if (FieldRelatedTable(d, n) == 0) return 0;
    // No null test is needed, because a nonzero related table has already shown that the field
    // exists.
    const uint8_t* f = Field(d, n);
    const int16_t depth = LoadS16BE(f + kFdRelationDepth);
    if (depth < 0 || depth > kMaxRelationPathDepth) return -1;
    for (int i = 0; i < depth; ++i)
        path[i] = LoadS16BE(f + kFdRelationPath + 2 * i);
    return depth;
}

// --- rules ---

namespace {

// Always returns false so that a check can record the rule and fail in one statement; found may be
// null when the caller wants only the verdict.
bool Broken(DescriptorRuleBreak* found, const char* rule, const std::string& where) {
    if (found) {
        found->fRule = rule;
        found->fWhere = where;
    }
    return false;
}

// Checks one descriptor and then, depth first, the subtables below it. path holds the handles from
// the root down to d, with d already on it.
bool CheckLevel(Handle d, std::vector<Handle>& path, const std::string& where,
                DescriptorRuleBreak* found) {
    const int32_t size = SizeOf(d);
    if (size < kTableDescriptorHeaderSize)
        return Broken(found, "F1", where + ": a header of " + std::to_string(size) + " bytes");
    const int32_t stored = LoadS16BE(Bytes(d) + kTdFieldCount);
    // Unlike DescriptorFieldCount, this refuses a bad count instead of clamping it. Once it
    // passes, the two counts agree, so Field cannot return null in the loop below.
    if (stored < 0 || stored > kMaxFieldCount ||
        int64_t{kTableDescriptorHeaderSize} + int64_t{stored} * kFieldDescriptorSize > size)
        return Broken(found, "F1",
                      where + ": " + std::to_string(stored) + " fields in " + std::to_string(size) +
                          " bytes");
    const int32_t fixed = DescriptorFixedDataSize(d);
    if (fixed < 0) return Broken(found, "F2", where + ": a fixed data size below 0");
    for (int32_t n = 1; n <= stored; ++n) {
        const std::string at = where + " field " + std::to_string(n);
        const uint8_t* f = Field(d, n);
        if (f[kFdName] > kMaxFieldNameLength) return Broken(found, "F3", at + ": a long name");
        const auto type = static_cast<FieldType>(f[kFdType]);
        const int32_t length = FixedFieldSize(type, LoadS16BE(f + kFdAlphaLength));
        const int32_t offset = LoadS16BE(f + kFdDataOffset);
        // The field must end within the fixed data: a kReal takes 10 bytes, so at offset 6 it fits
        // a fixed size of 16 (6 + 10 = 16), while at offset 7 it reaches 17 and breaks F2.
        if (length > 0 &&
            (offset < 0 || (type == FieldType::kAlpha && LoadS16BE(f + kFdAlphaLength) < 0) ||
             offset + length > fixed))
            return Broken(found, "F2", at + ": data outside the fixed data");
        if (type == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, n);
            // A null reference is accepted, and there is nothing below it to check.
            if (!sub) continue;
            // Only ancestors are compared, so this stops a cycle that would otherwise recurse
            // without end, while two sibling fields may share one subtable.
            for (Handle above : path)
                if (above == sub) return Broken(found, "F5", at + ": a subtable met twice");
            // The path includes the root, so at most kMaxSubtableDepth descriptors, root counted,
            // can lie on one chain.
            if (static_cast<int32_t>(path.size()) >= kMaxSubtableDepth)
                return Broken(found, "F5", at + ": subtables nested too deep");
            path.push_back(sub);
            if (!CheckLevel(sub, path, at, found)) return false;
            // Popping restores the path for the next sibling. The failing return above leaves it
            // unpopped, which does no harm because the whole check ends there.
            path.pop_back();
        } else if (LoadS16BE(f + kFdRelatedTable) != 0) {
            // The depth matters only when a related table is set, matching FieldRelationPath,
            // which reads it under the same condition and answers -1 for the values refused here.
            const int16_t depth = LoadS16BE(f + kFdRelationDepth);
            if (depth < 0 || depth > kMaxRelationPathDepth)
                return Broken(found, "F4",
                              at + ": a relation path of depth " + std::to_string(depth));
        }
    }
    return true;
}

} // namespace

bool CheckTableDescriptor(Handle d, DescriptorRuleBreak* found) {
    // Seeding the path with the root lets a subtable that refers back to it be caught as F5. A
    // null root fails as F1 with a header of 0 bytes.
    std::vector<Handle> path{d};
    return CheckLevel(d, path, "descriptor", found);
}
