// The report that the window and the damages dialog show: its lines and what of a long one is
// shown.

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>

#include "maintenancewindow/MaintenanceContext.h"

namespace {

// A report holding the lines, each of `width` bytes before its CR, until `size` bytes.
std::string LinesOf(size_t size, size_t width) {
    std::string text;
    while (text.size() < size) {
        std::string line(width, 'x');
        line += '\r';
        text += line;
    }
    text.resize(size);
    return text;
}

TEST(MaintenanceReport, ItsLinesEndWithACarriageReturnAndItsFlagFollowsIt) {
    MaintenanceReport* report = NewMaintenanceReport(nullptr, 5, 1);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(IsReportActive());
    const unsigned char heading[] = "\x05"
                                    "Check";
    ReportAppendPString(report, heading);
    ReportAppendString(report, "of all records");
    ReportAppendString(report, std::string(40000, 'y'));
    const std::string shown = ReportShownText(*report);
    EXPECT_EQ(shown.substr(0, 21), "Check\rof all records\r");
    // A string is cut to 32767 bytes, then the whole report shows its whole lines.
    EXPECT_EQ(size_t(GetHandleSize(report->fStream)), 21u + 32767u + 1u);
    EXPECT_EQ(shown, "Check\rof all records\r");
    RestartMaintenanceReport(*report);
    EXPECT_EQ(GetHandleSize(report->fStream), 0);
    DisposeMaintenanceReport(report);
    EXPECT_FALSE(IsReportActive());
    ReportAppendString(nullptr, "nothing"); // no report: nothing happens
}

TEST(MaintenanceReport, ALongReportShowsItsWholeLinesWithin32000Bytes) {
    struct Row {
        size_t size;
        size_t width;
        size_t shown;
    };
    const Row rows[] = {
        {100, 9, 100},         // short: as it stands
        {32000, 99, 32000},    // at the limit: as it stands
        {32500, 99, 32000},    // between the limits: its whole lines (lines of 100 bytes)
        {40000, 99, 32000},    // above the shown limit: the same
        {40000, 149, 31950},   // lines of 150 bytes: the last whole one ends at 31,950
        {40000, 39999, 32000}, // one line longer than the limit: as much as fits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + " bytes, lines of " + std::to_string(row.width));
        MaintenanceReport* report = NewMaintenanceReport(nullptr, 5, 1);
        ASSERT_NE(report, nullptr);
        const std::string text = LinesOf(row.size, row.width);
        ASSERT_EQ(noErr, PtrAndHand(text.data(), report->fStream, int32_t(text.size())));
        const std::string shown = ReportShownText(*report);
        EXPECT_EQ(shown.size(), row.shown);
        EXPECT_EQ(shown, text.substr(0, row.shown));
        if (row.shown < row.size && row.width < 32000) {
            EXPECT_EQ(shown.back(), '\r');
        }
        DisposeMaintenanceReport(report);
    }
}

} // namespace
