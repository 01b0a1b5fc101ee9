/*
 * Checks how the string classes turn numbers, booleans, dates, times and four-character codes into
 * text and back, and how strings are laid out in raw memory and in streams. Most tests walk a
 * table: a row is loaded into a string, one conversion runs, and the result is compared, as text
 * through a helper that flattens both string families to std::string. The stream tests compare
 * saved bytes with hex fixtures and check answer, content and stream position after loading.
 * Engine services and system text settings outlive a single call, so a test that replaces them
 * must reset them before it ends.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "toolbox/core/SystemTextSettings.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VUniString.h"

namespace {

using kztest::Bytes;

// Words are split at white space and parsed in base 16, so "00 41" gives two bytes; a # counts as
// a comment only in the first column. A file that cannot be opened records a failure and gives no
// bytes, while a word that is not hexadecimal throws from stoul.
Bytes ReadHexFixture(const std::string& name) {
    std::ifstream in(std::string(KZ_FIXTURES_DIR) + "/strings/" + name);
    EXPECT_TRUE(in.good()) << name;
    Bytes out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w)
            out.push_back(static_cast<uint8_t>(std::stoul(w, nullptr, 16)));
    }
    return out;
}

// Gives the exact bytes SaveToStream writes for s. Only the second of the stream's two byte orders
// can be chosen; the first stays big-endian.
Bytes Saved(VString& s, uint32_t tag, int16_t second = kByteOrderBigEndian) {
    Handle h = nullptr;
    Bytes out;
    {
        // The inner scope ends the stream before the handle's block is copied and disposed below.
        VHandleStream stream(&h);
        EXPECT_EQ(stream.OpenWriting(), 0);
        stream.SetByteOrders(kByteOrderBigEndian, second);
        EXPECT_EQ(s.SaveToStream(&stream, tag), 0);
        EXPECT_EQ(stream.CloseWriting(true), 0);
    }
    // The handle may still be null if nothing was written; the result is then empty instead of a
    // read through null.
    if (h) {
        out.assign(reinterpret_cast<uint8_t*>(*h),
                   reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
    }
    return out;
}

// A small engine: the century window of the test and a real text of its own.
class TestEngine : public IEngineServices {
public:
    // The R prefix marks text that came from this engine. The cast drops the fraction, so 42.0
    // gives "R42".
    void FormatReal(double value, const VString&, VString& result) override {
        result.FromMacCString(("R" + std::to_string(static_cast<int>(value))).c_str());
    }
    // Reads the members at each call, so a test can change the window between rows without
    // installing the engine again.
    void GetCenturyInfo(int32_t* p, int32_t* c) override {
        *p = pivot;
        *c = century;
    }
    int32_t pivot = 30, century = 19;
};

// Installs the engine for one scope. The destructor body runs before the engine member is
// destroyed, so the services pointer does not outlive its target, even when an ASSERT leaves the
// test early. It resets to null, not to an earlier engine, so these scopes must not be nested.
struct EngineInstalled {
    TestEngine engine;
    EngineInstalled() { SetEngineServices(&engine); }
    ~EngineInstalled() { SetEngineServices(nullptr); }
};

// The own character set is asked for, so no conversion takes part in the comparison. In the
// Unicode branch positions run from 1 to the length, and the cast keeps only the low byte of a
// unit, which is enough for ASCII.
std::string Text(const VString& s) {
    if (!s.IsUnicode()) {
        char buf[300];
        s.ToCString(buf, sizeof buf, kCharSetOwn, nullptr);
        return buf;
    }
    std::string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i)
        out += static_cast<char>(s.GetUniChar(i));
    return out;
}

// ASCII text as UTF-16 units, which needs no converter.
void SetUnits(VString& s, const char* text) {
    std::vector<UniChar> units;
    for (const char* p = text; *p; ++p)
        units.push_back(static_cast<uint8_t>(*p));
    // FromUniCString gets no length, so the zero unit is what ends the text.
    units.push_back(0);
    // ASSERT leaves only this helper; the calling test goes on after a failure.
    ASSERT_TRUE(s.FromUniCString(units.data()));
}

// The rows fix the format numbers: 16 gives four characters, 17 hexadecimal without leading zeros,
// and 18, 19, 20 and 21 give 2, 4, 8 and 16 digits. A fixed width also cuts: 0x12345 with 18
// leaves "45", and eight bytes with 16 leave the low four, "EFGH".
TEST(StringTextForms, FormatsIntegers) {
    struct Case {
        int64_t value;
        int32_t format;
        bool wide;
        const char* text;
    } const cases[] = {
        {INT32_MIN, 0, false, "-2147483648"},
        {255, 18, false, "FF"},
        {255, 19, false, "00FF"},
        {255, 17, false, "FF"},
        {0x12345, 18, false, "45"},
        {0, 17, false, "0"},
        {0x54455854, 16, false, "TEXT"},
        {-1, 17, false, "FFFFFFFF"},
        {-1, 20, false, "FFFFFFFF"},
        {-1, 21, true, "FFFFFFFFFFFFFFFF"},
        {INT64_MIN, 0, true, "-9223372036854775808"},
        {0x4142434445464748, 16, true, "EFGH"},
        {7, 9, false, "7"},
        {0, 0, false, "0"},
    };
    for (const Case& c : cases) {
        VMacStr<63> s;
        // Values are held in 64 bits for both paths; the narrow rows fit 32 bits, so the cast
        // below loses nothing.
        if (c.wide)
            s.AppendLong8(c.value, c.format);
        else
            s.AppendLong(static_cast<int32_t>(c.value), c.format);
        EXPECT_EQ(Text(s), c.text) << c.value << " format " << c.format;
    }
}

TEST(StringTextForms, RealsGoThroughTheEngineOrTheLanguage) {
    VMacStr<63> s;
    // The sum is 0.30000000000000004 as a double, so "0.3" shows that the text is rounded to fewer
    // digits.
    s.FromReal(0.1 + 0.2, -1);
    EXPECT_EQ(Text(s), "0.3");
    s.SetLongText(12, 2);
    EXPECT_EQ(Text(s), "12");
    s.SetRealText(-7.9, 18);
    EXPECT_EQ(Text(s), "F9"); // truncated to -7, two hexadecimal digits
    // No engine is installed up to here; the same FromReal call now takes its text from the
    // engine.
    EngineInstalled installed;
    s.FromReal(42.0, -1);
    EXPECT_EQ(Text(s), "R42");
}

// The two readers differ on exponents. GetLong applies them to the whole part, so "2.5e2" is 2 *
// 100 = 200, and it limits "9e99" to INT32_MAX. GetLong8 skips the letter and joins the digits, so
// "1e3" is 13, but it stops at the point. Without an exponent GetLong wraps: 99999999999 - 23 *
// 2^32 = 1215752191.
TEST(StringTextForms, ReadsIntegersAndReals) {
    struct Case {
        const char* text;
        int32_t asLong;
        int64_t asLong8;
    } const cases[] = {
        {"12.7", 12, 12},
        {"1e3", 1000, 13},
        {"-0012", -12, -12},
        {"1 2", 12, 12},
        {"abc", 0, 0},
        {"0-5", -5, -5},
        {"2.5e2", 200, 2},
        {"9e99", INT32_MAX, 999},
        {"-9e99", -INT32_MAX, -999},
        {"", 0, 0},
        {"99999999999", 1215752191, 99999999999},
    };
    for (const Case& c : cases) {
        VMacStr<80> s;
        s.FromMacCString(c.text);
        EXPECT_EQ(s.GetLong(-1), c.asLong) << c.text;
        EXPECT_EQ(s.GetLong8(-1), c.asLong8) << c.text;
    }
    struct RealCase {
        const char* text;
        double value;
    } const reals[] = {
        {"1.25", 1.25},
        {"-1.5E3", -1500},
        {"1.5e100", 1.5e100},
        {"2e-3", 0.002},
        {"", 0},
        {"0.12345678901234567890", 0.123456789012345678},
        {"3.99999999999", 3.99999999999},
    };
    for (const RealCase& c : reals) {
        VMacStr<80> s;
        s.FromMacCString(c.text);
        // The tolerance is relative, so for an expected 0 it is 0 and the empty text must give
        // exactly zero.
        EXPECT_NEAR(s.ParseReal('.'), c.value, std::fabs(c.value) * 1e-15) << c.text;
    }
}

TEST(StringTextForms, WritesBooleans) {
    VMacStr<15> s;
    // The null flag is set first so that the check below proves writing a value clears it.
    s.SetNull(true, -1);
    s.FromBoolean(false, -1);
    EXPECT_EQ(Text(s), "False");
    EXPECT_FALSE(s.IsNull(-1));
    s.FromBoolean(true, -1);
    EXPECT_EQ(Text(s), "True");
}

// Results are seconds: "2:15 PM" is 14 * 3600 + 15 * 60 = 51300. With AM, hour 12 counts as 0, so
// "12:30 AM" is 1800, while 12 PM stays 12. A lone number is a time only with such a mark.
TEST(StringTextForms, ReadsTimes) {
    struct Case {
        const char* text;
        int32_t seconds;
    } const cases[] = {
        {"12:30", 45000},
        {"1:02:03", 3723},
        {"-1:00", -3600},
        {"7", kNoTime},
        {"12:60", kNoTime},
        {"2:15 PM", 51300},
        {"12:30 PM", 45000},
        {"12:30 AM", 1800},
        {"12:30 am", 1800},
        {"7 PM", 68400},
        {"1:2:3:4", kNoTime},
        {"1:x", kNoTime},
        {"99999999999:00", kNoTime},
        {" PM", kNoTime},
        {"0:00:59", 59},
        {"", kNoTime},
    };
    for (const Case& c : cases) {
        VStr<40> s;
        SetUnits(s, c.text);
        EXPECT_EQ(s.GetHour(-1), c.seconds) << c.text;
    }
}

TEST(StringTextForms, WritesTimes) {
    kztest::ApplicationResourcesInChain resources; // the time separator
    VMacStr<40> s;
    s.FromHour(3723, -1);
    EXPECT_EQ(Text(s), "01:02:03");
}

// The pivot and century are given to the engine before the text is read; date lists day, month,
// year.
struct DateCase {
    const char* text;
    int32_t pivot, century;
    DateRecord date;
};

// A two-digit year below the pivot falls in the century after the given one: with 30 and 19, 06 is
// 2006 and 45 is 1945; with 50 and 20, 49 is 2149. Text that is refused gives the zero date. The
// day is not checked against the month's length, so 2/31/2024 is kept.
TEST(StringTextForms, ReadsDatesInTheSystemOrderAndWindow) {
    // The system order is month-day-year.
    const DateCase cases[] = {
        {"12/25/2006", 30, 19, {25, 12, 2006}}, {"12/25", 30, 19, {0, 0, 0}},
        {"1/2/3/4", 30, 19, {0, 0, 0}},         {"12/25/06", 30, 19, {25, 12, 2006}},
        {"12/25/45", 30, 19, {25, 12, 1945}},   {"12/-5/2006", 30, 19, {0, 0, 0}},
        {"12/25/99", 50, 20, {25, 12, 2099}},   {"12/25/49", 50, 20, {25, 12, 2149}},
        {"0/25/2006", 30, 19, {0, 0, 0}},       {"12/25/99999", 30, 19, {0, 0, 0}},
        {"12.25.2006", 30, 19, {0, 0, 0}},      {"2/31/2024", 30, 19, {31, 2, 2024}},
    };
    EngineInstalled installed;
    for (const DateCase& c : cases) {
        installed.engine.pivot = c.pivot;
        installed.engine.century = c.century;
        VStr<40> s;
        SetUnits(s, c.text);
        // The nines make sure a GetDate that leaves the record untouched cannot pass for the zero
        // date.
        DateRecord d{9, 9, 9};
        s.GetDate(d, -1);
        EXPECT_EQ(d.day, c.date.day) << c.text;
        EXPECT_EQ(d.month, c.date.month) << c.text;
        EXPECT_EQ(d.year, c.date.year) << c.text;
    }
    installed.engine.pivot = 0; // today's century
    VStr<40> s;
    SetUnits(s, "1/2/3");
    DateRecord d{};
    s.GetDate(d, -1);
    // Only a lower bound and the last two digits are checked, because the century follows the
    // clock.
    EXPECT_GE(d.year, 2003);
    EXPECT_EQ(d.year % 100, 3);
}

TEST(StringTextForms, ReadsDatesInEachSystemOrder) {
    // "3/4/2005": which of the three numbers is the day, the month and the year.
    const struct {
        int32_t order;
        const char* text;
        DateRecord date;
    } cases[] = {
        {kDateOrderMDY, "4/3/2005", {3, 4, 2005}},
        {kDateOrderDMY, "3/4/2005", {3, 4, 2005}},
        {kDateOrderYMD, "2005/4/3", {3, 4, 2005}},
        {kDateOrderMYD, "4/2005/3", {3, 4, 2005}},
        {kDateOrderDYM, "3/2005/4", {3, 4, 2005}},
        {kDateOrderYDM, "2005/3/4", {3, 4, 2005}},
        {6, "3/4/2005", {0, 0, 0}},
        {-1, "3/4/2005", {0, 0, 0}},
    };
    EngineInstalled installed;
    installed.engine.pivot = 30;
    installed.engine.century = 19;
    for (const auto& c : cases) {
        // Starts from the current settings so that only the order changes and the separator still
        // fits the texts.
        SystemTextSettings settings = GetSystemTextSettings();
        settings.dateOrder = c.order;
        InstallSystemTextSettings(&settings);
        VStr<40> s;
        SetUnits(s, c.text);
        DateRecord d{9, 9, 9};
        s.GetDate(d, -1);
        // The settings object lives for one pass of the loop, so it is uninstalled before it goes
        // out of scope and before the checks.
        InstallSystemTextSettings(nullptr);
        EXPECT_EQ(d.day, c.date.day) << c.order;
        EXPECT_EQ(d.month, c.date.month) << c.order;
        EXPECT_EQ(d.year, c.date.year) << c.order;
    }
}

// The width depends on the year: 2006 is written with two digits, 1925 with four, so the text has
// 8 or 10 characters.
TEST(StringTextForms, WritesDates) {
    VMacStr<40> s;
    s.FromDate(DateRecord{25, 12, 2006}, -1);
    EXPECT_EQ(Text(s), "12/25/06");
    s.FromDate(DateRecord{15, 3, 1925}, -1);
    EXPECT_EQ(Text(s), "03/15/1925");
    s.FromDate(DateRecord{0, 0, 0}, -1);
    EXPECT_EQ(Text(s), "00/00/00");
}

// The text made from the plain record is the reference for both date value classes. The "on "
// prefix shows that the date is appended and does not replace what is there.
TEST(StringTextForms, WritesTheDateOfADateValue) {
    const DateRecord cases[] = {{25, 12, 2006}, {15, 3, 1925}, {0, 0, 0}};
    for (const DateRecord& c : cases) {
        for (int32_t format : {0, 1}) {
            VMacStr<80> byRecord, byValue, byView;
            byRecord.AppendCString("on ", kCharSetMac, nullptr);
            byValue.AppendCString("on ", kCharSetMac, nullptr);
            byView.AppendCString("on ", kCharSetMac, nullptr);
            byRecord.AppendDateText(c, format);
            EXPECT_TRUE(byValue.AppendDateValueText(VDate(c), format));
            // The view points at this copy, so it must live until the append is done.
            DateRecord storage = c;
            EXPECT_TRUE(byView.AppendDateValueText(VDateInMem(&storage), format));
            EXPECT_EQ(Text(byValue), Text(byRecord)) << format;
            EXPECT_EQ(Text(byView), Text(byRecord)) << format;
        }
    }
    VMacStr<80> s;
    s.AppendDateValueText(VDate(DateRecord{25, 12, 2006}), 0);
    EXPECT_EQ(Text(s), "12/25/06");
    // A view without storage reads as the zero date.
    VMacStr<80> none, zero;
    none.AppendDateValueText(VDateInMem(nullptr), 0);
    zero.AppendDateText(DateRecord{0, 0, 0}, 0);
    EXPECT_EQ(Text(none), Text(zero));
}

TEST(StringTextForms, DisplayFormats) {
    VMacStr<80> s, f;
    s.FromMacCString("1234.5");
    f.FromMacCString("###,##0.00");
    EXPECT_TRUE(s.ApplyNumericFormat(f));
    EXPECT_EQ(Text(s), "1,234.50");
    VMacStr<80> none;
    // An empty format answers false and must leave the text as it was.
    EXPECT_FALSE(s.ApplyNumericFormat(none));
    EXPECT_EQ(Text(s), "1,234.50");
    s.FromMacCString("5551234");
    f.FromMacCString("(###) ###-####");
    // Places fill from the right: the seven digits take the last seven of ten places. The three
    // unused places give nothing, but their parentheses stay, hence "() 555-1234".
    EXPECT_TRUE(s.ApplyAlphaFormat(f));
    EXPECT_EQ(Text(s), "() 555-1234");
    VMacStr<80> target;
    s.FromMacCString("ab");
    f.FromMacCString("[##]");
    s.GetFormattedString(&target, &f, -1);
    EXPECT_EQ(Text(target), "[ab]");
}

// The first character goes to the highest byte. A fifth one is ignored, and a short text is filled
// up with zero bytes, so "AB" gives 0x41420000.
TEST(StringTextForms, FourCharacterCodes) {
    VMacStr<8> s;
    OSType t = 0;
    s.FromMacCString("TEXTS");
    s.GetOSType(&t);
    EXPECT_EQ(t, 0x54455854u);
    s.FromMacCString("AB");
    s.GetOSType(&t);
    EXPECT_EQ(t, 0x41420000u);
}

TEST(StringTextForms, RawFormsRoundTrip) {
    char raw[600];
    VStr<40> uni;
    SetUnits(uni, "Hello");
    // Two bytes stand before the characters, ten hold the five units and two follow.
    EXPECT_EQ(uni.GetRawSize(), 14);
    EXPECT_EQ(uni.SaveRaw(raw + 1, -1), raw + 1 + 14); // unaligned on purpose
    // The literal has the machine's own byte order, so this also shows that the raw form is not
    // swapped.
    EXPECT_EQ(std::memcmp(raw + 1 + 2, u"Hello", 10), 0);
    VStr<40> back;
    EXPECT_EQ(back.LoadRaw(raw + 1, -1), raw + 1 + 14);
    EXPECT_EQ(Text(back), "Hello");

    VMacStr<40> mac;
    mac.FromMacCString("Hi");
    EXPECT_EQ(mac.GetRawSize(), 4);
    mac.SaveRaw(raw, -1);
    // Only the length byte and the characters are compared; the fourth byte counts in the size but
    // its value is left open.
    EXPECT_EQ(Bytes(raw, raw + 3), (Bytes{2, 'H', 'i'}));
    VMacStr<40> macBack;
    EXPECT_EQ(macBack.LoadRaw(raw, -1), raw + 4);
    EXPECT_EQ(Text(macBack), "Hi");
}

// The caller owns the string. A null text leaves it as created, ready to be loaded from a stream.
std::unique_ptr<VString> StringOfKind(int32_t kind, const char* text) {
    std::unique_ptr<VString> s(VString::NewStringOfKind(kind));
    if (s && text) {
        if (s->IsUnicode())
            SetUnits(*s, text);
        else
            s->FromCString(text, kCharSetOwn);
    }
    return s;
}

TEST(StringStreamForm, GoldensOfEveryKind) {
    for (int32_t kind = 1; kind <= 6; ++kind) {
        auto s = StringOfKind(kind, "AB");
        ASSERT_TRUE(s);
        const std::string base = "kind" + std::to_string(kind);
        const Bytes tagged = ReadHexFixture(base + "-tagged.hex");
        const Bytes untagged = ReadHexFixture(base + "-untagged.hex");
        EXPECT_EQ(Saved(*s, kStreamTagValue), tagged) << kind;
        EXPECT_EQ(Saved(*s, 0), untagged) << kind;

        // Loading starts at the length whatever the tag.
        auto loaded = StringOfKind(kind, nullptr);
        VPtrStream in(untagged.data(), static_cast<int32_t>(untagged.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        EXPECT_EQ(loaded->LoadFromStream(&in, kStreamTagValue), 0);
        EXPECT_EQ(Text(*loaded), "AB");
        EXPECT_EQ(in.GetPos(), static_cast<int32_t>(untagged.size()));
    }
    // Only the second byte order changes here, which is why this output has a fixture of its own.
    auto little = StringOfKind(1, "AB");
    EXPECT_EQ(Saved(*little, kStreamTagValue, kByteOrderLittleEndian),
              ReadHexFixture("kind1-tagged-little.hex"));
    auto empty = StringOfKind(4, "");
    EXPECT_EQ(Saved(*empty, 0), ReadHexFixture("empty-untagged.hex"));
    EXPECT_EQ(Saved(*empty, kStreamTagValue), ReadHexFixture("empty-kind4-tagged.hex"));
}

// posAfter is the offset where the next value would be read, so it shows how much of a bad record
// was consumed.
struct CraftedCase {
    const char* name;
    Bytes bytes;
    int32_t answer;
    int32_t posAfter;
};

// A record is a four-byte count, a four-byte set number, the characters and a terminator. A count
// of zero or less stops at 4. The text too long for the buffer is still read through: 4 + 4 + 10 +
// 1 = 19, leaving 0xEE unread.
TEST(StringStreamForm, CraftedStreamsGiveTheErrors) {
    const CraftedCase cases[] = {
        {"empty length", {0, 0, 0, 0, 0xEE}, kErrBadLength, 4},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}, kErrBadLength, 4},
        {"no length at all", {}, kErrBadLength, 0},
        {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0x41}, kErrMemory, 10},
        {"truncated characters", {0, 0, 0, 5, 0, 0, 0, 0, 'A', 'B'}, kErrMemory, 10},
        {"missing terminator", {0, 0, 0, 2, 0, 0, 0, 0, 'A', 'B'}, kErrMemory, 10},
        {"too long for the buffer",
         {0, 0, 0, 10, 0, 0, 0, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0xEE},
         kErrMemory,
         19},
        {"unknown set", {0, 0, 0, 1, 0, 0, 0, 9, 'A', 0, 0xEE}, kErrBadLength, 10},
    };
    for (const CraftedCase& c : cases) {
        VMacStr<8> s;
        // Old text and a set null flag prove that a failed load clears both.
        s.FromMacCString("old");
        s.SetNull(true, -1);
        VPtrStream in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        EXPECT_EQ(s.LoadFromStream(&in, 0), c.answer) << c.name;
        EXPECT_EQ(s.GetLength(), 0) << c.name;
        EXPECT_FALSE(s.IsNull(-1)) << c.name;
        EXPECT_EQ(in.GetPos(), c.posAfter) << c.name;
    }
}

TEST(StringStreamForm, TooLongForABufferLeavesTheNextValueReadable) {
    VMacText text;
    text.FromMacCString("0123456789");
    Handle h = nullptr;
    {
        VHandleStream out(&h);
        ASSERT_EQ(out.OpenWriting(), 0);
        text.SaveToStream(&out, 0);
        // This marker follows the string; reading it back proves the failed load stopped exactly
        // at the record's end.
        out.PutLong(77);
        out.CloseWriting(true);
    }
    // The stream reads through the bare pointer *h, so the block must not move until the last
    // read.
    HLock(h);
    VPtrStream in(*h, static_cast<int32_t>(GetHandleSize(h)));
    ASSERT_EQ(in.OpenReading(), 0);
    VMacStr<8> small;
    EXPECT_EQ(small.LoadFromStream(&in, 0), kErrMemory);
    EXPECT_EQ(in.GetLongValue(), 77);
    DisposeHandle(h);
}

TEST(StringStreamForm, UnicodeRecordIntoMacTextConverts) {
    const Bytes record = ReadHexFixture("kind1-untagged.hex");
    VPtrStream in(record.data(), static_cast<int32_t>(record.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    VMacText text;
    const int32_t answer = text.LoadFromStream(&in, 0);
    EXPECT_EQ(answer, 0);
    // The record must be consumed whole whether or not its characters could be converted.
    EXPECT_EQ(in.GetPos(), static_cast<int32_t>(record.size()));
    // Without the language services a conversion across sets cannot be made: then the
    // string is empty, never holding unread characters.
    EXPECT_TRUE(Text(text) == "AB" || text.GetLength() == 0);
}

} // namespace
