// What the tests of saving and deleting records share: a data file with one table and its
// indexes in the test's folder, a database cache, the access layer's table states and buffers
// installed for the engine, the alerts recorded, a text comparison whose names end in the
// wildcard "@", and a model of the records saved against which the indexes are checked.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../storage/CacheRegion.h"
#include "../storage/RecordTestSupport.h"
#include "../storage/StorageTestSupport.h"
#include "AccessTestSupport.h"
#include "access/AccessProcessState.h"
#include "storage/Indexes.h"
#include "toolbox/core/DateRecord.h"

namespace kzaccesstest {

// Alpha keys compare byte for byte; a name whose last character is "@" matches every name that
// begins with what stands before it.
class WildcardText final : public IIndexTextServices {
public:
    uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t mode) override;
    uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b) override;
};

// The values of one record of the indexed table.
struct Values {
    std::string alpha;
    double real = 0;
    DateRecord date = {1, 1, 2000};
    int32_t longValue = 0;
    int64_t int64 = 0;
    std::string text;
    int16_t integer = 0;
    // The alpha of each sub-record, in chain order.
    std::vector<std::string> subs;
};
// Entries of an index as "key/record", sorted.
using KeyList = std::vector<std::string>;

struct IndexedField {
    int32_t field;
    bool unique;
};

class SavingTest : public AccessTest {
protected:
    // The indexed table's fields: 1 alpha(20) unique, 2 real, 3 date, 4 long integer unique,
    // 5 64-bit integer, 6 text, 7 subtable (1 alpha(10), 2 integer), 8 integer; every field but
    // the text and the sub-records' integer indexed: index k on the k-th of fields 1 to 5 and
    // 8, index 7 on the sub-records' alpha.
    static constexpr int16_t kNameIndex = 1;
    static constexpr int16_t kLongIndex = 4;
    static constexpr int16_t kSubIndex = 7;

    void SetUp() override;
    void TearDown() override;
    // A data file with table 1 of the fields, index k (1-based) on indexed[k - 1]; the
    // subtable's fields for the table's subtable field, if any, with its indexes after.
    void Build(const std::vector<FieldSpec>& fields, int16_t fixed,
               const std::vector<IndexedField>& indexed, const std::vector<FieldSpec>& subFields,
               int16_t subFixed = 0, const std::vector<IndexedField>& subIndexed = {});
    void BuildIndexedTable();
    // Table 1: 1 long integer (index 1, unique), 2 alpha(10); table 2: 1 long integer (index 2)
    // related to table 1's field 1 by an automatic one-to-many relation with deletion control
    // and the given refuse flag, 2 alpha(10). The structure's deletion control is on.
    void BuildRelatedTables(bool refuse);
    // A new record of table t of the related tables (field 1 the value, field 2 the name);
    // `current` goes back to table 1.
    void SaveRow(int16_t t, int32_t value, const std::string& name);

    // The helpers below work on table `current`.
    Handle Descriptor() const { return current == 2 ? table2 : table; }
    TableRecordState* Record() const;
    Handle Buffer() const;
    int32_t CurrentNumber() const;
    void NewRecord();
    void Load(int32_t n);
    void Save();

    void SetAlpha(int32_t n, const std::string& s);
    void SetShort(int32_t n, int16_t v);
    void SetLong(int32_t n, int32_t v);
    void SetReal(int32_t n, double v);
    void SetDate(int32_t n, DateRecord v);
    void SetInt64(int32_t n, int64_t v);
    void SetText(int32_t n, const std::string& s);
    std::string Alpha(int32_t n) const;
    int16_t Short(int32_t n) const;
    int32_t Long(int32_t n) const;
    double Real(int32_t n) const;
    DateRecord Date(int32_t n) const;
    int64_t Int64(int32_t n) const;
    std::string Text(int32_t n) const;
    // Sub-records of the indexed table's field 7.
    std::vector<std::string> SubAlphas() const;
    void AppendSub(const std::string& alpha);
    void SetSubAlpha(size_t k, const std::string& alpha);
    // Moves sub-record k to the field's deleted chain.
    void DeleteSub(size_t k);

    // The indexed table's values: all of them, or those that differ from old.
    Values SampleValues(uint32_t seed) const;
    void Put(const Values& v);
    void PutChanges(const Values& old, const Values& v);
    void ExpectValues(const Values& v) const;
    // A new record of the values; on success the model holds it.
    void SaveNew(const Values& v);
    std::string UniqueName(std::mt19937& random);

    // The image of record n in the record image cache (after the 6-byte prefix); empty when
    // none is cached.
    kztest::Bytes CachedImage(int32_t n);
    // The image WriteRecordImage makes of a buffer, without touching the keys.
    kztest::Bytes ImageOf(Handle buffer);
    int32_t RecordCount() const;
    bool AlertSeen(int16_t item, OSErr err) const;

    // Flushes the cache, closes the files, the cache and the table states, and opens them again
    // with a fresh cache.
    void FlushAndReopen();

    // The shared tree of index i, or a private tree of the running transaction.
    KeyList IndexEntries(int16_t index);
    KeyList PrivateEntries(int16_t index, bool added);
    std::vector<KeyList> AllIndexEntries();
    // The entries a rebuild of every index of the indexed table from the records would hold.
    static std::vector<KeyList> ExpectedIndexEntries(const std::map<int32_t, Values>& records);
    // Every index of the indexed table against the model.
    void CheckIndexesAgainstModel();

    kzstoragetest::RecordingAlerts alerts;
    WildcardText text;
    std::unique_ptr<kzstoragetest::CacheRegion> region;
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
    ProcessTableStateArray* states = nullptr;
    Handle table = nullptr;
    Handle subtable = nullptr;
    Handle table2 = nullptr;
    int16_t tableCount = 1;
    // The segments of the data file Build makes.
    int32_t segmentCount = 1;
    // Indexes Build adds after those of the table's fields.
    std::vector<kzstoragetest::IndexSpec> extraIndexes;
    int16_t current = 1;
    int16_t indexCount = 0;
    std::map<int32_t, Values> model;
    int32_t names = 0;

private:
    void MakeStates();
    void DropStates();
};

} // namespace kzaccesstest
