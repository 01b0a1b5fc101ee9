// The spell checker: the language it checks in and the check of a styled text frame's text.
// Until the checker and its dictionaries are built, no language can be selected and a check
// does nothing.
#pragma once

#include <cstdint>

class VFrame;

// Selects the spell-checking language by its id; whether it could be selected (never yet).
bool SetSpellCheckLanguage(int32_t languageId);
// Runs the spell check on the frame's text (nothing yet).
void SpellCheckTextFrame(VFrame* frame);
