/*
 * Checks the translations between Windows language ids, Mac language codes, locale variables,
 * language names and the scripts and layouts in the language table resource. The locale,
 * application table and Mac code tests set the scene with an IntlEnvironment, while the
 * LanguageTable fixture opens its own resource file before asking. The lookups take no table
 * argument: they answer from what is open, so Open has to come first. Outputs are preset to odd
 * values such as -99, 55 or 66, which shows whether a call wrote them.
 */
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "IntlTestSupport.h"
#include "toolbox/system/IntlLanguages.h"

namespace {

// One locale and the two ids it must give. A null variable means that it is unset.
struct LocaleCase {
    const char* name;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int32_t macLanguage;
    int32_t windowsLanguage;
};

class SystemLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SystemLanguage, ComesFromTheLocaleVariables) {
    const LocaleCase& c = GetParam();
    kzintl::IntlEnvironment env;
    // All three variables are set for every row, null included, so a row describes the whole
    // locale.
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_MESSAGES", c.lcMessages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(GetSystemLanguage(), c.macLanguage);
    // The three special ids must all resolve to the same language, the one the locale names.
    EXPECT_EQ(ResolveLanguageId(kLanguageSystem), c.windowsLanguage);
    EXPECT_EQ(ResolveLanguageId(kLanguageNotSet), c.windowsLanguage);
    EXPECT_EQ(ResolveLanguageId(kLanguageSystemAlternate), c.windowsLanguage);
    int32_t code = -99;
    // The call succeeds even in the rows where the code is langUnspecified.
    EXPECT_TRUE(MacLanguageForLanguage(kLanguageSystem, &code));
    EXPECT_EQ(code, c.macLanguage);
}

// Unknown and unset locales fall to the first Roman entry of the application's table.
const LocaleCase kLocaleCases[] = {
    {"German", nullptr, nullptr, "de_DE.UTF-8", 2, 1031},
    {"FrenchCanadian", nullptr, nullptr, "fr_CA", 1, 1036},
    {"LcAllWins", "ja_JP", "it_IT", "de_DE", 11, 1041},
    {"LcMessagesBeforeLang", nullptr, "it_IT", "de_DE", 3, 1040},
    {"SerbianLatinScript", nullptr, nullptr, "sr_RS", 42, 2074},
    {"Unset", nullptr, nullptr, nullptr, langUnspecified, 1033},
    {"PosixLocale", nullptr, nullptr, "C", langUnspecified, 1033},
};
// The row's name becomes part of the test name, so it must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Locales, SystemLanguage, ::testing::ValuesIn(kLocaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A Windows id is the sublanguage times 1024 plus the primary language. 3084 is 3 * 1024 + 12, so
// it falls back to 1 * 1024 + 12 = 1036 and gives 1. An exact entry goes first: 3098 and 2074
// share primary language 26 but give 18 and 42.
TEST(MacLanguageForLanguage, RetriesWithTheDefaultSublanguage) {
    kzintl::IntlEnvironment env;
    const struct {
        int32_t id;
        int32_t code;
    } cases[] = {
        {1036, 1}, {3084, 1},  {4108, 1},  {3098, 18}, {2074, 42}, {1033, 0},
        {2057, 0}, {1046, -1}, {1066, 80}, {5555, -1}, {3082, 6},
    };
    for (const auto& c : cases) {
        int32_t code = -99;
        // True is returned for the unknown 5555 as well, so only a code of -1 tells that there is
        // no Mac language.
        EXPECT_TRUE(MacLanguageForLanguage(c.id, &code));
        EXPECT_EQ(code, c.code) << c.id;
    }
}

// Mac code 42 alone is ambiguous, so the script picks between 3098 and 2074. Codes without a
// counterpart, such as 99, become 1033.
TEST(WindowsLanguageForMacLanguage, SerbianFollowsTheSystemScript) {
    EXPECT_EQ(WindowsLanguageForMacLanguage(42, kScriptCyrillic), 3098);
    EXPECT_EQ(WindowsLanguageForMacLanguage(42, smRoman), 2074);
    EXPECT_EQ(WindowsLanguageForMacLanguage(11, smRoman), 1041);
    EXPECT_EQ(WindowsLanguageForMacLanguage(141, smRoman), 1078);
    EXPECT_EQ(WindowsLanguageForMacLanguage(16, smRoman), 1033);
    EXPECT_EQ(WindowsLanguageForMacLanguage(99, smRoman), 1033);
}

// The whole name has to match apart from case: "Japan" is a prefix of "Japanese" and still finds
// nothing.
TEST(LanguageNames, AreFoundIgnoringCase) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"Telugu", "TE"},   {"TELUGU", "TE"},  {"Japanese", "JA"},  {"japanese", "JA"},
        {"Serbian", "SR"},  {"Chinese", "ZH"}, {"Afrikaans", "AF"}, {"Tegulu", nullptr},
        {"Japan", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        const char* code = LanguageCodeForName(c.name);
        if (!c.code) {
            EXPECT_EQ(code, nullptr) << c.name;
        } else {
            // Stops the test here, before a null code could reach the string comparison.
            ASSERT_NE(code, nullptr) << c.name;
        }
        if (c.code && code) {
            EXPECT_STREQ(code, c.code);
        }
    }
    EXPECT_EQ(LanguageCodeForName(nullptr), nullptr);
    // A row's code is what the locale conversion then accepts.
    LangCode lang = -1;
    RegionCode region = -1;
    ASSERT_EQ(LocaleStringToLangAndRegionCodes(LanguageCodeForName("Telugu"), &lang, &region),
              noErr);
    EXPECT_EQ(lang, 75);
}

class LanguageTable : public ::testing::Test {
protected:
    // A failed assertion leaves only this helper, not the calling test, which then runs on without
    // the table.
    void Open(const char* file) {
        ASSERT_GE(kzplat::OpenResFileAtPath(
                      (std::string(KZ_INTL_FIXTURES_DIR) + "/" + file).c_str(), fsRdPerm),
                  0);
    }
    kzintl::IntlEnvironment env{false};
};

TEST_F(LanguageTable, FirstEntryOfALanguageDecides) {
    Open("LanguageTable.rsrc");
    int32_t script = 55;
    EXPECT_FALSE(LanguageScript(1050, &script)); // the first entry has no script
    // A failed lookup leaves the output as it was, so callers can preset a default.
    EXPECT_EQ(script, 55);
    int32_t layout = 66;
    EXPECT_FALSE(LanguageKeyboardLayout(1050, &layout));
    EXPECT_EQ(layout, 66);
    EXPECT_TRUE(LanguageScript(1041, &script));
    EXPECT_EQ(script, 1);
    EXPECT_TRUE(LanguageKeyboardLayout(1041, &layout));
    EXPECT_EQ(layout, 16384);
    EXPECT_TRUE(LanguageScript(3098, &script));
    EXPECT_EQ(script, kScriptCyrillic);
}

// 3084 has no row and is looked up as 1036, giving script 0 and layout 1. 5555 reduces to 1459,
// which has no row either.
TEST_F(LanguageTable, DialectsWithoutAnEntryTakeTheirLanguages) {
    Open("LanguageTable.rsrc");
    int32_t script = 55;
    int32_t layout = 66;
    EXPECT_TRUE(LanguageScript(3084, &script));
    EXPECT_EQ(script, 0);
    EXPECT_TRUE(LanguageKeyboardLayout(3084, &layout));
    EXPECT_EQ(layout, 1);
    script = 55;
    EXPECT_FALSE(LanguageScript(5555, &script));
    EXPECT_EQ(script, 55);
}

// The reverse lookup takes the first row with the script and then sets its sublanguage to 1: 3098
// is 3 * 1024 + 26 and comes back as 1024 + 26 = 1050.
TEST_F(LanguageTable, ScriptsNameTheDefaultSublanguageOfTheirFirstEntry) {
    Open("LanguageTable.rsrc");
    EXPECT_EQ(LanguageForScript(0), 1050);
    EXPECT_EQ(LanguageForScript(1), 1041);
    EXPECT_EQ(LanguageForScript(kScriptCyrillic), 1050); // 3098's default form
    EXPECT_EQ(LanguageForScript(-1), 1050);              // the no-script entry counts too
    EXPECT_EQ(LanguageForScript(25), kLanguageNotSet);
}

// The count in this resource promises more rows than its data holds. The row for 1036 is complete
// and found; 1041 is treated as absent.
TEST_F(LanguageTable, ACountBeyondTheDataReadsOnlyWholeEntries) {
    Open("ShortLanguageTable.rsrc");
    int32_t script = 55;
    EXPECT_TRUE(LanguageScript(1036, &script));
    EXPECT_EQ(script, 0);
    script = 55;
    EXPECT_FALSE(LanguageScript(1041, &script));
    EXPECT_EQ(script, 55);
}

TEST_F(LanguageTable, WithoutATableEverythingIsUnknown) {
    int32_t script = 55;
    int32_t layout = 66;
    EXPECT_FALSE(LanguageScript(1036, &script));
    EXPECT_FALSE(LanguageKeyboardLayout(1036, &layout));
    EXPECT_EQ(script, 55);
    EXPECT_EQ(layout, 66);
    EXPECT_EQ(LanguageForScript(0), kLanguageNotSet);
    // Resolving the system language still needs an answer without a table, and that is 1033.
    EXPECT_EQ(ResolveLanguageId(kLanguageSystem), 1033);
}

TEST(ApplicationLanguageTable, MapsTheApplicationLanguages) {
    kzintl::IntlEnvironment env;
    int32_t script = -5;
    int32_t layout = -5;
    EXPECT_TRUE(LanguageScript(1041, &script));
    EXPECT_EQ(script, 1);
    EXPECT_TRUE(LanguageKeyboardLayout(1036, &layout));
    EXPECT_EQ(layout, 1);
    // Script 0 gives 1033 here and 1050 in the fixture's file, because the order of the rows
    // decides.
    EXPECT_EQ(LanguageForScript(0), 1033);
    EXPECT_EQ(LanguageForScript(kScriptCyrillic), 1049);
}

} // namespace
