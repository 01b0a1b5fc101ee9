/*
 * Holds the slot through which the core reaches the installed language services, and the neutral
 * behaviour of each service in the base class. Callers go through LanguageServices() for each
 * request, so a service that an implementation does not override falls back to the default here.
 * The slot is shared by the whole program.
 */
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<ILanguageServices> gSlot;

} // namespace

void ILanguageServices::EntryHook() {}

// Only the length byte is written, which is enough to make the text empty; the other bytes of the
// buffer keep their old content.
void ILanguageServices::RealToText(const double*, uint8_t* text, int16_t) {
    if (text) text[0] = 0;
}

void ILanguageServices::DateToText(const DateRecord&, uint8_t* text, int32_t) {
    if (text) text[0] = 0;
}

void ILanguageServices::TimeToText(int32_t, uint8_t* text, int32_t) {
    if (text) text[0] = 0;
}

double ILanguageServices::TextToReal(const uint8_t*) {
    return 0;
}

// A value-initialised record replaces the whole date, so nothing of its former content remains.
void ILanguageServices::TextToDate(const uint8_t*, DateRecord* date) {
    if (date) *date = DateRecord{};
}

int32_t ILanguageServices::TextToTime(const uint8_t*) {
    return 0;
}

int16_t ILanguageServices::TextToBoolean(const uint8_t*) {
    return 0;
}

int32_t ILanguageServices::PStringToLong(const uint8_t*) {
    return 0;
}

void ILanguageServices::BooleanToText(bool, uint8_t* text) {
    if (text) text[0] = 0;
}

void ILanguageServices::NumberToPString(int32_t, uint8_t* text) {
    if (text) text[0] = 0;
}

void ILanguageServices::ApplyNumericDisplayFormat(uint8_t*, const uint8_t*) {}

void ILanguageServices::ApplyAlphaDisplayFormat(uint8_t*, const uint8_t*) {}

void SetLanguageServices(ILanguageServices* services) {
    gSlot.Install(services);
}

ILanguageServices& LanguageServices() {
    return gSlot.Get();
}

bool HasLanguageServices() {
    return gSlot.IsInstalled();
}
