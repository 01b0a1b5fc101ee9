// The language's services as the core's text forms reach them once installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "language/CoreTextServices.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VScalar.h"

namespace {

// VMacStr<80> strings are well below 300 bytes, so the conversion has room for the whole text and
// its terminating zero.
std::string Text(const VString& s) {
    char buf[300];
    s.ToCString(buf, sizeof buf, kCharSetMac, nullptr);
    return buf;
}

// The length byte p[0] decides how much is taken, so bytes left in the buffer by an earlier,
// longer text do not enter the comparison.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Each core form is compared with the language function called directly on the same input, which
// ties the core to the language's own text instead of a spelled-out one.
TEST(CoreTextServices, TheCoresTextFormsGiveTheLanguagesTexts) {
    InstallLanguageTextServices();
    ASSERT_TRUE(HasLanguageServices());
    uint8_t text[256];

    const DateRecord date{3, 4, 2005};
    for (int32_t format : {0, 1, 4}) {
        VMacStr<80> s;
        ASSERT_TRUE(s.AppendDateText(date, format));
        DateToText(date, text, format);
        EXPECT_EQ(Text(s), Text(text)) << format;
    }
    for (int32_t format : {0, 2, 5}) {
        VMacStr<80> s;
        ASSERT_TRUE(s.SetTimeText(45296, format));
        TimeToText(45296, text, format);
        EXPECT_EQ(Text(s), Text(text)) << format;
    }
    const double value = 1234.5;
    VReal real(value);
    VMacStr<80> target;
    real.GetFormattedString(&target, nullptr, -1);
    RealToText(&value, text, 0);
    EXPECT_EQ(Text(target), Text(text));
    EXPECT_EQ(Text(target), "1234.5");

    VMacStr<80> s, format;
    s.FromMacCString("7");
    format.FromMacCString("##0.00");
    ASSERT_TRUE(s.ApplyNumericFormat(format));
    // "7" is built again by hand as a length byte and a character, because
    // ApplyNumericDisplayFormat rewrites its first argument in place.
    text[0] = 1;
    text[1] = '7';
    uint8_t pattern[256] = {6, '#', '#', '0', '.', '0', '0'};
    ApplyNumericDisplayFormat(text, pattern);
    EXPECT_EQ(Text(s), Text(text));
}

TEST(CoreTextServices, RemovedTheCoreAnswersNeutralTexts) {
    InstallLanguageTextServices();
    RemoveLanguageTextServices();
    EXPECT_FALSE(HasLanguageServices());
    VMacStr<80> s;
    // The neutral answer is success with nothing appended, not a failure.
    ASSERT_TRUE(s.AppendDateText(DateRecord{3, 4, 2005}, 0));
    EXPECT_EQ(Text(s), "");
    // Installed again so that the removal does not outlast this test.
    InstallLanguageTextServices();
}

} // namespace
