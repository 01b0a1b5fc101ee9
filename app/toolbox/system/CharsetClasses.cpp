#include "toolbox/system/CharsetClasses.h"

#include <algorithm>
#include <iterator>

namespace {

struct ClassLanguages {
    int32_t charsetClass;
    const int32_t* ids;
    std::size_t count;
};

constexpr int32_t kWesternIds[] = {
    1027,  1030,  1031,  1033,  1034,  1035,  1036,  1040,  1043,  1044,  1046,  1052,
    1053,  1057,  1069,  1078,  2055,  2057,  2058,  2060,  2064,  2067,  2068,  2070,
    2077,  3079,  3081,  3082,  3084,  4103,  4105,  4106,  4108,  5127,  5129,  5130,
    5132,  6153,  6154,  7177,  7178,  8201,  8202,  9225,  9226,  10249, 10250, 11273,
    11274, 12298, 13322, 14346, 15370, 16394, 17418, 18442, 19466, 20490};
constexpr int32_t kJapaneseIds[] = {1041};
constexpr int32_t kTraditionalChineseIds[] = {1028, 3076, 4100};
constexpr int32_t kSimplifiedChineseIds[] = {2052};
constexpr int32_t kKoreanIds[] = {1042, 2066};
constexpr int32_t kArabicIds[] = {1025, 1065,  2049,  3073,  4097,  5121,  6145,  7169, 8193,
                                  9217, 10241, 11265, 12289, 13313, 14337, 15361, 16385};
constexpr int32_t kHebrewIds[] = {1037};
constexpr int32_t kGreekIds[] = {1032};
constexpr int32_t kCyrillicIds[] = {1026, 1049, 1058, 1059, 3098};
constexpr int32_t kCentralEuropeanIds[] = {1029, 1038, 1045, 1051, 1061, 1062, 1063, 2074};
constexpr int32_t kCroatianIds[] = {1050, 1060};
constexpr int32_t kIcelandicIds[] = {1039, 1080};
constexpr int32_t kRomanianIds[] = {1048};
constexpr int32_t kThaiIds[] = {1054};
constexpr int32_t kVietnameseIds[] = {1066};
constexpr int32_t kTurkishIds[] = {1055};

#define KZ_CLASS(number, ids)                                                                      \
    { number, ids, std::size(ids) }
constexpr ClassLanguages kClassLanguages[] = {
    KZ_CLASS(0, kWesternIds),
    KZ_CLASS(1, kJapaneseIds),
    KZ_CLASS(2, kTraditionalChineseIds),
    KZ_CLASS(3, kSimplifiedChineseIds),
    KZ_CLASS(4, kKoreanIds),
    KZ_CLASS(5, kArabicIds),
    KZ_CLASS(6, kHebrewIds),
    KZ_CLASS(7, kGreekIds),
    KZ_CLASS(8, kCyrillicIds),
    KZ_CLASS(9, kCentralEuropeanIds),
    KZ_CLASS(10, kCroatianIds),
    KZ_CLASS(11, kIcelandicIds),
    KZ_CLASS(13, kRomanianIds),
    KZ_CLASS(14, kThaiIds),
    KZ_CLASS(15, kVietnameseIds),
    KZ_CLASS(16, kTurkishIds),
};
#undef KZ_CLASS

} // namespace

CharsetClass CharsetClassForLanguage(int32_t languageId) {
    for (const ClassLanguages& entry : kClassLanguages)
        if (std::find(entry.ids, entry.ids + entry.count, languageId) != entry.ids + entry.count)
            return entry.charsetClass;
    return kNoCharsetClass;
}
