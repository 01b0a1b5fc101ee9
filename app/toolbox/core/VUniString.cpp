#include "toolbox/core/VUniString.h"

#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/VStringServices.h"

namespace {

// Stands in for a null caller buffer; with a maximum of 0 only zeros are ever written to it.
UniChar sNoBuffer[2];

} // namespace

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

VStrInMem::VStrInMem(UniChar* buffer, int32_t maxLength)
    : VUniString(buffer ? (maxLength > kMaxUniBufferLength ? kMaxUniBufferLength : maxLength) : 0),
      fBuffer(buffer ? buffer : sNoBuffer) {}

VValue* VStrInMem::Clone() const {
    return new VStrInMem(fBuffer, fMaxLength);
}

StringKind VStrInMem::GetStringKind() const {
    return StringKind::UniBuffer;
}

void VStrInMem::ClearChars(bool) {
    fBuffer[0] = 0;
    fBuffer[1] = 0;
}

int32_t VStrInMem::GetLength() const {
    return fBuffer[0] < fMaxLength ? fBuffer[0] : fMaxLength;
}

void VStrInMem::Terminate() {
    fBuffer[GetLength() + 1] = 0;
}

void* VStrInMem::LockBuffer() {
    return fBuffer + 1;
}
void VStrInMem::UnlockBuffer() {}

const void* VStrInMem::PeekChars() const {
    return fBuffer + 1;
}

bool VStrInMem::SetLength(int32_t length) {
    if (length < 0 || length > fMaxLength) return false;
    fBuffer[0] = static_cast<UniChar>(length);
    fBuffer[length + 1] = 0;
    return true;
}

VText::VText() : VUniString(kMaxTextLength) {}

VText::VText(const VString& source) : VText() {
    FromString(source);
}

VText::VText(const VText& other) : VUniString(other), fText(other.fText) {
    SetNull(false, kCurrentElement);
}

VText& VText::operator=(const VText& other) {
    fText.Assign(other.fText);
    return *this;
}

VValue* VText::Clone() const {
    auto* copy = new VText(*this);
    if (copy && !copy->fText.GetHandle()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool VText::IsText() const {
    return true;
}
StringKind VText::GetStringKind() const {
    return StringKind::UniText;
}
void VText::ClearChars(bool release) {
    fText.Clear(release);
}
int32_t VText::GetLength() const {
    return fText.GetLength();
}
void VText::Terminate() {
    fText.Terminate();
}
void* VText::LockBuffer() {
    return fText.Lock();
}
void VText::UnlockBuffer() {
    fText.Unlock();
}
const void* VText::PeekChars() const {
    return fText.Peek();
}
bool VText::SetLength(int32_t length) {
    return length <= fMaxLength && fText.SetLength(length);
}
