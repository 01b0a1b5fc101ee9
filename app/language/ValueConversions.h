// The language's values to and from text: integers, dates and day numbers, dates, times and
// booleans in the words and orders of the system and the application, the ISO date-time text and
// the packed date word; date comparisons and validation.
//
// Texts are length-byte strings in the Mac set; outputs hold at most 80 characters (buffers of
// 256 bytes). Nothing reports an error: invalid input gives zeros, the null date or a cleared
// TimeTextValid.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/DateRecord.h"

constexpr int32_t kValueTextMax = 80;

// The application's words: the time words of 'STR#' 149 and the boolean words of 'STR#' 8.
constexpr int16_t kTimeWordsList = 149;
constexpr int16_t kTimeWordHourSingular = 1; // after an hour count below 2
constexpr int16_t kTimeWordMinuteSingular = 2;
constexpr int16_t kTimeWordSecondSingular = 3;
constexpr int16_t kTimeWordHourPlural = 4; // after an hour count of 2 or more
constexpr int16_t kTimeWordMinutePlural = 5;
constexpr int16_t kTimeWordSecondPlural = 6;
constexpr int16_t kTimeWordSeparator = 7;
constexpr int16_t kTimeWordMorning = 8;
constexpr int16_t kTimeWordAfternoon = 9;
constexpr int16_t kTimeWordAfternoonMark = 10; // looked for when a time text is read
constexpr int16_t kLanguageWordsList = 8;
constexpr int16_t kLanguageWordTrue = 214;
constexpr int16_t kLanguageWordFalse = 215;

// The application's long-date form for date formats 5 and above.
constexpr ResType kLongDateFormType = 0x69746C31; // 'itl1'
constexpr int16_t kApplicationLongDateFormId = 2000;

// The bytes of the system's international resource 0 that dates read.
constexpr int32_t kIntlDateOrderByte = 7;
constexpr int32_t kIntlDateSeparatorByte = 9;

// Date formats of DateToText with a meaning of their own.
constexpr int32_t kDateFormatIso = 8;

// Decimal digits, every "-" flipping the sign, other characters skipped (a two-byte character
// whole); at most 80 characters read; wraps in 32 bits.
int32_t PStringToLong(const uint8_t* text);
void NumberToPString(int32_t value, uint8_t* out);
void PStringFromNumber(uint8_t* out, int32_t value);
// Every hexadecimal digit (either case) shifts the value four bits left; others are skipped.
uint32_t HexTextToLong(const uint8_t* text);

// Days from 1 January 1904, stored through dayNumber (when given) and answered.
double DateToDayNumber(const DateRecord& date, double* dayNumber);
void DayNumberToDate(const double* dayNumber, DateRecord* date);

bool DatesEqual(const DateRecord& a, const DateRecord& b);
bool DateOnOrBefore(const DateRecord& a, const DateRecord& b);
bool DateOnOrAfter(const DateRecord& a, const DateRecord& b);
bool DateBefore(const DateRecord& a, const DateRecord& b);
bool DateAfter(const DateRecord& a, const DateRecord& b);
// The null date is valid; otherwise month 1 to 12, the day within its month (Gregorian leap
// years) and the year 0 to 22000.
bool IsValidDate(const DateRecord& date);

void DateToText(const DateRecord& date, uint8_t* text, int32_t format);
// The null date when the text is no date (a number too large for its field included).
void TextToDate(const uint8_t* text, DateRecord* date);
void TimeToText(int32_t seconds, uint8_t* text, int32_t format);
// Set to 1 when a free-form time is read, cleared when its minutes or seconds pass 59 or its
// value passes 32 bits (the seconds then saturate).
extern uint8_t TimeTextValid;
void TextToTime(const uint8_t* text, int32_t* seconds);
// "yyyy-mm-ddThh:mm:ss" in the first digit set; false, with zeros stored, for anything else.
bool IsoTextToDate(const uint8_t* text, DateRecord* date, int32_t* seconds);
void DateToIsoText(const DateRecord& date, uint8_t* text, int32_t seconds);
void BooleanToText(bool value, uint8_t* text);
void TextToBoolean(const uint8_t* text, int16_t* value);
// Today: day in bits 15 to 11, month in bits 10 to 7, year modulo 128 in bits 6 to 0.
void PackTodayIntoDateWord(uint16_t* word);

// The default century that a built-in command sets: a century number (0: from the system's
// calendar) and a pivot. Two-digit years lie in the hundred years from base + pivot.
void SetDefaultCentury(int16_t century, int16_t pivot);
void GetDefaultCentury(int16_t* century, int16_t* pivot);
// Cleared when the language closes at quit.
void ClearDefaultCentury();
void GetTwoDigitYearWindow(int32_t* base, int32_t* pivot);
