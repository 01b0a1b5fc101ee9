// What the selection and named-set tests share: a data file of two tables of 8000 record slots
// in a temporary folder, two processes with table states of both tables (the storage services'
// process number, process walk and transaction flag, the access services' named-set and
// named-selection chains and command errors),
// and the selections made in each form.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CacheRegion.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "access/AccessServices.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace kzaccesstest {

constexpr int32_t kSlots = 8000;

enum class Form { kFlat, kBitmap, kPaged };
const char* NameOf(Form f);

// The i-th record of the selections: records 0 to 63, then every other record from 65.
int32_t RecordAt(int32_t i);

// Whether the spill file of (table, process) exists in the temporary folder.
bool SpillFileExists(int16_t table, int16_t process);

// Two processes; the purge's walk over them visits the first, then the second. Each has its own
// named-set chains.
class TwoProcesses final : public IStorageProcessServices, public IAccessProcessServices {
public:
    int16_t CurrentProcessNumber() override { return current; }
    void ForEachLiveProcess(bool (*visit)(void*), void* context) override;
    uint32_t* NamedSetChains() override { return chains[current - 1]; }
    uint32_t* NamedSelectionChain() override { return &selectionChains[current - 1]; }
    int16_t* CommandError() override { return &commandErrors[current - 1]; }
    // Calls onSlice with the number of the call (0, 1, ...) when set.
    void YieldIfSliceUsed() override {
        if (onSlice) onSlice(slices);
        ++slices;
    }
    // Makes process n the running one.
    void Use(int16_t n);
    int16_t current = 1;
    ProcessTableStateArray* states[2] = {};
    uint32_t chains[2][2] = {};
    uint32_t selectionChains[2] = {};
    int16_t commandErrors[2] = {};
    std::function<void(int32_t)> onSlice;
    int32_t slices = 0;
};

class SelectionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The directory entry of table t: its slots and the head of its chain of free numbers.
    void SetSlots(int16_t t, int32_t slots, int32_t freeHead = kFreeChainEnd);
    ProcessTableState* State(int16_t t = 1) { return GetCurrentTableState(t); }
    // The selection of table t made in the form, of n entries RecordAt(0 .. n - 1).
    void Make(Form form, int32_t n, int16_t t = 1);
    // Every position from -1 to n + 1, against the model.
    void ExpectPositions(int32_t n, const std::string& label, int16_t t = 1);

    kzstoragetest::CacheRegion region{4 << 20};
    kztest::TempFolder folder{"selections"};
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
    TwoProcesses processes;
};

} // namespace kzaccesstest
