// Script information to text encodings, and the Unicode-to-text converter.
#include <kzmac/TextEncodingConverter.h>

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "../os/posix/TextCodec.h"
#include "UnicodeText.h"

// The codec is read only when target is Bytes; the three UTF-16 targets leave it at its initial
// value.
struct OpaqueUnicodeToTextInfo {
    enum class Target { Utf16, Utf16Composed, Utf16Decomposed, Bytes } target;
    kzplat::os::Codec codec;
};

namespace {

// Encoding bases from 0 to this value are script codes used as they stand, in both directions.
constexpr int16_t kLastMacScript = 32;

// One row ties a language and its script to an encoding base. Row order matters for the way back:
// RevertTextEncodingToScriptInfo takes the first Roman row with a matching base, so a language
// placed earlier wins.
struct LanguageEncoding {
    LangCode lang;
    ScriptCode script;
    TextEncodingBase encoding;
};

// Languages whose text is not plain Mac Roman.
const LanguageEncoding kLanguageEncodings[] = {
    {15, smRoman, kTextEncodingMacIcelandic},
    {30, smRoman, kTextEncodingMacIcelandic},
    {17, smRoman, kTextEncodingMacTurkish},
    {18, smRoman, kTextEncodingMacCroatian},
    {37, smRoman, kTextEncodingMacRomanian},
    {11, 1, 1},
    {19, 2, 2},
    {23, 3, 3},
    {12, 4, 4},
    {10, 5, 5},
    {14, 6, 6},
    {32, 7, 7},
    {44, 7, 7},
    {45, 7, 7},
    {46, 7, 7},
    {43, 7, 7},
    {22, 21, 21},
    {33, 25, 25},
    {24, 29, 29},
    {25, 29, 29},
    {26, 29, 29},
    {27, 29, 29},
    {28, 29, 29},
    {38, 29, 29},
    {39, 29, 29},
};

// Holds the converters that have been made and not yet disposed of. Callers look a handle up here
// by its pointer value before it is dereferenced, so a null or already disposed handle is refused
// without being read.
std::unordered_set<const OpaqueUnicodeToTextInfo*>& LiveInfos() {
    static std::unordered_set<const OpaqueUnicodeToTextInfo*> live;
    return live;
}

// Masking off the low byte of the base accepts the whole Unicode group of bases, not just the
// default one. The variant is not looked at here.
bool IsUnicode16(TextEncoding e) {
    return (GetTextEncodingBase(e) & 0xFF00) == kTextEncodingUnicodeDefault &&
           GetTextEncodingFormat(e) == kUnicode16BitFormat;
}

} // namespace

extern "C" {

// Packs base into bits 0 to 15, variant into bits 16 to 25 and format into bits 26 to 31. Each
// part is masked first, so an oversized value cannot spill into its neighbour. Base 0x0100 with
// variant 2 and format 0 gives 0x00020100.
TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat) {
    return (encodingBase & 0xFFFF) | ((encodingVariant & 0x3FF) << 16) |
           ((encodingFormat & 0x3F) << 26);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding) {
    return encoding & 0xFFFF;
}

TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding) {
    return (encoding >> 16) & 0x3FF;
}

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding) {
    return (encoding >> 26) & 0x3F;
}

// The region and the font name play no part in the answer. With the script left open, language 11
// picks script 1 and so base 1; with script smRoman given, the same language matches no row and
// the base stays plain Mac Roman.
OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode iTextLanguageID,
                                         RegionCode, ConstStr255Param, TextEncoding* oEncoding) {
    if (!oEncoding) return paramErr;
    ScriptCode script = iTextScriptID;
    if (script == kTextScriptDontCare) {
        script = smRoman;
        for (const LanguageEncoding& row : kLanguageEncodings)
            if (row.lang == iTextLanguageID) script = row.script;
    }
    // Other negative script codes are refused here. The don't-care value has to be replaced before
    // this check, since it is negative too. On failure the output is left untouched.
    if (script < 0 || script > kLastMacScript) return paramErr;
    TextEncodingBase base = static_cast<TextEncodingBase>(script);
    // Both language and script must match, otherwise the script code itself remains the base.
    for (const LanguageEncoding& row : kLanguageEncodings)
        if (row.lang == iTextLanguageID && row.script == script) base = row.encoding;
    *oEncoding = CreateTextEncoding(base, kTextEncodingDefaultVariant, kTextEncodingDefaultFormat);
    return noErr;
}

// A base in the script range gives back that script with langUnspecified, so the language is lost
// on a round trip: language 11 becomes base 1, which comes back as script 1 with no language.
OSStatus RevertTextEncodingToScriptInfo(TextEncoding iEncoding, ScriptCode* oTextScriptID,
                                        LangCode* oTextLanguageID, Str255 oTextFontname) {
    const TextEncodingBase base = GetTextEncodingBase(iEncoding);
    ScriptCode script;
    LangCode lang = langUnspecified;
    if (base <= static_cast<TextEncodingBase>(kLastMacScript)) {
        script = static_cast<ScriptCode>(base);
    } else {
        script = -1;
        // The test for script < 0 stops later rows from overwriting the first match. Mac Icelandic
        // therefore comes back as language 15, not 30.
        for (const LanguageEncoding& row : kLanguageEncodings)
            if (row.encoding == base && row.script == smRoman && script < 0) {
                script = smRoman;
                lang = row.lang;
            }
        if (script < 0) return kTextUnsupportedEncodingErr;
    }
    // Each output may be null. No font is ever suggested: the name comes back as a Pascal string
    // of length zero.
    if (oTextScriptID) *oTextScriptID = script;
    if (oTextLanguageID) *oTextLanguageID = lang;
    if (oTextFontname) oTextFontname[0] = 0;
    return noErr;
}

TextEncoding GetApplicationTextEncoding(void) {
    return kTextEncodingMacRoman;
}

// The source side must be 16-bit Unicode; the other encoding decides the target. The output handle
// is cleared before the mapping is checked, so it is null after an unsupported mapping. A handle
// that is returned must go to DisposeUnicodeToTextInfo.
OSStatus CreateUnicodeToTextInfo(ConstUnicodeMappingPtr iUnicodeMapping,
                                 UnicodeToTextInfo* oUnicodeToTextInfo) {
    if (!iUnicodeMapping || !oUnicodeToTextInfo) return paramErr;
    *oUnicodeToTextInfo = nullptr;
    if (!IsUnicode16(iUnicodeMapping->unicodeEncoding)) return kTECNoConversionPathErr;
    using Target = OpaqueUnicodeToTextInfo::Target;
    using kzplat::os::Codec;
    const TextEncoding other = iUnicodeMapping->otherEncoding;
    // Bytes is the starting target, so the UTF-8 and single-byte branches below need to set only
    // the codec.
    OpaqueUnicodeToTextInfo info{Target::Bytes, Codec::Ascii};
    if (IsUnicode16(other)) {
        // The variant selects the normal form of the output; the default variant passes the units
        // on unchanged.
        switch (GetTextEncodingVariant(other)) {
        case kTextEncodingDefaultVariant:
            info.target = Target::Utf16;
            break;
        case kUnicodeCanonicalCompVariant:
            info.target = Target::Utf16Composed;
            break;
        case kUnicodeCanonicalDecompVariant:
            info.target = Target::Utf16Decomposed;
            break;
        default:
            return kTECNoConversionPathErr;
        }
    } else if ((GetTextEncodingBase(other) & 0xFF00) == kTextEncodingUnicodeDefault &&
               GetTextEncodingFormat(other) == kUnicodeUTF8Format) {
        info.codec = Codec::Utf8;
    } else {
        // Only the base counts here; the variant and format of a non-Unicode encoding are ignored.
        switch (GetTextEncodingBase(other)) {
        case kTextEncodingMacRoman:
            info.codec = Codec::MacRoman;
            break;
        case kTextEncodingWindowsLatin1:
            info.codec = Codec::WindowsLatin1;
            break;
        case kTextEncodingISOLatin1:
            info.codec = Codec::IsoLatin1;
            break;
        case kTextEncodingUS_ASCII:
            info.codec = Codec::Ascii;
            break;
        default:
            return kTECNoConversionPathErr;
        }
    }
    // The nothrow form turns a failed allocation into a null that can be reported as memFullErr.
    auto* made = new (std::nothrow) OpaqueUnicodeToTextInfo(info);
    if (!made) return memFullErr;
    LiveInfos().insert(made);
    *oUnicodeToTextInfo = made;
    return noErr;
}

OSStatus DisposeUnicodeToTextInfo(UnicodeToTextInfo* ioUnicodeToTextInfo) {
    // The handle leaves the live set before it is deleted. A second dispose through another copy
    // of the pointer finds nothing to erase and gets paramErr.
    if (!ioUnicodeToTextInfo || LiveInfos().erase(*ioUnicodeToTextInfo) == 0) return paramErr;
    delete *ioUnicodeToTextInfo;
    *ioUnicodeToTextInfo = nullptr;
    return noErr;
}

// Converts everything or nothing. The result is built in scratch memory and copied out only if all
// of it fits. The option and offset arguments are not used, and the offset count is reported as
// zero.
OSStatus ConvertFromUnicodeToText(UnicodeToTextInfo iUnicodeToTextInfo, ByteCount iUnicodeLen,
                                  ConstUniCharArrayPtr iUnicodeStr, OptionBits, ItemCount,
                                  const ByteOffset*, ItemCount* oOffsetCount, ByteOffset*,
                                  ByteCount iOutputBufLen, ByteCount* oInputRead,
                                  ByteCount* oOutputLen, LogicalAddress oOutputStr) {
    // The counts are cleared first, so every error return below reports nothing read and nothing
    // written.
    if (oInputRead) *oInputRead = 0;
    if (oOutputLen) *oOutputLen = 0;
    if (oOffsetCount) *oOffsetCount = 0;
    // Lengths are in bytes, so an odd input length would cut a UTF-16 unit in half. Null buffers
    // are accepted when their length is zero.
    if (!LiveInfos().count(iUnicodeToTextInfo) || (iUnicodeLen && !iUnicodeStr) ||
        (iOutputBufLen && !oOutputStr) || iUnicodeLen % 2 != 0)
        return paramErr;
    const size_t units = iUnicodeLen / 2;
    using Target = OpaqueUnicodeToTextInfo::Target;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> text;
    bool ok = true;
    switch (iUnicodeToTextInfo->target) {
    case Target::Utf16:
        text.assign(iUnicodeStr, iUnicodeStr + units);
        break;
    case Target::Utf16Composed:
        ok = kzplat::unicode::Normalize(kzplat::unicode::Form::C, iUnicodeStr, units, text);
        break;
    case Target::Utf16Decomposed:
        ok = kzplat::unicode::Normalize(kzplat::unicode::Form::D, iUnicodeStr, units, text);
        break;
    case Target::Bytes:
        if (!kzplat::os::EncodeFromUtf16(iUnicodeToTextInfo->codec, iUnicodeStr, units, bytes))
            return kTECUnmappableElementErr;
        break;
    }
    if (!ok) return kTextMalformedInputErr;
    if (iUnicodeToTextInfo->target != Target::Bytes) {
        // UTF-16 output is the units in the machine's own byte order, with no byte order mark
        // added. The size comes from the normalized text, which can differ from the input: U+00E9
        // is 2 bytes in and, decomposed, 4 bytes out.
        bytes.resize(text.size() * 2);
        if (!text.empty()) std::memcpy(bytes.data(), text.data(), bytes.size());
    }
    if (bytes.size() > iOutputBufLen) return kTECOutputBufferFullStatus;
    if (!bytes.empty()) std::memcpy(oOutputStr, bytes.data(), bytes.size());
    if (oInputRead) *oInputRead = iUnicodeLen;
    if (oOutputLen) *oOutputLen = bytes.size();
    return noErr;
}

} // extern "C"
