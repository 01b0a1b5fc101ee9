// The string services of the international managers, which the international root installs
// for the strings of the core when it creates the default manager.
#pragma once

#include "toolbox/core/VStringServices.h"

class VIntlStringServices : public IStringServices {
public:
    // The shared manager of a language, with one more reference for the caller, or null.
    using ManagerForLanguage = VIntlMgr* (*)(int32_t languageId);

    explicit VIntlStringServices(ManagerForLanguage forLanguage) : fForLanguage(forLanguage) {}
    virtual ~VIntlStringServices() = default;

    bool BytesToUnicode(const VIntlMgr* intlMgr, bool ansi, const uint8_t*& src, UniChar*& dst,
                        const UniChar* dstEnd, int32_t srcLength) override;
    bool UnicodeToBytes(const VIntlMgr* intlMgr, bool ansi, const UniChar*& src, uint8_t*& dst,
                        const uint8_t* dstEnd, int32_t count) override;
    bool Utf8ToUnicode(const uint8_t* src, int32_t srcLength, int32_t* bytesUsed, UniChar* dst,
                       int32_t dstCapacity, int32_t* unitsWritten) override;
    bool UnicodeToUtf8(const UniChar* src, int32_t count, int32_t* unitsUsed, uint8_t* dst,
                       int32_t dstCapacity, int32_t* bytesWritten) override;
    bool ConvertByteSets(bool toMac, const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                         int32_t srcLength) override;
    int32_t CompareStrings(const VString* a, const VString* b, bool strict, bool wildcard) override;
    bool SetWildcardEnabled(bool enabled) override;
    bool ChangeCase(UniChar* units, int32_t count, bool upper, bool accent) override;
    const VIntlMgr* IntlMgrOf(const IRefCountable* ref) override;
    IRefCountable* RetainIntlMgrForLanguage(int32_t languageId) override;
    const IByteCharRule* DefaultByteCharRule() override;

private:
    ManagerForLanguage fForLanguage;
};
