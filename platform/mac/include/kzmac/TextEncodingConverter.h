// Text encodings: script information to encodings and back, and the Unicode converter.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Script.h>

extern "C" {

// One 32-bit value carries base, variant and format together: CreateTextEncoding joins the three
// and the Get functions take them out again. Two encodings with the same base can therefore still
// differ, so compare bases through GetTextEncodingBase.
typedef uint32_t TextEncoding;
typedef uint32_t TextEncodingBase;
typedef uint32_t TextEncodingVariant;
typedef uint32_t TextEncodingFormat;
typedef uint32_t OptionBits;
// Lengths passed to the converter count bytes, also for UniChar input: five 16-bit characters make
// a length of 10.
typedef unsigned long ByteCount;
typedef unsigned long ByteOffset;
typedef unsigned long ItemCount;
typedef void* LogicalAddress;
typedef const UniChar* ConstUniCharArrayPtr;

// Mac Roman is 0, so a zero base is a real encoding and cannot stand for "none".
enum : TextEncodingBase {
    kTextEncodingMacRoman = 0,
    kTextEncodingMacJapanese = 1,
    kTextEncodingMacCentralEurRoman = 29,
    kTextEncodingMacTurkish = 35,
    kTextEncodingMacCroatian = 36,
    kTextEncodingMacIcelandic = 37,
    kTextEncodingMacRomanian = 38,
    kTextEncodingUnicodeDefault = 0x0100,
    kTextEncodingISOLatin1 = 0x0201,
    kTextEncodingWindowsLatin1 = 0x0500,
    kTextEncodingUS_ASCII = 0x0600,
};

// The two canonical variants spell the same text differently: é is the single U+00E9 when
// composed, but e followed by U+0301 when decomposed.
enum : TextEncodingVariant {
    kTextEncodingDefaultVariant = 0,
    kUnicodeCanonicalDecompVariant = 2,
    kUnicodeCanonicalCompVariant = 3,
};

// The default format and the 16-bit Unicode format share the value 0, so code cannot tell them
// apart, nor list both as cases of one switch.
enum : TextEncodingFormat {
    kTextEncodingDefaultFormat = 0,
    kUnicode16BitFormat = 0,
    kUnicodeUTF8Format = 2,
};

enum : int32_t {
    kUnicodeUseLatestMapping = -1,
};

enum : int16_t {
    kTextScriptDontCare = -128,
};

// A full output buffer is a non-zero status like the errors, so a plain test against noErr catches
// it too.
enum : OSStatus {
    kTextUnsupportedEncodingErr = -8738,
    kTextMalformedInputErr = -8739,
    kTECNoConversionPathErr = -8749,
    kTECUnmappableElementErr = -8754,
    kTECOutputBufferFullStatus = -8785,
};

// Three 4-byte fields leave no padding, which the size check below holds fixed.
struct UnicodeMapping {
    TextEncoding unicodeEncoding;
    TextEncoding otherEncoding;
    int32_t mappingVersion;
};
static_assert(sizeof(UnicodeMapping) == 12, "UnicodeMapping size");
typedef const UnicodeMapping* ConstUnicodeMappingPtr;

typedef struct OpaqueUnicodeToTextInfo* UnicodeToTextInfo;

TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat);
TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding);
TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode iTextLanguageID,
                                         RegionCode iRegionID, ConstStr255Param iTextFontname,
                                         TextEncoding* oEncoding);
OSStatus RevertTextEncodingToScriptInfo(TextEncoding iEncoding, ScriptCode* oTextScriptID,
                                        LangCode* oTextLanguageID, Str255 oTextFontname);
TextEncoding GetApplicationTextEncoding(void);

// The info made here is passed by value to ConvertFromUnicodeToText, but by address to
// DisposeUnicodeToTextInfo, which ends its use.
OSStatus CreateUnicodeToTextInfo(ConstUnicodeMappingPtr iUnicodeMapping,
                                 UnicodeToTextInfo* oUnicodeToTextInfo);
OSStatus DisposeUnicodeToTextInfo(UnicodeToTextInfo* ioUnicodeToTextInfo);
// Converts the whole input or nothing: an output buffer too small answers
// kTECOutputBufferFullStatus with nothing read or written. Offsets are not tracked.
OSStatus ConvertFromUnicodeToText(UnicodeToTextInfo iUnicodeToTextInfo, ByteCount iUnicodeLen,
                                  ConstUniCharArrayPtr iUnicodeStr, OptionBits iControlFlags,
                                  ItemCount iOffsetCount, const ByteOffset* iOffsetArray,
                                  ItemCount* oOffsetCount, ByteOffset* oOffsetArray,
                                  ByteCount iOutputBufLen, ByteCount* oInputRead,
                                  ByteCount* oOutputLen, LogicalAddress oOutputStr);

} // extern "C"
