// Layouts and names of the character-set conversion tables and the per-language tables.
//
// The 'UCVT' table file (read mapped, never written), numbers big-endian:
//   header, 44 bytes at 0: magic "UCVT" (4), not read (4), the class it serves, 0 to 16 (4),
//   then the offsets from the start of the file of the Mac-to-UTF-16 (4), UTF-16-to-Mac (4),
//   ANSI-to-UTF-16 (4) and UTF-16-to-ANSI (4) tables, then 16 bytes not read.
//   Each table starts with a 12-byte header; only the kind at bytes 8-9 of the UTF-16-to-Mac
//   table's header is read, and it is the kind of the whole file: 1 single-byte, 2 double-byte.
//   Bytes to UTF-16, kind 1: 256 units indexed by the byte. Kind 2: 256 lead-byte flags
//   (1 marks a first byte), 256 bytes not read, then 65536 units indexed by the code (a single
//   byte's own value, or first byte * 256 + second byte).
//   UTF-16 to bytes, kind 1: 65536 bytes indexed by the unit, 0 meaning no character (but for
//   U+0000). Kind 2: 65536 16-bit codes, a value up to 0xFF one byte (0 none), a larger value
//   two bytes, high byte first.
// Rules a file must obey to serve its class: all 44 header bytes are present, the magic and
// the class match, and each table with everything the kind says it holds lies inside the file.
//
// The table resources ('macu', 'umac', 'winu', 'uwin', id = the class), when no file serves:
//   bytes to UTF-16: a 16-bit width W; W = 1: 256 units indexed by the byte; W > 1: a 16-bit
//   entry count N, then N entries in ascending byte order, each a unit and then the
//   character's bytes (W of them, ended early by a zero byte) padded to an even size.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/StoredFields.h"

// The 'UCVT' table file.
constexpr uint32_t kTableFileMagic = FourCharCodeOf("UCVT");
constexpr int32_t kTableFileHeaderSize = 44;
constexpr int32_t kTableFileClassOffset = 8;
constexpr int32_t kTableFileMacToUniOffset = 12;
constexpr int32_t kTableFileUniToMacOffset = 16;
constexpr int32_t kTableFileAnsiToUniOffset = 20;
constexpr int32_t kTableFileUniToAnsiOffset = 24;
// Every table of the file starts with this header; only the kind of the UTF-16-to-Mac table
// is read.
constexpr int32_t kTableHeaderSize = 12;
constexpr int32_t kTableKindOffset = 8;
constexpr int16_t kTableKindSingleByte = 1;
constexpr int16_t kTableKindDoubleByte = 2;
// A double-byte bytes-to-UTF-16 table: the lead-byte flags, an area not read, then the units.
constexpr int32_t kLeadByteFlagCount = 256;
constexpr int32_t kLeadByteAreaSize = 512;
constexpr int32_t kByteCodeCount = 256;
constexpr int32_t kUnitCodeCount = 65536;
constexpr uint8_t kLeadByteFlag = 1;

constexpr char kExtensionsFolderName[] = "Kz Extensions";
constexpr char kLanguageSupportFolderName[] = "Language Support";
// Among several files of a class, one whose name starts so wins.
constexpr char kPreferredTablePrefix[] = "mac_";
constexpr int32_t kTablePathMax = 1024;

// The table resources, with the class number as id.
constexpr ResType kMacToUniResType = FourCharCodeOf("macu");
constexpr ResType kUniToMacResType = FourCharCodeOf("umac");
constexpr ResType kAnsiToUniResType = FourCharCodeOf("winu");
constexpr ResType kUniToAnsiResType = FourCharCodeOf("uwin");

// Case tables: 'a' keeps the accents, 'n' drops them.
constexpr ResType kLowerNoAccentResType = FourCharCodeOf("lwrn");
constexpr ResType kLowerAccentResType = FourCharCodeOf("lwra");
constexpr ResType kUpperNoAccentResType = FourCharCodeOf("uprn");
constexpr ResType kUpperAccentResType = FourCharCodeOf("upra");
constexpr ResType kUnicodeSetResType = FourCharCodeOf("uset");
constexpr int16_t kUnicodeSetCount = 4;

// A character-set class: the number, 0 to 16, of one set of conversion tables; -1 none.
using CharsetClass = int32_t;
constexpr CharsetClass kCharsetClassCount = 17;
constexpr CharsetClass kNoCharsetClass = -1;
constexpr CharsetClass kWesternCharsetClass = 0;

// VIntlMgr::Init: a table of the language is missing.
constexpr int32_t kErrIntlTablesMissing = -8232;

// Language ids.
constexpr int32_t kLanguageNotSet = -2;
constexpr int32_t kLanguageSystem = 0;
constexpr int32_t kLanguageUSEnglish = 1033;
constexpr int32_t kPrimaryLanguageMask = 0x3FF;
constexpr int32_t kSublanguageDefault = 0x400;

constexpr int32_t DefaultSublanguageOf(int32_t id) {
    return (id & kPrimaryLanguageMask) | kSublanguageDefault;
}

constexpr UniChar kDefaultWildcard = '@';
constexpr UniChar kReplacementUnit = 0xFFFD;
constexpr uint8_t kUnmappedByte = '?';
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr UniChar kLineSeparator = 0x2028;
constexpr UniChar kParagraphSeparator = 0x2029;
// The characters the comparison orders by its own weights.
constexpr int32_t kCompareWeightCount = 0xC0;
// Longest Mac form of one UTF-16 unit that the comparison builds.
constexpr int32_t kCompareMacFormMax = 6;
// Default GDI character set.
constexpr int32_t kDefaultWindowsCharset = 1;
