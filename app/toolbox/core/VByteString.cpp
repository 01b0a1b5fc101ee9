/*
 * Stores text of other encodings as one-byte units and reads single units back as UTF-16. Every
 * append hands a start address, a unit count and the source's character set to StoreConverted, and
 * a null pointer counts as success because there is nothing to add. Access to a single position
 * goes through the string services instead, one unit at a time. VMacString and VAnsiString add the
 * answers that tell the two byte sets apart, and the buffer and text templates are instantiated
 * for both.
 */
#include "toolbox/core/VByteString.h"

#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/VStringKindsImpl.h"
#include "toolbox/core/VStringServices.h"

int32_t VByteString::GetCharSize() const {
    return 1;
}

int32_t VByteString::ClipCount(const void* units, int32_t count, int32_t room) const {
    return ClipByteTextToCharBoundary(GetIntlMgrRef(), static_cast<const uint8_t*>(units), count,
                                      room);
}

bool VByteString::AppendUniCString(const UniChar* units) {
    if (!units) return true;
    return StoreConverted(units, UniStringLength(units), kCharSetUnicode, nullptr,
                          StoreMode::Append);
}

bool VByteString::AppendUniPString(const UniChar* units) {
    if (!units) return true;
    // The first unit is the length, not text: for the units 2, H, i this appends the two units
    // that start at units + 1.
    return StoreConverted(units + 1, units[0], kCharSetUnicode, nullptr, StoreMode::Append);
}

bool VByteString::AppendUniChar(UniChar unit) {
    return StoreConverted(&unit, 1, kCharSetUnicode, nullptr, StoreMode::Append);
}

bool VByteString::AppendPString(const uint8_t* bytes, CharSetCode charSet) {
    if (!bytes) return true;
    return StoreConverted(bytes + 1, bytes[0], ByteSourceSet(charSet, false), nullptr,
                          StoreMode::Append);
}

bool VByteString::AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) {
    if (!bytes) return true;
    // The one append that passes on a caller's international manager; the others hand over null.
    return StoreConverted(bytes, CStringLength(bytes), ByteSourceSet(charSet, true), intlMgr,
                          StoreMode::Append);
}

bool VByteString::AppendChar(uint8_t byte, CharSetCode charSet) {
    return StoreConverted(&byte, 1, ByteSourceSet(charSet, false), nullptr, StoreMode::Append);
}

UniChar VByteString::GetUniChar(int32_t position) const {
    IStringServices* services = GetStringServices();
    if (!services || position < 1 || position > GetLength()) return 0;
    // Positions count bytes, so each half of a two-byte character is converted by itself.
    const uint8_t byte = static_cast<const uint8_t*>(PeekChars())[position - 1];
    const uint8_t* src = &byte;
    UniChar unit = 0;
    UniChar* dst = &unit;
    if (!services->BytesToUnicode(nullptr, IsAnsi(), src, dst, &unit + 1, 1)) return 0;
    // A dst that has not moved means that nothing was written, which also answers 0.
    return dst == &unit ? 0 : unit;
}

void VByteString::SetUniChar(int32_t position, UniChar unit) {
    IStringServices* services = GetStringServices();
    if (!services || position < 1 || position > GetLength()) return;
    // Room for the longest conversion of one unit (CR LF, or a two-byte character).
    uint8_t converted[4] = {};
    const UniChar* src = &unit;
    uint8_t* dst = converted;
    if (!services->UnicodeToBytes(nullptr, IsAnsi(), src, dst, converted + sizeof converted, 1))
        return;
    // Without any output the string keeps its old byte, and the buffer is not even locked.
    if (dst == converted) return;
    auto* chars = static_cast<uint8_t*>(LockBuffer());
    if (chars) chars[position - 1] = converted[0];
    UnlockBuffer();
}

int32_t ByteBufferMaxLength(const uint8_t* buffer, int32_t maxLength) {
    return UnitBufferMaxLength<kMaxByteBufferLength>(buffer, maxLength);
}

bool VMacString::IsMac() const {
    return true;
}
CharSetCode VMacString::GetCharSet() const {
    return kCharSetMac;
}

bool VAnsiString::IsAnsi() const {
    return true;
}
CharSetCode VAnsiString::GetCharSet() const {
    return kCharSetAnsi;
}

// These definitions emit the members of the templates in this file. The arguments must equal those
// of the base classes in the header; a differing argument would instantiate another class.
template class VStrInMemOf<VMacStrInMem, VMacString, uint8_t, StringKind::MacBuffer,
                           kMaxByteBufferLength>;
template class VStrInMemOf<VAnsiStrInMem, VAnsiString, uint8_t, StringKind::AnsiBuffer,
                           kMaxByteBufferLength>;
template class VTextOf<VMacText, VMacString, StringKind::MacText, 1, 2>;
template class VTextOf<VAnsiText, VAnsiString, StringKind::AnsiText, 1, 1>;
