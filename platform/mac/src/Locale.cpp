// Locale names to the platform's language and region codes.
#include <kzmac/Script.h>

#include <cctype>
#include <cstring>
#include <string>

#include "../os/posix/Environment.h"
#include "ScriptState.h"

namespace {

struct LanguageRow {
    const char* code; // ISO 639 code, lower case
    LangCode lang;
    RegionCode region; // the language's home region, or kTextRegionDontCare
};

// Codes the platform knows, with the Hebrew, Indonesian and Yiddish codes of both vintages.
const LanguageRow kLanguages[] = {
    {"en", 0, 0},      {"fr", 1, 1},      {"de", 2, 3},      {"it", 3, 4},      {"nl", 4, 5},
    {"sv", 5, 7},      {"es", 6, 8},      {"da", 7, 9},      {"pt", 8, 10},     {"no", 9, 12},
    {"nb", 9, 12},     {"he", 10, 13},    {"iw", 10, 13},    {"ja", 11, 14},    {"ar", 12, 16},
    {"fi", 13, 17},    {"el", 14, 20},    {"is", 15, 21},    {"mt", 16, 22},    {"tr", 17, 24},
    {"hr", 18, -128},  {"ur", 20, 34},    {"hi", 21, 33},    {"th", 22, 54},    {"ko", 23, 51},
    {"lt", 24, 41},    {"pl", 25, 42},    {"hu", 26, 43},    {"et", 27, 44},    {"lv", 28, 45},
    {"se", 29, 46},    {"fo", 30, 47},    {"fa", 31, 48},    {"ru", 32, 49},    {"ga", 35, 50},
    {"sq", 36, -128},  {"ro", 37, 39},    {"cs", 38, 56},    {"sk", 39, 57},    {"sl", 40, -128},
    {"yi", 41, -128},  {"ji", 41, -128},  {"sr", 42, -128},  {"mk", 43, -128},  {"bg", 44, -128},
    {"uk", 45, -128},  {"be", 46, -128},  {"uz", 47, -128},  {"kk", 48, -128},  {"hy", 51, -128},
    {"ka", 52, -128},  {"ky", 54, -128},  {"mn", 57, -128},  {"ne", 64, -128},  {"sa", 65, -128},
    {"mr", 66, -128},  {"bn", 67, -128},  {"as", 68, -128},  {"gu", 69, -128},  {"pa", 70, -128},
    {"or", 71, -128},  {"ml", 72, -128},  {"kn", 73, -128},  {"ta", 74, -128},  {"te", 75, -128},
    {"vi", 80, -128},  {"id", 81, -128},  {"in", 81, -128},  {"ms", 83, -128},  {"sw", 89, -128},
    {"cy", 128, -128}, {"eu", 129, -128}, {"ca", 130, -128}, {"gl", 140, -128}, {"af", 141, -128},
    {"tt", 135, -128},
};

// Regions that differ from the language's home region.
struct RegionRow {
    // Lower-case language and upper-case country, the forms ParseLocale produces, because LookUp
    // compares them exactly.
    const char* language;
    const char* country;
    RegionCode region;
};
const RegionRow kRegions[] = {
    {"en", "GB", 2},  {"en", "AU", 15}, {"en", "IE", 50}, {"fr", "CA", 11},
    {"fr", "CH", 18}, {"de", "CH", 19}, {"de", "AT", 92}, {"pt", "BR", 71},
    {"nl", "BE", 6},  {"zh", "TW", 53}, {"zh", "CN", 52},
};

// The cast matters because isalpha is undefined for negative char values, which bytes above 127
// can be.
bool Alpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Splits "ll[_-][Ssss][_-]CC[.charset][@modifier]" into language, script and country.
bool ParseLocale(const char* text, std::string& language, std::string& scriptTag,
                 std::string& country) {
    // A failed parse can leave the parts read so far in the outputs, so they count only when the
    // result is true.
    language.clear();
    scriptTag.clear();
    country.clear();
    if (!text) return false;
    // Drops charset and modifier: "de_AT.UTF-8@euro" leaves "de_AT".
    size_t end = std::strcspn(text, ".@");
    std::string body(text, end);
    size_t pos = 0;
    // Takes the text up to the next separator and moves pos past it. An empty part fails, so
    // "en__US" is refused, while "en_" passes because pos is then already at the end.
    auto nextPart = [&](std::string& part) {
        size_t stop = body.find_first_of("_-", pos);
        part = body.substr(pos, stop == std::string::npos ? std::string::npos : stop - pos);
        pos = stop == std::string::npos ? body.size() : stop + 1;
        return !part.empty();
    };
    std::string part;
    // The language must be two or three letters, which turns away the "C" and "POSIX" locales.
    if (!nextPart(part) || part.size() < 2 || part.size() > 3) return false;
    for (char c : part)
        if (!Alpha(c)) return false;
    language = Lower(part);
    while (pos < body.size()) {
        if (!nextPart(part)) return false;
        bool letters = true;
        for (char c : part)
            letters = letters && Alpha(c);
        // Length tells script from country, and a script must come before the country:
        // "zh_Hant_TW" gives "zh", "hant" and "TW". Anything else, such as the digits in "es_419",
        // fails the whole name.
        if (part.size() == 4 && letters && scriptTag.empty() && country.empty()) {
            scriptTag = Lower(part);
        } else if (part.size() == 2 && letters && country.empty()) {
            country = Upper(part);
        } else {
            return false;
        }
    }
    return true;
}

// Finds the codes for parts in the letter case ParseLocale gives them. Returns false, with the
// outputs unset, when the language has no row.
bool LookUp(const std::string& language, const std::string& scriptTag, const std::string& country,
            LangCode& lang, RegionCode& region) {
    // Chinese has no row in kLanguages, since the script or country decides which of the two
    // languages it is.
    if (language == "zh") {
        // Chinese is two languages: traditional for Taiwan and Hong Kong or "Hant".
        bool traditional =
            scriptTag == "hant" || (scriptTag.empty() && (country == "TW" || country == "HK"));
        lang = traditional ? 19 : 33;
        region = traditional ? 53 : 52;
    } else {
        const LanguageRow* row = nullptr;
        for (const LanguageRow& r : kLanguages)
            if (language == r.code) row = &r;
        if (!row) return false;
        lang = row->lang;
        region = row->region;
    }
    // A listed country replaces the home region and any other keeps it: "fr_CA" gives language 1
    // and region 11, "de_US" stays at 2 and 3. Chinese passes through here too, so "zh_HK" keeps
    // 53.
    for (const RegionRow& r : kRegions)
        if (language == r.language && country == r.country) region = r.region;
    return true;
}

} // namespace

namespace kzplat::script {

// On false, for an empty or unknown locale name, neither output has been written.
bool LocaleCodes(LangCode& lang, RegionCode& region) {
    const std::string name = os::MessagesLocaleName();
    if (name.empty()) return false;
    return LocaleStringToLangAndRegionCodes(name.c_str(), &lang, &region) == noErr;
}

// Rebuilds the name with hyphens and standard letter case, so "ZH_hant_tw" becomes "zh-Hant-TW".
// LookUp serves only as a filter here: its codes are dropped, and a language it does not know
// gives an empty string.
std::string LocaleLanguageTag() {
    std::string language, scriptTag, country;
    const std::string name = os::MessagesLocaleName();
    LangCode lang;
    RegionCode region;
    if (!ParseLocale(name.c_str(), language, scriptTag, country) ||
        !LookUp(language, scriptTag, country, lang, region))
        return {};
    if (!scriptTag.empty()) {
        // ParseLocale left the script in lower case, so raising its first letter is enough; the
        // tag is known not to be empty here.
        scriptTag[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(scriptTag[0])));
        language += "-" + scriptTag;
    }
    if (!country.empty()) language += "-" + country;
    return language;
}

} // namespace kzplat::script

extern "C" OSStatus LocaleStringToLangAndRegionCodes(const char* localeString, LangCode* lang,
                                                     RegionCode* region) {
    // Either output may be null if the caller wants just the other code, but not both.
    if (!localeString || (!lang && !region)) return paramErr;
    std::string language, scriptTag, country;
    // Results go to locals first, so the caller's values stay as they were on an error.
    LangCode l;
    RegionCode r;
    if (!ParseLocale(localeString, language, scriptTag, country) ||
        !LookUp(language, scriptTag, country, l, r))
        return paramErr;
    if (lang) *lang = l;
    if (region) *region = r;
    return noErr;
}
