// The UTF-16 strings: one 16-bit unit per character unit.
#pragma once

#include "toolbox/core/VString.h"
#include "toolbox/core/VTextStore.h"

class VUniString : public VString {
public:
    bool IsUnicode() const override;
    CharSetCode GetCharSet() const override;
    int32_t GetCharSize() const override;

    bool AppendUniCString(const UniChar* units) override;
    bool AppendUniPString(const UniChar* units) override;
    // Byte text converts through the string's manager (AppendChar: a Mac byte through the
    // default one); a null pointer appends nothing.
    bool AppendPString(const uint8_t* bytes, CharSetCode charSet) override;
    bool AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) override;
    bool AppendChar(uint8_t byte, CharSetCode charSet) override;
    bool AppendUniChar(UniChar unit) override;

    UniChar GetUniChar(int32_t position) const override;
    void SetUniChar(int32_t position, UniChar unit) override;

protected:
    using VString::VString;
    int32_t ClipCount(const void* units, int32_t count, int32_t room) const override;
};

// A UTF-16 string in a caller's buffer: a 16-bit length unit, the units, then a 0 unit.
class VStrInMem : public VUniString {
public:
    // The buffer is wrapped as it is: its length unit is the current length (read as at most
    // the maximum). The maximum is taken between 0 and 65535; a null buffer holds nothing.
    VStrInMem(UniChar* buffer, int32_t maxLength);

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

    UniChar* fBuffer;
};

// A UTF-16 string of at most N units in a buffer inside the object.
template <int32_t N> class VStr : public VStrInMem {
    static_assert(N >= 0 && N <= kMaxUniBufferLength, "a 16-bit length unit");

public:
    VStr() : VStrInMem(fStorage, N) { Clear(kCurrentElement); }
    VStr(const VStr& other) : VStr() { FromString(other); }
    VStr& operator=(const VStr& other) {
        FromString(other);
        return *this;
    }

    VValue* Clone() const override {
        auto* copy = new VStr<N>;
        if (copy) copy->FromString(*this);
        return copy;
    }

private:
    UniChar fStorage[N + 2] = {};
};

// A UTF-16 string of any length in a handle.
class VText : public VUniString {
public:
    VText();
    explicit VText(const VString& source);
    VText(const VText& other);
    // Takes a duplicate of the other's characters; the null flag and the manager stay. When
    // the duplicate cannot be made the text is as it was.
    VText& operator=(const VText& other);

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

    // Bytes of the handle of an empty text.
    static constexpr int32_t kEmptyHandleSize = 4;
    VTextStore<2, kEmptyHandleSize> fText;
};

// The text that the file layer uses for paths.
class VTextPath : public VText {
public:
    VTextPath() = default;
    explicit VTextPath(const VString& source) : VText(source) {}
    VTextPath(const VTextPath& other) = default;
    VTextPath& operator=(const VTextPath& other) = default;
};
