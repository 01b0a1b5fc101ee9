// The core's seam to the language runtime: what the text forms hand the installed services,
// what they do with the answers, and the neutral defaults without a language.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "language/CoreTextServices.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VScalar.h"

namespace {

std::string Text(const VString& s) {
    char buf[300];
    s.ToCString(buf, sizeof buf, kCharSetMac, nullptr);
    return buf;
}

// Answers texts that name what it was asked, with one byte of the Mac set above 0x7F, and
// counts the entry hook.
class RecordingServices final : public ILanguageServices {
public:
    void EntryHook() override { ++hooks; }
    void RealToText(const double* value, uint8_t* text, int16_t flag) override {
        kztest::SetPascal(text, "r" + std::to_string(static_cast<int>(*value)) + "/" +
                                    std::to_string(flag));
    }
    void DateToText(const DateRecord& date, uint8_t* text, int32_t format) override {
        kztest::SetPascal(text, "d" + std::to_string(date.day) + "." + std::to_string(date.month) +
                                    "." + std::to_string(date.year) + "/" + std::to_string(format) +
                                    "\xA5");
    }
    void TimeToText(int32_t seconds, uint8_t* text, int32_t format) override {
        kztest::SetPascal(text, "t" + std::to_string(seconds) + "/" + std::to_string(format));
    }
    void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format) override {
        kztest::SetPascal(
            text, "n(" + std::string(reinterpret_cast<const char*>(text + 1), text[0]) + "," +
                      std::string(reinterpret_cast<const char*>(format + 1), format[0]) + ")");
    }
    void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format) override {
        kztest::SetPascal(
            text, "a(" + std::string(reinterpret_cast<const char*>(text + 1), text[0]) + "," +
                      std::string(reinterpret_cast<const char*>(format + 1), format[0]) + ")");
    }
    int hooks = 0;
};

class LanguageSeam : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageServices(nullptr); }
    // The test binary runs with the language's services in place, as the start-up puts them.
    void TearDown() override { InstallLanguageTextServices(); }
};

TEST_F(LanguageSeam, TextFormsHandOverTheirArgumentsAndAppendTheAnswer) {
    RecordingServices services;
    SetLanguageServices(&services);
    EXPECT_TRUE(HasLanguageServices());
    EXPECT_EQ(&LanguageServices(), &services);

    VMacStr<80> s;
    s.FromMacCString("<");
    ASSERT_TRUE(s.AppendDateText(DateRecord{3, 4, 2005}, 7));
    EXPECT_EQ(Text(s), "<d3.4.2005/7\xA5");
    ASSERT_TRUE(s.SetTimeText(3723, 2));
    EXPECT_EQ(Text(s), "t3723/2");
    s.FromMacCString("-");
    VHour hour(61);
    ASSERT_TRUE(s.AppendTimeText(hour, 0));
    EXPECT_EQ(Text(s), "-t61/0");

    VMacStr<80> format;
    format.FromMacCString("##0");
    s.FromMacCString("12");
    ASSERT_TRUE(s.ApplyNumericFormat(format));
    EXPECT_EQ(Text(s), "n(12,##0)");
    s.FromMacCString("ab");
    ASSERT_TRUE(s.ApplyAlphaFormat(format));
    EXPECT_EQ(Text(s), "a(ab,##0)");

    // A real's formatted text goes through the language with the system's separator.
    VReal real(42.0);
    VMacStr<80> target;
    real.GetFormattedString(&target, nullptr, -1);
    EXPECT_EQ(Text(target), "r42/0");

    // The query-line conversion calls the entry hook once, whatever it is given.
    QueryLineRealsToDouble(nullptr, 0, 1);
    QueryLineRealsToX80(nullptr, 3, 1);
    EXPECT_EQ(services.hooks, 2);
    SetLanguageServices(nullptr);
    EXPECT_FALSE(HasLanguageServices());
}

TEST_F(LanguageSeam, WithoutALanguageTextsAreEmptyAndFormatsChangeNothing) {
    VMacStr<80> s;
    s.FromMacCString("<");
    ASSERT_TRUE(s.AppendDateText(DateRecord{3, 4, 2005}, 0));
    EXPECT_EQ(Text(s), "<");
    ASSERT_TRUE(s.SetTimeText(3723, 0));
    EXPECT_EQ(Text(s), "");
    VMacStr<80> format;
    format.FromMacCString("##0");
    s.FromMacCString("12");
    EXPECT_TRUE(s.ApplyNumericFormat(format));
    EXPECT_EQ(Text(s), "12");
    EXPECT_TRUE(s.ApplyAlphaFormat(format));
    EXPECT_EQ(Text(s), "12");
    VReal real(42.5);
    VMacStr<80> target;
    target.FromMacCString("x");
    real.GetFormattedString(&target, nullptr, -1);
    EXPECT_EQ(Text(target), "");
    QueryLineRealsToDouble(nullptr, 0, 1);
}

// Taking the language's services away never takes away another's.
TEST_F(LanguageSeam, TheLanguageRemovesOnlyItsOwnServices) {
    RecordingServices services;
    SetLanguageServices(&services);
    RemoveLanguageTextServices();
    EXPECT_EQ(&LanguageServices(), &services);
    InstallLanguageTextServices();
    InstallLanguageTextServices();
    EXPECT_NE(&LanguageServices(), &services);
    RemoveLanguageTextServices();
    EXPECT_FALSE(HasLanguageServices());
}

} // namespace
