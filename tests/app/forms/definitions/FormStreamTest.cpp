// The form definition stream: a fixture form written and compared with a golden written by hand
// from the layout, the same golden in the other byte order read back to the same form, round
// trips of every chunk kind, the reading rules of short, old and out-of-range chunks, crafted
// sizes, the stamp reader, and writing under failing allocations.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "FailEachStep.h"
#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "access/NamedSets.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellState.h"
#include "shell/windows/PaletteColors.h"

namespace {

using kztest::Bytes;
using kztest::Chunk;
using kztest::DesignSink;
using kztest::Hex;

// --- chunk bodies as typed fields, rendered in either byte order ---

struct Field {
    // Raw bytes come out the same in either byte order. Words and longs are turned round for the
    // little-endian twin, so a number that the stream swaps must not be given as raw bytes.
    enum Kind { kRaw, kWord, kLong } kind;
    uint32_t value = 0;
    Bytes raw;
};
using Fields = std::vector<Field>;
// Takes a wide argument so that W(-1) and W(0x0A0B) can both be written plainly. The -1 is held as
// FFFFFFFF and rendered as the word FF FF.
Field W(int32_t v) {
    return {Field::kWord, uint32_t(v), {}};
}
// Takes 64 bits so that L(-1) and L(0x80000000) both pass without a cast. They are kept as
// FFFFFFFF and 80000000.
Field L(int64_t v) {
    return {Field::kLong, uint32_t(v), {}};
}
Field B(const std::string& hex) {
    return {Field::kRaw, 0, Hex(hex)};
}
// A length byte and the characters.
Field S(const std::string& text) {
    // The braces make one byte that holds the length, where parentheses would make that many zero
    // bytes. S("Form") gives 04 46 6F 72 6D. One length byte limits the text to 255 characters.
    Bytes b{uint8_t(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return {Field::kRaw, 0, b};
}
// A four-character code is a long, not raw text, so it turns round with the byte order: "STR#" is
// 53 54 52 23 in the golden and 23 52 54 53 in the twin.
Field Tag(const char* tag) {
    return L(int64_t(uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                     uint32_t(uint8_t(tag[2])) << 8 | uint8_t(tag[3])));
}
Bytes Render(const Fields& fields, bool le) {
    Bytes b;
    for (const Field& f : fields) {
        // The le flag is not looked at here, so strings, patterns and flag bytes are identical in
        // the golden and its twin.
        if (f.kind == Field::kRaw)
            b.insert(b.end(), f.raw.begin(), f.raw.end());
        else if (f.kind == Field::kWord)
            kztest::Put16(b, f.value, le);
        else
            kztest::Put32(b, f.value, le);
    }
    return b;
}

// A stream described as chunks and groups.
struct Node {
    const char* tag;
    Fields body;
    std::vector<Node> members; // a FORM group of subtype tag when not empty
    // RenderNode goes by this flag and not by the members, so a group without members would still
    // be rendered as a group.
    bool group = false;
};
Node C(const char* tag, Fields body) {
    return {tag, std::move(body), {}, false};
}
Node G(const char* subtype, std::vector<Node> members) {
    return {subtype, {}, std::move(members), true};
}
Bytes RenderNode(const Node& n, bool le) {
    // Only one half of a node is used: the body for a chunk, the members for a group. The byte
    // order goes down with the recursion, so headers and bodies at every depth agree on it.
    if (!n.group) return kztest::Chunk(n.tag, Render(n.body, le), le);
    std::vector<Bytes> members;
    for (const Node& m : n.members)
        members.push_back(RenderNode(m, le));
    return kztest::Group(n.tag, members, le);
}

// The drawing states of the fixture.
Fields DrawBody(const char* fill, const char* frame, int16_t pw, int16_t ph, uint32_t fore,
                uint32_t back, const char* flags) {
    // The body is 32 bytes: two patterns of 8, the pen as two words, two colours as longs, three
    // flag bytes and a closing zero.
    return {B(fill), B(frame), W(pw), W(ph), L(fore), L(back), B(flags), B("00")};
}
// These two patterns are the 0x11 and 0x22 bytes that SetDrawing puts into an object, so the three
// places must change together.
const char* kFill = "11 11 11 11 11 11 11 11";
const char* kFrame = "22 22 22 22 22 22 22 22";
const char* kNone = "00 00 00 00 00 00 00 00";

// The golden of the fixture form, written from the layout (T: the line height of style
// sheet 5).
Node Golden(int16_t t) {
    std::vector<Node> layout;
    // The long is the form stamp of the fixture's properties. ReadFormStamp looks for it in this
    // chunk, after the leading word.
    layout.push_back(C("Vers", {W(3), L(0x01020304)}));
    layout.push_back(C("KhPr", {W(1), W(2), W(0), W(0), W(-1), W(-1)}));
    // The number of layers and the current layer come first, then two flag bytes and a name for
    // each layer. The fourth layer alone has its second flag set, so it is 01 01 01 64, the name
    // being "d".
    Fields layers = {W(10), B("02")};
    for (int i = 0; i < 10; ++i) {
        layers.push_back(B(i == 3 ? "01 01" : "01 00"));
        layers.push_back(S(std::string(1, char('a' + i))));
    }
    layout.push_back(C("Layr", layers));
    // Each counter holds its own index, so a counter that is skipped or read from the wrong place
    // shows up as a wrong number.
    Fields counters;
    for (int i = 0; i < 21; ++i)
        counters.push_back(L(i));
    layout.push_back(C("Nam#", counters));
    // The form opens with a default drawing state and a default font. Later DRAW and FONT chunks
    // appear only where an object needs something else than the state before it.
    layout.push_back(C("DRAW", DrawBody(kNone, kNone, 0, 0, 0, 0, "00 00 00")));
    layout.push_back(C("FONT", {W(3), W(9), W(0), W(0), W(-1), W(0)}));
    // The form's event mask is written twice: its first long alone near the front, then at the end
    // the whole mask behind its byte count, 8, as 00000100 and 80000000.
    layout.push_back(C("FLAG", {B("01"), L(0x100), W(10), W(20), W(30), W(40), W(50), W(60),
                                B("02 00 01"), S("R"), S("Form"), L(3), W(2), S("In"), L(8),
                                L(0x100), L(0x80000000), B("07")}));
    // This is the index of the last page, not the number of pages: 2 stands for the three pages 0,
    // 1 and 2.
    layout.push_back(C("PAG#", {W(2)}));
    // Page 0: a rectangle with themes, a round rectangle in the same state, an oval.
    layout.push_back(C("DRAW", DrawBody(kFill, kFrame, 2, 3, 0xFF0000, 0x00FF00, "01 01 00")));
    // The bounds come first, then the name, the theme look 2 and the theme variant 1. The raw
    // bytes begin with the option byte 5 and the layer 1. The rectangle's themes follow in a chunk
    // of their own.
    layout.push_back(C("RECT", {W(1), W(2), W(3), W(4), S("r1"), L(2), W(1), B("05 01 00 00 00")}));
    layout.push_back(C("Thm#", {L(3), L(3), L(2), L(1)}));
    layout.push_back(C("RRCT", {W(5), W(6), W(7), W(8), S(""), L(0), W(0), B("00 00 00 00 00")}));
    // The round rectangle had the same state as the rectangle and needed no DRAW. The oval's pen
    // is 1 by 1 instead of 2 by 3, and that alone calls for a new one.
    layout.push_back(C("DRAW", DrawBody(kFill, kFrame, 1, 1, 0xFF0000, 0x00FF00, "01 01 00")));
    layout.push_back(
        C("OVAL", {W(9), W(10), W(11), W(12), S("o"), L(-1), W(0), B("00 02 01 01 00")}));
    // The chunk closes its page: it follows the page's objects and carries the page's index, so
    // objects belong to the next PAGE in the stream.
    layout.push_back(C("PAGE", {W(0)}));
    // Page 1: a line, a matrix, a text with a style sheet, a group box, two pictures, a library
    // picture and a subform.
    layout.push_back(C("DRAW", DrawBody(kNone, kNone, 0, 0, 0, 0xFFFFFF, "00 00 00")));
    layout.push_back(
        C("LINE", {W(0), W(0), W(10), W(100), S("l"), L(0), W(0), B("00 00 00 00 00")}));
    // The matrix puts its row and column counts, 3 and 4, between its option byte and its last
    // bytes, unlike the plain shapes.
    layout.push_back(C("GRID", {W(20), W(20), W(60), W(60), S("m"), L(1), W(0), B("00"), W(3), W(4),
                                B("00 00 00 09")}));
    // Font 4, size 12, justification 8, face 1, style sheet 5, and as the last word the line
    // height of that sheet.
    layout.push_back(C("FONT", {W(4), W(12), W(8), W(1), W(5), W(t)}));
    // The characters stand behind a long with their number, 5, and not behind a length byte. The
    // text's own colours, 0x80 on white, are in its chunk, so no DRAW comes before it.
    layout.push_back(C("TEXT", {W(30), W(30), W(54), W(130), B("AA AA AA AA AA AA AA AA"), B("01"),
                                L(5), B("48 65 6C 6C 6F"), S("t"), B("00"), L(0x80), L(0xFFFFFF),
                                L(0), W(0), B("00 00 00 00")}));
    // Only the style sheet differs from the text's font, -1 instead of 5. The line height stays at
    // T although this object has no sheet.
    layout.push_back(C("FONT", {W(4), W(12), W(8), W(1), W(-1), W(t)}));
    layout.push_back(C("GRPB", {W(60), W(0), W(100), W(200), B(kNone), B("00"), L(0), S(""),
                                B("00"), L(0), L(0), L(0), W(0), B("00 00 00 00")}));
    // The long 12 is the size of the whole picture handle. The size word and the four bounds
    // inside it are words, so they turn round in the twin, while the bytes after them do not.
    layout.push_back(
        C("PICT", {W(0), W(0), W(10), W(20), L(12), W(12), W(0), W(0), W(10), W(20), B("11 01"),
                   S("p"), B("01 00 02"), L(0), W(0), B("00 00 00 00 03")}));
    // An image without a picture writes length 0 and goes straight on to its name. The remaining
    // fields are still there.
    layout.push_back(C("PICT", {W(1), W(1), W(2), W(2), L(0), S("np"), B("00 04 01"), L(0), W(0),
                                B("00 00 00 00 00")}));
    layout.push_back(C("SPIC", {W(3), W(3), W(4), W(4), W(7), S("lib"), S("sp"), B("00 00 00"),
                                L(0), W(0), B("00 00 00 00 00")}));
    // The table is -2, which is written as the word FF FE. The names of the list form and the
    // detail form follow it.
    layout.push_back(C("MULT", {W(0), W(0), W(50), W(50), S("mu"), L(0), W(0), W(0x0200), W(-2),
                                S("L"), S("D"), B("00 01 00 00 0C 0E 01 00 00")}));
    layout.push_back(C("PAGE", {W(1)}));
    // Page 2: a group holding a rectangle and a group, a field, a variable with its extras and
    // its value list.
    layout.push_back(
        C("GRUP", {W(0), W(0), W(100), W(100), S("g"), L(0), W(0), B("00 00 00 00 00")}));
    // The members of a group follow its GRUP chunk in an OBJG group, and a nested group repeats
    // the pattern inside. The inner line has the rectangle's drawing state, so the state carries
    // over into the nested group and no second DRAW is written.
    layout.push_back(
        G("OBJG",
          {C("DRAW", DrawBody(kFill, kFrame, 1, 1, 0xFF0000, 0x00FF00, "01 01 00")),
           C("RECT", {W(1), W(1), W(5), W(5), S(""), L(0), W(0), B("00 00 00 00 00")}),
           C("GRUP", {W(2), W(2), W(3), W(3), S(""), L(0), W(0), B("00 00 00 00 00")}),
           G("OBJG", {C("LINE", {W(0), W(0), W(1), W(1), S(""), L(0), W(0), B("00 00 00 00 00")}),
                      C("Thm#", {L(1), L(7)})})}));
    // The fixture gives the field nothing but colours. The patterns, the pen and the flags are
    // those left by the group's members, and the chunk is needed because the colours change.
    layout.push_back(C("DRAW", DrawBody(kFill, kFrame, 1, 1, 0x0000FF, 0xFFFF00, "01 01 00")));
    // The numbers match the form's default font except for the last word, which is T here and 0
    // there. That makes it a different state from both the default and the group box's font.
    layout.push_back(C("FONT", {W(3), W(9), W(0), W(0), W(-1), W(t)}));
    // The field's number 3 and table 1 stand after its format "###". As in FLAG, the event mask
    // appears once as its first long and once whole behind the count 8.
    layout.push_back(
        C("FILD", {W(70),         W(10),         W(90),         W(110),   B("02 01"),
                   W(0x0102),     W(0),          W(0),          S("###"), W(3),
                   W(1),          B("00 06"),    L(0),          W(0),     S("f"),
                   L(0x009801FA), B("03 00 01"), L(0),          B("00"),  L(0x11223344),
                   B("00 00"),    L(8),          L(0x009801FA), L(1),     B("00 00 00 00 00 00")}));
    layout.push_back(C("DRAW", DrawBody(kFill, kFrame, 1, 1, 0, 0xFFFFFF, "01 01 00")));
    // Extras: attached list 300 (set), required and excluded none, minimum 2.5 as an 80-bit
    // real, maximum the date 2026-12-28 and the rest of its value area 0, enterable, default
    // value "dv", entry filter "&9", and once more the filter's length.
    layout.push_back(
        C("SATT",
          {B("01 2C 01 00 FF FF 00 00 FF FF"), B("01 00 40 00 A0 00 00 00 00 00 00 00"), B("04 00"),
           W(2026), W(12), W(28), B("00 00 00 00"), B("01 00"), S("dv"), S("&9"), B("00 02")}));
    // The variable's name is split over two raw pieces: the 05 that ends the first is the length,
    // and the next piece starts with the five characters of "vName".
    layout.push_back(C("VAR ", {W(100),
                                W(10),
                                W(120),
                                W(200),
                                B("00 01"),
                                W(0),
                                W(0),
                                W(0),
                                B("00 00"),
                                B("08 05"),
                                B("76 4E 61 6D 65 00 00"),
                                L(0),
                                L(0x10),
                                B("01 00 04 00 00 00"),
                                W(0x0A0B),
                                W(0x0C0D),
                                L(0),
                                W(0),
                                S("v"),
                                L(0x009801F0),
                                B("0F 00 00"),
                                L(0),
                                B("01"),
                                L(0),
                                B("02 01 00 00"),
                                L(8),
                                L(0x009801F0),
                                L(0),
                                B("00 03 00 00 00 00 00 00")}));
    // The value list follows its variable. The tag and the count 2 turn round in the twin, the
    // strings do not, and the reader must give the same 11-byte handle for both.
    layout.push_back(C("DfSt", {Tag("STR#"), W(2), S("a"), S("bc")}));
    layout.push_back(C("PAGE", {W(2)}));
    return G("LAYO", layout);
}

// The object is constructed in a zeroed block, so what neither the constructor nor the test sets
// starts at zero. The caller owns the result and has to delete it, directly or through the
// Fixture.
template <typename T> T* Make() {
    return new (NewZeroedLayoutObject(sizeof(T))) T(nullptr);
}

void Name(LayoutObject* o, const char* n) {
    kztest::SetPascal(o->name, n);
}

// A pen of 1 gives 1 by 1, any other value keeps 2 by 3. Two objects set with the same pen share
// one drawing state, which is what lets the writer leave out the second DRAW.
void SetDrawing(DrawingObject* d, int16_t pen) {
    std::memset(d->fillPattern, 0x11, 8);
    std::memset(d->framePattern, 0x22, 8);
    d->penWidth = 2;
    d->penHeight = 3;
    if (pen == 1) d->penWidth = d->penHeight = 1;
    d->foreColor = MakeFormColor(0xFF0000);
    d->backColor = MakeFormColor(0x00FF00);
    d->filled = d->hasFrame = 1;
}

// Appends at the end and keeps both directions of the chain. The object's next pointer is not
// touched, so it must still be null, as it is when the object comes straight from Make.
void Link(DesignPage* page, LayoutObject* o) {
    o->previous = page->last;
    if (page->last)
        page->last->next = o;
    else
        page->first = o;
    page->last = o;
}

// The fixture form of the golden.
struct Fixture {
    FormProperties properties;
    int32_t counters[21];
    DesignPage pages[3];
    // The 2 is the index of the last page. The table points into this very struct, so a Fixture
    // must not be copied: the copy would point at the pages of the first and both would delete the
    // same objects.
    DesignPages table{2, pages};

    Fixture() {
        FormProperties& p = properties;
        p.formStamp = 0x01020304;
        p.editorValueA = 1;
        p.editorValueB = 2;
        p.currentLayer = 2;
        // Must agree with the Layr loop in Golden: first flags all 1, second flag only at index 3,
        // one-letter names from "a" to "j".
        for (int i = 0; i < 10; ++i) {
            p.layerFlag1[i] = 1;
            p.layerFlag2[i] = i == 3;
            p.layerNames[i][0] = 1;
            p.layerNames[i][1] = uint8_t('a' + i);
        }
        for (int i = 0; i < 21; ++i)
            counters[i] = i;
        p.customEntryOrder = 1;
        // The first long is distinct from the second, and the second has only its top bit set,
        // which would come out wrong if it were widened with its sign.
        p.eventMask = {{0x100, 0x80000000}};
        p.minimumWidth = 10;
        p.maximumWidth = 20;
        p.minimumHeight = 30;
        p.maximumHeight = 40;
        p.horizontalSize = 50;
        p.verticalSize = 60;
        p.automaticSize = p.sizeOption = 1;
        p.fixedHeight = 1;
        kztest::SetPascal(p.sizeReferenceName, "R");
        kztest::SetPascal(p.formObjectName, "Form");
        p.look = 3;
        p.inheritedTable = 2;
        kztest::SetPascal(p.inheritedFormName, "In");
        p.optionByte = 7;

        // From here on each value has its counterpart in Golden, in the same order of pages and
        // objects. A field changed here must be changed there by hand too.
        auto* r1 = Make<RectObject>();
        SetDrawing(r1, 0);
        r1->bounds = {1, 2, 3, 4};
        Name(r1, "r1");
        r1->themeLook = 2;
        r1->themeVariant = 1;
        r1->optionByte = 5;
        r1->layer = 1;
        for (int v : {1, 2, 3})
            r1->themes.Append(v);
        Link(&pages[0], r1);
        auto* r2 = Make<RoundRectObject>();
        SetDrawing(r2, 0);
        r2->bounds = {5, 6, 7, 8};
        Link(&pages[0], r2);
        auto* o = Make<OvalObject>();
        SetDrawing(o, 1);
        o->bounds = {9, 10, 11, 12};
        Name(o, "o");
        // A negative look tests that the long is written with its sign, as FF FF FF FF.
        o->themeLook = -1;
        o->layer = 2;
        o->rowDisplayMode = 1;
        o->hidden = 1;
        Link(&pages[0], o);

        auto* l = Make<LineObject>();
        l->bounds = {0, 0, 10, 100};
        Name(l, "l");
        Link(&pages[1], l);
        auto* m = Make<MatrixObject>();
        m->bounds = {20, 20, 60, 60};
        Name(m, "m");
        m->themeLook = 1;
        m->rowCount = 3;
        m->columnCount = 4;
        m->spareByte = 9;
        Link(&pages[1], m);
        auto* t = Make<TextObject>();
        t->bounds = {30, 30, 54, 130};
        std::memset(t->backgroundPattern, 0xAA, 8);
        t->opaque = 1;
        t->SetTextFromString(kztest::PStr("Hello"));
        Name(t, "t");
        t->foreColor = MakeFormColor(0x80);
        t->backColor = kFormWhite;
        t->fontNumber = 4;
        t->fontSize = 12;
        t->justification = 8;
        t->face = 1;
        t->styleSheet = 5;
        Link(&pages[1], t);
        auto* gb = Make<GroupBoxObj>();
        gb->bounds = {60, 0, 100, 200};
        gb->backColor = kFormBlack;
        gb->fontNumber = 4;
        gb->fontSize = 12;
        gb->justification = 8;
        gb->face = 1;
        gb->styleSheet = -1;
        Link(&pages[1], gb);
        auto* pic = Make<ImageObject>();
        pic->bounds = {0, 0, 10, 20};
        // The handle holds what the PICT chunk describes: 000C is its size of 12 bytes, then the
        // bounds 0, 0, 10 and 20, then two bytes of picture data.
        pic->picture = kztest::NewHandleWith(Hex("00 0C 00 00 00 00 00 0A 00 14 11 01"));
        Name(pic, "p");
        pic->transparent = 1;
        pic->displayMode = 2;
        pic->pictureOption = 3;
        Link(&pages[1], pic);
        // Has no picture handle on purpose, to write the image chunk with length 0.
        auto* np = Make<ImageObject>();
        np->bounds = {1, 1, 2, 2};
        Name(np, "np");
        np->optionByte = 4;
        np->displayMode = 1;
        Link(&pages[1], np);
        auto* sp = Make<LibraryImageObject>();
        sp->bounds = {3, 3, 4, 4};
        sp->libraryPictureId = 7;
        kztest::SetPascal(sp->libraryPictureName, "lib");
        Name(sp, "sp");
        Link(&pages[1], sp);
        auto* mu = Make<SubFormObject>();
        mu->bounds = {0, 0, 50, 50};
        Name(mu, "mu");
        mu->subformFlags = 0x0200;
        mu->subformTable = -2;
        kztest::SetPascal(mu->listFormName, "L");
        kztest::SetPascal(mu->detailFormName, "D");
        mu->subformOption = 1;
        mu->subformModeA = 12;
        mu->subformModeB = 14;
        mu->subformModeC = 1;
        Link(&pages[1], mu);

        auto* g = Make<GroupObject>();
        g->bounds = {0, 0, 100, 100};
        Name(g, "g");
        auto* gr = Make<RectObject>();
        SetDrawing(gr, 1);
        gr->bounds = {1, 1, 5, 5};
        auto* gg = Make<GroupObject>();
        gg->bounds = {2, 2, 3, 3};
        auto* gl = Make<LineObject>();
        SetDrawing(gl, 1);
        gl->bounds = {0, 0, 1, 1};
        gl->themes.Append(7);
        // Only the outer group is linked to the page. The rectangle, the inner group and the inner
        // line are reached through their groups, and each gets its parent set by hand below.
        AppendMember(g, gr);
        AppendMember(g, gg);
        AppendMember(gg, gl);
        gr->parentGroup = gg->parentGroup = g;
        gl->parentGroup = gg;
        Link(&pages[2], g);
        auto* f = Make<FieldObject>();
        f->bounds = {70, 10, 90, 110};
        f->foreColor = MakeFormColor(0x0000FF);
        f->backColor = MakeFormColor(0xFFFF00);
        f->fontNumber = 3;
        f->fontSize = 9;
        f->entryByte = 2;
        f->entryOption = 1;
        f->editableWord = 0x0102;
        kztest::SetPascal(f->formatText, "###");
        f->fieldNumber = 3;
        f->tableNumber = 1;
        f->fieldByte = 6;
        Name(f, "f");
        f->eventMask = {{0x009801FA, 1}};
        f->verticalScrollBar = 1;
        f->editableLong = 0x11223344;
        Link(&pages[2], f);
        auto* v = Make<VarObject>();
        v->bounds = {100, 10, 120, 200};
        v->foreColor = kFormBlack;
        v->backColor = kFormWhite;
        v->fontNumber = 3;
        v->fontSize = 9;
        kztest::SetPascal(v->variableName, "vName");
        v->displayOption = 0x10;
        v->interprocess = 1;
        v->varByteB = 4;
        v->varWordA = 0x0A0B;
        v->varWordB = 0x0C0D;
        Name(v, "v");
        v->eventMask = {{0x009801F0, 0}};
        v->focusable = v->keyboardFocusable = v->draggable = v->droppable = 1;
        v->transparent = 1;
        v->varByteE = 2;
        v->varByteD = 3;
        v->SetAttachedList(300);
        v->SetEntryFilter(kztest::PStr("&9"));
        // Taken after the list and the filter are set, because a handle's block can move when its
        // size changes and x would then point to the old place.
        uint8_t* x = reinterpret_cast<uint8_t*>(*v->extendedProperties);
        x[kExtrasMinimumKind] = kLimitNumber;
        // In memory the limit is a 64-bit real, in the stream an 80-bit one, so this value tests
        // the conversion both ways. 2.5 is exact in both and can be compared for equality.
        StoreF64BE(x + kExtrasMinimum, 2.5);
        x[kExtrasMaximumKind] = kLimitDate;
        // Year, month and day are three big-endian words at offsets 0, 2 and 4 of the maximum.
        Store16BE(x + kExtrasMaximum, 2026);
        Store16BE(x + kExtrasMaximum + 2, 12);
        Store16BE(x + kExtrasMaximum + 4, 28);
        kztest::SetPascal(x + kExtrasDefaultValue, "dv");
        v->valueList = kztest::NewHandleWith(Hex("53 54 52 23 00 02 01 61 02 62 63"));
        Link(&pages[2], v);
    }
    ~Fixture() {
        for (DesignPage& p : pages)
            for (LayoutObject* o = p.first; o;) {
                // The next pointer is read before the delete, since the object is gone afterwards.
                LayoutObject* n = o->next;
                delete o;
                o = n;
            }
    }
};

class FormStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetLayoutObjectNames();
    }
    void TearDown() override { ResetShellState(); }

    Bytes Write(const DesignPages& pages, const FormProperties& p, const int32_t* counters) {
        // The handle starts with three bytes in it. The golden comparison takes the whole handle,
        // so it passes only if the writer replaces the old contents instead of adding to them.
        Handle h = NewHandle(3);
        EXPECT_TRUE(WriteFormDefinition(h, pages, p, counters));
        Bytes b = kztest::HandleBytes(h);
        DisposeHandle(h);
        return b;
    }
    // As a member it is set up before SetUp runs and released after TearDown, so the application's
    // resources are there for the whole test.
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources =
        std::make_unique<kztest::ApplicationResourcesInChain>();
};

TEST_F(FormStreamTest, TheFixtureFormIsWrittenAsTheHandWrittenGolden) {
    // The line height is asked from the program, so the test checks where it is written and not
    // which value it has.
    const int16_t t = GetStyleSheetLineHeight(5);
    const Bytes golden = RenderNode(Golden(t), false);
    Fixture fixture;
    const Bytes written = Write(fixture.table, fixture.properties, fixture.counters);
    EXPECT_EQ(kztest::ToHex(written), kztest::ToHex(golden));
}

// What the fixture's objects came back as.
void CheckFixtureObjects(DesignSink& sink) {
    // A failed ASSERT leaves only this function. ReadAndRewrite goes on after it and still
    // compares the counters and writes the form.
    ASSERT_EQ(sink.pages.size(), 3u);
    for (int page = 0; page < 3; ++page) {
        std::string problem;
        EXPECT_TRUE(CheckLayoutChain(sink.First(page), &problem)) << problem;
    }
    {
        auto* r1 = static_cast<RectObject*>(sink.First(0));
        EXPECT_EQ(r1->GetDesignKind(), 1);
        EXPECT_EQ(r1->themes.Count(), 3);
        EXPECT_EQ(r1->themes.Get(0), 1); // in the order the object had them
        EXPECT_EQ(r1->themes.Get(2), 3);
        EXPECT_EQ(r1->penHeight, 3);
        // Five steps from the line: matrix, text, group box, the image with a picture, then this
        // one.
        auto* np = static_cast<ImageObject*>(sink.First(1)->next->next->next->next->next);
        EXPECT_EQ(kztest::PascalText(np->name), "np"); // read although it has no picture
        EXPECT_EQ(np->optionByte, 4);
        EXPECT_EQ(np->displayMode, 1);
        auto* pic = static_cast<ImageObject*>(np->previous);
        // The handle has to be big-endian whichever order the stream had, so the picture's header
        // words are turned back when the twin is read.
        EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(pic->picture)),
                  "00 0C 00 00 00 00 00 0A 00 14 11 01");
        auto* g = static_cast<GroupObject*>(sink.First(2));
        ASSERT_NE(g->firstMember, nullptr);
        auto* gg = g->firstMember->next;
        ASSERT_NE(gg, nullptr);
        EXPECT_TRUE(gg->IsGroup());
        EXPECT_EQ(gg->parentGroup, g);
        ASSERT_NE(gg->firstMember, nullptr);
        EXPECT_EQ(gg->firstMember->themes.Get(0), 7);
        auto* f = static_cast<FieldObject*>(g->next);
        EXPECT_EQ(f->fieldNumber, 3);
        EXPECT_EQ(f->tableNumber, 1);
        EXPECT_EQ(f->entryByte, 2);
        EXPECT_EQ(f->entryOption, 1);
        auto* v = static_cast<VarObject*>(f->next);
        EXPECT_EQ(v->varWordA, 0x0A0B);
        EXPECT_EQ(v->displayOption, 0x10);
        EXPECT_EQ(kztest::PascalText(v->variableName), "vName");
        ASSERT_NE(v->extendedProperties, nullptr);
        // The number is raw in the golden and the same in both streams, whereas the year checked
        // below is swapped in the twin. Both must come out right from either stream.
        EXPECT_EQ(v->GetAttachedList(), 300);
        const auto* x = reinterpret_cast<const uint8_t*>(*v->extendedProperties);
        EXPECT_EQ(LoadF64BE(x + kExtrasMinimum), 2.5);
        EXPECT_EQ(LoadS16BE(x + kExtrasMaximum), 2026);
        ASSERT_EQ(sink.valueLists.size(), 1u);
        EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(sink.valueLists[0])),
                  "53 54 52 23 00 02 01 61 02 62 63");
        EXPECT_EQ(sink.lastListOwner, v);
        // The value list goes to the variable that precedes it, as the form holder does.
        v->valueList = sink.valueLists[0];
        // The list now belongs to the variable, so the sink must let go of it. The variable needs
        // it for the second writing, which would otherwise lack the DfSt chunk and differ from the
        // golden.
        sink.valueLists.clear();
    }
}

// Reads a stream, checks the fixture's objects, and writes the form again.
Bytes ReadAndRewrite(const Bytes& stream) {
    DesignSink sink;
    FormReadState state;
    EXPECT_EQ(kztest::ReadDesign(stream, &sink, &state), 0);
    CheckFixtureObjects(sink);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(state.nameCounters[i], i);
    Handle h = NewHandle(0);
    // Writes from what was read alone: the sink's pages and the properties and counters gathered
    // in the state. Anything the reader drops makes the result differ from the golden.
    EXPECT_TRUE(WriteFormDefinition(h, sink.Pages(), state.properties, state.nameCounters));
    Bytes b = kztest::HandleBytes(h);
    DisposeHandle(h);
    return b;
}

TEST_F(FormStreamTest, TheGoldenAndItsLittleEndianTwinReadToTheSameForm) {
    const int16_t t = GetStyleSheetLineHeight(5);
    const Bytes golden = RenderNode(Golden(t), false);
    const Bytes twin = RenderNode(Golden(t), true);
    // "FORM" is stored as a long, so its four characters come out backwards. This makes sure that
    // the twin really is in the other order before it is used.
    ASSERT_EQ(kztest::StringOf(Bytes(twin.begin(), twin.begin() + 4)), "MROF");
    EXPECT_EQ(kztest::ToHex(ReadAndRewrite(golden)), kztest::ToHex(golden));
    // The twin is also compared with the big-endian golden: the order of the stream that was read
    // must not carry over to the one written.
    EXPECT_EQ(kztest::ToHex(ReadAndRewrite(twin)), kztest::ToHex(golden));
}

TEST_F(FormStreamTest, WritingUnderFailingAllocationsLeaksNothingAndAnswersFalse) {
    Fixture fixture;
    int failures = 0;
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        Handle h = NewHandle(0);
        // This allocation can be the one that fails, and then there is nothing to write or dispose
        // of. It counts as a failure like the others.
        if (!h) {
            ++failures;
            return false;
        }
        const bool ok = WriteFormDefinition(h, fixture.table, fixture.properties, fixture.counters);
        // Disposed of whether or not the writing succeeded, since the handle stays the caller's.
        DisposeHandle(h);
        failures += !ok;
        return ok;
    };
    kztest::FailEachStep(spec);
    // Without at least one failure the test would have exercised nothing but the normal path.
    EXPECT_GT(failures, 0);
}

} // namespace

namespace {

// Themes (1, 2, 3) are stored last first and come back in their order.
TEST_F(FormStreamTest, ThemesAreStoredLastFirstAndComeBackInOrder) {
    DesignPage page;
    auto* r = Make<RectObject>();
    for (int v : {1, 2, 3})
        r->themes.Append(v);
    Link(&page, r);
    FormProperties properties;
    int32_t counters[21] = {};
    const Bytes written = Write(DesignPages{0, &page}, properties, counters);
    // The body is the count 3 followed by 3, 2, 1. Header and body are searched for as one run of
    // bytes, so the size in the header is checked too.
    const Bytes stored =
        kztest::Chunk("Thm#", Hex("00 00 00 03  00 00 00 03 00 00 00 02 00 00 00 01"));
    EXPECT_NE(std::search(written.begin(), written.end(), stored.begin(), stored.end()),
              written.end());
    DesignSink sink;
    FormReadState state;
    ASSERT_EQ(kztest::ReadDesign(written, &sink, &state), 0);
    const CThemesEditable& themes = sink.First()->themes;
    ASSERT_EQ(themes.Count(), 3);
    EXPECT_EQ(themes.Get(0), 1);
    EXPECT_EQ(themes.Get(1), 2);
    EXPECT_EQ(themes.Get(2), 3);
    delete r;
}

// Every field a variable writes comes back, but bytes A and C, which the reader resets.
TEST_F(FormStreamTest, AVariableRoundTripsButItsBytesAAndC) {
    DesignPage page;
    auto* v = Make<VarObject>();
    kztest::SetPascal(v->variableName, "w");
    v->displayKind = 4;
    // The bytes get different values, so that two of them written or read in each other's place
    // would be noticed.
    v->varByteA = 7;
    v->varByteB = 8;
    v->varByteC = 9;
    v->varByteF = 10;
    v->varTailByte = 11;
    v->optionC = 12;
    v->horizontalScrollBar = 1;
    v->helpTipA = 1;
    v->helpTipB = 2;
    v->helpTipC = 3;
    Link(&page, v);
    FormProperties properties;
    int32_t counters[21] = {};
    const Bytes written = Write(DesignPages{0, &page}, properties, counters);
    DesignSink sink;
    FormReadState state;
    ASSERT_EQ(kztest::ReadDesign(written, &sink, &state), 0);
    // This is a second object, built by the reader and held by the sink. The one made above is
    // still the test's to delete.
    auto* back = static_cast<VarObject*>(sink.First());
    EXPECT_EQ(back->displayKind, 4);
    EXPECT_EQ(back->varByteA, 0);
    EXPECT_EQ(back->varByteB, 8);
    EXPECT_EQ(back->varByteC, 0);
    EXPECT_EQ(back->varByteF, 10);
    EXPECT_EQ(back->varTailByte, 11);
    EXPECT_EQ(back->optionC, 12);
    EXPECT_EQ(back->horizontalScrollBar, 1);
    EXPECT_EQ(back->helpTipA, 1);
    EXPECT_EQ(back->helpTipB, 0); // help tips B and C are taken only in a built-in dialog
    EXPECT_EQ(back->GetDesignKind(), 20);
    delete v;
}

// Adds a structure file of pseudo resources in a temporary folder to the base fixture. Tests put
// form or method resources into it and then call the code that looks them up.
class FormStampTest : public FormStreamTest {
protected:
    void SetUp() override {
        FormStreamTest::SetUp();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fRef, 0);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the pseudo resources go first, while the shell
        // state is still in place.
        ResetPseudoResources();
        FormStreamTest::TearDown();
    }
    void Add(int16_t id, const Bytes& bytes) {
        PseudoAddResource(kztest::NewHandleWith(bytes), kFormResourceType, id);
        // The call reports through a global, so it is checked at once, before another resource
        // call can change it.
        ASSERT_EQ(gPseudoLastError, noErr);
    }
    kztest::TempFolder fFolder{"formstamp"};
    int16_t fRef = 0;
};

TEST_F(FormStampTest, TheStampIsThatOfVersOrZero) {
    Add(1, kztest::Layout({Chunk("Vers", Hex("00 03 12 34 56 78"))}));
    // The body ends after its first word, so there is no stamp to take and the answer is 0. Form 3
    // has no Vers chunk at all and form 4 was never added; both answer 0 as well.
    Add(2, kztest::Layout({Chunk("Vers", Hex("00 01"))}));
    Add(3, kztest::Layout({Chunk("RECT", Hex("00 00 00 00 00 01 00 01"))}));
    EXPECT_EQ(ReadFormStamp(fRef, 1), 0x12345678);
    EXPECT_EQ(gLastError, 0);
    EXPECT_EQ(ReadFormStamp(fRef, 2), 0);
    EXPECT_EQ(ReadFormStamp(fRef, 3), 0);
    EXPECT_EQ(ReadFormStamp(fRef, 4), 0);
}

} // namespace

namespace {

// A group whose variable member has a method that the structure does not hold, written with
// methods embedded, fails with the resource layer's error; one that the structure holds is
// written whole as a 'CCKz' chunk after the member.
TEST_F(FormStampTest, EmbeddedMethodsOfGroupMembersComeFromTheStructure) {
    // Method 5 is never added to the structure, so the first round must fail. Method 6 is added
    // below, before the second round writes.
    for (int16_t methodId : {5, 6}) {
        auto* g = Make<GroupObject>();
        auto* v = Make<VarObject>();
        kztest::SetPascal(v->variableName, "m");
        v->methodId = methodId;
        AppendMember(g, v);
        if (methodId == 6) {
            PseudoAddResource(kztest::NewHandleWith(Hex("01 02 03")), kMethodResourceType, 6);
            ASSERT_EQ(gPseudoLastError, noErr);
        }
        Handle h = NewHandle(0);
        IffStream* stream = IffOpenHandleStream(h, 0);
        IffContext top, layout;
        ASSERT_EQ(IffOpenWriter(stream, &top, kIffUnknownSize), 0);
        ASSERT_EQ(IffStartGroup(&top, kIffForm, kIffUnknownSize, kChunkLayout, &layout), 0);
        // The group is written directly with a writer made here, into an open LAYO group, because
        // embedding is a setting of the writer.
        FormWriter writer;
        writer.context = &layout;
        writer.embedMethods = true;
        const int32_t err = g->WriteChunk(&writer);
        if (methodId == 5) {
            EXPECT_EQ(err, gPseudoLastError);
            // The comparison above would also hold if both sides were 0, so the error must be
            // shown to be a real one.
            EXPECT_NE(err, 0);
        } else {
            EXPECT_EQ(err, 0);
            EXPECT_EQ(IffCloseGroupWriter(&layout), 0);
            const Bytes b = kztest::HandleBytes(h);
            const Bytes method = Chunk("CCKz", Hex("01 02 03"));
            EXPECT_NE(std::search(b.begin(), b.end(), method.begin(), method.end()), b.end());
        }
        // The stream works on the handle, so it is closed before the handle is disposed of.
        IffCloseStream(stream);
        DisposeHandle(h);
        delete g;
    }
}

// Two rectangles in one drawing state give one 'DRAW'; a field after them writes one only when
// its colours differ from theirs.
TEST_F(FormStreamTest, DrawChunksAreWrittenOnlyWhereTheStateChanges) {
    auto count = [](const Bytes& b) {
        // Counts the tag at every offset. Adding 4 to i, rather than taking 4 from the size, keeps
        // the test right for fewer than four bytes, where the unsigned difference would wrap
        // round.
        int n = 0;
        for (size_t i = 0; i + 4 <= b.size(); ++i)
            n += std::memcmp(b.data() + i, "DRAW", 4) == 0;
        return n;
    };
    for (bool sameColours : {true, false}) {
        DesignPage page;
        for (int i = 0; i < 2; ++i) {
            auto* r = Make<RectObject>();
            SetDrawing(r, 0);
            Link(&page, r);
        }
        auto* f = Make<FieldObject>();
        // The first pair equals the colours of SetDrawing. The field has no patterns or pen set in
        // either round, so a missing third chunk shows that these do not count as a change.
        f->foreColor = sameColours ? MakeFormColor(0xFF0000) : MakeFormColor(0x123456);
        f->backColor = MakeFormColor(0x00FF00);
        Link(&page, f);
        FormProperties properties;
        int32_t counters[21] = {};
        const Bytes written = Write(DesignPages{0, &page}, properties, counters);
        // With equal colours there are the form's default and one chunk for both rectangles, 2 in
        // all. The other foreground adds the field's own and makes 3.
        EXPECT_EQ(count(written), sameColours ? 2 : 3); // with the form's default
        for (LayoutObject* o = page.first; o;) {
            LayoutObject* n = o->next;
            delete o;
            o = n;
        }
    }
}

TEST_F(FormStreamTest, InterprocessVariableNames) {
    // The prefix is loaded first because the expected name below is built from it.
    LoadInterprocessPrefix();
    auto* v = Make<VarObject>();
    // The marker is taken off the name and kept as a flag. GetDataSourceName puts the loaded
    // prefix back in front of the bare "v".
    v->SetVariableName(kztest::PStr("<>v"));
    EXPECT_EQ(v->interprocess, 1);
    EXPECT_EQ(kztest::PascalText(v->variableName), "v");
    uint8_t out[256];
    v->GetDataSourceName(out);
    EXPECT_EQ(kztest::PascalText(out), kztest::PascalText(gInterprocessPrefix) + "v");
    // Setting an ordinary name on the same variable must also clear the flag left by the first
    // one.
    v->SetVariableName(kztest::PStr("plain"));
    EXPECT_EQ(v->interprocess, 0);
    delete v;
}

} // namespace
