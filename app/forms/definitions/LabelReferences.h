// Label references: a static text, display format or button title made of a colon, a list part,
// a comma and an item part takes its text from that item of that string list. Each part is a
// decimal number or the name of an interprocess variable written with an interprocess prefix
// (the lozenge 0xD7 of the Mac set, "<>", or the application's interprocess prefix).
#pragma once

#include <cstdint>

// Replaces a label reference (a length-byte string in a 256-byte buffer) by item `item` of
// string list `list`, read with the application's previous resource file current (an empty
// string when the list has no such item). A string whose comma comes before its second
// character, or whose list or item part reads as 0, is left unchanged.
void ResolveIndexedStringReference(unsigned char* text);
// The number of one part of a label reference (a length-byte string): an interprocess variable's
// value (a real rounded, integers cut to 16 bits, any other kind 0) or the part's decimal digits
// (every '-' flips the sign, other characters are skipped), cut to 16 bits.
int16_t ReadLabelReferenceNumber(const unsigned char* part);
