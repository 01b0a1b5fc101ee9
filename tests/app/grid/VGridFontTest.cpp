// Grid fonts and colours: the 'GFON' chunk against hand-written bytes in both byte orders, the
// stream records, Merge's mask, style sheets that only add face bits, and DrawText's settings.
#include "grid/VGridFont.h"

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "GridChunkSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/IffStreams.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "storage/Tables.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/SystemVersion.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// Snapshot of a font's six readable values, so a test compares a whole font with one EXPECT_EQ and
// a failure prints every value through the operator<< below.
struct FontFields {
    int16_t styleSheet, fontNumber, size;
    uint8_t face;
    int32_t alignment;
    int32_t color;
    bool operator==(const FontFields&) const = default;
};
std::ostream& operator<<(std::ostream& o, const FontFields& f) {
    // The face is cast to int because a uint8_t would go to the stream as a character instead of a
    // number.
    return o << "{" << f.styleSheet << ", " << f.fontNumber << ", " << f.size << ", " << int(f.face)
             << ", " << f.alignment << ", " << f.color << "}";
}
FontFields Fields(const VGridFont& f) {
    return {f.GetStyleSheet(), f.GetFontNumber(), f.GetSize(),
            f.GetFace(),       f.GetAlignment(),  PackedColorValue(f.GetColor())};
}

// Values picked so that mistakes show. Bold (0x01) and underline (0x04) give face 5, and the 7
// shows that a nonzero argument counts as on. Alignment 300 is 0x012C and does not fit in one
// byte, and no two bytes of the colour are alike, so a wrong byte order cannot pass.
VGridFont Sample() {
    VGridFont f;
    f.SetStyleSheet(5);
    f.SetFontNumber(3);
    f.SetSize(12);
    f.SetBold(1);
    f.SetUnderline(7);
    f.SetAlignment(300);
    f.SetColor(MakePackedColor(0x00332211));
    return f;
}

// Two bytes each for style sheet, font number and size, one for the face, one for the alignment,
// four for the colour: 12 in all. The alignment byte is 0x2C, what is left of Sample's 0x012C.
const Bytes kGfonBody = Hex("0005 0003 000C 05 2C 00332211");
// The multi-byte fields are reversed one by one; the face and alignment bytes stay as they are.
const Bytes kGfonSwapped = Hex("0500 0300 0C00 05 2C 11223300");

TEST(VGridFontTest, DefaultsAreThoseOfAFreshFont) {
    VGridFont f;
    // The colour of a fresh font is -1, while both colours of a fresh VGridColor below are -2. The
    // two defaults differ and must not be mixed up.
    EXPECT_EQ(Fields(f), (FontFields{-1, 1, 9, 0, 0, -1}));
    VGridColor c;
    PackedColor a{}, b{};
    c.GetColors(&a, &b);
    EXPECT_EQ(PackedColorValue(a), -2);
    EXPECT_EQ(PackedColorValue(b), -2);
}

TEST(VGridFontTest, TheChunkIsTwelveBytesWithTheAlignmentsLowByte) {
    const VGridFont f = Sample();
    // Starts at a value other than the expected 0, so the check below cannot pass unless the
    // helper stores a result.
    int32_t result = -99;
    const Bytes chunk =
        gridtest::WrittenChunk([&](IffContext* c) { return f.WriteChunk(c); }, &result);
    EXPECT_EQ(result, 0);
    // The chunk header: the four letters GFON, then the body length 12 as a big-endian 32-bit
    // number.
    Bytes expected = Hex("47464F4E 0000000C");
    expected.insert(expected.end(), kGfonBody.begin(), kGfonBody.end());
    EXPECT_EQ(chunk, expected);
}

TEST(VGridFontTest, TheChunkReadsInBothByteOrders) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        VGridFont f;
        const Bytes stream =
            gridtest::FormAround("GFON", reversed ? kGfonSwapped : kGfonBody, reversed);
        EXPECT_EQ(gridtest::ReadFirstChunk(stream, [&](IffContext* c) { return f.ReadChunk(c); }),
                  0);
        // The alignment comes back as 44, not 300, because the chunk carries only 0x2C of 0x012C.
        // The other fields survive whole.
        EXPECT_EQ(Fields(f), (FontFields{5, 3, 12, 5, 44, 0x00332211}));
    }
}

// A crafted chunk cut anywhere answers the chunk layer's error and keeps the fields before.
TEST(VGridFontTest, AShortChunkKeepsWhatWasRead) {
    const VGridFont fresh;
    const FontFields full{5, 3, 12, 5, 44, 0x00332211};
    const FontFields old = Fields(fresh);
    // The cut runs from 0 to 11 bytes, so the body is never complete and the read must fail each
    // time.
    for (size_t n = 0; n < kGfonBody.size(); ++n) {
        SCOPED_TRACE(n);
        VGridFont f;
        const Bytes body(kGfonBody.begin(), kGfonBody.begin() + n);
        EXPECT_EQ(gridtest::ReadFirstChunk(gridtest::FormAround("GFON", body),
                                           [&](IffContext* c) { return f.ReadChunk(c); }),
                  kIffPastTheChunk);
        // Each threshold below is the offset where a field ends. With n = 5 the size is half
        // there, so it keeps its default 9 while style sheet and font number are already 5 and 3.
        // The colour ends at 12, which n never reaches, so it stays -1.
        FontFields expected = old;
        if (n >= 2) expected.styleSheet = full.styleSheet;
        if (n >= 4) expected.fontNumber = full.fontNumber;
        if (n >= 6) expected.size = full.size;
        if (n >= 7) expected.face = full.face;
        if (n >= 8) expected.alignment = full.alignment;
        EXPECT_EQ(Fields(f), expected);
    }
}

// Runs a write callback against a handle-backed stream in the given byte order and returns the
// bytes. The inner scope destroys the stream before the handle is read and disposed, so the stream
// never outlives its storage.
template <typename Write> Bytes Streamed(int16_t order, Write write) {
    Handle h = nullptr;
    Bytes out;
    {
        VHandleStream stream(&h);
        EXPECT_EQ(stream.OpenWriting(), 0);
        stream.SetByteOrders(order, kByteOrderArgKeep);
        EXPECT_EQ(write(stream), 0);
        EXPECT_EQ(stream.CloseWriting(true), 0);
    }
    if (h) {
        out = kztest::HandleBytes(h);
        DisposeHandle(h);
    }
    return out;
}

// Expected bytes for one byte order. The font record is 15 bytes rather than the chunk's 12,
// because the stream stores the alignment as a full 32-bit number. The colour record is two 32-bit
// values, the second being the unset colour, -2 or FFFFFFFE.
struct StreamCase {
    int16_t order;
    Bytes font;
    Bytes color;
};
const StreamCase kStreamCases[] = {
    {kByteOrderArgBig, Hex("0005 0003 000C 05 0000012C 00332211"), Hex("000000FF FFFFFFFE")},
    {kByteOrderArgLittle, Hex("0500 0300 0C00 05 2C010000 11223300"), Hex("FF000000 FEFFFFFF")},
};

TEST(VGridFontTest, StreamRecordsRoundTripInBothOrders) {
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.order);
        VGridFont f = Sample();
        const Bytes font = Streamed(c.order, [&](VStream& s) { return f.SaveToStream(&s, 0); });
        EXPECT_EQ(font, c.font);
        VPtrStream in(font.data(), int32_t(font.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        in.SetByteOrders(c.order, kByteOrderArgKeep);
        VGridFont back;
        EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
        // Alignment 300 survives here, unlike in the chunk.
        EXPECT_EQ(Fields(back), (FontFields{5, 3, 12, 5, 300, 0x00332211}));

        VGridColor colour;
        colour.SetColors(MakePackedColor(0xFF), kGridColorUnset);
        const Bytes bytes =
            Streamed(c.order, [&](VStream& s) { return colour.SaveToStream(&s, 0); });
        EXPECT_EQ(bytes, c.color);
        VPtrStream cin(bytes.data(), int32_t(bytes.size()));
        ASSERT_EQ(cin.OpenReading(), 0);
        cin.SetByteOrders(c.order, kByteOrderArgKeep);
        VGridColor read;
        // Both colours start at 1 because a fresh VGridColor already holds -2, and a load that
        // skipped the second colour would otherwise go unnoticed.
        read.SetColors(MakePackedColor(1), MakePackedColor(1));
        EXPECT_EQ(read.LoadFromStream(&cin, 0), 0);
        PackedColor a{}, b{};
        read.GetColors(&a, &b);
        EXPECT_EQ(PackedColorValue(a), 0xFF);
        EXPECT_EQ(PackedColorValue(b), -2);
    }
}

TEST(VGridFontTest, AShortStreamAnswersItsErrorAndKeepsTheRest) {
    const Bytes font = Hex("0005 0003 000C 05 0000"); // cut inside the alignment
    VPtrStream in(font.data(), int32_t(font.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    VGridFont f;
    EXPECT_NE(f.LoadFromStream(&in, 0), 0);
    // The first four fields fill 7 bytes, which leaves 2 of the 4 alignment bytes. Alignment
    // therefore keeps its default 0, and the colour after it keeps -1.
    EXPECT_EQ(Fields(f), (FontFields{5, 3, 12, 5, 0, -1}));
    EXPECT_NE(f.LoadFromStream(nullptr, 0), 0);

    // Six bytes: the first colour is whole and the second has only two of its four, so it stays at
    // -2.
    const Bytes colour = Hex("00000011 0000");
    VPtrStream cin(colour.data(), int32_t(colour.size()));
    ASSERT_EQ(cin.OpenReading(), 0);
    VGridColor c;
    EXPECT_NE(c.LoadFromStream(&cin, 0), 0);
    PackedColor a{}, b{};
    c.GetColors(&a, &b);
    EXPECT_EQ(PackedColorValue(a), 0x11);
    EXPECT_EQ(PackedColorValue(b), -2);
}

TEST(VGridFontTest, MergeCopiesWhatTheMaskSelects) {
    VGridFont bold;
    bold.SetBold(1);
    bold.SetItalic(1);
    bold.SetSize(20);
    VGridFont plain;
    plain.SetUnderline(1);
    plain.SetFontNumber(7);
    // The target is held by value because Merge changes it, so each case starts from its own copy.
    // The source is only pointed to.
    struct Case {
        const char* name;
        VGridFont target;
        const VGridFont* other;
        uint32_t mask;
        FontFields expected;
    } cases[] = {
        {"bold set", plain, &bold, 0x08, {-1, 7, 9, 0x05, 0, -1}},
        {"bold cleared", bold, &plain, 0x08, {-1, 1, 20, 0x02, 0, -1}},
        {"size only", plain, &bold, 0x04, {-1, 7, 20, 0x04, 0, -1}},
        {"underline cleared", plain, &bold, 0x20, {-1, 7, 9, 0x00, 0, -1}},
        {"everything", plain, &bold, 0xFF, Fields(bold)},
        {"nothing", plain, &bold, 0x00, Fields(plain)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fields(c.target.Merge(*c.other, c.mask)), c.expected);
    }
    VGridFont coloured = Sample();
    VGridFont f;
    f.Merge(coloured, kGridFontColor | kGridFontAlignment | kGridFontStyleSheet);
    // Font number, size and face are outside the mask, so they keep the defaults 1, 9 and 0
    // although the source has 3, 12 and 5.
    EXPECT_EQ(Fields(f), (FontFields{5, 1, 9, 0, 300, 0x00332211}));
}

TEST(VGridFontTest, DrawTextSetsThePaintersFontAndColour) {
    VPainter painter;
    const VText text = kztest::Text("Grid");
    ASSERT_EQ(text.GetLength(), 4);
    VGridFont f = Sample();
    VRect r(0, 0, 100, 20);
    f.DrawText(&painter, text, r, 0, false, true, nullptr);
    EXPECT_EQ(painter.GetFontSize(), 12.0);
    EXPECT_TRUE(painter.IsBold());
    EXPECT_FALSE(painter.IsItalic());
    EXPECT_EQ(PackedColorValue(painter.GetTextColor()), 0x00332211);

    // An empty text sets nothing; a default colour keeps the painter's.
    VPainter other;
    const PackedColor before = other.GetTextColor();
    f.DrawText(&other, VStr<80>(), r, 0, false, true, nullptr);
    // The sample font is bold, so a painter that is still not bold shows that the empty text
    // stopped the call before the font was set.
    EXPECT_FALSE(other.IsBold());
    VGridFont plain;
    plain.DrawText(&other, text, r, 0, false, true, nullptr);
    EXPECT_EQ(PackedColorValue(other.GetTextColor()), PackedColorValue(before));
    EXPECT_EQ(other.GetFontSize(), 9.0);
}

// Style sheets from the structure's table: one entry as the stand-in's platform slot holds it.
void Put16(Bytes& b, size_t at, int16_t v) {
    // Stores high byte first whatever the host's order. The caller must make sure that both at and
    // at + 1 lie inside the buffer.
    b[at] = static_cast<uint8_t>(uint16_t(v) >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
// Builds a 36-byte head followed by five slots of 68 bytes: 36 + 5 * 68 = 376, the same number
// SetUp writes into the table's header. A change to either size must be made there too.
Bytes SheetEntry(int16_t id, uint8_t size, uint8_t face) {
    Bytes e(36, 0);
    e[0] = 1;
    e[1] = 'S';
    Put16(e, 32, id);
    Put16(e, 34, 5);
    // All five slots get the same font, size and face, so the result does not depend on which slot
    // the lookup picks.
    for (int slot = 0; slot < 5; ++slot) {
        Bytes v(68, 0);
        v[0] = 0xFE; // the system font
        v[66] = size;
        v[67] = face;
        e.insert(e.end(), v.begin(), v.end());
    }
    return e;
}

class VGridFontStyleSheetTest : public ::testing::Test {
public:
    void SetUp() override {
        kzplat::SetSystemVersion(0x1049);
        ForgetSystemVersion();
        ResetStyleSheets();
        const std::string app = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
        fAppRef = kzplat::OpenResFileAtPath(app.c_str(), fsRdWrPerm);
        ASSERT_GT(fAppRef, 0);
        // The old reference is saved before it is replaced, since AppState and AppGlobals are
        // shared with other tests and TearDown puts both values back.
        fSavedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = fAppRef;
        fSavedSpec = AppGlobals().structureFileSpec;
        InstallStorageStructureServices();
        CreatePseudoResManager();
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &fSpec, false);
        AppGlobals().structureFileSpec = fSpec;
        fStructureRef = PseudoCreateResFile(&fSpec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructureRef, 0);
        Bytes table(4, 0);
        // Big-endian header of the table: 2 entries of 376 bytes each, matching the two appended
        // below. Sheet 8 is plain at size 9, sheet 9 is bold at size 24.
        Put16(table, 0, 2);
        Put16(table, 2, 376);
        for (const Bytes& e : {SheetEntry(8, 9, 0x00), SheetEntry(9, 24, 0x01)})
            table.insert(table.end(), e.begin(), e.end());
        Handle h = kztest::NewHandleWith(table);
        PseudoAddResource(h, kStyleSheetTableType, kStyleSheetTableId);
        ASSERT_EQ(gPseudoLastError, noErr);
        ASSERT_EQ(WriteStructureResource(h, true), noErr);
    }
    void TearDown() override {
        ResetStyleSheets();
        // The structure file is closed while the structure services are still installed, and only
        // if it is still found among the open pseudo files.
        if (PseudoFindResFile(fStructureRef)) PseudoCloseResFile(fStructureRef, false);
        RemoveStorageStructureServices();
        ResetPseudoResources();
        AppState().applicationResFileRef = fSavedAppRef;
        AppGlobals().structureFileSpec = fSavedSpec;
        CloseResFile(fAppRef);
    }

    // As a member, the folder is built before SetUp and destroyed after TearDown, so it is still
    // there while the files in it are being closed.
    kztest::TempFolder folder{"gridstyles"};
    FSSpec fSpec{};
    FSSpec fSavedSpec{};
    int16_t fAppRef = 0;
    int16_t fSavedAppRef = -1;
    int16_t fStructureRef = 0;
};

TEST_F(VGridFontStyleSheetTest, AStyleSheetAddsBoldAndNeverRemovesIt) {
    int16_t font = -9;
    // Both sheets name the system font, whose number is looked up here instead of being fixed in
    // the table. One lookup therefore serves the expectations for sheets 8 and 9 alike.
    GetStyleSheetFontInfo(9, &font, nullptr, nullptr);
    struct Case {
        const char* name;
        int16_t sheet;
        bool boldBefore;
        // The returned mask uses Merge's bits and reports only real changes. Sheet 9 on a plain
        // font changes bold, font and size. On a font already bold, the 0x08 drops out. Sheet 8
        // has size 9, the default, so only the font bit 0x02 is left, and the face stays 1
        // although the sheet is plain.
        uint32_t changed;
        FontFields after;
    } cases[] = {
        {"no sheet", -1, false, 0, {-1, 1, 9, 0, 0, -1}},
        {"bold sheet on a plain font", 9, false, 0x08 | 0x02 | 0x04, {9, font, 24, 1, 0, -1}},
        {"bold sheet on a bold font", 9, true, 0x02 | 0x04, {9, font, 24, 1, 0, -1}},
        {"plain sheet on a bold font", 8, true, 0x02, {8, font, 9, 1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VGridFont f;
        f.SetStyleSheet(c.sheet);
        f.SetBold(c.boldBefore);
        EXPECT_EQ(f.ApplyStyleSheet(), c.changed);
        EXPECT_EQ(Fields(f), c.after);
        // A second call finds nothing left to change, so it must report 0.
        EXPECT_EQ(f.ApplyStyleSheet(), 0u); // settled
    }
}

} // namespace
