// The abstract string: a value of kind 8 in one of three character sets, held in a
// fixed-capacity buffer, a caller's buffer or a relocatable handle.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <initializer_list>

#include "toolbox/core/CharSetCode.h"
#include "toolbox/core/VValue.h"

class VDateInMem;
class VIntlMgr;
class VResourceFile;
class VStream;
class VString;

// One argument of VString::Format: a string object for "%S", zero-terminated Mac bytes for
// "%s", a 32-bit integer for "%d".
class VFormatArgument {
public:
    enum class Kind { String, MacBytes, Long };

    VFormatArgument(const VString& string) : fKind(Kind::String), fString(&string) {}
    VFormatArgument(const char* bytes) : fKind(Kind::MacBytes), fBytes(bytes) {}
    VFormatArgument(int32_t value) : fKind(Kind::Long), fLong(value) {}

    Kind GetKind() const { return fKind; }
    const VString* GetString() const { return fString; }
    const char* GetBytes() const { return fBytes; }
    int32_t GetLong() const { return fLong; }

private:
    Kind fKind;
    const VString* fString = nullptr;
    const char* fBytes = nullptr;
    int32_t fLong = 0;
};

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
// LoadFromStream of a string record whose length is not positive.
constexpr int32_t kErrBadLength = -3;
// GetHour of a text that is no time.
constexpr int32_t kNoTime = INT32_MIN;
// Characters of a string that its numbers and times are read from.
constexpr int32_t kParseTextMax = 79;
// Number formats of AppendLong.
constexpr int32_t kNumberFormatDecimal = 0;
constexpr int32_t kNumberFormatRealLast = 3;
constexpr int32_t kNumberFormatOSType = 16;
constexpr int32_t kNumberFormatHex = 17;
constexpr int32_t kNumberFormatHex2 = 18;
constexpr int32_t kNumberFormatHex16 = 21;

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

    // The value protocol through the text forms.
    bool GetBoolean(int32_t index) const override;
    int16_t GetWord(int32_t index) const override;
    int32_t GetLong(int32_t index) const override;
    int64_t GetLong8(int32_t index) const override;
    // Seconds, or kNoTime.
    int32_t GetHour(int32_t index) const override;
    double GetReal(int32_t index) const override;
    void CopyToValue(VValue* target, int32_t index) const override;
    // The null date 0/0/0 for a text that is no date.
    void GetDate(DateRecord& date, int32_t index) const override;
    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    void FromBoolean(bool value, int32_t index) override;
    void FromWord(int16_t value, int32_t index) override;
    void FromLong(int32_t value, int32_t index) override;
    void FromLong8(int64_t value, int32_t index) override;
    void FromHour(int32_t seconds, int32_t index) override;
    void FromReal(double value, int32_t index) override;
    void FromValue(const VValue* other, int32_t index) override;
    void FromDate(const DateRecord& date, int32_t index) override;
    void FromString(const VString* text, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    const char* LoadRaw(const char* source, int32_t index) override;
    char* SaveRaw(char* destination, int32_t index) const override;
    int32_t GetRawSize() const override;
    // Starts at the length whatever the tag; -3 for a non-positive length, 100 when the
    // characters do not fit or are not all in the stream.
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

    // Number formats: 0 decimal, 1 to 3 the engine's real text, 16 a four-character code,
    // 17 hexadecimal, 18 to 21 hexadecimal of 2, 4, 8 or 16 digits.
    bool AppendLong(int32_t value, int32_t format);
    bool AppendLong8(int64_t value, int32_t format);
    bool AppendReal(double value, int32_t format);
    bool SetLongText(int32_t value, int32_t format);
    bool SetRealText(double value, int32_t format);
    bool AppendDateText(const DateRecord& date, int32_t format);
    // The text of the value's date.
    bool AppendDateValueText(const VDateInMem& date, int32_t format);
    // The value's time.
    bool AppendTimeText(const VValue& value, int32_t format);
    bool SetDateText(const DateRecord& date, int32_t format);
    bool SetTimeText(int32_t seconds, int32_t format);
    double ParseReal(UniChar separator) const;
    void GetOSType(OSType* type) const;
    // False, and nothing changed, for an empty format.
    bool ApplyNumericFormat(const VString& format);
    bool ApplyAlphaFormat(const VString& format);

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

    // Replaces the characters by count units from units + start, converted through the
    // manager (null: the default one) and clipped. False, and nothing changed, when the
    // conversion fails. The null flag stays.
    virtual bool SetFromUniBlock(const UniChar* units, int32_t start, int32_t count,
                                 VIntlMgr* intlMgr);
    // Replaces the characters by count bytes of charSet from bytes + start. A UTF-16 string
    // refuses charSet 2 and -1. False, and nothing changed, when the conversion fails.
    virtual bool SetFromBlock(const uint8_t* bytes, int32_t start, int32_t count,
                              CharSetCode charSet, VIntlMgr* intlMgr);
    // New strings that the caller releases; an empty one when the system cannot make the
    // text, null only when it cannot make even that.
    virtual CFStringRef CreateCFString() const;
    virtual CFMutableStringRef CreateMutableCFString() const;

    // The appends answer true when the characters were stored, also when the maximum length
    // dropped some, and false when they could not be (the string is then as it was).
    virtual bool AppendUniCString(const UniChar* units) = 0;
    // units[0] is the length.
    virtual bool AppendUniPString(const UniChar* units) = 0;
    virtual bool AppendPString(const uint8_t* bytes, CharSetCode charSet) = 0;
    virtual bool AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) = 0;
    virtual bool AppendChar(uint8_t byte, CharSetCode charSet) = 0;
    virtual bool AppendUniChar(UniChar unit) = 0;

    // Positions are 1-based in the string's own units. Another string is taken in this
    // string's set. In a byte string a position or count that ends inside a two-byte
    // character covers that whole character. The edits answer true when the characters were
    // stored, also when the maximum length dropped some, and false, the string as it was,
    // when they could not be (a handle that cannot grow, a failed conversion, or for
    // InsertUniChar and Replace a maximum that would be passed).

    // Past the length: empty and not null.
    virtual bool KeepSubString(int32_t position, int32_t count);
    virtual bool InsertUniChar(UniChar unit, int32_t position);
    virtual bool Insert(const VString& source, int32_t position);
    // Nothing outside 1..length.
    virtual bool Replace(const VString& source, int32_t position, int32_t count);
    virtual bool Delete(int32_t position, int32_t count);
    // In the language's order, where option counts case and accents and the trailing wildcard
    // applies to the other string; 0 when it is not found at or after start.
    virtual int32_t Find(const VString& other, int32_t start, bool option) const;
    virtual bool BeginsWith(const VString& other, bool option) const;
    virtual bool EndsWith(const VString& other, bool option) const;
    // Exact units; the byte strings search forwards only.
    virtual int32_t FindUniChar(UniChar unit, int32_t start, bool backwards) const;

    // 0 outside 1..length.
    virtual UniChar GetUniChar(int32_t position) const = 0;
    // Does nothing outside 1..length.
    virtual void SetUniChar(int32_t position, UniChar unit) = 0;
    // False when length is negative or above the maximum, or a text's handle cannot grow
    // (gMemoryMgr->GetLastError() then tells why); the string is then unchanged. Characters
    // between the old and the new length are not initialised.
    virtual bool SetLength(int32_t length) = 0;

    int32_t GetMaxLength() const { return fMaxLength; }

    // Releases the current manager and holds the shared manager of the language.
    void SetIntlLanguage(int32_t languageId);

    // The setters replace the characters and leave the string not null; false when the
    // characters could not be stored.
    bool FromCString(const char* bytes, CharSetCode charSet);
    bool FromMacCString(const char* bytes);
    bool FromAnsiCString(const char* bytes);
    bool FromPString(const uint8_t* pstr, CharSetCode charSet);
    bool FromMacPString(const uint8_t* pstr);
    bool FromUniCString(const UniChar* units);
    // units[0] is the length.
    bool FromUniPString(const UniChar* units);
    // In normalisation form C, clipped to the maximum.
    bool FromCFString(CFStringRef cf);
    // Item index of the file's 'STR#' list; name, when given, names the list instead of
    // listId. A missing list or item leaves the string empty; it is not null.
    void FromStringResource(VResourceFile* file, int16_t listId, int16_t index,
                            const VString* name);

    // The getters write at most what the given size holds and never split a character.
    // maxChars: the characters after the length byte (at most 255).
    void ToPString(uint8_t* buffer, int32_t maxChars, CharSetCode charSet) const;
    // maxUnits: the units after the length unit.
    void ToUniPString(UniChar* buffer, int32_t maxUnits) const;
    // size: bytes of the buffer, terminator included.
    void ToCString(char* buffer, int32_t size, CharSetCode charSet, VIntlMgr* intlMgr) const;
    // size: units of the buffer, terminator included.
    void ToUniCString(UniChar* buffer, int32_t size) const;
    // At buffer + offset, no terminator; answers the units written.
    int32_t ToUniBlock(UniChar* buffer, int32_t offset, int32_t maxUnits, VIntlMgr* intlMgr) const;
    // No terminator; answers the bytes written (0 for a set other than 0 to 3).
    int32_t ToBlock(void* buffer, int32_t maxBytes, CharSetCode charSet) const;
    // The characters in a new handle (the caller disposes of it), also when they could not
    // all be written; null when no handle can be had.
    Handle NewHandleCopy(CharSetCode charSet, bool terminator) const;
    // The handle holds exactly the characters, and a terminator when asked; false when it
    // cannot be resized.
    bool CopyToHandle(Handle handle, CharSetCode charSet, bool terminator) const;

    // -1, 0 or 1; null strings come first. option counts case and accents. A other ending
    // in the wildcard character '@' matches every string that begins with the rest: for
    // text searches only.
    int32_t Compare(const VString& other, bool option) const;
    // The same without the wildcard rule, switching the default manager's rule off for the
    // call.
    int32_t CompareWithIntl(const VString& other, bool option) const;
    // Never applies the wildcard and touches no shared state: for user names, passwords and
    // keys.
    int32_t CompareLiteral(const VString& other, bool option) const;
    // bytes are taken as Mac text for charSet 0, as ANSI text otherwise.
    int32_t CompareToCString(const char* bytes, CharSetCode charSet, bool option) const;

    // Takes the other string's null flag and characters (up to a 0 unit inside it). False
    // when they could not be stored; the string is then as it was.
    bool FromString(const VString& source);
    // Appends the other string's characters (up to a 0 unit inside it); the null flag stays.
    bool AppendString(const VString& source);
    bool SetToCharacter(uint8_t byte, CharSetCode charSet);
    bool FromUniChar(UniChar unit);

    // In the language's case tables; accent chooses the tables that keep the accents.
    void ToUpperCase(bool accent);
    void ToLowerCase(bool accent);
    bool RemoveLeadingChar(UniChar unit);
    // Replaces at most count occurrences from start (a negative count: all of them), in the
    // order that ignores case and accents; replacement text is not searched again. An empty
    // find replaces nothing.
    void ReplaceAll(const VString& find, const VString& replacement, int32_t start, int32_t count);
    // Replaces the markers from left to right by the arguments in order: "%S", "%s" and "%d"
    // take theirs, "%%" stays, any other marker skips one. A marker whose argument is missing
    // or of another kind stays as it is; inserted text is not scanned again.
    void Format(std::initializer_list<VFormatArgument> arguments);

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

    // How a conversion stores what it produced.
    enum class StoreMode { Append, Replace };
    // Converts count units of set from (0, 1, 2 or 3) into the string's own set through the
    // manager (null: the default one) and stores them, clipped. False, and the string as it
    // was, when the conversion fails.
    bool StoreConverted(const void* units, int32_t count, CharSetCode from, const VIntlMgr* intlMgr,
                        StoreMode mode);
    // The set that bytes said to be of charSet are in: -1 is the string's own byte set (Mac
    // for the UTF-16 strings), 3 is UTF-8 only where utf8 says so, any other set but 0 is ANSI.
    CharSetCode ByteSourceSet(CharSetCode charSet, bool utf8) const;
    // The manager the string converts with: its own, or the default one (null).
    const VIntlMgr* OwnIntlMgr() const;
    // Writes the characters in set to (0, 1, 2 or 3) into dst, which has room for room units
    // of that set, through the manager (null: the default one); answers the units written.
    // Whole characters only.
    int32_t WriteConverted(void* dst, int32_t room, CharSetCode to, const VIntlMgr* intlMgr) const;
    // The UTF-16 units as raw bytes: whole units within roomBytes; answers the bytes written.
    int32_t WriteRawUnits(void* dst, int32_t roomBytes) const;
    // Appends count units of the string's own set, clipped to the maximum length.
    bool AppendUnits(const void* units, int32_t count);
    // Replaces the characters by count units of the string's own set, clipped.
    bool ReplaceUnits(const void* units, int32_t count);

    // Holds a counted reference on the manager (null for the default one).
    void SetIntlMgrRef(IRefCountable* intlMgr);
    IRefCountable* GetIntlMgrRef() const { return fIntlMgr; }

    int32_t fMaxLength;

private:
    // Copies source's characters, converted into this string's set.
    bool StoreFrom(const VString& source, bool replace);

    // Removes removed units at offset and puts count units there, moving the rest. With clip
    // the inserted units and then the tail are cut to the maximum on character boundaries;
    // without it passing the maximum fails. units must not lie in this string's storage.
    bool Splice(int32_t offset, int32_t removed, const void* units, int32_t count, bool clip,
                int32_t* stored = nullptr);
    // The offset moved to the start (or with up, the end) of the character it falls in.
    int32_t AlignToChar(int32_t offset, bool up) const;
    // Find, also answering the units of this string that the match covers.
    int32_t FindMatch(const VString& other, int32_t start, bool option, int32_t* matched) const;
    void ChangeCase(bool upper, bool accent);

    IRefCountable* fIntlMgr = nullptr;
};
