/*
 * Stores characters in a string, converting them when they come in another character set. Copies
 * and appends of whole strings go through StoreFrom, which holds the source's buffer in place,
 * then StoreConverted, which picks a conversion and ends in AppendUnits or ReplaceUnits. Those two
 * clip to the maximum length, resize through SetLength and copy between LockBuffer and
 * UnlockBuffer, leaving the storage itself to the subclasses. The null flag is kept apart from the
 * characters: the setters clear it after storing, while the appends leave it alone.
 */
#include "toolbox/core/VString.h"

#include <cstring>

#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/StringScratch.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStringServices.h"

namespace {

// A private copy of characters that would otherwise move or be overwritten while the string
// that holds them grows.
class ScratchCopy {
public:
    ScratchCopy() = default;
    ~ScratchCopy() {
        if (fBlock) gMemoryMgr->DisposePtr(fBlock);
    }
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;

    // Null means no memory was available, and callers then give up before changing the string. The
    // block lives as long as this object, so call it once per object; a second call would lose the
    // first block.
    const char* Take(const void* data, size_t bytes) {
        fBlock = gMemoryMgr->NewPtr(static_cast<int32_t>(bytes));
        if (fBlock) std::memcpy(fBlock, data, bytes);
        return fBlock;
    }

private:
    char* fBlock = nullptr;
};

// Both ranges are half-open, so 100..104 and 104..108 do not overlap. Addresses are compared as
// integers because ordering pointers into unrelated blocks has no dependable result.
bool Overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes) {
    auto a0 = reinterpret_cast<uintptr_t>(a);
    auto b0 = reinterpret_cast<uintptr_t>(b);
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

// Units before the first 0 unit among the first count.
int32_t CountToZero(const void* units, int32_t count, int32_t unitSize) {
    if (!units) return 0;
    int32_t n = 0;
    if (unitSize == 2) {
        const auto* p = static_cast<const UniChar*>(units);
        while (n < count && p[n] != 0)
            ++n;
    } else {
        const auto* p = static_cast<const uint8_t*>(units);
        while (n < count && p[n] != 0)
            ++n;
    }
    return n;
}

} // namespace

VString::VString(int32_t maxLength) : fMaxLength(maxLength < 0 ? 0 : maxLength) {}

// The copy starts with a null manager, so its destructor won't release a reference it never took.
// The characters are not copied here either.
VString::VString(const VString& other) : VValueSingle(other), fMaxLength(other.fMaxLength) {}

VString::~VString() {
    if (fIntlMgr) fIntlMgr->Release();
}

bool VString::IsComparable() const {
    return true;
}

void VString::SetNull(bool flag, int32_t index) {
    // A null string holds no characters. Clearing the flag leaves them alone, which lets the
    // setters store first and call SetNull(false) afterwards.
    if (flag) ClearChars(true);
    VValueSingle::SetNull(flag, index);
}

void VString::Clear(int32_t index) {
    ClearChars(true);
    SetNull(false, index);
}

VValueKind VString::GetValueKind() const {
    return VValueKind::String;
}

bool VString::IsUnicode() const {
    return false;
}
bool VString::IsAnsi() const {
    return false;
}
bool VString::IsMac() const {
    return false;
}
bool VString::IsText() const {
    return false;
}
bool VString::Slot54() {
    return true;
}

void VString::SetIntlMgrRef(IRefCountable* intlMgr) {
    AssignCountedReference(&fIntlMgr, intlMgr);
}

bool VString::AppendUnits(const void* units, int32_t count) {
    if (!units || count <= 0) return true;
    const int32_t length = GetLength();
    // With a maximum of 10 and a length of 8 the room is 2, so five one-unit characters are cut to
    // two. Clipping to nothing still counts as success.
    const int32_t added = ClipCount(units, count, fMaxLength - length);
    if (added <= 0) return true;
    const size_t unitSize = static_cast<size_t>(GetCharSize());
    const size_t bytes = static_cast<size_t>(added) * unitSize;
    const char* source = static_cast<const char*>(units);
    ScratchCopy scratch;
    const void* own = PeekChars();
    // The string may be appending part of itself, and SetLength can move its block and leave
    // source dangling. The extra unit covers the terminator, which growing would overwrite.
    if (own && Overlaps(source, bytes, own, (static_cast<size_t>(length) + 1) * unitSize)) {
        source = scratch.Take(source, bytes);
        if (!source) return false;
    }
    if (!SetLength(length + added)) return false;
    char* chars = static_cast<char*>(LockBuffer());
    if (chars) std::memmove(chars + static_cast<size_t>(length) * unitSize, source, bytes);
    UnlockBuffer();
    return true;
}

bool VString::ReplaceUnits(const void* units, int32_t count) {
    // A null or empty source keeps 0 units, and SetLength(0) then empties the string.
    const int32_t kept = units && count > 0 ? ClipCount(units, count, fMaxLength) : 0;
    const size_t unitSize = static_cast<size_t>(GetCharSize());
    const size_t bytes = static_cast<size_t>(kept) * unitSize;
    const char* source = static_cast<const char*>(units);
    ScratchCopy scratch;
    const void* own = PeekChars();
    if (kept > 0 && own &&
        Overlaps(source, bytes, own, (static_cast<size_t>(GetLength()) + 1) * unitSize)) {
        // Taken before SetLength, since shortening the string to a piece of its own text can also
        // disturb the units still to be copied.
        source = scratch.Take(source, bytes);
        if (!source) return false;
    }
    if (!SetLength(kept)) return false;
    if (kept > 0) {
        char* chars = static_cast<char*>(LockBuffer());
        if (chars) std::memmove(chars, source, bytes);
        UnlockBuffer();
    }
    return true;
}

CharSetCode VString::ByteSourceSet(CharSetCode charSet, bool utf8) const {
    // A UTF-16 string has no byte set of its own, so bytes given without a set are read as Mac
    // text.
    if (charSet == kCharSetOwn) return IsUnicode() ? kCharSetMac : GetCharSet();
    if (charSet == kCharSetMac) return kCharSetMac;
    if (utf8 && charSet == kCharSetUtf8) return kCharSetUtf8;
    return kCharSetAnsi;
}

const VIntlMgr* VString::OwnIntlMgr() const {
    IStringServices* services = GetStringServices();
    return services && fIntlMgr ? services->IntlMgrOf(fIntlMgr) : nullptr;
}

// Conversion runs completely into scratch memory before the string is touched, which is why a
// failed one leaves it unchanged. Units already in the string's own set skip both the scratch
// block and the string services.
bool VString::StoreConverted(const void* units, int32_t count, CharSetCode from,
                             const VIntlMgr* intlMgr, StoreMode mode) {
    if (!units || count < 0) count = 0;
    const CharSetCode own = GetCharSet();
    if (from == own) {
        return mode == StoreMode::Append ? AppendUnits(units, count) : ReplaceUnits(units, count);
    }
    IStringServices* services = GetStringServices();
    if (!services) return false;
    const auto* bytes = static_cast<const uint8_t*>(units);
    if (own == kCharSetUnicode) {
        if (from != kCharSetMac && from != kCharSetAnsi && from != kCharSetUtf8) return false;
        BytesToUnicodeScratch scratch(static_cast<int64_t>(count) + kScratchSlack);
        if (!scratch.Data()) return false;
        int32_t produced = 0;
        if (from == kCharSetUtf8) {
            int32_t used = 0;
            if (!services->Utf8ToUnicode(bytes, count, &used, scratch.Data(), scratch.Count(),
                                         &produced))
                return false;
        } else {
            UniChar* dst = scratch.Data();
            if (!services->BytesToUnicode(intlMgr, from == kCharSetAnsi, bytes, dst, scratch.End(),
                                          count))
                return false;
            // The converter advances dst past what it wrote, so the distance from the start is the
            // number of units produced.
            produced = static_cast<int32_t>(dst - scratch.Data());
        }
        return mode == StoreMode::Append ? AppendUnits(scratch.Data(), produced)
                                         : ReplaceUnits(scratch.Data(), produced);
    }
    if (from == kCharSetUtf8) {
        // UTF-8 reaches the byte sets through UTF-16.
        BytesToUnicodeScratch wide(static_cast<int64_t>(count) + kScratchSlack);
        if (!wide.Data()) return false;
        int32_t used = 0;
        int32_t produced = 0;
        if (!services->Utf8ToUnicode(bytes, count, &used, wide.Data(), wide.Count(), &produced))
            return false;
        // Recurses only once: the string's own set is a byte set here, so the inner call takes the
        // UTF-16 branch below.
        return StoreConverted(wide.Data(), produced, kCharSetUnicode, intlMgr, mode);
    }
    if (from == kCharSetUnicode) {
        // One UTF-16 unit may become two bytes, so 100 units get 200 bytes plus the slack. The sum
        // is done in 64 bits because doubling a large count would overflow int32_t.
        UnicodeToBytesScratch scratch(2 * static_cast<int64_t>(count) + kScratchSlack);
        if (!scratch.Data()) return false;
        const auto* src = static_cast<const UniChar*>(units);
        uint8_t* dst = scratch.Data();
        if (!services->UnicodeToBytes(intlMgr, own == kCharSetAnsi, src, dst, scratch.End(), count))
            return false;
        const auto produced = static_cast<int32_t>(dst - scratch.Data());
        return mode == StoreMode::Append ? AppendUnits(scratch.Data(), produced)
                                         : ReplaceUnits(scratch.Data(), produced);
    }
    if (from != kCharSetMac && from != kCharSetAnsi) return false;
    BytesToBytesScratch scratch(static_cast<int64_t>(count) + kScratchSlack);
    if (!scratch.Data()) return false;
    uint8_t* dst = scratch.Data();
    if (!services->ConvertByteSets(own == kCharSetMac, bytes, dst, scratch.End(), count))
        return false;
    const auto produced = static_cast<int32_t>(dst - scratch.Data());
    return mode == StoreMode::Append ? AppendUnits(scratch.Data(), produced)
                                     : ReplaceUnits(scratch.Data(), produced);
}

bool VString::StoreFrom(const VString& source, bool replace) {
    const bool self = &source == this;
    // Locking keeps the source's characters in place while this string grows; it changes
    // nothing that the source shows.
    auto& locked = const_cast<VString&>(source);
    // Locks do not nest, and AppendUnits locks this same string again, so a string appended to
    // itself is only peeked at. Its characters are protected by the scratch copy there: "AB"
    // appended to itself gives "ABAB".
    const void* units = self ? PeekChars() : locked.LockBuffer();
    const int32_t count = CountToZero(units, source.GetLength(), source.GetCharSize());
    const StoreMode mode = replace ? StoreMode::Replace : StoreMode::Append;
    // Bytes become UTF-16 through this string's manager, UTF-16 becomes bytes through the
    // default one.
    const VIntlMgr* intlMgr = GetCharSet() == kCharSetUnicode ? OwnIntlMgr() : nullptr;
    const bool ok = StoreConverted(units, count, source.GetCharSet(), intlMgr, mode);
    if (!self) locked.UnlockBuffer();
    return ok;
}

bool VString::FromString(const VString& source) {
    if (&source == this) return true;
    if (source.IsNull(kCurrentElement)) {
        SetNull(true, kCurrentElement);
        return true;
    }
    // On failure the null flag is left as it was, along with the characters.
    if (!StoreFrom(source, true)) return false;
    SetNull(false, kCurrentElement);
    return true;
}

bool VString::AppendString(const VString& source) {
    return StoreFrom(source, false);
}

bool VString::SetToCharacter(uint8_t byte, CharSetCode charSet) {
    // The old character is dropped before the new one is stored, so unlike FromString a failed
    // append leaves the string empty and not null.
    ClearChars(false);
    const bool ok = AppendChar(byte, charSet);
    SetNull(false, kCurrentElement);
    return ok;
}

// Works like SetToCharacter, failure included, but takes a UTF-16 unit and so needs no character
// set.
bool VString::FromUniChar(UniChar unit) {
    ClearChars(false);
    const bool ok = AppendUniChar(unit);
    SetNull(false, kCurrentElement);
    return ok;
}
