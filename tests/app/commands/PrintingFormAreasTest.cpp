// The value of a printing area read from a form context being printed, as the form layer's
// language services answer for its contexts: a context that is printed gives its entries, one
// that is not, or an address that is no live context, is outside printing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>

#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "TestLineEvaluator.h"
#include "forms/execution/LanguageFormServices.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VPrintingFormContext.h"
#include "language/MethodContext.h"

namespace {

class PrintingFormAreasTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        kztest::CommandLineTest::SetUp();
        InstallLanguageFormServices();
    }
    void TearDown() override {
        RemoveLanguageFormServices();
        kztest::CommandLineTest::TearDown();
    }
    kztest::LineOutcome AreaValue(int32_t code, void* formContext) {
        MethodContext shape;
        shape.eventCode = 6;
        shape.formContext = formContext;
        Handle line =
            kztest::TokenizedLine(nullptr, "Printing Area Value(" + std::to_string(code) + ")");
        const kztest::LineOutcome o =
            kztest::RunCommandLine(line, kztest::LongCell(0), {}, nullptr, &shape);
        DisposeHandle(line);
        return o;
    }
};

TEST_F(PrintingFormAreasTest, APrintedContextGivesItsAreaValues) {
    VPrintingFormContext printed;
    printed.SetLevelCounts(1, 4);
    std::vector<int16_t> values(20);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(10 * i);
    printed.SetAreaValues(values);
    VFormContext shown;
    int notAContext = 0;
    struct Row {
        void* context;
        int32_t code;
        int32_t value;
        int16_t error;
    };
    const Row rows[] = {
        {&printed, 0, 20, 0},      {&printed, 100, 0, 0},  {&printed, 205, 170, 0},
        {&printed, 300, 30, 0},    {&printed, 301, -1, 0}, {&shown, 0, -1, 71},
        {&notAContext, 0, -1, 71},
    };
    for (const Row& row : rows) {
        const kztest::LineOutcome o = AreaValue(row.code, row.context);
        EXPECT_EQ(o.error, row.error) << row.code;
        EXPECT_EQ(int32_t{o.result.uValue.fLongint}, row.value) << row.code;
    }
    // Fewer values than the codes name: an entry past them gives nothing.
    printed.SetAreaValues({1, 2});
    EXPECT_EQ(int32_t{AreaValue(205, &printed).result.uValue.fLongint}, -1);
    EXPECT_EQ(int32_t{AreaValue(0, &printed).result.uValue.fLongint}, -1);
    EXPECT_EQ(int32_t{AreaValue(200, &printed).result.uValue.fLongint}, 2);
}

} // namespace
