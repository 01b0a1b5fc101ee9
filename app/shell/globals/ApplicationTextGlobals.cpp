/*
 * Holds the live text globals next to gStart, a private copy of what start-up read. Init fills
 * gStart first and then publishes it through the restore function, so start-up and reset set the
 * live values by one path. The registered entry passes the init, the resets and the at-start check
 * to the process-wide table.
 */
#include "shell/globals/ApplicationTextGlobals.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <cstring>
#include <iterator>

#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextSortTables.h"
#include "toolbox/core/ProcessWideState.h"

uint16_t FormatCharacters[kFormatCharacterCount] = {};
uint8_t gDecimalSeparator = '.';
Str15 gDecimalSeparatorText = {1, '.'};
uint16_t gDigitSetZeros[kDigitSetCount] = {'0', '0', '0'};
double gRealEpsilon = kDefaultRealEpsilon;
uint8_t gScriptWildcard = '@';

namespace {

// Only values read from resources or system settings are kept here; the digit zeros and the
// epsilon go back to constants instead.
struct Saved {
    uint16_t formatCharacters[kFormatCharacterCount] = {};
    uint8_t decimalSeparator = '.';
    uint8_t wildcard = '@';
};
Saved gStart;

} // namespace

bool IsDigitOfAnySet(uint16_t code) {
    return DigitValueOfAnySet(code) >= 0;
}

// The sets are tried in order and the first match wins. With a zero of '0' (48), code 55 gives 7
// and code 58 is outside the run. The sum zero + 9 is computed as int, so a high zero does not
// wrap.
int32_t DigitValueOfAnySet(uint16_t code) {
    for (uint16_t zero : gDigitSetZeros)
        if (code >= zero && code <= zero + 9) return code - zero;
    return -1;
}

void InitApplicationTextGlobals() {
    // A second run may find a shorter resource or none, so bytes from the earlier run must go
    // first.
    std::memset(gStart.formatCharacters, 0, sizeof gStart.formatCharacters);
    if (Handle h = GetResource(kFormatCharactersType, kFormatCharactersId); h && *h) {
        // A resource shorter than ten bytes fills only the first entries and the rest stay 0. The
        // unsigned cast keeps byte 0xCA as 0x00CA, where a signed char would widen to 0xFFCA.
        const int32_t size = GetHandleSize(h);
        for (int32_t i = 0; i < kFormatCharacterCount && i < size; ++i)
            gStart.formatCharacters[i] = static_cast<uint8_t>((*h)[i]);
    }
    gStart.decimalSeparator = '.';
    if (Handle itl0 = GetIntlResource(0); itl0 && *itl0 && GetHandleSize(itl0) >= 1)
        gStart.decimalSeparator = static_cast<uint8_t>((*itl0)[0]);
    // Must follow the loop above, which also writes this entry from the resource.
    gStart.formatCharacters[kFormatDecimalPoint] = gStart.decimalSeparator;
    Str255 item;
    GetIndStringCached(item, kLanguageCharactersList, kLanguageWildcardItem);
    // item[0] is the length byte, so the first character is item[1] and is read only when the
    // string is not empty.
    gStart.wildcard = item[0] > 0 ? item[1] : '@';
    RestoreApplicationTextGlobals();
    BuildDefaultSortTables();
}

void RestoreApplicationTextGlobals() {
    std::memcpy(FormatCharacters, gStart.formatCharacters, sizeof FormatCharacters);
    gDecimalSeparator = gStart.decimalSeparator;
    gDecimalSeparatorText[0] = 1;
    gDecimalSeparatorText[1] = gDecimalSeparator;
    for (uint16_t& zero : gDigitSetZeros)
        zero = '0';
    gRealEpsilon = kDefaultRealEpsilon;
    gScriptWildcard = gStart.wildcard;
}

namespace {

void ResetApplicationText() {
    RestoreApplicationTextGlobals();
    ResetSortTables();
}

// The text globals are what the start read, and only the default sort tables are in service.
bool ApplicationTextAtStart() {
    bool digits = true;
    for (uint16_t zero : gDigitSetZeros)
        digits = digits && zero == '0';
    // Compares with gStart rather than fixed values, so a different system separator still counts
    // as the start state.
    return std::memcmp(FormatCharacters, gStart.formatCharacters, sizeof FormatCharacters) == 0 &&
           gDecimalSeparator == gStart.decimalSeparator && gDecimalSeparatorText[0] == 1 &&
           gDecimalSeparatorText[1] == gDecimalSeparator && digits &&
           gRealEpsilon == kDefaultRealEpsilon && gScriptWildcard == gStart.wildcard &&
           !CustomSortTablesLoaded() && GetTwoByteSortTables() == nullptr;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kApplicationText, "application text globals",
     [](const ProcessWideStart&) { InitApplicationTextGlobals(); }, ResetSortTables,
     ResetApplicationText, ApplicationTextAtStart},
};

} // namespace

void RegisterApplicationTextState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
