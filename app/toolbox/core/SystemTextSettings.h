// The platform's text settings that the conversions of numbers, dates and times follow.
#pragma once

#include <cstdint>

// Date orders: the sequence of day, month and year in numeric dates.
enum : int32_t {
    kDateOrderMDY = 0,
    kDateOrderDMY = 1,
    kDateOrderYMD = 2,
    kDateOrderMYD = 3,
    kDateOrderDYM = 4,
    kDateOrderYDM = 5,
};

// Which of the three numbers of a numeric date (0 first) is the day, the month and the year in
// a date order.
struct DateFieldPlaces {
    int8_t day, month, year;
};
// False, with the places left as they were, for an order outside 0 to 5.
bool GetDateFieldPlaces(int32_t order, DateFieldPlaces* places);

struct SystemTextSettings {
    uint8_t decimalSeparator;
    uint8_t thousandsSeparator;
    uint8_t dateSeparator;
    uint8_t timeSeparator;
    int32_t dateOrder;
    bool twelveHour;
    // Length-byte texts, Mac set.
    const uint8_t* morningSuffix;
    const uint8_t* eveningSuffix;
    const uint8_t* falseWord;
    const uint8_t* trueWord;
    // When set, answers the false or true word in place of the two above, as a length-byte
    // text of at most kBooleanWordMaxLength characters.
    void (*booleanWord)(bool value, uint8_t* word);
};

constexpr int32_t kBooleanWordMaxLength = 15;

// The settings in force: the U.S. ones until the system's international resource is read.
const SystemTextSettings& GetSystemTextSettings();
// Puts the settings in force; the caller keeps them (and the texts they point at) alive
// until it installs others. Null puts the U.S. ones back.
void InstallSystemTextSettings(const SystemTextSettings* settings);
// The false or true word of the settings in force, into a buffer of
// kBooleanWordMaxLength + 1 bytes.
void GetSystemBooleanWord(bool value, uint8_t* word);
