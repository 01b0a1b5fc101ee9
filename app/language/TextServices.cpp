/*
 * Converts reals, longs, dates and times to length-byte strings, reads numbers back, and lays
 * finished strings into display formats. Separators, date order and time words come from the
 * system text settings at each call. RealToText also writes the binary real directly behind its
 * text, and the scientific display format reads it from there, so such a text must reach
 * ApplyNumericDisplayFormat with those trailing bytes intact. The format routines work on
 * std::string copies and write the result back over the input buffer.
 */
#include "language/TextServices.h"

#include <kzmac/DateTimeUtils.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "toolbox/core/StoredFields.h"
#include "toolbox/core/SystemTextSettings.h"

namespace {

using Text = std::string;

Text FromP(const uint8_t* p) {
    return p ? Text(reinterpret_cast<const char*>(p + 1), p[0]) : Text();
}

// Longer text is cut without notice. The output needs max + 1 bytes, and bytes behind the text
// keep their old contents.
void ToP(const Text& s, uint8_t* out, size_t max = 255) {
    const size_t n = std::min(s.size(), max);
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, s.data(), n);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Scientific text of a finite, non-negative value: "d.ddde±xx" with digits significant digits.
Text Scientific(double value, int digits) {
    // One digit stands before the point, so the precision is digits - 1: 19 digits ask for 18
    // decimals. to_chars ignores the locale and writes "." as the point, which the callers rely
    // on.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                 std::max(digits - 1, 0));
    return Text(buf, r.ptr);
}

// The width counts digits without the sign, so -5 with width 2 gives "-05". The 64-bit parameter
// lets the lowest 32-bit value be negated.
Text Decimal(int64_t value, int width = 0) {
    Text s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    if (value < 0) s.insert(0, 1, '-');
    return s;
}

// The abbreviated date takes the first three bytes of a name, so each name needs at least three.
const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// Day, month and year in the system order; false for an order code outside 0 to 5.
bool Ordered(const Text& d, const Text& m, const Text& y, int32_t order, char sep, Text* out) {
    const Text* parts[3];
    switch (order) {
    case kDateOrderMDY:
        parts[0] = &m, parts[1] = &d, parts[2] = &y;
        break;
    case kDateOrderDMY:
        parts[0] = &d, parts[1] = &m, parts[2] = &y;
        break;
    case kDateOrderYMD:
        parts[0] = &y, parts[1] = &m, parts[2] = &d;
        break;
    case kDateOrderMYD:
        parts[0] = &m, parts[1] = &y, parts[2] = &d;
        break;
    case kDateOrderDYM:
        parts[0] = &d, parts[1] = &y, parts[2] = &m;
        break;
    case kDateOrderYDM:
        parts[0] = &y, parts[1] = &d, parts[2] = &m;
        break;
    default:
        // An unknown order leaves *out as it was, and callers must allow for that.
        return false;
    }
    *out = *parts[0] + sep + *parts[1] + sep + *parts[2];
    return true;
}

enum class DateLength { Short, Abbreviated, Long };

// The platform's date text; the long-date round trip normalises an invalid day.
Text SystemDateText(const DateRecord& date, DateLength length) {
    LongDateRec rec{};
    rec.year = date.year;
    rec.month = date.month;
    rec.day = date.day;
    LongDateTime secs = 0;
    // The round trip also supplies the weekday, which the caller's record does not have; 31 April
    // comes back as 1 May.
    LongDateToSeconds(&rec, &secs);
    LongSecondsToDate(&secs, &rec);
    // The clamps keep the indexes inside the name tables even if the conversion returned an odd
    // month or weekday.
    const int month = std::clamp<int>(rec.month, 1, 12) - 1;
    const int weekday = std::clamp<int>(rec.dayOfWeek, 1, 7) - 1;
    // Years before the era count down from 0: year 1 becomes 0 and year 2 becomes -1.
    const Text year = Decimal(rec.era < 0 ? 1 - rec.year : rec.year);
    const SystemTextSettings& s = GetSystemTextSettings();
    switch (length) {
    case DateLength::Short: {
        Text out;
        Ordered(Decimal(rec.day), Decimal(rec.month), year, s.dateOrder, s.dateSeparator, &out);
        return out;
    }
    case DateLength::Abbreviated:
        // Gives a text such as "Wed, Mar 5, 2025".
        return Text(kDayNames[weekday], 3) + ", " + Text(kMonthNames[month], 3) + " " +
               Decimal(rec.day) + ", " + year;
    case DateLength::Long:
        break;
    }
    return Text(kDayNames[weekday]) + ", " + kMonthNames[month] + " " + Decimal(rec.day) + ", " +
           year;
}

// The kinds differ in what happens when no character reaches them: drop is erased, pad becomes
// kFormatPadChar, fill becomes the fill character, and keep has no step of its own.
bool IsPlaceholder(uint8_t c) {
    return c == kFormatDrop || c == kFormatPad || c == kFormatFill || c == kFormatKeep;
}

} // namespace

void RealToText(const double* value, uint8_t* text, int16_t flag) {
    const double v = *value;
    // Flag 0 writes for display with the system's separator; any other flag writes "." regardless
    // of the settings.
    const char sep = flag == 0 ? static_cast<char>(GetSystemTextSettings().decimalSeparator) : '.';
    Text out;
    if (std::isnan(v)) {
        // empty
    } else if (std::isinf(v)) {
        out = v < 0 ? "-INF" : "INF";
    } else {
        const bool negative = v < 0;
        const double a = std::fabs(v);
        // Minus zero arrives here as well and gives "0" without a sign, because it is not below 0.
        if (a == 0) {
            out = "0";
        } else {
            // Nineteen digits are more than a double carries, so the tail shows conversion noise
            // that the rounding below removes.
            const Text sci = Scientific(a, 19);
            const size_t e = sci.find('e');
            const int32_t x = std::atoi(sci.c_str() + e + 1);
            // Exponents beyond 15 either way are shown with six digits, 1e20 as 1.00000e+20, and
            // return before the rounding and zero trimming.
            if (x < -15 || x > 15) {
                out = Scientific(a, 6);
                const size_t dot = out.find('.');
                if (dot != Text::npos) out[dot] = sep;
                if (negative) out.insert(0, 1, '-');
                ToP(out, text, kNumberTextMax);
                // The real's bytes follow the text directly, so the buffer must have room for them
                // beyond the length the string reports.
                std::memcpy(text + 1 + text[0], value, kCarriedRealSize);
                return;
            }
            // Removes the point, so that the separator can be placed by the exponent: 1.234e+02
            // gives the digits 1234.
            Text digits = sci.substr(0, 1) + sci.substr(2, e - 2);
            if (x >= 0) {
                // With exponent 2, three digits go in front of the separator: 123.4.
                out = digits.substr(0, x + 1) + sep + digits.substr(x + 1);
            } else {
                // With exponent -2, one zero goes between the separator and the digits: 0.01234.
                out = Text("0") + sep + Text(-x - 1, '0') + digits;
            }
            // Noise rounding of the last digits of the conversion (positions below are 1-based).
            const int32_t n = kRealNoiseDigits;
            const int32_t len = static_cast<int32_t>(out.size());
            const int32_t s = static_cast<int32_t>(out.find(sep)) + 1;
            // Rounding is tried only on long texts in which the digit looked at lies behind the
            // separator.
            if (len > 15 && s + n < len) {
                // The last n digits are disregarded, and the digit before them decides: a 9 rounds
                // up, a 0 cuts the run of zeros, and any other digit leaves the text alone.
                int32_t p = len - n;
                if (out[p - 1] == '9') {
                    // 0.3 converts to 0.2999999999999999889. When p falls on one of the nines it
                    // walks back to the 2, the rest is cut, and the carry makes it 0.3.
                    while (p > s + 1 && out[p - 1] == '9')
                        --p;
                    out.resize(p);
                    int32_t q = p;
                    bool carry = true;
                    while (carry && q >= 1) {
                        char& c = out[q - 1];
                        // A carry that reaches the separator removes it with the empty fraction
                        // and goes on into the integer part. So 9.999… becomes 9, then 0, and the
                        // insertion after the loop makes 10.
                        if (q == s) {
                            out.resize(s - 1);
                        } else if (c == '9') {
                            c = '0';
                        } else {
                            ++c;
                            carry = false;
                        }
                        --q;
                    }
                    if (carry) out.insert(0, 1, '1');
                } else if (out[p - 1] == '0') {
                    while (p > s && out[p - 1] == '0')
                        --p;
                    // When the zeros reach back to the separator it goes too, so 2.000… becomes 2;
                    // otherwise the last non-zero digit ends the text.
                    out.resize(p == s ? s - 1 : p);
                }
            }
        }
        // The sign is added after the rounding, since a carry may put a new digit in front.
        if (negative) out.insert(0, 1, '-');
        if (out.find('.') != Text::npos) {
            while (out.size() > 1 && out.back() == '0')
                out.pop_back();
            if (out.size() > 1 && out.back() == '.') out.pop_back();
        }
    }
    ToP(out, text, kNumberTextMax);
    std::memcpy(text + 1 + text[0], value, kCarriedRealSize);
}

namespace {

// Length of the decimal number at the start of s: [-]digits[.digits][e[-]digits], at least one
// mantissa digit; 0 when s does not start with one.
size_t NumberPrefix(const Text& s) {
    size_t i = 0, digits = 0;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // A lone "-" or "." has no mantissa digit and is no number.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is read ahead with its own index and accepted only if a digit follows, so
        // "12e-" has length 2.
        size_t j = i + 1;
        if (j < s.size() && s[j] == '-') ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

} // namespace

double TextToReal(const uint8_t* text, double* value) {
    const char sep = static_cast<char>(GetSystemTextSettings().decimalSeparator);
    Text kept;
    // Characters that cannot belong to a number vanish, so with a comma as separator "1 234,5"
    // becomes "1234.5". A "+" is dropped too, which still leaves "1e+05" readable as "1e05".
    for (char c : FromP(text)) {
        if (c == sep)
            kept += '.';
        else if (IsDigit(c) || c == '-' || c == 'E' || c == 'e')
            kept += c;
    }
    double result = 0;
    size_t len = 0;
    // Characters are taken off the front until a number starts: "--5" is read as -5. If none
    // starts, the result is 0.
    while (!kept.empty() && (len = NumberPrefix(kept)) == 0)
        kept.erase(0, 1);
    if (len > 0) {
        const auto r = std::from_chars(kept.data(), kept.data() + len, result);
        // from_chars leaves result untouched when out of range, so the value is chosen here:
        // infinity with the sign of the number, or 0 when a negative exponent shows it was too
        // small. "1e400" gives infinity and "1e-400" gives 0.
        if (r.ec == std::errc::result_out_of_range) {
            result = kept[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            const size_t e = kept.find_first_of("eE");
            if (e != Text::npos && e < len && kept[e + 1] == '-') result = 0;
        }
    }
    if (value) *value = result;
    return result;
}

int32_t PStringToLong(const uint8_t* text) {
    const Text s = FromP(text).substr(0, kNumberTextMax);
    uint32_t v = 0;
    bool negative = false;
    // Characters other than digits and "-" are skipped, and each "-" flips the sign wherever it
    // stands: "1-2" gives -12 and "--5" gives 5.
    for (char c : s) {
        if (IsDigit(c))
            v = v * 10u + static_cast<uint32_t>(c - '0');
        else if (c == '-')
            negative = !negative;
    }
    // Accumulating and negating in unsigned arithmetic makes large numbers wrap modulo 2^32 rather
    // than overflow a signed integer.
    return static_cast<int32_t>(negative ? 0u - v : v);
}

void LongToHexText(uint32_t value, uint8_t* text, bool prefix) {
    Text digits;
    // The body runs at least once, so 0 gives "0".
    do {
        digits.insert(0, 1, "0123456789ABCDEF"[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (prefix) {
        // With a prefix the digits are filled up to 4 or 8: 1F becomes 0x001F and 12345 becomes
        // 0x00012345.
        const size_t width = digits.size() <= 4 ? 4 : 8;
        digits.insert(0, width - digits.size(), '0');
        digits.insert(0, "0x");
    }
    ToP(digits, text, 31);
}

// The remainders keep the parts within their column widths, and hours wrap at 24. 3725 seconds are
// written as 01:02:05.
void DateToIsoText(const DateRecord& date, uint8_t* text, int32_t seconds) {
    const Text out = Decimal(date.year % 10000, 4) + "-" + Decimal(date.month % 100, 2) + "-" +
                     Decimal(date.day % 100, 2) + "T" + Decimal(seconds / 3600 % 24, 2) + ":" +
                     Decimal(seconds % 3600 / 60, 2) + ":" + Decimal(seconds % 60, 2);
    ToP(out, text);
}

void DateToText(const DateRecord& date, uint8_t* text, int32_t format) {
    const SystemTextSettings& s = GetSystemTextSettings();
    if (format == 8) {
        DateToIsoText(date, text, 0);
        return;
    }
    const char sep = static_cast<char>(s.dateSeparator);
    // A date whose year and month are both 0 is the empty date, whatever its day. Format 8 was
    // handled above, so its empty date keeps the ISO shape.
    if (date.year == 0 && date.month == 0) {
        ToP(Text("00") + sep + "00" + sep + "00", text);
        return;
    }
    Text out;
    if (format == 0 || format == 4 || format == 7 || format == 15) {
        Text year = Decimal(date.year);
        if (format == 0 || format == 4) {
            int32_t base = 0, pivot = 0;
            GetDefaultCentury(&base, &pivot);
            // Years in the hundred-year window are shortened to two digits. With base 1900 and
            // pivot 30 the window is 1930 to 2029: 2005 becomes "05", while 2030 stays whole
            // because two digits would be ambiguous.
            if (date.year >= base + pivot && date.year <= base + pivot + 99)
                year = Decimal(date.year % 100, 2);
        }
        // With an unknown date order the function returns without writing to text.
        if (!Ordered(Decimal(date.day, 2), Decimal(date.month, 2), year, s.dateOrder, sep, &out))
            return;
    } else if (format == 1 || format < 0) {
        out = SystemDateText(date, DateLength::Short);
    } else if (format == 3 || format == 5) {
        out = SystemDateText(date, DateLength::Long);
    } else {
        out = SystemDateText(date, DateLength::Abbreviated);
    }
    ToP(out, text);
}

void TimeToText(int32_t seconds, uint8_t* text, int32_t format) {
    const SystemTextSettings& s = GetSystemTextSettings();
    // The ISO form puts the time behind an all-zero date.
    if (format == 6) {
        DateToIsoText(DateRecord{0, 0, 0}, text, seconds);
        return;
    }
    const int32_t h = seconds / 3600, m = seconds % 3600 / 60, sec = seconds % 60;
    // Formats 0 to 2 write two digits for hours and seconds; format 5 pads the minutes alone, and
    // the others pad nothing.
    const bool padHS = format >= 0 && format <= 2;
    const bool padM = padHS || format == 5;
    const Text hs = Decimal(h, padHS ? 2 : 0), ms = Decimal(m, padM ? 2 : 0),
               ss = Decimal(sec, padHS ? 2 : 0);
    const Text colon(1, static_cast<char>(s.timeSeparator));
    // The table holds three singular words and then three plural ones, in the order hours,
    // minutes, seconds. Counts of 0 and 1 take the singular.
    auto word = [&](int32_t count, int item) {
        return FromP(s.timeWords[count >= 2 ? item + 3 : item]);
    };
    Text out;
    switch (format) {
    case 2:
        out = hs + colon + ms;
        break;
    case 3:
        // Hours and minutes of 0 are left out while seconds are always written, so 3605 seconds
        // give 1 hour and 5 seconds.
        if (h > 0) out += hs + word(h, 0);
        if (m > 0) out += ms + word(m, 1);
        out += ss + word(sec, 2);
        break;
    case 4:
        if (h > 0) out += hs + word(h, 0);
        out += ms + word(m, 1);
        break;
    case 5: {
        // Twelve-hour clock: hour 0 is shown as 12 with the morning suffix, 12 stays 12 with the
        // evening suffix, and 13 becomes 1.
        int32_t hh = h % 24;
        const uint8_t* suffix = s.morningSuffix;
        if (hh == 0)
            hh = 12;
        else if (hh == 12)
            suffix = s.eveningSuffix;
        else if (hh > 12)
            hh -= 12, suffix = s.eveningSuffix;
        out = Decimal(hh) + colon + ms + FromP(suffix);
        break;
    }
    default:
        out = hs + colon + ms + colon + ss;
        break;
    }
    ToP(out, text);
}

namespace {

// The scientific form of the real carried after a value text, with count significant digits.
Text CarriedScientific(const uint8_t* text, int32_t count) {
    double v = 0;
    // The real is read only if it ends within the 256-byte string buffer; behind a longer text 0
    // is used instead.
    if (1 + text[0] + kCarriedRealSize <= 256) v = LoadF64Native(text + 1 + text[0]);
    if (!std::isfinite(v)) return std::isnan(v) ? Text() : (v < 0 ? "-INF" : "INF");
    Text out = Scientific(std::fabs(v), count);
    // signbit also sees the sign of minus zero, which a comparison with 0 would miss.
    if (std::signbit(v)) out.insert(0, 1, '-');
    return out;
}

Text SpecialFormat(const uint8_t* text, const Text& v, const Text& f) {
    const char sep = static_cast<char>(GetSystemTextSettings().decimalSeparator);
    uint8_t buf[256];
    const char kind = f.size() >= 2 ? f[1] : '\0';
    if (kind == '$' || kind == 'x' || kind == 'X') {
        const uint32_t n = static_cast<uint32_t>(PStringToLong(text));
        if (kind != '$') {
            LongToHexText(n, buf, true);
            return FromP(buf);
        }
        LongToHexText(n, buf, false);
        const Text digits = FromP(buf);
        // The characters after "$" are counted, not read, and give the minimum width: four of them
        // turn 31 into $001F.
        const size_t width = std::min<size_t>(f.size() - 2, 32);
        Text out = "$";
        if (digits.size() < width) out.append(width - digits.size(), '0');
        return (out + digits).substr(0, 31);
    }
    if (kind == '/') {
        int32_t seconds;
        if (v.find(sep) != Text::npos) {
            // A fractional number of seconds is rounded and then clamped, because casting a double
            // outside the 32-bit range is undefined.
            const double r = std::nearbyint(TextToReal(text, nullptr));
            seconds = r >= 2147483647.0    ? INT32_MAX
                      : r <= -2147483648.0 ? INT32_MIN
                                           : static_cast<int32_t>(r);
        } else {
            seconds = PStringToLong(text);
        }
        // The character after "/" is the TimeToText format as a digit; without it the format is 0.
        TimeToText(seconds, buf, f.size() >= 3 ? f[2] - '0' : 0);
        return FromP(buf);
    }
    ToP(f.substr(1), buf);
    // The digits after the leading character give the significant digits, 3 when missing or below
    // 1 and 18 at most. They are taken from the carried real, so they can exceed what the text
    // shows.
    int32_t n = PStringToLong(buf);
    n = n < 1 ? 3 : std::min(n, 18);
    return CarriedScientific(text, n);
}

// Runs of one kind of empty placeholder in [from, to): first and last position, or false.
bool FindRun(const Text& o, const std::vector<bool>& empty, uint8_t kind, size_t from, size_t to,
             size_t* first, size_t* last) {
    // The positions found need not be adjacent. Callers treat everything from first to last as the
    // run, literals in between included. When the answer is false, first and last are not set.
    bool found = false;
    for (size_t i = from; i < to && i < o.size(); ++i) {
        if (empty[i] && static_cast<uint8_t>(o[i]) == kind) {
            if (!found) *first = i;
            *last = i;
            found = true;
        }
    }
    return found;
}

} // namespace

void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format) {
    Text v = FromP(text);
    Text f = FromP(format).substr(0, kDisplayFormatMax);
    if (v.empty()) return;
    if (f.empty() || (f.size() < 2 && static_cast<uint8_t>(f[0]) < 32)) return;
    const char sep = static_cast<char>(GetSystemTextSettings().decimalSeparator);
    if (static_cast<uint8_t>(f[0]) == kFormatSpecial) {
        ToP(SpecialFormat(text, v, f), text);
        return;
    }
    // A number already in scientific notation has no digits to distribute and stays as it is.
    if (v.find('e') != Text::npos) return;

    // Sections.
    const size_t p1 = f.find(static_cast<char>(kFormatSection));
    const size_t p2 =
        p1 == Text::npos ? Text::npos : f.find(static_cast<char>(kFormatSection), p1 + 1);
    const bool hasSection = p1 != Text::npos;
    if (p2 != Text::npos) {
        // The third section serves the value "0" alone and is copied literally. For other values
        // it is cut off, which leaves a positive and a negative section.
        if (v == "0") {
            ToP(f.substr(p2 + 1), text);
            return;
        }
        f.resize(p2);
    }
    Text o = f;
    // The negative section brings its own sign or brackets, so the minus is taken out of the
    // value. Without sections the minus stays in the integer part and takes up a placeholder like
    // a digit.
    if (hasSection) {
        const size_t minus = v.find('-');
        if (minus != Text::npos) {
            v.erase(minus, 1);
            o = f.substr(p1 + 1);
        } else {
            o = f.substr(0, p1);
        }
    }

    const size_t split = v.find(sep);
    // Digits without a placeholder in the fraction are cut, not rounded, and a format without a
    // separator drops the fraction entirely.
    const Text intPart = v.substr(0, split).substr(0, 31);
    const Text fracPart = split == Text::npos ? Text() : v.substr(split + 1).substr(0, 31);
    const size_t u = o.find(sep); // 0-based; npos when there is none
    const size_t intEnd = u == Text::npos ? o.size() : u;
    // Marks the placeholders still waiting for a character. It runs parallel to o, so an insertion
    // or removal in one must be made in the other, or later steps look at the wrong positions.
    std::vector<bool> empty(o.size());
    for (size_t i = 0; i < o.size(); ++i)
        empty[i] = IsPlaceholder(static_cast<uint8_t>(o[i]));

    // Fraction digits.
    bool fracNonZero = false;
    if (u != Text::npos) {
        const Text before = o;
        std::vector<bool> received(o.size());
        size_t r = 0;
        for (size_t i = u + 1; i < o.size() && r < fracPart.size(); ++i) {
            if (!empty[i]) continue;
            received[i] = true;
            o[i] = fracPart[r++];
            empty[i] = false;
            if (o[i] >= '1' && o[i] <= '9') fracNonZero = true;
        }
        // A fraction whose placed digits are all 0 is taken back, so its placeholders count as
        // empty below: 5.004 with two decimals is treated like 5.
        if (!fracNonZero) {
            for (size_t i = u + 1; i < o.size(); ++i) {
                if (received[i]) o[i] = before[i], empty[i] = true;
            }
        }
    }

    // Integer digits, from the right.
    size_t used = 0;
    bool nonZero = false;
    size_t zeroAt = Text::npos;
    for (size_t i = intEnd; i-- > 0 && used < intPart.size();) {
        if (!empty[i]) continue;
        const char c = intPart[intPart.size() - 1 - used++];
        // The rightmost zero is held back until a non-zero digit turns up to its left. For 100 it
        // is filled in when the 1 is placed; for a plain 0 it never is, so a drop placeholder
        // shows nothing.
        if (c == '0' && !nonZero && zeroAt == Text::npos) {
            zeroAt = i;
            continue;
        }
        o[i] = c;
        empty[i] = false;
        if (c >= '1' && c <= '9' && !nonZero) {
            nonZero = true;
            if (zeroAt != Text::npos) o[zeroAt] = '0', empty[zeroAt] = false;
        }
    }
    // Characters are left over although the format has integer placeholders. A format without any
    // does not count as overflow.
    const bool overflow = used > 0 && used < intPart.size();

    // Empty placeholders of the fraction zone.
    if (u != Text::npos) {
        size_t first = 0, last = 0;
        if (FindRun(o, empty, kFormatFill, u + 1, o.size(), &first, &last)) {
            for (size_t i = first; i <= last; ++i)
                o[i] = kFormatFill, empty[i] = false;
        }
        if (FindRun(o, empty, kFormatPad, u + 1, o.size(), &first, &last)) {
            // When the fraction is empty the separator is padded over as well, so no lone
            // separator remains.
            if (!fracNonZero) first = u;
            for (size_t i = first; i <= last; ++i)
                o[i] = kFormatPadChar, empty[i] = false;
        }
        if (FindRun(o, empty, kFormatDrop, u + 1, o.size(), &first, &last)) {
            // An empty fraction takes its separator along, so 5 in a format with two drop decimals
            // ends as "5" without a trailing point.
            if (!fracNonZero && first == u + 1) first = u;
            o.erase(first, last - first + 1);
            empty.erase(empty.begin() + first, empty.begin() + last + 1);
        }
    }

    // Empty placeholders of the integer zone: fill, pad, then drop runs.
    bool anyDrop = false;
    // Drop comes last because erasing shifts the positions, while intEnd keeps its value.
    for (uint8_t kind : {kFormatFill, kFormatPad, kFormatDrop}) {
        size_t first = 0, last = 0;
        if (!FindRun(o, empty, kind, 0, intEnd, &first, &last)) continue;
        bool minus = false;
        // The run is stretched over literals up to the first digit, which removes unused grouping
        // marks. With d for drop, 1234 in d,ddd,ddd becomes d,dd1,234 and then 1,234.
        while (last + 1 < intEnd && !IsDigit(o[last + 1])) {
            ++last;
            if (!hasSection && o[last] == '-') minus = true;
        }
        if (kind == kFormatDrop) {
            anyDrop = true;
            o.erase(first, last - first + 1);
            empty.erase(empty.begin() + first, empty.begin() + last + 1);
            // A minus swallowed by the run is put back directly before the first digit.
            if (minus) o.insert(first, 1, '-'), empty.insert(empty.begin() + first, false);
        } else {
            for (size_t i = first; i <= last; ++i)
                o[i] = kind == kFormatFill ? kFormatFill : kFormatPadChar, empty[i] = false;
            // Padding keeps the width, so the minus takes the run's last position, next to the
            // digits.
            if (minus) o[last] = '-';
        }
    }
    // With all placeholders filled no run was cleaned up, so literals may separate the minus from
    // its digits: -123 in a four-place format with a comma after the first place gives "-,123",
    // which becomes "-123".
    if (!anyDrop && !hasSection && !o.empty() && o[0] == '-') {
        size_t k = 1;
        while (k < o.size() && !IsDigit(o[k]))
            ++k;
        o.replace(0, k, "-");
    }
    // A number too wide for its format is shown as a row of "<" instead of with digits missing.
    if (overflow) o.assign(o.size(), '<');
    ToP(o, text);
}

void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format) {
    Text v = FromP(text);
    const Text f = FromP(format).substr(0, kDisplayFormatMax);
    if (f.size() < 2 || v.empty()) return;
    Text o = f;
    // Filling from the right puts 5551234 into ddd-dddd as 555-1234, with d for drop. If the value
    // is longer than the format, its first characters are lost.
    for (size_t i = o.size(); i-- > 0 && !v.empty();) {
        if (!IsPlaceholder(static_cast<uint8_t>(o[i]))) continue;
        o[i] = v.back();
        v.pop_back();
    }
    // Unfilled drop places go, together with literals between them. With 1234 in the same format
    // the three in front are erased and "-1234" remains, as the hyphen lies behind the last of
    // them.
    const size_t first = o.find(static_cast<char>(kFormatDrop));
    if (first != Text::npos) {
        const size_t last = o.rfind(static_cast<char>(kFormatDrop));
        o.erase(first, last - first + 1);
    }
    ToP(o, text);
}
