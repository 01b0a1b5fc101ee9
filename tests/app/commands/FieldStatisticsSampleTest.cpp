// The field statistics over the sample: the four statistics of a table field over the current
// selection by the field's index and record by record (a selection of a hundredth or less of the
// table, a field without index, one being built), which agree in and out of a transaction and
// take the current record's value from its buffer; the kinds of the result cells; sub-records
// of a subtable field; and what gives nothing or raises 3.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OperatorCells.h"
#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "access/TableContexts.h"
#include "commands/FieldStatistics.h"
#include "dbfiles/DatabaseOpenState.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/Transactions.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::RealCell;
using kztest::UndefinedCell;

constexpr int16_t kCustomers = 1;
// Customers' fields.
constexpr int16_t kId = 1, kRating = 8, kVisits = 9, kSince = 10, kBig = 11, kContacts = 14;
// The sample's records for these tests: enough that one record is less than a hundredth of
// the live ones.
constexpr int32_t kRecords = 200;

const char* const kStatistics[] = {"Field Sum", "Field Average", "Field Maximum", "Field Minimum"};

struct Figures {
    double sum = 0, average = 0, maximum = 0, minimum = 0;
};

// The four figures of the values (0 for all four over none).
Figures FiguresOf(const std::vector<double>& values) {
    Figures f;
    for (size_t i = 0; i < values.size(); ++i) {
        f.sum += values[i];
        f.maximum = i == 0 ? values[i] : std::max(f.maximum, values[i]);
        f.minimum = i == 0 ? values[i] : std::min(f.minimum, values[i]);
    }
    if (!values.empty()) f.average = f.sum / double(values.size());
    return f;
}

double FigureOf(const Figures& f, int k) {
    const double all[] = {f.sum, f.average, f.maximum, f.minimum};
    return all[k];
}

Handle CurrentBuffer(int16_t t) {
    const ProcessTableState* state = GetCurrentTableState(t);
    return state && state->fRecord.fLoaded ? FromRef32As<char*>(state->fRecord.fBuffer) : nullptr;
}

// Appends a field of the type to the descriptor in memory, as the structure editor appends
// one: its data after the fixed data, no index.
void AppendField(Handle d, const char* name, FieldType type) {
    const int16_t count = LoadS16BE(reinterpret_cast<uint8_t*>(*d) + kTdFieldCount);
    SetHandleSize(d, FieldDescriptorOffset(count + 2));
    ASSERT_EQ(noErr, MemError());
    uint8_t* p = reinterpret_cast<uint8_t*>(*d);
    uint8_t* f = p + FieldDescriptorOffset(count + 1);
    std::memset(f, 0, kFieldDescriptorSize);
    f[kFdName] = uint8_t(std::strlen(name));
    std::memcpy(f + kFdName + 1, name, std::strlen(name));
    f[kFdType] = uint8_t(type);
    const int16_t fixed = LoadS16BE(p + kTdFixedSize);
    Store16BE(f + kFdDataOffset, uint16_t(fixed));
    Store16BE(f + kFdIndexNumber, uint16_t(-1));
    Store16BE(p + kTdFixedSize, uint16_t(fixed + FixedFieldSize(type, 0)));
    Store16BE(p + kTdFieldCount, uint16_t(count + 1));
}

// Contacts' fields appended by the tests.
constexpr int16_t kScore = 3, kCount = 4, kAt = 5;

class FieldStatisticsSampleTest : public kztest::SampleCommandTest {
protected:
    void MakeSample() {
        kzsampletest::RunSample(folder.Path(), {"--records", std::to_string(kRecords)});
    }

    // The statistic k (0 sum to 3 minimum) of the field's text into an undefined cell; NaN
    // when the result is not a real.
    double Statistic(DatabaseOpenState& state, int k, const std::string& field) {
        const kztest::LineOutcome o =
            Run(state, std::string(kStatistics[k]) + "(" + field + ")", UndefinedCell());
        EXPECT_EQ(o.error, 0) << field;
        return o.result.fType == K::kReal ? double(o.result.uValue.fReal) : std::nan("");
    }

    void ExpectFigures(DatabaseOpenState& state, const std::string& field, const Figures& f,
                       const std::string& where) {
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(Statistic(state, k, field), FigureOf(f, k))
                << kStatistics[k] << " " << field << " " << where;
    }

    // The live record numbers of the sample's Customers (record n holds the sample's n + 1).
    static std::vector<int32_t> LiveRecords() {
        std::vector<int32_t> live;
        for (int32_t i = 1; i <= kRecords; ++i)
            if (!IsSampleRecordDeleted(i)) live.push_back(i - 1);
        return live;
    }

    // The selection of Customers becomes these records.
    static void Select(DatabaseOpenState& state, const std::vector<int32_t>& records) {
        ResizeTableSelection(state.fData, kCustomers, int32_t(records.size()));
        for (size_t p = 0; p < records.size(); ++p)
            ASSERT_EQ(1, SetSelectedRecordNumber(int32_t(p), kCustomers, records[p]));
        GetCurrentTableState(kCustomers)->fRecord.fSelectionSize = int32_t(records.size());
    }
};

// The ID of Customers' record n, with `changed` standing for the current record's.
double IdOf(int32_t n, int32_t current, double changed) {
    return n == current ? changed : double(SampleCustomerRecord(n + 1, false).id);
}

TEST_F(FieldStatisticsSampleTest, ByIndexAndBySelectionTheFourStatisticsAgree) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        const uint8_t indexed = FieldAttributes(customers, kId);
        ASSERT_TRUE(indexed & kFieldIndexed);
        const std::vector<int32_t> live = LiveRecords();
        ASSERT_EQ(CountTableRecords(state.fData, kCustomers), int32_t(live.size()));
        // Half of the records (a ratio of 0.5, the index route) and one of them (about 0.005,
        // record by record), the current record changed in its buffer and not saved.
        std::vector<int32_t> half, one = {live[7]};
        for (size_t i = 0; i < live.size(); i += 2)
            half.push_back(live[i]);
        for (const auto* records : {&half, &one}) {
            Select(state, *records);
            const int32_t current = (*records)[0];
            LoadCurrentRecord(state.fData, current, kCustomers, false, false);
            const int32_t changed = 900001;
            SetFieldValue(customers, CurrentBuffer(kCustomers), kId, &changed);
            std::vector<double> ids;
            for (int32_t n : *records)
                ids.push_back(IdOf(n, current, changed));
            const Figures expected = FiguresOf(ids);
            const std::string size = std::to_string(records->size()) + " records";
            ExpectFigures(state, "[Customers]ID", expected, size + ", indexed");
            // Without the index, and with the index being built, record by record.
            SetFieldAttributes(customers, kId, uint8_t(indexed & ~kFieldIndexed));
            ExpectFigures(state, "[Customers]ID", expected, size + ", no index");
            SetFieldAttributes(customers, kId, uint8_t(indexed | kFieldIndexBeingBuilt));
            ExpectFigures(state, "[Customers]ID", expected, size + ", index being built");
            SetFieldAttributes(customers, kId, indexed);
            UnloadCurrentRecord(state.fData, kCustomers);
        }
    });
}

TEST_F(FieldStatisticsSampleTest, InATransactionBothRoutesCountItsNewAndChangedRecords) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        const uint8_t indexed = FieldAttributes(customers, kId);
        std::vector<int32_t> live = LiveRecords();
        StartTransaction(state.fData, true, false);
        ASSERT_EQ(0, gLastError);
        // A changed record and a new one, saved in the transaction.
        LoadCurrentRecord(state.fData, live[1], kCustomers, false, false);
        const int32_t changed = 700001, added = 700002;
        SetFieldValue(customers, CurrentBuffer(kCustomers), kId, &changed);
        SaveCurrentRecord(state.fData, kCustomers, 0, false);
        LoadCurrentRecord(state.fData, kNewRecordNumber, kCustomers, false, false);
        SetFieldValue(customers, CurrentBuffer(kCustomers), kId, &added);
        SaveCurrentRecord(state.fData, kCustomers, 0, false);
        SelectAllRecords(state.fData, kCustomers);
        std::vector<double> ids;
        for (int32_t n : live)
            ids.push_back(n == live[1] ? changed : IdOf(n, -1, 0));
        ids.push_back(added);
        ASSERT_EQ(int32_t(ids.size()), GetCurrentTableState(kCustomers)->fRecord.fSelectionSize);
        const Figures expected = FiguresOf(ids);
        ExpectFigures(state, "[Customers]ID", expected, "indexed, in a transaction");
        SetFieldAttributes(customers, kId, uint8_t(indexed & ~kFieldIndexed));
        ExpectFigures(state, "[Customers]ID", expected, "no index, in a transaction");
        SetFieldAttributes(customers, kId, indexed);
        CancelTransaction(state.fData, false);
    });
}

TEST_F(FieldStatisticsSampleTest, EveryNumericTypeReadsRecordByRecordIntoTheCellsKinds) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        UnloadCurrentRecord(state.fData, kCustomers);
        std::vector<double> ratings, visits, since;
        for (int32_t n : LiveRecords()) {
            const SampleCustomer c = SampleCustomerRecord(n + 1, false);
            ratings.push_back(c.rating);
            visits.push_back(c.visits);
            since.push_back(c.since);
        }
        ExpectFigures(state, "[Customers]Rating", FiguresOf(ratings), "real");
        ExpectFigures(state, "[Customers]Visits", FiguresOf(visits), "integer");
        // A time field gives a time in an undefined cell and a real in a real cell.
        const Figures times = FiguresOf(since);
        const kztest::LineOutcome asTime =
            Run(state, "Field Sum([Customers]Since)", UndefinedCell());
        ASSERT_EQ(asTime.result.fType, K::kTime);
        const int32_t shown = asTime.result.uValue.fLongint;
        EXPECT_EQ(shown, int32_t(std::lround(times.sum)));
        const kztest::LineOutcome asReal = Run(state, "Field Sum([Customers]Since)", RealCell(0));
        ASSERT_EQ(asReal.result.fType, K::kReal);
        EXPECT_DOUBLE_EQ(double(asReal.result.uValue.fReal), times.sum);
        // A long cell is left as it is; an empty selection gives 0 for all four.
        ValueCell preset{};
        preset.fType = K::kLongint;
        preset.uValue.fLongint = 5;
        const kztest::LineOutcome asLong = Run(state, "Field Sum([Customers]Rating)", preset);
        ASSERT_EQ(asLong.result.fType, K::kLongint);
        EXPECT_EQ(int32_t(asLong.result.uValue.fLongint), 5);
        Select(state, {});
        ExpectFigures(state, "[Customers]Rating", Figures{}, "empty selection");
    });
}

TEST_F(FieldStatisticsSampleTest, WhatIsNotANumericFieldGivesNothingOrRaisesThree) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        const struct {
            std::string line;
            int16_t error;
        } rows[] = {
            {"Field Sum([Customers]Name)", 0},
            {"Field Maximum([Customers]Joined)", 0},
            {"Field Sum([Customers]Contacts'Phone)", 3},
            {"Field Variance([Customers]Contacts'Kind)", 3},
            {"Field Variance([Customers]Rating)", 0},
        };
        for (const auto& row : rows) {
            const kztest::LineOutcome o = Run(state, row.line, RealCell(-7));
            EXPECT_EQ(o.error, row.error) << row.line;
            ASSERT_EQ(o.result.fType, K::kReal) << row.line;
            EXPECT_EQ(double(o.result.uValue.fReal), -7) << row.line;
        }
    });
}

// A new Customers record whose Contacts hold sub-records with these scores, counts and times.
struct NewCustomerWithContacts {
    NewCustomerWithContacts(DatabaseOpenState& state, const std::vector<double>& scores) {
        LoadCurrentRecord(state.fData, kNewRecordNumber, kCustomers, false, false);
        Handle contacts = SubtableDescriptor(TableDescriptorOf(state.fData, kCustomers), kContacts);
        VDBTableContext* sub = MakeTableContext(&state.fData, contacts);
        EXPECT_NE(sub, nullptr);
        for (double v : scores) {
            if (!sub) break;
            EXPECT_EQ(1, sub->CreateRecord());
            const int32_t whole = int32_t(v);
            SetFieldValue(contacts, sub->CurrentRecordBuffer(), kScore, &v);
            SetFieldValue(contacts, sub->CurrentRecordBuffer(), kCount, &whole);
            SetFieldValue(contacts, sub->CurrentRecordBuffer(), kAt, &whole);
        }
        if (sub) sub->Release();
        db = &state.fData;
    }
    ~NewCustomerWithContacts() { UnloadCurrentRecord(*db, kCustomers); }
    DataFileContext* db = nullptr;
};

TEST_F(FieldStatisticsSampleTest, OverSubrecordsEachStatisticOfTheSubtablesField) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        Handle contacts = SubtableDescriptor(TableDescriptorOf(state.fData, kCustomers), kContacts);
        ASSERT_NO_FATAL_FAILURE(AppendField(contacts, "Score", FieldType::kReal));
        ASSERT_NO_FATAL_FAILURE(AppendField(contacts, "Count", FieldType::kLongInteger));
        ASSERT_NO_FATAL_FAILURE(AppendField(contacts, "At", FieldType::kTime));
        const double nan = std::nan("");
        struct Row {
            std::vector<double> scores;
            std::string line;
            double expected;
        };
        const Row rows[] = {
            {{}, "Field Sum([Customers]Contacts'Score)", 0},
            {{}, "Field Average([Customers]Contacts'Score)", 0},
            {{}, "Field Maximum([Customers]Contacts'Score)", kNoMaximum},
            {{}, "Field Minimum([Customers]Contacts'Count)", kNoMinimum},
            {{2, 4, 4, 4, 5, 5, 7, 9}, "Field Variance([Customers]Contacts'Score)", 32.0 / 7},
            {{2, 4, 4, 4, 5, 5, 7, 9},
             "Field Standard Deviation([Customers]Contacts'Count)",
             std::sqrt(32.0 / 7)},
            {{2, 4, 4, 4, 5, 5, 7, 9}, "Field Sum([Customers]Contacts'Score)", 40},
            {{2, 4, 4, 4, 5, 5, 7, 9}, "Field Average([Customers]Contacts'Count)", 5},
            {{2, 4, 4, 4, 5, 5, 7, 9}, "Field Maximum([Customers]Contacts'Score)", 9},
            {{2, 4, 4, 4, 5, 5, 7, 9}, "Field Minimum([Customers]Contacts'Score)", 2},
            {{1, 2, 3}, "Field Sum Of Squares([Customers]Contacts'Score)", 14},
            {{1, 2, 3}, "Field Sum Of Squares([Customers]Contacts'Count)", 14},
            {{6}, "Field Standard Deviation([Customers]Contacts'Score)", nan},
            {{6}, "Field Variance([Customers]Contacts'Count)", nan},
            {{}, "Field Variance([Customers]Contacts'Score)", nan},
        };
        for (const Row& row : rows) {
            NewCustomerWithContacts record(state, row.scores);
            const kztest::LineOutcome o = Run(state, row.line, UndefinedCell());
            EXPECT_EQ(o.error, 0) << row.line;
            ASSERT_EQ(o.result.fType, K::kReal) << row.line;
            const double got = o.result.uValue.fReal;
            if (std::isnan(row.expected))
                EXPECT_TRUE(std::isnan(got)) << row.line << " gave " << got;
            else
                EXPECT_DOUBLE_EQ(got, row.expected) << row.line;
        }
        // A time field gives a time into an undefined cell; 26 to 28 refuse it with 3.
        NewCustomerWithContacts record(state, {3600, 1800});
        const kztest::LineOutcome sum =
            Run(state, "Field Sum([Customers]Contacts'At)", UndefinedCell());
        ASSERT_EQ(sum.result.fType, K::kTime);
        EXPECT_EQ(int32_t(sum.result.uValue.fLongint), 5400);
        const kztest::LineOutcome spread =
            Run(state, "Field Variance([Customers]Contacts'At)", RealCell(-7));
        EXPECT_EQ(spread.error, 3);
        EXPECT_EQ(double(spread.result.uValue.fReal), -7);
    });
}

} // namespace
