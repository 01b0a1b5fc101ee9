// Field values of a range of the current selection copied into arrays, over the sample: the walk
// that reads stored images in file order gives what the walk that loads every record gives,
// for every type it reads, over flat, reversed and bitmap selections and cut ranges; the types
// only a load gives; a field of another table; the current record parked and given back with
// its changes; the refusal without the right to read; memory failures while the arrays are
// resized; and the plug-in callback's operation over parameter records.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/SelectionToArrays.h"
#include "access/Selections.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "commands/CommandCall.h"
#include "commands/SelectionToVariables.h"
#include "dbfiles/DatabaseOpenState.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::PStr;

constexpr int16_t kCustomers = 1, kOrders = 2;
// Customers' fields.
constexpr int16_t kId = 1, kName = 2, kCity = 3, kNotes = 4, kPhoto = 5, kJoined = 6, kActive = 7,
                  kRating = 8, kVisits = 9, kSince = 10, kBig = 11, kFile = 13, kContacts = 14;
constexpr int16_t kOrderNumber = 1;
// Passed to the sample builder and used again for the expected values, so both follow it. The
// image walk test reaches selection position 30, so more than 30 of these records must be left
// undeleted. Record numbers are zero-based while the Sample functions take one-based indexes,
// which is why their callers add 1.
constexpr int32_t kRecords = 60;

// The table of the first target in a list has a second use: it picks the table state in which Walk
// turns read-ahead off.
struct Target {
    int16_t table;
    int16_t field; // 0: the record numbers
};

// The fields the image walk reads, and those only a load gives.
const std::vector<Target> kImageTargets = {
    {kCustomers, kId},     {kCustomers, kName},   {kCustomers, kCity},
    {kCustomers, kJoined}, {kCustomers, kActive}, {kCustomers, kRating},
    {kCustomers, kVisits}, {kCustomers, kSince},  {kCustomers, 0}};
// The test of the loaded types reads a0 to a3 by place as text, picture, 64-bit number and blob,
// so a new order here needs the same change there. In the same way the list above must keep its
// field 0 entry at the end, where arrays.back() looks for it.
const std::vector<Target> kLoadedTargets = {
    {kCustomers, kNotes}, {kCustomers, kPhoto}, {kCustomers, kBig}, {kCustomers, kFile}};

// Index 0 gives a0. Walk and the plug-in Run both bind the target at index i to this name, so a
// test finds a result by its place in the target list.
std::string VariableName(size_t i) {
    return "a" + std::to_string(i);
}

// The tests read the returned cell and leave it alone. SetVariable is the one caller that disposes
// of it, just before it overwrites the variable.
ValueCell GetVariable(const std::string& name) {
    ValueCell cell{};
    GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    return cell;
}

// The old value is disposed of before the new cell is stored. Callers hand their cell over and do
// not dispose of it afterwards.
void SetVariable(const std::string& name, const ValueCell& cell) {
    ValueCell old = GetVariable(name);
    DisposeValue(old);
    SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
}

// An array's kind, count and elements 1 to the count, texts and handles by their bytes.
std::string Dump(const ValueCell& cell) {
    // The kind number leads, so arrays with equal bytes but different kinds still give different
    // dumps.
    std::string out = std::to_string(int(cell.fType));
    // This relies on the numeric order of the kinds: what lies from kArrayReal to kArrayTime
    // counts as an array, except for the four kinds named here. Other cells dump as their kind
    // number alone, which is also how a cleared variable looks.
    if (cell.fType < K::kArrayReal || cell.fType > K::kArrayTime || cell.fType == K::kPointer ||
        cell.fType == K::kString || cell.fType == K::kInteger64 || cell.fType == K::kBlob)
        return out;
    const int32_t count = cell.uValue.fArray.fNbElements;
    Handle h = cell.uValue.fArray.fData;
    out += ":" + std::to_string(count) + ":";
    // An array without a data handle ends in "none", so it differs from an empty array that has
    // one.
    if (!h) return out + "none";
    const char* p = *h;
    const auto bytes = [&](int64_t at, int32_t n) { return std::string(p + at, size_t(n)); };
    // A null reference gives a dash and an empty handle gives nothing, so a comparison tells them
    // apart.
    const auto handleBytes = [](uint32_t ref) {
        Handle e = FromRef32As<char*>(ref);
        return e ? std::string(*e, size_t(GetHandleSize(e))) : std::string("-");
    };
    // Elements count from 1 and slot 0 is skipped, so the offsets below multiply by e itself and
    // not by e - 1.
    for (int32_t e = 1; e <= count; ++e) {
        out += "|";
        switch (cell.fType) {
        case K::kArrayString: {
            // The data starts with a two-byte slot width, and each slot is a length byte followed
            // by the text. With a width of 32, element 3 has its length at 2 + 3 * 32 = 98 and its
            // text from 99. Bytes after the text are left out, as they may differ between equal
            // strings.
            int16_t w = 0;
            std::memcpy(&w, p, 2);
            out += bytes(2 + int64_t(e) * w + 1, uint8_t(p[2 + int64_t(e) * w]));
            break;
        }
        case K::kArrayText: {
            uint32_t ref = 0;
            // Text entries take six bytes with the handle reference in the last four, so element 1
            // has its reference at bytes 8 to 11.
            std::memcpy(&ref, p + e * 6 + 2, 4);
            out += handleBytes(ref);
            break;
        }
        case K::kArrayPicture:
        case K::kArrayBlob: {
            uint32_t ref = 0;
            std::memcpy(&ref, p + e * 4, 4);
            out += handleBytes(ref);
            break;
        }
        case K::kArrayBoolean:
            // Booleans are packed eight to a byte, lowest bit first: element 10 is bit 2 of byte
            // 1.
            out += (p[e / 8] >> (e % 8)) & 1 ? "T" : "F";
            break;
        case K::kArrayReal:
        case K::kArrayInteger64:
            // Raw bytes are compared, so two reals match only when they are identical bit for bit,
            // with no rounding by a conversion to text.
            out += bytes(int64_t(e) * 8, 8);
            break;
        case K::kArrayDate:
            out += bytes(int64_t(e) * 6, 6);
            break;
        case K::kArrayInteger:
            out += bytes(int64_t(e) * 2, 2);
            break;
        default:
            // The remaining kinds are read as four-byte integers and written in decimal, the form
            // RecordNumbersDump builds for kArrayLongint.
            out += std::to_string(reinterpret_cast<const int32_t*>(p)[e]);
            break;
        }
    }
    return out;
}

// Stands in for the storage alerts and keeps what would have been reported, without the last
// argument. It must outlive its time as the installed service, so the test puts the previous
// service back before this object goes out of scope.
class RecordingAlerts : public IStorageAlertServices {
public:
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t table, int32_t) override {
        seen.push_back({context, err, table});
    }
    struct Seen {
        int16_t context;
        OSErr err;
        int16_t table;
    };
    std::vector<Seen> seen;
};

// Holds what the tests share: building the sample, shaping the selection, and running one range
// copy under chosen conditions with its results turned into strings that can be compared.
class SelectionArraysSampleTest : public kztest::SampleCommandTest {
protected:
    // Each test calls this before Opened, since the database has to exist in the folder first.
    void MakeSample() {
        kzsampletest::RunSample(folder.Path(), {"--records", std::to_string(kRecords)});
    }

    // Turns one-based sample indexes into zero-based record numbers in file order. If index 3 were
    // the first deleted one, the list would begin 0, 1, 3.
    static std::vector<int32_t> LiveRecords() {
        std::vector<int32_t> live;
        for (int32_t i = 1; i <= kRecords; ++i)
            if (!IsSampleRecordDeleted(i)) live.push_back(i - 1);
        return live;
    }

    // The flat selection of the table becomes these records.
    static void Select(DatabaseOpenState& state, int16_t t, const std::vector<int32_t>& records) {
        // Position p of the vector becomes position p of the selection, so a reversed vector gives
        // a reversed selection. The selection is resized before its positions are set, and the
        // size in the record state is filled in last. A failed ASSERT_EQ returns from this helper
        // alone; the calling test goes on.
        ResizeTableSelection(state.fData, t, int32_t(records.size()));
        for (size_t p = 0; p < records.size(); ++p)
            ASSERT_EQ(1, SetSelectedRecordNumber(int32_t(p), t, records[p]));
        GetCurrentTableState(t)->fRecord.fSelectionSize = int32_t(records.size());
    }

    // Variable i receives target i's values; a record-number target fills a cell of the
    // caller's, whose dump comes last. The image walk is refused with `loadOnly`.
    struct WalkResult {
        OSErr outcome = 0;
        // Targets that could not be added (only while allocations are made to fail).
        int refused = 0;
        // One dump per target, in the order of the targets.
        std::vector<std::string> arrays;
    };
    // The range f to l is zero-based and inclusive. With `keep` the current record is parked for
    // the walk and given back; `quiet` picks between setting the command error and raising an
    // alert; `underFaults` accepts targets that cannot be added. Variables are not cleared here,
    // so a refused walk shows what they held before.
    WalkResult Walk(DatabaseOpenState& state, const std::vector<Target>& targets, int32_t f,
                    int32_t l, bool loadOnly, bool keep = false, bool quiet = true,
                    bool underFaults = false) {
        ProcessTableState* s = GetCurrentTableState(targets[0].table);
        const uint8_t readAhead = s->fReadAheadAllowed;
        // Read-ahead is what lets the walk use stored images, so zero forces a load of each
        // record. The old value is put back at the end, or later walks in the same process would
        // load as well.
        if (loadOnly) s->fReadAheadAllowed = 0;
        WalkResult result;
        {
            // The block ends the list's life before the method returns. Its destructor gives a
            // parked record back, so callers see the current record restored. The list's default
            // table stays kCustomers even when the first target is a field of another table.
            ACVCritArray list(state.fData, kCustomers);
            // This comes before the targets, because parking happens as early as the first added
            // target, as the test of the kept record shows.
            list.SetKeepCurrentRecords(keep);
            for (size_t i = 0; i < targets.size(); ++i) {
                if (targets[i].field == 0) {
                    // A record-number target has no variable behind it. It starts as an undefined
                    // cell inside the list and is read back through GetTarget after the walk.
                    ShortValueCell cell{};
                    cell.fType = K::kUndefined;
                    EXPECT_TRUE(AddFieldTarget(list, cell, targets[i].table, 0));
                    continue;
                }
                AccessTargetVariable v;
                // The name is a Pascal string, length byte first, copied as a block of 32 bytes.
                // The temporary lives until the copy is done.
                std::memcpy(v.fName, PStr(VariableName(i)).buf, 32);
                FieldReference ref;
                ref.fTable = targets[i].table;
                ref.fField = targets[i].field;
                const int16_t added = AddVariableTarget(list, v, ref);
                if (!underFaults) {
                    EXPECT_EQ(0, added);
                }
                // A negative result means that the target was not taken. The loop goes on, so the
                // walk still runs with the targets that were.
                if (added < 0) ++result.refused;
            }
            result.outcome = SelectionRangeToArrays(list, f, l, quiet);
            for (size_t i = 0; i < targets.size(); ++i) {
                if (targets[i].field != 0) {
                    result.arrays.push_back(Dump(GetVariable(VariableName(i))));
                    continue;
                }
                ValueCell numbers{};
                // Index i in the list matches index i in `targets` as long as no target was
                // refused. The test that makes allocations fail has no record-number target, so it
                // does not depend on this.
                const TargetItem item = list.GetTarget(int32_t(i));
                // The short cell is copied over the front of a zeroed full cell, because Dump and
                // DisposeValue take a ValueCell. The array belongs to the caller by now and is
                // freed here once its dump is taken.
                std::memcpy(&numbers, &item.fCell, sizeof(ShortValueCell));
                result.arrays.push_back(Dump(numbers));
                DisposeValue(numbers);
            }
        }
        s->fReadAheadAllowed = readAhead;
        return result;
    }

    // Undefined values make sure that a matching dump comes from the latest walk and is not left
    // over from the one before.
    static void ClearVariables(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            ValueCell undefined{};
            undefined.fType = K::kUndefined;
            SetVariable(VariableName(i), undefined);
        }
    }
};

// The expected dump of the record numbers and the IDs of the records at positions f to l.
std::string RecordNumbersDump(const std::vector<int32_t>& selection, int32_t f, int32_t l) {
    // An empty range has l = f - 1, which gives a count of 0 and no elements. The text then ends
    // after the colon, so the walk must deliver an empty array with a data handle, not one that
    // dumps as "none".
    std::string out =
        std::to_string(int(K::kArrayLongint)) + ":" + std::to_string(std::max(0, l - f + 1)) + ":";
    for (int32_t p = f; p <= l; ++p)
        out += "|" + std::to_string(selection[size_t(p)]);
    return out;
}

// Each row is copied twice, once from images and once by loading, and the dumps must agree.
// Agreement alone would miss an error common to both, so the image result is also checked against
// the selection and the sample's own records.
TEST_F(SelectionArraysSampleTest, TheImageWalkGivesWhatTheLoadingWalkGives) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        // Here selection order runs against file order, so a walk that reads in file order has to
        // place each value by its selection position.
        std::vector<int32_t> reversed(live.rbegin(), live.rend());
        // Five records from the middle, so that a range can run past the end of a short selection.
        const std::vector<int32_t> five(live.begin() + 4, live.begin() + 9);
        struct Row {
            const char* what;
            int form; // 0 flat, 1 bitmap
            std::vector<int32_t> records;
            int32_t first, last, expected;
        };
        const int32_t n = int32_t(live.size());
        // `expected` is the element count after the range is cut to the selection. From 3 to 10
        // over five records leaves positions 3 and 4, so 2; from -4 to 2 leaves 0 to 2, so 3; a
        // last position below the first leaves none.
        const Row rows[] = {
            {"flat, whole", 0, live, 0, n - 1, n},
            {"reversed, whole", 0, reversed, 0, n - 1, n},
            {"reversed, middle", 0, reversed, 5, 20, 16},
            {"3 to 10 of 5", 0, five, 3, 10, 2},
            {"last before first", 0, live, 6, 2, 0},
            {"from before the start", 0, live, -4, 2, 3},
            {"bitmap, whole", 1, live, 0, n - 1, n},
            {"bitmap, middle", 1, live, 7, 30, 24},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.form == 1) {
                SelectAllRecords(state.fData, kCustomers);
                // Makes sure that the row really tests the bitmap form. The unary plus hands the
                // macro a plain value instead of the field itself, here and in the other checks.
                ASSERT_EQ(1, +GetCurrentTableState(kCustomers)->fBitmap);
            } else {
                Select(state, kCustomers, row.records);
            }
            UnloadCurrentRecord(state.fData, kCustomers);
            ClearVariables(kImageTargets.size());
            const WalkResult image = Walk(state, kImageTargets, row.first, row.last, false);
            // Without this a second walk that wrote nothing would still match the first one's
            // arrays.
            ClearVariables(kImageTargets.size());
            const WalkResult loaded = Walk(state, kImageTargets, row.first, row.last, true);
            ASSERT_EQ(0, image.outcome);
            ASSERT_EQ(0, loaded.outcome);
            EXPECT_EQ(image.arrays, loaded.arrays);
            // Rebuilds the cut range from the row. For -4 to 2 this gives f = 0 and l = 2; for 6
            // to 2 it gives f = 6 and l = 5, which is empty.
            const int32_t f = std::max(row.first, 0);
            const int32_t l = f + row.expected - 1;
            EXPECT_EQ(image.arrays.back(), RecordNumbersDump(row.records, f, l));
            // The IDs and names are the sample's.
            ValueCell ids = GetVariable(VariableName(0));
            ASSERT_EQ(ids.fType, K::kArrayLongint);
            ASSERT_EQ(int32_t(ids.uValue.fArray.fNbElements), row.expected);
            uint8_t name[256];
            for (int32_t e = 1; e <= row.expected; ++e) {
                // Element e stands at selection position f + e - 1. In the reversed middle row f
                // is 5, so element 1 is reversed[5].
                const SampleCustomer c =
                    SampleCustomerRecord(row.records[size_t(f + e - 1)] + 1, false);
                EXPECT_EQ(GetNumberArrayElement(ids, e), c.id) << e;
                GetStringArrayElement(GetVariable(VariableName(1)), e, name, 255);
                // Element text comes back with its length in byte 0. The sample's name is cut to
                // 40 characters, the most that the field's array is expected to hold.
                EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]),
                          c.name.substr(0, 40))
                    << e;
            }
        }
    });
}

// Read-ahead stays allowed here, so it is the types of the targets that bring about the loads.
TEST_F(SelectionArraysSampleTest, TextsPicturesBlobsAnd64BitNumbersComeFromTheLoadedRecords) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        std::vector<int32_t> reversed(live.rbegin(), live.rend());
        Select(state, kCustomers, reversed);
        UnloadCurrentRecord(state.fData, kCustomers);
        ClearVariables(kLoadedTargets.size());
        const int32_t before = GetCurrentTableState(kCustomers)->fRecord.fLoadCounter;
        const WalkResult r = Walk(state, kLoadedTargets, 2, 9, false);
        ASSERT_EQ(0, r.outcome);
        // Positions 2 to 9 are 8 records. The check is a lower bound, so further loads along the
        // way do no harm.
        EXPECT_GE(GetCurrentTableState(kCustomers)->fRecord.fLoadCounter - before, 8)
            << "each record loaded";
        const ValueCell notes = GetVariable(VariableName(0));
        ASSERT_EQ(notes.fType, K::kArrayText);
        ASSERT_EQ(int32_t(notes.uValue.fArray.fNbElements), 8);
        const ValueCell photos = GetVariable(VariableName(1));
        ASSERT_EQ(photos.fType, K::kArrayPicture);
        const ValueCell big = GetVariable(VariableName(2));
        ASSERT_EQ(big.fType, K::kArrayInteger64);
        const ValueCell files = GetVariable(VariableName(3));
        ASSERT_EQ(files.fType, K::kArrayBlob);
        for (int32_t e = 1; e <= 8; ++e) {
            // The range starts at position 2, so element 1 is reversed[2] and element 8 is
            // reversed[9].
            const SampleCustomer c = SampleCustomerRecord(reversed[size_t(2 + e - 1)] + 1, false);
            Handle text = NewHandle(0);
            // The test owns this handle: it is created empty, filled with the element's text and
            // disposed of below.
            ASSERT_TRUE(GetTextArrayElementAsHandle(notes, e, text));
            EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), c.notes) << e;
            DisposeHandle(text);
            uint32_t ref = 0;
            std::memcpy(&ref, *photos.uValue.fArray.fData + e * 4, 4);
            Handle photo = FromRef32As<char*>(ref);
            const size_t photoSize = photo ? size_t(GetHandleSize(photo)) : 0;
            // The stored picture may be longer than the sample's bytes, so only its beginning is
            // compared. For a record without a photo the empty() test comes first, and a null
            // handle is not followed.
            ASSERT_GE(photoSize, c.photo.size()) << e;
            EXPECT_TRUE(c.photo.empty() || std::memcmp(*photo, c.photo.data(), c.photo.size()) == 0)
                << e;
            std::memcpy(&ref, *files.uValue.fArray.fData + e * 4, 4);
            Handle file = FromRef32As<char*>(ref);
            // A null handle and an empty one both count as an empty file.
            EXPECT_EQ(file ? std::vector<uint8_t>(*file, *file + GetHandleSize(file))
                           : std::vector<uint8_t>{},
                      c.file)
                << e;
            // The 64-bit value is kept as two 32-bit words with the high word first. Words 1 and 2
            // make 4294967298.
            uint32_t words[2];
            std::memcpy(words, *big.uValue.fArray.fData + e * 8, 8);
            EXPECT_EQ((int64_t(words[0]) << 32) | words[1], c.big) << e;
        }
    });
}

// Orders is the table walked here, and the Customers field takes its value from whatever Customers
// record is current at each step.
TEST_F(SelectionArraysSampleTest, AFieldOfAnotherTableTakesTheLoadingWalk) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        // The Customers' current record is what the loads of Orders leave related to them.
        const std::vector<int32_t> customers = LiveRecords();
        LoadCurrentRecord(state.fData, customers[2], kCustomers, false, false);
        const int32_t customerId = SampleCustomerRecord(customers[2] + 1, false).id;
        SelectAllRecords(state.fData, kOrders);
        UnloadCurrentRecord(state.fData, kOrders);
        // Keeps the range within the selection if there are fewer than ten orders.
        const int32_t k =
            std::min<int32_t>(10, GetCurrentTableState(kOrders)->fRecord.fSelectionSize);
        ClearVariables(2);
        const int32_t before = GetCurrentTableState(kOrders)->fRecord.fLoadCounter;
        const WalkResult r =
            Walk(state, {{kOrders, kOrderNumber}, {kCustomers, kId}}, 0, k - 1, false);
        ASSERT_EQ(0, r.outcome);
        EXPECT_GE(GetCurrentTableState(kOrders)->fRecord.fLoadCounter - before, k)
            << "every order loaded, none read from its image";
        const ValueCell numbers = GetVariable(VariableName(0));
        const ValueCell ids = GetVariable(VariableName(1));
        ASSERT_EQ(int32_t(numbers.uValue.fArray.fNbElements), k);
        ASSERT_EQ(int32_t(ids.uValue.fArray.fNbElements), k);
        for (int32_t e = 1; e <= k; ++e) {
            const int32_t order = GetSelectedRecordNumber(e - 1, kOrders);
            EXPECT_EQ(GetNumberArrayElement(numbers, e),
                      SampleOrderRecord(order + 1, kRecords).number)
                << e;
            // The same customer is expected in all elements, because loading the orders leaves the
            // current Customers record alone.
            EXPECT_EQ(GetNumberArrayElement(ids, e), customerId) << e;
        }
    });
}

// Gives null when the table has no state or no loaded record, so a buffer reference is not
// followed after an unload.
Handle CurrentBuffer(int16_t t) {
    const ProcessTableState* state = GetCurrentTableState(t);
    return state && state->fRecord.fLoaded ? FromRef32As<char*>(state->fRecord.fBuffer) : nullptr;
}

// The edit exists only in the record buffer. Both walks must read past it to the stored data and
// then bring back that same buffer with its changed flag still set.
TEST_F(SelectionArraysSampleTest, KeptCurrentRecordComesBackWithItsChanges) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        for (bool loadOnly : {false, true}) {
            SCOPED_TRACE(loadOnly ? "loading walk" : "image walk");
            Select(state, kCustomers, live);
            LoadCurrentRecord(state.fData, live[3], kCustomers, false, false);
            // The literal is split because a hex escape takes in all hex digits that follow, and
            // the E and d of Edited are hex digits. The leading 6 is the Pascal length byte.
            const uint8_t edited[] = "\x06"
                                     "Edited";
            SetFieldValue(customers, CurrentBuffer(kCustomers), kName, edited);
            ProcessTableState* s = GetCurrentTableState(kCustomers);
            // A copy by value, so that the buffer reference from before the walk can be compared
            // with the one after it.
            const TableRecordState before = s->fRecord;
            ASSERT_EQ(1, +before.fChanged);
            ClearVariables(2);
            // Positions 0 to 9 include position 3, the edited record, which becomes element 4 of
            // the arrays.
            const WalkResult r =
                Walk(state, {{kCustomers, kName}, {kCustomers, kId}}, 0, 9, loadOnly, true);
            ASSERT_EQ(0, r.outcome);
            s = GetCurrentTableState(kCustomers);
            EXPECT_EQ(+s->fRecord.fCurrentRecord, live[3]);
            EXPECT_EQ(+s->fRecord.fBuffer, +before.fBuffer);
            EXPECT_EQ(+s->fRecord.fChanged, 1);
            EXPECT_EQ(+s->fRecord.fLoaded, 1);
            uint8_t name[256] = {0};
            GetFieldValue(customers, CurrentBuffer(kCustomers), kName, name);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Edited");
            // The array holds the stored name, not the edit.
            GetStringArrayElement(GetVariable(VariableName(0)), 4, name, 255);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]),
                      SampleCustomerRecord(live[3] + 1, false).name.substr(0, 40));
            // Drops the edited record before the next pass, which loads it afresh.
            UnloadCurrentRecord(state.fData, kCustomers);
        }
        // A list given up before its walk gives the parked record back too.
        LoadCurrentRecord(state.fData, live[5], kCustomers, false, false);
        const uint32_t buffer = GetCurrentTableState(kCustomers)->fRecord.fBuffer;
        {
            // No walk is run on this list. Leaving the block runs its destructor, and that alone
            // must restore the record.
            ACVCritArray list(state.fData, kCustomers);
            list.SetKeepCurrentRecords(true);
            AccessTargetVariable v;
            std::memcpy(v.fName, PStr("a0").buf, 32);
            FieldReference ref;
            ref.fTable = kCustomers;
            ref.fField = kId;
            ASSERT_EQ(0, AddVariableTarget(list, v, ref));
            // While the list lives, the table has no current record.
            EXPECT_EQ(GetCurrentRecordNumber(kCustomers), kNoCurrentRecord) << "parked";
        }
        EXPECT_EQ(GetCurrentRecordNumber(kCustomers), live[5]);
        EXPECT_EQ(+GetCurrentTableState(kCustomers)->fRecord.fBuffer, buffer);
        UnloadCurrentRecord(state.fData, kCustomers);
    });
}

// The refusal must come before a variable is touched, and it is reported in one of two ways: the
// command error for a quiet call, an alert for the other.
TEST_F(SelectionArraysSampleTest, WithoutTheRightToReadNoArrayChanges) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        Select(state, kCustomers, LiveRecords());
        // A known array in the target variable makes an unwanted clearing or resizing visible.
        ValueCell three{};
        ASSERT_TRUE(InitEmptyLongArray(three));
        for (int32_t v : {7, 8, 9})
            ASSERT_TRUE(AppendNumberArrayElement(three, v));
        SetVariable(VariableName(0), three);
        const std::string kept = Dump(GetVariable(VariableName(0)));
        // A user without a record of the password tables belongs to no group.
        VSecurityToken* designer = AccessProcessServices().CurrentProcessToken();
        ASSERT_NE(nullptr, designer);
        // The test takes its own reference so that the token stays alive while another one is
        // installed, and gives it up after putting the token back.
        designer->Retain();
        VSecurityToken* nobody = new VSecurityToken_Kz(77, gSecurityManager->GetProvider());
        ASSERT_TRUE(AccessProcessServices().InstallProcessToken(nobody, false));
        // The test drops its own reference once the token is installed and does not use the
        // pointer again.
        nobody->Release();
        RecordingAlerts alerts;
        IStorageAlertServices* previous = &StorageAlertServices();
        SetStorageAlertServices(&alerts);
        for (bool quiet : {true, false}) {
            SCOPED_TRACE(quiet ? "quiet" : "shown");
            *AccessProcessServices().CommandError() = 0;
            alerts.seen.clear();
            const WalkResult r = Walk(state, {{kCustomers, kId}}, 0, 5, false, false, quiet);
            EXPECT_EQ(r.outcome, kErrNoAccessRight);
            EXPECT_EQ(r.arrays[0], kept);
            if (quiet) {
                EXPECT_EQ(*AccessProcessServices().CommandError(), kErrNoAccessRight);
                EXPECT_TRUE(alerts.seen.empty());
            } else {
                // The count is asserted first, since the lines below index the first entry.
                ASSERT_EQ(alerts.seen.size(), 1u);
                EXPECT_EQ(alerts.seen[0].context, kAlertContextSelectionRead);
                EXPECT_EQ(alerts.seen[0].err, kErrNoAccessRight);
                EXPECT_EQ(alerts.seen[0].table, kCustomers);
            }
        }
        *AccessProcessServices().CommandError() = 0;
        SetStorageAlertServices(previous);
        ASSERT_TRUE(AccessProcessServices().InstallProcessToken(designer, false));
        designer->Release();
    });
}

// Repeats the same walk with the first allocation failing, then the second, and so on, so that
// each point of failure is tried. A walk that reports memFullErr must leave the variables and the
// memory in use as they were.
TEST_F(SelectionArraysSampleTest, AFailedResizeChangesNoVariable) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        Select(state, kCustomers, LiveRecords());
        UnloadCurrentRecord(state.fData, kCustomers);
        const std::vector<Target> targets = {
            {kCustomers, kId}, {kCustomers, kName}, {kCustomers, kNotes}, {kCustomers, kRating}};
        // The variables a0 to a3 get one-element arrays holding 40 to 43. This is repeated in each
        // round, because a walk that succeeds replaces them.
        const auto fill = [&] {
            for (size_t i = 0; i < targets.size(); ++i) {
                ValueCell cell{};
                ASSERT_TRUE(InitEmptyLongArray(cell));
                ASSERT_TRUE(AppendNumberArrayElement(cell, int32_t(i) + 40));
                SetVariable(VariableName(i), cell);
            }
        };
        fill();
        std::vector<std::string> kept;
        for (size_t i = 0; i < targets.size(); ++i)
            kept.push_back(Dump(GetVariable(VariableName(i))));
        int refused = 0;
        for (long nth = 1; nth < 5000; ++nth) {
            SCOPED_TRACE("allocation " + std::to_string(nth));
            fill();
            *AccessProcessServices().CommandError() = 0;
            // Taken after the refill and before the failure is armed, so the difference covers the
            // walk alone.
            const size_t arena = kzplat::ArenaBytesInUse();
            kzplat::FailStep(kzplat::StepKind::Allocation, nth);
            // Adding a target allocates too and may be the step that fails, hence the last
            // argument.
            const WalkResult r = Walk(state, targets, 0, 30, false, false, true, true);
            // The count is read before the failure is switched off with 0.
            const long steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            if (r.outcome == memFullErr) {
                ++refused;
                EXPECT_EQ(r.arrays, kept);
                EXPECT_EQ(*AccessProcessServices().CommandError(), memFullErr);
                EXPECT_EQ(kzplat::ArenaBytesInUse(), arena) << "the copies are released";
            } else {
                EXPECT_EQ(r.outcome, 0);
            }
            // Fewer allocations than `nth` means that the armed failure was not reached and all
            // points have been tried. If a whole walk takes 12, round 13 counts 12 and ends the
            // loop.
            if (steps < nth) break;
        }
        // Guards against a run in which no failure was ever reported, which would leave the checks
        // above unused.
        EXPECT_GT(refused, 0);
        *AccessProcessServices().CommandError() = 0;
    });
}

TEST_F(SelectionArraysSampleTest, ThePluginsCellsAreExportedWithTheirKindsCountsAndHandles) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        Select(state, kCustomers, live);
        ACVCritArray list(state.fData, kCustomers);
        ShortValueCell cell{};
        cell.fType = K::kUndefined;
        ASSERT_TRUE(AddFieldTarget(list, cell, 0, kRating));
        ASSERT_TRUE(AddFieldTarget(list, cell, kCustomers, 0));
        ASSERT_EQ(0, SelectionRangeToArrays(list, 1, 4, true));
        Handle exported = ExportTargetArrays(list);
        ASSERT_NE(nullptr, exported);
        // A two-byte count comes first, then ten bytes for each target: kind in 2, element count
        // in 4, data reference in 4. The second entry starts at 12, with its count at 14 and its
        // data at 18.
        ASSERT_EQ(GetHandleSize(exported), 2 + 2 * 10);
        const uint8_t* p = reinterpret_cast<uint8_t*>(*exported);
        int16_t count = 0;
        std::memcpy(&count, p, 2);
        EXPECT_EQ(count, 2);
        const K kinds[] = {K::kArrayReal, K::kArrayLongint};
        for (int32_t i = 0; i < 2; ++i) {
            const TargetItem item = list.GetTarget(i);
            int16_t kind = 0;
            int32_t elements = 0;
            uint32_t data = 0;
            std::memcpy(&kind, p + 2 + i * 10, 2);
            std::memcpy(&elements, p + 4 + i * 10, 4);
            std::memcpy(&data, p + 8 + i * 10, 4);
            EXPECT_EQ(kind, int16_t(kinds[i])) << i;
            EXPECT_EQ(elements, 4) << i;
            // The export carries the same references as the list's cells, not copies of the
            // arrays. Each array must therefore be freed once, which the two cells at the end do;
            // the exported handle is disposed of separately.
            EXPECT_EQ(data, item.fCell.uValue.fArray.fData.bits()) << i;
            EXPECT_EQ(+item.fTable, kCustomers) << "table 0 is the default table";
        }
        ValueCell ratings{}, numbers{};
        const TargetItem first = list.GetTarget(0), second = list.GetTarget(1);
        std::memcpy(&ratings, &first.fCell, sizeof(ShortValueCell));
        std::memcpy(&numbers, &second.fCell, sizeof(ShortValueCell));
        for (int32_t e = 1; e <= 4; ++e) {
            // The range starts at position 1, so element e is live[e].
            EXPECT_EQ(GetRealArrayElement(ratings, e),
                      SampleCustomerRecord(live[size_t(e)] + 1, false).rating);
            EXPECT_EQ(GetNumberArrayElement(numbers, e), live[size_t(e)]);
        }
        DisposeValue(ratings);
        DisposeValue(numbers);
        DisposeHandle(exported);
    });
}

// Selector 504: the request block of first position, count, main table and pairs; the answer
// handle of the arrays' kinds, counts and elements handles.
TEST_F(SelectionArraysSampleTest, Selector504LoadsTheWholeSelectionOrARangeWithRecordNumbers) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        Select(state, kCustomers, live);
        struct Row {
            int32_t first, count;
            int32_t loaded, from; // the elements and the selection position of element 1
        };
        const int32_t n = int32_t(live.size());
        // First positions count from 1 here, and 0 asks for the whole selection whatever the
        // count. First 2 with count 5 covers positions 1 to 5; first n - 1 with count 5 is cut to
        // the last two records, starting at position n - 2.
        for (const Row& row : {Row{0, 5, n, 0}, Row{2, 5, 5, 1}, Row{n - 1, 5, 2, n - 2}}) {
            SCOPED_TRACE(row.first);
            // Ten 16-bit words: two for the first position, two for the count, the main table, the
            // number of pairs, then a table and a field for each pair. The four zeros are
            // overwritten below with the row's 32-bit values.
            const int16_t request[] = {0, 0,          0,       0,          kCustomers,
                                       2, kCustomers, kRating, kCustomers, 0};
            Ptr block = NewPtrClear(sizeof request);
            std::memcpy(block, request, sizeof request);
            std::memcpy(block, &row.first, 4);
            std::memcpy(block + 4, &row.count, 4);
            EngineBlock call{};
            // The same field carries the request block in and the answer handle out, so the block
            // is disposed of through its own pointer after the call.
            call.fHandle = reinterpret_cast<PA_Handle>(block);
            DispatchExternCall(-504, &call);
            DisposePtr(block);
            ASSERT_EQ(+call.fError, 0);
            Handle answer = reinterpret_cast<Handle>(call.fHandle);
            ASSERT_NE(answer, nullptr);
            ASSERT_EQ(GetHandleSize(answer), 2 + 2 * 10);
            const uint8_t* p = reinterpret_cast<uint8_t*>(*answer);
            int16_t arrays = 0, kinds[2] = {0, 0};
            int32_t counts[2] = {0, 0};
            uint32_t data[2] = {0, 0};
            std::memcpy(&arrays, p, 2);
            EXPECT_EQ(arrays, 2);
            for (int i = 0; i < 2; ++i) {
                std::memcpy(&kinds[i], p + 2 + i * 10, 2);
                std::memcpy(&counts[i], p + 4 + i * 10, 4);
                std::memcpy(&data[i], p + 8 + i * 10, 4);
                EXPECT_EQ(counts[i], row.loaded) << i;
            }
            EXPECT_EQ(kinds[0], int16_t(K::kArrayReal));
            EXPECT_EQ(kinds[1], int16_t(K::kArrayLongint));
            // The caller owns the arrays: cells over the handles read and free them.
            ValueCell ratings{}, numbers{};
            ratings.fType = K::kArrayReal;
            ratings.uValue.fArray.fNbElements = counts[0];
            ratings.uValue.fArray.fData.setBits(data[0]);
            numbers.fType = K::kArrayLongint;
            numbers.uValue.fArray.fNbElements = counts[1];
            numbers.uValue.fArray.fData.setBits(data[1]);
            for (int32_t e = 1; e <= row.loaded; ++e) {
                // `from` is the position of element 1. In the last row element 2 is live[n - 1],
                // the end of the selection.
                const int32_t record = live[size_t(row.from + e - 1)];
                EXPECT_EQ(GetNumberArrayElement(numbers, e), record) << e;
                EXPECT_EQ(GetRealArrayElement(ratings, e),
                          SampleCustomerRecord(record + 1, false).rating)
                    << e;
            }
            DisposeValue(ratings);
            DisposeValue(numbers);
            DisposeHandle(answer);
        }
    });
}

// The plug-in callback's operation: the positions, then pairs of a field and a variable.
class SelectionToVariablesSampleTest : public SelectionArraysSampleTest {
protected:
    // The defaults describe a plain field of the table. A depth of 1 with a path entry names a
    // field inside a subtable.
    struct Pair {
        int16_t field;
        int16_t depth = 0;
        int16_t path = 0;
    };
    // Builds the call by hand: two number cells, then a field record and a variable record for
    // each pair, so two pairs make six parameters. In this class the name hides the inherited Run
    // that takes a method line.
    static void Run(int32_t first, int32_t last, const std::vector<Pair>& pairs) {
        std::vector<ValueCell> numbers(2);
        for (int i = 0; i < 2; ++i) {
            numbers[size_t(i)].fType = K::kLongint;
            numbers[size_t(i)].uValue.fLongint = i == 0 ? first : last;
        }
        std::vector<std::vector<uint8_t>> records;
        for (size_t i = 0; i < pairs.size(); ++i) {
            ParsedParameter field;
            field.kind = kParameterField;
            field.field.fTable = kCustomers;
            field.field.fField = pairs[i].field;
            field.field.fDepth = pairs[i].depth;
            field.field.fPath[0] = pairs[i].path;
            ParsedParameter variable;
            variable.kind = kParameterVariable;
            std::memcpy(variable.name, PStr(VariableName(i)).buf, sizeof variable.name);
            for (const ParsedParameter& p : {field, variable}) {
                records.emplace_back(kParameterRecordSize);
                MakeParameterRecord(p, records.back().data());
            }
        }
        // Pointers are collected only now, when neither vector will grow any more; adding records
        // later could leave the slots pointing at freed memory.
        std::vector<void*> slots = {&numbers[0], &numbers[1]};
        for (auto& r : records)
            slots.push_back(r.data());
        ValueCell result{};
        result.fType = K::kUndefined;
        CommandCall call{};
        call.result = &result;
        call.parameters = slots.data();
        call.parameterCount = int16_t(slots.size());
        // Cleared first, so that the value read after the call is the one this call set.
        gLanguageRuntimeError = 0;
        SelectionRangeToVariables(&call);
    }
};

TEST_F(SelectionToVariablesSampleTest, TheRangeIsOneBasedAndASubtablePairCopiesNothing) {
    MakeSample();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        std::vector<int32_t> reversed(live.rbegin(), live.rend());
        Select(state, kCustomers, reversed);
        // The current record lies outside the range copied below, so a walk that failed to park
        // and restore it would leave another one current.
        LoadCurrentRecord(state.fData, reversed[1], kCustomers, false, false);
        const uint32_t buffer = GetCurrentTableState(kCustomers)->fRecord.fBuffer;
        ClearVariables(2);
        Run(3, 7, {{kId}, {kCity}});
        EXPECT_EQ(gLanguageRuntimeError, 0);
        const ValueCell ids = GetVariable(VariableName(0));
        ASSERT_EQ(ids.fType, K::kArrayLongint);
        ASSERT_EQ(int32_t(ids.uValue.fArray.fNbElements), 5);
        uint8_t city[256];
        for (int32_t e = 1; e <= 5; ++e) {
            // One-based 3 to 7 are positions 2 to 6, so element 1 is reversed[2] and element 5 is
            // reversed[6].
            const SampleCustomer c = SampleCustomerRecord(reversed[size_t(e + 1)] + 1, false);
            EXPECT_EQ(GetNumberArrayElement(ids, e), c.id) << e;
            GetStringArrayElement(GetVariable(VariableName(1)), e, city, 255);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(city + 1), city[0]), c.city) << e;
        }
        EXPECT_EQ(GetCurrentRecordNumber(kCustomers), reversed[1]) << "the current record stays";
        EXPECT_EQ(+GetCurrentTableState(kCustomers)->fRecord.fBuffer, buffer);
        // Last below first: empty arrays.
        Run(6, 2, {{kId}});
        EXPECT_EQ(int32_t(GetVariable(VariableName(0)).uValue.fArray.fNbElements), 0);
        // A subtable field, or a field inside one, raises 2 and changes nothing.
        const std::string kept0 = Dump(GetVariable(VariableName(0)));
        const std::string kept1 = Dump(GetVariable(VariableName(1)));
        for (const Pair& bad : {Pair{kContacts}, Pair{kContacts, 1, 2}}) {
            // The valid ID pair comes first and would put four elements into a0, which is empty at
            // this point. An unchanged a0 shows that the bad pair stops the whole call and not
            // just its own copy.
            Run(1, 4, {{kId}, bad});
            EXPECT_EQ(gLanguageRuntimeError, kErrSubtableFieldPair);
            EXPECT_EQ(Dump(GetVariable(VariableName(0))), kept0);
            EXPECT_EQ(Dump(GetVariable(VariableName(1))), kept1);
        }
        gLanguageRuntimeError = 0;
        EXPECT_EQ(GetCurrentRecordNumber(kCustomers), reversed[1]);
        EXPECT_EQ(+GetCurrentTableState(kCustomers)->fRecord.fBuffer, buffer);
        UnloadCurrentRecord(state.fData, kCustomers);
    });
}

} // namespace
