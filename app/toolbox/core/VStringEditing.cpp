// The strings' editing and search: sub-strings, insertion, replacement, deletion, finding,
// case changes and replacing every occurrence.
#include <cstring>

#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/StringScratch.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VUniString.h"

namespace {

// Longest text that a temporary of the fixed kinds takes.
constexpr int32_t kShortTemporaryUnits = 255;
// Longest byte string whose UTF-16 scratch for a case change stays on the stack.
constexpr int32_t kStackCaseChars = 31;

// A new empty string of the set, fixed when units fit, else a text; null when memory runs out.
VString* NewTemporary(CharSetCode charSet, int64_t units) {
    // 255 units go into a fixed string, 256 into a text. The caller owns the object and deletes
    // it. Sets other than Mac and ANSI give a Unicode string.
    const bool shortText = units <= kShortTemporaryUnits;
    switch (charSet) {
    case kCharSetMac:
        return shortText ? static_cast<VString*>(new VMacStr<kShortTemporaryUnits>)
                         : static_cast<VString*>(new VMacText);
    case kCharSetAnsi:
        return shortText ? static_cast<VString*>(new VAnsiStr<kShortTemporaryUnits>)
                         : static_cast<VString*>(new VAnsiText);
    default:
        return shortText ? static_cast<VString*>(new VStr<kShortTemporaryUnits>)
                         : static_cast<VString*>(new VText);
    }
}

// Both ranges are half-open, so blocks that merely touch do not count: 100 to 110 and 110 to 120
// do not overlap.
bool Overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes) {
    const auto a0 = reinterpret_cast<uintptr_t>(a);
    const auto b0 = reinterpret_cast<uintptr_t>(b);
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

// Another string's characters in a given set, held still and apart from the storage of the
// string they go into. A null string has none.
class UnitsInSet {
public:
    // Ends with no units for a null source, with the source locked in place when it has the
    // target's set and separate storage, or with a temporary copy. The copy also serves a string
    // inserted into itself, whose characters Splice would move before reading them.
    UnitsInSet(const VString& target, const VString& source) {
        if (source.IsNull(kCurrentElement)) return;
        if (&source != &target && source.GetCharSet() == target.GetCharSet()) {
            fLocked = &const_cast<VString&>(source);
            fUnits = fLocked->LockBuffer();
            fCount = source.GetLength();
            if (!Shares(target)) return;
            fLocked->UnlockBuffer();
            fLocked = nullptr;
        }
        // A conversion may take two byte units for one UTF-16 unit.
        const int64_t room = source.GetCharSet() == target.GetCharSet()
                                 ? source.GetLength()
                                 : 2 * static_cast<int64_t>(source.GetLength());
        // The room picks the kind of temporary: 130 units in another set count as 260 and get a
        // text, although 130 alone would fit the fixed kind.
        fTemporary = NewTemporary(target.GetCharSet(), room);
        if (!fTemporary || !fTemporary->FromString(source)) {
            fOk = false;
            fCount = 0;
            fUnits = nullptr;
            return;
        }
        fUnits = fTemporary->LockBuffer();
        fCount = fTemporary->GetLength();
    }
    ~UnitsInSet() {
        if (fLocked) fLocked->UnlockBuffer();
        if (fTemporary) {
            fTemporary->UnlockBuffer();
            delete fTemporary;
        }
    }
    UnitsInSet(const UnitsInSet&) = delete;
    UnitsInSet& operator=(const UnitsInSet&) = delete;

    // Tells a failed copy from a source without characters. Both have a Count of 0, but the second
    // is a valid insertion of nothing.
    bool Ok() const { return fOk; }
    const void* Units() const { return fUnits; }
    int32_t Count() const { return fUnits ? fCount : 0; }

private:
    // Whether the source's characters lie in the target's storage (clones of a caller-buffer
    // string share theirs).
    bool Shares(const VString& target) const {
        const void* own = const_cast<VString&>(target).LockBuffer();
        const_cast<VString&>(target).UnlockBuffer();
        if (!own || !fUnits) return false;
        const auto unit = static_cast<size_t>(target.GetCharSize());
        // A text is taken at its present length, a fixed string at its full capacity, because an
        // edit may write anywhere up to there.
        const int64_t ownUnits =
            target.IsText() ? target.GetLength() + 1 : target.GetMaxLength() + 1;
        return Overlaps(fUnits, (static_cast<size_t>(fCount) + 1) * unit, own,
                        static_cast<size_t>(ownUnits) * unit);
    }

    // Owned here and deleted by the destructor, while fLocked belongs to the caller. Once the
    // constructor is done, at most one of the two is set.
    VString* fTemporary = nullptr;
    VString* fLocked = nullptr;
    const void* fUnits = nullptr;
    int32_t fCount = 0;
    bool fOk = true;
};

// A string seen as UTF-16: the string itself, or a converted copy.
class UnicodeView {
public:
    // A Unicode string is used directly, so it must outlive the view, and edits to it show
    // through. A null string becomes a new temporary that nothing is put into, so a search treats
    // it as text without characters.
    explicit UnicodeView(const VString& s) {
        if (s.IsUnicode() && !s.IsNull(kCurrentElement)) {
            fString = &s;
            return;
        }
        fTemporary = NewTemporary(kCharSetUnicode, s.GetLength());
        if (!fTemporary) return;
        if (!s.IsNull(kCurrentElement) && !fTemporary->FromString(s)) return;
        fString = fTemporary;
    }
    ~UnicodeView() { delete fTemporary; }
    UnicodeView(const UnicodeView&) = delete;
    UnicodeView& operator=(const UnicodeView&) = delete;

    // Null when the copy could not be made.
    const VString* Get() const { return fString; }

private:
    VString* fTemporary = nullptr;
    const VString* fString = nullptr;
};

// Keeps a string's characters in place while they are read.
class HeldChars {
public:
    explicit HeldChars(const VString& s) : fString(const_cast<VString&>(s)) {
        fChars = fString.LockBuffer();
    }
    ~HeldChars() { fString.UnlockBuffer(); }
    HeldChars(const HeldChars&) = delete;
    HeldChars& operator=(const HeldChars&) = delete;

    const void* Get() const { return fChars; }

private:
    VString& fString;
    const void* fChars;
};

// The first position a from start, and not past last, where the pattern's length of units of
// text compares equal to pattern; 0 when there is none. Patterns of any length match.
int32_t FindUnits(const UniChar* text, int32_t length, const VString& pattern, int32_t start,
                  int32_t last, bool option) {
    const int32_t m = pattern.GetLength();
    if (start < 1) start = 1;
    // The last place where the whole pattern still fits: 10 units of text and a pattern of 3 give
    // 8.
    if (last > length - m + 1) last = length - m + 1;
    if (start > length || start > last) return 0;
    VString* candidate = NewTemporary(kCharSetUnicode, m);
    if (!candidate) return 0;
    int32_t found = 0;
    for (int32_t a = start; a <= last; ++a) {
        // Each window is copied into the one candidate so that Compare can judge it by the option
        // and the wildcard rules, which a test of raw units would ignore. The price is a copy of m
        // units per position.
        if (!candidate->SetFromUniBlock(text, a - 1, m, nullptr)) break;
        if (candidate->Compare(pattern, option) == 0) {
            found = a;
            break;
        }
    }
    delete candidate;
    return found;
}

// Walks byte text by characters, counting the UTF-16 units each converts to, so that
// positions in the text and in its UTF-16 copy can be matched.
class ByteUnitMap {
public:
    // The map keeps the pointers it is given, so the text must stay locked while the map is used.
    // Equal counts of bytes and units are taken to mean one unit per byte, which spares the walk.
    ByteUnitMap(const IRefCountable* intlMgr, bool ansi, const uint8_t* chars, int32_t length,
                int32_t units)
        : fIntlMgr(intlMgr), fAnsi(ansi), fChars(chars), fLength(length),
          fIdentity(units == length) {}

    // Units before the byte offset, which is on a character boundary.
    int32_t UnitsBefore(int32_t byteOffset) const {
        if (fIdentity) return byteOffset;
        int32_t bytes = 0;
        int32_t units = 0;
        while (bytes < byteOffset && bytes < fLength)
            units += UnitsOfCharAt(bytes, &bytes);
        return units;
    }
    // The byte offset of the character that holds the unit offset (the text's length past its
    // last unit).
    int32_t BytesBefore(int32_t unitOffset) const {
        if (fIdentity) return unitOffset;
        int32_t bytes = 0;
        int32_t units = 0;
        while (bytes < fLength) {
            int32_t next = bytes;
            const int32_t n = UnitsOfCharAt(bytes, &next);
            // The character that would pass unitOffset is the one that holds it, so the walk stops
            // at its first byte. In a text of a, a two-byte character worth one unit and b, unit
            // offset 1 gives byte 1 and unit offset 2 gives byte 3.
            if (units + n > unitOffset) break;
            units += n;
            bytes = next;
        }
        return bytes;
    }

private:
    // One byte of room cannot take a two-byte character, so a clip result of 0 identifies one.
    // next moves on by the width even when the character gives no units, which keeps both walks
    // from standing still.
    int32_t UnitsOfCharAt(int32_t offset, int32_t* next) const {
        const int32_t width =
            ClipByteTextToCharBoundary(fIntlMgr, fChars + offset, fLength - offset, 1) == 0 ? 2 : 1;
        *next = offset + width;
        IStringServices* services = GetStringServices();
        if (!services) return width;
        const uint8_t* src = fChars + offset;
        UniChar out[4];
        UniChar* dst = out;
        services->BytesToUnicode(nullptr, fAnsi, src, dst, out + 4, width);
        return static_cast<int32_t>(dst - out);
    }

    const IRefCountable* fIntlMgr;
    bool fAnsi;
    const uint8_t* fChars;
    int32_t fLength;
    bool fIdentity;
};

} // namespace

// Moves an offset inside a two-byte character to its first byte, or past its second when up is
// set. With a two-byte character after one single byte, offset 2 becomes 1 or 3. Offsets outside
// the string go to the nearer end, and those in a Unicode string stay as they are.
int32_t VString::AlignToChar(int32_t offset, bool up) const {
    const int32_t length = GetLength();
    if (offset <= 0) return 0;
    if (offset >= length) return length;
    if (GetCharSize() != 1) return offset;
    const int32_t start = ClipCount(PeekChars(), length, offset);
    return up && start < offset ? offset + 1 : start;
}

// Does the work of insertion, replacement and deletion: at the zero-based offset, removed units
// give way to count new ones. The offsets must already be on character boundaries, and units must
// lie outside this string's storage, since the string may be resized and its tail moved before
// they are read. With clip an overlong result is cut; without it, it is refused before anything
// changes.
bool VString::Splice(int32_t offset, int32_t removed, const void* units, int32_t count, bool clip,
                     int32_t* stored) {
    if (stored) *stored = 0;
    const int32_t length = GetLength();
    if (offset < 0 || removed < 0 || offset > length || removed > length - offset) return false;
    if (!units || count < 0) count = 0;
    const auto unit = static_cast<size_t>(GetCharSize());
    const int32_t tailStart = offset + removed;
    const int32_t tail = length - tailStart;
    int32_t added = count;
    int32_t kept = tail;
    if (clip) {
        // The new units have first call on the room, and the old tail takes what is left. With a
        // maximum of 10, inserting 4 one-unit characters at offset 4 into 9 stores all 4 and keeps
        // 2 of the 5 that followed.
        added = count > 0 ? ClipCount(units, count, fMaxLength - offset) : 0;
        const auto* own = static_cast<const char*>(PeekChars());
        kept = tail > 0 && own ? ClipCount(own + static_cast<size_t>(tailStart) * unit, tail,
                                           fMaxLength - offset - added)
                               : 0;
    } else if (static_cast<int64_t>(offset) + count + tail > fMaxLength) {
        return false;
    }
    const int32_t newLength = offset + added + kept;
    // Growing has to come before the move, which needs the room. Shrinking has to wait until the
    // tail has been moved down, or its end would be cut off.
    if (newLength > length && !SetLength(newLength)) return false;
    // Locked, a handle shrinks in place, so the length change below cannot fail.
    char* chars = static_cast<char*>(LockBuffer());
    // Having no storage is acceptable only when nothing is left to store.
    if (!chars) {
        UnlockBuffer();
        return newLength == 0 && SetLength(0);
    }
    // The tail goes first, since the new units may land where it still lies. Its old and new
    // places can overlap, which calls for memmove.
    std::memmove(chars + static_cast<size_t>(offset + added) * unit,
                 chars + static_cast<size_t>(tailStart) * unit, static_cast<size_t>(kept) * unit);
    if (added > 0) std::memcpy(chars + static_cast<size_t>(offset) * unit, units, added * unit);
    const bool ok = newLength > length || SetLength(newLength);
    UnlockBuffer();
    if (stored) *stored = added;
    return ok;
}

// Positions count from 1. A position past the end clears the string and is a success. Both ends
// are widened to whole characters, so a byte string may keep a byte more at either side than was
// asked for.
bool VString::KeepSubString(int32_t position, int32_t count) {
    const int32_t length = GetLength();
    if (position > length) {
        Clear(kCurrentElement);
        return true;
    }
    if (position < 1) position = 1;
    if (count < 0) count = 0;
    if (count > length - position + 1) count = length - position + 1;
    const int32_t begin = AlignToChar(position - 1, false);
    const int32_t end = AlignToChar(position - 1 + count, true);
    // The end is cut first, so that begin is still right for the second cut. For abcdef, position
    // 3 and count 2 remove ef and then ab, leaving cd.
    return Splice(end, length - end, nullptr, 0, false) && Splice(0, begin, nullptr, 0, false);
}

bool VString::Delete(int32_t position, int32_t count) {
    const int32_t length = GetLength();
    if (position > length || count <= 0) return true;
    // count is not shortened along with this: position -1 with count 3 removes the first three
    // units.
    if (position < 1) position = 1;
    if (count > length - position + 1) count = length - position + 1;
    const int32_t begin = AlignToChar(position - 1, false);
    const int32_t end = AlignToChar(position - 1 + count, true);
    return Splice(begin, end - begin, nullptr, 0, false);
}

// Text that does not fit is cut rather than refused, and the characters after the position are the
// first to go. An out-of-range position means the nearer end.
bool VString::Insert(const VString& source, int32_t position) {
    const int32_t length = GetLength();
    if (position < 1) position = 1;
    if (position > length + 1) position = length + 1;
    UnitsInSet units(*this, source);
    if (!units.Ok()) return false;
    return Splice(AlignToChar(position - 1, false), 0, units.Units(), units.Count(), true);
}

// Where Insert would drop characters from a full string, this fails. For a byte string the unit is
// converted first, and one that yields no bytes is refused.
bool VString::InsertUniChar(UniChar unit, int32_t position) {
    const int32_t length = GetLength();
    if (position < 1) position = 1;
    if (position > length + 1) position = length + 1;
    const int32_t offset = AlignToChar(position - 1, false);
    if (IsUnicode()) return Splice(offset, 0, &unit, 1, false);
    IStringServices* services = GetStringServices();
    if (!services) return false;
    // Room for the longest conversion of one unit.
    uint8_t bytes[4] = {};
    const UniChar* src = &unit;
    uint8_t* dst = bytes;
    if (!services->UnicodeToBytes(nullptr, IsAnsi(), src, dst, bytes + sizeof bytes, 1))
        return false;
    const auto count = static_cast<int32_t>(dst - bytes);
    if (count == 0) return false;
    return Splice(offset, 0, bytes, count, false);
}

// A position outside the text changes nothing and still returns true, so length + 1 does not
// append. A count of 0 inserts. A result longer than the maximum is refused with the old text left
// in place.
bool VString::Replace(const VString& source, int32_t position, int32_t count) {
    const int32_t length = GetLength();
    if (position < 1 || position > length) return true;
    if (count < 0) count = 0;
    if (count > length - position + 1) count = length - position + 1;
    const int32_t begin = AlignToChar(position - 1, false);
    const int32_t end = AlignToChar(position - 1 + count, true);
    UnitsInSet units(*this, source);
    if (!units.Ok()) return false;
    return Splice(begin, end - begin, units.Units(), units.Count(), false);
}

// The result and matched count this string's own units, bytes for a byte string, although the
// search itself runs in UTF-16.
int32_t VString::FindMatch(const VString& other, int32_t start, bool option,
                           int32_t* matched) const {
    if (matched) *matched = 0;
    const int32_t length = GetLength();
    if (start < 1) start = 1;
    if (start > length) return 0;
    UnicodeView pattern(other);
    if (!pattern.Get()) return 0;
    const int32_t m = pattern.Get()->GetLength();
    if (IsUnicode()) {
        HeldChars chars(*this);
        const int32_t a = FindUnits(static_cast<const UniChar*>(chars.Get()), length,
                                    *pattern.Get(), start, length, option);
        if (a && matched) *matched = m;
        return a;
    }
    UnicodeView text(*this);
    if (!text.Get()) return 0;
    HeldChars bytes(*this);
    HeldChars units(*text.Get());
    const int32_t unitLength = text.Get()->GetLength();
    const ByteUnitMap map(GetIntlMgrRef(), IsAnsi(), static_cast<const uint8_t*>(bytes.Get()),
                          length, unitLength);
    // A start inside a two-byte character moves on to the next character, so that a second byte is
    // not taken for a beginning.
    const int32_t unitStart = map.UnitsBefore(AlignToChar(start - 1, true)) + 1;
    const int32_t a = FindUnits(static_cast<const UniChar*>(units.Get()), unitLength,
                                *pattern.Get(), unitStart, unitLength, option);
    if (!a) return 0;
    // Both ends are mapped, as a match may cover more bytes than units. For a two-byte character
    // of one unit after a single byte, a is 2 and m is 1: begin is 1, matched is 2 and the result
    // is 2.
    const int32_t begin = map.BytesBefore(a - 1);
    if (matched) *matched = map.BytesBefore(a - 1 + m) - begin;
    return begin + 1;
}

int32_t VString::Find(const VString& other, int32_t start, bool option) const {
    return FindMatch(other, start, option, nullptr);
}

// Start and last are both 1, so the beginning alone is tested. An empty string gives false even
// for an empty pattern, whereas EndsWith accepts an empty pattern on any string.
bool VString::BeginsWith(const VString& other, bool option) const {
    if (GetLength() < 1) return false;
    UnicodeView text(*this);
    UnicodeView pattern(other);
    if (!text.Get() || !pattern.Get()) return false;
    HeldChars units(*text.Get());
    return FindUnits(static_cast<const UniChar*>(units.Get()), text.Get()->GetLength(),
                     *pattern.Get(), 1, 1, option) == 1;
}

bool VString::EndsWith(const VString& other, bool option) const {
    UnicodeView pattern(other);
    if (!pattern.Get()) return false;
    const int32_t m = pattern.Get()->GetLength();
    if (m == 0) return true;
    UnicodeView text(*this);
    if (!text.Get()) return false;
    const int32_t n = text.Get()->GetLength();
    if (m > n) return false;
    HeldChars units(*text.Get());
    // The one position from which m units reach the end: 5 units and a pattern of 2 give 4.
    const int32_t at = n - m + 1;
    return FindUnits(static_cast<const UniChar*>(units.Get()), n, *pattern.Get(), at, at, option) ==
           at;
}

int32_t VString::FindUniChar(UniChar unit, int32_t start, bool backwards) const {
    const int32_t length = GetLength();
    if (start < 1) start = 1;
    if (IsUnicode()) {
        HeldChars held(*this);
        const auto* chars = static_cast<const UniChar*>(held.Get());
        if (!chars) return 0;
        if (backwards) {
            for (int32_t i = start > length ? length : start; i >= 1; --i)
                if (chars[i - 1] == unit) return i;
            return 0;
        }
        for (int32_t i = start; i <= length; ++i)
            if (chars[i - 1] == unit) return i;
        return 0;
    }
    IStringServices* services = GetStringServices();
    if (!services || start > length) return 0;
    HeldChars held(*this);
    const auto* chars = static_cast<const uint8_t*>(held.Get());
    if (!chars) return 0;
    // Whole characters only: the second byte of a two-byte character is never a match.
    for (int32_t i = AlignToChar(start - 1, true); i < length;) {
        const int32_t width = ClipCount(chars + i, length - i, 1) == 0 ? 2 : 1;
        const uint8_t* src = chars + i;
        UniChar out[4] = {};
        UniChar* dst = out;
        services->BytesToUnicode(nullptr, IsAnsi(), src, dst, out + 4, width);
        // A character that converts to several units or to none cannot equal a single one. The
        // result is a byte position counted from 1.
        if (dst - out == 1 && out[0] == unit) return i + 1;
        i += width;
    }
    return 0;
}

// A Unicode string is changed in place. A byte string goes through UTF-16 and back, because the
// services change the case of UTF-16 units; if that change fails, the old text stays.
void VString::ChangeCase(bool upper, bool accent) {
    const int32_t length = GetLength();
    IStringServices* services = GetStringServices();
    if (length < 1 || !services) return;
    if (IsUnicode()) {
        auto* units = static_cast<UniChar*>(LockBuffer());
        if (units) services->ChangeCase(units, length, upper, accent);
        UnlockBuffer();
        return;
    }
    // Room for twice the units, less the one that a byte string's block output keeps free.
    ScratchBuffer<UniChar, 2 * kStackCaseChars + 1> scratch(2 * static_cast<int64_t>(length) + 1);
    if (!scratch.Data()) return;
    const int32_t units = ToUniBlock(scratch.Data(), 0, scratch.Count(), nullptr);
    if (!services->ChangeCase(scratch.Data(), units, upper, accent)) return;
    // Only a conversion that succeeds replaces the characters.
    if (StoreConverted(scratch.Data(), units, kCharSetUnicode, nullptr, StoreMode::Replace))
        SetNull(false, kCurrentElement);
}

void VString::ToUpperCase(bool accent) {
    ChangeCase(true, accent);
}

void VString::ToLowerCase(bool accent) {
    ChangeCase(false, accent);
}

bool VString::RemoveLeadingChar(UniChar unit) {
    if (GetLength() < 1 || GetUniChar(1) != unit) return false;
    // Delete widens the range to whole characters, so a two-byte character goes with both its
    // bytes.
    return Delete(1, 1);
}

void VString::ReplaceAll(const VString& find, const VString& replacement, int32_t start,
                         int32_t count) {
    // Taken once, so that editing this string cannot change what is searched or inserted.
    UnicodeView pattern(find);
    if (!pattern.Get() || pattern.Get()->GetLength() == 0) return;
    VText stableFind;
    const VString* findText = pattern.Get();
    // The view of a Unicode string is the string itself, so searching a string for its own text
    // needs a copy that the edits leave alone. A byte string's view is already such a copy.
    if (findText == this) {
        if (!stableFind.FromString(*this)) return;
        findText = &stableFind;
    }
    UnitsInSet units(*this, replacement);
    if (!units.Ok()) return;
    // A negative count is not counted down and so sets no limit; 0 replaces nothing.
    while (count != 0) {
        if (GetLength() < start) break;
        int32_t matched = 0;
        const int32_t a = FindMatch(*findText, start, false, &matched);
        if (a == 0) break;
        int32_t inserted = 0;
        // A match that covers nothing would never let the search move on.
        if (matched == 0 || !Splice(a - 1, matched, units.Units(), units.Count(), true, &inserted))
            break;
        if (count > 0) --count;
        // Goes on after the units actually stored, so the replacement is not searched again.
        // Replacing a with aa in cab matches at 2, inserts 2 units and continues at 4, on b.
        start = a + inserted;
    }
}

// Replaces markers from left to right, taking the arguments in order. A marker stays in the text
// when there is no argument for it, when the argument is of another kind, or when the result would
// be too long.
void VString::Format(std::initializer_list<VFormatArgument> arguments) {
    const VFormatArgument* next = arguments.begin();
    int32_t pos = 1;
    while (pos < GetLength()) {
        const int32_t p = FindUniChar('%', pos, false);
        if (p == 0 || p >= GetLength()) break;
        const UniChar marker = GetUniChar(p + 1);
        pos = p + 2;
        if (marker == '%') continue;
        if (next == arguments.end()) continue;
        // Taken before its kind is checked, so a marker that cannot use its argument still uses it
        // up, and later markers stay in step.
        const VFormatArgument& argument = *next++;
        const VString* text = nullptr;
        VText converted;
        if (marker == 'S' && argument.GetKind() == VFormatArgument::Kind::String) {
            text = argument.GetString();
        } else if (marker == 's' && argument.GetKind() == VFormatArgument::Kind::MacBytes) {
            if (converted.AppendCString(argument.GetBytes(), kCharSetMac, nullptr))
                text = &converted;
        } else if (marker == 'd' && argument.GetKind() == VFormatArgument::Kind::Long) {
            // A number always has digits: no text means no number form to write it with.
            converted.FromLong(argument.GetLong(), kCurrentElement);
            if (converted.GetLength() > 0) text = &converted;
        }
        if (!text) continue;
        const int32_t before = GetLength();
        // The search resumes right after the inserted text, so markers inside an argument are not
        // expanded. For %S! and abc the length goes from 3 to 4, and pos becomes 1 + 4 - 3 + 2 =
        // 4, the exclamation mark.
        if (Replace(*text, p, 2)) pos = p + GetLength() - before + 2;
    }
}
