#include "shell/helpers/CaseMapping.h"

#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

uint8_t UpperCaseChar(uint8_t c) {
    char x = static_cast<char>(c);
    UppercaseStripDiacritics(&x, 1, smSystemScript);
    return static_cast<uint8_t>(x);
}

uint8_t UpperCaseCharKeepDiacritics(uint8_t c) {
    char x = static_cast<char>(c);
    UppercaseText(&x, 1, smSystemScript);
    return static_cast<uint8_t>(x);
}
