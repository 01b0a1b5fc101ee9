// Whole methods over the sample's loaded records: lines tokenized from text run headless with
// the language's own evaluator. A probe command, reached by its name in the command list and its
// syntax in a table of the test's own, receives the values the lines compute from the fields; If
// and While conditions on the fields decide which lines run; the first failing line ends the
// method, and the runtime error dialog, having nobody to answer it, writes its error on
// standard error.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "ShownCells.h"
#include "SyntaxTableBytes.h"
#include "TestLineEvaluator.h"
#include "TokenTestSupport.h"
#include "access/RecordBuffers.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/FormDialogs.h"
#include "language/LanguageCommands.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LanguageNames.h"
#include "language/LineExecution.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/ValueCells.h"
#include "storage/Records.h"

namespace {

constexpr int16_t kCustomers = 1, kOrders = 2;
// Record 0 of each table holds the sample's record 1.
constexpr int32_t kFirst = 1;
// The probe's item in the test's command list.
constexpr int16_t kProbe = 1;

// The dispatcher while a method runs: the probe records the values it receives, shown, and
// answers how many times it has run.
class ProbeCommand final : public ILanguageCommands {
public:
    void ExecuteBuiltinCommand(void* const* parameters, int16_t count) override {
        ++runs;
        command = gCurrentCommandNumber;
        std::vector<std::string> shown;
        for (int16_t i = 0; i < count; ++i) {
            const auto* bytes = static_cast<const uint8_t*>(parameters[i]);
            ValueCell cell;
            std::memcpy(&cell, bytes, sizeof cell);
            shown.push_back(bytes[1] == 0 ? kztest::Shown(cell) : "a reference");
        }
        received.push_back(shown);
        gCommandResultCell->fType = ValueKind::kReal;
        gCommandResultCell->uValue.fReal = runs;
    }
    int runs = 0;
    int16_t command = 0;
    std::vector<std::vector<std::string>> received;
};

class MethodRunSampleTest : public kzsampletest::SampleOpen {
protected:
    void SetUp() override {
        SampleOpen::SetUp();
        InstallDialogShellServices();
        DialKzSetUnscriptedHandler(nullptr);
        DialKzSetEventSource(false);
        fKept = LineEvaluator();
        SetLineEvaluator(&LanguageLineEvaluator());
        SetLanguageCommands(&fProbe);
        // The probe takes a text, a date and a real, each followed by ";" or ")".
        fCommands = std::make_unique<kztest::TestCommands>(std::vector<std::string>{"Probe"});
        fSyntax = std::make_unique<kztest::TopResourceFile>();
        fSyntax->Add(
            kSyntaxTableType, kSyntaxTableId,
            kztest::SyntaxTableBytes()
                .Command(kProbe,
                         {{3, -1, 0, 0, 1, 2}, {5, -1, 0, 0, 1, 3}, {2, -1, 0, 0, 1, 4}, {0}})
                .bytes);
        ForgetSyntaxTable();
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        gLanguageRuntimeError = 0;
        ForgetSyntaxTable();
        fSyntax.reset();
        fCommands.reset();
        SetLanguageCommands(nullptr);
        SetLineEvaluator(fKept);
        DialKzSetEventSource(true);
        RemoveDialogShellServices();
        SampleOpen::TearDown();
    }
    // Runs the method of these lines, tokenized against the sample's structure, with the first
    // records of Customers and Orders loaded; answers what it wrote on standard error, and
    // leaves the error the run ended with in fError.
    std::string Run(const std::vector<std::string>& texts) {
        fProbe = ProbeCommand{};
        std::string said;
        Opened([&](DatabaseOpenState& state) {
            LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
            LoadCurrentRecord(state.fData, 0, kOrders, false, false);
            const StructureNames names = StructureNamesOf(state.fData, 0);
            Handle lines = kztest::MethodLinesOf(&names, texts);
            gLanguageRuntimeError = 0;
            testing::internal::CaptureStderr();
            RunMethodLines(lines, static_cast<int16_t>(-int32_t(texts.size())), nullptr, 0,
                           kNoParameterCells, nullptr, 1);
            said = testing::internal::GetCapturedStderr();
            fError = gLanguageRuntimeError;
            gLanguageRuntimeError = 0;
            kztest::DisposeMethodLines(lines);
        });
        return said;
    }
    // The probe's parameters as the lines write them.
    static std::string Probe() {
        return "Probe([Customers]Name+\"!\";[Orders]Placed+30;[Customers]Rating*2)";
    }

    ProbeCommand fProbe;
    ILineEvaluator* fKept = nullptr;
    std::unique_ptr<kztest::TestCommands> fCommands;
    std::unique_ptr<kztest::TopResourceFile> fSyntax;
    int16_t fError = 0;
};

// The three values the probe receives from the first records.
std::vector<std::string> ExpectedValues() {
    const SampleCustomer c = SampleCustomerRecord(kFirst, false);
    const SampleOrder o = SampleOrderRecord(kFirst, kzsampletest::kSampleTestRecords);
    return {"text '" + c.name + "!'",
            kztest::DateAfter(o.placedDay, o.placedMonth, o.placedYear, 30),
            kztest::Real(c.rating * 2)};
}

TEST_F(MethodRunSampleTest, TheProbeReceivesTheFieldsValuesAndTheConditionsOnFieldsDecide) {
    Make();
    const SampleCustomer c = SampleCustomerRecord(kFirst, false);
    ASSERT_EQ(c.id, 1);
    const std::string said = Run({
        // Ratings are never negative: neither the inner condition nor the statement runs.
        "If ([Customers]Rating<0)",
        "If (" + Probe() + "=0)",
        "End if",
        Probe(),
        "End if",
        // The probe's first run.
        "If (" + Probe() + "=1)",
        "End if",
        // Runs two to four hold against the customer's ID + 4, the fifth ends the loop.
        "While (" + Probe() + "<([Customers]ID+4))",
        "End while",
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(fProbe.command, kProbe);
    ASSERT_EQ(fProbe.runs, 5);
    for (const std::vector<std::string>& values : fProbe.received)
        EXPECT_EQ(values, ExpectedValues());
}

struct FailingCase {
    const char* what;
    std::string condition;
    int16_t error;
};

TEST_F(MethodRunSampleTest, AFailingLineEndsTheMethodWithItsErrorOnStandardError) {
    Make();
    const FailingCase cases[] = {
        {"a character index of 0 into the name",
         "[Customers]Name\xB2"
         "0\xB3=\"\"",
         kErrorIndexOutOfRange},
        {"a character index past the name, in the probe's parameter",
         "Probe([Customers]Name\xB2"
         "99\xB3;[Orders]Placed;[Customers]Rating)=2",
         kErrorIndexOutOfRange},
        {"a character index into a real",
         "[Customers]Rating\xB2"
         "1\xB3=\"\"",
         kErrorNotAText},
    };
    for (const FailingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The third line fails; the fifth never runs.
        const std::string said = Run({
            "If (" + Probe() + "=1)",
            "End if",
            "If (" + c.condition + ")",
            "End if",
            "If (" + Probe() + "=2)",
            "End if",
        });
        EXPECT_EQ(fError, c.error);
        EXPECT_EQ(fProbe.runs, 1);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        Str255 message;
        RuntimeErrorMessage(c.error, 0, nullptr, 0, message);
        const std::string expected(reinterpret_cast<const char*>(message + 1), message[0]);
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(said.find(expected), std::string::npos) << said;
    }
}

} // namespace
