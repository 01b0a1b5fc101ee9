/*
 * Keeps table states and lists in ordinary maps and serves the engine's calls from them, and turns
 * fixtures into descriptors hung in a table list. GiveTables puts the descriptors in the list
 * first. TableStates::Make then reads them to build a state for each table, and CurrentTableState
 * hands the engine pointers into that state. The states own their buffers and trees, while the
 * descriptors stay with the caller, who disposes of them apart from DisposeTables.
 */
#include "RecordTestSupport.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/Records.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "toolbox/core/Ref32.h"

namespace kzstoragetest {

TableStates::TableStates() {
    SetStorageAccessServices(this);
}

TableStates::~TableStates() {
    // The services pointer is cleared before the states are freed, so it does not go on naming an
    // object whose contents are gone.
    SetStorageAccessServices(nullptr);
    for (auto& [t, state] : fStates) {
        FreeRecordBuffer(FromRef32As<char*>(state.record.fBuffer));
        DisposeTableFieldInfo(FromRef32As<char*>(state.fieldInfo));
        DisposeSortCriteria(&state.sort);
        DisposeTransactionTrees(state.trees);
    }
}

void TableStates::Make(const DataFileContext& db) {
    for (int16_t t = 1; t <= TableListCount(db.fTableList); ++t) {
        State& state = fStates[t];
        Handle d = FromRef32As<char*>(GetTableEntry(db.fTableList, t)->fDescriptor);
        // A second Make keeps the block a state already has, so it is not leaked. A table without
        // a descriptor still gets a state, with fieldInfo 0.
        if (d && !state.fieldInfo) state.fieldInfo = ToRef32(NewTableFieldInfo(d, nullptr));
    }
}

bool TableStates::CurrentTableState(int16_t t, StorageTableState* out) {
    *out = StorageTableState();
    // Uses find rather than operator[], so asking about an unknown table does not add a state for
    // it.
    auto found = fStates.find(t);
    if (found == fStates.end()) return false;
    // The pointers lead into a map node, which stays in place when other tables are added. What
    // the engine stores through them is what the destructor frees.
    out->fRecord = &found->second.record;
    out->fFieldInfo = &found->second.fieldInfo;
    out->fSort = &found->second.sort;
    out->fTransactionTrees = found->second.trees;
    out->fTemporaryRecords = reinterpret_cast<uint8_t*>(&found->second.temporaryRecords);
    return true;
}

Handle TableStates::NewRecordBuffer(Handle descriptor, const DataFileContext*) {
    return AllocateRecordBuffer(DescriptorFieldCount(descriptor),
                                DescriptorFixedDataSize(descriptor));
}

bool TableStates::MayReadTable(int16_t t) {
    for (int16_t refused : fRefused)
        if (refused == t) return false;
    return true;
}

bool TableStates::MayCreateRecords(int16_t t) {
    for (int16_t refused : fRefusedCreating)
        if (refused == t) return false;
    return true;
}

bool TableStates::MayModifyRecords(int16_t t) {
    for (int16_t refused : fRefusedModifying)
        if (refused == t) return false;
    return true;
}

int32_t RecordingLists::HListNew() {
    const int32_t list = next++;
    lists[list];
    return list;
}

int32_t RecordingLists::HListAppendItem(int32_t list, int32_t parent, const uint8_t* text,
                                        int32_t reference, int16_t icon) {
    if (failAfter == 0) return 0;
    // With failAfter 2, two appends pass and the count reaches 0, where it stays and refuses the
    // rest. A negative count is not touched.
    if (failAfter > 0) --failAfter;
    auto found = lists.find(list);
    if (found == lists.end()) return 0;
    const int32_t item = next++;
    // The text is a Pascal string: its length is in byte 0 and its characters start at byte 1.
    found->second.emplace_back(
        item, Item{parent, std::string(reinterpret_cast<const char*>(text + 1), text[0]), reference,
                   icon});
    return item;
}

bool RecordingLists::GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height) {
    *width = static_cast<int16_t>(16 + (id == 1157 ? 8 : 0));
    *height = 16;
    return true;
}

std::vector<std::string> RecordingLists::Lines(int32_t list) const {
    std::vector<std::string> out;
    auto found = lists.find(list);
    if (found == lists.end()) return out;
    std::map<int32_t, int> depth;
    for (const auto& [id, item] : found->second) {
        // Needs a parent to come before its children, as appending gives. Under a top-level item
        // of depth 0 a child gets depth 1 and two spaces.
        const int d = item.parent ? depth[item.parent] + 1 : 0;
        depth[id] = d;
        out.push_back(std::string(2 * d, ' ') + item.text);
    }
    return out;
}

int32_t CacheHandleCount() {
    CacheZoneCensus census;
    CacheZoneRuleBreak broken;
    CheckCacheZone(&broken, &census);
    return census.fHandles;
}

Handle DescriptorFixture(const std::string& name) {
    return kztest::NewHandleWith(kztest::FixtureHex("descriptors/" + name + ".hex"));
}

FixtureDescriptors::FixtureDescriptors() {
    table = DescriptorFixture("FIKz-table-be");
    sub1 = DescriptorFixture("FIKz-subtable1-be");
    sub2 = DescriptorFixture("FIKz-subtable2-be");
    SetSubtableDescriptor(table, 7, sub1);
    SetSubtableDescriptor(sub1, 2, sub2);
}

FixtureDescriptors::~FixtureDescriptors() {
    DisposeHandle(table);
    DisposeHandle(sub1);
    DisposeHandle(sub2);
}

void GiveTables(DataFileContext& db, const std::vector<Handle>& descriptors,
                const std::vector<std::string>& names) {
    // A list that is already there keeps its size, so it must have an entry for each descriptor
    // given.
    if (!db.fTableList) db.fTableList = NewTableList(static_cast<int32_t>(descriptors.size()));
    for (size_t i = 0; i < descriptors.size(); ++i)
        GetTableEntry(db.fTableList, static_cast<int32_t>(i + 1))->fDescriptor =
            ToRef32(descriptors[i]);
    if (!names.empty()) {
        db.fTableNames = NewHandleClear(static_cast<Size>(32 * names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            // Each name takes 32 bytes, a length byte and at most 31 characters, so the second
            // name starts at byte 32.
            uint8_t* p = reinterpret_cast<uint8_t*>(*db.fTableNames) + 32 * i;
            p[0] = static_cast<uint8_t>(names[i].size());
            std::memcpy(p + 1, names[i].data(), names[i].size());
        }
    }
}

void DisposeTables(DataFileContext& db) {
    if (db.fTableList) DisposeHandle(db.fTableList);
    if (db.fTableNames) DisposeHandle(db.fTableNames);
    db.fTableList = nullptr;
    db.fTableNames = nullptr;
}

} // namespace kzstoragetest
