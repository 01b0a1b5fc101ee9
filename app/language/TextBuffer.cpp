/*
 * Keeps UTF-16 text in one pointer block, a header directly followed by the characters and a
 * closing zero. The header's count is 1 for a sole owner, higher while Share lets several texts
 * use the block, and negative for a block that is copied instead of shared. An empty text may have
 * no block at all. Code that writes characters first makes sure that the block is not shared, for
 * example through Prepare or MakeUnique, and then sets the length and the closing zero itself.
 * Conversions from and to Mac bytes go through the string services and fall back to ASCII without
 * them.
 */
#include "language/TextBuffer.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "toolbox/core/VStringServices.h"

namespace {

constexpr int32_t kHeaderBytes = int32_t(sizeof(TextBufferHeader));
constexpr int32_t kLastSmallClass = 511;
constexpr UniChar kLineSeparator = 0x2028;
constexpr UniChar kParagraphSeparator = 0x2029;
constexpr uint8_t kCarriageReturn = 0x0D;
// The units 0 to 4 start a marker inside the text; see TextBufferMarkerSpan.
constexpr UniChar kLastMarker = 4;
// What Chars answers for a text without a block, so that callers get a terminated string and not
// null.
constexpr UniChar kZero = 0;

// Room FromPString and FromBytes make beyond the bytes they convert.
constexpr int64_t kConversionSlack = 20;

// One UTF-16 unit as Mac bytes (at most 4): through the string services, ASCII alone without
// them.
int32_t UnitToMac(UniChar unit, uint8_t* out) {
    // Both Unicode separators become the carriage return that ends a line in Mac text.
    if (unit == kLineSeparator || unit == kParagraphSeparator) {
        out[0] = kCarriageReturn;
        return 1;
    }
    IStringServices* services = GetStringServices();
    if (!services) {
        out[0] = unit < 0x80 ? uint8_t(unit) : uint8_t('?');
        return 1;
    }
    const UniChar* src = &unit;
    uint8_t* dst = out;
    // The services move dst past the bytes written, so its distance from out is the count.
    services->UnicodeToBytes(nullptr, false, src, dst, out + 4, 1);
    return int32_t(dst - out);
}

// Mac bytes into the text's characters, stopping when room is full.
void WriteMacBytes(const UniChar* chars, int32_t length, uint8_t* out, int32_t room,
                   int32_t* written) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        uint8_t bytes[4];
        const int32_t k = UnitToMac(chars[i], bytes);
        // Stops at the first character that does not fit whole, so a two-byte character is never
        // split: with room 3 and 2 bytes written, it is left out, and so is everything after it.
        if (n + k > room) break;
        std::memcpy(out + n, bytes, size_t(k));
        n += k;
    }
    *written = n;
}

} // namespace

// Capacity is the number of characters a block may hold, units what is allocated for them, closing
// zero included. Up to 511 characters the capacity is the next larger power of two from 64 (63
// gives 64, 64 gives 128); beyond that it grows by a fifth: 600 gives b = 720, capacity 719 and
// 721 units. Zero or less is refused, since an empty text needs no block.
bool TextBufferCapacityFor(int64_t n, int32_t* capacity, int64_t* units) {
    if (n <= 0) return false;
    int64_t cap = 0;
    int64_t held = 0;
    if (n <= kLastSmallClass) {
        cap = n < 64 ? 64 : n < 128 ? 128 : n < 256 ? 256 : 512;
        held = cap + 1;
    } else {
        const int64_t b = n * 12 / 10;
        cap = b - 1;
        held = b + 1;
    }
    // Size counts bytes, two for each unit, and must hold the header as well.
    if (kHeaderBytes + held * 2 > std::numeric_limits<Size>::max()) return false;
    *capacity = int32_t(cap);
    *units = held;
    return true;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        // The old block is given up before the other's pointer is taken; the reference moves over,
        // so the count stays as it is.
        Release();
        fChars = other.fChars;
        other.fChars = nullptr;
    }
    return *this;
}

TextBufferHeader* TextBuffer::HeaderOf() const {
    return fChars
               ? reinterpret_cast<TextBufferHeader*>(reinterpret_cast<char*>(fChars) - kHeaderBytes)
               : nullptr;
}

// Without a block the count is -1 and the capacity 0, so tests for a count of at most 1 pass and
// any request for characters fails on the capacity.
TextBufferHeader TextBuffer::Header() const {
    if (const TextBufferHeader* h = HeaderOf()) return *h;
    return TextBufferHeader{-1, 0, 0};
}

const UniChar* TextBuffer::Chars() const {
    return fChars ? fChars : &kZero;
}

UniChar TextBuffer::At(int32_t index) const {
    return index >= 0 && index < Length() ? fChars[index] : 0;
}

// Gives the text a new block of its own with the length already n but the characters not set; the
// caller must fill them. If it fails, the old text is still there.
bool TextBuffer::Allocate(int32_t n) {
    if (n < 0) return false;
    if (n == 0) {
        Release();
        return true;
    }
    int32_t capacity = 0;
    int64_t units = 0;
    if (!TextBufferCapacityFor(n, &capacity, &units)) return false;
    Ptr block = NewPtr(Size(kHeaderBytes + units * 2));
    if (!block) return false;
    // Released only once the new block exists, so that a shortage of memory loses nothing.
    Release();
    auto* header = reinterpret_cast<TextBufferHeader*>(block);
    *header = TextBufferHeader{1, n, capacity};
    fChars = reinterpret_cast<UniChar*>(block + kHeaderBytes);
    fChars[n] = 0;
    return true;
}

void ReleaseTextBufferRef(TextBuffer& text) {
    text.Release();
}

// Gives up this text's reference. A count of 2 drops to 1 and the block stays for the other user;
// a count of 1, 0 or below disposes of the block.
void TextBuffer::Release() {
    TextBufferHeader* header = HeaderOf();
    if (!header) return;
    fChars = nullptr;
    if (header->count > 1) {
        --header->count;
        return;
    }
    DisposePtr(reinterpret_cast<Ptr>(header));
}

bool TextBuffer::Share(const TextBuffer& source) {
    if (&source == this) return true;
    TextBufferHeader* header = source.HeaderOf();
    if (header && header->count >= 0) {
        // Counted before the release: should both texts already use this block, the count goes
        // from 2 to 3 and back to 2, and the block survives.
        ++header->count;
        Release();
        fChars = source.fChars;
        return true;
    }
    if (!header) {
        Release();
        return true;
    }
    // An unshareable block: a copy of its characters.
    TextBuffer copy;
    if (!copy.AssignUnits(header->length, source.fChars)) {
        Release();
        return false;
    }
    *this = std::move(copy);
    return true;
}

void TextBuffer::Clear() {
    TextBufferHeader* header = HeaderOf();
    if (!header) return;
    // An unshareable block is emptied in place and keeps its address and capacity.
    if (header->count < 0) {
        header->length = 0;
        fChars[0] = 0;
        return;
    }
    Reset();
}

// Must come before any change in place, or the other users of the block would see it. Failure to
// copy leaves this text empty, while the others keep theirs.
bool TextBuffer::MakeUnique() {
    TextBufferHeader* header = HeaderOf();
    if (!header || header->count <= 1) return true;
    TextBuffer copy;
    if (!copy.Allocate(header->length)) {
        Release();
        return false;
    }
    std::memcpy(copy.fChars, fChars, size_t(header->length) * 2);
    *this = std::move(copy);
    return true;
}

// Makes room for n characters in an unshared block. A block that already fits is kept with its old
// characters and length; otherwise the text is dropped and a new block has length n with its
// characters not set. Callers must therefore write length and closing zero in both cases. After
// Prepare(0) there may be no block.
bool TextBuffer::Prepare(int32_t n) {
    if (n < 0) return false;
    const TextBufferHeader h = Header();
    if (h.count <= 1 && h.capacity >= n) return true;
    // A size no block can hold fails before the text is dropped.
    int32_t capacity = 0;
    int64_t units = 0;
    if (n > 0 && !TextBufferCapacityFor(n, &capacity, &units)) return false;
    Release();
    return Allocate(n);
}

bool TextBuffer::AssignUnits(int32_t n, const UniChar* chars) {
    if (n < 0 || (n > 0 && !chars)) return false;
    // The source may lie in this text's own block, which Prepare may drop.
    TextBuffer keep;
    // The extra reference raises the count to 2, so Prepare takes a new block and the source stays
    // readable in the old one until keep goes.
    if (fChars && chars >= fChars && chars <= fChars + Length()) keep.Share(*this);
    if (!Prepare(n)) return false;
    if (!fChars) return true;
    // An unshareable block is kept in place, so source and destination may overlap here.
    std::memmove(fChars, chars, size_t(n) * 2);
    HeaderOf()->length = n;
    fChars[n] = 0;
    return true;
}

bool TextBuffer::AssignZ(const UniChar* chars) {
    int32_t n = 0;
    if (chars)
        while (chars[n] != 0 && n < std::numeric_limits<int32_t>::max())
            ++n;
    return AssignUnits(n, chars);
}

// The address of the parameter is no part of the block, so a character taken from this text is
// fine.
bool TextBuffer::AssignChar(UniChar ch) {
    return AssignUnits(1, &ch);
}

bool TextBuffer::Assign(const TextBuffer& other) {
    if (other.fChars == fChars) return true;
    // A text without a block must not pass for an unshareable one, hence the test of fChars first.
    const bool ownUnshareable = fChars && RefCount() < 0;
    const bool otherUnshareable = other.fChars && other.RefCount() < 0;
    // Copying the characters lets an unshareable block of this text stay in use while its capacity
    // is enough.
    if (ownUnshareable || otherUnshareable) return AssignUnits(other.Length(), other.Chars());
    return Share(other);
}

// Adds in place when the block is unshared and large enough; otherwise it builds the joined text
// in a new block. A failure leaves the text unchanged.
bool TextBuffer::AppendUnits(int32_t n, const UniChar* chars) {
    if (n == 0) return true;
    if (n < 0 || !chars) return false;
    const TextBufferHeader h = Header();
    const int64_t total = int64_t(h.length) + n;
    if (total > std::numeric_limits<int32_t>::max()) return false;
    if (fChars && h.count <= 1 && h.capacity >= total) {
        std::memmove(fChars + h.length, chars, size_t(n) * 2);
    } else {
        TextBuffer grown;
        if (!grown.Allocate(int32_t(total))) return false;
        // The old block is still held here, so chars may point into it.
        std::memcpy(grown.fChars, Chars(), size_t(h.length) * 2);
        std::memcpy(grown.fChars + h.length, chars, size_t(n) * 2);
        *this = std::move(grown);
    }
    HeaderOf()->length = int32_t(total);
    fChars[total] = 0;
    return true;
}

bool TextBuffer::AppendZ(const UniChar* chars) {
    TextBuffer source;
    if (!source.AssignZ(chars)) return false;
    return Append(source);
}

bool TextBuffer::AppendChar(UniChar ch) {
    return AppendUnits(1, &ch);
}

bool TextBuffer::Append(const TextBuffer& other) {
    // Sharing the other keeps its characters alive should it be this text.
    TextBuffer source(other);
    return AppendUnits(source.Length(), source.Chars());
}

bool TextBuffer::AppendAnsiCString(const char* bytes) {
    TextBuffer converted;
    if (!converted.FromAnsiCString(bytes)) return false;
    return Append(converted);
}

int32_t TextBuffer::Find(UniChar ch, int32_t from) const {
    const int32_t length = Length();
    if (from < 0) from = 0;
    // The search also ends at a zero unit inside the text, so characters after one are not found.
    for (int32_t i = from; i < length && fChars[i] != 0; ++i)
        if (fChars[i] == ch) return i;
    return -1;
}

int32_t TextBuffer::Delete(int32_t index, int32_t count) {
    const int32_t length = Length();
    if (index < 0) index = 0;
    if (count <= 0 || index >= length) return length;
    if (!MakeUnique() || !fChars) return length;
    count = std::min(count, length - index);
    // The one unit more takes the closing zero along: deleting 2 at index 1 of 5 characters moves
    // 3 units.
    std::memmove(fChars + index, fChars + index + count, size_t(length - index - count + 1) * 2);
    HeaderOf()->length = length - count;
    return length;
}

// Out-of-range arguments are cut to the text: a negative index counts as 0 without shortening the
// count, so Mid(-2, 3) gives the first three characters. The whole text is shared, a part is
// copied.
TextBuffer TextBuffer::Mid(int32_t index, int32_t count) const {
    const int32_t length = Length();
    index = std::max(index, 0);
    count = std::max(count, 0);
    TextBuffer out;
    if (index >= length) return out;
    count = std::min(count, length - index);
    if (index == 0 && count == length) {
        out.Share(*this);
        return out;
    }
    out.AssignUnits(count, fChars + index);
    return out;
}

TextBuffer TextBuffer::Left(int32_t count) const {
    return Mid(0, count);
}

TextBuffer TextBuffer::Right(int32_t count) const {
    const int32_t length = Length();
    // Keeps the start from going negative: Right(10) of 4 characters becomes Mid(0, 4).
    count = std::clamp(count, 0, length);
    return Mid(length - count, count);
}

void TextBuffer::ToMacPString(uint8_t* buffer, int32_t size) const {
    if (!buffer || size <= 0) return;
    int32_t written = 0;
    // The length byte can count no more than 255, whatever the size of the buffer.
    WriteMacBytes(Chars(), Length(), buffer + 1, std::min(size, 256) - 1, &written);
    buffer[0] = uint8_t(written);
}

void TextBuffer::ToMacCString(char* buffer, int32_t size) const {
    if (!buffer || size <= 0) return;
    int32_t written = 0;
    WriteMacBytes(Chars(), Length(), reinterpret_cast<uint8_t*>(buffer), size - 1, &written);
    buffer[written] = 0;
}

// Answers a new handle with the Mac bytes and no closing zero, or null without memory; the caller
// owns it. Four bytes a unit is the most UnitToMac writes, so nothing is cut: 3 characters get 16
// bytes, which shrink to 3 if all are ASCII. A zero inside the text ends the result.
Handle TextBuffer::ToMacTextBlock() const {
    const int64_t bytes = (int64_t(Length()) + 1) * 4;
    if (bytes > std::numeric_limits<Size>::max()) return nullptr;
    Handle block = NewHandle(Size(bytes));
    if (!block) return nullptr;
    HLock(block);
    ToMacCString(*block, Size(bytes));
    const Size used = Size(std::strlen(*block));
    HUnlock(block);
    SetHandleSize(block, used);
    return block;
}

// Converts into the block that the caller has prepared, and sets length and closing zero even when
// there is nothing to convert.
bool TextBuffer::ConvertBytes(const uint8_t* bytes, int32_t n, bool ansi, int64_t room) {
    int32_t produced = 0;
    if (n > 0 && fChars) {
        // The conversion stays within the block even if the result would be longer: 10 bytes come
        // with room 30 and a capacity of at least 60. The closing zero lies beyond the capacity's
        // last character.
        const int32_t limit = int32_t(std::min<int64_t>(room, Capacity()));
        IStringServices* services = GetStringServices();
        if (services) {
            const uint8_t* src = bytes;
            UniChar* dst = fChars;
            services->BytesToUnicode(nullptr, ansi, src, dst, fChars + limit, n);
            produced = int32_t(dst - fChars);
        } else {
            for (; produced < n && produced < limit; ++produced)
                fChars[produced] = bytes[produced] < 0x80 ? bytes[produced] : UniChar('?');
        }
    }
    if (fChars) {
        HeaderOf()->length = produced;
        fChars[produced] = 0;
    }
    return true;
}

bool TextBuffer::FromPString(const uint8_t* text, bool ansi) {
    // A null string counts as an empty one.
    const int32_t n = text ? text[0] : 0;
    if (!Prepare(int32_t(2 * (n + kConversionSlack)))) return false;
    return ConvertBytes(text ? text + 1 : nullptr, n, ansi, n + kConversionSlack);
}

bool TextBuffer::FromAnsiCString(const char* bytes) {
    const size_t n = bytes ? std::strlen(bytes) : 0;
    // Keeps the doubled size with its slack within 32 bits.
    if (int64_t(n) > std::numeric_limits<int32_t>::max() / 2 - kConversionSlack) return false;
    const auto length = int32_t(n);
    if (!Prepare(int32_t(2 * (length + kConversionSlack)))) return false;
    return ConvertBytes(reinterpret_cast<const uint8_t*>(bytes), length, true,
                        length + kConversionSlack);
}

// Modes 0 and 1 convert n bytes, 1 with the ANSI flag set. Mode 2 takes n as a number of UTF-16
// units and copies 2 * n bytes unconverted. Any other mode leaves an empty text and still answers
// true.
bool TextBuffer::FromBytes(const void* bytes, int32_t n, int32_t mode) {
    if (n < 0 || (n > 0 && !bytes)) return false;
    const int64_t room = 2 * (int64_t(n) + kConversionSlack);
    if (room > std::numeric_limits<int32_t>::max()) return false;
    if (!Prepare(int32_t(room))) return false;
    if (mode == 0 || mode == 1)
        return ConvertBytes(static_cast<const uint8_t*>(bytes), n, mode == 1, n + kConversionSlack);
    const int32_t units = mode == 2 ? n : 0;
    if (fChars) {
        if (units > 0) std::memcpy(fChars, bytes, size_t(units) * 2);
        HeaderOf()->length = units;
        fChars[units] = 0;
    }
    return true;
}

// A marker takes its own unit and as many more as its value plus one: a 3 covers 5 units, a 0
// covers 2. Answers 0 where no marker starts. The span may reach past the end of the text, so
// callers must bound it.
int32_t TextBufferMarkerSpan(const UniChar* chars, int32_t length, int32_t index) {
    if (index < 0 || index >= length || chars[index] > kLastMarker) return 0;
    return int32_t(chars[index]) + 2;
}

int32_t TextBuffer::SkipMarkers(int32_t index) const {
    const int32_t length = Length();
    index = std::max(index, 0);
    if (index >= length) return index;
    while (const int32_t span = TextBufferMarkerSpan(Chars(), length, index))
        index += span;
    // A marker cut off by the end of the text would carry the index past it.
    return std::min(index, length);
}

TextBuffer TextBuffer::StripMarkers() const {
    TextBuffer out;
    const int32_t length = Length();
    // The result is never longer than the source, so this room is enough. An empty text gets no
    // block and returns here.
    if (!out.Prepare(length) || !out.fChars) return out;
    int32_t n = 0;
    for (int32_t i = 0; i < length;) {
        if (const int32_t span = TextBufferMarkerSpan(fChars, length, i)) {
            i += span;
            continue;
        }
        out.fChars[n++] = fChars[i++];
    }
    // The length was set for the whole source and must shrink to the characters kept.
    out.HeaderOf()->length = n;
    out.fChars[n] = 0;
    return out;
}
