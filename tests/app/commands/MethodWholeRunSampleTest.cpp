// A whole method over the sample's loaded Customers record, run headless with the language's own
// evaluator and the real commands: it declares arrays, fills them with literals and the record's
// fields, upper-cases, sorts with a carried array, searches, rounds and moves a date; the
// variables afterwards hold what a table written by hand says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OperatorCells.h"
#include "PascalStrings.h"
#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "ShownCells.h"
#include "TestLineEvaluator.h"
#include "dbfiles/DatabaseOpenState.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LanguageNames.h"
#include "language/LineExecution.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "storage/Records.h"

namespace {

// Runs one method of fourteen lines against the current Customers record, then compares the
// variables it leaves with values worked out in plain C++. The fixture puts the language's
// evaluator in place for the test and restores the earlier one afterwards. Inside Opened, the
// record is loaded, the date variable is made, and the lines are tokenized and run. The results
// are then read back through Elements and Variable, which look in the process variable table and
// return cells as shown text.
constexpr int16_t kCustomers = 1;

class MethodWholeRunSampleTest : public kztest::SampleCommandTest {
protected:
    void SetUp() override {
        SampleCommandTest::SetUp();
        // Kept so that TearDown can put it back: the evaluator is shared state, and a later test
        // would otherwise run with this one.
        fKept = LineEvaluator();
        SetLineEvaluator(&LanguageLineEvaluator());
    }
    void TearDown() override {
        SetLineEvaluator(fKept);
        SampleCommandTest::TearDown();
    }
    static VKzVariables& Process() { return *GetVariableTable(kVariableScopeProcess); }
    static std::string Variable(const char* name) {
        ValueCell c{};
        GetTableVariableValue(Process(), kztest::PStr(name), &c);
        return kztest::Shown(c);
    }
    static std::vector<std::string> Elements(const char* name) {
        ValueCell array{};
        GetTableVariableValue(Process(), kztest::PStr(name), &array);
        std::vector<std::string> shown;
        // Language arrays are read from element 1 up to the size, so an array declared with 3
        // gives three strings and element 0 is left out.
        for (int32_t i = 1; i <= GetArraySize(array); ++i) {
            ValueCell e{};
            GetArrayElement(array, i, -1, false, &e);
            shown.push_back(kztest::Shown(e));
        }
        return shown;
    }

    ILineEvaluator* fKept = nullptr;
};

TEST_F(MethodWholeRunSampleTest, ArraysTextsNumbersAndDatesOverTheLoadedRecord) {
    kzsampletest::RunSample(folder.Path(), {});
    // The expected rows are built from this copy while the method reads the fields themselves, so
    // both must describe the same record.
    const SampleCustomer c = SampleCustomerRecord(1, false);
    std::string upper = c.name;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        const ValueCell start = kztest::DateCell(31, 1, 2003);
        // The last line of the method reads start and no line assigns it, so it has to exist
        // before the run.
        ASSERT_TRUE(FindOrCreateVariable(Process(), kztest::PStr("start"), &start));
        const std::vector<std::string> texts = {
            "Text Array(names;3)",
            "Real Array(ratings;3)",
            "names{1}:=\"pear\"",
            "names{2}:=[Customers]Name",
            "names{3}:=\"apple\"",
            "ratings{1}:=2.5",
            "ratings{2}:=[Customers]Rating",
            "ratings{3}:=1",
            "names{2}:=To Upper Case(names{2})",
            "Sort Array(names;ratings;>)",
            "found:=Find Element(names;\"pear\")",
            "count:=Element Count(names)",
            "rounded:=Round To Places(3.14159;2)",
            "moved:=Shift Date(start;0;1;0)",
        };
        // Two lines refer to [Customers]Name and [Customers]Rating, so tokenizing them takes the
        // names of the open structure.
        const StructureNames names = StructureNamesOf(state.fData, 0);
        Handle lines = kztest::MethodLinesOf(&names, texts);
        gLanguageRuntimeError = 0;
        // The line count is passed negated: -14 for these fourteen lines.
        RunMethodLines(lines, static_cast<int16_t>(-int32_t(texts.size())), nullptr, 0,
                       kNoParameterCells, nullptr, 1);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        kztest::DisposeMethodLines(lines);

        // The names sorted ascending in the text order, which ignores case, carry their
        // ratings: the record's name, upper-cased, sorts among "apple" and "pear" as its
        // letters do.
        std::vector<std::pair<std::string, double>> rows = {
            {"pear", 2.5}, {upper, c.rating}, {"apple", 1}};
        const auto lower = [](std::string t) {
            for (char& ch : t)
                if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
            return t;
        };
        // Each rating stays paired with its name, as the carried array does in the method. With
        // "KIWI" and 4 from the record, the order would be apple 1, KIWI 4, pear 2.5.
        std::sort(rows.begin(), rows.end(),
                  [&](const auto& a, const auto& b) { return lower(a.first) < lower(b.first); });
        std::vector<std::string> expectedNames, expectedRatings;
        int32_t pear = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            expectedNames.push_back("text '" + rows[i].first + "'");
            expectedRatings.push_back(kztest::Shown(kztest::RealCell(rows[i].second)));
            // Find Element answers with a position counted from 1, hence i + 1; in the "KIWI" case
            // it would be 3.
            if (rows[i].first == "pear") pear = int32_t(i + 1);
        }
        EXPECT_EQ(Elements("names"), expectedNames);
        EXPECT_EQ(Elements("ratings"), expectedRatings);
        EXPECT_EQ(Variable("found"), kztest::Shown(kztest::RealCell(pear)));
        EXPECT_EQ(Variable("count"), kztest::Shown(kztest::RealCell(3)));
        EXPECT_EQ(Variable("rounded"), "real 3.14");
        // One month after 31 January there is no 31 February, so the day falls back to the last of
        // the month, the 28th in 2003.
        EXPECT_EQ(Variable("moved"), "date 28/2/2003");
        UnloadCurrentRecord(state.fData, kCustomers);
    });
}

} // namespace
