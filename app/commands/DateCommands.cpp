/*
 * Reads a date cell into a day, month and year, then either answers one part of it or stores a
 * moved date. A cell of another type counts as the null date; nothing here converts it. A move
 * runs in a fixed order: years, months, the day pulled back into its month, then the days; another
 * order would give other dates. Without a result cell or a needed parameter the commands return
 * with nothing stored.
 */
#include "commands/DateCommands.h"

#include <kzmac/DateTimeUtils.h>

#include <cstdint>

#include "commands/TextCells.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppSettings.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;

constexpr int16_t kDayOfDate = 23;
constexpr int16_t kMonthOfDate = 24;
constexpr int16_t kYearOfDate = 25;
constexpr int16_t kWeekdayOfDate = 114;
constexpr int64_t kMonthsPerYear = 12;

DateRecord DateOf(const ValueCell& cell) {
    if (cell.fType != K::kDate) return DateRecord{0, 0, 0};
    return DateRecord{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth, cell.uValue.fDate.fYear};
}

// The day of the week through the system's conversion to seconds and back, which fills it in;
// the null date keeps the record's start value.
int16_t WeekdayOf(const DateRecord& date) {
    if (date.day == 0 && date.month == 0 && date.year == 0) return kNullDateWeekday;
    // A nonzero setting takes the 32-bit seconds, which cover far fewer years than the long form
    // below.
    if (GetAppSettingsWord(kSettingsWordDateMode) != 0) {
        DateTimeRec rec{date.year, date.month, date.day, 0, 0, 0, kNullDateWeekday};
        uint32_t seconds = 0;
        DateToSeconds(&rec, &seconds);
        SecondsToDate(seconds, &rec);
        return rec.dayOfWeek;
    }
    LongDateRec rec{};
    rec.year = date.year;
    rec.month = date.month;
    rec.day = date.day;
    rec.dayOfWeek = kNullDateWeekday;
    LongDateTime seconds = 0;
    LongDateToSeconds(&rec, &seconds);
    LongSecondsToDate(&seconds, &rec);
    return rec.dayOfWeek;
}

// Keeps the low 16 bits, so a sum too large for a date's field wraps: 70000 becomes 4464.
int16_t Low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF));
}

// The month and year moved by the months (the division truncates toward zero, the remainder
// takes the dividend's sign).
void MoveMonths(DateRecord& date, int32_t months) {
    int64_t m = date.month;
    int64_t y = date.year;
    if (months < 0) {
        // Widened before the sign changes, since the lowest 32-bit number has no positive
        // counterpart. January 2020 moved by -14: one year and two months off give month -1 of
        // 2019, which becomes November 2018.
        const int64_t k = -int64_t{months};
        y -= k / kMonthsPerYear;
        m -= k % kMonthsPerYear;
        if (m <= 0) {
            m += kMonthsPerYear;
            y -= 1;
        }
    } else {
        // Counted from 0 so that December stays in its year: November plus 3 gives 13, one year on
        // and month 2. A month of 0 moved by 0 gives -1, whose remainder brings back 0, so the
        // null date stays null.
        const int64_t t = (m + months) - 1;
        y += t / kMonthsPerYear;
        m = t % kMonthsPerYear + 1;
    }
    date.month = Low16(m);
    date.year = Low16(y);
}

bool SameDate(const DateRecord& a, const DateRecord& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

// Goes back day by day until the conversion to a day number and back keeps the date (31 April
// becomes 30 April); a day that reaches 0 becomes 1.
void MakeDayValid(DateRecord& date) {
    for (;;) {
        const double dayNumber = DateToDayNumber(date, nullptr);
        DateRecord back{};
        DayNumberToDate(&dayNumber, &back);
        if (SameDate(back, date)) return;
        date.day = static_cast<int16_t>(date.day - 1);
        // Ends the loop for a month or year that the conversions never give back, whatever the
        // day.
        if (date.day <= 0) {
            date.day = 1;
            return;
        }
    }
}

// The date moved; the null date when it has no month or year left.
DateRecord ShiftedDate(DateRecord date, int32_t years, int32_t months, int32_t days) {
    const DateRecord null{0, 0, 0};
    date.year = Low16(int64_t{date.year} + years);
    MoveMonths(date, months);
    if (date.month == 0 || date.year == 0) return null;
    int64_t dayCount = days;
    if (date.day != 0) {
        // Must come before the days are added: 31 January 2023 plus one month and one day is first
        // 28 February, then 1 March.
        MakeDayValid(date);
    } else if (dayCount != 0) {
        // A date without a day starts at the first, which uses up one of the days: day 0 plus 5
        // days is day 1 plus 4, the 5th.
        date.day = 1;
        dayCount -= 1;
    } else {
        return null;
    }
    if (dayCount != 0 && date.month >= 1) {
        const auto dayNumber = static_cast<int64_t>(DateToDayNumber(date, nullptr));
        const auto moved = static_cast<double>(dayNumber + dayCount);
        DayNumberToDate(&moved, &date);
    }
    return date;
}

} // namespace

void DatePartCommand(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    if (!call->result || !p) return;
    const DateRecord date = DateOf(*p);
    switch (call->commandNumber) {
    case kDayOfDate:
        StoreLongResult(*call->result, date.day);
        break;
    case kMonthOfDate:
        StoreLongResult(*call->result, date.month);
        break;
    case kYearOfDate:
        StoreLongResult(*call->result, date.year);
        break;
    case kWeekdayOfDate:
        StoreLongResult(*call->result, WeekdayOf(date));
        break;
    default:
        break;
    }
}

void ShiftDateCommand(CommandCall* call) {
    const ValueCell* date = ValueParameter(call, 1);
    const ValueCell* years = ValueParameter(call, 2);
    const ValueCell* months = ValueParameter(call, 3);
    const ValueCell* days = ValueParameter(call, 4);
    if (!call->result || !date || !years || !months || !days) return;
    // The move is finished before the result cell is written, so the parameters are read with
    // their old contents.
    const DateRecord moved =
        ShiftedDate(DateOf(*date), ValueToLong(*years), ValueToLong(*months), ValueToLong(*days));
    ValueCell& result = *call->result;
    result.fType = K::kDate;
    result.uValue.fDate = CellDate{moved.day, moved.month, moved.year};
}
