// A method made from text, stored in the sample's structure and run by name in the application's
// first process over the sample database kzsample made, the application started whole (headless,
// debug log on): the query engine first selects one customer's orders; the method counts and
// sums them, keeps the selection as a set, reads the current order, fills arrays, packs values
// into a BLOB, compresses it, writes it as a document, reads it back, expands it and shows an
// alert whose button the script presses. Every figure is compared with a direct read of the
// records through the access layer.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "SampleDatabase.h"
#include "StartupRuns.h"
#include "TempFolder.h"
#include "WholeRuns.h"
#include "access/QueryExecution.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzPressScript.h"
#include "forms/definitions/MethodResources.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/LanguageNames.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "language/MethodText.h"
#include "language/Modules.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/ShellMaintenance.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// The field numbers below count from 1 within this table. Field 3, Placed, has no constant because
// its value is never read here; only its name is checked.
constexpr int16_t kOrders = 2;
constexpr int16_t kOrderNumber = 1;
constexpr int16_t kOrderCustomer = 2;
constexpr int16_t kOrderTotal = 4;
// Serves twice: as the number of records the sample is made with and as the upper bound of the
// direct read, which tries the record numbers 0 to 11.
constexpr int32_t kRecords = 12;
constexpr int16_t kMethodId = 30001;
constexpr char kMethodName[] = "PackOrders";
constexpr char kDocumentName[] = "Packed.bin";

using Bytes = std::vector<uint8_t>;

// In field order, so the name at index i belongs to field i + 1. The test relies on this both for
// the names array and for the packed bytes.
const char* const kOrderFieldNames[] = {"Number", "Customer", "Placed", "Total"};

// The method's lines; the alert's text is looked for on standard error.
const char* const kMethodLines[] = {
    "Declare BLOB(packed)",
    "Declare BLOB(back)",
    "count:=Records In Table([Orders])",
    "sum:=Field Sum([Orders]Total)",
    "average:=Field Average([Orders]Total)",
    "minimum:=Field Minimum([Orders]Total)",
    "maximum:=Field Maximum([Orders]Total)",
    "Store Selection As Set([Orders];\"Ordered\")",
    "inSet:=Record In Set(\"Ordered\")",
    "number:=[Orders]Number",
    "total:=[Orders]Total",
    "Text Array(names;0)",
    "Long Array(numbers;0)",
    "Visible Fields([Orders];names;numbers)",
    "Real Array(figures;4)",
    "figures{1}:=sum",
    "figures{2}:=average",
    "figures{3}:=minimum",
    "figures{4}:=maximum",
    "round:=1",
    "While (round<=4)",
    "Long To BLOB(number;packed;1;*)",
    "Real To BLOB(total;packed;2;*)",
    "field:=1",
    "While (field<=4)",
    "Long To BLOB(numbers{field};packed;1;*)",
    "Real To BLOB(figures{field};packed;2;*)",
    "Text To BLOB(names{field};packed;0;*)",
    "field:=field+1",
    "End while",
    "round:=round+1",
    "End while",
    "Compress BLOB(packed)",
    "BLOB To Document(\"Packed.bin\";packed)",
    "Document To BLOB(\"Packed.bin\";back)",
    "Expand BLOB(back)",
    "Show Alert(\"Orders packed.\")",
};
// Must stay the same as the text in the last method line. The test expects it to be absent from
// standard error, so a different spelling here would let that check pass whatever happened.
constexpr char kAlertText[] = "Orders packed.";

// A direct read of the orders: every live record's number, customer and total.
struct Order {
    int32_t record = 0;
    int32_t number = 0, customer = 0;
    double total = 0;
};

// Walks the record numbers upward, so the result is in ascending record order, which the later
// comparison with the sorted selection needs. Each load replaces the process's current record of
// the table, so this has to run before the selection and its current record are set up.
std::vector<Order> ReadOrders(DatabaseOpenState& state) {
    std::vector<Order> orders;
    Handle d =
        static_cast<Handle>(FromRef32(GetTableEntry(state.fData.fTableList, kOrders)->fDescriptor));
    for (int32_t n = 0; n < kRecords; ++n) {
        // Both error cells are cleared for each record, since the test below wants both at zero
        // and an error left by one record would drop every later one.
        gLastError = noErr;
        gRecordLoadError = 0;
        LoadCurrentRecord(state.fData, n, kOrders, false, false);
        const ProcessTableState* table = GetCurrentTableState(kOrders);
        // A deleted record loads as a free number: an empty new record.
        if (gRecordLoadError == 0 && gLastError == noErr && table && table->fRecord.fLoaded &&
            !table->fRecord.fNewRecord) {
            Handle buffer = FromRef32As<char*>(table->fRecord.fBuffer);
            Order o;
            o.record = n;
            // The values are copied out into the order while the record is still loaded; the
            // unload that follows also runs for the records that were skipped.
            GetFieldValue(d, buffer, kOrderNumber, &o.number);
            GetFieldValue(d, buffer, kOrderCustomer, &o.customer);
            GetFieldValue(d, buffer, kOrderTotal, &o.total);
            orders.push_back(o);
        }
        UnloadCurrentRecord(state.fData, kOrders);
    }
    gLastError = noErr;
    return orders;
}

// The process's selection of orders whose customer is the one given, by the query engine, its
// first record made current as a query command leaves it; the selection's record numbers.
std::vector<int32_t> SelectOrdersOf(DatabaseOpenState& state, int32_t customer) {
    // A query of a single line, customer equal to the given number. The blocks start zeroed, so
    // whatever is not set below stays zero.
    Handle lines = NewHandleClear(sizeof(QueryLine));
    Handle paths = NewHandleClear(sizeof(QueryLinePath));
    // A pointer into a relocatable block: it is used only to fill the line, before the query
    // engine gets a chance to move or replace the handle.
    auto* line = reinterpret_cast<QueryLine*>(*lines);
    line->fField = kOrderCustomer;
    line->fComparison = 1; // equal
    line->fValueType = uint8_t(FieldType::kLongInteger);
    line->fValue.fLong = customer;
    int16_t count = 1;
    RunQuery(state.fData, kOrders, false, &lines, &paths, &count, true, false);
    // The engine received the addresses of both handles, so each is looked at again and disposed
    // of only if it is still there.
    if (lines) DisposeHandle(lines);
    if (paths) DisposeHandle(paths);
    std::vector<int32_t> selected;
    const ProcessTableState* table = GetCurrentTableState(kOrders);
    for (int32_t p = 0; table && p < table->fRecord.fSelectionSize; ++p)
        selected.push_back(GetSelectedRecordNumber(p, kOrders));
    // The method reads [Orders]Number and [Orders]Total from the current record, so one must be
    // loaded before it runs. The first of the selection is taken in the query's own order, which
    // need not be the lowest record number.
    if (!selected.empty()) LoadCurrentRecord(state.fData, selected.front(), kOrders, false, false);
    return selected;
}

// The method tokenized against the open structure, stored as its 'CCKz' resource and named in
// the structure's project method list.
void StoreMethod(DatabaseOpenState& state) {
    // The 37 lines are joined by 36 carriage returns: the last one is taken off again so that no
    // empty line follows, and the count of tokenized lines can be compared with the array.
    std::string text;
    for (const char* l : kMethodLines)
        text += std::string(l) + "\r";
    text.pop_back();
    const StructureNames names = StructureNamesOf(state.fData, 0);
    std::vector<Handle> lines = TextToTokenizedLines(
        &names, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    // A failed assertion here only leaves this function, which is why the caller wraps the call to
    // stop as well.
    ASSERT_EQ(std::size(kMethodLines), lines.size());
    Handle method = BuildMethodResource(lines, true);
    ASSERT_NE(nullptr, method);
    // The calls that add the resource and fetch the method list name no file, so the structure's
    // resource file is made the current one first.
    PseudoUseResFile(state.fStructureResFile);
    gPseudoLastError = noErr;
    PseudoAddResource(method, kMethodResourceKind, kMethodId);
    ASSERT_EQ(noErr, gPseudoLastError);
    Handle list = PseudoGet1Resource(kProjectMethodsType, 0);
    ASSERT_NE(nullptr, list);
    const Size size = GetHandleSize(list);
    SetHandleSize(list, size + kProjectMethodEntrySize);
    ASSERT_EQ(noErr, MemError());
    // The block may move when it grows, so the address is taken only after the resize. The old
    // size is the offset of the new entry, which goes at the end.
    uint8_t* entry = reinterpret_cast<uint8_t*>(*list) + size;
    std::memset(entry, 0, kProjectMethodEntrySize);
    // The name is stored as a Pascal string: a length byte of 10, then the ten letters of
    // PackOrders. The id follows at its own offset, most significant byte first, so 30001 becomes
    // the bytes 75 31 in hexadecimal. It must be the id the resource was added under.
    entry[0] = uint8_t(std::strlen(kMethodName));
    std::memcpy(entry + 1, kMethodName, entry[0]);
    Store16BE(entry + kProjectMethodIdOffset, uint16_t(kMethodId));
    PseudoChangedResource(list);
    ASSERT_EQ(noErr, gPseudoLastError);
    // The count is the old number of entries plus one: a list of 3 entries gives 4. The name index
    // is rebuilt after this, so that it is made from the longer list.
    SetProjectMethodList(list, int16_t((size + kProjectMethodEntrySize) / kProjectMethodEntrySize));
    BuildMethodNameIndex(true);
}

// Looks in the variable table of the running process, so it gives the method's variables only when
// called from the process that ran the method.
ValueCell Variable(const char* name) {
    ValueCell c{};
    GetTableVariableValue(*GetVariableTable(kVariableScopeProcess), kztest::PStr(name), &c);
    return c;
}

// Any other kind gives NaN, which equals nothing, itself included, so a variable that is missing
// or of the wrong kind fails the comparison instead of passing as zero.
double Number(const ValueCell& c) {
    if (c.fType == ValueKind::kReal) return c.uValue.fReal;
    if (c.fType == ValueKind::kLongint) return c.uValue.fLongint;
    return NAN;
}

std::string Text(const ValueCell& c) {
    // Room for the longest Pascal string: the length byte and 255 characters.
    uint8_t text[256] = {0};
    ValueToString255(c, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::vector<std::string> TextElements(const char* name) {
    const ValueCell array = Variable(name);
    std::vector<std::string> shown;
    // The language's arrays are read from element 1 up to and including the size, as the method
    // itself indexes them.
    for (int32_t i = 1; i <= GetArraySize(array); ++i) {
        ValueCell e{};
        GetArrayElement(array, i, -1, false, &e);
        shown.push_back(Text(e));
    }
    return shown;
}

std::vector<double> NumberElements(const char* name) {
    const ValueCell array = Variable(name);
    std::vector<double> shown;
    for (int32_t i = 1; i <= GetArraySize(array); ++i) {
        ValueCell e{};
        GetArrayElement(array, i, -1, false, &e);
        shown.push_back(Number(e));
    }
    return shown;
}

// Copies the bytes, so the result stays valid after the process and its variables are gone.
// Another kind of value, or a BLOB without a handle, gives an empty vector. The length comes from
// the value, not from the size of the handle.
Bytes BlobBytes(const ValueCell& c) {
    if (c.fType != ValueKind::kBlob || !c.uValue.fBlob.fHandle) return {};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*c.uValue.fBlob.fHandle);
    return Bytes(p, p + c.uValue.fBlob.fSize);
}

// Shifts the highest wanted byte down first: 258 in 4 bytes gives 0, 0, 1, 2.
void AppendBigEndian(Bytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// What the method saw and made, taken in its process before the database closes.
struct Outcome {
    // The starting values are ones the test does not accept, such as false here and -1 for ok and
    // currentRecord, so a run that stopped early cannot look like a good one.
    bool ran = false;
    std::vector<Order> orders;
    int32_t customer = 0;
    std::vector<Order> selected;    // the customer's orders
    std::vector<int32_t> selection; // the query's selection
    double count = 0, sum = 0, average = 0, minimum = 0, maximum = 0, number = 0, total = 0;
    bool inSet = false;
    std::vector<std::string> names;
    std::vector<double> numbers, figures;
    Bytes back;
    int32_t ok = -1;
    int32_t currentRecord = -1;
};

// Runs inside the application in place of the maintenance loop. It mostly gathers results into the
// outcome, and the test judges them once the application has ended.
class MethodRun final : public IShellMaintenance {
public:
    void MaintenanceEventLoop(const DatabaseRequest&) override {
        DatabaseOpenState* state = OpenDatabase();
        ASSERT_NE(nullptr, state);
        Outcome& o = outcome;
        o.orders = ReadOrders(*state);
        ASSERT_FALSE(o.orders.empty());
        // The customer is taken from an order that exists, so at least one order is selected and
        // the average never divides by zero.
        o.customer = o.orders.front().customer;
        for (const Order& order : o.orders)
            if (order.customer == o.customer) o.selected.push_back(order);
        o.selection = SelectOrdersOf(*state, o.customer);
        ASSERT_NO_FATAL_FAILURE(StoreMethod(*state));
        // The press is queued before the method starts, because the alert comes up within the run
        // and nothing after it could answer.
        DialKzScriptPress("runAlert", "bOK");
        uint8_t ran = 0;
        RunMethodByName(kztest::PStr(kMethodName), &ran);
        o.ran = ran != 0;
        o.count = Number(Variable("count"));
        o.sum = Number(Variable("sum"));
        o.average = Number(Variable("average"));
        o.minimum = Number(Variable("minimum"));
        o.maximum = Number(Variable("maximum"));
        o.number = Number(Variable("number"));
        o.total = Number(Variable("total"));
        const ValueCell inSet = Variable("inSet");
        o.inSet = inSet.fType == ValueKind::kBoolean && inSet.uValue.fBoolean != 0;
        o.names = TextElements("names");
        o.numbers = NumberElements("numbers");
        o.figures = NumberElements("figures");
        o.back = BlobBytes(Variable("back"));
        o.ok = ValueToLong(Variable("OK"));
        if (const ProcessTableState* table = GetCurrentTableState(kOrders))
            o.currentRecord = table->fRecord.fCurrentRecord;
        // Counted before the script is cleared, as afterwards a zero would not show that the alert
        // had used the press.
        presses = DialKzCountScriptedPresses(kztest::PStr("runAlert"));
        DialKzClearPressScript();
    }
    void LoadToolsSettings() override {}
    Outcome outcome;
    int32_t presses = -1;
};

class SampleMethodRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(kzstartuptest::EnterWholeRun(fFolder.Path("domains")));
        const kztest::ProgramResult made = kzstartuptest::MakeSample(fFolder.Path(), kRecords);
        ASSERT_EQ(0, made.status) << made.err;
        ::setenv(kDebugLogVariable, "1", 1);
        kzstartuptest::WireDatabase(fWired, &fRun);
    }
    // Undoes the set-up in reverse order. GoogleTest calls it even when SetUp failed, so it can
    // run with the database never wired.
    void TearDown() override {
        kzstartuptest::UnwireDatabase();
        ::unsetenv(kDebugLogVariable);
        kzstartuptest::LeaveWholeRun();
    }
    int Run() { return kzstartuptest::RunApplicationOn(fFolder.Path(kSampleStructureName)); }
    // A file that cannot be opened gives an empty string, which then fails the checks on its
    // content.
    std::string FileText(const std::string& name) {
        std::ifstream in(fFolder.Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are destroyed in reverse order, so the folder outlives the two objects below it.
    // Those are handed to the wiring by reference and by pointer and have to last until TearDown
    // unwires them.
    kztest::TempFolder fFolder{"kzmethodrun"};
    kzstartuptest::WiredDatabase fWired;
    MethodRun fRun;
};

TEST_F(SampleMethodRun, AStoredMethodQueriesPacksWritesAndAlertsOverTheSample) {
    testing::internal::CaptureStderr();
    const int status = Run();
    // The capture ends before the first check, so that an assertion that leaves the test cannot
    // leave standard error redirected.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, status);
    const Outcome& o = fRun.outcome;
    ASSERT_TRUE(o.ran);
    ASSERT_FALSE(o.selected.empty());
    std::vector<int32_t> records;
    for (const Order& order : o.selected)
        records.push_back(order.record);
    std::vector<int32_t> selection = o.selection;
    // The query's order is not part of what is tested; the directly read records are already
    // ascending.
    std::sort(selection.begin(), selection.end());
    EXPECT_EQ(records, selection) << "the query selects the customer's orders";

    // The figures of the customer's orders, read record by record.
    double sum = 0, minimum = o.selected.front().total, maximum = minimum;
    // Minimum and maximum start from the first total, since a start of 0 would win over positive
    // totals. Totals of 30, 10 and 20 give sum 60, average 20, minimum 10 and maximum 30.
    for (const Order& order : o.selected) {
        sum += order.total;
        minimum = std::min(minimum, order.total);
        maximum = std::max(maximum, order.total);
    }
    const double average = sum / double(o.selected.size());
    // The method counts the whole table here, while the field figures below cover only the
    // selection.
    EXPECT_EQ(double(o.orders.size()), o.count) << "every live order of the table";
    EXPECT_DOUBLE_EQ(sum, o.sum);
    EXPECT_DOUBLE_EQ(average, o.average);
    EXPECT_DOUBLE_EQ(minimum, o.minimum);
    EXPECT_DOUBLE_EQ(maximum, o.maximum);
    EXPECT_TRUE(o.inSet);
    // The current record is the selection's first, which the method read.
    const auto current = std::find_if(o.selected.begin(), o.selected.end(),
                                      [&](const Order& order) { return order.number == o.number; });
    // Fatal, because the order found is dereferenced from here on, also for the packed bytes.
    ASSERT_NE(o.selected.end(), current);
    EXPECT_EQ(current->record, o.currentRecord);
    EXPECT_DOUBLE_EQ(current->total, o.total);

    EXPECT_EQ(std::vector<std::string>(std::begin(kOrderFieldNames), std::end(kOrderFieldNames)),
              o.names);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), o.numbers);
    ASSERT_EQ(4u, o.figures.size());
    {
        EXPECT_DOUBLE_EQ(sum, o.figures[0]);
        EXPECT_DOUBLE_EQ(average, o.figures[1]);
        EXPECT_DOUBLE_EQ(minimum, o.figures[2]);
        EXPECT_DOUBLE_EQ(maximum, o.figures[3]);
    }

    // The packed bytes, four rounds of: the order's number (32 bits, most significant first) and
    // total (IEEE double, most significant first), then per field its number, one figure and
    // the field's name with its zero byte.
    Bytes expected;
    const auto appendReal = [&](double value) {
        // Going through an integer makes the bytes independent of the host's order: 1.0 always
        // gives 3F F0 and six zero bytes.
        uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        AppendBigEndian(expected, bits, 8);
    };
    // Same order as figures{1} to figures{4} in the method.
    const double figures[] = {sum, average, minimum, maximum};
    // A round takes 12 bytes for the order, 48 for the four field numbers and figures, and 29 for
    // the names with their zero bytes: 89 in all, so 356 for the four rounds.
    for (int round = 1; round <= 4; ++round) {
        AppendBigEndian(expected, uint32_t(current->number), 4);
        appendReal(current->total);
        for (int field = 0; field < 4; ++field) {
            AppendBigEndian(expected, uint32_t(field + 1), 4);
            appendReal(figures[field]);
            for (char c : std::string(kOrderFieldNames[field]))
                expected.push_back(uint8_t(c));
            expected.push_back(0);
        }
    }
    ASSERT_GE(expected.size(), 255u) << "enough bytes to be compressed";
    EXPECT_EQ(expected, o.back);
    const std::string document = FileText(kDocumentName);
    // Uncompressed, the document would begin with the order's number, so this start shows that the
    // BLOB was written in its compressed form.
    EXPECT_EQ("Tolm", document.substr(0, 4));
    EXPECT_EQ(1, o.ok);
    EXPECT_EQ(0, fRun.presses) << "the alert took its press";

    const std::string log = FileText(kDebugLogFileName);
    EXPECT_NE(std::string::npos, log.find(std::string("meth: ") + kMethodName)) << log;
    // The method's end: "." on its own line when nothing was logged inside, else a line.
    const size_t opened = log.find(std::string("meth: ") + kMethodName);
    // The position just past the method's name. If the name was not found this sum is meaningless,
    // so the check below tests that first and does not reach the comparison at this position.
    const size_t after = opened + std::strlen("meth: ") + std::strlen(kMethodName);
    EXPECT_TRUE(opened != std::string::npos && (log.compare(after, 1, ".") == 0 ||
                                                log.find("end_meth", after) != std::string::npos))
        << log;
    EXPECT_EQ(std::string::npos, log.find("onErrCall")) << log;
    EXPECT_EQ(std::string::npos, err.find(kAlertText)) << err;
}

} // namespace
