#include "toolbox/core/VByteString.h"

#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/VStringServices.h"

namespace {

// Stands in for a null caller buffer; with a maximum of 0 only zeros are ever written to it.
uint8_t sNoBuffer[2];

} // namespace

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
    return StoreConverted(bytes, CStringLength(bytes), ByteSourceSet(charSet, true), intlMgr,
                          StoreMode::Append);
}

bool VByteString::AppendChar(uint8_t byte, CharSetCode charSet) {
    return StoreConverted(&byte, 1, ByteSourceSet(charSet, false), nullptr, StoreMode::Append);
}

UniChar VByteString::GetUniChar(int32_t position) const {
    IStringServices* services = GetStringServices();
    if (!services || position < 1 || position > GetLength()) return 0;
    const uint8_t byte = static_cast<const uint8_t*>(PeekChars())[position - 1];
    const uint8_t* src = &byte;
    UniChar unit = 0;
    UniChar* dst = &unit;
    if (!services->BytesToUnicode(nullptr, IsAnsi(), src, dst, &unit + 1, 1)) return 0;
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
    if (dst == converted) return;
    auto* chars = static_cast<uint8_t*>(LockBuffer());
    if (chars) chars[position - 1] = converted[0];
    UnlockBuffer();
}

VByteBuffer::VByteBuffer(uint8_t* buffer) : fBuffer(buffer ? buffer : sNoBuffer) {}

void VByteBuffer::Clear() {
    fBuffer[0] = 0;
    fBuffer[1] = 0;
}

bool VByteBuffer::SetLength(int32_t length, int32_t maxLength) {
    if (length < 0 || length > maxLength) return false;
    fBuffer[0] = static_cast<uint8_t>(length);
    fBuffer[length + 1] = 0;
    return true;
}

int32_t ByteBufferMaxLength(const uint8_t* buffer, int32_t maxLength) {
    if (!buffer) return 0;
    return maxLength > kMaxByteBufferLength ? kMaxByteBufferLength : maxLength;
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

// The caller-buffer kinds of both sets.
#define KZ_BYTE_BUFFER_STRING(Class, Base, Kind)                                                   \
    Class::Class(uint8_t* buffer, int32_t maxLength)                                               \
        : Base(ByteBufferMaxLength(buffer, maxLength)), fBuffer(buffer) {}                         \
    VValue* Class::Clone() const {                                                                 \
        return new Class(fBuffer.GetBuffer(), fMaxLength);                                         \
    }                                                                                              \
    StringKind Class::GetStringKind() const {                                                      \
        return Kind;                                                                               \
    }                                                                                              \
    void Class::ClearChars(bool) {                                                                 \
        fBuffer.Clear();                                                                           \
    }                                                                                              \
    int32_t Class::GetLength() const {                                                             \
        return fBuffer.GetLength(fMaxLength);                                                      \
    }                                                                                              \
    void Class::Terminate() {                                                                      \
        fBuffer.Terminate(fMaxLength);                                                             \
    }                                                                                              \
    void* Class::LockBuffer() {                                                                    \
        return fBuffer.Chars();                                                                    \
    }                                                                                              \
    void Class::UnlockBuffer() {}                                                                  \
    const void* Class::PeekChars() const {                                                         \
        return fBuffer.Chars();                                                                    \
    }                                                                                              \
    bool Class::SetLength(int32_t length) {                                                        \
        return fBuffer.SetLength(length, fMaxLength);                                              \
    }

KZ_BYTE_BUFFER_STRING(VMacStrInMem, VMacString, StringKind::MacBuffer)
KZ_BYTE_BUFFER_STRING(VAnsiStrInMem, VAnsiString, StringKind::AnsiBuffer)

// The text kinds of both sets.
#define KZ_BYTE_TEXT_STRING(Class, Base, Kind)                                                     \
    Class::Class() : Base(kMaxTextLength) {}                                                       \
    Class::Class(const VString& source) : Class() {                                                \
        FromString(source);                                                                        \
    }                                                                                              \
    Class::Class(const Class& other) : Base(other), fText(other.fText) {                           \
        SetNull(false, kCurrentElement);                                                           \
    }                                                                                              \
    Class& Class::operator=(const Class& other) {                                                  \
        fText.Assign(other.fText);                                                                 \
        return *this;                                                                              \
    }                                                                                              \
    VValue* Class::Clone() const {                                                                 \
        auto* copy = new Class(*this);                                                             \
        if (copy && !copy->fText.GetHandle()) {                                                    \
            delete copy;                                                                           \
            return nullptr;                                                                        \
        }                                                                                          \
        return copy;                                                                               \
    }                                                                                              \
    bool Class::IsText() const {                                                                   \
        return true;                                                                               \
    }                                                                                              \
    StringKind Class::GetStringKind() const {                                                      \
        return Kind;                                                                               \
    }                                                                                              \
    void Class::ClearChars(bool release) {                                                         \
        fText.Clear(release);                                                                      \
    }                                                                                              \
    int32_t Class::GetLength() const {                                                             \
        return fText.GetLength();                                                                  \
    }                                                                                              \
    void Class::Terminate() {                                                                      \
        fText.Terminate();                                                                         \
    }                                                                                              \
    void* Class::LockBuffer() {                                                                    \
        return fText.Lock();                                                                       \
    }                                                                                              \
    void Class::UnlockBuffer() {                                                                   \
        fText.Unlock();                                                                            \
    }                                                                                              \
    const void* Class::PeekChars() const {                                                         \
        return fText.Peek();                                                                       \
    }                                                                                              \
    bool Class::SetLength(int32_t length) {                                                        \
        return length <= fMaxLength && fText.SetLength(length);                                    \
    }

KZ_BYTE_TEXT_STRING(VMacText, VMacString, StringKind::MacText)
KZ_BYTE_TEXT_STRING(VAnsiText, VAnsiString, StringKind::AnsiText)
