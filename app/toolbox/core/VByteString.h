// The byte strings: one byte per character unit, in the Mac or the ANSI set. A two-byte
// character of a double-byte script counts as two units.
#pragma once

#include "toolbox/core/VString.h"
#include "toolbox/core/VTextStore.h"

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
class VByteBuffer {
public:
    // A null buffer holds nothing.
    explicit VByteBuffer(uint8_t* buffer);

    // The length byte, read as at most the maximum.
    int32_t GetLength(int32_t maxLength) const {
        return fBuffer[0] < maxLength ? fBuffer[0] : maxLength;
    }
    void Clear();
    void Terminate(int32_t maxLength) { fBuffer[GetLength(maxLength) + 1] = 0; }
    uint8_t* Chars() const { return fBuffer + 1; }
    uint8_t* GetBuffer() const { return fBuffer; }
    bool SetLength(int32_t length, int32_t maxLength);

private:
    uint8_t* fBuffer;
};

// The maximum of a caller's byte buffer: between 0 and 255, and 0 without a buffer.
int32_t ByteBufferMaxLength(const uint8_t* buffer, int32_t maxLength);

class VMacString : public VByteString {
public:
    bool IsMac() const override;
    CharSetCode GetCharSet() const override;

protected:
    using VByteString::VByteString;
};

class VMacStrInMem : public VMacString {
public:
    // The buffer is wrapped as it is: its length byte is the current length.
    VMacStrInMem(uint8_t* buffer, int32_t maxLength);

    VValue* Clone() const override;
    StringKind GetStringKind() const override;
    void ClearChars(bool release) override;
    int32_t GetLength() const override;
    void Terminate() override;
    void* LockBuffer() override;
    void UnlockBuffer() override;
    bool SetLength(int32_t length) override;

protected:
    const void* PeekChars() const override;

    VByteBuffer fBuffer;
};

template <int32_t N> class VMacStr : public VMacStrInMem {
    static_assert(N >= 0 && N <= kMaxByteBufferLength, "a length byte");

public:
    VMacStr() : VMacStrInMem(fStorage, N) { Clear(kCurrentElement); }
    VMacStr(const VMacStr& other) : VMacStr() { FromString(other); }
    VMacStr& operator=(const VMacStr& other) {
        FromString(other);
        return *this;
    }

    VValue* Clone() const override {
        auto* copy = new VMacStr<N>;
        if (copy) copy->FromString(*this);
        return copy;
    }

private:
    uint8_t fStorage[N + 2] = {};
};

class VMacText : public VMacString {
public:
    VMacText();
    explicit VMacText(const VString& source);
    VMacText(const VMacText& other);
    // Takes a duplicate of the other's characters; the null flag and the manager stay. When
    // the duplicate cannot be made the text is as it was.
    VMacText& operator=(const VMacText& other);

    VValue* Clone() const override;
    bool IsText() const override;
    StringKind GetStringKind() const override;
    void ClearChars(bool release) override;
    int32_t GetLength() const override;
    void Terminate() override;
    void* LockBuffer() override;
    void UnlockBuffer() override;
    bool SetLength(int32_t length) override;

protected:
    const void* PeekChars() const override;

    static constexpr int32_t kEmptyHandleSize = 2;
    VTextStore<1, kEmptyHandleSize> fText;
};

class VAnsiString : public VByteString {
public:
    bool IsAnsi() const override;
    CharSetCode GetCharSet() const override;

protected:
    using VByteString::VByteString;
};

class VAnsiStrInMem : public VAnsiString {
public:
    // The buffer is wrapped as it is: its length byte is the current length.
    VAnsiStrInMem(uint8_t* buffer, int32_t maxLength);

    VValue* Clone() const override;
    StringKind GetStringKind() const override;
    void ClearChars(bool release) override;
    int32_t GetLength() const override;
    void Terminate() override;
    void* LockBuffer() override;
    void UnlockBuffer() override;
    bool SetLength(int32_t length) override;

protected:
    const void* PeekChars() const override;

    VByteBuffer fBuffer;
};

template <int32_t N> class VAnsiStr : public VAnsiStrInMem {
    static_assert(N >= 0 && N <= kMaxByteBufferLength, "a length byte");

public:
    VAnsiStr() : VAnsiStrInMem(fStorage, N) { Clear(kCurrentElement); }
    VAnsiStr(const VAnsiStr& other) : VAnsiStr() { FromString(other); }
    VAnsiStr& operator=(const VAnsiStr& other) {
        FromString(other);
        return *this;
    }

    VValue* Clone() const override {
        auto* copy = new VAnsiStr<N>;
        if (copy) copy->FromString(*this);
        return copy;
    }

private:
    uint8_t fStorage[N + 2] = {};
};

class VAnsiText : public VAnsiString {
public:
    VAnsiText();
    explicit VAnsiText(const VString& source);
    VAnsiText(const VAnsiText& other);
    // Takes a duplicate of the other's characters; the null flag and the manager stay. When
    // the duplicate cannot be made the text is as it was.
    VAnsiText& operator=(const VAnsiText& other);

    VValue* Clone() const override;
    bool IsText() const override;
    StringKind GetStringKind() const override;
    void ClearChars(bool release) override;
    int32_t GetLength() const override;
    void Terminate() override;
    void* LockBuffer() override;
    void UnlockBuffer() override;
    bool SetLength(int32_t length) override;

protected:
    const void* PeekChars() const override;

    // One terminating byte, so that even a new text reads as a zero-terminated string.
    static constexpr int32_t kEmptyHandleSize = 1;
    VTextStore<1, kEmptyHandleSize> fText;
};
