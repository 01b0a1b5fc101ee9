// What the index tests share: a data file with one table and indexes in a temporary folder,
// a database cache, the alerts recorded, key values of every type, and a text comparison that
// is not the engine's byte comparison (letters compare without regard to case first).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CacheRegion.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"

namespace kzstoragetest {

struct RecordedAlert {
    const char* fKind;
    int16_t fContext;
    OSErr fErr;
    int16_t fIndex;
};

class RecordingIndexAlerts final : public IStorageAlertServices {
public:
    void ErrorAlertOS(int16_t context, OSErr err) override;
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t, int32_t) override;
    void ErrorAlertRecordAction(int16_t context, OSErr err, int16_t, int32_t) override;
    void ErrorAlertIndexPage(int16_t context, OSErr err, bool) override;
    int32_t CountOf(OSErr err) const;
    std::vector<RecordedAlert> fAlerts;
};

// Mode 0 orders by the letters without regard to case, then by the bytes; names are equal
// when they differ in case only.
class CaseFoldingText final : public IIndexTextServices {
public:
    uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t mode) override;
    uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b) override;
};
// The same order for the test's own model.
int CompareFolded(const std::string& a, const std::string& b);

IndexKeyValue LongKey(int32_t v);
IndexKeyValue IntegerKey(int16_t v);
IndexKeyValue TimeKey(int32_t v);
IndexKeyValue BooleanKey(int16_t v);
IndexKeyValue RealKey(double v);
IndexKeyValue DateKey(int16_t day, int16_t month, int16_t year);
IndexKeyValue Int64Key(int64_t v);
IndexKeyValue AlphaKey(const std::string& text);
std::string AlphaOf(const IndexKeyRecord& r);

class IndexFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A data file (native or the other byte order) with one table and one index per spec.
    void Make(const std::vector<IndexSpec>& specs, bool native = true);
    // Writes everything back, closes the files and the caches and opens the files again.
    void Reopen();
    IndexDescriptor* Descriptor(int16_t i = 1);
    bool Begin(int16_t i = 1);
    void End();
    // The entries of the current index's shared tree in order, checked against B1 to B6.
    std::vector<IndexKeyRecord> Entries(bool allowUnderfull = false);
    ::testing::AssertionResult TreeHolds(bool allowUnderfull = false);

    RecordingIndexAlerts alerts;
    CaseFoldingText text;
    std::unique_ptr<CacheRegion> region;
    std::unique_ptr<kztest::TempFolder> folder;
    std::vector<std::string> paths;
    OpenSegments open;
};

} // namespace kzstoragetest
