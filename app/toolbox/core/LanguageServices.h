// What the core asks of the language runtime, which sits above it: the entry hook that a dozen
// operations call first, the texts of reals, dates and times, and the numeric and alphanumeric
// display formats. Texts are length-byte strings in the Mac set in 256-byte buffers.
//
// The language installs its services at start-up (InstallLanguageTextServices,
// language/CoreTextServices.h). Until then, and after they are removed, the defaults answer
// neutral values: the hook does nothing, every text is empty and a display format leaves its
// text as it is.
#pragma once

#include <cstdint>

#include "toolbox/core/DateRecord.h"

class ILanguageServices {
public:
    virtual void EntryHook();
    // The real with the system's decimal separator (flag 0) or '.' (any other flag); a NaN
    // gives the empty text.
    virtual void RealToText(const double* value, uint8_t* text, int16_t flag);
    virtual void DateToText(const DateRecord& date, uint8_t* text, int32_t format);
    // Seconds since midnight in the time display format.
    virtual void TimeToText(int32_t seconds, uint8_t* text, int32_t format);
    // The values of texts: a real with the system's decimal separator, a date in the
    // international date order, seconds, the localised true and false words (false: 0), the
    // decimal digits of a 32-bit integer (every "-" flipping the sign); and the texts of a
    // boolean and of a 32-bit integer.
    virtual double TextToReal(const uint8_t* text);
    virtual void TextToDate(const uint8_t* text, DateRecord* date);
    virtual int32_t TextToTime(const uint8_t* text);
    virtual int16_t TextToBoolean(const uint8_t* text);
    virtual int32_t PStringToLong(const uint8_t* text);
    virtual void BooleanToText(bool value, uint8_t* text);
    virtual void NumberToPString(int32_t value, uint8_t* text);
    // Rewrite text in place after the length-byte format.
    virtual void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format);
    virtual void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format);

protected:
    ~ILanguageServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while they are
// installed.
void SetLanguageServices(ILanguageServices* services);
// The installed services, or the defaults; never null.
ILanguageServices& LanguageServices();
// Whether services other than the defaults are installed.
bool HasLanguageServices();
