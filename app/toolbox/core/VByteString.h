// The byte strings: one byte per character unit, in the Mac or the ANSI set. A two-byte
// character of a double-byte script counts as two units.
#pragma once

#include "toolbox/core/VString.h"
#include "toolbox/core/VStringKinds.h"

class VByteString : public VString {
public:
    int32_t GetCharSize() const override;

    // UTF-16 becomes bytes through the default manager; a null pointer appends nothing.
    bool AppendUniCString(const UniChar* units) override;
    bool AppendUniPString(const UniChar* units) override;
    bool AppendUniChar(UniChar unit) override;
    // Bytes of the string's own set are copied, the other byte set is converted.
    bool AppendPString(const uint8_t* bytes, CharSetCode charSet) override;
    bool AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) override;
    bool AppendChar(uint8_t byte, CharSetCode charSet) override;

    // A byte reads and writes as UTF-16 through the default manager: 0, or nothing stored,
    // when it does not convert.
    UniChar GetUniChar(int32_t position) const override;
    void SetUniChar(int32_t position, UniChar unit) override;

protected:
    using VString::VString;
    // Never splits a two-byte character.
    int32_t ClipCount(const void* units, int32_t count, int32_t room) const override;
};

// A caller's byte buffer: a length byte, the characters, then a 0 byte.
using VByteBuffer = VUnitBuffer<uint8_t>;

// The maximum of a caller's byte buffer: between 0 and 255, and 0 without a buffer.
int32_t ByteBufferMaxLength(const uint8_t* buffer, int32_t maxLength);

class VMacString : public VByteString {
public:
    bool IsMac() const override;
    CharSetCode GetCharSet() const override;

protected:
    using VByteString::VByteString;
};

class VMacStrInMem : public VStrInMemOf<VMacStrInMem, VMacString, uint8_t, StringKind::MacBuffer,
                                        kMaxByteBufferLength> {
public:
    // The buffer is wrapped as it is: its length byte is the current length.
    using VStrInMemOf::VStrInMemOf;
};

template <int32_t N> using VMacStr = VFixedStrOf<VMacStrInMem, uint8_t, kMaxByteBufferLength, N>;

class VMacText : public VTextOf<VMacText, VMacString, StringKind::MacText, 1, 2> {
public:
    using VTextOf::VTextOf;
};

class VAnsiString : public VByteString {
public:
    bool IsAnsi() const override;
    CharSetCode GetCharSet() const override;

protected:
    using VByteString::VByteString;
};

class VAnsiStrInMem : public VStrInMemOf<VAnsiStrInMem, VAnsiString, uint8_t,
                                         StringKind::AnsiBuffer, kMaxByteBufferLength> {
public:
    // The buffer is wrapped as it is: its length byte is the current length.
    using VStrInMemOf::VStrInMemOf;
};

template <int32_t N> using VAnsiStr = VFixedStrOf<VAnsiStrInMem, uint8_t, kMaxByteBufferLength, N>;

// The empty handle is one terminating byte, so that even a new text reads as a
// zero-terminated string.
class VAnsiText : public VTextOf<VAnsiText, VAnsiString, StringKind::AnsiText, 1, 1> {
public:
    using VTextOf::VTextOf;
};
