/*
 * Converts text between byte charsets and UTF-16, and compares, truncates and changes the case of
 * strings for one language. Init comes first: it takes the converter that holds the tables, picks
 * the matching pair of step functions and loads the case and set tables. A step function handles
 * one character and moves the caller's source and destination pointers; BytesToUnicode and
 * UnicodeToBytes loop over it, so after a false answer the pointers show how far the work got.
 * Comparison runs on UTF-16 units, with byte strings first copied through the same tables. The
 * UTF-8 conversions use no tables.
 */
#include "toolbox/system/VIntlMgr.h"

#include <kzmac/CFString.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/TextEncodingConverter.h>
#include <kzmac/TextUtils.h>

#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/CharsetClasses.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

VIntlMgr* gDefaultIntlMgr = nullptr;

namespace {

const uint8_t* BytesToUnicodeTable(const VIntlConverterData& data, bool ansi) {
    return data.GetTable(ansi ? ConverterTable::AnsiToUni : ConverterTable::MacToUni);
}

const uint8_t* UnicodeToBytesTable(const VIntlConverterData& data, bool ansi) {
    return data.GetTable(ansi ? ConverterTable::UniToAnsi : ConverterTable::UniToMac);
}

// Sequences are padded to an even size so that the 16-bit fields after them keep even offsets: a
// width of 3 takes 4 bytes, a width of 4 stays 4.
int32_t EvenWidth(int32_t width) {
    return (width + 1) & ~1;
}

// Bytes of a slot or entry sequence: up to width, or to its zero byte.
int32_t SequenceLength(const uint8_t* sequence, int32_t width) {
    int32_t length = 0;
    while (length < width && sequence[length] != 0)
        ++length;
    return length;
}

// The order of an entry's sequence against the source bytes; 0 when the source starts with it.
int32_t CompareSequence(const uint8_t* sequence, int32_t width, const uint8_t* src,
                        const uint8_t* srcEnd) {
    const int32_t length = SequenceLength(sequence, width);
    for (int32_t i = 0; i < length; ++i) {
        // Source that ends inside a matching sequence orders the entry after it, so the bisection
        // moves down to where a shorter sequence that still fits would be.
        if (src + i >= srcEnd) return 1;
        if (sequence[i] != src[i]) return sequence[i] < src[i] ? -1 : 1;
    }
    // An empty sequence must not count as a match, because ByteToUnicodeResource would then write
    // a unit without consuming any source.
    return length == 0 ? -1 : 0;
}

// Folds only a to z onto A to Z, so a loose comparison takes 'b' (0x62) as 'B' (0x42) and leaves
// accented letters as they are.
constexpr UniChar CompareWeight(UniChar unit) {
    return unit >= 'a' && unit <= 'z' ? static_cast<UniChar>(unit - 'a' + 'A') : unit;
}

int32_t Sign(int32_t value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

const ResType kCaseTableTypes[] = {kLowerNoAccentResType, kLowerAccentResType,
                                   kUpperNoAccentResType, kUpperAccentResType};

} // namespace

// Like the other two byte steps, this consumes at least one byte and writes at most one unit.
// BytesToUnicode relies on both: it checks for a single free unit before a step, and its loop ends
// because the source moves each time. Without a table the byte is consumed and nothing is written.
void ByteToUnicodeSingleByte(const VIntlConverterData& data, bool ansi, const uint8_t*& src,
                             const uint8_t*, UniChar*& dst) {
    const uint8_t* table = BytesToUnicodeTable(data, ansi);
    const uint8_t byte = *src++;
    if (table) *dst++ = LoadU16BE(table + kTableHeaderSize + 2 * byte);
}

void ByteToUnicodeDoubleByte(const VIntlConverterData& data, bool ansi, const uint8_t*& src,
                             const uint8_t* srcEnd, UniChar*& dst) {
    const uint8_t* table = BytesToUnicodeTable(data, ansi);
    const uint8_t byte = *src++;
    if (byte <= 0x7F) {
        *dst++ = byte;
        return;
    }
    if (!table) return;
    uint32_t code = byte;
    // The area after the header holds one flag per byte value, nonzero for a lead byte. Lead 0x81
    // followed by 0x40 gives code 0x8140, which indexes the units behind the flags. A lead byte at
    // the very end of the source has no partner and is looked up by its own value.
    if (table[kTableHeaderSize + byte] != 0 && src < srcEnd) code = code * 256 + *src++;
    *dst++ = LoadU16BE(table + kTableHeaderSize + kLeadByteAreaSize + 2 * code);
}

void ByteToUnicodeResource(const VIntlConverterData& data, bool ansi, const uint8_t*& src,
                           const uint8_t* srcEnd, UniChar*& dst) {
    const uint8_t* table = BytesToUnicodeTable(data, ansi);
    if (*src <= 0x7F) {
        *dst++ = *src++;
        return;
    }
    if (!table) {
        ++src;
        return;
    }
    // The resource starts with its sequence width. Width 1 is followed directly by an array of
    // units indexed by the byte; a larger width is followed by an entry count and then entries of
    // one unit plus a padded sequence. With width 3 an entry takes 2 + 4 = 6 bytes, so entry 5
    // starts 4 + 30 bytes into the table.
    const int32_t width = LoadU16BE(table);
    if (width == 1) {
        *dst++ = LoadU16BE(table + 2 + 2 * *src++);
        return;
    }
    // Bisection over the entries that the table holds, 0 to count - 1.
    const int32_t entrySize = 2 + EvenWidth(width);
    const uint8_t* entries = table + 4;
    // The range is half open, low included and high not, so an empty table ends the loop at once.
    // The search needs the entries in ascending order of their byte sequences, not of their units.
    int32_t low = 0;
    int32_t high = LoadU16BE(table + 2);
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const uint8_t* entry = entries + middle * entrySize;
        const int32_t order = CompareSequence(entry + 2, width, src, srcEnd);
        if (order == 0) {
            *dst++ = LoadU16BE(entry);
            src += SequenceLength(entry + 2, width);
            return;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // No entry matches: one byte is dropped without output, and the conversion goes on at the next
    // byte.
    ++src;
}

// A Unicode step answers false only for lack of room, and then leaves both pointers where they
// were, so the caller can go on at the same unit with a new buffer. UnicodeToBytes passes that
// answer straight on.
bool UnicodeToByteSingleByte(const VIntlConverterData& data, bool ansi, const UniChar*& src,
                             uint8_t*& dst, const uint8_t* dstEnd) {
    if (dst >= dstEnd) return false;
    const uint8_t* table = UnicodeToBytesTable(data, ansi);
    const UniChar unit = *src++;
    if (!table) return true;
    // A zero in the table means that the unit has no byte form, except for unit 0 itself, which
    // really maps to byte 0.
    const uint8_t byte = table[kTableHeaderSize + unit];
    *dst++ = byte == 0 && unit != 0 ? kUnmappedByte : byte;
    return true;
}

bool UnicodeToByteDoubleByte(const VIntlConverterData& data, bool ansi, const UniChar*& src,
                             uint8_t*& dst, const uint8_t* dstEnd) {
    if (dst >= dstEnd) return false;
    const uint8_t* table = UnicodeToBytesTable(data, ansi);
    const UniChar unit = *src;
    if (unit <= 0x7F) {
        *dst++ = static_cast<uint8_t>(unit);
        ++src;
        return true;
    }
    if (!table) {
        ++src;
        return true;
    }
    // The table holds a 16-bit code per unit. A code up to 0xFF is written as one byte, a larger
    // one as two with the high byte first: 0x8140 becomes 0x81, 0x40. Code 0 stands for no
    // mapping, as unit 0 was already handled above.
    const uint16_t code = LoadU16BE(table + kTableHeaderSize + 2 * unit);
    if (code <= 0xFF) {
        *dst++ = code == 0 ? kUnmappedByte : static_cast<uint8_t>(code);
    } else {
        // Half a character is never written; the source unit stays unread when only one byte is
        // free.
        if (dstEnd - dst < 2) return false;
        Store16BE(dst, code);
        dst += 2;
    }
    ++src;
    return true;
}

// Walks a list of unit ranges, where each range is its first and last unit followed by one padded
// byte slot per unit. A unit outside the ranges, or one with an empty slot, is consumed without
// any output, unlike in the other two steps, which write kUnmappedByte. CompareChars therefore has
// to test for an empty result too.
bool UnicodeToByteResource(const VIntlConverterData& data, bool ansi, const UniChar*& src,
                           uint8_t*& dst, const uint8_t* dstEnd) {
    if (dst >= dstEnd) return false;
    const uint8_t* table = UnicodeToBytesTable(data, ansi);
    const UniChar unit = *src;
    if (unit < 0x80) {
        *dst++ = static_cast<uint8_t>(unit);
        ++src;
        return true;
    }
    if (table) {
        const int32_t width = LoadU16BE(table);
        const int32_t slotSize = EvenWidth(width);
        const int32_t ranges = LoadU16BE(table + 2);
        const uint8_t* range = table + 4;
        for (int32_t i = 0; i < ranges; ++i) {
            const UniChar first = LoadU16BE(range);
            const UniChar last = LoadU16BE(range + 2);
            // Stopping here is right only while the ranges are stored in ascending order.
            if (first > unit) break;
            if (last >= unit) {
                // With width 3 a slot takes 4 bytes, so the unit 5 places after first has its slot
                // at range + 4 + 20.
                const uint8_t* slot = range + 4 + (unit - first) * slotSize;
                const int32_t length = SequenceLength(slot, width);
                if (dstEnd - dst < length) return false;
                for (int32_t k = 0; k < length; ++k)
                    *dst++ = slot[k];
                break;
            }
            range += 4 + (last - first + 1) * slotSize;
        }
    }
    ++src;
    return true;
}

VIntlMgr::VIntlMgr() : fLanguage(kLanguageNotSet), fWildcard(kDefaultWildcard) {}

// The handles come from GetDetachedResource and belong to this object, so they are unlocked and
// disposed of here. Once the memory manager is gone they are left alone, but the converter
// reference taken in Init is still given back.
VIntlMgr::~VIntlMgr() {
    for (TableSlot& slot : fTables) {
        if (!gMemoryMgr) break;
        if (slot.locked && slot.handle) gMemoryMgr->UnlockHandle(slot.handle);
        if (slot.handle) gMemoryMgr->DisposeHandle(slot.handle);
        slot = TableSlot{};
    }
    if (fConverterData) fConverterData->Release();
}

// Answers 0 or kErrIntlTablesMissing. The language, script and text encoding are set before the
// first failure return, so a failed Init leaves the object partly filled: it may have an encoding
// but no converter, or a converter but not all of its tables.
int32_t VIntlMgr::Init(int32_t languageId, IIntlLanguageSource& source) {
    fLanguage = source.ResolveLanguage(languageId);

    // A language without a class of its own takes the class of its default sublanguage.
    int32_t charsetClass = CharsetClassForLanguage(fLanguage);
    if (charsetClass == kNoCharsetClass)
        charsetClass = CharsetClassForLanguage(DefaultSublanguageOf(fLanguage));

    int32_t script = 0;
    if (source.LanguageScript(fLanguage, &script))
        fScript = script;
    else
        fScript = GetScriptManagerVariable(smSysScript);

    TextEncoding encoding = 0;
    const LangCode macLanguage = static_cast<LangCode>(source.MacLanguageForLanguage(fLanguage));
    // When the script and language pair has no text encoding, the system encoding stands in, so
    // this step cannot make Init fail.
    if (UpgradeScriptInfoToTextEncoding(static_cast<ScriptCode>(fScript), macLanguage,
                                        kTextRegionDontCare, nullptr, &encoding) != noErr)
        encoding = CFStringGetSystemEncoding();
    fTextEncoding = encoding;

    // Without a class there are no tables to convert through; the root then falls back to
    // its default language.
    if (charsetClass == kNoCharsetClass) return kErrIntlTablesMissing;
    VIntlConverterData* converter = source.GetConverter(charsetClass);
    // The new reference is taken before the old one is released, so a second Init that gets the
    // same converter never drops its count to zero in between.
    if (fConverterData) fConverterData->Release();
    fConverterData = converter;
    if (!converter) return kErrIntlTablesMissing;

    // The table layouts differ between resource, double-byte and single-byte converters, so both
    // function pointers must be set together and must match the converter just stored.
    if (converter->IsFromResources()) {
        fByteToUnicode = ByteToUnicodeResource;
        fUnicodeToByte = UnicodeToByteResource;
    } else if (converter->GetKind() == kTableKindDoubleByte) {
        fByteToUnicode = ByteToUnicodeDoubleByte;
        fUnicodeToByte = UnicodeToByteDoubleByte;
    } else {
        fByteToUnicode = ByteToUnicodeSingleByte;
        fUnicodeToByte = UnicodeToByteSingleByte;
    }

    const int32_t primary = fLanguage & kPrimaryLanguageMask;
    const bool rightToLeft = primary == 1 || primary == 13 || primary == 32 || primary == 41;
    fRightToLeft = rightToLeft;
    // Right-to-left languages count as complex scripts as well; primary language 57 is complex
    // without being right to left.
    fComplexScript = rightToLeft || primary == 57;

    const int16_t tableId = static_cast<int16_t>(fLanguage & 0xFFFF);
    for (int32_t i = 0; i < kFirstUnicodeSet; ++i) {
        TableSlot& slot = fTables[i];
        // The case tables are looked up under the full language id first and then under id 0,
        // which serves as the common table. Init fails only when both are absent.
        if (!slot.handle) slot.handle = GetDetachedResource(kCaseTableTypes[i], tableId);
        if (!slot.handle) slot.handle = GetDetachedResource(kCaseTableTypes[i], 0);
        if (!slot.handle) return kErrIntlTablesMissing;
    }
    for (int16_t set = 0; set < kUnicodeSetCount; ++set) {
        TableSlot& slot = fTables[kFirstUnicodeSet + set];
        if (!slot.handle) slot.handle = GetDetachedResource(kUnicodeSetResType, set);
        if (!slot.handle) return kErrIntlTablesMissing;
    }
    return 0;
}

// Detaching takes the handle out of the resource map, so closing the resource file does not free
// it and the destructor may dispose of it.
Handle VIntlMgr::GetDetachedResource(ResType type, int16_t id) {
    Handle h = GetResource(type, id);
    if (h) DetachResource(h);
    return h;
}

UniChar VIntlMgr::MacCharToUnicode(uint8_t byte) const {
    UniChar unit = 0;
    UniChar* dst = &unit;
    const uint8_t* src = &byte;
    // The source ends after this one byte, so a lead byte cannot pull in a second one. The answer
    // stays 0 when there is no converter or the byte gives no unit.
    if (fConverterData && fByteToUnicode) fByteToUnicode(*fConverterData, false, src, src + 1, dst);
    return unit;
}

void VIntlMgr::MacSequenceToUnicode(const uint8_t*& src, const uint8_t* srcEnd,
                                    UniChar*& dst) const {
    if (!src || !dst || src >= srcEnd) return;
    if (fConverterData && fByteToUnicode)
        fByteToUnicode(*fConverterData, false, src, srcEnd, dst);
    else
        ++src;
}

bool VIntlMgr::BytesToUnicode(bool ansi, const uint8_t*& src, UniChar*& dst, const UniChar* dstEnd,
                              int32_t srcLength) const {
    if (srcLength <= 0) return true;
    if (!src || !dst || !fConverterData || !fByteToUnicode) return false;
    // The steps consume bytes silently when their table is missing, so the table is checked once
    // here to report a failure instead of an empty success.
    if (!fConverterData->GetTable(ansi ? ConverterTable::AnsiToUni : ConverterTable::MacToUni))
        return false;
    const uint8_t* srcEnd = src + srcLength;
    while (src < srcEnd) {
        // On a full buffer src points to the first byte not yet converted and dst to the end of
        // the output, so the caller can resume from there.
        if (dst >= dstEnd) return false;
        fByteToUnicode(*fConverterData, ansi, src, srcEnd, dst);
    }
    return true;
}

bool VIntlMgr::MacTextToUnicode(const uint8_t*& src, UniChar*& dst, const UniChar* dstEnd,
                                int32_t srcLength) const {
    return BytesToUnicode(false, src, dst, dstEnd, srcLength);
}

bool VIntlMgr::AnsiTextToUnicode(const uint8_t*& src, UniChar*& dst, const UniChar* dstEnd,
                                 int32_t srcLength) const {
    return BytesToUnicode(true, src, dst, dstEnd, srcLength);
}

// With toCString the count is ignored and the text runs up to its zero unit, which is not copied;
// the output gets no terminator. Otherwise zero units inside the count are converted like others.
bool VIntlMgr::UnicodeToBytes(bool ansi, const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd,
                              int32_t count, bool toCString) const {
    if (!toCString && count <= 0) return true;
    if (!src || !dst || !fConverterData || !fUnicodeToByte) return false;
    if (!fConverterData->GetTable(ansi ? ConverterTable::UniToAnsi : ConverterTable::UniToMac))
        return false;
    const UniChar* srcEnd = toCString ? nullptr : src + count;
    while (toCString ? *src != 0 : src < srcEnd) {
        if (dst >= dstEnd) return false;
        // Line and paragraph separators bypass the tables and become line ends: one carriage
        // return for Mac text, a carriage return and line feed for ANSI text. The pair is written
        // whole or not at all.
        if (*src == kLineSeparator || *src == kParagraphSeparator) {
            if (ansi) {
                if (dstEnd - dst < 2) return false;
                *dst++ = kCarriageReturn;
                *dst++ = kLineFeed;
            } else {
                *dst++ = kCarriageReturn;
            }
            ++src;
            continue;
        }
        if (!fUnicodeToByte(*fConverterData, ansi, src, dst, dstEnd)) return false;
    }
    return true;
}

bool VIntlMgr::UnicodeToMacText(const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd,
                                int32_t count) const {
    return UnicodeToBytes(false, src, dst, dstEnd, count, false);
}

bool VIntlMgr::UnicodeCStringToMacText(const UniChar*& src, uint8_t*& dst,
                                       const uint8_t* dstEnd) const {
    return UnicodeToBytes(false, src, dst, dstEnd, 0, true);
}

bool VIntlMgr::UnicodeToAnsiText(const UniChar*& src, uint8_t*& dst, const uint8_t* dstEnd,
                                 int32_t count) const {
    return UnicodeToBytes(true, src, dst, dstEnd, count, false);
}

// Stops at the end of the input, at a full buffer or at a sequence cut off by the end, and
// bytesUsed tells where to resume. False is answered only for a value above U+10FFFF; malformed
// bytes become replacement units and the work goes on.
bool VIntlMgr::Utf8ToUnicode(const uint8_t* src, int32_t srcLength, int32_t* bytesUsed,
                             UniChar* dst, int32_t dstCapacity, int32_t* unitsWritten) {
    if (!src) srcLength = 0;
    if (!dst) dstCapacity = 0;
    int32_t in = 0;
    int32_t out = 0;
    bool result = true;
    while (in < srcLength && out < dstCapacity) {
        const uint8_t lead = src[in];
        if (lead <= 0x7F) {
            dst[out++] = lead;
            ++in;
            continue;
        }
        // Leads of well-formed sequences, with the range of their second byte; F4 to F7
        // accept any continuation so that values above U+10FFFF are recognised and refused.
        int32_t trailing = 0;
        uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F; // no encoded surrogates
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            trailing = 3;
            if (lead == 0xF0) low = 0x90;
        }
        if (trailing == 0) {
            dst[out++] = kReplacementUnit;
            ++in;
            continue;
        }
        // The mask keeps the payload bits of the lead: two trailing bytes give 0x0F, so E2 82 AC
        // starts from 2 and ends as 0x20AC.
        uint32_t value = lead & (0x3F >> trailing);
        int32_t k = 1;
        bool incomplete = false;
        for (; k <= trailing; ++k) {
            if (in + k >= srcLength) {
                incomplete = true;
                break;
            }
            const uint8_t next = src[in + k];
            const uint8_t lo = k == 1 ? low : 0x80;
            const uint8_t hi = k == 1 ? high : 0xBF;
            if (next < lo || next > hi) break;
            value = (value << 6) | (next & 0x3F);
        }
        // The sequence was well formed so far, so its bytes stay unread and the caller can offer
        // them again with more data behind them.
        if (incomplete) break;
        // The well-formed start of a broken sequence becomes a single replacement unit, and the
        // byte that broke it is read afresh. For E2 82 41, k stops at 2, two bytes are skipped and
        // 41 is then converted as 'A'.
        if (k <= trailing) {
            dst[out++] = kReplacementUnit;
            in += k;
            continue;
        }
        if (value > 0x10FFFF) {
            result = false;
            break;
        }
        if (value <= 0xFFFF) {
            dst[out++] = static_cast<UniChar>(value);
        } else {
            // Both halves of a surrogate pair must fit. For U+1F600 the rest is 0xF600, which
            // gives D83D and DE00.
            if (dstCapacity - out < 2) break;
            dst[out++] = static_cast<UniChar>(((value - 0x10000) >> 10) + 0xD800);
            dst[out++] = static_cast<UniChar>(((value - 0x10000) & 0x3FF) + 0xDC00);
        }
        in += trailing + 1;
    }
    if (bytesUsed) *bytesUsed = in;
    if (unitsWritten) *unitsWritten = out;
    return result;
}

// Answers true in every case, so a caller learns about a short buffer or a cut-off pair only by
// comparing unitsUsed with count. Surrogates without a partner are written as the replacement
// character.
bool VIntlMgr::UnicodeToUtf8(const UniChar* src, int32_t count, int32_t* unitsUsed, uint8_t* dst,
                             int32_t dstCapacity, int32_t* bytesWritten) {
    if (!src) count = 0;
    if (!dst) dstCapacity = 0;
    int32_t in = 0;
    int32_t out = 0;
    while (in < count) {
        const UniChar unit = src[in];
        uint32_t value = unit;
        int32_t taken = 1;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate at the very end may have its partner in the next piece of text, so
            // it is left unread.
            if (in + 1 >= count) break;
            const UniChar partner = src[in + 1];
            if (partner >= 0xDC00 && partner <= 0xDFFF) {
                value = ((unit - 0xD800u) << 10) + (partner - 0xDC00u) + 0x10000;
                taken = 2;
            } else {
                value = kReplacementUnit;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            value = kReplacementUnit;
        }
        const int32_t length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (dstCapacity - out < length) break;
        static constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Fills the trailing bytes from the last one back, six bits each, and leaves the top bits
        // for the lead byte. 0x20AC has length 3: AC, then 82, then 2 | E0 = E2.
        for (int32_t i = length - 1; i > 0; --i) {
            dst[out + i] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            value >>= 6;
        }
        dst[out] = static_cast<uint8_t>(value | kFirstByteMark[length]);
        out += length;
        in += taken;
    }
    if (unitsUsed) *unitsUsed = in;
    if (bytesWritten) *bytesWritten = out;
    return true;
}

// Works on a Pascal string, whose first byte is its length, which is why the limit is capped at
// 255.
void VIntlMgr::TruncateAtCharBoundary(uint8_t* pstr, int32_t maxLength) const {
    if (!pstr || maxLength < 0) return;
    if (maxLength > 255) maxLength = 255;
    if (pstr[0] < maxLength) return;
    pstr[0] = static_cast<uint8_t>(maxLength);
    if (maxLength < 1 || !fConverterData || fConverterData->GetKind() != kTableKindDoubleByte)
        return;
    // The offset counts from 0, so maxLength - 1 is the last byte kept. If that is the first half
    // of a two-byte character it is dropped too: with a limit of 5 and a lead byte in fifth place
    // the length becomes 4.
    if (CharacterByteType(reinterpret_cast<Ptr>(pstr + 1), static_cast<int16_t>(maxLength - 1),
                          static_cast<ScriptCode>(fScript)) == smFirstByte)
        pstr[0] = static_cast<uint8_t>(maxLength - 1);
}

bool VIntlMgr::StartsTwoByteChar(uint8_t byte) const {
    return fConverterData && fConverterData->IsLeadByte(&byte, false);
}

// Low units are ordered without tables, by value under strict and with a to z folded otherwise.
// Others are ordered by the system through their Mac forms.
int32_t VIntlMgr::CompareChars(UniChar c1, UniChar c2, bool strict) const {
    if (c1 < kCompareWeightCount && c2 < kCompareWeightCount) {
        if (strict) return Sign(c1 - c2);
        return Sign(CompareWeight(c1) - CompareWeight(c2));
    }
    if (c1 == c2) return 0;
    // Units without a Mac form (or whose forms the system orders as equal under strict) order
    // by their values, so that two distinct characters are never taken for one.
    uint8_t forms[2][1 + kCompareMacFormMax] = {};
    const UniChar units[2] = {c1, c2};
    bool mapped = fConverterData != nullptr;
    for (int32_t i = 0; i < 2 && mapped; ++i) {
        const UniChar* src = &units[i];
        uint8_t* dst = forms[i] + 1;
        UnicodeToMacText(src, dst, forms[i] + 1 + kCompareMacFormMax, 1);
        forms[i][0] = static_cast<uint8_t>(dst - (forms[i] + 1));
        // An empty form or a lone kUnmappedByte is no real mapping. Comparing such forms would
        // make unrelated characters look equal.
        mapped = forms[i][0] > 0 && !(forms[i][0] == 1 && forms[i][1] == kUnmappedByte);
    }
    if (mapped) {
        // Each form is built as a Pascal string because RelString expects one; strict turns on
        // both its case and its accent sensitivity. An equal order is accepted only when the
        // comparison is loose.
        const int32_t order = RelString(forms[0], forms[1], strict, strict);
        if (order != 0 || !strict) return Sign(order);
    }
    return Sign(c1 - c2);
}

// The wildcard counts only as the last unit of b, and only when a is at least as long as the part
// before it. With '*' as the wildcard, "abc" against "ab*" compares two units and answers 0.
int32_t VIntlMgr::CompareUnits(const UniChar* a, int32_t n, const UniChar* b, int32_t m,
                               bool strict, bool applyWildcard) const {
    if (!a) n = 0;
    if (!b) m = 0;
    if (applyWildcard && m > 0 && n >= m - 1 && b[m - 1] == fWildcard) {
        m -= 1;
        if (m == 0) return CompareChars(n > 0 ? a[0] : 0, b[0], strict);
        for (int32_t i = 0; i < m; ++i) {
            const int32_t order = CompareChars(i < n ? a[i] : 0, b[i], strict);
            if (order != 0) return order;
        }
        return 0;
    }
    // A string that has ended supplies unit 0, which orders before other units, so a prefix comes
    // before the longer string. Both ended gives 0 against 0 and stops the loop; a zero unit
    // inside the text has the same effect as the end.
    for (int32_t i = 0;; ++i) {
        const UniChar ua = i < n ? a[i] : 0;
        const UniChar ub = i < m ? b[i] : 0;
        if (ua < kCompareWeightCount && ub < kCompareWeightCount) {
            const int32_t order =
                strict ? Sign(ua - ub) : Sign(CompareWeight(ua) - CompareWeight(ub));
            if (order != 0) return order;
            if (ua == 0) return 0;
            continue;
        }
        if (ua != 0 && ub != 0) {
            const int32_t order = CompareChars(ua, ub, strict);
            if (order != 0) return order;
            continue;
        }
        return ua == 0 ? -1 : 1;
    }
}

int32_t VIntlMgr::CompareLocked(const VString* a, const VString* b, bool strict,
                                bool wildcard) const {
    // A null string orders before any other, and two nulls are equal.
    if (!a || !b) return !a && !b ? 0 : !a ? -1 : 1;
    auto* sa = const_cast<VString*>(a);
    auto* sb = const_cast<VString*>(b);
    const auto* ua = static_cast<const UniChar*>(sa->LockBuffer());
    const auto* ub = static_cast<const UniChar*>(sb->LockBuffer());
    const int32_t order = CompareUnits(ua, sa->GetLength(), ub, sb->GetLength(), strict, wildcard);
    sa->UnlockBuffer();
    sb->UnlockBuffer();
    return order;
}

namespace {

// A UTF-16 copy of a byte string, made through the manager's tables.
bool CopyAsUnicode(const VIntlMgr& mgr, const VString& source, VString& copy) {
    auto& bytes = const_cast<VString&>(source);
    const int32_t length = bytes.GetLength();
    // One unit per byte is always enough room, because a byte step yields at most one unit for
    // each byte it consumes. Three bytes holding one ASCII and one two-byte character give two
    // units, and the length is cut to that afterwards.
    if (!copy.SetLength(length)) return false;
    const auto* src = static_cast<const uint8_t*>(bytes.LockBuffer());
    auto* start = static_cast<UniChar*>(copy.LockBuffer());
    UniChar* dst = start;
    if (src && dst) {
        if (source.IsAnsi())
            mgr.AnsiTextToUnicode(src, dst, start + length, length);
        else
            mgr.MacTextToUnicode(src, dst, start + length, length);
    }
    const int32_t produced = dst && start ? static_cast<int32_t>(dst - start) : 0;
    copy.UnlockBuffer();
    bytes.UnlockBuffer();
    copy.SetLength(produced);
    copy.Terminate();
    return true;
}

// Byte strings up to this length are copied into a fixed string.
constexpr int32_t kShortCopyLength = 254;

} // namespace

int32_t VIntlMgr::CompareAnySet(const VString* a, const VString* b, bool strict,
                                bool wildcard) const {
    if (!a || !b) return !a && !b ? 0 : !a ? -1 : 1;
    if (a->IsUnicode() && b->IsUnicode()) return CompareLocked(a, b, strict, wildcard);
    VString* copies[2] = {nullptr, nullptr};
    const VString* sides[2] = {a, b};
    for (int32_t i = 0; i < 2; ++i) {
        // Only the byte side of a mixed pair is copied; a Unicode side is compared in place. The
        // copies belong to this method and are deleted on each way out.
        if (sides[i]->IsUnicode()) continue;
        if (sides[i]->GetLength() > kShortCopyLength)
            copies[i] = new VText;
        else
            copies[i] = new VStr<255>;
        if (!copies[i] || !CopyAsUnicode(*this, *sides[i], *copies[i])) {
            delete copies[0];
            delete copies[1];
            // Without memory for a copy two strings are never taken as equal.
            return 1;
        }
        sides[i] = copies[i];
    }
    const int32_t order = CompareLocked(sides[0], sides[1], strict, wildcard);
    delete copies[0];
    delete copies[1];
    return order;
}

// Reads both buffers as UTF-16 without checking, so strings that may hold bytes must go through
// CompareStrings.
int32_t VIntlMgr::CompareUnicode(const VString* a, const VString* b, bool strict) const {
    return CompareLocked(a, b, strict, IsWildcardEnabled());
}
int32_t VIntlMgr::CompareStrings(const VString* a, const VString* b, bool strict) const {
    return CompareAnySet(a, b, strict, IsWildcardEnabled());
}
int32_t VIntlMgr::CompareUnicodeLiteral(const VString* a, const VString* b, bool strict) const {
    return CompareLocked(a, b, strict, false);
}
int32_t VIntlMgr::CompareStringsLiteral(const VString* a, const VString* b, bool strict) const {
    return CompareAnySet(a, b, strict, false);
}

// The previous setting is answered so that a caller can put it back.
bool VIntlMgr::SetWildcardEnabled(bool enabled) {
    const bool previous = fWildcardEnabled != 0;
    fWildcardEnabled = enabled;
    return previous;
}

// Maps the units in place, one for one, so the length never changes; a unit outside the table's
// ranges stays as it is. The table is a range count, then for each range its first and last unit
// and one mapped unit for each member, in ascending order.
void VIntlMgr::ApplyCaseTable(TableSlotIndex index, UniChar* units, int32_t count) {
    TableSlot& slot = fTables[index];
    if (!units || count <= 0 || !slot.handle || !gMemoryMgr) return;
    // Only a lock taken here is undone at the end; a table that was already locked keeps its lock
    // and its pointer.
    const bool lockedHere = slot.locked == nullptr;
    if (lockedHere)
        slot.locked = reinterpret_cast<const uint8_t*>(gMemoryMgr->LockHandle(slot.handle));
    const uint8_t* table = slot.locked;
    const int32_t size = gMemoryMgr->GetHandleSize(slot.handle);
    if (table && size >= 2) {
        const int32_t ranges = LoadU16BE(table);
        for (int32_t u = 0; u < count; ++u) {
            const UniChar unit = units[u];
            int32_t offset = 2;
            for (int32_t r = 0; r < ranges && offset + 4 <= size; ++r) {
                const UniChar first = LoadU16BE(table + offset);
                const UniChar last = LoadU16BE(table + offset + 2);
                if (first > unit) break;
                if (last >= unit) {
                    // For a first range of 'a' to 'z', offset is 2 and 'c' has its mapping at 2 +
                    // 4 + 2 * 2 = 10. The size checks here and in the loop keep a table shorter
                    // than its counts claim from being read past its end.
                    const int32_t entry = offset + 4 + 2 * (unit - first);
                    if (entry + 2 <= size) units[u] = LoadU16BE(table + entry);
                    break;
                }
                offset += 4 + 2 * (last - first + 1);
            }
        }
    }
    if (lockedHere) {
        gMemoryMgr->UnlockHandle(slot.handle);
        slot.locked = nullptr;
    }
}

void VIntlMgr::UppercaseUnicode(UniChar* units, int32_t count, bool accent) {
    ApplyCaseTable(accent ? kUpperAccent : kUpperNoAccent, units, count);
}

void VIntlMgr::LowercaseUnicode(UniChar* units, int32_t count, bool accent) {
    ApplyCaseTable(accent ? kLowerAccent : kLowerNoAccent, units, count);
}
