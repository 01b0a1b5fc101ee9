// The date commands run from method lines through the syntax table and the dispatcher: the day,
// month, year and weekday of dates and of the null date, in both date forms of the settings, and
// dates moved by years, months and days, the month ends, the day 0 and counts that pass 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CommandLineRun.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppSettings.h"
#include "toolbox/core/DateRecord.h"

namespace {

using K = ValueKind;
using kztest::DateCell;
using kztest::LongCell;
using kztest::RealCell;

// Serves both as the method variable lMaxLong and in the C++ sum further down, so the command and
// the expected date work from the same count of days.
constexpr int32_t kMaxLong = 2147483647;

class DateCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        PutVariable("dJan31y2003", DateCell(31, 1, 2003));
        PutVariable("dJan31y2004", DateCell(31, 1, 2004));
        PutVariable("dMar15y2003", DateCell(15, 3, 2003));
        // A day 0 in a real month is not the null date of dNull, whose three fields are 0: one day
        // added to it gives 1 May 2003, while no days added gives the null date.
        PutVariable("dDay0May2003", DateCell(0, 5, 2003));
        PutVariable("dNull", DateCell(0, 0, 0));
        PutVariable("dMar1y2004", DateCell(1, 3, 2004));
        PutVariable("dJan1y2006", DateCell(1, 1, 2006));
        PutVariable("dJan1y2003", DateCell(1, 1, 2003));
        PutVariable("lMaxLong", LongCell(kMaxLong));
        // Twelve times this is -2147483640, so together with lMaxLong months 7 months remain: 15
        // March 2003 becomes 15 October 2003.
        PutVariable("lYearsBack", LongCell(-178956970));
    }
    void TearDown() override {
        // The tests that loop over both date forms leave the setting at 1, so it goes back to 0
        // before the next test.
        SetAppSettingsWord(kSettingsWordDateMode, 0);
        CommandLineTest::TearDown();
    }
    // The result cell starts undefined, so a date in it comes from the command. The checks do not
    // stop the test: a wrong kind is reported and the fields are still read.
    DateRecord Shift(const std::string& line) {
        const kztest::LineOutcome out = Run(line, kztest::UndefinedCell());
        EXPECT_EQ(0, out.error) << line;
        EXPECT_EQ(K::kDate, out.result.fType) << line;
        const CellDate& d = out.result.uValue.fDate;
        return DateRecord{d.fDay, d.fMonth, d.fYear};
    }
};

void ExpectDate(const DateRecord& expected, const DateRecord& got, const std::string& where) {
    EXPECT_EQ(expected.day, got.day) << where;
    EXPECT_EQ(expected.month, got.month) << where;
    EXPECT_EQ(expected.year, got.year) << where;
}

// A month move keeps the day where the new month has it and otherwise takes that month's last day,
// so 31 January gives 28 or 29 February. Years follow the month count: 15 months back from March
// 2003 pass January 2003 and January 2002 and end in December 2001.
TEST_F(DateCommandsTest, ShiftDateKeepsMonthEndsAndTheNullDate) {
    struct Row {
        const char* line;
        DateRecord expected;
    };
    const Row rows[] = {
        {"Shift Date(dJan31y2003;0;1;0)", {28, 2, 2003}},
        {"Shift Date(dJan31y2004;0;1;0)", {29, 2, 2004}},
        {"Shift Date(dMar15y2003;0;-3;0)", {15, 12, 2002}},
        {"Shift Date(dMar15y2003;0;-15;0)", {15, 12, 2001}},
        {"Shift Date(dMar15y2003;0;10;0)", {15, 1, 2004}},
        {"Shift Date(dMar15y2003;0;-12;0)", {15, 3, 2002}},
        {"Shift Date(dMar15y2003;1;0;0)", {15, 3, 2004}},
        {"Shift Date(dDay0May2003;0;0;1)", {1, 5, 2003}},
        {"Shift Date(dDay0May2003;0;0;10)", {10, 5, 2003}},
        {"Shift Date(dDay0May2003;0;0;0)", {0, 0, 0}},
        {"Shift Date(dNull;1;0;0)", {0, 0, 0}},
        {"Shift Date(dNull;1;1;0)", {0, 0, 0}},
        {"Shift Date(dMar1y2004;0;0;-1)", {29, 2, 2004}},
        {"Shift Date(dMar1y2004;0;0;366)", {2, 3, 2005}},
        {"Shift Date(dJan31y2003;0;1;1)", {1, 3, 2003}},
        // The month sum passes 32 bits; the years bring the 16-bit year back to 2003.
        {"Shift Date(dMar15y2003;lYearsBack;lMaxLong;0)", {15, 10, 2003}},
    };
    // The same expected dates serve both forms, as the setting must not change the arithmetic.
    for (const int16_t dateMode : {int16_t(0), int16_t(1)}) {
        SetAppSettingsWord(kSettingsWordDateMode, dateMode);
        for (const Row& row : rows)
            ExpectDate(row.expected, Shift(row.line),
                       std::string(row.line) + " date form " + std::to_string(dateMode));
    }
}

// The day number plus the days is the exact sum, whatever the conversions make of it.
TEST_F(DateCommandsTest, TheDaysAddToTheDayNumberWithoutWrapping) {
    const double dayNumber = DateToDayNumber(DateRecord{1, 1, 2003}, nullptr);
    // The addition is done in double, which holds whole numbers of this size exactly; in 32 bits
    // it would overflow for a day number above 0.
    const double sum = dayNumber + kMaxLong;
    DateRecord expected{};
    DayNumberToDate(&sum, &expected);
    ExpectDate(expected, Shift("Shift Date(dJan1y2003;0;0;lMaxLong)"), "days 2147483647");
}

// Weekdays count from Sunday as 1 to Saturday as 7: 1 January 2006 was a Sunday and 15 March 2003
// a Saturday. The null date gives 0 for its parts but 2 as its weekday.
TEST_F(DateCommandsTest, DatePartsAndTheWeekday) {
    struct Row {
        const char* line;
        int32_t expected;
    };
    const Row rows[] = {
        {"Day Of Date(dJan31y2003)", 31},    {"Month Of Date(dJan31y2003)", 1},
        {"Year Of Date(dJan31y2003)", 2003}, {"Day Of Date(dNull)", 0},
        {"Month Of Date(dNull)", 0},         {"Year Of Date(dNull)", 0},
        {"Weekday Of Date(dJan1y2006)", 1},  {"Weekday Of Date(dNull)", 2},
        {"Weekday Of Date(dMar15y2003)", 7}, {"Weekday Of Date(dMar1y2004)", 2},
    };
    for (const int16_t dateMode : {int16_t(0), int16_t(1)}) {
        SetAppSettingsWord(kSettingsWordDateMode, dateMode);
        for (const Row& row : rows) {
            const std::string where =
                std::string(row.line) + " date form " + std::to_string(dateMode);
            // Each line runs twice because the preset cell decides the result's kind: a longint
            // cell gets a longint, an undefined one a real. The preset -1 is no expected value, so
            // a command that wrote nothing would show.
            kztest::LineOutcome out = Run(row.line, LongCell(-1));
            EXPECT_EQ(0, out.error) << where;
            EXPECT_EQ(K::kLongint, out.result.fType) << where;
            // Read into a local first, since EXPECT_EQ binds its arguments by reference and the
            // cell is packed.
            const int32_t asLong = out.result.uValue.fLongint;
            EXPECT_EQ(row.expected, asLong) << where;
            out = Run(row.line, kztest::UndefinedCell());
            EXPECT_EQ(K::kReal, out.result.fType) << where;
            const double asReal = out.result.uValue.fReal;
            EXPECT_EQ(double(row.expected), asReal) << where;
        }
    }
}

// A number stands where the date belongs. The line ends with error 59 and the preset real 5
// survives, which shows that no result was written.
TEST_F(DateCommandsTest, AParameterOfAnotherKindRunsNothing) {
    const kztest::LineOutcome out = Run("Shift Date(1;0;1;0)", RealCell(5));
    EXPECT_EQ(59, out.error);
    EXPECT_EQ(K::kReal, out.result.fType);
    const double kept = out.result.uValue.fReal;
    EXPECT_EQ(5.0, kept);
}

} // namespace
