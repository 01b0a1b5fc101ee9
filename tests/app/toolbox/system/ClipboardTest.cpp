/*
 * Puts data on the system clipboard through one interface and reads it back through the other: the
 * clipboard functions on one side, the VClipScrap wrapper on the other. The fixture makes a
 * western manager both the default and the answer of the string services, which text conversion
 * relies on, and empties the clipboard, because its contents are shared state that outlives a
 * single VClipScrap. Puts do not clear, so a test that puts the same flavour twice has to call
 * ClearClipboard in between. The last tests follow edit text from a selection through an
 * intermediate buffer to the clipboard.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Scrap.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// Kept at file level because the services take a plain function, which has no way to reach the
// fixture object. Null outside a running test.
VIntlMgr* sWestern = nullptr;

// Answers the same manager whatever language is asked for. The Retain gives the caller a reference
// of its own, so a caller that releases the result does not use up the fixture's.
VIntlMgr* WesternForLanguage(int32_t) {
    if (sWestern) sWestern->Retain();
    return sWestern;
}

using kztest::Bytes;

// Works on UTF-16 units, not characters: a surrogate pair would be appended as two separate units.
VText TextOf(const std::u16string& units) {
    VText text;
    for (char16_t unit : units)
        text.AppendUniChar(static_cast<UniChar>(unit));
    return text;
}

// The flavour as the system clipboard holds it; empty when missing.
Bytes ClipboardBytes(FourCharCode type) {
    Handle h = NewHandle(0);
    // The call resizes the handle, which may move its block, so *h is read only afterwards. A
    // missing flavour gives a negative error and an empty one gives 0; both end as empty Bytes, so
    // a test that must tell them apart also asks ClipboardHasFlavor.
    const int32_t size = GetClipboardFlavorData(h, type);
    Bytes bytes;
    if (size > 0) bytes.assign(*h, *h + size);
    DisposeHandle(h);
    return bytes;
}

// Copies each unit as it lies in memory, so the expected bytes follow the host's byte order: 'H'
// is 48 00 on a little-endian machine.
Bytes HostUtf16(const std::u16string& units) {
    Bytes bytes;
    for (char16_t c : units) {
        const UniChar unit = static_cast<UniChar>(c);
        const auto* raw = reinterpret_cast<const uint8_t*>(&unit);
        bytes.insert(bytes.end(), raw, raw + sizeof unit);
    }
    return bytes;
}

// The text flavours need the western character set tables behind the strings.
class Clipboard : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        sWestern = Manager(ConverterFromResources(0), 1033);
        gDefaultIntlMgr = sWestern;
        SetStringServices(&fServices);
        // A fatal failure in SetUp keeps the test body from running, so no test starts on a
        // clipboard with leftovers.
        ASSERT_EQ(ClearClipboard(), noErr);
    }
    // The services are detached first, while fServices and the manager still exist; the base class
    // then takes down what it set up.
    void TearDown() override {
        SetStringServices(nullptr);
        sWestern = nullptr;
        CharsetTest::TearDown();
    }

    VIntlStringServices fServices{WesternForLanguage};
};

// The accented case shows that a real conversion happens: U+00E9 must come back as the single Mac
// byte 0x8E. The empty text must still leave both flavours present, each with no bytes.
TEST_F(Clipboard, TextComesBackAsUnicodeAndMacText) {
    const struct {
        std::u16string text;
        Bytes mac;
    } cases[] = {
        {u"Hi, clip", {'H', 'i', ',', ' ', 'c', 'l', 'i', 'p'}},
        {u"Caf\u00E9", {'C', 'a', 'f', 0x8E}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ClearClipboard(), noErr);
        VClipScrap scrap;
        // Only a label for failure messages. Each unit is narrowed to one char, which loses
        // nothing for these cases but would for units above 0xFF.
        const std::string text(c.text.begin(), c.text.end());
        EXPECT_TRUE(scrap.PutText(TextOf(c.text))) << text;
        const Bytes unicode = HostUtf16(c.text);
        const Bytes& mac = c.mac;
        EXPECT_TRUE(ClipboardHasFlavor(kFlavorUnicodeText)) << text;
        EXPECT_TRUE(ClipboardHasFlavor(kFlavorMacText)) << text;
        EXPECT_EQ(ClipboardBytes(kFlavorUnicodeText), unicode) << text;
        EXPECT_EQ(ClipboardBytes(kFlavorMacText), mac) << text;
        // Sizes are in bytes, so the eight characters of "Hi, clip" give 16 here.
        EXPECT_EQ(scrap.GetFlavorSize(kFlavorUnicodeText), static_cast<int32_t>(unicode.size()));
        // The handle belongs to the caller and goes back through gMemoryMgr. It is non-null even
        // for the empty text, where its size is 0.
        Handle h = scrap.GetFlavorData(kFlavorMacText);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Bytes(*h, *h + gMemoryMgr->GetHandleSize(h)), mac);
        gMemoryMgr->DisposeHandle(h);
    }
}

TEST_F(Clipboard, PutTextOnAFilledClipboardSaysItFailed) {
    VClipScrap scrap;
    ASSERT_TRUE(scrap.PutText(TextOf(u"one")));
    // The clipboard already holds both flavours and is not cleared by PutText.
    EXPECT_FALSE(scrap.PutText(TextOf(u"two")));
    // The refused put changes nothing: the first text is still there in full.
    EXPECT_EQ(ClipboardBytes(kFlavorMacText), Bytes({'o', 'n', 'e'}));
}

TEST_F(Clipboard, OtherFlavoursRoundTrip) {
    const struct {
        FourCharCode type;
        Bytes data;
        bool throughScrap; // VClipScrap::PutFlavor rather than PutClipboardFlavor
    } cases[] = {
        {0x7374796C, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C}, false}, // 'styl'
        {0x6B7A6431, {0xDE, 0xAD, 0xBE, 0xEF, 0x00}, true},                    // 'kzd1'
        {0x6B7A6432, {}, false},                                               // 'kzd2'
        {kFlavorPicture, {0x00, 0x0C, 0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0xFF}, true},
    };
    VClipScrap scrap;
    for (const auto& c : cases) {
        // The table is const while the put functions take a writable pointer, so each case works
        // on a copy.
        Bytes data = c.data;
        const auto size = static_cast<int32_t>(data.size());
        if (c.throughScrap) {
            EXPECT_TRUE(scrap.PutFlavor(c.type, data.data(), size));
        } else {
            EXPECT_EQ(PutClipboardFlavor(size, c.type, data.data()), noErr);
        }
    }
    // Reading starts only after all four puts, which shows that flavours live side by side and
    // that neither put function disturbs what the other stored.
    for (const auto& c : cases) {
        const auto size = static_cast<int32_t>(c.data.size());
        EXPECT_TRUE(ClipboardHasFlavor(c.type));
        EXPECT_TRUE(scrap.HasFlavor(c.type));
        EXPECT_EQ(ClipboardGetFlavorSize(c.type), size);
        // With a null handle the call copies nothing and just answers the size.
        EXPECT_EQ(GetClipboardFlavorData(nullptr, c.type), size);
        EXPECT_EQ(ClipboardBytes(c.type), c.data);
        Handle h = scrap.GetFlavorData(c.type);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(gMemoryMgr->GetHandleSize(h), size);
        // An empty vector may have a null data(), which memcmp must not be given even for a length
        // of zero.
        if (size > 0) {
            EXPECT_EQ(std::memcmp(*h, c.data.data(), c.data.size()), 0);
        }
        gMemoryMgr->DisposeHandle(h);
    }
}

// The two interfaces report a missing flavour differently: the clipboard functions return
// noTypeErr, the scrap returns size 0 and a null handle. A scrap size of 0 therefore does not tell
// missing from empty; HasFlavor does.
TEST_F(Clipboard, EmptyClipboardAnswers) {
    VClipScrap scrap;
    for (FourCharCode type : {kFlavorMacText, kFlavorUnicodeText, kFlavorPicture}) {
        EXPECT_EQ(ClipboardGetFlavorSize(type), noTypeErr);
        EXPECT_EQ(GetClipboardFlavorData(nullptr, type), noTypeErr);
        // Starts at 16 bytes so that the size of 0 checked below proves the failed call emptied
        // the handle.
        Handle h = NewHandle(16);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetClipboardFlavorData(h, type), noTypeErr);
        EXPECT_EQ(GetHandleSize(h), 0);
        DisposeHandle(h);
        EXPECT_FALSE(ClipboardHasFlavor(type));
        EXPECT_FALSE(scrap.HasFlavor(type));
        EXPECT_EQ(scrap.GetFlavorSize(type), 0);
        EXPECT_EQ(scrap.GetFlavorData(type), nullptr);
    }
    EXPECT_EQ(scrap.UpdateAvailability(), 0);
}

TEST_F(Clipboard, RegisteredFlavoursCountUsesAndAvailability) {
    VClipScrap scrap;
    VClipFlavorRecord* text = scrap.RegisterFlavor(kFlavorMacText);
    ASSERT_NE(text, nullptr);
    // One call here already gives 2, so Mac text had a use before the test registered it. Unicode
    // text, registered below, starts at 1.
    EXPECT_EQ(text->useCount, 2);
    EXPECT_EQ(scrap.RegisterFlavor(kFlavorMacText), text);
    EXPECT_EQ(text->useCount, 3);
    VClipFlavorRecord* unicode = scrap.RegisterFlavor(kFlavorUnicodeText);
    ASSERT_NE(unicode, nullptr);
    EXPECT_EQ(unicode->useCount, 1);
    EXPECT_EQ(unicode->available, 0);

    ASSERT_TRUE(scrap.PutText(TextOf(u"x")));
    // The availability fields are brought up to date by this call, and its result is the number of
    // flavours present: two after PutText, three once the picture is added, none after the clear.
    EXPECT_EQ(scrap.UpdateAvailability(), 2);
    EXPECT_EQ(text->available, 1);
    uint8_t picture[] = {0x00, 0x0C, 0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0xFF};
    ASSERT_EQ(PutClipboardFlavor(sizeof picture, kFlavorPicture, picture), noErr);
    EXPECT_EQ(scrap.UpdateAvailability(), 3);
    ASSERT_EQ(ClearClipboard(), noErr);
    EXPECT_EQ(scrap.UpdateAvailability(), 0);
    EXPECT_EQ(unicode->available, 0);
}

// Keeps the pointer, not a copy of the data, so the test can check which buffer the scan was
// given.
struct ScanSeen {
    void* data;
    int32_t size;
};
std::vector<ScanSeen> gScans;

// Marks the last byte in place so the test can see whether the change reaches the clipboard. The
// size must be at least 1, since a size of 0 would write before the buffer.
bool RecordScan(void* picture, int32_t size) {
    gScans.push_back({picture, size});
    static_cast<uint8_t*>(picture)[size - 1] = 0xAB;
    return true;
}

// Pictures, and only pictures, go through the installed scan before they reach the clipboard;
// without one they go as they are.
TEST_F(Clipboard, PicturesGoThroughTheInstalledScan) {
    gScans.clear();
    Bytes picture = {0x00, 0x0C, 0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0xFF};
    ASSERT_EQ(GetClipPictureScanProc(), nullptr);
    ASSERT_EQ(
        PutClipboardFlavor(static_cast<int32_t>(picture.size()), kFlavorPicture, picture.data()),
        noErr);
    EXPECT_EQ(ClipboardBytes(kFlavorPicture), picture);
    // Needed before the same flavour is put again, which would otherwise fail as a duplicate.
    ASSERT_EQ(ClearClipboard(), noErr);

    SetClipPictureScanProc(RecordScan);
    Bytes text = {'a', 'b'};
    ASSERT_EQ(PutClipboardFlavor(static_cast<int32_t>(text.size()), kFlavorMacText, text.data()),
              noErr);
    EXPECT_TRUE(gScans.empty());
    ASSERT_EQ(ClearClipboard(), noErr);
    ASSERT_EQ(
        PutClipboardFlavor(static_cast<int32_t>(picture.size()), kFlavorPicture, picture.data()),
        noErr);
    // Removed before the results are checked, so a failure in those checks does not leave the scan
    // installed for later tests.
    SetClipPictureScanProc(nullptr);
    ASSERT_EQ(gScans.size(), 1u);
    // The scan gets the caller's own buffer. Its last byte goes from 0xFF to 0xAB there, and the
    // clipboard then holds 0xAB, so the scan runs before the data is copied.
    EXPECT_EQ(gScans[0].data, picture.data());
    EXPECT_EQ(gScans[0].size, static_cast<int32_t>(picture.size()));
    EXPECT_EQ(ClipboardBytes(kFlavorPicture).back(), 0xAB);
}

// Adding a flavour does not count as a change; clearing does. Remembering again takes the present
// state as the new starting point.
TEST_F(Clipboard, ChangedSinceRemembered) {
    ClipboardRemember();
    EXPECT_FALSE(ClipboardChangedSince());
    uint8_t byte = 1;
    ASSERT_EQ(PutClipboardFlavor(1, 0x6B7A6431, &byte), noErr);
    EXPECT_FALSE(ClipboardChangedSince());
    ASSERT_EQ(ClearClipboard(), noErr);
    EXPECT_TRUE(ClipboardChangedSince());
    ClipboardRemember();
    EXPECT_FALSE(ClipboardChangedSince());
}

// Follows the text from the selection to the clipboard. In the last case the end of 400 is limited
// to the 11 characters there are, so 4 to 400 keeps "o world".
TEST_F(Clipboard, CutOrCopyKeepsExactlyTheSelection) {
    const struct {
        int16_t start, end;
        bool cut;
        const char* kept;
        const char* left;
    } cases[] = {
        {0, 5, false, "Hello", "Hello world"},
        {6, 11, true, "world", "Hello "},
        {3, 3, false, "", "Hello world"},
        // An insertion point at the start keeps nothing, not the whole text.
        {0, 0, false, "", "Hello world"},
        {0, 0, true, "", "Hello world"},
        {4, 400, false, "o world", "Hello world"},
    };
    for (const auto& c : cases) {
        TEHandle te = TENew(nullptr, nullptr);
        ASSERT_NE(te, nullptr);
        TESetText("Hello world", 11, te);
        (*te)->selStart = c.start;
        (*te)->selEnd = c.end;
        // The selection was written straight into the record, so the function receives values such
        // as 400 unadjusted and has to limit them itself.
        ClipboardCutCopyEditText(te, c.cut);
        // The text handle has no terminating zero, so the length comes from teLength.
        EXPECT_EQ(std::string(*(*te)->hText, (*te)->teLength), c.left) << c.kept;

        ASSERT_EQ(ClearClipboard(), noErr);
        EXPECT_EQ(ClipboardPutEditText(), noErr);
        EXPECT_EQ(ClipboardBytes(kFlavorMacText), Bytes(c.kept, c.kept + std::strlen(c.kept)))
            << c.kept;
        // TextEdit's own scrap still has the kept length after the put, so it is separate from the
        // buffer that the put empties.
        EXPECT_EQ(TEGetScrapLength(), static_cast<int32_t>(std::strlen(c.kept))) << c.kept;
        // The buffer was emptied by the put.
        ASSERT_EQ(ClearClipboard(), noErr);
        EXPECT_EQ(ClipboardPutEditText(), noErr);
        // The second put still creates the flavour, with no bytes; a missing one would answer
        // noTypeErr.
        EXPECT_EQ(ClipboardGetFlavorSize(kFlavorMacText), 0);
        TEDispose(te);
    }
}

TEST_F(Clipboard, PutEditTextDoesNotClearFirst) {
    TEHandle te = TENew(nullptr, nullptr);
    ASSERT_NE(te, nullptr);
    TESetText("abc", 3, te);
    TESetSelect(0, 3, te);
    ClipboardCutCopyEditText(te, false);
    uint8_t old = 'z';
    ASSERT_EQ(PutClipboardFlavor(1, kFlavorMacText, &old), noErr);
    // The caller has to clear the clipboard first. Otherwise the put is refused and the older 'z'
    // stays.
    EXPECT_EQ(ClipboardPutEditText(), duplicateScrapFlavorErr);
    EXPECT_EQ(ClipboardBytes(kFlavorMacText), Bytes({'z'}));
    TEDispose(te);
}

} // namespace
