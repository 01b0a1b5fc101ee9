// The strings' conversions to and from other representations, and their order.
#include <kzmac/CFBase.h>
#include <kzmac/CFString.h>

#include <cstring>

#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/StringScratch.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VUniString.h"

namespace {

// Longest text a temporary VStr<255> takes for a comparison.
constexpr int32_t kShortTemporaryLength = 254;
// Units of a piece read from a CoreFoundation string.
constexpr int32_t kCFPieceUnits = 255;
constexpr int32_t kMaxLengthByteChars = 255;
constexpr int32_t kMaxLengthUnitChars = 65535;

// Keeps a string's characters in place while it is read; reading changes nothing it shows.
class ReadLock {
public:
    // LockBuffer is not const, hence the cast. The string has to outlive this object, which
    // unlocks it through the reference it keeps.
    explicit ReadLock(const VString& s) : fString(const_cast<VString&>(s)) {
        fChars = fString.LockBuffer();
    }
    ~ReadLock() { fString.UnlockBuffer(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    const void* Chars() const { return fChars; }

private:
    VString& fString;
    const void* fChars;
};

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

CharSetCode Resolve(CharSetCode charSet, const VString& s) {
    return charSet == kCharSetOwn ? s.GetCharSet() : charSet;
}

} // namespace

// Orders by raw code values, whatever the language or character set: a byte is compared directly
// with a UTF-16 unit. Null is settled first, before any characters are read: two nulls are equal,
// and a null sorts before every other string, an empty one included.
int32_t CompareStringUnits(const VString& a, const VString& b) {
    const bool aNull = a.IsNull(kCurrentElement);
    const bool bNull = b.IsNull(kCurrentElement);
    if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
    ReadLock la(a);
    ReadLock lb(b);
    const int32_t n = a.GetLength();
    const int32_t m = b.GetLength();
    // Bytes are read as unsigned, so 0x80 sorts after 0x7F rather than before it.
    auto unit = [](const VString& s, const void* chars, int32_t i) -> uint32_t {
        return s.IsUnicode() ? static_cast<const UniChar*>(chars)[i]
                             : static_cast<const uint8_t*>(chars)[i];
    };
    for (int32_t i = 0; i < n && i < m && la.Chars() && lb.Chars(); ++i) {
        const uint32_t x = unit(a, la.Chars(), i);
        const uint32_t y = unit(b, lb.Chars(), i);
        if (x != y) return x < y ? -1 : 1;
    }
    return n == m ? 0 : (n < m ? -1 : 1);
}

namespace {

// With no services the order is that of the raw units, and strict and wildcard then have no
// effect.
int32_t Order(const VString& a, const VString& b, bool strict, bool wildcard) {
    IStringServices* services = GetStringServices();
    if (!services) return CompareStringUnits(a, b);
    const int32_t r = services->CompareStrings(&a, &b, strict, wildcard);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

// Copies UTF-16 units unconverted and returns the bytes written, not the units. The caller must
// know that the string is Unicode, as two bytes are read per unit. An odd room loses its last
// byte: 7 bytes take 3 units, and 6 is returned.
int32_t VString::WriteRawUnits(void* dst, int32_t roomBytes) const {
    if (!dst || roomBytes < 2) return 0;
    ReadLock lock(*this);
    const int32_t units = Clamp(GetLength(), 0, roomBytes / 2);
    if (!lock.Chars() || units == 0) return 0;
    std::memmove(dst, lock.Chars(), static_cast<size_t>(units) * 2);
    return units * 2;
}

// room and the result count units of the target set: UniChars for Unicode, bytes for the others.
// No terminator or length is written; callers add theirs from the result. Zero stands for an empty
// text as well as for a conversion that cannot be made.
int32_t VString::WriteConverted(void* dst, int32_t room, CharSetCode to,
                                const VIntlMgr* intlMgr) const {
    if (!dst || room <= 0) return 0;
    const CharSetCode own = GetCharSet();
    ReadLock lock(*this);
    const int32_t length = GetLength();
    if (!lock.Chars() || length <= 0) return 0;
    // This case needs no services, so a string can be written in its own set even when there are
    // none.
    if (to == own) {
        const int32_t n = ClipCount(lock.Chars(), length, room);
        std::memmove(dst, lock.Chars(),
                     static_cast<size_t>(n) * static_cast<size_t>(GetCharSize()));
        return n;
    }
    IStringServices* services = GetStringServices();
    if (!services) return 0;
    if (to == kCharSetUtf8) {
        if (own == kCharSetUnicode) {
            int32_t used = 0;
            int32_t written = 0;
            services->UnicodeToUtf8(static_cast<const UniChar*>(lock.Chars()), length, &used,
                                    static_cast<uint8_t*>(dst), room, &written);
            return written;
        }
        // Byte text reaches UTF-8 by way of UTF-16: the call on the Unicode copy takes the branch
        // above.
        VText wide;
        if (!wide.FromString(*this)) return 0;
        return wide.WriteConverted(dst, room, kCharSetUtf8, intlMgr);
    }
    if (own == kCharSetUnicode) {
        if (to != kCharSetMac && to != kCharSetAnsi) return 0;
        const auto* src = static_cast<const UniChar*>(lock.Chars());
        auto* out = static_cast<uint8_t*>(dst);
        services->UnicodeToBytes(intlMgr, to == kCharSetAnsi, src, out,
                                 static_cast<uint8_t*>(dst) + room, length);
        return static_cast<int32_t>(out - static_cast<uint8_t*>(dst));
    }
    const auto* src = static_cast<const uint8_t*>(lock.Chars());
    if (to == kCharSetUnicode) {
        auto* out = static_cast<UniChar*>(dst);
        services->BytesToUnicode(intlMgr, own == kCharSetAnsi, src, out,
                                 static_cast<UniChar*>(dst) + room, length);
        return static_cast<int32_t>(out - static_cast<UniChar*>(dst));
    }
    if (to != kCharSetMac && to != kCharSetAnsi) return 0;
    // The whole text first, so that the cut at the room sees where its characters end.
    BytesToBytesScratch scratch(static_cast<int64_t>(length) + kScratchSlack);
    if (!scratch.Data()) return 0;
    uint8_t* out = scratch.Data();
    services->ConvertByteSets(to == kCharSetMac, src, out, scratch.End(), length);
    const auto produced = static_cast<int32_t>(out - scratch.Data());
    // A plain cut at room could end on the first byte of a two-byte character; this one stops
    // before such a character.
    const int32_t n = ClipByteTextToCharBoundary(GetIntlMgrRef(), scratch.Data(), produced, room);
    std::memcpy(dst, scratch.Data(), static_cast<size_t>(n));
    return n;
}

// RetainIntlMgrForLanguage hands over a reference that has to be given back here. That is done
// after the string has received the manager, so the object cannot go away in between. Without
// services the string's manager is set to null.
void VString::SetIntlLanguage(int32_t languageId) {
    IStringServices* services = GetStringServices();
    IRefCountable* intlMgr = services ? services->RetainIntlMgrForLanguage(languageId) : nullptr;
    SetIntlMgrRef(intlMgr);
    if (intlMgr) intlMgr->Release();
}

// The null state is lifted whatever the append returned, so a failed conversion still leaves a
// string that is not null, and the result is what tells of the failure.
bool VString::FromCString(const char* bytes, CharSetCode charSet) {
    ClearChars(false);
    const bool ok = AppendCString(bytes, charSet, nullptr);
    SetNull(false, kCurrentElement);
    return ok;
}

bool VString::FromMacCString(const char* bytes) {
    return FromCString(bytes, kCharSetMac);
}

bool VString::FromAnsiCString(const char* bytes) {
    return FromCString(bytes, kCharSetAnsi);
}

bool VString::FromPString(const uint8_t* pstr, CharSetCode charSet) {
    ClearChars(false);
    const bool ok = AppendPString(pstr, charSet);
    SetNull(false, kCurrentElement);
    return ok;
}

bool VString::FromMacPString(const uint8_t* pstr) {
    return FromPString(pstr, kCharSetMac);
}

bool VString::FromUniCString(const UniChar* units) {
    ClearChars(false);
    const bool ok = AppendUniCString(units);
    SetNull(false, kCurrentElement);
    return ok;
}

bool VString::FromUniPString(const UniChar* units) {
    ClearChars(false);
    const bool ok = AppendUniPString(units);
    SetNull(false, kCurrentElement);
    return ok;
}

// start is zero-based and counts units. A null block or a count of zero or less is passed on as no
// source with count 0. intlMgr plays a part for byte strings alone.
bool VString::SetFromUniBlock(const UniChar* units, int32_t start, int32_t count,
                              VIntlMgr* intlMgr) {
    const UniChar* src = units && count > 0 ? units + start : nullptr;
    if (!src) count = 0;
    if (IsUnicode()) return ReplaceUnits(src, count);
    return StoreConverted(src, count, kCharSetUnicode, intlMgr, StoreMode::Replace);
}

bool VString::SetFromBlock(const uint8_t* bytes, int32_t start, int32_t count, CharSetCode charSet,
                           VIntlMgr* intlMgr) {
    const uint8_t* src = bytes && count > 0 ? bytes + start : nullptr;
    if (!src) count = 0;
    const CharSetCode own = GetCharSet();
    if (own == kCharSetUnicode) {
        // A Unicode string has to be told which byte set it is given, as its own set says nothing
        // about bytes. The refusal comes before the text is touched.
        if (charSet == kCharSetOwn || charSet == kCharSetUnicode) return false;
        const CharSetCode from = charSet == kCharSetMac    ? kCharSetMac
                                 : charSet == kCharSetUtf8 ? kCharSetUtf8
                                                           : kCharSetAnsi;
        if (!StoreConverted(src, count, from, intlMgr, StoreMode::Replace)) return false;
        SetNull(false, kCurrentElement);
        return true;
    }
    if (charSet == kCharSetOwn || charSet == own) return ReplaceUnits(src, count);
    if (charSet == kCharSetUtf8) {
        VText wide;
        // src already includes start, so the block begins at 0 here.
        if (!wide.SetFromBlock(src, 0, count, kCharSetUtf8, intlMgr)) return false;
        return FromString(wide);
    }
    const CharSetCode other = own == kCharSetMac ? kCharSetAnsi : kCharSetMac;
    if (!StoreConverted(src, count, other, nullptr, StoreMode::Replace)) return false;
    SetNull(false, kCurrentElement);
    return true;
}

bool VString::FromCFString(CFStringRef cf) {
    if (!cf) {
        Clear(kCurrentElement);
        return true;
    }
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, cf);
    if (!copy) return false;
    // Composition joins a letter and its combining mark, such as e and U+0301, into the single
    // unit U+00E9. It is done on a copy because the caller's string must stay as it is.
    CFStringNormalize(copy, kCFStringNormalizationFormC);
    const CFIndex whole = CFStringGetLength(copy);
    const int32_t n = whole > kMaxTextLength ? kMaxTextLength : static_cast<int32_t>(whole);
    bool ok = true;
    // CoreFoundation may have no direct pointer to give. Null is then no error, and the characters
    // are fetched in pieces instead.
    if (const UniChar* units = CFStringGetCharactersPtr(copy)) {
        ok = SetFromUniBlock(units, 0, n, nullptr);
    } else {
        Clear(kCurrentElement);
        UniChar piece[kCFPieceUnits + 1];
        // A text of 600 units is read as 255, 255 and 90. The loop also ends once the string has
        // reached its maximum length.
        for (int32_t at = 0; ok && at < n && GetLength() < fMaxLength; at += kCFPieceUnits) {
            const int32_t count = n - at < kCFPieceUnits ? n - at : kCFPieceUnits;
            // AppendUniPString takes the count from the first unit and the characters after it,
            // which is why the array has one unit more than a piece.
            piece[0] = static_cast<UniChar>(count);
            CFStringGetCharacters(copy, CFRange{at, count}, piece + 1);
            ok = AppendUniPString(piece);
        }
    }
    CFRelease(copy);
    return ok;
}

// The string is made empty and not null before any lookup, so each early return leaves it in that
// state. When a name is given, listId is ignored.
void VString::FromStringResource(VResourceFile* file, int16_t listId, int16_t index,
                                 const VString* name) {
    ClearChars(false);
    SetNull(false, kCurrentElement);
    IStringResources* resources = GetStringResources();
    if (!resources) return;
    const int16_t id = name ? resources->GetStringListId(file, *name) : listId;
    if (id == -1) return;
    resources->GetIndString(file, *this, id, index);
}

// buffer needs maxChars + 1 bytes, the first for the length, and limits above 255 are cut to what
// that byte can state. A Unicode string asked for its own set is written as raw units with the
// length in bytes: a limit of 255 takes 127 units and gives a length of 254.
void VString::ToPString(uint8_t* buffer, int32_t maxChars, CharSetCode charSet) const {
    if (!buffer) return;
    const int32_t max = Clamp(maxChars, 0, kMaxLengthByteChars);
    const CharSetCode own = GetCharSet();
    CharSetCode to = Resolve(charSet, *this);
    if (to != kCharSetMac && to != own) to = kCharSetAnsi;
    int32_t n = 0;
    if (to == own && own == kCharSetUnicode)
        n = WriteRawUnits(buffer + 1, max);
    else if (to == own)
        n = WriteConverted(buffer + 1, max, own, nullptr);
    else
        // The converters get one byte less than the buffer holds.
        n = WriteConverted(buffer + 1, max - 1, to, nullptr);
    buffer[0] = static_cast<uint8_t>(n);
}

void VString::ToUniPString(UniChar* buffer, int32_t maxUnits) const {
    if (!buffer) return;
    const int32_t max = Clamp(maxUnits, 0, kMaxLengthUnitChars);
    const int32_t room = IsUnicode() ? max : max - 1;
    buffer[0] = static_cast<UniChar>(WriteConverted(buffer + 1, room, kCharSetUnicode, nullptr));
}

// size includes the terminator, so a size of 1 yields an empty result. UTF-8 can be asked for
// here, while ToPString turns it into ANSI.
void VString::ToCString(char* buffer, int32_t size, CharSetCode charSet, VIntlMgr* intlMgr) const {
    if (!buffer || size < 1) return;
    const int32_t room = size - 1;
    const CharSetCode own = GetCharSet();
    CharSetCode to = Resolve(charSet, *this);
    if (to != kCharSetMac && to != kCharSetUtf8 && to != own) to = kCharSetAnsi;
    int32_t n = 0;
    if (to == own && own == kCharSetUnicode)
        n = WriteRawUnits(buffer, room);
    else
        n = WriteConverted(buffer, room, to, intlMgr);
    buffer[n] = 0;
}

void VString::ToUniCString(UniChar* buffer, int32_t size) const {
    if (!buffer || size < 1) return;
    const int32_t n = WriteConverted(buffer, size - 1, kCharSetUnicode, nullptr);
    buffer[n] = 0;
}

// offset is a position in buffer, not in the string, and maxUnits is the room from there on. No
// terminator is written. A byte string leaves one unit of the room free, so a caller has to offer
// one more than the converted text takes.
int32_t VString::ToUniBlock(UniChar* buffer, int32_t offset, int32_t maxUnits,
                            VIntlMgr* intlMgr) const {
    if (!buffer || maxUnits <= 0) return 0;
    const int32_t room = IsUnicode() ? maxUnits : maxUnits - 1;
    return WriteConverted(buffer + offset, room, kCharSetUnicode, intlMgr);
}

int32_t VString::ToBlock(void* buffer, int32_t maxBytes, CharSetCode charSet) const {
    if (!buffer || maxBytes <= 0) return 0;
    const CharSetCode own = GetCharSet();
    const CharSetCode to = Resolve(charSet, *this);
    if (to == own && own == kCharSetUnicode) return WriteRawUnits(buffer, maxBytes);
    if (to == own || to == kCharSetMac || to == kCharSetAnsi || to == kCharSetUtf8)
        return WriteConverted(buffer, maxBytes, to, nullptr);
    return 0;
}

// The caller owns the result and releases it. A byte string is first copied to a Unicode text,
// whose own call then takes the first branch.
CFStringRef VString::CreateCFString() const {
    CFStringRef cf = nullptr;
    if (IsUnicode()) {
        ReadLock lock(*this);
        if (lock.Chars())
            cf = CFStringCreateWithCharacters(nullptr, static_cast<const UniChar*>(lock.Chars()),
                                              GetLength());
    } else {
        VText wide;
        if (wide.FromString(*this)) cf = wide.CreateCFString();
    }
    // Reached without a string when there were no characters to read or a step failed. Null is
    // returned only if this creation fails as well.
    if (!cf) cf = CFStringCreateWithCString(nullptr, "", kCFStringEncodingMacRoman);
    return cf;
}

CFMutableStringRef VString::CreateMutableCFString() const {
    CFStringRef cf = CreateCFString();
    if (!cf) return nullptr;
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, cf);
    CFRelease(cf);
    return copy;
}

// Null means that no handle could be made. The outcome of the copy is not passed on, so a caller
// that depends on it calls CopyToHandle itself.
Handle VString::NewHandleCopy(CharSetCode charSet, bool terminator) const {
    Handle handle = gMemoryMgr->NewEmptyHandle();
    if (handle) CopyToHandle(handle, charSet, terminator);
    return handle;
}

bool VString::CopyToHandle(Handle handle, CharSetCode charSet, bool terminator) const {
    if (!handle) return false;
    const CharSetCode to = Resolve(charSet, *this);
    const int64_t length = GetLength();
    // The handle is first made large enough for the longest conversion and cut to size at the end.
    // Three bytes hold the UTF-8 form of one UTF-16 unit, and the constant leaves room for the
    // terminator: 10 units ask for 40 bytes, or 80 as Unicode. The 64-bit product lets the check
    // below see a size that would overflow 32 bits.
    const int64_t size = to == kCharSetUnicode ? 6 * length + 20 : 3 * length + 10;
    if (size > 0x7FFFFFFF) return false;
    if (!gMemoryMgr->SetHandleSize(handle, static_cast<int32_t>(size))) return false;
    int32_t n = 0;
    if (char* chars = gMemoryMgr->LockHandle(handle)) {
        if (to == kCharSetUnicode) {
            auto* units = reinterpret_cast<UniChar*>(chars);
            ToUniCString(units, static_cast<int32_t>(size / 2));
            // The length is found by looking for the terminator, so a zero character inside the
            // text ends the copy there.
            n = 2 * UniStringLength(units);
        } else {
            ToCString(chars, static_cast<int32_t>(size), to, nullptr);
            n = CStringLength(chars);
        }
    }
    gMemoryMgr->UnlockHandle(handle);
    // For abc in ANSI the handle ends at 3 bytes, or 4 with the terminator; in Unicode at 6 or 8.
    const int32_t end = terminator ? n + (to == kCharSetUnicode ? 2 : 1) : n;
    return gMemoryMgr->SetHandleSize(handle, end);
}

int32_t VString::Compare(const VString& other, bool option) const {
    return Order(*this, other, option, true);
}

// Turns the wildcard setting off in the services themselves for this one comparison, then puts
// back the value it found, so that later comparisons see the setting they had before.
int32_t VString::CompareWithIntl(const VString& other, bool option) const {
    IStringServices* services = GetStringServices();
    if (!services) return Order(*this, other, option, false);
    const bool was = services->SetWildcardEnabled(false);
    const int32_t r = Order(*this, other, option, true);
    services->SetWildcardEnabled(was);
    return r;
}

int32_t VString::CompareLiteral(const VString& other, bool option) const {
    return Order(*this, other, option, false);
}

int32_t VString::CompareToCString(const char* bytes, CharSetCode charSet, bool option) const {
    const CharSetCode from = Resolve(charSet, *this) == kCharSetMac ? kCharSetMac : kCharSetAnsi;
    const int32_t n = CStringLength(bytes);
    const auto* src = reinterpret_cast<const uint8_t*>(bytes);
    // 254 bytes still go into the fixed temporary; 255 go into a text.
    if (n > kShortTemporaryLength) {
        VText text;
        text.SetFromBlock(src, 0, n, from, nullptr);
        return Compare(text, option);
    }
    VStr<255> text;
    text.SetFromBlock(src, 0, n, from, nullptr);
    return Compare(text, option);
}

// Strings are compared directly, and the cast relies on the String kind being reported by VString
// objects alone. Other values are compared by their formatted text, within what a VStr<255> holds.
int32_t VString::CompareTo(const VValue* other, bool option, int32_t) const {
    if (other && other->GetValueKind() == VValueKind::String)
        return Compare(*static_cast<const VString*>(other), option);
    VStr<255> text;
    if (other) other->GetFormattedString(&text, nullptr, kCurrentElement);
    return Compare(text, option);
}
