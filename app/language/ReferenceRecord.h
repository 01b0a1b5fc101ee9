// The reference record: how a variable, a field or a table that a method line names is
// described (ReferenceReading.h reads it from a line; a built-in command's reference parameter
// holds a copy of it). Its layout is fixed: commands and plug-ins read it byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "language/TokenFormat.h"

// Kinds of a reference record.
constexpr uint8_t kReferenceVariable = 9;
constexpr uint8_t kReferenceField = 3;
constexpr uint8_t kReferenceNone = 22;

// The element index that an index expression of -1 is recorded as (-1 is the whole variable).
constexpr int32_t kElementGivenAsMinusOne = -2;

// A field or table as a field token names it (field 0: the table), in host order.
struct FieldTarget {
    int16_t field = 0;
    int16_t table = -1; // -1: no field reached
    int16_t pathLength = 0;
    int16_t path[kMaxFieldPath] = {0};
};

#pragma pack(push, 2)
struct ReferenceRecord {
    uint8_t kind = kReferenceNone;
    uint8_t flag = 0; // 1 once handed to a command as a parameter
    // A variable's length-byte name, or a field's FieldTarget (ReferenceField).
    uint8_t target[kMaxTokenName + 1] = {0};
    int32_t element = -1;
    uint8_t scope = 1;
    uint8_t filler = 0;
    uint32_t owner = 0;
};
#pragma pack(pop)
static_assert(sizeof(FieldTarget) == 16 && sizeof(ReferenceRecord) == 44, "reference record");

// The field target of a record of kind 3, and the record made one (a path held to 5 steps).
inline FieldTarget ReferenceField(const ReferenceRecord& record) {
    FieldTarget field;
    std::memcpy(&field, record.target, sizeof field);
    field.pathLength = std::clamp<int16_t>(field.pathLength, 0, kMaxFieldPath);
    return field;
}
inline void SetReferenceField(ReferenceRecord* record, const FieldTarget& field) {
    FieldTarget held = field;
    held.pathLength = std::clamp<int16_t>(held.pathLength, 0, kMaxFieldPath);
    std::memset(record->target, 0, sizeof record->target);
    std::memcpy(record->target, &held, sizeof held);
    record->kind = kReferenceField;
}
