// The per-language text services: conversion through the class's tables, UTF-8 coding,
// ordering with the trailing wildcard, case, and the language's layout flags.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/VObject.h"
#include "toolbox/system/CharsetTables.h"

class VIntlConverterData;
class VString;

// What a manager asks of the international root while it initialises.
class IIntlLanguageSource {
public:
    // The id with -2 as 0 and the system's language for 0 and -1.
    virtual int32_t ResolveLanguage(int32_t languageId) = 0;
    // The script of the language; false (script unchanged) when none is known.
    virtual bool LanguageScript(int32_t languageId, int32_t* script) = 0;
    virtual int32_t MacLanguageForLanguage(int32_t languageId) = 0;
    // The class's converter with one more reference, or null.
    virtual VIntlConverterData* GetConverter(CharsetClass charsetClass) = 0;

protected:
    ~IIntlLanguageSource() = default;
};

// The per-character routines: each converts one character at src into dst and advances both.
// A bytes-to-UTF-16 routine needs src < srcEnd and room for one unit; it may consume bytes
// without writing. A UTF-16-to-bytes routine answers false, consuming nothing, when the
// character's bytes do not fit before dstEnd.
using ByteToUnicodeRoutine = void (*)(const VIntlConverterData& data, bool ansi,
                                      const uint8_t*& src, const uint8_t* srcEnd, UniChar*& dst);
using UnicodeToByteRoutine = bool (*)(const VIntlConverterData& data, bool ansi,
                                      const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd);

void ByteToUnicodeSingleByte(const VIntlConverterData& data, bool ansi, const uint8_t*& src,
                             const uint8_t* srcEnd, UniChar*& dst);
void ByteToUnicodeDoubleByte(const VIntlConverterData& data, bool ansi, const uint8_t*& src,
                             const uint8_t* srcEnd, UniChar*& dst);
void ByteToUnicodeResource(const VIntlConverterData& data, bool ansi, const uint8_t*& src,
                           const uint8_t* srcEnd, UniChar*& dst);
bool UnicodeToByteSingleByte(const VIntlConverterData& data, bool ansi, const UniChar*& src,
                             uint8_t*& dst, const uint8_t* dstEnd);
bool UnicodeToByteDoubleByte(const VIntlConverterData& data, bool ansi, const UniChar*& src,
                             uint8_t*& dst, const uint8_t* dstEnd);
bool UnicodeToByteResource(const VIntlConverterData& data, bool ansi, const UniChar*& src,
                           uint8_t*& dst, const uint8_t* dstEnd);

class VIntlMgr : public VObject, public IRefCountable, public IByteCharRule {
public:
    using VObject::operator new;
    using VObject::operator delete;

    VIntlMgr();
    ~VIntlMgr() override;
    VIntlMgr(const VIntlMgr&) = delete;
    VIntlMgr& operator=(const VIntlMgr&) = delete;

    // 0, or kErrIntlTablesMissing when the language has no character-set class or one of its
    // case or set tables is missing.
    int32_t Init(int32_t languageId, IIntlLanguageSource& source);

    // A resource of the current chain, detached so that the manager owns it; or null.
    virtual Handle GetDetachedResource(ResType type, int16_t id);

    UniChar MacCharToUnicode(uint8_t byte) const;
    // One character of one or two bytes before srcEnd.
    void MacSequenceToUnicode(const uint8_t*& src, const uint8_t* srcEnd, UniChar*& dst) const;
    // True when the whole source was converted, false when the destination filled up first or
    // the table is missing.
    bool MacTextToUnicode(const uint8_t*& src, UniChar*& dst, const UniChar* dstEnd,
                          int32_t srcLength) const;
    bool AnsiTextToUnicode(const uint8_t*& src, UniChar*& dst, const UniChar* dstEnd,
                           int32_t srcLength) const;
    bool UnicodeToMacText(const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t count) const;
    bool UnicodeCStringToMacText(const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd) const;
    bool UnicodeToAnsiText(const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd,
                           int32_t count) const;

    // Invalid sequences (stray continuation bytes, overlong forms, encoded surrogates) become
    // U+FFFD; a truncated sequence at the end is left unconsumed (true); a value above
    // U+10FFFF stops the conversion (false).
    static bool Utf8ToUnicode(const uint8_t* src, int32_t srcLength, int32_t* bytesUsed,
                              UniChar* dst, int32_t dstCapacity, int32_t* unitsWritten);
    // An unpaired surrogate is written as U+FFFD; a high surrogate as the last unit is left
    // unconsumed.
    static bool UnicodeToUtf8(const UniChar* src, int32_t count, int32_t* unitsUsed, uint8_t* dst,
                              int32_t dstCapacity, int32_t* bytesWritten);

    // pstr is a length-byte string.
    void TruncateAtCharBoundary(uint8_t* pstr, int32_t maxLength) const;

    // -1, 0 or 1. Without strict, case and accents do not count.
    int32_t CompareChars(UniChar c1, UniChar c2, bool strict) const;
    // With the wildcard enabled, a b ending in the wildcard compares as a prefix.
    int32_t CompareUnicode(const VString* a, const VString* b, bool strict) const;
    int32_t CompareStrings(const VString* a, const VString* b, bool strict) const;
    // The same orders, never applying the wildcard: for names, passwords and keys.
    int32_t CompareUnicodeLiteral(const VString* a, const VString* b, bool strict) const;
    int32_t CompareStringsLiteral(const VString* a, const VString* b, bool strict) const;
    // The order of two unit runs.
    int32_t CompareUnits(const UniChar* a, int32_t n, const UniChar* b, int32_t m, bool strict,
                         bool applyWildcard) const;

    // In place; the accent flag keeps the accents.
    void UppercaseUnicode(UniChar* units, int32_t count, bool accent);
    void LowercaseUnicode(UniChar* units, int32_t count, bool accent);

    bool StartsTwoByteChar(uint8_t byte) const override;

    int32_t GetLanguage() const { return fLanguage; }
    int32_t GetScript() const { return fScript; }
    uint32_t GetTextEncoding() const { return fTextEncoding; }
    bool IsComplexScript() const { return fComplexScript != 0; }
    bool IsRightToLeft() const { return fRightToLeft != 0; }
    VIntlConverterData* GetConverterData() const { return fConverterData; }
    UniChar GetWildcard() const { return fWildcard; }
    bool IsWildcardEnabled() const { return fWildcardEnabled != 0; }
    // Answers the previous state.
    bool SetWildcardEnabled(bool enabled);

private:
    enum TableSlotIndex : int32_t {
        kLowerNoAccent = 0,
        kLowerAccent = 1,
        kUpperNoAccent = 2,
        kUpperAccent = 3,
        kFirstUnicodeSet = 4,
        kTableSlotCount = 8,
    };
    struct TableSlot {
        Handle handle = nullptr;
        const uint8_t* locked = nullptr;
    };

    bool BytesToUnicode(bool ansi, const uint8_t*& src, UniChar*& dst, const UniChar* dstEnd,
                        int32_t srcLength) const;
    bool UnicodeToBytes(bool ansi, const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd,
                        int32_t count, bool toCString) const;
    void ApplyCaseTable(TableSlotIndex slot, UniChar* units, int32_t count);
    int32_t CompareLocked(const VString* a, const VString* b, bool strict, bool wildcard) const;
    int32_t CompareAnySet(const VString* a, const VString* b, bool strict, bool wildcard) const;

    ByteToUnicodeRoutine fByteToUnicode = nullptr;
    UnicodeToByteRoutine fUnicodeToByte = nullptr;
    VIntlConverterData* fConverterData = nullptr;
    int32_t fLanguage;
    int32_t fScript = 0;
    uint32_t fTextEncoding = 0;
    uint8_t fComplexScript = 0;
    uint8_t fRightToLeft = 0;
    UniChar fWildcard;
    uint8_t fWildcardEnabled = 1;
    TableSlot fTables[kTableSlotCount];
};

// The manager of language 0, one reference held; null before the international root exists.
extern VIntlMgr* gDefaultIntlMgr;
