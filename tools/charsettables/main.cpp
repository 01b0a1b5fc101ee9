// Writes the application's character-set tables of class 0 (Mac Roman and Windows-1252,
// through iconv), its case tables (through ICU) and the built-in Western byte tables, so that
// no table is ever typed by hand.
//
//   kz-charset-tables <output folder>
//
// Files: macu-0.bin umac-0.bin winu-0.bin uwin-0.bin lwrn.bin lwra.bin uprn.bin upra.bin
// (big-endian, in the layouts of the table resources) and WesternByteTables.inc.
#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <kzmac/StoredFields.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A range is worth splitting when the identity slots between two changed units would cost
// more than a new range header.
constexpr uint32_t kMaxGapInRange = 4;
// Units below this get no entry in the Unicode-to-bytes tables.
constexpr uint32_t kFirstTableUnit = 0x80;

// Characters that the other byte set lacks pair up so that the two built-in tables are each
// other's inverse.
const std::pair<uint8_t, uint8_t> kAnsiToMacFill[] = {
    {0x81, 0xB0}, {0x8A, 0xDE}, {0x8D, 0xB2}, {0x8E, 0xB3}, {0x8F, 0xB6},
    {0x90, 0xB7}, {0x9A, 0xDF}, {0x9D, 0xBA}, {0x9E, 0xFD}, {0xA4, 0xDB},
    {0xA6, 0xBD}, {0xAD, 0xF0}, {0xB2, 0xC3}, {0xB3, 0xC5}, {0xB9, 0xC6},
    {0xBC, 0xF9}, {0xBD, 0xDA}, {0xBE, 0xD7}, {0xD0, 0xF5}, {0xD7, 0xFB},
    {0xDD, 0xFA}, {0xDE, 0xB8}, {0xF0, 0xFE}, {0xFD, 0xFF}, {0xFE, 0xB9}};
// Apart from {0xAD, 0x80}, each pair is one of kAnsiToMacFill turned round, as {0xB0, 0x81} is of
// {0x81, 0xB0}, so a change to one list needs the matching change in the other.
const std::pair<uint8_t, uint8_t> kMacToAnsiFill[] = {
    {0xAD, 0x80}, {0xB0, 0x81}, {0xB2, 0x8D}, {0xB3, 0x8E}, {0xB6, 0x8F},
    {0xB7, 0x90}, {0xB8, 0xDE}, {0xB9, 0xFE}, {0xBA, 0x9D}, {0xBD, 0xA6},
    {0xC3, 0xB2}, {0xC5, 0xB3}, {0xC6, 0xB9}, {0xD7, 0xBE}, {0xDA, 0xBD},
    {0xDE, 0x8A}, {0xDF, 0x9A}, {0xF0, 0xAD}, {0xF5, 0xD0}, {0xF9, 0xBC},
    {0xFA, 0xDD}, {0xFB, 0xD7}, {0xFD, 0x9E}, {0xFE, 0xF0}, {0xFF, 0xFD}};

// Converts one byte with a converter of its own, so no state carries over from byte to byte.
// Naming UTF-16BE keeps iconv from writing a byte-order mark, and so exactly two bytes of output
// mean one unit. An unknown set, an undefined byte and a character of more than one unit all give
// nullopt.
std::optional<uint16_t> ByteToUnit(const char* charset, uint8_t byte) {
    iconv_t cd = iconv_open("UTF-16BE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || sizeof out - outLeft != 2) return std::nullopt;
    return LoadU16BE(out);
}

// The 256 units of a byte set; bytes the set leaves undefined keep their C1 control unit, as
// the Windows conversions do.
bool ByteSetUnits(const char* charset, std::vector<uint16_t>& units) {
    units.assign(256, 0);
    for (int b = 0; b < 256; ++b) {
        std::optional<uint16_t> unit = ByteToUnit(charset, static_cast<uint8_t>(b));
        if (!unit) {
            // Only 0x80 to 0x9F may be undefined. A set that iconv does not know at all also ends
            // here, at byte 0.
            if (b < 0x80 || b > 0x9F) {
                std::fprintf(stderr, "kz-charset-tables: %s has no character for 0x%02X\n", charset,
                             b);
                return false;
            }
            unit = static_cast<uint16_t>(b);
        }
        units[b] = *unit;
    }
    return true;
}

// A 16-bit 1, then the 256 units in byte order, all big-endian: 514 bytes.
std::vector<uint8_t> BytesToUnicodeTable(const std::vector<uint16_t>& units) {
    std::vector<uint8_t> out;
    Append16BE(out, 1);
    for (uint16_t u : units)
        Append16BE(out, u);
    return out;
}

// Ranges of 16-bit values keyed by unit, each value written by put.
template <typename Put>
std::vector<uint8_t> RangeTable(std::optional<uint32_t> width,
                                const std::map<uint32_t, uint32_t>& map, uint32_t identityBase,
                                Put put) {
    // The map is walked in ascending order, so a unit either stretches the last range or opens a
    // new one. After 0xA0, the unit 0xA4 (a distance of 4) joins the range and 0xA5 would start
    // another.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const auto& [unit, value] : map) {
        (void)value;
        if (!ranges.empty() && unit - ranges.back().second <= kMaxGapInRange)
            ranges.back().second = unit;
        else
            ranges.push_back({unit, unit});
    }
    std::vector<uint8_t> out;
    // The case tables have no width word and begin with the range count.
    if (width) Append16BE(out, *width);
    Append16BE(out, static_cast<uint32_t>(ranges.size()));
    for (const auto& [first, last] : ranges) {
        Append16BE(out, first);
        Append16BE(out, last);
        for (uint32_t u = first; u <= last; ++u) {
            // A slot inside a range that the map lacks holds its own unit when identityBase is not
            // zero, and 0 otherwise.
            auto it = map.find(u);
            put(out, it != map.end() ? it->second : identityBase ? u : 0);
        }
    }
    return out;
}

// Turns the byte-to-unit list round. When two bytes share a unit, emplace keeps the first, which
// is the lower byte.
std::vector<uint8_t> UnicodeToBytesTable(const std::vector<uint16_t>& units) {
    std::map<uint32_t, uint32_t> reverse;
    for (int b = 0; b < 256; ++b)
        if (units[b] >= kFirstTableUnit) reverse.emplace(units[b], static_cast<uint32_t>(b));
    // One-byte slots padded to an even length; a zero slot holds no character.
    return RangeTable(1, reverse, 0, [](std::vector<uint8_t>& out, uint32_t byte) {
        out.push_back(static_cast<uint8_t>(byte));
        out.push_back(0);
    });
}

// Decomposes the character and returns its base only when everything after it is a non-spacing
// mark: U+00E9 gives "e" and U+0301, hence "e". A Hangul syllable decomposes into letters and is
// returned whole, as is any character on failure.
UChar32 WithoutAccent(UChar32 c, const icu::Normalizer2& nfd) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed;
    nfd.normalize(icu::UnicodeString(c), decomposed, status);
    if (U_FAILURE(status) || decomposed.length() == 0) return c;
    UChar32 base = decomposed.char32At(0);
    for (int32_t i = U16_LENGTH(base); i < decomposed.length();) {
        UChar32 mark = decomposed.char32At(i);
        if (u_charType(mark) != U_NON_SPACING_MARK) return c;
        i += U16_LENGTH(mark);
    }
    return base;
}

// Without keepAccents the accent goes before the case is mapped, so U+00E9 in upper case gives
// "E", and U+00C9 with it. Only characters that change enter the map; the identity base 1 fills
// the gaps between them.
std::vector<uint8_t> CaseTable(bool upper, bool keepAccents, const icu::Normalizer2& nfd) {
    std::map<uint32_t, uint32_t> map;
    for (UChar32 c = 0; c <= 0xFFFF; ++c) {
        // Surrogates are halves of characters and have no case of their own.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        UChar32 base = keepAccents ? c : WithoutAccent(c, nfd);
        UChar32 mapped = upper ? u_toupper(base) : u_tolower(base);
        // The table's slots are 16 bits wide, so a result beyond them leaves the character
        // unmapped.
        if (mapped > 0xFFFF) mapped = c;
        if (mapped != c) map.emplace(static_cast<uint32_t>(c), static_cast<uint32_t>(mapped));
    }
    return RangeTable(std::nullopt, map, 1,
                      [](std::vector<uint8_t>& out, uint32_t unit) { Append16BE(out, unit); });
}

// The byte of the other set for each byte: the same character, else the fill pair.
bool CrossTable(const std::vector<uint16_t>& from, const std::vector<uint16_t>& to,
                const std::pair<uint8_t, uint8_t>* fill, std::size_t fillCount,
                std::vector<uint8_t>& table) {
    std::map<uint16_t, uint8_t> byUnit;
    for (int b = 0; b < 256; ++b)
        byUnit.emplace(to[b], static_cast<uint8_t>(b));
    std::vector<int> result(256, -1);
    // The fill pairs go in first and win over a shared character, because the loop below skips
    // each byte that already has a result.
    for (std::size_t i = 0; i < fillCount; ++i)
        result[fill[i].first] = fill[i].second;
    for (int b = 0; b < 256; ++b) {
        if (result[b] >= 0) continue;
        auto it = byUnit.find(from[b]);
        if (it == byUnit.end()) {
            std::fprintf(stderr, "kz-charset-tables: no counterpart for 0x%02X\n", b);
            return false;
        }
        result[b] = it->second;
    }
    // No -1 is left at this point, since a byte without a counterpart has already returned false;
    // each int fits a byte.
    table.assign(result.begin(), result.end());
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that an error in writing out the buffered bytes is seen as well.
    out.close();
    if (!out) std::fprintf(stderr, "kz-charset-tables: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// Makes the table's C++ text, 16 values a line: a new line opens before values 0, 16, 32 and so
// on.
std::string ArrayText(const char* name, const std::vector<uint8_t>& table) {
    std::string text = "constexpr uint8_t " + std::string(name) + "[256] = {";
    char item[8];
    for (int i = 0; i < 256; ++i) {
        text += i == 0 ? "\n    " : i % 16 ? ", " : ",\n    ";
        std::snprintf(item, sizeof item, "0x%02X", static_cast<unsigned>(table[i]));
        text += item;
    }
    return text + ",\n};\n";
}

} // namespace

// Returns 2 for wrong arguments, 1 for any failure and 0 when all nine files are written. The byte
// units and cross tables are made before the first file, so a missing character set leaves the
// folder untouched.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kz-charset-tables <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<uint16_t> mac, ansi;
    if (!ByteSetUnits("MACINTOSH", mac) || !ByteSetUnits("CP1252", ansi)) return 1;

    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this instance; it must not be deleted.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd) {
        std::fprintf(stderr, "kz-charset-tables: no NFD normaliser\n");
        return 1;
    }

    std::vector<uint8_t> ansiToMac, macToAnsi;
    if (!CrossTable(ansi, mac, kAnsiToMacFill, std::size(kAnsiToMacFill), ansiToMac) ||
        !CrossTable(mac, ansi, kMacToAnsiFill, std::size(kMacToAnsiFill), macToAnsi))
        return 1;

    const std::string inc =
        "// Generated by kz-charset-tables from iconv's MACINTOSH and CP1252.\n" +
        ArrayText("kWesternAnsiToMac", ansiToMac) + ArrayText("kWesternMacToAnsi", macToAnsi);
    // The first file that fails stops the chain; the files written before it stay in the folder.
    bool ok =
        WriteFile(folder + "/macu-0.bin", BytesToUnicodeTable(mac)) &&
        WriteFile(folder + "/umac-0.bin", UnicodeToBytesTable(mac)) &&
        WriteFile(folder + "/winu-0.bin", BytesToUnicodeTable(ansi)) &&
        WriteFile(folder + "/uwin-0.bin", UnicodeToBytesTable(ansi)) &&
        WriteFile(folder + "/lwrn.bin", CaseTable(false, false, *nfd)) &&
        WriteFile(folder + "/lwra.bin", CaseTable(false, true, *nfd)) &&
        WriteFile(folder + "/uprn.bin", CaseTable(true, false, *nfd)) &&
        WriteFile(folder + "/upra.bin", CaseTable(true, true, *nfd)) &&
        WriteFile(folder + "/WesternByteTables.inc", std::vector<uint8_t>(inc.begin(), inc.end()));
    return ok ? 0 : 1;
}
