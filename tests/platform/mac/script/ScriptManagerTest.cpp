/*
 * Checks how locale strings and the environment become language and region codes, and how the
 * Script Manager's variables answer with the two-byte script off and on. FirstLanguage reads the
 * language preference back as text, so the environment test can compare it with the codes. Script
 * variables and the two-byte switch are state that outlives a call. Tests that turn the switch on
 * turn it off again, and ResetForTest brings back the start values.
 */
#include <gtest/gtest.h>
#include <kzmac/CFArray.h>
#include <kzmac/CFPreferences.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <string>

#include "EnvGuard.h"

namespace {

TEST(Locale, StringsToLanguageAndRegion) {
    struct Case {
        const char* text;
        OSStatus status;
        LangCode lang;
        RegionCode region;
    };
    // Case does not matter, "-" and "_" both separate, and what follows "." or "@" is dropped.
    // Without a region the language brings its own: "JA" gives 14. "zh-Hans" shows a script name
    // in the region's place. A third part, as in "de_DE_X1", makes the string invalid.
    const Case cases[] = {
        {"en", noErr, 0, 0},
        {"en_GB", noErr, 0, 2},
        {"de_DE.UTF-8", noErr, 2, 3},
        {"de-AT", noErr, 2, 92},
        {"fr_CA", noErr, 1, 11},
        {"JA", noErr, 11, 14},
        {"IW", noErr, 10, 13},
        {"pt_BR.ISO-8859-1@euro", noErr, 8, 71},
        {"zh_TW", noErr, 19, 53},
        {"zh-Hans", noErr, 33, 52},
        {"Japanese", paramErr, -1, -1},
        {"C", paramErr, -1, -1},
        {"", paramErr, -1, -1},
        {"de_DE_X1", paramErr, -1, -1},
    };
    for (const Case& c : cases) {
        // The refused rows expect these -1 values, so a failed call must not leave a code behind.
        LangCode lang = -1;
        RegionCode region = -1;
        EXPECT_EQ(LocaleStringToLangAndRegionCodes(c.text, &lang, &region), c.status) << c.text;
        EXPECT_EQ(lang, c.lang) << c.text;
        EXPECT_EQ(region, c.region) << c.text;
    }
    EXPECT_EQ(LocaleStringToLangAndRegionCodes(nullptr, nullptr, nullptr), paramErr);
}

std::string FirstLanguage() {
    CFPropertyListRef value =
        CFPreferencesCopyValue(CFSTR("AppleLanguages"), kCFPreferencesAnyApplication,
                               kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    if (!value) return "<none>";
    std::string out = "<bad>";
    if (CFGetTypeID(value) == CFArrayGetTypeID() &&
        CFArrayGetCount(static_cast<CFArrayRef>(value)) == 1) {
        // Borrowed from the array, so its text has to be copied out before value is released.
        auto s =
            static_cast<CFStringRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(value), 0));
        char buf[64];
        if (CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingASCII)) out = buf;
    }
    CFRelease(value);
    return out;
}

TEST(Locale, SystemLanguageFollowsTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LangCode scriptLang;
        std::string languages;
        int32_t region;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG: the third row sets all three and gets
    // Japanese. "C" counts like no setting at all: codes 0 and no preference.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 2, "de-DE", 3},
        {nullptr, "fr_FR", "de_DE", 1, "fr-FR", 1},
        {"ja_JP", "fr_FR", "de_DE", 11, "ja-JP", 14},
        {nullptr, nullptr, "C", 0, "<none>", 0},
        {nullptr, nullptr, nullptr, 0, "<none>", 0},
    };
    for (const Case& c : cases) {
        // A guard for each case, since a null entry counts on that variable being unset.
        kztest::EnvGuard env;
        if (c.lcAll) env.Set("LC_ALL", c.lcAll);
        if (c.lcMessages) env.Set("LC_MESSAGES", c.lcMessages);
        if (c.lang) env.Set("LANG", c.lang);
        EXPECT_EQ(GetScriptVariable(smSystemScript, smScriptLang), c.scriptLang) << c.lang;
        EXPECT_EQ(FirstLanguage(), c.languages) << c.lang;
        EXPECT_EQ(GetScriptManagerVariable(smRegionCode), c.region) << c.lang;
        ScriptLanguageRecord rec{-1, -1};
        ASSERT_EQ(GetTextServiceLanguage(&rec), noErr);
        // Only the language follows the environment; the script stays Roman even for ja_JP.
        EXPECT_EQ(rec.fScript, smRoman);
        EXPECT_EQ(rec.fLanguage, c.scriptLang);
    }
    kztest::EnvGuard env;
    env.Set("LANG", "de_DE");
    // A locale in the environment must not produce values for other keys.
    EXPECT_EQ(CFPreferencesCopyValue(CFSTR("loc"), CFSTR("dock"), kCFPreferencesCurrentUser,
                                     kCFPreferencesAnyHost),
              nullptr);
}

TEST(ScriptManager, VariablesOfTheRomanScript) {
    EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smRoman);
    EXPECT_EQ(GetScriptManagerVariable(smSysScript), smRoman);
    EXPECT_EQ(GetScriptManagerVariable(smDoubleByte), 0);
    EXPECT_EQ(GetScriptVariable(smRoman, smScriptFlags) & smsfSingByteMask, smsfSingByteMask);
    EXPECT_EQ(GetScriptVariable(smRoman, smScriptKeys), 0);
    EXPECT_EQ(SetScriptManagerVariable(-7, 1), noErr);
    EXPECT_EQ(GetScriptManagerVariable(-7), 1);
    // The key script cannot be set as a variable; it changes through KeyScript.
    EXPECT_EQ(SetScriptManagerVariable(smKeyScript, 5), smBadVerb);
    EXPECT_EQ(SetScriptVariable(smJapanese, smScriptKeys, 1), smBadScript);
    EXPECT_EQ(GetScriptVariable(smJapanese, smScriptFlags), 0);
    KeyScript(smKeyEnableKybds);
    // With the two-byte script off, even the force flag does not bring in Japanese.
    KeyScript(static_cast<int16_t>(int{smJapanese} | smKeyForceKeyScriptMask));
    EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smRoman);
    EXPECT_EQ(FontScript(), smRoman);
    EXPECT_EQ(GetSysDirection(), 0);
}

// The font script is the script of the current port's font: Japanese fonts count only while
// the two-byte script is on.
TEST(ScriptManager, TheFontScriptFollowsThePortsFont) {
    kzplat::ResetForTest();
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // The Japanese fonts run from 16384 to 16895, 512 numbers; 16383 and 16896 are the neighbors
    // just outside.
    struct Case {
        bool twoByte;
        int16_t font, script;
    } const cases[] = {
        {false, 16384, smRoman}, {true, 16384, smJapanese}, {true, 16895, smJapanese},
        {true, 16383, smRoman},  {true, 16896, smRoman},    {true, 0, smRoman},
    };
    for (const Case& c : cases) {
        kzplat::SetTwoByteScript(c.twoByte);
        TextFont(c.font);
        EXPECT_EQ(FontScript(), c.script) << c.font << " " << c.twoByte;
    }
    kzplat::SetTwoByteScript(false);
    DisposePort(port);
}

TEST(ScriptManager, ResetRestoresTheStartState) {
    // Both values are moved away from 0 first, or reading 0 after the reset would prove nothing.
    SetScriptManagerVariable(-7, 1);
    SetScriptVariable(smRoman, smScriptKeys, 1);
    kzplat::ResetForTest();
    EXPECT_EQ(GetScriptManagerVariable(-7), 0);
    EXPECT_EQ(GetScriptVariable(smRoman, smScriptKeys), 0);
}

TEST(ScriptManager, ByteTypesOfTheTwoByteTestScript) {
    // The literal is split because a hex escape takes all hex digits that follow: "\xA0A" would be
    // one escape.
    char text[] = "\x82\xA0"
                  "A"
                  "\x88\x9F";
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_EQ(CharacterByteType(text, i, smRoman), smSingleByte);
    kzplat::SetTwoByteScript(true);
    const int16_t expected[] = {smFirstByte, smLastByte, smSingleByte, smFirstByte, smLastByte};
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_EQ(CharacterByteType(text, i, smJapanese), expected[i]);
    EXPECT_EQ(GetScriptManagerVariable(smDoubleByte), 1);
    EXPECT_EQ(GetScriptVariable(smJapanese, smScriptFlags) & smsfSingByteMask, 0);
    KeyScript(smJapanese);
    EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smJapanese);
    kzplat::SetTwoByteScript(false);
    // Turning the script off also takes the key script back to Roman, although KeyScript had
    // chosen Japanese.
    EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smRoman);
}

} // namespace
