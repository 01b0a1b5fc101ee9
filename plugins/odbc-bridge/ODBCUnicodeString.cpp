/*
 * Holds one text as a heap buffer of UTF-16 units closed by a zero unit. The setters and the copy
 * constructor end in Hold, which allocates the new buffer and derives length and size from the
 * count; byte input is decoded by FromBytes first. On the way out, CopyToBuffer copies the units
 * or converts them through ToUtf8, and CreateCharsBuffer allocates a buffer for it to fill. The
 * pointer is null exactly when length and size are 0, so a null test means empty.
 */
#include "ODBCUnicodeString.h"

#include <KzPluginAPI.h>

#include <kzmac/CFBase.h>
#include <kzmac/CFString.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr PA_Unichar kReplacementUnit = 0xFFFD;
// The most units whose buffer size (2 × units + 2) fits the 32-bit size.
constexpr size_t kUnitsMax = (std::numeric_limits<int32_t>::max() - 2) / 2;

bool IsHighSurrogate(PA_Unichar unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(PA_Unichar unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends one run of units without a zero unit, in UTF-8.
bool AppendRunAsUtf8(const PA_Unichar* units, size_t count, std::string& out) {
    // Works on a copy, so lone surrogates can be overwritten while the caller's units stay
    // untouched.
    std::vector<UniChar> run(units, units + count);
    for (size_t i = 0; i < count; ++i) {
        // A pair is stepped over as one, so its low half is never judged alone: D83D DE00 stays,
        // while D83D 0041 becomes FFFD 0041.
        if (IsHighSurrogate(run[i]) && i + 1 < count && IsLowSurrogate(run[i + 1]))
            ++i;
        else if (IsHighSurrogate(run[i]) || IsLowSurrogate(run[i]))
            run[i] = kReplacementUnit;
    }
    CFStringRef text =
        CFStringCreateWithCharacters(nullptr, run.data(), static_cast<CFIndex>(run.size()));
    if (!text) return false;
    std::vector<char> bytes(3 * count + 1);
    const bool ok = CFStringGetCString(text, bytes.data(), static_cast<CFIndex>(bytes.size()),
                                       kCFStringEncodingUTF8);
    CFRelease(text);
    // Appends up to the first zero byte, which is why a run may hold no zero unit.
    if (ok) out.append(bytes.data());
    return ok;
}

// The whole text in UTF-8; a zero unit stays a zero byte.
bool ToUtf8(const PA_Unichar* units, size_t count, std::string& out) {
    out.clear();
    size_t start = 0;
    // Goes one past the last unit so that the final run is written too: for A, 0, B, the run A
    // goes out at i = 1 with a zero byte after it, and B at i = 3.
    for (size_t i = 0; i <= count; ++i) {
        if (i < count && units[i] != 0) continue;
        if (i > start && !AppendRunAsUtf8(units + start, i - start, out)) return false;
        if (i < count) out.push_back('\0');
        start = i + 1;
    }
    return true;
}

// The number of bytes before a UTF-8 sequence that the end cuts short.
size_t WithoutCutEnd(const uint8_t* bytes, size_t count) {
    // Looks back for the byte that starts the last character. With E2 82 at the end it stops at
    // back = 2, needs 3 bytes and gives count - 2; with E2 82 AC nothing is cut.
    for (size_t back = 1; back <= 3 && back <= count; ++back) {
        const uint8_t byte = bytes[count - back];
        if ((byte & 0xC0) == 0x80) continue;
        const size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? count - back : count;
    }
    return count;
}

bool FromBytes(const uint8_t* bytes, size_t count, std::vector<PA_Unichar>& out) {
    out.clear();
    CFStringRef text = CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(count),
                                               kCFStringEncodingUTF8, false);
    // Tried only once the whole input has been refused, so valid UTF-8 is never shortened.
    if (const size_t whole = WithoutCutEnd(bytes, count); !text && whole < count)
        text = CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(whole),
                                       kCFStringEncodingUTF8, false);
    // Starts again from the full count: 61 E9 20 is not UTF-8 and has no cut end, so it becomes
    // three units, one for each byte.
    if (!text)
        text = CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(count),
                                       kCFStringEncodingISOLatin1, false);
    if (!text) return false;
    const CFIndex length = CFStringGetLength(text);
    out.resize(static_cast<size_t>(length));
    if (length > 0) CFStringGetCharacters(text, CFRangeMake(0, length), out.data());
    CFRelease(text);
    return true;
}

} // namespace

ODBCUnicodeString::ODBCUnicodeString(const PA_Unistring& text) {
    SetUnichars(text.fString, text.fLength);
}

ODBCUnicodeString::ODBCUnicodeString(const PA_Unichar* units, SQLLEN count) {
    SetUnichars(units, count);
}

ODBCUnicodeString::ODBCUnicodeString(const SQLCHAR* bytes, SQLLEN count) {
    SetBytes(bytes, count);
}

ODBCUnicodeString::ODBCUnicodeString(const ODBCUnicodeString& other) {
    Hold(other.fBuffer, static_cast<size_t>(other.fLength));
}

ODBCUnicodeString& ODBCUnicodeString::operator=(const ODBCUnicodeString& other) {
    if (this != &other) {
        // The source may be this object's own text: keep it until the copy is made.
        ODBCUnicodeString copy(other);
        // After the swap the copy owns the old buffer and frees it at the end of the block. If the
        // copy could not be allocated, this object ends up empty.
        std::swap(fSize, copy.fSize);
        std::swap(fLength, copy.fLength);
        std::swap(fBuffer, copy.fBuffer);
    }
    return *this;
}

ODBCUnicodeString& ODBCUnicodeString::operator=(const PA_Unistring& text) {
    SetUnichars(text.fString, text.fLength);
    return *this;
}

ODBCUnicodeString::~ODBCUnicodeString() {
    Clear();
}

void ODBCUnicodeString::Clear() {
    delete[] fBuffer;
    fBuffer = nullptr;
    fSize = 0;
    fLength = 0;
}

bool ODBCUnicodeString::Hold(const PA_Unichar* units, size_t count) {
    // The upper limit comes before the casts to 32 bits below: 1073741822 units give a size of
    // 2147483646, and one more would overflow.
    if (!units || count == 0 || count > kUnitsMax) {
        Clear();
        return false;
    }
    PA_Unichar* buffer = new (std::nothrow) PA_Unichar[count + 1];
    if (!buffer) {
        Clear();
        return false;
    }
    // Exactly count units: the source need not carry a terminator.
    std::memcpy(buffer, units, count * sizeof(PA_Unichar));
    buffer[count] = 0;
    // Clear also zeroes length and size, so the new values must be set after it.
    Clear();
    fBuffer = buffer;
    fLength = static_cast<int32_t>(count);
    fSize = static_cast<int32_t>(2 * count + 2);
    return true;
}

void ODBCUnicodeString::SetUnichars(const PA_Unichar* units, SQLLEN count) {
    // SQL_NTS is negative, so it has to be turned into a real count before the test below takes it
    // for an empty text.
    if (units && count == SQL_NTS) {
        count = 0;
        while (units[count] != 0)
            ++count;
    }
    if (!units || count <= 0) {
        Clear();
        return;
    }
    // The source may be this object's own text: Hold copies before it frees.
    Hold(units, static_cast<size_t>(count));
}

void ODBCUnicodeString::SetBytes(const SQLCHAR* bytes, SQLLEN count) {
    if (bytes && count == SQL_NTS)
        count = static_cast<SQLLEN>(std::strlen(reinterpret_cast<const char*>(bytes)));
    std::vector<PA_Unichar> units;
    if (!bytes || count <= 0 || !FromBytes(bytes, static_cast<size_t>(count), units)) {
        Clear();
        return;
    }
    Hold(units.data(), units.size());
}

SQLLEN ODBCUnicodeString::CopyToBuffer(void* buffer, SQLLEN bufferSize, int32_t code) const {
    if (!buffer || bufferSize < 1) return 0;
    // This fill supplies the terminator for both codes, since the copies below always stop short
    // of the buffer's end.
    std::memset(buffer, 0, static_cast<size_t>(bufferSize));
    if (!fBuffer) return 0;
    if (code == kODBCCharSetUtf16) {
        // Keeps one unit back for the terminator and ignores an odd last byte: 7 bytes leave room
        // for 2 units, fewer than 4 for none.
        const SQLLEN room = bufferSize / 2 - 1;
        if (room <= 0) return 0;
        SQLLEN units = std::min<SQLLEN>(fLength, room);
        // Both indexes are valid here, as units is at least 1 and below the length. For A D83D
        // DE00 with room for 2, only A is copied and the answer is 2 bytes.
        if (units < fLength && IsHighSurrogate(fBuffer[units - 1]) &&
            IsLowSurrogate(fBuffer[units]))
            --units;
        std::memcpy(buffer, fBuffer, static_cast<size_t>(units) * sizeof(PA_Unichar));
        return units * static_cast<SQLLEN>(sizeof(PA_Unichar));
    }
    if (code != kODBCCharSetBytes) return 0;
    std::string bytes;
    if (!ToUtf8(fBuffer, static_cast<size_t>(fLength), bytes)) return 0;
    // For 61 E2 82 AC and a buffer of 4, fit starts at 3, backs off over AC and 82, and stops at
    // E2, leaving the single byte 61.
    size_t fit = std::min(bytes.size(), static_cast<size_t>(bufferSize - 1));
    // Back off to the start of the character that the buffer's end would cut.
    if (fit < bytes.size())
        while (fit > 0 && (static_cast<uint8_t>(bytes[fit]) & 0xC0) == 0x80)
            --fit;
    std::memcpy(buffer, bytes.data(), fit);
    return static_cast<SQLLEN>(fit);
}

std::unique_ptr<SQLCHAR[]> ODBCUnicodeString::CreateCharsBuffer(int32_t code,
                                                                SQLLEN* convertedLength) const {
    if (convertedLength) *convertedLength = 0;
    if (!fBuffer || (code != kODBCCharSetBytes && code != kODBCCharSetUtf16)) return nullptr;
    const size_t size = code == kODBCCharSetBytes ? 3 * static_cast<size_t>(fLength) + 1
                                                  : 2 * static_cast<size_t>(fLength) + 2;
    std::unique_ptr<SQLCHAR[]> buffer(new (std::nothrow) SQLCHAR[size]);
    if (!buffer) return nullptr;
    // The size covers the longest result, so nothing is truncated here. If the conversion fails,
    // the caller still gets a zero-filled buffer, with length 0.
    const SQLLEN converted = CopyToBuffer(buffer.get(), static_cast<SQLLEN>(size), code);
    if (convertedLength) *convertedLength = converted;
    return buffer;
}

void ODBCUnicodeString::SetUnistring(PA_Unistring* target) const {
    if (!target) return;
    static const PA_Unichar kEmpty[1] = {0};
    PA_SetUnistring(target, fBuffer ? fBuffer : kEmpty);
}
