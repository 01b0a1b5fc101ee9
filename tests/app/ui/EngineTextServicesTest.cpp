// The engine bridge serves the core's text forms: reals through the engine's formatting and
// two-digit years through its century settings.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BridgeServices.h"
#include "PascalStrings.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "ui/VEngine.h"

namespace {

struct Request {
    int32_t selector = 0;
    int32_t param1 = 0;
    double real = 0;
    std::string text;
};
// Holds just the latest request and is not cleared between tests, so checks on it must come right
// after the call they concern.
Request gLast;
int32_t gPivot = 0;
int32_t gCentury = 0;

void Host(int32_t selector, EngineBlock* block) {
    // Recorded before the switch because selector -47 overwrites fString, which brought the format
    // in, with its answer.
    gLast = {selector, static_cast<int32_t>(block->fParam1), block->fReal,
             kztest::PascalText(block->fString)};
    switch (selector) {
    case -47:
        // The cast drops the fraction, so 12.5 becomes "<12>". The brackets mark text that came
        // from this host.
        kztest::SetPascal(block->fString,
                          "<" + std::to_string(static_cast<int>(block->fReal)) + ">");
        break;
    case 61:
        block->fLongint = 3600;
        break;
    case 531:
        block->fParam1 = gPivot;
        block->fParam2 = gCentury;
        break;
    case -566:
        // Replaces the text recorded above with both names and the two numbers sent with them: 2
        // with "abc" and 0 with "ax" give "abc|ax|20".
        gLast.text = kztest::PascalText(block->fName) + "|" + kztest::PascalText(block->fString) +
                     "|" + std::to_string(block->fManyToOne) + std::to_string(block->fOneToMany);
        // Byte 0 of a Pascal string is its length, so index 1 is the first character. "abc"
        // matches "ax" on that character but not "b".
        block->fParam1 = block->fName[1] == block->fString[1] ? 1 : 0;
        break;
    }
}

std::string MacText(const VMacString& s) {
    // Room for the length byte and the 255 characters allowed in the call below.
    uint8_t buffer[256];
    s.ToPString(buffer, 255, kCharSetMac);
    return kztest::PascalText(buffer);
}

class EngineText : public ::testing::Test {
protected:
    void TearDown() override {
        // Also runs after tests that never started the language services.
        DisposeIntlManagerRoot();
        ::unsetenv("KZ_APP_RSRC");
        kzplat::ResetForTest();
        EngineCallback = nullptr;
    }
    // Reading dates from text takes the language services of the application's resources.
    void StartLanguageServices() {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        // The reset follows the change to the environment variable, here as in TearDown, so
        // whatever is read afresh afterwards sees the new value.
        kzplat::ResetForTest();
        ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
    }
};

TEST_F(EngineText, RequestsCarryTheirFields) {
    VEngine engine(Host);
    VMacStr<80> format;
    format.FromMacCString("###.00");
    VMacStr<82> result;
    engine.FormatReal(12.5, format, result);
    EXPECT_EQ(gLast.selector, -47);
    EXPECT_EQ(gLast.param1, 1);
    EXPECT_EQ(gLast.real, 12.5);
    EXPECT_EQ(gLast.text, "###.00");
    EXPECT_EQ(MacText(result), "<12>");

    VMacStr<31> time;
    time.FromMacCString("1:00:00");
    EXPECT_EQ(engine.EvaluateTimeText(time), 3600);
    EXPECT_EQ(gLast.selector, 61);
    EXPECT_EQ(gLast.param1, 11);
    EXPECT_EQ(gLast.text, "1:00:00");

    gPivot = 40;
    gCentury = 19;
    int32_t pivot = 0, century = 0;
    // The pivot comes back from fParam1 and the century from fParam2.
    engine.GetCenturyInfo(&pivot, &century);
    EXPECT_EQ(gLast.selector, 531);
    EXPECT_EQ(pivot, 40);
    EXPECT_EQ(century, 19);
}

TEST_F(EngineText, VariableNamesAreComparedByTheEngine) {
    VEngine engine(Host);
    kzuitest::BridgeServices services(engine);
    const uint8_t a[] = {3, 'a', 'b', 'c'};
    const uint8_t a2[] = {2, 'a', 'x'};
    const uint8_t b[] = {1, 'b'};
    EXPECT_TRUE(engine.SameVariable(2, a, 0, a2));
    EXPECT_EQ(gLast.selector, -566);
    EXPECT_EQ(gLast.text, "abc|ax|20");
    // The same comparison through the installed services, this time with names the host reports as
    // different.
    EXPECT_FALSE(GetEngineServices()->SameVariable(1, a, 1, b));
    // The initializer sets the length byte to 60 and the memset fills the characters at 1 to 60.
    // The host receives 31 of them, so the bridge shortens both names before sending.
    uint8_t longName[64] = {60};
    std::memset(longName + 1, 'n', 60);
    engine.SameVariable(0, longName, 0, longName);
    EXPECT_EQ(gLast.text, std::string(31, 'n') + "|" + std::string(31, 'n') + "|00");
}

TEST_F(EngineText, StringsUseTheEngineWhileItsServicesAreInPlace) {
    StartLanguageServices();
    VEngine engine(Host);
    EXPECT_EQ(GetEngineServices(), nullptr);
    {
        kzuitest::BridgeServices services(engine);
        ASSERT_NE(GetEngineServices(), nullptr);
        VMacStr<31> s;
        // The brackets in the result prove that the string class asked the host to format the
        // number.
        s.FromReal(42.0, kCurrentElement);
        EXPECT_EQ(MacText(s), "<42>");

        VMacStr<31> timeText;
        timeText.FromMacCString("1:00:00");
        VHour hour;
        hour.FromString(&timeText, kCurrentElement);
        // The hour alone would not show who worked it out, since 1:00:00 is 3600 seconds by plain
        // arithmetic too; the selector shows the host was asked.
        EXPECT_EQ(gLast.selector, 61);
        EXPECT_EQ(hour.GetHour(kCurrentElement), 3600);

        // With pivot 50 and century 19, year 45 lies below the pivot and falls in the next
        // century, 2045, while 60 stays in 1960. The four-digit 1845 is kept as written.
        gPivot = 50;
        gCentury = 19;
        const struct {
            const char* text;
            int16_t year;
        } cases[] = {{"1/2/45", 2045}, {"1/2/60", 1960}, {"1/2/1845", 1845}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            VMacStr<31> date;
            date.FromMacCString(c.text);
            DateRecord d{};
            date.GetDate(d, kCurrentElement);
            EXPECT_EQ(d.year, c.year);
            EXPECT_EQ(d.month, 1);
            EXPECT_EQ(d.day, 2);
        }
    }
    // Leaving the inner scope destroyed the BridgeServices object, which removed the services
    // although the engine is still alive.
    EXPECT_EQ(GetEngineServices(), nullptr);
}

} // namespace
