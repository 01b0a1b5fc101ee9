/*
 * Stands in for the checker: selection answers false, checking does nothing.
 */
#include "drawing/SpellChecking.h"

bool SetSpellCheckLanguage(int32_t) {
    return false;
}

void SpellCheckTextFrame(VFrame*) {}
