// What the tests of descriptors and records share: stand-ins for the layers above the engine
// (a process's table states, the alerts, the damage register, the hierarchical lists, the
// structure writes), each installed for the life of the object, and descriptors made from the
// hand-written 'FIKz' fixtures.
#pragma once

#include <kzmac/MacTypes.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"

namespace kzstoragetest {

// One process's table states, with the parts the engine reads. Buffers it makes are empty
// buffers of the descriptor's field count and fixed data size (the access layer's own are
// tested with it). Reading and creating records are allowed unless refused.
class TableStates final : public IStorageAccessServices {
public:
    TableStates();
    ~TableStates();
    TableStates(const TableStates&) = delete;
    TableStates& operator=(const TableStates&) = delete;

    struct State {
        TableRecordState record;
        uint32_t fieldInfo = 0;
        TableSortCriteria sort;
        uint32_t trees[2] = {0, 0};
        int32_t temporaryRecords = 0;
    };
    // Makes the state of tables 1 to count of the database, each with its information block.
    void Make(const DataFileContext& db);
    State& Of(int16_t t) { return fStates[t]; }
    void Refuse(int16_t t) { fRefused.push_back(t); }
    void RefuseCreating(int16_t t) { fRefusedCreating.push_back(t); }
    void RefuseModifying(int16_t t) { fRefusedModifying.push_back(t); }

    bool CurrentTableState(int16_t t, StorageTableState* out) override;
    Handle NewRecordBuffer(Handle descriptor, const DataFileContext* resetSubtablesIn) override;
    bool MayReadTable(int16_t t) override;
    bool MayCreateRecords(int16_t t) override;
    bool MayModifyRecords(int16_t t) override;

private:
    std::map<int16_t, State> fStates;
    std::vector<int16_t> fRefused;
    std::vector<int16_t> fRefusedCreating;
    std::vector<int16_t> fRefusedModifying;
};

struct AlertSeen {
    std::string kind;
    int16_t context;
    OSErr err;
    int32_t table;
    int32_t record;
};

class RecordingAlerts final : public IStorageAlertServices {
public:
    RecordingAlerts() { SetStorageAlertServices(this); }
    ~RecordingAlerts() { SetStorageAlertServices(nullptr); }
    void ErrorAlertOS(int16_t context, OSErr err) override { Add("os", context, err, 0, -1); }
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t t, int32_t n) override {
        Add("database", context, err, t, n);
    }
    void ErrorAlertRecordAction(int16_t context, OSErr err, int16_t t, int32_t n) override {
        Add("record", context, err, t, n);
    }
    void ErrorAlertIndexPage(int16_t context, OSErr err, bool) override {
        Add("index page", context, err, 0, -1);
    }
    void ErrorAlertIndex(int16_t context, OSErr err, int16_t t, int32_t n) override {
        Add("index", context, err, t, n);
    }
    void Add(const char* kind, int16_t context, OSErr err, int32_t t, int32_t n) {
        seen.push_back(AlertSeen{kind, context, err, t, n});
        SetEngineError(err);
    }
    std::vector<AlertSeen> seen;
};

class RecordingDamage final : public IStorageDamageServices {
public:
    RecordingDamage() { SetStorageDamageServices(this); }
    ~RecordingDamage() { SetStorageDamageServices(nullptr); }
    void RegisterDamagedRecord(const DataFileContext*, int32_t t, int32_t n) override {
        noted.emplace_back(t, n);
    }
    std::vector<std::pair<int32_t, int32_t>> noted;
};

// Lists as trees of items in memory.
class RecordingLists final : public IStorageListServices {
public:
    RecordingLists() { SetStorageListServices(this); }
    ~RecordingLists() { SetStorageListServices(nullptr); }
    struct Item {
        int32_t parent;
        std::string text;
        int32_t reference;
        int16_t icon;
    };
    int32_t HListNew() override;
    int32_t HListAppendItem(int32_t list, int32_t parent, const uint8_t* text, int32_t reference,
                            int16_t icon) override;
    void HListDispose(int32_t list) override { lists.erase(list); }
    void HListSetIconColumnWidth(int32_t list, int16_t width) override { widths[list] = width; }
    bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height) override;
    // The items of a list as indented lines: "text" for the top level, "  text" one deeper.
    std::vector<std::string> Lines(int32_t list) const;

    std::map<int32_t, std::vector<std::pair<int32_t, Item>>> lists; // item id, item
    std::map<int32_t, int16_t> widths;
    int32_t next = 1;
    int32_t failAfter = -1; // items that succeed before every append fails
};

// The handles that live in the cache (master-pointer blocks, which the cache keeps once made, are
// not counted): a test compares it before and after to find a leak.
int32_t CacheHandleCount();

// A Memory Manager handle of a hand-written fixture of tests/fixtures/descriptors.
Handle DescriptorFixture(const std::string& name);
// The three fixture descriptors, big-endian, linked as the loader links them: the table's field
// 7 to subtable 1, subtable 1's field 2 to subtable 2.
struct FixtureDescriptors {
    FixtureDescriptors();
    ~FixtureDescriptors();
    Handle table = nullptr;
    Handle sub1 = nullptr;
    Handle sub2 = nullptr;
};

// A table list of count tables in the context, with the descriptors given (missing: null), and
// their names.
void GiveTables(DataFileContext& db, const std::vector<Handle>& descriptors,
                const std::vector<std::string>& names = {});
void DisposeTables(DataFileContext& db);

} // namespace kzstoragetest
