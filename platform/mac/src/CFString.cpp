/*
 * Stores CF strings as UTF-16 units in the low arena and converts them to and from byte encodings.
 * Creation from bytes runs through Decode into a temporary vector, then NewString and SetChars
 * copy the units into the arena; reading back runs through Encode. Incoming references are
 * resolved by LiveString, so a stale or foreign one behaves as no string. Text changes solely
 * through SetChars, and the entry points that change existing text first check that the string is
 * mutable. That check is what lets immutable copies and interned constants share one object.
 */
#include <kzmac/CFString.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../os/posix/TextCodec.h"
#include "CFInternal.h"
#include "UnicodeText.h"

namespace {

using kzplat::cf::Object;
using kzplat::os::Codec;

// chars is null exactly when length is 0, so code that reads through chars must go by length
// first.
struct String : Object {
    UniChar* chars; // in the low arena; null when empty
    CFIndex length;
    bool mutableString;
};

void FinalizeString(Object* obj) {
    KzLowFree(static_cast<String*>(obj)->chars);
}

String* LiveString(CFStringRef ref) {
    return static_cast<String*>(kzplat::cf::Live(ref, kzplat::cf::kStringTypeID));
}

// Replaces the whole text or leaves it untouched. The new block is filled before the old one is
// freed, so a failed allocation loses nothing and units may even point into the string's own text.
bool SetChars(String* s, const UniChar* units, size_t count) {
    UniChar* fresh = nullptr;
    if (count > 0) {
        fresh = static_cast<UniChar*>(KzLowAlloc(count * sizeof(UniChar)));
        if (!fresh) return false;
        std::memcpy(fresh, units, count * sizeof(UniChar));
    }
    KzLowFree(s->chars);
    s->chars = fresh;
    s->length = static_cast<CFIndex>(count);
    return true;
}

// Returns a string with one reference, owned by the caller. If the text cannot be stored, the
// release disposes of the object, whose chars is still null at that point.
String* NewString(const UniChar* units, size_t count, bool mutableString) {
    String* s = kzplat::cf::Make<String>(kzplat::cf::kStringTypeID, FinalizeString);
    if (!s) return nullptr;
    s->mutableString = mutableString;
    if (!SetChars(s, units, count)) {
        CFRelease(reinterpret_cast<CFTypeRef>(static_cast<Object*>(s)));
        return nullptr;
    }
    return s;
}

// A reference is the address of the Object base, the same pointer that Make registers.
CFStringRef Ref(String* s) {
    return reinterpret_cast<CFStringRef>(static_cast<Object*>(s));
}

// Returns false, with codec unset, for the UTF-16 forms and for encodings not listed; callers then
// fail without converting.
bool ByteCodec(CFStringEncoding encoding, Codec& codec) {
    switch (encoding) {
    case kCFStringEncodingMacRoman:
        codec = Codec::MacRoman;
        return true;
    case kCFStringEncodingWindowsLatin1:
        codec = Codec::WindowsLatin1;
        return true;
    case kCFStringEncodingISOLatin1:
        codec = Codec::IsoLatin1;
        return true;
    case kCFStringEncodingASCII:
        codec = Codec::Ascii;
        return true;
    case kCFStringEncodingUTF8:
        codec = Codec::Utf8;
        return true;
    default:
        return false;
    }
}

bool IsUtf16(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF16BE ||
           encoding == kCFStringEncodingUTF16LE;
}

// UTF-16 bytes in the given order; lone surrogates are kept, as CF keeps them.
void UnitsFromBytes(const uint8_t* b, size_t count, bool bigEndian, std::vector<uint16_t>& out) {
    // Halving would silently drop an odd last byte, so Decode refuses odd counts before it calls
    // this.
    out.resize(count / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = bigEndian ? LoadU16BE(b + 2 * i) : LoadU16LE(b + 2 * i);
}

// Turns bytes into UTF-16 units. The external flag makes a leading byte order mark count as a mark
// and not as text, for plain Unicode and UTF-8; with the explicit BE and LE encodings such a mark
// stays in the text as a unit.
bool Decode(const uint8_t* bytes, size_t count, CFStringEncoding encoding, bool external,
            std::vector<uint16_t>& out) {
    if (IsUtf16(encoding)) {
        if (count % 2 != 0) return false;
        // Plain Unicode that is not external is taken as UniChar values in memory, hence in the
        // machine's own order.
        bool big =
            encoding == kCFStringEncodingUTF16BE ||
            (encoding == kCFStringEncodingUnicode && std::endian::native == std::endian::big);
        if (encoding == kCFStringEncodingUnicode && external) {
            // The external form says its order with a mark; without one it is big-endian.
            big = true;
            if (count >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) ||
                               (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
                // The test above leaves two possible pairs, so the first byte decides. FE FF 00 41
                // and FF FE 41 00 both become the single unit 0x0041.
                big = bytes[0] == 0xFE;
                bytes += 2;
                count -= 2;
            }
        }
        UnitsFromBytes(bytes, count, big, out);
        return true;
    }
    Codec codec;
    if (!ByteCodec(encoding, codec)) return false;
    if (encoding == kCFStringEncodingUTF8 && external && count >= 3 && bytes[0] == 0xEF &&
        bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        count -= 3;
    }
    return kzplat::os::DecodeToUtf16(codec, bytes, count, out);
}

// Writes no byte order mark. Plain Unicode comes out in the machine's order, which Decode reads
// back when external is false.
bool Encode(const String* s, CFStringEncoding encoding, std::vector<uint8_t>& out) {
    const size_t n = static_cast<size_t>(s->length);
    if (IsUtf16(encoding)) {
        const bool big =
            encoding == kCFStringEncodingUTF16BE ||
            (encoding == kCFStringEncodingUnicode && std::endian::native == std::endian::big);
        out.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
            if (big)
                Store16BE(out.data() + 2 * i, s->chars[i]);
            else
                Store16LE(out.data() + 2 * i, s->chars[i]);
        }
        return true;
    }
    Codec codec;
    if (!ByteCodec(encoding, codec)) return false;
    return kzplat::os::EncodeFromUtf16(codec, s->chars, n, out);
}

CFStringRef CreateFromBytes(const uint8_t* bytes, size_t count, CFStringEncoding encoding,
                            bool external) {
    std::vector<uint16_t> units;
    if (!Decode(bytes, count, encoding, external, units)) return nullptr;
    String* s = NewString(units.data(), units.size(), false);
    return s ? Ref(s) : nullptr;
}

} // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) {
    return kzplat::cf::kStringTypeID;
}

CFStringEncoding CFStringGetSystemEncoding(void) {
    return kCFStringEncodingMacRoman;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (numChars > 0 && !chars)) return nullptr;
    String* s = NewString(chars, static_cast<size_t>(numChars), false);
    return s ? Ref(s) : nullptr;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding encoding) {
    if (!pStr) return nullptr;
    // The first byte is the length, 0 to 255, and the text follows without a terminator.
    return CreateFromBytes(pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    // UTF-16 text holds zero bytes, as in 00 41 for A, so strlen could not find its end.
    if (!cStr || IsUtf16(encoding)) return nullptr;
    return CreateFromBytes(reinterpret_cast<const uint8_t*>(cStr), std::strlen(cStr), encoding,
                           false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const uint8_t* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
    if (numBytes < 0 || (numBytes > 0 && !bytes)) return nullptr;
    return CreateFromBytes(bytes, static_cast<size_t>(numBytes), encoding,
                           isExternalRepresentation != 0);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
    String* src = LiveString(theString);
    if (!src) return nullptr;
    // An immutable text cannot change, so the copy is the same object with one more reference. The
    // caller owes one release either way.
    if (!src->mutableString) return static_cast<CFStringRef>(CFRetain(theString));
    String* s = NewString(src->chars, static_cast<size_t>(src->length), false);
    return s ? Ref(s) : nullptr;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength) {
    // Just the sign of maxLength is checked; the number is not stored and sets no limit on later
    // changes.
    if (maxLength < 0) return nullptr;
    String* s = NewString(nullptr, 0, true);
    return s ? const_cast<CFMutableStringRef>(Ref(s)) : nullptr;
}

// A maxLength of 0 means no limit. With a limit of 3, a text of 4 units gives null and not a
// shortened copy.
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength,
                                             CFStringRef theString) {
    String* src = LiveString(theString);
    // A positive maximum the text already exceeds cannot be honoured.
    if (!src || maxLength < 0 || (maxLength > 0 && src->length > maxLength)) return nullptr;
    String* s = NewString(src->chars, static_cast<size_t>(src->length), true);
    return s ? const_cast<CFMutableStringRef>(Ref(s)) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    String* s = LiveString(theString);
    return s ? s->length : 0;
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
    String* s = LiveString(theString);
    // Comparing with the units left after location avoids a sum that could overflow: in a text of
    // 5, location 3 leaves 2, so length 3 is refused. A refused range leaves the buffer untouched.
    if (!s || !buffer || range.location < 0 || range.length <= 0 || range.location > s->length ||
        range.length > s->length - range.location)
        return;
    std::memcpy(buffer, s->chars + range.location,
                static_cast<size_t>(range.length) * sizeof(UniChar));
}

// Points straight into the string's storage: the pointer dies when the text is replaced or the
// string is finalized. It is null for an empty string too, so null does not prove a dead
// reference.
const UniChar* CFStringGetCharactersPtr(CFStringRef theString) {
    String* s = LiveString(theString);
    return s ? s->chars : nullptr;
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) {
    if (!buffer || bufferSize < 1) return false;
    // Cleared first, so a later failure leaves an empty string in the buffer and not old contents.
    buffer[0] = 0;
    String* s = LiveString(theString);
    std::vector<uint8_t> bytes;
    if (!s || !Encode(s, encoding, bytes)) return false;
    // One byte goes to the length, which can count to 255 at most: a buffer of 10 has room for 9
    // bytes, one of 300 for 255. Text that does not fit is refused, never cut.
    const size_t room = static_cast<size_t>(bufferSize > 256 ? 256 : bufferSize) - 1;
    if (bytes.size() > room) return false;
    if (!bytes.empty()) std::memcpy(buffer + 1, bytes.data(), bytes.size());
    buffer[0] = static_cast<unsigned char>(bytes.size());
    return true;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    if (!buffer || bufferSize < 1) return false;
    buffer[0] = 0;
    String* s = LiveString(theString);
    std::vector<uint8_t> bytes;
    if (!s || IsUtf16(encoding) || !Encode(s, encoding, bytes)) return false;
    // The terminator needs its own byte, so abc takes a buffer of at least 4.
    if (bytes.size() + 1 > static_cast<size_t>(bufferSize)) return false;
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    return true;
}

void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm) {
    String* s = LiveString(theString);
    if (!s || !s->mutableString || theForm < kCFStringNormalizationFormD ||
        theForm > kCFStringNormalizationFormKC)
        return;
    // Indexed directly by theForm, so the order must follow the CF constants, which count from 0
    // as D, KD, C, KC. The range check above keeps the index inside the table.
    static const kzplat::unicode::Form kForms[] = {
        kzplat::unicode::Form::D, kzplat::unicode::Form::KD, kzplat::unicode::Form::C,
        kzplat::unicode::Form::KC};
    std::vector<uint16_t> out;
    // On failure the text stays as it was.
    if (kzplat::unicode::Normalize(kForms[theForm], s->chars, static_cast<size_t>(s->length), out))
        SetChars(s, out.data(), out.size());
}

// A null or dead reference compares as empty text, so two of them are equal. The units are copied
// first because normalization may replace them.
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
    String* a = LiveString(theString1);
    String* b = LiveString(theString2);
    std::vector<uint16_t> ua, ub;
    if (a) ua.assign(a->chars, a->chars + a->length);
    if (b) ub.assign(b->chars, b->chars + b->length);
    // Decomposing lets U+00E9 equal e followed by U+0301. The results are used only when both
    // succeed, since comparing a decomposed text with an untouched one would find false
    // differences.
    if (compareOptions & kCFCompareNonliteral) {
        std::vector<uint16_t> da, db;
        if (kzplat::unicode::Normalize(kzplat::unicode::Form::D, ua.data(), ua.size(), da) &&
            kzplat::unicode::Normalize(kzplat::unicode::Form::D, ub.data(), ub.size(), db)) {
            ua.swap(da);
            ub.swap(db);
        }
    }
    if (compareOptions & kCFCompareCaseInsensitive)
        return kzplat::unicode::CompareFolded(ua.data(), ua.size(), ub.data(), ub.size());
    // The order is by UTF-16 unit, not by code point: U+1F600 starts with 0xD83D and so sorts
    // before U+FF5E.
    const size_t n = ua.size() < ub.size() ? ua.size() : ub.size();
    for (size_t i = 0; i < n; ++i)
        if (ua[i] != ub[i]) return ua[i] < ub[i] ? kCFCompareLessThan : kCFCompareGreaterThan;
    // With the shared part equal, the shorter text comes first: ab is less than abc.
    if (ua.size() == ub.size()) return kCFCompareEqualTo;
    return ua.size() < ub.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

// Equal literals give the same object, and the table keeps the reference, so callers own none.
// Text that does not decode gives null and is not remembered, so a later call tries again.
CFStringRef __CFStringMakeConstantString(const char* cStr) {
    static std::map<std::string, CFStringRef> interned;
    if (!cStr) return nullptr;
    auto found = interned.find(cStr);
    if (found != interned.end()) return found->second;
    std::vector<uint16_t> units;
    if (!kzplat::os::DecodeToUtf16(Codec::Utf8, reinterpret_cast<const uint8_t*>(cStr),
                                   std::strlen(cStr), units))
        return nullptr;
    String* s = NewString(units.data(), units.size(), false);
    if (!s) return nullptr;
    s->constant = true;
    interned.emplace(cStr, Ref(s));
    return Ref(s);
}

} // extern "C"

namespace kzplat::cf {

bool ReplaceCharacters(CFMutableStringRef theString, const UniChar* units, size_t count) {
    String* s = LiveString(theString);
    // Immutable strings may be shared through CFStringCreateCopy or the table of constants;
    // changing one would change it for every holder.
    if (!s || !s->mutableString) return false;
    return SetChars(s, units, count);
}

} // namespace kzplat::cf
