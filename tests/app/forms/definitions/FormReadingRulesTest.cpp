// The reading rules of the form definition stream, one row per rule: short chunks keep their
// defaults, old versions lose events, out-of-range values are mapped, crafted sizes are refused
// before anything is allocated, names are cut at their fields.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "ToolboxText.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/ShellState.h"
#include "toolbox/core/VString.h"

namespace {

using kztest::Bytes;
using kztest::Chunk;
using kztest::DesignSink;
using kztest::Hex;

// FILD and VAR begin with bounds (0, 0, 10, 10), entry bytes 0 and 1, three zero words and an
// empty format text.
const char* kCommon = "00 00 00 00 00 0A 00 0A 00 01 00 00 00 00 00 00  00 00";
// Four big-endian words in the order top, left, bottom, right: 1, 2, 3, 4. The right edge
// therefore reads as 4.
const char* kRectBounds = "00 01 00 02 00 03 00 04";
// A FLAG body of 42 bytes: the entry order byte 1, the first event word, twelve zeros, the size
// mode 1 and further zeros. At offset 29 stands a mask length of 8, then eight FF bytes that fill
// both event words.
const char* kFullFlag =
    "01 FF FF FF FF  00 00 00 00 00 00 00 00 00 00 00 00  01 00 00  00 00  00 00 00 00  00 00 00"
    "  00 00 00 08  FF FF FF FF FF FF FF FF  00";

// One rule: the chunks to read, the expected result and a check of what the reader left behind.
// The check runs after a refused stream too, so it must allow for a sink without objects.
struct Row {
    const char* what;
    std::vector<Bytes> chunks; // after 'PAG#' 0, unless pages is false
    std::function<void(DesignSink&, FormReadState&)> check;
    // The value ReadDesign must return. The rows expect 0 for a stream that was read, -8 for a
    // size the chunk cannot hold and -9 for a missing or late page count.
    int32_t result = 0;
    // Chooses the run-time reading, whose defaults for fields left out differ from those at design
    // time: a missing minimum width is -5 instead of 0.
    bool runtime = false;
    // False leaves out the leading page count, which the two rows expecting -9 need.
    bool pages = true;
};

Bytes Text(const char* hex) {
    return Chunk("TEXT", Hex(hex));
}

std::string Name(const uint8_t* s) {
    return kztest::PascalText(s);
}

// Clears the shared shell state, style sheets and object names around each test, because the
// reader works with globals that would carry over from one test to the next.
class FormReadingRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetLayoutObjectNames();
    }
    void TearDown() override {
        ResetStyleSheets();
        ResetShellState();
    }
    // A member, so the resources are in the chain before SetUp runs and stay there until after
    // TearDown.
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources =
        std::make_unique<kztest::ApplicationResourcesInChain>();
};

// A style-sheet table of one entry: id, font 3 at the size in every slot.
Handle StyleSheetTable(int16_t id, uint8_t size) {
    // Room for the header and exactly one entry. The block is cleared, so the bytes not stored
    // below are 0.
    Handle table = NewHandleClear(kStyleSheetHeaderSize + kStyleSheetEntrySize);
    auto* p = reinterpret_cast<uint8_t*>(*table);
    Store16BE(p, 1);
    // The header states the entry size next to the count, so this value must match the size used
    // for the allocation.
    Store16BE(p + 2, kStyleSheetEntrySize);
    uint8_t* e = p + kStyleSheetHeaderSize;
    // The name is a Pascal string: length 1, then the letter.
    e[0] = 1;
    e[1] = 'S';
    Store16BE(e + kStyleSheetIdOffset, uint16_t(id));
    Store16BE(e + kStyleSheetVariantCountOffset, kStyleSheetVariantCount);
    // Each variant gets the same font and size, so the measured line height does not depend on
    // which variant is looked up.
    for (int v = 0; v < kStyleSheetVariantCount; ++v) {
        uint8_t* variant = e + kStyleSheetVariantsOffset + v * kStyleSheetVariantSize;
        variant[0] = 0xFD;
        Store16BE(variant + kStyleSheetFontNumberOffset, 3);
        variant[kStyleSheetSizeOffset] = size;
    }
    return table;
}

TEST_F(FormReadingRulesTest, ShortChunksVersionsAndClamps) {
    const Row rows[] = {
        {"a 5-byte FLAG at run time",
         {Chunk("FLAG", Hex("01 00 00 00 40"))},
         [](DesignSink&, FormReadState& s) {
             // The body ends after the first event word, so what follows keeps its run-time
             // default: -5 for the minimum and the stepping sizes, 0x7FFF for the maximum.
             const FormProperties& p = s.properties;
             EXPECT_EQ(p.minimumWidth, -5);
             EXPECT_EQ(p.maximumWidth, 0x7FFF);
             EXPECT_EQ(p.minimumHeight, -5);
             EXPECT_EQ(p.maximumHeight, 0x7FFF);
             EXPECT_EQ(p.horizontalSize, -5);
             EXPECT_EQ(p.verticalSize, -5);
             EXPECT_EQ(p.look, 0);
             EXPECT_EQ(p.inheritedTable, 0);
             EXPECT_EQ(p.customEntryOrder, 1);
             EXPECT_EQ(p.eventMask.words[0], 0x40u);
         },
         0,
         true},
        {"a 5-byte FLAG at design time",
         {Chunk("FLAG", Hex("00 00 00 00 40"))},
         [](DesignSink&, FormReadState& s) {
             // The same short body with the run-time flag off: the sizes that were -5 are now 0,
             // while the maximum stays 0x7FFF.
             EXPECT_EQ(s.properties.minimumWidth, 0);
             EXPECT_EQ(s.properties.maximumWidth, 0x7FFF);
             EXPECT_EQ(s.properties.verticalSize, 0);
             EXPECT_EQ(s.properties.fixedWidth, 0);
         }},
        {"version 0 drops the events old forms did not have",
         {Chunk("FLAG", Hex(kFullFlag))},
         [](DesignSink&, FormReadState& s) {
             // Without a Vers chunk the version is 0. From a full mask the reader clears
             // 0xE142D800 in the first word and 0x0000063F in the second.
             EXPECT_EQ(s.properties.eventMask.words[0], 0x1EBD27FFu);
             EXPECT_EQ(s.properties.eventMask.words[1], 0xFFFFF9C0u);
             EXPECT_EQ(s.properties.automaticSize, 1);
         }},
        {"version 2 keeps every event",
         {Chunk("Vers", Hex("00 02")), Chunk("FLAG", Hex(kFullFlag))},
         [](DesignSink&, FormReadState& s) {
             // The Vers chunk stands before FLAG, so the version is known when the mask is read
             // and no bit is dropped.
             EXPECT_EQ(s.properties.eventMask.words[0], 0xFFFFFFFFu);
             EXPECT_EQ(s.properties.eventMask.words[1], 0xFFFFFFFFu);
             EXPECT_EQ(s.properties.formStamp, 0);
         }},
        {"size mode 0 forces fixed width and height",
         {Chunk("FLAG", Hex("00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00"))},
         [](DesignSink&, FormReadState& s) {
             // Each byte of this body is 0, so the two 1s cannot come from the stream; they follow
             // from the size mode.
             EXPECT_EQ(s.properties.fixedWidth, 1);
             EXPECT_EQ(s.properties.fixedHeight, 1);
             EXPECT_EQ(s.properties.automaticSize, 0);
         }},
        {"an 8-byte FONT has no style sheet",
         {Chunk("FONT", Hex("00 04 00 0A 00 00 00 01")),
          Text("00 00 00 00 00 0A 00 0A  00 00 00 00 00 00 00 00  00  00 00 00 00")},
         [](DesignSink& d, FormReadState&) {
             auto* t = static_cast<TextObject*>(d.First());
             // A fatal check leaves only this lambda, so the loop still goes on to the next row.
             ASSERT_NE(t, nullptr);
             // The id would follow at offset 8, where this chunk ends. -1 means no style sheet,
             // whereas the longer FONT chunk in the style sheet test carries id 7 there.
             EXPECT_EQ(t->styleSheet, -1);
             EXPECT_EQ(t->fontNumber, 4);
             EXPECT_EQ(t->fontSize, 10);
             EXPECT_EQ(t->face, 1);
         }},
        {"look -4 reads as -1",
         {Chunk("RECT", Hex(std::string(kRectBounds) + " 00 FF FF FF FC 00 00"))},
         [](DesignSink& d, FormReadState&) { EXPECT_EQ(d.First()->themeLook, -1); }},
        {"look 8 reads as -1",
         {Chunk("RECT", Hex(std::string(kRectBounds) + " 00 00 00 00 08 00 00"))},
         [](DesignSink& d, FormReadState&) { EXPECT_EQ(d.First()->themeLook, -1); }},
        {"an 8-byte RECT keeps its defaults",
         {Chunk("RECT", Hex(kRectBounds))},
         [](DesignSink& d, FormReadState&) {
             LayoutObject* r = d.First();
             EXPECT_EQ(r->bounds.right, 4);
             EXPECT_EQ(r->name[0], 0);
             EXPECT_EQ(r->themeLook, 0);
             // The sum tests four fields at once; a failure does not tell which of them was set.
             EXPECT_EQ(r->optionByte + r->layer + r->rowDisplayMode + r->hidden, 0);
         }},
        {"a RECT with a name only keeps look 0",
         {Chunk("RECT", Hex(std::string(kRectBounds) + " 01 41"))},
         [](DesignSink& d, FormReadState&) {
             EXPECT_EQ(Name(d.First()->name), "A");
             // The chunk ends right after the name, so the look is missing rather than out of
             // range. A missing look is 0; an invalid one becomes -1.
             EXPECT_EQ(d.First()->themeLook, 0);
         }},
        {"a name longer than its field is cut and the fields after it still read",
         {Chunk("RECT",
                [] {
                    Bytes b = Hex(kRectBounds);
                    // The length byte says 40, more than the name field of the object can take.
                    b.push_back(40);
                    for (int i = 0; i < 40; ++i)
                        b.push_back(uint8_t('a' + i % 26));
                    // Look 3 in four bytes, variant 2 in two and option byte 5, placed directly
                    // after the forty letters.
                    const Bytes tail = Hex("00 00 00 03 00 02 05");
                    b.insert(b.end(), tail.begin(), tail.end());
                    return b;
                }())},
         [](DesignSink& d, FormReadState&) {
             // Only 31 characters are kept, yet all 40 must be consumed. Otherwise the look would
             // be read from the letters left over, and the next three checks would fail.
             EXPECT_EQ(d.First()->name[0], 31);
             EXPECT_EQ(d.First()->themeLook, 3);
             EXPECT_EQ(d.First()->themeVariant, 2);
             EXPECT_EQ(d.First()->optionByte, 5);
         }},
        {"MULT modes out of range and the read flag",
         {Chunk("MULT", Hex("00 00 00 00 00 0A 00 0A  00  00 00 00 00  00 00  80 00  00 01  00  00"
                            "  00 00 00 00  05 03 01  00 00"))},
         [](DesignSink& d, FormReadState&) {
             auto* m = static_cast<SubFormObject*>(d.First());
             // The stored modes are 5, 3 and 1. The first two are out of range and become 12 and
             // 14; the third is valid and stays 1.
             EXPECT_EQ(m->subformModeA, 12);
             EXPECT_EQ(m->subformModeB, 14);
             EXPECT_EQ(m->subformModeC, 1);
             // The stored flags are 0x8000; the reader adds 0x0200, the read flag.
             EXPECT_EQ(m->subformFlags, 0x8200);
         }},
        {"MULT ending after its detail form keeps its flags but the read flag",
         {Chunk("MULT",
                Hex("00 00 00 00 00 0A 00 0A  00  00 00 00 00  00 00  9C 00  00 01  00  00"))},
         [](DesignSink& d, FormReadState&) {
             auto* m = static_cast<SubFormObject*>(d.First());
             // 0x9C00 with 0x0200 added gives 0x9E00. The chunk stops before the row display mode,
             // so the other bits stay as stored and the modes are not converted.
             EXPECT_EQ(m->subformFlags, 0x9E00);
             EXPECT_EQ(m->subformModeA, 0);
         }},
        {"MULT ending after its row display mode converts its flags",
         {Chunk("MULT", Hex("00 00 00 00 00 0A 00 0A  00  00 00 00 00  00 00  9C 00  00 01  00  00"
                            "  00 00 00 00"))},
         [](DesignSink& d, FormReadState&) {
             auto* m = static_cast<SubFormObject*>(d.First());
             // Four more bytes in the chunk are enough to start the conversion: from 0x9C00 the
             // bit 0x0400 is cleared and 0x0200 set, giving 0x9A00, and modes A and B get 12 and
             // 14.
             EXPECT_EQ(m->subformFlags, 0x9A00);
             EXPECT_EQ(m->subformModeA, 12);
             EXPECT_EQ(m->subformModeB, 14);
         }},
        {"a GRID of an older stream stopping after its column count",
         {Chunk("GRID", Hex(std::string(kRectBounds) + " 00 00 00 00 00 00 00 00  00 05 00 06"))},
         [](DesignSink& d, FormReadState&) {
             auto* m = static_cast<MatrixObject*>(d.First());
             EXPECT_EQ(m->rowCount, 5);
             EXPECT_EQ(m->columnCount, 6);
             // The chunk ends after the two counts, so these three fields must keep their zero
             // defaults.
             EXPECT_EQ(m->layer + m->rowDisplayMode + m->hidden, 0);
         }},
        {"a three-dimensional kind with an empty format gets its seven settings items",
         {Chunk("VAR ", Hex(std::string(kCommon) +
                            " 08 01 78 00 00 00 00 00 00"
                            " 00 00 00 13 00 00 00 00 00 00 00 00 00 00 00 00 00 00"))},
         [](DesignSink& d, FormReadState&) {
             auto* v = static_cast<VarObject*>(d.First());
             EXPECT_EQ(v->displayKind, 19);
             // The stream holds kind 0x13, which is 19, and an empty format. The reader supplies
             // the text itself: six separators, so seven items.
             EXPECT_EQ(CountFormatItems(v), 7);
             EXPECT_EQ(Name(v->formatText), "0;0;0;0;0;0;1");
         }},
        {"display kind 15 reads as 0",
         {Chunk("VAR ", Hex(std::string(kCommon) +
                            " 08 01 78 00 00 00 00 00 00"
                            " 00 00 00 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00"))},
         [](DesignSink& d, FormReadState&) {
             auto* v = static_cast<VarObject*>(d.First());
             EXPECT_EQ(v->displayKind, 0);
             // The name field takes 8 bytes: the length 1, the letter and six bytes of padding.
             // The kind byte 0x0F is read from the block that follows it.
             EXPECT_EQ(Name(v->variableName), "x");
             EXPECT_EQ(v->eventMask.words[0], 0x009801F0u); // legacy focus byte 0
         }},
        {"a 33-byte VAR name is skipped and the default name stays",
         {Chunk("VAR ",
                [] {
                    Bytes b = Hex(kCommon);
                    // The field size is 33: a length byte of 32 and 32 letters, one byte more than
                    // the reader accepts.
                    b.push_back(33);
                    b.push_back(32);
                    for (int i = 0; i < 32; ++i)
                        b.push_back('n');
                    // The fixed block that follows the name, all zeros, so that the chunk is long
                    // enough and only the name is at fault.
                    const Bytes block(18, 0);
                    b.insert(b.end(), block.begin(), block.end());
                    return b;
                }())},
         [](DesignSink& d, FormReadState&) {
             // The default name ends in 1 because the loop resets the object names before each
             // row; earlier rows also create variables.
             EXPECT_EQ(Name(static_cast<VarObject*>(d.First())->variableName), "Variable1");
         }},
        {"a VAR name field claiming more than it holds is cut at the field",
         {Chunk("VAR ", Hex(std::string(kCommon) +
                            " 08 FF 61 62 63 64 65 66 67"
                            " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"))},
         [](DesignSink& d, FormReadState&) {
             // The length byte claims 255 characters but the field has 8 bytes, one of them the
             // length itself. The seven that are there are kept, and the block after them is not
             // taken into the name.
             EXPECT_EQ(Name(static_cast<VarObject*>(d.First())->variableName), "abcdefg");
         }},
        {"an event-mask length of 12 reads 8 bytes and skips the rest",
         {Chunk("FILD", Hex(std::string(kCommon) +
                            " 00 01 00 01  00 00  00 00 00 00  00 00  00  00 00 00 01  03 00  00"
                            "  00 00 00 00  00  00 00 00 00  00  00  00 00 00 0C"
                            "  00 00 00 05 00 00 00 06 AA AA AA AA  01"))},
         [](DesignSink& d, FormReadState&) {
             auto* f = static_cast<FieldObject*>(d.First());
             // The mask length 0x0C covers the words 5 and 6 and four bytes AA. Two words are
             // stored and the AA bytes skipped.
             EXPECT_EQ(f->eventMask.words[0], 5u);
             EXPECT_EQ(f->eventMask.words[1], 6u);
             // This byte stands right after the AA bytes. Reading 1 shows that all 12 bytes of the
             // mask were passed over, not just the 8 that were used.
             EXPECT_EQ(f->rowDisplayMode, 1);
             EXPECT_EQ(f->fieldNumber, 1);
         }},
        {"a 27-byte DRAW takes its colours from the palette",
         {Chunk("DRAW", Hex("01 01 01 01 01 01 01 01  02 02 02 02 02 02 02 02  00 01 00 01"
                            "  03 E8 03 E9  01 00 01")),
          Chunk("RECT", Hex(kRectBounds))},
         [](DesignSink& d, FormReadState&) {
             auto* r = static_cast<RectObject*>(d.First());
             // This short form has two-byte palette numbers, 1000 and 1001, instead of four-byte
             // colours; they map to the automatic fore and back colours.
             EXPECT_EQ(r->foreColor, FormColor::kAutomaticFore);
             EXPECT_EQ(r->backColor, FormColor::kAutomaticBack);
             EXPECT_EQ(r->filled, 1);
             EXPECT_EQ(r->hasFrame, 0);
             EXPECT_EQ(r->fineLine, 1);
             // The chunk starts with the fill pattern of 01 bytes, followed by the frame pattern
             // of 02 bytes. The last byte of the fill shows that the two were not mixed up.
             EXPECT_EQ(r->fillPattern[7], 1);
         }},
        {"an unset colour reads as white",
         {Chunk("DRAW", Hex("00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 01 00 01"
                            "  FF FF 00 FF  FF FF 00 FF  00 00 00 00")),
          Chunk("OVAL", Hex(kRectBounds))},
         [](DesignSink& d, FormReadState&) {
             // Both colours are stored as FF FF 00 FF, the unset value, and both must come out as
             // white.
             EXPECT_EQ(d.First()->foreColor, kFormWhite);
             EXPECT_EQ(d.First()->backColor, kFormWhite);
         }},
        {"a field takes only the colours of the drawing state",
         {Chunk("DRAW", Hex("01 01 01 01 01 01 01 01  02 02 02 02 02 02 02 02  00 05 00 05"
                            "  00 12 34 56  00 65 43 21  01 01 01 00")),
          Chunk("FILD", Hex(std::string(kCommon) + " 00 01 00 01 00 00"))},
         [](DesignSink& d, FormReadState&) {
             auto* f = static_cast<FieldObject*>(d.First());
             // The colours come from the four-byte values 00 12 34 56 and 00 65 43 21 in the DRAW
             // chunk before the field.
             EXPECT_EQ(f->foreColor, MakeFormColor(0x123456));
             EXPECT_EQ(f->backColor, MakeFormColor(0x654321));
             EXPECT_EQ(f->eventMask.words[0], 0x009801FAu); // legacy focus byte 0
             EXPECT_EQ(f->themeLook, 0);
         }},
        {"Layr with current layer 12 reads layer 0 and always 10 layers",
         {Chunk("Layr", Hex("00 03 0C  01 00 01 61  00 01 01 62  01 01 00  01 01 00  01 01 00"
                            "  01 01 00  01 01 00  01 01 00  01 01 00  00 00 02 6A 6B"))},
         [](DesignSink&, FormReadState& s) {
             // The stored current layer is 0x0C, which is 12, beyond the ten layers there are, so
             // it falls back to 0.
             EXPECT_EQ(s.properties.currentLayer, 0);
             EXPECT_EQ(Name(s.properties.layerNames[0]), "a");
             EXPECT_EQ(s.properties.layerFlag1[1], 0);
             EXPECT_EQ(s.properties.layerFlag2[1], 1);
             // The leading word is 3, yet the name of the tenth entry is read. An entry is two
             // flag bytes and a Pascal name.
             EXPECT_EQ(Name(s.properties.layerNames[9]), "jk");
             EXPECT_EQ(s.properties.layerFlag1[9], 0);
         }},
        {"Nam# over 84 bytes reads 84",
         {Chunk("Nam#",
                [] {
                    Bytes b;
                    // 22 values of four bytes make 88 bytes, one value more than the 84 that are
                    // read.
                    for (int i = 0; i < 22; ++i)
                        kztest::Put32(b, uint32_t(100 + i));
                    return b;
                }())},
         [](DesignSink&, FormReadState& s) {
             EXPECT_EQ(s.nameCounters[0], 100);
             // 84 bytes hold 21 counters, so index 20 is the last and gets 100 + 20 = 120; the
             // value 121 stays unread.
             EXPECT_EQ(s.nameCounters[20], 120);
         }},
        {"a picture without picture still reads its name and flags",
         {Chunk("PICT", Hex("00 00 00 00 00 0A 00 0A  00 00 00 00  02 6E 70  01 04 02"
                            "  00 00 00 03  00 01  02 00 01 00 05"))},
         [](DesignSink& d, FormReadState&) {
             auto* p = static_cast<ImageObject*>(d.First());
             // The picture size is 0, so no picture bytes follow and the name begins directly
             // after the size.
             EXPECT_EQ(p->picture, nullptr);
             EXPECT_EQ(Name(p->name), "np");
             EXPECT_EQ(p->transparent, 1);
             EXPECT_EQ(p->optionByte, 4);
             EXPECT_EQ(p->displayMode, 2);
             EXPECT_EQ(p->themeLook, 3);
             EXPECT_EQ(p->layer, 2);
             EXPECT_EQ(p->hidden, 1);
             EXPECT_EQ(p->pictureOption, 5);
         }},
        {"an unknown chunk and a nested FORM of another subtype are passed over",
         {Chunk("ZZZZ", Hex("01 02 03")), kztest::Group("XXXX", {Chunk("RECT", Hex(kRectBounds))}),
          Chunk("OVAL", Hex(kRectBounds))},
         [](DesignSink& d, FormReadState&) {
             ASSERT_NE(d.First(), nullptr);
             // Kind 3 is the oval. The rectangle inside the XXXX group comes earlier in the
             // stream, so it would be first if the group had been read.
             EXPECT_EQ(d.First()->GetDesignKind(), 3);
             EXPECT_EQ(d.added, 1);
         }},
        {"a crafted picture size",
         {Chunk("PICT", Hex("00 00 00 00 00 0A 00 0A  7F FF FF F0  00 00"))},
         [](DesignSink& d, FormReadState&) { EXPECT_EQ(d.added, 0); },
         -8},
        {"a crafted text length",
         {Text("00 00 00 00 00 0A 00 0A  00 00 00 00 00 00 00 00  00  7F FF FF F0  41 42")},
         [](DesignSink& d, FormReadState&) { EXPECT_EQ(d.added, 0); },
         -8},
        {"a crafted theme count",
         {Chunk("RECT", Hex(kRectBounds)), Chunk("Thm#", Hex("40 00 00 00  00 00 00 01"))},
         [](DesignSink& d, FormReadState&) { EXPECT_EQ(d.First()->themes.Count(), 0); },
         -8},
        {"objects before the page count make the stream damaged",
         {Chunk("RECT", Hex(kRectBounds)), Chunk("PAG#", Hex("00 00"))},
         [](DesignSink& d, FormReadState&) { EXPECT_EQ(d.added, 0); },
         -9,
         false,
         false},
        {"a stream without page count is damaged",
         {Chunk("Vers", Hex("00 03"))},
         [](DesignSink&, FormReadState&) {},
         -9,
         false,
         false},
        {"a pending extras block goes to the next field",
         {Chunk("SATT", Hex("00 05 01 00 FF FF 00 00 FF FF  05 00 00 00 00 00 00 00 00 00 00 00"
                            "  04 00 07 EA 00 0C 00 1C 00 00 00 00  01 00  00  00  00 00")),
          Chunk("RECT", Hex(kRectBounds)),
          Chunk("FILD", Hex(std::string(kCommon) + " 00 01 00 01 00 00"))},
         [](DesignSink& d, FormReadState&) {
             // The field is the second object. The rectangle between the extras block and the
             // field must neither take the block nor discard it.
             auto* f = static_cast<FieldObject*>(d.First()->next);
             ASSERT_NE(f->extendedProperties, nullptr);
             // The 5 is the first word of the SATT chunk, so the block on the field is the one
             // from the stream.
             EXPECT_EQ(f->GetAttachedList(), 5);
             EXPECT_EQ(GetHandleSize(f->extendedProperties), kExtrasBlockSize);
         }},
    };
    // Each row gets a new sink and a new state, so no object, version or drawing setting passes
    // from one row to the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetLayoutObjectNames();
        DesignSink sink;
        FormReadState state;
        const Bytes stream = kztest::Layout(row.chunks, row.pages);
        // This check does not stop the row when it fails, so the row's own check still runs. The
        // theme count row needs the object read before the refusal.
        EXPECT_EQ(kztest::ReadDesign(stream, &sink, &state, row.runtime), row.result);
        row.check(sink, state);
    }
}

// A text whose style sheet's line height (15) differs from the one the stream stored (12)
// keeps its number of lines.
TEST_F(FormReadingRulesTest, AStyleSheetTextKeepsItsLinesAtTheNewLineHeight) {
    // Id 7 matches the id at offset 8 of the FONT chunk below.
    Handle table = StyleSheetTable(7, 12);
    RestoreStyleSheetTable(table);
    // Checked first because the expected height below rests on it: two lines of 15 make 30.
    ASSERT_EQ(GetStyleSheetLineHeight(7), 15);
    DesignSink sink;
    FormReadState state;
    // The FONT chunk ends with sheet 7 and the old line height 12. The text runs from 10 to 34, so
    // it is 24 high and holds two lines of 12.
    const Bytes stream =
        kztest::Layout({Chunk("FONT", Hex("00 03 00 0C 00 00 00 00 00 07 00 0C")),
                        Text("00 0A 00 00 00 22 00 0A  00 00 00 00 00 00 00 00  00  00 00 00 00")});
    EXPECT_EQ(kztest::ReadDesign(stream, &sink, &state), 0);
    auto* t = static_cast<TextObject*>(sink.First());
    ASSERT_NE(t, nullptr);
    // Two lines at the new height of 15 give 30; keeping the stored 24 would cut the second line.
    EXPECT_EQ(t->bounds.bottom - t->bounds.top, 30);
    EXPECT_EQ(t->styleSheet, 7);
    EXPECT_EQ(t->lineHeight, 15);
    ResetStyleSheets();
    DisposeHandle(table);
}

// A static text 40 high at line height 12 given a style sheet of height 16 keeps 3 lines and
// its 4 spare pixels; a group box keeps its bounds.
TEST_F(FormReadingRulesTest, SettingAStyleSheetKeepsWholeLines) {
    Handle table = StyleSheetTable(9, 13); // 13 + 15 / 4 = 16
    RestoreStyleSheetTable(table);
    ASSERT_EQ(GetStyleSheetLineHeight(9), 16);
    TextObject* t = new (NewZeroedLayoutObject(sizeof(TextObject))) TextObject(nullptr);
    GroupBoxObj* g = new (NewZeroedLayoutObject(sizeof(GroupBoxObj))) GroupBoxObj(nullptr);
    // Both objects go through the same calls by way of the base type, so the difference in the
    // bounds comes from the group box itself.
    for (TextObject* o : {t, static_cast<TextObject*>(g)}) {
        o->bounds = {0, 0, 40, 100};
        o->styleSheet = 9;
        o->lineHeight = 12;
        o->styleSheet = 3; // another sheet, so that the height is not measured again
        // The object now names sheet 3 at line height 12, so this call is a real change of sheet
        // and has to work out the new height.
        o->SetStyleSheet(9);
        EXPECT_EQ(o->lineHeight, 16);
    }
    // 40 / 12 is 3 lines with 4 pixels over, so the new height is 3 * 16 + 4 = 52.
    EXPECT_EQ(t->bounds.bottom, 52);
    EXPECT_EQ(g->bounds.bottom, 40);
    delete t;
    delete g;
    ResetStyleSheets();
    DisposeHandle(table);
}

// Text fields: a length, then length + 1 UTF-16 units; an empty text is the length alone; a
// length the chunk cannot hold is refused before anything is read.
int32_t ReadTextFieldOf(const Bytes& body, VString* text) {
    // The callback below captures nothing, so the text and the result reach it through this
    // structure, passed as the client pointer of the stream.
    struct Client {
        VString* text;
        // Starts at 99, which no case expects, so a callback that never ran cannot pass for a
        // successful read.
        int32_t result;
    } client{text, 99};
    const Bytes stream = kztest::Group("TEST", {Chunk("TXTF", body)});
    Handle h = kztest::NewHandleWith(stream);
    IffStream* s = IffOpenHandleStream(h, 0);
    const IffClientFrame frame = {nullptr, nullptr,
                                  [](IffContext* parent) -> int32_t {
                                      auto* c = static_cast<Client*>(parent->client);
                                      IffContext child;
                                      IffOpenGroupReader(parent, &child);
                                      // The text field is read from the current chunk, so the
                                      // header of TXTF has to be read first.
                                      IffReadChunkHeader(&child);
                                      // The outcome is kept in the client, while the callback
                                      // itself returns 0. A refused field is thus told apart from
                                      // an error of the stream walk.
                                      c->result = ReadChunkUniString(&child, c->text);
                                      IffCloseGroupReader(&child);
                                      return 0;
                                  },
                                  nullptr};
    IffReadStream(s, &frame, &client);
    // The stream reads from the handle, so it is closed before the handle is disposed.
    IffCloseStream(s);
    DisposeHandle(h);
    return client.result;
}

TEST_F(FormReadingRulesTest, TextFields) {
    VText storage = kztest::Text("");
    // The reader and writer take a VString pointer; text and storage are the same string, so
    // assigning to storage sets what text shows.
    VText* text = &storage;
    struct Case {
        const char* body;
        int32_t result;
        const char* text;
    };
    // Length 2 needs three units, the two letters and the closing 0, so 6 bytes. The last body has
    // only 4 after the length and is refused, as is the huge length.
    const Case cases[] = {
        {"00 00 00 02  00 41 00 62 00 00", 0, "Ab"},
        {"00 00 00 00", 0, ""},
        {"7F FF FF FF  00 41", -8, ""},
        {"00 00 00 02  00 41 00 62", -8, ""},
    };
    for (const Case& c : cases) {
        // The old content makes the empty cases count: both the empty text and the refused lengths
        // must replace "old" with nothing.
        storage = kztest::Text("old");
        EXPECT_EQ(ReadTextFieldOf(Hex(c.body), text), c.result) << c.body;
        EXPECT_EQ(kztest::Ascii(*text), c.text) << c.body;
    }
    // Written: the length, the units and the terminating 0; an empty text is the length alone.
    for (const char* s : {"Ab", ""}) {
        storage = kztest::Text(s);
        // The handle starts empty and the stream writes its bytes into it, so its final content is
        // exactly the output.
        Handle h = NewHandle(0);
        IffStream* stream = IffOpenHandleStream(h, 0);
        IffContext top;
        // The sizes are not known in advance at any level. The comparison with a complete group
        // below shows that the right sizes are in place at the end.
        IffOpenWriter(stream, &top, kIffUnknownSize);
        IffContext group;
        IffStartGroup(&top, kIffForm, kIffUnknownSize, ChunkId("TEST"), &group);
        IffPushChunk(&group, ChunkId("TXTF"), kIffUnknownSize);
        EXPECT_EQ(WriteChunkUniString(&group, *text), 0);
        // Closed from the inside out: the chunk, then the group around it, then the stream. The
        // bytes are compared only after that.
        IffPopChunk(&group);
        IffCloseGroupWriter(&group);
        IffCloseStream(stream);
        const Bytes expected = kztest::Group(
            "TEST", {Chunk("TXTF", Hex(s[0] ? "00 00 00 02 00 41 00 62 00 00" : "00 00 00 00"))});
        // Compared as hex text, so a failure shows the differing bytes in readable form.
        EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(h)), kztest::ToHex(expected));
        DisposeHandle(h);
    }
}

} // namespace
