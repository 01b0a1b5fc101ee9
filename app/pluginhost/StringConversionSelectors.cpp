// Conversions of strings and texts between the Mac set, the ANSI set and UTF-16 for plug-ins
// (424). Every length is checked before anything is written: a negative one is refused, a
// string form writes at most 256 bytes, a UTF-16 string at most 127 units.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pluginhost/SelectorHandlers.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/CharsetLanguages.h"

namespace {

using Conversion = PA_StringConversion;

constexpr int32_t kStringCharsMax = 255;
constexpr int32_t kUnicodeStringUnitsMax = 127;
// The longest text the ANSI-to-Mac text conversion makes.
constexpr int32_t kMacTextMax = 32000;

// Bytes of one set converted into another (or copied), never past `room`; answers the bytes
// written.
int32_t ConvertBytes(Conversion conversion, const uint8_t* source, int32_t length, uint8_t* dest,
                     int32_t room) {
    if (conversion == eSC_Copy || length == 0) {
        const int32_t n = std::min(length, room);
        if (n > 0) std::memmove(dest, source, static_cast<size_t>(n));
        return std::max(n, 0);
    }
    const uint8_t* from = source;
    uint8_t* to = dest;
    if (conversion == eSC_MacToAnsi)
        ConvertMacTextToAnsi(from, to, dest + room, length);
    else
        ConvertAnsiTextToMac(from, to, dest + room, length);
    return static_cast<int32_t>(to - dest);
}

// Operations 2 to 4 on strings: the source read in its form (at most 255 characters), the
// result written in the other with at most 256 bytes.
bool ConvertByteString(Conversion conversion, intptr_t form, const uint8_t* source, uint8_t* dest) {
    if (form < eSF_LengthByteToLengthByte || form > eSF_ZeroTerminatedToZeroTerminated)
        return false;
    const bool fromLengthByte =
        form == eSF_LengthByteToLengthByte || form == eSF_LengthByteToZeroTerminated;
    const bool toLengthByte =
        form == eSF_LengthByteToLengthByte || form == eSF_ZeroTerminatedToLengthByte;
    const uint8_t* chars = fromLengthByte ? source + 1 : source;
    const int32_t length =
        fromLengthByte
            ? source[0]
            : static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(source), kStringCharsMax));
    uint8_t converted[kStringCharsMax];
    const int32_t n = ConvertBytes(conversion, chars, length, converted, kStringCharsMax);
    if (toLengthByte) {
        dest[0] = static_cast<uint8_t>(n);
        std::memcpy(dest + 1, converted, static_cast<size_t>(n));
    } else {
        std::memcpy(dest, converted, static_cast<size_t>(n));
        dest[n] = 0;
    }
    return true;
}

// Operations 0 and 1 on strings: UTF-16 in a length-byte string whose length counts bytes.
void ConvertUnicodeString(Conversion conversion, const uint8_t* source, uint8_t* dest) {
    if (conversion == eSC_UnicodeToMac) {
        UniChar units[kStringCharsMax / 2 + 1];
        const int32_t count = source[0] / 2;
        std::memcpy(units, source + 1, static_cast<size_t>(count) * sizeof(UniChar));
        dest[0] = static_cast<uint8_t>(UnicodeToMac(units, count, dest + 1, kStringCharsMax));
        return;
    }
    UniChar units[kUnicodeStringUnitsMax];
    const int32_t count = MacToUnicode(source + 1, source[0], units, kUnicodeStringUnitsMax);
    dest[0] = static_cast<uint8_t>(count * sizeof(UniChar));
    std::memcpy(dest + 1, units, static_cast<size_t>(count) * sizeof(UniChar));
}

void ConvertStringForm(EngineBlock& block) {
    const auto* source = reinterpret_cast<const uint8_t*>(block.fParam3);
    auto* dest = reinterpret_cast<uint8_t*>(block.fParam4);
    const auto conversion = static_cast<Conversion>(block.fParam1);
    if (!source || !dest) return;
    if (conversion == eSC_UnicodeToMac || conversion == eSC_MacToUnicode) {
        ConvertUnicodeString(conversion, source, dest);
    } else if (conversion >= eSC_MacToAnsi && conversion <= eSC_Copy) {
        if (!ConvertByteString(conversion, block.fParam2, source, dest)) return;
    } else {
        return;
    }
    block.fError = 0;
}

// The handle's text between UTF-16 and the Mac set, the handle resized to the result.
bool ConvertHandleText(Conversion conversion, Handle h) {
    const int32_t size = static_cast<int32_t>(GetHandleSize(h));
    std::vector<uint8_t> bytes(*h, *h + size);
    std::vector<uint8_t> out;
    if (conversion == eSC_UnicodeToMac) {
        std::vector<UniChar> units(size_t(size) / 2);
        std::memcpy(units.data(), bytes.data(), units.size() * sizeof(UniChar));
        out.resize(units.size() * 2 + 1);
        out.resize(size_t(
            UnicodeToMac(units.data(), int32_t(units.size()), out.data(), int32_t(out.size()))));
    } else {
        std::vector<UniChar> units(size_t(size) + 1);
        units.resize(size_t(MacToUnicode(bytes.data(), size, units.data(), int32_t(units.size()))));
        out.resize(units.size() * sizeof(UniChar));
        std::memcpy(out.data(), units.data(), out.size());
    }
    SetHandleSize(h, static_cast<Size>(out.size()));
    if (MemError() != noErr) return false;
    if (!out.empty()) std::memcpy(*h, out.data(), out.size());
    return true;
}

// A new handle holding `length` bytes of source, converted (ANSI to Mac: room for three times
// the length, cut to 32000 bytes) or copied.
Handle NewConvertedHandle(Conversion conversion, const uint8_t* source, int32_t length) {
    const int64_t room =
        conversion == eSC_AnsiToMac ? std::min<int64_t>(int64_t{length} * 3, kMacTextMax) : length;
    Handle h = NewHandle(static_cast<Size>(room));
    if (!h) return nullptr;
    const int32_t n = ConvertBytes(conversion == eSC_AnsiToMac ? eSC_AnsiToMac : eSC_Copy, source,
                                   length, reinterpret_cast<uint8_t*>(*h), int32_t(room));
    SetHandleSize(h, n);
    return h;
}

void ConvertTextForm(EngineBlock& block) {
    const auto conversion = static_cast<Conversion>(block.fParam1);
    auto* buffer = reinterpret_cast<uint8_t*>(block.fParam3);
    if (conversion == eSC_AnsiToMac || conversion == eSC_NewHandleCopy) {
        if (block.fParam4 < 0 || block.fParam4 > INT32_MAX || (!buffer && block.fParam4 > 0))
            return;
        Handle h = NewConvertedHandle(conversion, buffer, static_cast<int32_t>(block.fParam4));
        if (!h) return;
        block.fHandle = h;
        block.fParam4 = GetHandleSize(h);
        block.fError = 0;
        return;
    }
    Handle h = LiveHandleOf(block.fHandle);
    if (!h) return;
    const int32_t size = static_cast<int32_t>(GetHandleSize(h));
    if (conversion == eSC_UnicodeToMac || conversion == eSC_MacToUnicode) {
        if (ConvertHandleText(conversion, h)) block.fError = 0;
    } else if (conversion == eSC_MacToAnsi) {
        // The caller's buffer holds the text's size; the work buffer three times as much.
        std::vector<uint8_t> work;
        int32_t room = size;
        if (!buffer) {
            room = static_cast<int32_t>(std::min<int64_t>(int64_t{size} * 3, INT32_MAX));
            work.resize(size_t(room) + 1);
            buffer = work.data();
        }
        block.fParam4 =
            ConvertBytes(eSC_MacToAnsi, reinterpret_cast<const uint8_t*>(*h), size, buffer, room);
        block.fError = 0;
    } else if (conversion == eSC_Copy) {
        if (buffer) std::memcpy(buffer, *h, static_cast<size_t>(size));
        block.fParam4 = size;
        block.fError = 0;
    }
}

} // namespace

int32_t UnicodeToMac(const UniChar* units, int32_t count, uint8_t* dest, int32_t room) {
    VText text;
    if (!text.SetFromUniBlock(units, 0, count, nullptr)) return 0;
    return text.ToBlock(dest, room, kCharSetMac);
}

int32_t MacToUnicode(const uint8_t* bytes, int32_t count, UniChar* dest, int32_t maxUnits) {
    VText text;
    if (!text.SetFromBlock(bytes, 0, count, kCharSetMac, nullptr)) return 0;
    return text.ToUniBlock(dest, 0, maxUnits, nullptr);
}

void ConvertStringsOp(EngineBlock& block) {
    block.fError = eER_CallNotImplemented;
    if (block.fParam2 != 0)
        ConvertStringForm(block);
    else
        ConvertTextForm(block);
}
