/*
 * Keeps the damaged record numbers of each table in one map and offers it to the storage and
 * maintenance engines through two static service objects. Both forward to the free functions, so
 * the rules on what is noted and cleared stand in one place.
 */
#include "maintenance/window/DamageRegisters.h"

#include <algorithm>
#include <map>
#include <vector>

#include "dialogs/ErrorAlerts.h"
#include "maintenance/engine/MaintenanceServices.h"
#include "maintenance/window/ARepairCheckDial.h"
#include "storage/records/RecordServices.h"

namespace {

struct Register {
    std::vector<int32_t> records;
    // Grows on when records is full: 51 different numbers leave 50 stored and a count of 51.
    int32_t count = 0;
};

std::map<int32_t, Register> gRegisters;

void Note(int32_t table, int32_t record) {
    Register& r = gRegisters[table];
    const auto noted = std::min<size_t>(r.records.size(), kDamagedRecordCapacity);
    if (std::find(r.records.begin(), r.records.begin() + static_cast<std::ptrdiff_t>(noted),
                  record) != r.records.begin() + static_cast<std::ptrdiff_t>(noted))
        return;
    if (r.count < kDamagedRecordCapacity) r.records.push_back(record);
    ++r.count;
}

class DamageForStorage final : public IStorageDamageServices {
public:
    // The leading :: is needed: without it the method would call itself.
    void RegisterDamagedRecord(int32_t t, int32_t n) override { ::RegisterDamagedRecord(t, n); }
};

DamageForStorage gServices;

// The registers for the maintenance engine's checks.
class DamageForMaintenance final : public IMaintenanceWindowServices {
public:
    void RegisterDamagedIndex(int32_t index) override {
        // Checked before the narrowing, which would turn 65537 into index 1.
        if (index > 0 && index <= INT16_MAX) ::RegisterDamagedIndex(int16_t(index));
    }
    void ClearDamageRegisters(int32_t mask) override { ::ClearDamageRegisters(mask); }
    bool RunStructureCheckDialog(StructureCheckContext& context) override {
        ARepairCheckDial dialog(context);
        return dialog.Run();
    }
};

DamageForMaintenance gMaintenanceServices;

} // namespace

void RegisterDamagedRecord(int32_t table, int32_t record) {
    // Comes before the test for temporary records, so such a record of table 5 still sets the
    // marker though its number is not stored.
    if (table != 0) Note(0, 0);
    if (record >= kFirstTemporaryRecord) return;
    Note(table, record);
}

int32_t ReadDamagedRecords(int32_t table, int32_t* slots, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        slots[i] = -1;
    auto found = gRegisters.find(table);
    if (found == gRegisters.end()) return 0;
    const Register& r = found->second;
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(r.records.size()); ++i)
        slots[i] = r.records[static_cast<size_t>(i)];
    return r.count;
}

void ClearDamageRegisters(int32_t mask) {
    if (mask & kDamagedRecordsRegister) gRegisters.clear();
    if (mask & kDamagedIndexesRegister) ClearDamagedIndexes();
}

void InstallDamageRegisterServices() {
    SetStorageDamageServices(&gServices);
    SetMaintenanceWindowServices(&gMaintenanceServices);
}

void RemoveDamageRegisterServices() {
    // Services that someone else has installed since then stay in place.
    if (&StorageDamageServices() == &gServices) SetStorageDamageServices(nullptr);
    if (&MaintenanceWindowServices() == &gMaintenanceServices)
        SetMaintenanceWindowServices(nullptr);
    gRegisters.clear();
}
