// The abstract string: a value of kind 8 in one of three character sets, held in a
// fixed-capacity buffer, a caller's buffer or a relocatable handle.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/CharSetCode.h"
#include "toolbox/core/VValue.h"

class VIntlMgr;

// The kinds of string that the stream form records and NewStringOfKind creates.
enum class StringKind : int32_t {
    UniBuffer = 1, // UTF-16, fixed or caller buffer
    UniText = 2,
    MacBuffer = 3,
    MacText = 4,
    AnsiBuffer = 5,
    AnsiText = 6,
};

// Maximum length of the text kinds, in character units.
constexpr int32_t kMaxTextLength = 0x7FFFFFFF;
// Longest string a length byte can describe.
constexpr int32_t kMaxByteBufferLength = 255;
// Longest string a 16-bit length unit can describe.
constexpr int32_t kMaxUniBufferLength = 65535;

class VString : public VValueSingle {
public:
    ~VString() override;

    using VValue::FromString;

    // A new empty, not-null string of a StringKind code, owned by the caller; null for an
    // unknown code or when memory runs out.
    static VString* NewStringOfKind(int32_t kind);

    bool IsComparable() const override;
    void SetNull(bool flag, int32_t index) override;
    void Clear(int32_t index) override;
    VValueKind GetValueKind() const override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;

    virtual bool IsUnicode() const;
    virtual bool IsAnsi() const;
    virtual bool IsMac() const;
    virtual bool IsText() const;
    virtual CharSetCode GetCharSet() const = 0;
    // Bytes per character unit.
    virtual int32_t GetCharSize() const = 0;
    virtual StringKind GetStringKind() const = 0;
    // Empties the string; release also shrinks a text's handle. The null flag stays.
    virtual void ClearChars(bool release) = 0;
    // In character units.
    virtual int32_t GetLength() const = 0;
    virtual void Terminate() = 0;
    // The first character; a text locks its handle until UnlockBuffer. Locks do not nest.
    virtual void* LockBuffer() = 0;
    virtual void UnlockBuffer() = 0;
    virtual bool Slot54();

    // The appends answer true when the characters were stored, also when the maximum length
    // dropped some, and false when they could not be (the string is then as it was).
    virtual bool AppendUniCString(const UniChar* units) = 0;
    // units[0] is the length.
    virtual bool AppendUniPString(const UniChar* units) = 0;
    virtual bool AppendPString(const uint8_t* bytes, CharSetCode charSet) = 0;
    virtual bool AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) = 0;
    virtual bool AppendChar(uint8_t byte, CharSetCode charSet) = 0;
    virtual bool AppendUniChar(UniChar unit) = 0;

    // 0 outside 1..length.
    virtual UniChar GetUniChar(int32_t position) const = 0;
    // Does nothing outside 1..length.
    virtual void SetUniChar(int32_t position, UniChar unit) = 0;
    // False when length is negative or above the maximum, or a text's handle cannot grow
    // (gMemoryMgr->GetLastError() then tells why); the string is then unchanged. Characters
    // between the old and the new length are not initialised.
    virtual bool SetLength(int32_t length) = 0;

    int32_t GetMaxLength() const { return fMaxLength; }

    // Takes the other string's null flag and characters (up to a 0 unit inside it). False
    // when they could not be stored; the string is then as it was.
    bool FromString(const VString& source);
    // Appends the other string's characters (up to a 0 unit inside it); the null flag stays.
    bool AppendString(const VString& source);
    bool SetToCharacter(uint8_t byte, CharSetCode charSet);
    bool FromUniChar(UniChar unit);

protected:
    explicit VString(int32_t maxLength);
    // The manager is never copied.
    VString(const VString& other);
    VString& operator=(const VString&) = delete;

    // The characters' current address (null when there are none); valid until the next
    // allocation.
    virtual const void* PeekChars() const = 0;
    // How many of count source units fit in room units without splitting a character.
    virtual int32_t ClipCount(const void* units, int32_t count, int32_t room) const = 0;

    // Appends count units of the string's own set, clipped to the maximum length.
    bool AppendUnits(const void* units, int32_t count);
    // Replaces the characters by count units of the string's own set, clipped.
    bool ReplaceUnits(const void* units, int32_t count);

    // Holds a counted reference on the manager (null for the default one).
    void SetIntlMgrRef(IRefCountable* intlMgr);
    IRefCountable* GetIntlMgrRef() const { return fIntlMgr; }

    int32_t fMaxLength;

private:
    // Copies source's characters with a same-set store; false when the sets differ.
    bool StoreFrom(const VString& source, bool replace);

    IRefCountable* fIntlMgr = nullptr;
};
