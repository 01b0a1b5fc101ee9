#include "toolbox/core/VUniString.h"

#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/VStringKindsImpl.h"
#include "toolbox/core/VStringServices.h"

bool VUniString::IsUnicode() const {
    return true;
}
CharSetCode VUniString::GetCharSet() const {
    return kCharSetUnicode;
}
int32_t VUniString::GetCharSize() const {
    return 2;
}

int32_t VUniString::ClipCount(const void*, int32_t count, int32_t room) const {
    if (count < 0 || room < 0) return 0;
    return count < room ? count : room;
}

bool VUniString::AppendUniCString(const UniChar* units) {
    if (!units) return true;
    return AppendUnits(units, UniStringLength(units));
}

bool VUniString::AppendUniPString(const UniChar* units) {
    if (!units) return true;
    return AppendUnits(units + 1, units[0]);
}

bool VUniString::AppendPString(const uint8_t* bytes, CharSetCode charSet) {
    if (!bytes) return true;
    return StoreConverted(bytes + 1, bytes[0], ByteSourceSet(charSet, false), OwnIntlMgr(),
                          StoreMode::Append);
}

bool VUniString::AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) {
    if (!bytes) return true;
    return StoreConverted(bytes, CStringLength(bytes), ByteSourceSet(charSet, true),
                          intlMgr ? intlMgr : OwnIntlMgr(), StoreMode::Append);
}

bool VUniString::AppendChar(uint8_t byte, CharSetCode charSet) {
    const CharSetCode from = ByteSourceSet(charSet, false);
    // A Mac byte goes through the default manager, not the string's own.
    return StoreConverted(&byte, 1, from, from == kCharSetMac ? nullptr : OwnIntlMgr(),
                          StoreMode::Append);
}

bool VUniString::AppendUniChar(UniChar unit) {
    return AppendUnits(&unit, 1);
}

UniChar VUniString::GetUniChar(int32_t position) const {
    if (position < 1 || position > GetLength()) return 0;
    return static_cast<const UniChar*>(PeekChars())[position - 1];
}

void VUniString::SetUniChar(int32_t position, UniChar unit) {
    if (position < 1 || position > GetLength()) return;
    auto* chars = static_cast<UniChar*>(LockBuffer());
    if (chars) chars[position - 1] = unit;
    UnlockBuffer();
}

template class VStrInMemOf<VStrInMem, VUniString, UniChar, StringKind::UniBuffer,
                           kMaxUniBufferLength>;
template class VTextOf<VText, VUniString, StringKind::UniText, 2, 4>;
