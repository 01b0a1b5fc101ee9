/*
 * Hands the string core's requests for conversion, comparison and case changes to the
 * international managers. Byte conversions use the manager passed in or else the shared
 * gDefaultIntlMgr, while comparison, case and the wildcard setting go to the default manager
 * alone. Until that one exists, each method that needs it falls back to a plain answer instead of
 * failing.
 */
#include "toolbox/system/IntlStringServices.h"

#include "toolbox/core/VString.h"
#include "toolbox/system/CharsetLanguages.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// Can still be null when neither manager exists, so callers test the result.
const VIntlMgr* Or(const VIntlMgr* intlMgr) {
    return intlMgr ? intlMgr : gDefaultIntlMgr;
}

} // namespace

bool VIntlStringServices::BytesToUnicode(const VIntlMgr* intlMgr, bool ansi, const uint8_t*& src,
                                         UniChar*& dst, const UniChar* dstEnd, int32_t srcLength) {
    const VIntlMgr* mgr = Or(intlMgr);
    // False leaves src and dst where they were: nothing was converted.
    if (!mgr) return false;
    return ansi ? mgr->AnsiTextToUnicode(src, dst, dstEnd, srcLength)
                : mgr->MacTextToUnicode(src, dst, dstEnd, srcLength);
}

bool VIntlStringServices::UnicodeToBytes(const VIntlMgr* intlMgr, bool ansi, const UniChar*& src,
                                         uint8_t*& dst, const uint8_t* dstEnd, int32_t count) {
    const VIntlMgr* mgr = Or(intlMgr);
    if (!mgr) return false;
    return ansi ? mgr->UnicodeToAnsiText(src, dst, dstEnd, count)
                : mgr->UnicodeToMacText(src, dst, dstEnd, count);
}

bool VIntlStringServices::Utf8ToUnicode(const uint8_t* src, int32_t srcLength, int32_t* bytesUsed,
                                        UniChar* dst, int32_t dstCapacity, int32_t* unitsWritten) {
    // UTF-8 does not depend on a language, so both directions use static functions and work
    // without a manager.
    return VIntlMgr::Utf8ToUnicode(src, srcLength, bytesUsed, dst, dstCapacity, unitsWritten);
}

bool VIntlStringServices::UnicodeToUtf8(const UniChar* src, int32_t count, int32_t* unitsUsed,
                                        uint8_t* dst, int32_t dstCapacity, int32_t* bytesWritten) {
    return VIntlMgr::UnicodeToUtf8(src, count, unitsUsed, dst, dstCapacity, bytesWritten);
}

bool VIntlStringServices::ConvertByteSets(bool toMac, const uint8_t*& src, uint8_t*& dst,
                                          const uint8_t* dstEnd, int32_t srcLength) {
    // Goes through free functions, so no manager is needed here either.
    return toMac ? ConvertAnsiTextToMac(src, dst, dstEnd, srcLength)
                 : ConvertMacTextToAnsi(src, dst, dstEnd, srcLength);
}

int32_t VIntlStringServices::CompareStrings(const VString* a, const VString* b, bool strict,
                                            bool wildcard) {
    // Null sorts before every string, and two nulls are equal.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    // Without a manager the units are compared directly, and strict and wildcard have no effect.
    if (!gDefaultIntlMgr) return CompareStringUnits(*a, *b);
    // The Unicode comparison needs both strings in Unicode; a mixed pair takes the other one.
    const bool unicode = a && b && a->IsUnicode() && b->IsUnicode();
    if (wildcard)
        return unicode ? gDefaultIntlMgr->CompareUnicode(a, b, strict)
                       : gDefaultIntlMgr->CompareStrings(a, b, strict);
    return unicode ? gDefaultIntlMgr->CompareUnicodeLiteral(a, b, strict)
                   : gDefaultIntlMgr->CompareStringsLiteral(a, b, strict);
}

bool VIntlStringServices::SetWildcardEnabled(bool enabled) {
    // False can also mean that there is no manager and nothing was set.
    return gDefaultIntlMgr ? gDefaultIntlMgr->SetWildcardEnabled(enabled) : false;
}

bool VIntlStringServices::ChangeCase(UniChar* units, int32_t count, bool upper, bool accent) {
    // Tested before the text, so false means only a missing manager; empty text counts as done.
    // The units are changed in place.
    if (!gDefaultIntlMgr) return false;
    if (!units || count < 1) return true;
    if (upper)
        gDefaultIntlMgr->UppercaseUnicode(units, count, accent);
    else
        gDefaultIntlMgr->LowercaseUnicode(units, count, accent);
    return true;
}

const VIntlMgr* VIntlStringServices::IntlMgrOf(const IRefCountable* ref) {
    // Null when the object is of another type, or when ref itself is null.
    return dynamic_cast<const VIntlMgr*>(ref);
}

const IByteCharRule* VIntlStringServices::DefaultByteCharRule() {
    return gDefaultIntlMgr;
}

IRefCountable* VIntlStringServices::RetainIntlMgrForLanguage(int32_t languageId) {
    // The reference that fForLanguage added is passed on, so the caller must release it.
    return fForLanguage ? fForLanguage(languageId) : nullptr;
}
