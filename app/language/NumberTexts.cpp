/*
 * Converts between doubles and Pascal strings, and lays number and alpha texts into display
 * formats. Numeric formatting splits text and format into characters, picks a format section,
 * places the digits into its placeholders, then fills, pads or drops the places left empty, and
 * joins the result back into the caller's buffer. Parsing and formatting share the global decimal
 * separator, the format character table and the two-byte flag, so these must be set up first. Hex
 * texts, character search, comparisons of reals and the lookup of stored filters complete the set.
 */
#include "language/NumberTexts.h"

#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbfiles/PseudoResources.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using Text = std::string;

Text FromP(const uint8_t* p) {
    return p ? Text(reinterpret_cast<const char*>(p + 1), p[0]) : Text();
}

// The text is cut at max, which keeps the length byte within range. The buffer needs room for the
// length byte and the characters kept.
void ToP(const Text& s, uint8_t* out, size_t max = 255) {
    const size_t n = std::min(s.size(), max);
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, s.data(), n);
}

uint8_t FormatChar(int32_t role) {
    return static_cast<uint8_t>(FormatCharacters[role]);
}

// The platform's floating-style text of the value with the given significant digits.
Text Floating(double value, int16_t digits) {
    decform form{FLOATDECIMAL, 0, digits};
    uint8_t buffer[256];
    NumberToDecimalString(&form, value, buffer);
    return FromP(buffer);
}

int32_t NoiseDigits() {
    const int16_t n = GetAppSettingsWord(kSettingsWordNoiseDigits);
    return n <= 0 ? kDefaultNoiseDigits : n;
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Noise rounding of a plain text with the separator at 1-based position s.
void RoundNoise(Text& out, char sep) {
    const int32_t n = NoiseDigits();
    const int32_t length = static_cast<int32_t>(out.size());
    const size_t found = out.find(sep);
    if (found == Text::npos) return;
    const int32_t s = static_cast<int32_t>(found) + 1;
    // With n digits or fewer after the separator there is nothing to round. Past this test p lies
    // to the right of the separator.
    if (s + n >= length) return;
    // The digit just before the last n decides. With n = 3, "0.299999999999999" has a 9 there: the
    // run of nines is cut back to "0.2" and the carry makes "0.3". Likewise "0.500000000000001"
    // has a 0 there and shrinks to "0.5". Any other digit leaves the text alone.
    int32_t p = length - n; // 1-based
    if (out[p - 1] == '9') {
        while (p > s + 1 && out[p - 1] == '9')
            --p;
        out.resize(static_cast<size_t>(p));
        bool carry = true;
        for (int32_t q = p; carry && q >= 1; --q) {
            char& c = out[q - 1];
            // The carry gets here only when the fraction kept was a single 9. That digit is now 0,
            // so the separator and the fraction go and the carry moves on into the whole part.
            if (q == s) {
                out.resize(static_cast<size_t>(s - 1)); // the separator and what follows go
            } else if (c == '9') {
                c = '0';
            } else {
                ++c;
                carry = false;
            }
        }
        // A carry that outlives the first digit adds a new one: with n = 3, "9.99999999999999"
        // becomes "9.9", then "0", then "10".
        if (carry) out.insert(0, 1, '1');
    } else if (out[p - 1] == '0') {
        while (p > s && out[p - 1] == '0')
            --p;
        out.resize(static_cast<size_t>(p == s ? s - 1 : p));
    }
}

} // namespace

// Besides the text, the eight raw bytes of the value are stored right behind its last character,
// so the buffer must hold kNumberTextMax + 9 bytes. A null value counts as 0, and a NaN gives an
// empty text with the value still behind it. Flag 0 writes the global decimal separator, other
// flags a point.
void RealToText(const double* value, uint8_t* text, int16_t flag) {
    if (!text) return;
    const double v = value ? *value : 0;
    const char sep = flag == 0 ? static_cast<char>(gDecimalSeparator) : '.';
    Text out;
    const bool negative = v < 0;
    const double a = std::fabs(v);
    if (std::isnan(v)) {
        // the empty text
    } else if (std::isinf(v)) {
        out = negative ? "-INF" : "INF";
    } else if (a == 0) {
        out = "0";
    } else {
        // The conversion works on the absolute value, and the sign is put back at the end. That
        // way the digit handling and noise rounding below never meet a minus.
        Text conversion = Floating(a, kRealConversionDigits);
        conversion.erase(std::remove(conversion.begin(), conversion.end(), ' '), conversion.end());
        size_t marker = conversion.find('E');
        if (marker == Text::npos) marker = conversion.find('e');
        uint8_t exponentText[256];
        ToP(marker == Text::npos ? Text() : conversion.substr(marker + 1), exponentText);
        const int32_t x = PStringToLong(exponentText);
        // Exponents beyond 15 either way keep the exponent form. It returns early, past the noise
        // rounding and the trimming of zeros.
        if (x < -15 || x > 15) {
            out = Floating(a, kExponentFormDigits);
            const size_t point = out.find('.');
            if (point != Text::npos) out[point] = sep;
            if (negative) out.insert(0, 1, '-');
            ToP(out, text, kNumberTextMax);
            StoreF64Native(text + 1 + text[0], v);
            return;
        }
        const Text mantissa = conversion.substr(0, marker);
        Text digits;
        for (char c : mantissa)
            if (IsAsciiDigit(c)) digits += c;
        // The exponent x places the separator among the digits. For 1234.5, x is 3, so four digits
        // stand before it; for 0.00123, x is -3, so two zeros are put between the separator and
        // the 1.
        if (x >= 0) {
            const size_t whole = std::min(digits.size(), static_cast<size_t>(x) + 1);
            out = digits.substr(0, whole) + sep + digits.substr(whole);
        } else {
            out = Text("0") + sep + Text(static_cast<size_t>(-x - 1), '0') + digits;
        }
        // Texts of 15 characters or fewer, separator included, are taken as they are.
        if (out.size() > 15) RoundNoise(out, sep);
    }
    if (negative && !out.empty() && out[0] != '-') out.insert(0, 1, '-');
    if (out.find('.') != Text::npos) {
        while (out.size() > 1 && out.back() == '0')
            out.pop_back();
        if (out.size() > 1 && out.back() == '.') out.pop_back();
    }
    ToP(out, text, kNumberTextMax);
    StoreF64Native(text + 1 + text[0], v);
}

namespace {

// Whether the text starts with a number: an optional "-", then a digit, or a point and a digit.
bool StartsWithNumber(const Text& s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && IsAsciiDigit(s[i])) return true;
    return i + 1 < s.size() && s[i] == '.' && IsAsciiDigit(s[i + 1]);
}

// The digits, "-", "E", "e" and the separator (written as ".") of the text, in their order.
Text NumberCharacters(const Text& text, char sep) {
    Text kept;
    for (char c : text) {
        if (c == sep)
            kept += '.';
        else if (IsAsciiDigit(c) || c == '-' || c == 'E' || c == 'e')
            kept += c;
    }
    return kept;
}

double ReadDecimal(const Text& s) {
    uint8_t buffer[256];
    ToP(s, buffer);
    return DecimalStringToNumber(buffer);
}

} // namespace

// Reads a number out of loosely written text: characters that cannot belong to a number are
// skipped, and text without a number gives 0. With a comma as separator, "1.234,5" is read as
// 1234.5, since the point is dropped and the comma becomes the point. The result is returned and
// also stored through value unless that is null.
double TextToReal(const uint8_t* text, double* value) {
    const Text original = FromP(text);
    const char sep = static_cast<char>(gDecimalSeparator);
    double result = 0;
    if (gTwoByteText && IsDoubleByteLanguage(-2)) {
        uint8_t buffer[256];
        ToP(original, buffer);
        int16_t position = 1;
        uint8_t valid = 0;
        ScanDecimalNumber(buffer, &position, nullptr, &valid);
        // The scanner's answer counts only when it accepted the text up to its last byte.
        // Otherwise the text is filtered down to its number characters.
        if (!original.empty() && valid && position == buffer[0] + 1) {
            result = DecimalStringToNumber(buffer);
        } else {
            const Text kept = NumberCharacters(original, sep);
            result = ReadDecimal(kept.empty() ? Text("0") : kept);
        }
    } else {
        Text kept = NumberCharacters(original, sep);
        if (kept == ".") kept.clear();
        if (kept.empty()) kept = "0";
        // Letters e and stray signs survive the filter, so characters are removed from the front
        // until a number starts. "Price 12" is filtered to "e12" and then read as "12".
        while (!kept.empty() && !StartsWithNumber(kept))
            kept.erase(0, 1);
        if (kept.empty()) kept = "0";
        result = ReadDecimal(kept);
    }
    if (value) *value = result;
    return result;
}

// --- display formats ---

namespace {

// One character of a text: a single byte, or in two-byte scripts the code of a two-byte
// character (first byte in the high half).
struct Char {
    uint16_t code;
    bool single;
};
using Chars = std::vector<Char>;

Chars Split(const Text& bytes) {
    Chars out;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t n = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < n;) {
        uint32_t code = 0;
        int32_t count = 1;
        GetMultiByteCharCode(p, i, n, &code, &count);
        out.push_back(Char{static_cast<uint16_t>(code), count == 1});
        // Advancing by at least one byte keeps the loop moving even if a count of 0 comes back.
        i += std::max<int32_t>(count, 1);
    }
    return out;
}

Text Join(const Chars& chars) {
    Text out;
    for (const Char& c : chars) {
        if (!c.single) out += static_cast<char>(c.code >> 8);
        out += static_cast<char>(c.code & 0xFF);
    }
    return out;
}

Char Single(uint8_t byte) {
    return Char{byte, true};
}

bool Is(const Char& c, uint8_t byte) {
    return c.single && c.code == byte;
}

// The placeholder role (0 to 3) of the character, or -1.
int32_t PlaceholderRole(const Char& c) {
    if (!c.single) return -1;
    for (int32_t role = kFormatDropPlaceholder; role <= kFormatKeepPlaceholder; ++role)
        if (c.code == FormatChar(role)) return role;
    return -1;
}

bool IsDigitChar(const Char& c) {
    if (gTwoByteText) return IsDigitOfAnySet(c.code);
    return c.single && c.code >= '0' && c.code <= '9';
}

bool IsNonZeroDigit(const Char& c) {
    if (gTwoByteText) {
        const int32_t value = DigitValueOfAnySet(c.code);
        return value >= 1 && value <= 9;
    }
    return c.single && c.code >= '1' && c.code <= '9';
}

bool IsZeroDigit(const Char& c) {
    if (gTwoByteText) return DigitValueOfAnySet(c.code) == 0;
    return Is(c, '0');
}

// In two-byte mode the zero comes from the first digit set and may itself be a two-byte character,
// so the single flag follows from its code.
Char ZeroChar() {
    const uint16_t z = gTwoByteText ? gDigitSetZeros[0] : '0';
    return Char{z, z < 256};
}

// The minus that the integer zone's runs look for and write.
Char RunMinus() {
    return gTwoByteText ? Single(FormatChar(kFormatTwoByteMinus)) : Single('-');
}

bool IsRunMinus(const Char& c) {
    const Char m = RunMinus();
    return c.single && c.code == m.code;
}

// Handles formats that begin with the special mark. The second character chooses the result: "$"
// or "x" for hexadecimal, "/" for a time, and otherwise the rest of the format is a count of
// significant digits.
Text SpecialFormat(const uint8_t* text, const Chars& v, const Chars& f, const Text& formatBytes,
                   const double* value) {
    uint8_t buffer[256];
    // A format of the mark alone gets a kind that equals no single byte, so it falls through to
    // the significant digits.
    const Char kind = f.size() >= 2 ? f[1] : Char{0, false};
    if (Is(kind, '$') || Is(kind, 'x') || Is(kind, 'X')) {
        const uint32_t n = static_cast<uint32_t>(PStringToLong(text));
        if (!Is(kind, '$')) {
            LongToHexText(n, buffer, true);
            return FromP(buffer);
        }
        LongToHexText(n, buffer, false);
        const Text digits = FromP(buffer);
        // The format's length sets the width: each byte after the "$" asks for one digit. The
        // mark, "$" and four more bytes turn 255 into "$00FF". Longer numbers are not shortened to
        // the width, only to kHexTextMax.
        const size_t width = std::min<size_t>(formatBytes.size() - 2, 32);
        Text out = "$";
        if (digits.size() < width) out.append(width - digits.size(), '0');
        return (out + digits).substr(0, kHexTextMax);
    }
    if (Is(kind, '/')) {
        bool hasSeparator = false;
        for (const Char& c : v)
            hasSeparator = hasSeparator || Is(c, gDecimalSeparator);
        int32_t seconds = 0;
        // Text with a decimal separator is read as a real and rounded to whole seconds; other text
        // is read directly as an integer.
        if (hasSeparator) {
            const double real = TextToReal(text, nullptr);
            seconds = RoundToLong(&real);
        } else {
            seconds = PStringToLong(text);
        }
        // The character after the slash selects the time format by its digit, so "/2" after the
        // mark means format 2. Without one it is 0.
        const int32_t timeFormat = f.size() >= 3 ? static_cast<int32_t>(f[2].code) - '0' : 0;
        TimeToText(seconds, buffer, timeFormat);
        return FromP(buffer);
    }
    ToP(formatBytes.substr(1), buffer);
    int32_t digits = PStringToLong(buffer);
    // A count below 1 becomes 3 and a count above 18 becomes 18.
    digits = digits < 1 ? 3 : std::min(digits, 18);
    const double real = value ? *value : TextToReal(text, nullptr);
    return Floating(real, static_cast<int16_t>(digits));
}

struct Run {
    size_t first = 0, last = 0;
    bool found = false;
};

// Finds the first and last unfilled placeholder of one role in [from, to). The span may enclose
// literals or other characters, and callers treat it as a whole; this is how a thousands comma
// between two unused places disappears with them.
Run EmptyRun(const Chars& o, const std::vector<bool>& received, int32_t role, size_t from,
             size_t to) {
    Run run;
    for (size_t i = from; i < to && i < o.size(); ++i) {
        if (received[i] || PlaceholderRole(o[i]) != role) continue;
        if (!run.found) run.first = i;
        run.last = i;
        run.found = true;
    }
    return run;
}

// The section of the format that the value takes: the first, the second for a negative value
// (its minus then dropped from v), the third for a zero. False with *zeroText set when the
// value is zero and the format has a third section, which stands as it is.
bool ChooseSection(Chars& v, Chars& f, Chars* o, bool* hasSection, Chars* zeroText) {
    const uint8_t section = FormatChar(kFormatSectionSeparator);
    size_t p1 = f.size(), p2 = f.size();
    for (size_t i = 0; i < f.size(); ++i)
        if (Is(f[i], section)) {
            p1 = i;
            break;
        }
    // When there is no first separator, p1 is the format's size and this loop does not run, so p2
    // stays at the size too.
    for (size_t i = p1 + 1; i < f.size(); ++i)
        if (Is(f[i], section)) {
            p2 = i;
            break;
        }
    *hasSection = p1 < f.size();
    if (p2 < f.size()) {
        // Zero means exactly one zero digit. A text such as "0.0" does not take the third section.
        if (v.size() == 1 && IsZeroDigit(v[0])) {
            zeroText->assign(f.begin() + p2 + 1, f.end());
            return false;
        }
        f.resize(p2);
    }
    *o = f;
    if (*hasSection) {
        auto minus = std::find_if(v.begin(), v.end(), [](const Char& c) { return Is(c, '-'); });
        if (minus != v.end()) {
            // The second section shows the sign by its own literals, so the minus is taken out.
            // With no second section it stays in v and later occupies a placeholder like a digit.
            v.erase(minus);
            o->assign(f.begin() + p1 + 1, f.end());
        } else {
            o->assign(f.begin(), f.begin() + p1);
        }
    }
    return true;
}

// One value placed into one section: the section as it was, the output so far, which of its
// places received a character, and the point that splits the integer zone from the fraction.
struct Placing {
    explicit Placing(const Chars& section) : o(section), format(section) {
        // Only the first point splits the section; without one, u is the section's size and the
        // whole section is the integer zone.
        u = o.size();
        for (size_t i = 0; i < o.size(); ++i)
            if (Is(o[i], FormatChar(kFormatDecimalPoint))) {
                u = i;
                break;
            }
        hasPoint = u < o.size();
        zoneEnd = u;
        received.assign(o.size(), false);
    }

    Chars o;
    Chars format;
    std::vector<bool> received;
    size_t u = 0; // the format's point, o.size() when none
    bool hasPoint = false;
    size_t zoneEnd = 0; // the integer zone is [0, zoneEnd)
};

// Fraction digits, left to right; put back when none of them is 1 to 9. True when one is.
bool PlaceFraction(Placing& p, const Chars& fraction) {
    bool fractionSignificant = false;
    if (!p.hasPoint) return false;
    Chars& o = p.o;
    size_t r = 0;
    // Digits beyond the last placeholder are cut, not rounded: 1.239 in "#.##" gives "1.23", with
    // "#" as a placeholder and "." as the point.
    for (size_t i = p.u + 1; i < o.size() && r < fraction.size(); ++i) {
        if (PlaceholderRole(o[i]) < 0) continue;
        o[i] = fraction[r++];
        p.received[i] = true;
        fractionSignificant = fractionSignificant || IsNonZeroDigit(o[i]);
    }
    // A fraction of zeros alone is taken back, so its places count as empty and their roles decide
    // what shows there.
    if (!fractionSignificant) {
        for (size_t i = p.u + 1; i < o.size(); ++i)
            if (p.received[i]) o[i] = p.format[i], p.received[i] = false;
    }
    return fractionSignificant;
}

// Integer digits, right to left; a first zero waits for a significant digit. True when the
// zone has too few places for the digits.
bool PlaceInteger(Placing& p, const Chars& whole) {
    Chars& o = p.o;
    size_t used = 0;
    bool significant = false;
    size_t zeroAt = o.size();
    for (size_t i = p.zoneEnd; i-- > 0 && used < whole.size();) {
        if (PlaceholderRole(o[i]) < 0) continue;
        const Char c = whole[whole.size() - 1 - used++];
        // The first zero uses up its place but is not written yet. For "10" it is filled in once
        // the 1 is placed. For a lone "0" the place stays empty, so its placeholder's role decides
        // whether anything appears.
        if (IsZeroDigit(c) && !significant && zeroAt == o.size()) {
            zeroAt = i;
            continue;
        }
        o[i] = c;
        p.received[i] = true;
        if (IsNonZeroDigit(c) && !significant) {
            significant = true;
            if (zeroAt < o.size()) o[zeroAt] = ZeroChar(), p.received[zeroAt] = true;
        }
    }
    // A zone with no placeholder at all is not an overflow; its literals simply stand. A minus in
    // the whole part needs a place as well, so "-123" overflows three places.
    return used > 0 && used < whole.size();
}

// Empty placeholders of the fraction zone: fill, pad, then drop.
void FinishFractionZone(Placing& p, bool fractionSignificant) {
    if (!p.hasPoint) return;
    Chars& o = p.o;
    std::vector<bool>& received = p.received;
    const size_t u = p.u;
    // The roles are handled in a fixed order, and places written by one pass are marked as
    // received so that a later pass does not take them for empty placeholders.
    Run run = EmptyRun(o, received, kFormatFillPlaceholder, u + 1, o.size());
    if (run.found)
        for (size_t i = run.first; i <= run.last; ++i)
            o[i] = Single(FormatChar(kFormatFillPlaceholder)), received[i] = true;
    run = EmptyRun(o, received, kFormatPadPlaceholder, u + 1, o.size());
    if (run.found) {
        // With no significant fraction digit the padding begins at the point itself, so no point
        // is left standing before blank places.
        const size_t from = fractionSignificant ? run.first : u;
        for (size_t i = from; i <= run.last; ++i)
            o[i] = Single(FormatChar(kFormatPadCharacter)), received[i] = true;
    }
    run = EmptyRun(o, received, kFormatDropPlaceholder, u + 1, o.size());
    if (run.found) {
        // The point is dropped too when nothing significant follows it and the run begins right
        // behind it: 5 in "#.##" becomes "5", with "#" as the drop placeholder.
        const size_t from = !fractionSignificant && run.first == u + 1 ? u : run.first;
        o.erase(o.begin() + static_cast<ptrdiff_t>(from),
                o.begin() + static_cast<ptrdiff_t>(run.last) + 1);
        received.erase(received.begin() + static_cast<ptrdiff_t>(from),
                       received.begin() + static_cast<ptrdiff_t>(run.last) + 1);
    }
}

// Empty placeholders of the integer zone: fill, pad, then drop runs, each extended to the first
// digit on its right; a minus that a run passes stays in front of the digits. Then a leading
// minus moves next to them when no run was dropped.
void FinishIntegerZone(Placing& p, bool hasSection) {
    Chars& o = p.o;
    // The fraction zone must be finished before this one. It erases from the point onwards only,
    // so the end of the integer zone still holds here.
    const size_t zoneEnd = p.zoneEnd;
    bool dropRun = false;
    // Dropping has to come last: it shortens o without shortening received, and after it the two
    // no longer line up.
    for (int32_t role : {kFormatFillPlaceholder, kFormatPadPlaceholder, kFormatDropPlaceholder}) {
        Run run = EmptyRun(o, p.received, role, 0, zoneEnd);
        if (!run.found) continue;
        bool minusPassed = false;
        // The run swallows literals up to the first digit. With "#" to drop, "-5" in "#,###" is
        // placed as "#,#-5"; the run grows over the minus, is erased, and the minus is put back to
        // give "-5".
        while (run.last + 1 < zoneEnd && !IsDigitChar(o[run.last + 1])) {
            ++run.last;
            if (!hasSection && IsRunMinus(o[run.last])) minusPassed = true;
        }
        if (role == kFormatDropPlaceholder) {
            dropRun = true;
            o.erase(o.begin() + static_cast<ptrdiff_t>(run.first),
                    o.begin() + static_cast<ptrdiff_t>(run.last) + 1);
            if (minusPassed) o.insert(o.begin() + static_cast<ptrdiff_t>(run.first), Single('-'));
            continue;
        }
        const Char with = Single(FormatChar(role == kFormatFillPlaceholder ? kFormatFillPlaceholder
                                                                           : kFormatPadCharacter));
        for (size_t i = run.first; i <= run.last; ++i)
            o[i] = with, p.received[i] = true;
        // The last place of the run touches the first digit, so the minus ends up directly before
        // the number, after the filling.
        if (minusPassed) o[run.last] = RunMinus();
    }
    // Covers a minus that took the very first place: "-123" in "#,###" stands as "-,123", and
    // removing everything before the first digit gives "-123".
    if (!dropRun && !hasSection && !o.empty() && IsRunMinus(o[0])) {
        size_t k = 1;
        while (k < o.size() && !IsDigitChar(o[k]))
            ++k;
        o.erase(o.begin(), o.begin() + static_cast<ptrdiff_t>(k));
        o.insert(o.begin(), Single('-'));
    }
}

// With "#" to drop and "." as the point, "1234.5" in "#,###.##" becomes "#,###.5#" after the
// fraction, "1,234.5#" after the integer digits, and "1,234.5" once the empty place is dropped.
// Both arguments are copies, because choosing the section edits them.
Chars NumericFormat(Chars v, Chars f) {
    Chars section, zeroText;
    bool hasSection = false;
    if (!ChooseSection(v, f, &section, &hasSection, &zeroText)) return zeroText;
    // The integer and fraction parts, each of at most 31 digits.
    const Char sep = Single(gDecimalSeparator);
    auto split = std::find_if(v.begin(), v.end(), [&](const Char& c) { return Is(c, sep.code); });
    Chars whole(v.begin(), split), fraction;
    if (split != v.end()) fraction.assign(split + 1, v.end());
    if (whole.size() > 31) whole.resize(31);
    if (fraction.size() > 31) fraction.resize(31);

    Placing p(section);
    const bool fractionSignificant = PlaceFraction(p, fraction);
    const bool overflow = PlaceInteger(p, whole);
    FinishFractionZone(p, fractionSignificant);
    FinishIntegerZone(p, hasSection);
    // A number that does not fit is shown as a row of "<" instead of a shortened value: 12345 in
    // "###" gives "<<<".
    if (overflow) p.o.assign(p.o.size(), Single('<'));
    return p.o;
}

// Right-to-left systems: the run from the first to the last digit or minus is reversed.
void ReverseForRightToLeft(Chars& o) {
    if (!gTwoByteText || GetSysDirection() == 0 || o.empty() || o[0].code <= 127) return;
    auto marked = [](const Char& c) {
        return IsDigitOfAnySet(c.code) || Is(c, FormatChar(kFormatTwoByteMinus));
    };
    auto first = std::find_if(o.begin(), o.end(), marked);
    if (first == o.end()) return;
    // The base of the reverse iterator is one past the last marked character, so the reversal
    // includes that character. Whatever stands between the two ends is reversed with them.
    auto last = std::find_if(o.rbegin(), o.rend(), marked).base();
    std::reverse(first, last);
}

} // namespace

// Replaces the text in place, so the buffer must take a full 255-character result. The value is
// consulted only for the significant-digits format, where it avoids rereading the number from its
// text; null is allowed.
void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format, const double* value) {
    if (!text || text[0] == 0) return;
    const Text formatBytes = FromP(format).substr(0, kDisplayFormatMax);
    // An empty format, or a single control character, leaves the text unchanged.
    if (formatBytes.empty() ||
        (formatBytes.size() < 2 && static_cast<uint8_t>(formatBytes[0]) < 32))
        return;
    const Chars v = Split(FromP(text));
    const Chars f = Split(formatBytes);
    Chars o;
    if (Is(f[0], FormatChar(kFormatSpecialMark))) {
        o = Split(SpecialFormat(text, v, f, formatBytes, value));
    } else {
        // A number in exponent form has no plain digits to place and stays as it is. Special
        // formats are chosen before this test and still apply to it.
        for (const Char& c : v)
            if (Is(c, 'e')) return;
        o = NumericFormat(v, f);
    }
    ReverseForRightToLeft(o);
    ToP(Join(o), text);
}

void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format) {
    if (!text || !format) return;
    const Text formatBytes = FromP(format).substr(0, kDisplayFormatMax);
    if (formatBytes.size() < 2 || text[0] == 0) return;
    Chars v = Split(FromP(text));
    Chars o = Split(formatBytes);
    // Characters go in from the right, so a text too long for the format loses its beginning.
    // "5551234" in "###-####" becomes "555-1234".
    for (size_t i = o.size(); i-- > 0 && !v.empty();) {
        if (PlaceholderRole(o[i]) < 0) continue;
        o[i] = v.back();
        v.pop_back();
    }
    const uint8_t drop = gTwoByteText ? FormatChar(kFormatDropPlaceholder) : '#';
    auto isDrop = [drop](const Char& c) { return Is(c, drop); };
    auto first = std::find_if(o.begin(), o.end(), isDrop);
    // Everything from the first to the last drop placeholder goes, literals between them included.
    // "1234" in "###-####" stands as "###-1234" and ends as "-1234", because the hyphen lies
    // outside the run.
    if (first != o.end()) {
        auto last = std::find_if(o.rbegin(), o.rend(), isDrop).base();
        o.erase(first, last);
    }
    ToP(Join(o), text);
}

void LongToHexText(uint32_t value, uint8_t* text, bool prefix) {
    if (!text) return;
    Text digits;
    // The loop runs at least once, so 0 gives "0" and not an empty text.
    do {
        digits.insert(0, 1, "0123456789ABCDEF"[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (prefix) {
        // The prefixed form has four or eight digits: 255 becomes "0x00FF" and hexadecimal 12345
        // becomes "0x00012345".
        const size_t width = digits.size() <= 4 ? 4 : 8;
        digits.insert(0, width - digits.size(), '0');
        digits.insert(0, "0x");
    }
    ToP(digits, text, kHexTextMax);
}

// Answers a 1-based byte position, or 0 when the character is absent. Walking whole characters
// keeps the second byte of a two-byte character from being taken for a match.
int16_t FindCharInPString(uint16_t code, const uint8_t* text) {
    if (!text) return 0;
    const Chars chars = Split(FromP(text));
    int16_t position = 1;
    for (const Char& c : chars) {
        if (c.single && c.code == code) return position;
        position = static_cast<int16_t>(position + (c.single ? 1 : 2));
    }
    return 0;
}

// This test and the strict less and greater tests share one tolerance, so for two finite numbers
// exactly one of the three holds.
bool RealsAreEqual(const double* a, const double* b) {
    return std::fabs(*a - *b) <= gRealEpsilon;
}

bool RealLessThan(const double* a, const double* b) {
    return *b - *a > gRealEpsilon;
}

bool RealGreaterThan(const double* a, const double* b) {
    return *a - *b > gRealEpsilon;
}

// This comparison and the one below are exact and ignore gRealEpsilon. A value above the other by
// less than the tolerance is equal to it by RealsAreEqual, yet not less or equal here.
bool RealLessOrEqual(const double* a, const double* b) {
    return *a <= *b;
}

bool RealGreaterOrEqual(const double* a, const double* b) {
    return *a >= *b;
}

// Looks a filter up by name and copies its text to out, which stays empty when the resource or the
// name is not found. The first entry that matches wins.
void GetStoredFilterText(uint8_t* out, const uint8_t* reference) {
    if (!out) return;
    out[0] = 0;
    uint8_t name[256] = {0};
    if (reference && reference[0] > 0) {
        // The reference's first character is not part of the name, so the copy starts at its
        // second one.
        name[0] = static_cast<uint8_t>(reference[0] - 1);
        std::memcpy(name + 1, reference + 2, name[0]);
    }
    Handle list = PseudoGetResource(kStoredFilterType, kStoredFilterId, true);
    if (!list) return;
    if (!*list) LoadResource(list);
    if (!*list) return;
    // The loop reads through a raw pointer into the resource, so the block must neither be purged
    // nor move until the text is copied.
    HNoPurge(list);
    HLock(list);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    const int32_t size = GetHandleSize(list);
    // The count is held to what the resource holds.
    int32_t count = size >= 2 ? LoadS16BE(bytes) : 0;
    count = std::clamp<int32_t>(count, 0, (size - 2) / kStoredFilterEntrySize);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + 2 + i * kStoredFilterEntrySize;
        uint8_t entryName[kStoredFilterNameSize];
        // The name is copied out so that its length can be held to the field without changing the
        // resource.
        std::memcpy(entryName, entry, kStoredFilterNameSize);
        entryName[0] = std::min<uint8_t>(entryName[0], kStoredFilterNameSize - 1);
        if (CompareNameStrings(entryName, name) != kCompareEqual) continue;
        const uint8_t* filter = entry + kStoredFilterNameSize;
        out[0] = std::min<uint8_t>(filter[0], kStoredFilterTextSize - 1);
        std::memcpy(out + 1, filter + 1, out[0]);
        break;
    }
    HUnlock(list);
    // The block is made purgeable on the way out, which is why the next call has to be ready to
    // load it again.
    HPurge(list);
}
