// Strings answer the value protocol through their text: numbers, booleans, times and dates
// read from and written into the characters, and the raw and stream forms.
#include <kzmac/DateTimeUtils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/SystemTextSettings.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"

namespace {

// Numbers past this no longer change a parse; it keeps the arithmetic inside 64 bits.
constexpr int64_t kNumberCap = 1000000000;
// ReadExponent takes another digit only while the exponent is below this, so the largest it can
// build is 9999 * 10 + 9 = 99999. That stays far inside an int32_t, and powers of ten that large
// or small already come out of std::pow as infinity or 0.
constexpr int32_t kExponentCap = 10000;
// Fraction digits that fit a 64-bit integer exactly.
constexpr int32_t kFractionDigitsMax = 18;

// Returned by value, so each parser walks its own copy of the characters and needs no lock on the
// string. The extra byte holds the 0 at which the parsing loops stop.
struct ParseText {
    char bytes[kParseTextMax + 1];
};

// GetLong, GetLong8 and ParseReal all start here, so they agree on which characters they see. The
// buffer begins zeroed, which is what terminates the text when the fallback loop fills it.
ParseText MacText(const VString& s) {
    ParseText t{};
    s.ToCString(t.bytes, sizeof t.bytes, kCharSetMac, nullptr);
    // An empty result for a string that has characters means the conversion produced nothing.
    if (t.bytes[0] == 0 && s.GetLength() > 0) {
        // Without the language's converters only the ASCII units, which carry every digit and
        // sign, keep their meaning.
        const int32_t n = std::min(s.GetLength(), kParseTextMax);
        for (int32_t i = 0; i < n; ++i) {
            const UniChar c = s.GetUniChar(i + 1);
            // A 0 unit would end the text early, and a unit from 0x80 up could turn into a digit
            // once cut to a byte. Both become 0x7F, which is no digit, minus or exponent letter,
            // so the parsers step over it.
            t.bytes[i] = static_cast<char>(c != 0 && c < 0x80 ? c : 0x7F);
        }
    }
    return t;
}

// Callers that hold a plain char cast it to uint8_t first; otherwise a byte above 0x7F could be
// sign-extended on the way to UniChar.
bool IsDigit(UniChar c) {
    return c >= '0' && c <= '9';
}

// Reads to the end of the text. Characters other than digits and minus are stepped over, and a
// minus in any place makes the whole exponent negative: "-3" and "3-" both give -3. The caller's
// pointer is left on the terminating 0.
int32_t ReadExponent(const char*& p, bool skipZeros) {
    int32_t e = 0;
    bool negative = false;
    if (skipZeros)
        while (*p == '0')
            ++p;
    for (; *p; ++p) {
        if (IsDigit(static_cast<uint8_t>(*p))) {
            if (e < kExponentCap) e = e * 10 + (*p - '0');
        } else if (*p == '-') {
            negative = true;
        }
    }
    return negative ? -e : e;
}

// Folds the ASCII letters only, so an accented letter in a suffix has to match exactly.
UniChar FoldCase(UniChar c) {
    return c >= 'a' && c <= 'z' ? static_cast<UniChar>(c - 32) : c;
}

// The UTF-16 unit of a Mac byte; the ASCII half needs no converter.
UniChar MacUnit(uint8_t byte) {
    if (byte < 0x80) return byte;
    VStr<1> one;
    const uint8_t p[2] = {1, byte};
    // The byte is converted as a one-character Pascal string. When that fails the replacement
    // character U+FFFD stands in, so the comparison simply finds no match in ordinary text.
    return one.FromMacPString(p) ? one.GetUniChar(1) : 0xFFFD;
}

// True when the first length characters of s end with the length-byte Mac suffix, case not
// counting.
bool EndsWithSuffix(const VString& s, int32_t length, const uint8_t* suffix) {
    const int32_t n = suffix[0];
    // An empty suffix must not match, or a system without a morning suffix would have every text
    // taken for a morning time.
    if (n == 0 || n > length) return false;
    for (int32_t i = 1; i <= n; ++i) {
        // Positions count from 1. For "9:30 PM" with the suffix "PM", length is 7 and n is 2, so
        // positions 6 and 7 are compared.
        if (FoldCase(s.GetUniChar(length - n + i)) != FoldCase(MacUnit(suffix[i]))) return false;
    }
    return true;
}

// The three numbers of a date or a time: -1 while unset.
struct ThreeNumbers {
    // The -1 keeps a missing number apart from a written 0: "5:" leaves n[1] at -1, while "5:0"
    // sets it to 0.
    int64_t n[3] = {-1, -1, -1};
    int32_t separators = 0;
    // Index of the number being read. It stays within 0 to 2, because the third separator stops
    // the reading before it is advanced.
    int32_t current = 0;
    bool stoppedEarly = false;

    void AddDigit(int32_t index, UniChar c) {
        int64_t& v = n[index];
        // The first digit replaces the -1 instead of being added to it. Later results are cut to
        // kNumberCap, so the next v * 10 + 9 is at most 10000000009, however many digits follow.
        v = v < 0 ? c - '0' : std::min(v * 10 + (c - '0'), kNumberCap);
    }
    // The character at the 1-based position: a separator (never the first character) moves on
    // to the next number, a digit adds to the current one; anything else, or a third separator,
    // stops the reading. False once stopped.
    bool Take(UniChar c, int32_t position, UniChar separator) {
        if (position > 1 && c == separator) {
            if (++separators == 3) {
                stoppedEarly = true;
                return false;
            }
            ++current;
        } else if (IsDigit(c)) {
            AddDigit(current, c);
        } else {
            stoppedEarly = true;
            return false;
        }
        return true;
    }
};

} // namespace

// The text is true when it equals the system's true word, "1" or "true". Everything else is false,
// including other numbers such as "2".
bool VString::GetBoolean(int32_t) const {
    uint8_t word[kBooleanWordMaxLength + 1];
    GetSystemBooleanWord(true, word);
    VMacStr<kBooleanWordMaxLength> trueWord;
    trueWord.FromMacPString(word);
    // An empty true word (none loaded) must not make the empty text true.
    return (trueWord.GetLength() > 0 && Compare(trueWord, false) == 0) ||
           CompareToCString("1", kCharSetMac, false) == 0 ||
           CompareToCString("true", kCharSetMac, false) == 0;
}

// Only the low 16 bits of the long are kept, so "70000" gives 70000 - 65536 = 4464.
int16_t VString::GetWord(int32_t index) const {
    return static_cast<int16_t>(GetLong(index));
}

// Characters with no meaning here are skipped rather than refused, so "1,234" gives 1234 when the
// comma is not the decimal separator, and a text without digits gives 0. An exponent is applied
// afterwards: "2e3" gives 2000.
int32_t VString::GetLong(int32_t) const {
    const ParseText t = MacText(*this);
    const char sep = static_cast<char>(GetSystemTextSettings().decimalSeparator & 0xFF);
    uint32_t value = 0;
    bool negative = false, exponent = false;
    const char* p = t.bytes;
    for (; *p; ++p) {
        const char c = *p;
        // A minus counts only while the value is still 0, so "-5" is negative but the minus in
        // "12-3" is ignored.
        if (c == '-' && value == 0) {
            negative = true;
        } else if (c == sep) {
            // The fraction adds nothing to an integer; it is scanned only for an exponent letter,
            // and p is left just behind that letter for ReadExponent.
            for (++p; *p; ++p) {
                if (*p == 'e' || *p == 'E') {
                    exponent = true;
                    ++p;
                    break;
                }
            }
            break;
        } else if (c == 'e' || c == 'E') {
            exponent = true;
            ++p;
            break;
        } else if (IsDigit(static_cast<uint8_t>(c))) {
            // Unsigned arithmetic makes too many digits wrap modulo 2^32, where a signed overflow
            // would be undefined.
            value = value * 10u + static_cast<uint32_t>(c - '0');
        }
    }
    if (exponent) {
        const double scaled = static_cast<double>(static_cast<int32_t>(value)) *
                              std::pow(10.0, ReadExponent(p, false));
        // Zero times an infinite power of ten is NaN, as with "0e400". It has to be caught before
        // the comparisons, which are both false for NaN, because converting NaN to an integer is
        // undefined.
        if (std::isnan(scaled))
            value = 0;
        else if (scaled >= 2147483647.0)
            value = INT32_MAX;
        else if (scaled <= -2147483648.0)
            value = static_cast<uint32_t>(INT32_MIN);
        else
            value = static_cast<uint32_t>(static_cast<int32_t>(scaled));
    }
    // Negating in unsigned arithmetic also covers the lowest value: "-2147483648" has the value
    // 2147483648, whose negation has the bits of INT32_MIN.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The same digit reading as GetLong in 64 bits, ending at the decimal separator. It goes through
// no double, which would lose exactness above 2^53, and interprets no exponent.
int64_t VString::GetLong8(int32_t) const {
    const ParseText t = MacText(*this);
    const char sep = static_cast<char>(GetSystemTextSettings().decimalSeparator & 0xFF);
    uint64_t value = 0;
    bool negative = false;
    for (const char* p = t.bytes; *p && *p != sep; ++p) {
        if (*p == '-' && value == 0)
            negative = true;
        else if (IsDigit(static_cast<uint8_t>(*p)))
            value = value * 10u + static_cast<uint64_t>(*p - '0');
    }
    return static_cast<int64_t>(negative ? 0u - value : value);
}

// Reads the whole part, the fraction and the exponent in turn, each stage continuing where the one
// before left p. The separator is a parameter so that the result depends on the caller's choice;
// GetReal passes the system's.
double VString::ParseReal(UniChar separator) const {
    const ParseText t = MacText(*this);
    const char* p = t.bytes;
    double mantissa = 0;
    bool negative = false, fraction = false, exponent = false;
    for (; *p; ++p) {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == '-') {
            negative = true;
        } else if (c == separator) {
            fraction = true;
            ++p;
            break;
        } else if (c == 'e' || c == 'E') {
            exponent = true;
            ++p;
            break;
        } else if (IsDigit(c)) {
            mantissa = mantissa * 10 + (c - '0');
        }
    }
    if (fraction) {
        uint64_t digits = 0;
        int32_t count = 0;
        for (; *p; ++p) {
            const uint8_t c = static_cast<uint8_t>(*p);
            // A second separator ends the number, and an exponent behind it is not looked for.
            if (c == separator) break;
            if (c == 'e' || c == 'E') {
                exponent = true;
                ++p;
                break;
            }
            // Digits past the eighteenth are dropped, but the loop goes on because an exponent may
            // still follow.
            if (IsDigit(c) && count < kFractionDigitsMax) {
                digits = digits * 10 + (c - '0');
                ++count;
            }
        }
        // The fraction is gathered as an integer and divided once, which avoids the rounding that
        // adding tenths and hundredths would pile up. For "3.25", digits is 25 and count is 2, so
        // 25 / 100 is added to 3.
        mantissa += static_cast<double>(digits) / std::pow(10.0, count);
    }
    if (exponent) mantissa *= std::pow(10.0, ReadExponent(p, true));
    return negative ? -mantissa : mantissa;
}

double VString::GetReal(int32_t) const {
    return ParseReal(GetSystemTextSettings().decimalSeparator);
}

// Gives the time in seconds, or kNoTime when the text is no time. The day-half suffix and the
// blanks before it are taken off first, so the number loop meets only digits and separators.
int32_t VString::GetHour(int32_t) const {
    const SystemTextSettings& settings = GetSystemTextSettings();
    int32_t length = GetLength();
    // 0 for no suffix, 1 for morning and 13 for evening; the value only marks the case and is not
    // added to the hours.
    int32_t suffix = 0;
    if (EndsWithSuffix(*this, length, settings.morningSuffix)) {
        length -= settings.morningSuffix[0];
        suffix = 1;
    } else if (EndsWithSuffix(*this, length, settings.eveningSuffix)) {
        length -= settings.eveningSuffix[0];
        suffix = 13;
    }
    if (suffix != 0)
        while (length > 0 && GetUniChar(length) == ' ')
            --length;

    ThreeNumbers nums;
    bool negative = false;
    for (int32_t j = 1; j <= length; ++j) {
        const UniChar c = GetUniChar(j);
        // Only the first character can be the sign, and it applies to the whole time: "-1:30"
        // gives -(3600 + 1800) = -5400.
        if (j == 1 && c == '-')
            negative = true;
        else if (!nums.Take(c, j, settings.timeSeparator))
            break;
    }
    // A bare number is a time only with a suffix. With "PM" as the evening suffix, "9" is refused
    // while "9 PM" becomes 21 hours, or 75600 seconds. A text without an hour, such as "-:30", is
    // refused too.
    if (nums.stoppedEarly || (nums.separators == 0 && suffix == 0) || nums.n[0] < 0) return kNoTime;
    // Hours are not held below 24, because the result may be a duration: "100:00" gives 360000.
    int64_t hours = nums.n[0];
    // Twelve o'clock belongs to the half of the day that its suffix names.
    if (suffix == 1 && hours == 12)
        hours = 0;
    else if (suffix == 13 && hours < 12)
        hours += 12;
    // A part whose separator is absent counts as 0. A separator with no digits behind it leaves
    // -1, which the range test below refuses.
    const int64_t minutes = nums.separators >= 1 ? nums.n[1] : 0;
    const int64_t seconds = nums.separators >= 2 ? nums.n[2] : 0;
    if (minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return kNoTime;
    const int64_t total = hours * 3600 + minutes * 60 + seconds;
    // The capped hours times 3600 fit easily in 64 bits, so the sum can be tested before it is
    // narrowed. "600000:00" would be 2160000000 seconds and is refused.
    if (total > INT32_MAX) return kNoTime;
    return static_cast<int32_t>(negative ? -total : total);
}

void VString::GetDate(DateRecord& date, int32_t) const {
    const SystemTextSettings& settings = GetSystemTextSettings();
    // Set first, so that each early return below hands back 0/0/0, which stands for no date.
    date = DateRecord{0, 0, 0};
    ThreeNumbers nums;
    bool negative[3] = {false, false, false};
    const int32_t length = GetLength();
    for (int32_t j = 1; j <= length; ++j) {
        const UniChar c = GetUniChar(j);
        // This test comes before Take so that a minus can serve as both sign and separator. With
        // '-' as the separator, "1--5-2000" takes the first minus as a separator, because a digit
        // came before it, and the second as the sign of the 5.
        if (c == '-' && nums.n[nums.current] < 0 && !negative[nums.current])
            negative[nums.current] = true;
        else if (!nums.Take(c, j, settings.dateSeparator))
            break;
    }
    // One separator is enough to go on, but a number that was never read is still -1, and the
    // range test below refuses it as day, month or year.
    if (nums.stoppedEarly || nums.separators == 0) return;
    int64_t v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = nums.n[i] >= 0 && negative[i] ? -nums.n[i] : nums.n[i];
    // With an unknown order these zeros remain, and the test for a day and month of at least 1
    // then ends without a date.
    int64_t day = 0, month = 0, year = 0;
    // An unknown order reads no date.
    if (DateFieldPlaces places; GetDateFieldPlaces(settings.dateOrder, &places)) {
        day = v[places.day];
        month = v[places.month];
        year = v[places.year];
    }
    // Years of 0 to 99 are short forms and get a century; longer ones are kept as written.
    if (year >= 0 && year <= 99) {
        int32_t pivot = 0, century = 0;
        if (IEngineServices* engine = GetEngineServices()) engine->GetCenturyInfo(&pivot, &century);
        if (pivot != 0) {
            // Years below the pivot belong to the following century. With pivot 30 and century 19,
            // 25 becomes 2025 and 85 becomes 1985.
            year += (year < pivot ? century + 1 : century) * int64_t{100};
        } else {
            uint32_t now = 0;
            DateTimeRec today{};
            GetDateTime(&now);
            SecondsToDate(now, &today);
            // Without a pivot the short year falls in the current century: if today is in 2024,
            // 2024 / 100 * 100 = 2000 is added.
            year += today.year / 100 * 100;
        }
    }
    // Fields must fit the record; larger ones are no date either.
    if (day < 1 || month < 1 || year < 0 || day > INT16_MAX || month > INT16_MAX ||
        year > INT16_MAX)
        return;
    date = DateRecord{static_cast<int16_t>(day), static_cast<int16_t>(month),
                      static_cast<int16_t>(year)};
}

// The target does the converting: its FromString asks this string for the form it needs, for
// example GetReal for an array of reals.
void VString::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromString(this, kCurrentElement);
}

void VString::GetValue(VValue* target, int32_t) const {
    if (target) target->FromString(this, kCurrentElement);
}

// The plain text is copied first because the format is applied to the target in place. An empty
// format leaves that copy unchanged.
void VString::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (!target) return;
    target->FromString(*this);
    if (format) target->ApplyAlphaFormat(*format);
}

// Writes the same system word that GetBoolean compares with, so a true value can be read back
// while the system words stay the same.
void VString::FromBoolean(bool value, int32_t) {
    uint8_t word[kBooleanWordMaxLength + 1];
    GetSystemBooleanWord(value, word);
    FromMacPString(word);
}

void VString::FromWord(int16_t value, int32_t) {
    SetLongText(value, kNumberFormatDecimal);
}

void VString::FromLong(int32_t value, int32_t) {
    SetLongText(value, kNumberFormatDecimal);
}

// Goes to AppendLong8 directly, since SetLongText would narrow the value to 32 bits.
void VString::FromLong8(int64_t value, int32_t) {
    ClearChars(false);
    AppendLong8(value, kNumberFormatDecimal);
    SetNull(false, kCurrentElement);
}

void VString::FromHour(int32_t seconds, int32_t) {
    SetTimeText(seconds, 0);
}

// kNumberFormatRealLast is the highest format that AppendReal still writes as a real; anything
// above it is cut to an integer.
void VString::FromReal(double value, int32_t) {
    SetRealText(value, kNumberFormatRealLast);
}

// The null state is taken over before any text, and a null source is not asked for its text at
// all.
void VString::FromValue(const VValue* other, int32_t) {
    if (!other || other == this) return;
    const bool null = other->IsNull(kCurrentElement);
    SetNull(null, kCurrentElement);
    if (!null) other->GetFormattedString(this, nullptr, kCurrentElement);
}

void VString::FromDate(const DateRecord& date, int32_t) {
    SetDateText(date, 0);
}

void VString::FromString(const VString* text, int32_t) {
    if (text) FromString(*text);
}

// Unlike FromValue, this sets the null state only for a null source; otherwise it is left to the
// source's GetFormattedString.
void VString::FromValueSameKind(const VValue* other, int32_t) {
    if (!other || other == this) return;
    if (other->IsNull(kCurrentElement))
        SetNull(true, kCurrentElement);
    else
        other->GetFormattedString(this, nullptr, kCurrentElement);
}

// Room for a length unit, the characters and one more unit: three 16-bit characters take (3 + 2) *
// 2 = 10 bytes. LoadRaw and SaveRaw both advance by this amount, so a change here moves everything
// stored behind a string.
int32_t VString::GetRawSize() const {
    return (GetLength() + 2) * GetCharSize();
}

const char* VString::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    if (IsUnicode()) {
        const UniChar length = LoadU16Native(source);
        // The source need not be aligned for 16-bit units.
        std::vector<UniChar> units(size_t{length} + 1);
        std::memcpy(units.data(), source, (size_t{length} + 1) * sizeof(UniChar));
        ClearChars(false);
        AppendUniPString(units.data());
        SetNull(false, kCurrentElement);
    } else {
        FromPString(reinterpret_cast<const uint8_t*>(source), kCharSetMac);
    }
    // Must come after the text is replaced, because GetRawSize measures the string just loaded.
    return source + GetRawSize();
}

char* VString::SaveRaw(char* destination, int32_t) const {
    if (!destination) return destination;
    if (IsUnicode()) {
        UniChar units[kMaxByteBufferLength + 1];
        ToUniPString(units, kMaxByteBufferLength);
        std::memcpy(destination, units, (size_t{units[0]} + 1) * sizeof(UniChar));
    } else {
        ToPString(reinterpret_cast<uint8_t*>(destination), kMaxByteBufferLength, kCharSetMac);
    }
    return destination + GetRawSize();
}

// The caller owns the new object. An unknown number gives nullptr, which has to be checked before
// use. Each buffer kind is created with room for 255 characters.
VString* VString::NewStringOfKind(int32_t kind) {
    switch (static_cast<StringKind>(kind)) {
    case StringKind::UniBuffer:
        return new VStr<255>;
    case StringKind::UniText:
        return new VText;
    case StringKind::MacBuffer:
        return new VMacStr<255>;
    case StringKind::MacText:
        return new VMacText;
    case StringKind::AnsiBuffer:
        return new VAnsiStr<255>;
    case StringKind::AnsiText:
        return new VAnsiText;
    }
    return nullptr;
}

// Writes the length, the character set, the characters and a closing 0 unit. With the value tag,
// the value kind and the string kind come first, which lets a reader create the right object
// before it loads the text.
int32_t VString::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotSupported;
    if (tag == kStreamTagValue) {
        stream->PutLong(static_cast<int32_t>(VValueKind::String));
        stream->PutLong(static_cast<int32_t>(GetStringKind()));
    }
    const int32_t n = GetLength();
    stream->PutLong(n);
    // An empty text is its length alone, without character set or terminator; LoadFromStream
    // likewise reads nothing more after a length of 0.
    if (n <= 0) return stream->GetError();
    stream->PutLong(static_cast<int32_t>(GetCharSet()));
    const void* chars = LockBuffer();
    if (IsUnicode()) {
        stream->PutWords(static_cast<const int16_t*>(chars), n);
        stream->PutWord(0);
    } else {
        stream->WriteData(chars, n);
        stream->PutByte(0);
    }
    UnlockBuffer();
    return stream->GetError();
}

// Starts at the length, so any kinds written in front must already have been read. When a block is
// refused for its size or set, the position still moves on, to the end of the stream or past the
// block.
int32_t VString::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotSupported;
    const int32_t n = stream->GetLongValue();
    if (n <= 0) {
        Clear(kCurrentElement);
        return kErrBadLength;
    }
    const int32_t set = stream->GetLongValue();
    const int64_t unitSize = set == static_cast<int32_t>(kCharSetUnicode) ? 2 : 1;
    // Counts the terminator too. The sum is 64-bit because the greatest length with two-byte units
    // gives 2147483648 * 2, beyond 32 bits.
    const int64_t bytes = (int64_t{n} + 1) * unitSize;
    const int32_t size = stream->GetSize(), pos = stream->GetPos();
    if (stream->GetError() != 0) {
        Clear(kCurrentElement);
        return stream->GetError();
    }
    // Tested before SetLength, so a damaged length cannot cause a huge allocation. Past this point
    // bytes is no larger than the stream size, which makes the casts to int32_t below lossless.
    if (bytes > int64_t{size} - pos) {
        // Nothing is read past the block: the characters are not all there.
        Clear(kCurrentElement);
        stream->SetPos(size);
        return kErrMemory;
    }
    if (set < 0 || set > static_cast<int32_t>(kCharSetUnicode)) {
        Clear(kCurrentElement);
        stream->SetPosBy(static_cast<int32_t>(bytes));
        return kErrBadLength;
    }
    if (!SetLength(n)) {
        stream->SetPosBy(static_cast<int32_t>(bytes));
        Clear(kCurrentElement);
        return kErrMemory;
    }
    SetNull(false, kCurrentElement);
    // In the string's own character set the characters go straight into its buffer; any other set
    // needs the temporary block and a conversion.
    if (set == static_cast<int32_t>(GetCharSet())) {
        void* chars = LockBuffer();
        // Passed in as the number wanted and returned as the number read, so a short read shows as
        // count != n.
        int32_t count = n;
        if (unitSize == 2) {
            stream->GetWords(static_cast<int16_t*>(chars), &count);
            // Takes the closing 0 off the stream so that the next item starts in the right place;
            // the string writes its own terminator with Terminate.
            stream->GetWordValue();
        } else {
            stream->ReadData(chars, &count);
            stream->GetByteValue();
        }
        UnlockBuffer();
        if (count != n)
            Clear(kCurrentElement);
        else
            Terminate();
        return stream->GetError();
    }
    char* block = gMemoryMgr->NewPtr(static_cast<int32_t>(bytes));
    if (!block) {
        Clear(kCurrentElement);
        stream->SetPosBy(static_cast<int32_t>(bytes));
        return stream->GetError();
    }
    bool stored = false;
    // Here the terminator is read along with the characters, though only n of them are converted.
    int32_t count = n + 1;
    if (unitSize == 2) {
        stream->GetWords(reinterpret_cast<int16_t*>(block), &count);
        stored = count == n + 1 &&
                 SetFromUniBlock(reinterpret_cast<const UniChar*>(block), 0, n, nullptr);
    } else {
        stream->ReadData(block, &count);
        stored = count == n + 1 && SetFromBlock(reinterpret_cast<const uint8_t*>(block), 0, n,
                                                static_cast<CharSetCode>(set), nullptr);
    }
    gMemoryMgr->DisposePtr(block);
    // What could not be converted leaves no uninitialised characters behind.
    if (!stored) Clear(kCurrentElement);
    return stream->GetError();
}

bool VString::AppendLong(int32_t value, int32_t format) {
    // Real formats go to AppendReal, which in turn sends only formats above kNumberFormatRealLast
    // back here. The two ranges must stay apart, or the methods would call each other without end.
    if ((format >= 1 && format <= kNumberFormatRealLast) || format < 0)
        return AppendReal(static_cast<double>(value), format);
    // The hexadecimal and four-character forms show the 32 bits as they are. Without the unsigned
    // step, -1 in hexadecimal of free width would come out as sixteen F digits instead of eight.
    return AppendLong8(format == kNumberFormatOSType || format >= kNumberFormatHex
                           ? static_cast<int64_t>(static_cast<uint32_t>(value))
                           : value,
                       format);
}

bool VString::AppendLong8(int64_t value, int32_t format) {
    if ((format >= 1 && format <= kNumberFormatRealLast) || format < 0)
        return AppendReal(static_cast<double>(value), format);
    uint8_t text[32];
    // Index of the first character written so far. The longest text is 20 characters, a minus and
    // 19 digits, so a byte always remains in front for the length.
    int32_t at = sizeof text; // built right to left
    if (format == kNumberFormatOSType) {
        const uint32_t v = static_cast<uint32_t>(value);
        // The lowest byte is placed last, so the highest one leads: 0x54455854 gives "TEXT".
        for (int i = 0; i < 4; ++i)
            text[--at] = static_cast<uint8_t>(v >> (8 * i));
    } else if (format >= kNumberFormatHex && format <= kNumberFormatHex16) {
        static constexpr int32_t kWidths[] = {0, 2, 4, 8, 16};
        // The hexadecimal formats must keep consecutive numbers in the order of this table. A
        // width of 0 means as many digits as the value needs; a fixed width pads with zeros or
        // drops the higher digits, so 0x1234 in width 2 gives "34".
        const int32_t width = kWidths[format - kNumberFormatHex];
        uint64_t v = static_cast<uint64_t>(value);
        int32_t digits = 0;
        do {
            text[--at] = static_cast<uint8_t>("0123456789ABCDEF"[v & 0xF]);
            v >>= 4;
            ++digits;
        } while ((width == 0 && v != 0) || (width != 0 && digits < width));
    } else {
        // The magnitude is formed in unsigned arithmetic because the lowest int64_t has no
        // positive counterpart.
        uint64_t v = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            text[--at] = static_cast<uint8_t>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0) text[--at] = '-';
    }
    // The length goes just before the first character, which makes a Pascal string in place. For
    // 42, at is 30, text[29] becomes 2, and the string starts there.
    text[at - 1] = static_cast<uint8_t>(sizeof text - at);
    return AppendPString(text + at - 1, kCharSetMac);
}

bool VString::AppendReal(double value, int32_t format) {
    if (format > kNumberFormatRealLast) {
        int32_t truncated = 0;
        // Limited before the cast, since converting an out-of-range double to an integer is
        // undefined. A NaN passes none of the tests and leaves 0.
        if (value >= 2147483647.0)
            truncated = INT32_MAX;
        else if (value <= -2147483648.0)
            truncated = INT32_MIN;
        else if (!std::isnan(value))
            truncated = static_cast<int32_t>(value);
        return AppendLong(truncated, format);
    }
    VMacStr<82> result;
    if (IEngineServices* engine = GetEngineServices()) {
        VMacStr<1> noFormat;
        engine->FormatReal(value, noFormat, result);
    } else {
        uint8_t text[256];
        LanguageServices().RealToText(&value, text, 0);
        result.FromMacPString(text);
    }
    uint8_t text[256];
    result.ToPString(text, kMaxByteBufferLength, kCharSetMac);
    return AppendPString(text, kCharSetMac);
}

bool VString::SetLongText(int32_t value, int32_t format) {
    ClearChars(false);
    const bool ok = AppendLong(value, format);
    // The string stops being null even when the append fails; the result tells whether the text is
    // complete.
    SetNull(false, kCurrentElement);
    return ok;
}

bool VString::SetRealText(double value, int32_t format) {
    ClearChars(false);
    const bool ok = AppendReal(value, format);
    SetNull(false, kCurrentElement);
    return ok;
}

bool VString::AppendDateText(const DateRecord& date, int32_t format) {
    uint8_t text[256];
    LanguageServices().DateToText(date, text, format);
    return AppendPString(text, kCharSetMac);
}

bool VString::AppendDateValueText(const VDateInMem& date, int32_t format) {
    DateRecord record{0, 0, 0};
    date.GetDate(record, kCurrentElement);
    return AppendDateText(record, format);
}

bool VString::AppendTimeText(const VValue& value, int32_t format) {
    uint8_t text[256];
    // GetHour is part of the value protocol, so any kind of value can be given here and is written
    // as its seconds.
    LanguageServices().TimeToText(value.GetHour(kCurrentElement), text, format);
    return AppendPString(text, kCharSetMac);
}

bool VString::SetDateText(const DateRecord& date, int32_t format) {
    Clear(kCurrentElement);
    return AppendDateText(date, format);
}

bool VString::SetTimeText(int32_t seconds, int32_t format) {
    Clear(kCurrentElement);
    uint8_t text[256];
    LanguageServices().TimeToText(seconds, text, format);
    return AppendPString(text, kCharSetMac);
}

void VString::GetOSType(OSType* type) const {
    if (!type) return;
    // Zero-filled so that a short text is padded at the low end: "AB" gives 0x41420000. The first
    // character is the highest byte, matching the order in which AppendLong8 writes the
    // four-character form.
    char bytes[5] = {};
    ToCString(bytes, sizeof bytes, kCharSetMac, nullptr);
    *type = LoadU32BE(bytes);
}

namespace {

using DisplayFormatter = void (ILanguageServices::*)(uint8_t*, const uint8_t*);

// Common part of the two format methods, which differ only in the formatter they pass. The
// formatter rewrites a Pascal copy of the text in place. An empty format returns false and leaves
// the string untouched.
bool ApplyDisplayFormat(VString& s, const VString& format, DisplayFormatter apply) {
    if (format.GetLength() == 0) return false;
    uint8_t text[256] = {};
    uint8_t pattern[256] = {};
    s.ToPString(text, kMaxByteBufferLength, kCharSetMac);
    format.ToPString(pattern, kMaxByteBufferLength, kCharSetMac);
    (LanguageServices().*apply)(text, pattern);
    // The old characters may go only now, after the formatter has worked on its copy of them.
    s.ClearChars(false);
    const bool ok = s.AppendPString(text, kCharSetMac);
    s.SetNull(false, kCurrentElement);
    return ok;
}

} // namespace

bool VString::ApplyNumericFormat(const VString& format) {
    return ApplyDisplayFormat(*this, format, &ILanguageServices::ApplyNumericDisplayFormat);
}

bool VString::ApplyAlphaFormat(const VString& format) {
    return ApplyDisplayFormat(*this, format, &ILanguageServices::ApplyAlphaDisplayFormat);
}
