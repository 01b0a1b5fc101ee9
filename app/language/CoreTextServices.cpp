/*
 * Lets the core reach the language's text conversions through the ILanguageServices interface,
 * without naming them itself. Each method of the adapter passes its arguments to a free function
 * of the language and keeps no state. Installing hands the core a pointer to the single static
 * instance, and removing takes it away only while it is still the one in place.
 */
#include "language/CoreTextServices.h"

#include "language/EntryHooks.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "toolbox/core/LanguageServices.h"

namespace {

// The leading :: in the calls is needed: a plain name would find the member itself instead of the
// free function.
class LanguageTextServices final : public ILanguageServices {
public:
    void EntryHook() override { UnusedEntryHook(); }
    void RealToText(const double* value, uint8_t* text, int16_t flag) override {
        ::RealToText(value, text, flag);
    }
    void DateToText(const DateRecord& date, uint8_t* text, int32_t format) override {
        ::DateToText(date, text, format);
    }
    void TimeToText(int32_t seconds, uint8_t* text, int32_t format) override {
        ::TimeToText(seconds, text, format);
    }
    double TextToReal(const uint8_t* text) override {
        // The free function answers through a pointer while the interface returns a value.
        // Starting at 0 gives a defined result even if the conversion writes nothing.
        double value = 0;
        ::TextToReal(text, &value);
        return value;
    }
    void TextToDate(const uint8_t* text, DateRecord* date) override { ::TextToDate(text, date); }
    int32_t TextToTime(const uint8_t* text) override {
        int32_t seconds = 0;
        ::TextToTime(text, &seconds);
        return seconds;
    }
    int16_t TextToBoolean(const uint8_t* text) override {
        int16_t value = 0;
        ::TextToBoolean(text, &value);
        return value;
    }
    int32_t PStringToLong(const uint8_t* text) override { return ::PStringToLong(text); }
    void BooleanToText(bool value, uint8_t* text) override { ::BooleanToText(value, text); }
    void NumberToPString(int32_t value, uint8_t* text) override { ::NumberToPString(value, text); }
    void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format) override {
        ::ApplyNumericDisplayFormat(text, format);
    }
    void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format) override {
        ::ApplyAlphaDisplayFormat(text, format);
    }
};

// Stateless, so one static instance serves every start-up.
LanguageTextServices gServices;

} // namespace

void InstallLanguageTextServices() {
    SetLanguageServices(&gServices);
}

void RemoveLanguageTextServices() {
    // The check keeps services that someone else installed later from being removed.
    if (&LanguageServices() == &gServices) SetLanguageServices(nullptr);
}
