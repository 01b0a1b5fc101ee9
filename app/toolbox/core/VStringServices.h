// What the strings take from the system services, which sit above the core: the
// international managers' conversions and orders and the languages' shared managers, and
// the string lists of resource files. The system services install their implementations
// when they create the default manager and the resource files; until then strings hold and
// compare only their own character set, and read no resource.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class IByteCharRule;
class IRefCountable;
class VIntlMgr;
class VResourceFile;
class VString;

class IStringServices {
public:
    // A null manager stands for the default one. ansi picks the ANSI tables over the Mac
    // ones. The text conversions answer false when the destination filled up before the
    // source was used, and never write a character whose units do not all fit.
    virtual bool BytesToUnicode(const VIntlMgr* intlMgr, bool ansi, const uint8_t*& src,
                                UniChar*& dst, const UniChar* dstEnd, int32_t srcLength) = 0;
    virtual bool UnicodeToBytes(const VIntlMgr* intlMgr, bool ansi, const UniChar*& src,
                                uint8_t*& dst, const uint8_t* dstEnd, int32_t count) = 0;
    virtual bool Utf8ToUnicode(const uint8_t* src, int32_t srcLength, int32_t* bytesUsed,
                               UniChar* dst, int32_t dstCapacity, int32_t* unitsWritten) = 0;
    virtual bool UnicodeToUtf8(const UniChar* src, int32_t count, int32_t* unitsUsed, uint8_t* dst,
                               int32_t dstCapacity, int32_t* bytesWritten) = 0;
    // Between the two byte sets, without a manager: ANSI to Mac when toMac, else Mac to ANSI.
    virtual bool ConvertByteSets(bool toMac, const uint8_t*& src, uint8_t*& dst,
                                 const uint8_t* dstEnd, int32_t srcLength) = 0;

    // -1, 0 or 1 in the default manager's order; strict counts case and accents. With
    // wildcard, a b ending in the wildcard character compares as a prefix while the
    // manager's wildcard rule is enabled; without it the wildcard never applies.
    virtual int32_t CompareStrings(const VString* a, const VString* b, bool strict,
                                   bool wildcard) = 0;
    // Sets the default manager's wildcard rule and answers its previous state.
    virtual bool SetWildcardEnabled(bool enabled) = 0;
    // In place through the default manager's case tables; accent keeps the accents. False,
    // and nothing changed, without a manager.
    virtual bool ChangeCase(UniChar* units, int32_t count, bool upper, bool accent) = 0;

    // The manager that a string holds as a counted reference (null: the default one).
    virtual const VIntlMgr* IntlMgrOf(const IRefCountable* ref) = 0;
    // The shared manager of a language with one more reference for the caller, or null.
    virtual IRefCountable* RetainIntlMgrForLanguage(int32_t languageId) = 0;
    // Where the default manager's byte text may be cut (null: single-byte text only).
    virtual const IByteCharRule* DefaultByteCharRule() = 0;

protected:
    ~IStringServices() = default;
};

// The string lists of resource files, which the resource files' services give.
class IStringResources {
public:
    // The id of the file's 'STR#' list of that name, -1 when there is none.
    virtual int16_t GetStringListId(VResourceFile* file, const VString& name) = 0;
    // Item index of list id into target; an index of 0 or less reads the 'STR ' resource id.
    // A missing list or item leaves target empty.
    virtual void GetIndString(VResourceFile* file, VString& target, int16_t listId,
                              int16_t index) = 0;

protected:
    ~IStringResources() = default;
};

// Null uninstalls. The services must outlive every call made while they are installed.
void SetStringServices(IStringServices* services);
IStringServices* GetStringServices();
void SetStringResources(IStringResources* resources);
IStringResources* GetStringResources();

// -1, 0 or 1 in the order of the code units, nulls first: the order of strings where no
// language order is to be had.
int32_t CompareStringUnits(const VString& a, const VString& b);
