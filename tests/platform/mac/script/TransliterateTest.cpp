/*
 * Checks TransliterateText on Japanese and Mac Roman bytes. Texts are written as hex, Hex turns
 * them into bytes, and Convert runs them through a pair of handles and hands back the result and
 * the error code. The target names the form to convert to, with upper or lower case as an
 * addition, and the mask names the kinds of characters that may change. Whatever the mask leaves
 * out, or the target form cannot express, must come through unchanged.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <string>

#include "Bytes.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// The destination starts with size 0, so TransliterateText has to size it itself. Its bytes are
// copied out before both handles are disposed of.
Bytes Convert(const Bytes& text, int16_t target, int32_t mask, ScriptCode script, OSErr* err) {
    Handle src = kztest::NewHandleWith(text);
    Handle dst = NewHandle(0);
    *err = TransliterateText(src, dst, target, mask, script);
    Bytes out = kztest::HandleBytes(dst);
    DisposeHandle(src);
    DisposeHandle(dst);
    return out;
}

struct Case {
    const char* name;
    const char* text;
    int16_t target;
    int32_t mask;
    const char* expected;
};

// Shift-JIS: Ａ 8260, ｂ 8282, １ 8250, ideographic space 8140, ！ 8149, あ 82A0, が 82AA,
// ぱ 82CF, ア 8341, ガ 834B, パ 8370, ヴ 8394, 漢 8ABF; half-width ｱ B1, ｶ B6, ｳ B3, ﾊ CA,
// voicing marks DE and DF.
TEST(Transliterate, JapaneseFormsConvertIntoEachOther) {
    kzplat::SetTwoByteScript(true);
    // Lengths can change: B1 becomes the two bytes 8341, and 8260 becomes the single byte 41. A
    // voiced sound is one two-byte character but two half-width ones, so 834B becomes B6 DE, and
    // B6 DE has to be read as a pair on the way back.
    const Case cases[] = {
        {"full-width Roman to ASCII", "8260 8282 8250 8140 8149", smTransAscii, smMaskAscii2,
         "41 62 31 20 21"},
        {"ASCII to full-width Roman", "41 62 31 20 21", smTransAscii2, smMaskAscii,
         "8260 8282 8250 8140 8149"},
        {"upper-case ASCII", "61 62 8281", smTransUpper, smMaskAscii | smMaskAscii2, "41 42 41"},
        {"lower-case full-width", "8260 42", smTransAscii2 | smTransLower,
         smMaskAscii | smMaskAscii2, "8281 8282"},
        {"hiragana to katakana", "82A0 82AA", smTransKana2, smMaskGana2, "8341 834B"},
        {"katakana to hiragana", "8341 834B", smTransGana2, smMaskKana2, "82A0 82AA"},
        {"half-width to katakana", "B1 B6DE", smTransKana2, smMaskKana1, "8341 834B"},
        {"half-width to hiragana", "B1 B6DE", smTransGana2, smMaskKana1, "82A0 82AA"},
        {"katakana to half-width", "834B 8370 8394", smTransKana1, smMaskKana2, "B6DE CADF B3DE"},
        {"hiragana to half-width", "82CF", smTransKana1, smMaskGana2, "CADF"},
        {"kinds outside the mask stay", "8260 82A0", smTransAscii, smMaskGana2, "8260 82A0"},
        {"forms without the character stay", "82A0 B1", smTransAscii, smMaskAll, "82A0 B1"},
        {"other two-byte characters stay", "8ABF 61", smTransAscii2, smMaskAscii, "8ABF 8281"},
        {"a lone first byte at the end stays", "61 82", smTransAscii2, smMaskNative, "61 82"},
        {"native and system forms keep the form", "8260 B1", smTransSystem, smMaskAll, "8260 B1"},
    };
    for (const Case& c : cases) {
        // Starts as an error, so noErr has to come from the call.
        OSErr err = 1;
        EXPECT_EQ(Convert(Hex(c.text), c.target, c.mask, smJapanese, &err), Hex(c.expected))
            << c.name;
        EXPECT_EQ(err, noErr) << c.name;
    }
}

// Mac Roman: é 8E, É 83.
TEST(Transliterate, RomanTextChangesCaseOnly) {
    // The accented letter 8E is outside the ASCII mask and stays, but changes to 83 under
    // smMaskAll. Without a case modifier nothing changes, even when another form is asked for.
    const Case cases[] = {
        {"upper, every kind", "61 8E 20 5A", smTransUpper, smMaskAll, "41 83 20 5A"},
        {"upper, ASCII only", "61 8E", smTransUpper, smMaskAscii, "41 8E"},
        {"lower", "41 83", smTransLower, smMaskAll, "61 8E"},
        {"no modifier", "61 8E", smTransAscii2, smMaskAll, "61 8E"},
        {"empty", "", smTransUpper, smMaskAll, ""},
    };
    for (const Case& c : cases) {
        OSErr err = 1;
        EXPECT_EQ(Convert(Hex(c.text), c.target, c.mask, smSystemScript, &err), Hex(c.expected))
            << c.name;
        EXPECT_EQ(err, noErr) << c.name;
    }
}

TEST(Transliterate, RefusesWhatItCannotDo) {
    OSErr err = 0;
    Convert(Hex("61"), smTransAscii, smMaskAll, smJapanese, &err); // the two-byte script is off
    EXPECT_EQ(err, smBadScript);
    // 6 is no target the call knows, which is paramErr, not the smBadScript of a script that is
    // off.
    Convert(Hex("61"), 6, smMaskAll, smRoman, &err);
    EXPECT_EQ(err, paramErr);
    Handle h = kztest::NewHandleWith(Hex("61"));
    EXPECT_EQ(TransliterateText(h, nullptr, smTransUpper, smMaskAll, smRoman), paramErr);
    EXPECT_EQ(TransliterateText(nullptr, h, smTransUpper, smMaskAll, smRoman), paramErr);
    // Source and destination may be one handle.
    EXPECT_EQ(TransliterateText(h, h, smTransUpper, smMaskAll, smRoman), noErr);
    // The result replaces the source, so the text must not be lost while the shared handle is
    // being refilled.
    EXPECT_EQ(kztest::HandleBytes(h), Hex("41"));
    DisposeHandle(h);
    // The handle is disposed of by now, and the call has to notice that and answer paramErr.
    EXPECT_EQ(TransliterateText(h, h, smTransUpper, smMaskAll, smRoman), paramErr);
}

} // namespace
