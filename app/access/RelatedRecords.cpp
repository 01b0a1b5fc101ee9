#include "access/RelatedRecords.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <vector>

#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// Tables are numbered below this (the relation masks hold 256 bits).
constexpr int16_t kTableLimit = 256;

// The relation of field f of descriptor d when it leads straight to a field of a table of the
// database (no path through subtables), else false.
bool DirectRelation(const DataFileContext& db, Handle d, int16_t f, int16_t* table,
                    int16_t* field) {
    if (GetFieldType(d, f) == FieldType::kSubtable) return false;
    *table = FieldRelatedTable(d, f);
    *field = FieldRelatedField(d, f);
    if (*table < 1 || *table >= kTableLimit || *field < 1) return false;
    Handle target = TableDescriptorOf(db, *table);
    if (!target || *field > DescriptorFieldCount(target)) return false;
    int16_t path[kMaxRelationPathDepth];
    return FieldRelationPath(d, f, path) == 0;
}

// The records of table t's index of field f that hold the key, ascending and each once; empty
// when the field has no index or its keys are of another type.
std::vector<int32_t> RecordsHoldingKey(DataFileContext& db, int16_t t, int16_t f,
                                       const IndexKeyValue& key) {
    std::vector<int32_t> records;
    Handle d = TableDescriptorOf(db, t);
    const int16_t index = d ? FieldKeyIndex(d, f) : 0;
    if (!index || !BeginIndexAccess(db, index)) return records;
    if (gIndexProcessState.fKeyType == key.fType)
        ForEachRecordHoldingKey(
            db, key,
            [](int32_t r, void* c) { static_cast<std::vector<int32_t>*>(c)->push_back(r); },
            &records);
    EndIndexAccess(db);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

// Table t's selection becomes the records (each at its position, ascending), the first current;
// an empty list, or a selection that cannot hold them, leaves it empty with no current record.
void SelectRecords(DataFileContext& db, int16_t t, const std::vector<int32_t>& records) {
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state) return;
    UnloadCurrentRecord(db, t);
    ResizeTableSelection(db, t, 0);
    const auto count = static_cast<int32_t>(records.size());
    if (count > 0) ResizeTableSelection(db, t, count);
    bool stored = count > 0 && state->fRecord.fSelectionSize == count;
    for (int32_t i = 0; stored && i < count; ++i)
        stored = SetSelectedRecordNumber(i, t, records[static_cast<size_t>(i)]) == 1;
    if (!stored) ResizeTableSelection(db, t, 0);
    state->fRecord.fPosition = 0;
    LoadCurrentRecord(db, stored ? records.front() : -1, t, true, false);
}

// Marks a table related in this call; false when it already was.
bool FirstVisit(std::vector<bool>& visited, int16_t t) {
    if (visited[static_cast<size_t>(t)]) return false;
    visited[static_cast<size_t>(t)] = true;
    return true;
}

void RelateManyToOne(DataFileContext& db, int16_t t, std::vector<bool>& visited) {
    Handle d = TableDescriptorOf(db, t);
    const int16_t count = DescriptorFieldCount(d);
    for (int16_t f = 1; f <= count; ++f) {
        int16_t target = 0, targetField = 0;
        d = TableDescriptorOf(db, t);
        if (!DirectRelation(db, d, f, &target, &targetField) || target == t) continue;
        const ProcessTableState* state = GetCurrentTableState(t);
        Handle buffer =
            state && state->fRecord.fLoaded ? FromRef32As<char*>(state->fRecord.fBuffer) : nullptr;
        IndexKeyValue key{};
        if (!buffer || !FieldKeyValue(d, buffer, f, false, &key)) continue;
        if (!FirstVisit(visited, target)) continue;
        const std::vector<int32_t> found = RecordsHoldingKey(db, target, targetField, key);
        SelectRecords(db, target, found.empty() ? found : std::vector<int32_t>{found.front()});
    }
}

void RelateOneToMany(DataFileContext& db, int16_t t, std::vector<bool>& visited) {
    const int32_t tables = TableListCount(db.fTableList);
    for (int16_t u = 1; u <= tables && u < kTableLimit; ++u) {
        if (u == t) continue;
        Handle du = TableDescriptorOf(db, u);
        const int16_t count = DescriptorFieldCount(du);
        for (int16_t f = 1; f <= count; ++f) {
            int16_t target = 0, targetField = 0;
            du = TableDescriptorOf(db, u);
            if (!DirectRelation(db, du, f, &target, &targetField) || target != t) continue;
            const ProcessTableState* state = GetCurrentTableState(t);
            Handle buffer = state && state->fRecord.fLoaded
                                ? FromRef32As<char*>(state->fRecord.fBuffer)
                                : nullptr;
            IndexKeyValue key{};
            if (!buffer ||
                !FieldKeyValue(TableDescriptorOf(db, t), buffer, targetField, false, &key))
                continue;
            if (!FirstVisit(visited, u)) break;
            SelectRecords(db, u, RecordsHoldingKey(db, u, f, key));
            break;
        }
    }
}

} // namespace

void RelateCurrentRecord(DataFileContext& db, int16_t t, bool manyToOne, bool oneToMany) {
    if (t < 1 || t >= kTableLimit || !TableDescriptorOf(db, t)) return;
    const ProcessTableState* state = GetCurrentTableState(t);
    if (!state || !state->fRecord.fLoaded) return;
    std::vector<bool> visited(static_cast<size_t>(kTableLimit), false);
    visited[static_cast<size_t>(t)] = true;
    if (manyToOne) RelateManyToOne(db, t, visited);
    if (oneToMany) RelateOneToMany(db, t, visited);
}
