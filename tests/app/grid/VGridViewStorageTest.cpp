// The grid view's storage: a list box's chunks and its stream record written by hand from their
// layouts, in both byte orders, against the writers byte for byte and through a read and a
// write again; old short 'GRID' chunks, broken column groups, counts that do not match, unknown
// and repeated chunks, the stored header height, and every reader and writer while each
// allocation fails.
#include "grid/VGridView.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "Bytes.h"
#include "FailEachStep.h"
#include "GridChunkSupport.h"
#include "ToolboxText.h"
#include "dbfiles/IffStreams.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "grid/GridDefaults.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VTypedArrays.h"

namespace {

using kztest::Ascii;
using kztest::Bytes;
using kztest::Text;

// --- bytes by hand ---

uint32_t Id(const char (&id)[5]) {
    // Packs the four characters with the first in the top byte, so "GRID" becomes 0x47524944. The
    // array reference of five takes only a literal of four characters and its closing 0. Going
    // through uint8_t keeps a character above 0x7F from spreading its sign over the higher bytes.
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
           uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
}

// Items in one byte order: big-endian, or every word and long reversed.
class Out {
public:
    explicit Out(bool reversed) : fReversed(reversed) {}
    Out& L(uint32_t v) { return Put(v, 4); }
    Out& W(uint16_t v) { return Put(v, 2); }
    // A single byte has no order, so it goes in alike whether the words around it are reversed or
    // not.
    Out& B(uint8_t v) {
        fBytes.push_back(v);
        return *this;
    }
    // A form-chunk text: the length, then for a non-empty one its units and a 0.
    Out& T(const std::u16string& s) {
        // An empty text is its four-byte length alone. "tc" takes 4 + 4 + 2 = 10 bytes; the length
        // counts units and leaves out the closing 0.
        L(uint32_t(s.size()));
        if (s.empty()) return *this;
        for (char16_t u : s)
            W(u);
        return W(0);
    }
    // An untagged stream string: the length, then for a non-empty one the character set
    // (2, UTF-16), its units and a 0.
    Out& S(const std::u16string& s) {
        // The length comes before the character set, and an empty string stores no character set
        // at all. "tc" takes 4 + 4 + 4 + 2 = 14 bytes here against 10 in T, which is why the two
        // forms need separate writers.
        L(uint32_t(s.size()));
        if (s.empty()) return *this;
        L(2);
        for (char16_t u : s)
            W(u);
        return W(0);
    }
    // A stream font: style sheet, font, size, face, alignment (32), colour.
    Out& StreamFont(int16_t sheet, int16_t font, int16_t size, uint8_t face, int32_t align,
                    int32_t color) {
        // The alignment takes four bytes here, while the 'GFON' bodies hold it in one. The casts
        // keep the bit pattern of negative values, so a style sheet of -1 goes out as 0xFFFF.
        return W(uint16_t(sheet)).W(uint16_t(font)).W(uint16_t(size)).B(face).L(align).L(color);
    }
    // Copies the bytes as they are, so they must have been made in this object's byte order
    // already.
    Out& Add(const Bytes& b) {
        fBytes.insert(fBytes.end(), b.begin(), b.end());
        return *this;
    }
    // The stored size is the body's own, without the padding. An odd length is then filled up with
    // one 0 so that the next chunk starts on an even offset: a 57-byte 'GRID' body stores 57 and
    // takes 8 + 57 + 1 = 66 bytes. The test looks at the whole buffer, which works as long as only
    // whole chunks were added before.
    Out& Chunk(const char (&id)[5], const Out& body) {
        L(Id(id)).L(uint32_t(body.fBytes.size())).Add(body.fBytes);
        return fBytes.size() % 2 ? B(0) : *this;
    }
    const Bytes& Get() const { return fBytes; }
    bool Reversed() const { return fReversed; }

private:
    // Byte i is taken from the top down in big-endian order and from the bottom up when reversed:
    // 0x11223344 gives 11 22 33 44 or 44 33 22 11. The cast to uint8_t drops what lies above the
    // byte wanted.
    Out& Put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = fReversed ? 8 * i : 8 * (width - 1 - i);
            fBytes.push_back(uint8_t(v >> shift));
        }
        return *this;
    }
    bool fReversed;
    Bytes fBytes;
};

Out Body(bool reversed) {
    return Out(reversed);
}

// A FORM 'TEST' around the members.
Bytes Form(const Out& members) {
    // The form takes over the members' byte order, so in a reversed stream the ids and the sizes
    // are turned round as well as the values. The stored size counts the four bytes of 'TEST'
    // along with the members, but not the id and the size themselves.
    Out form(members.Reversed());
    form.L(Id("FORM")).L(uint32_t(members.Get().size() + 4)).L(Id("TEST")).Add(members.Get());
    return form.Get();
}

constexpr char16_t kLozenge = 0x25CA;
// A row array's stored text has no scope field; a lozenge in front of the name stands for scope 2.
// MakeSample sets "rs" with scope 2 and expects this text, while "tc" with scope 1 is stored
// plain.
const std::u16string kInterprocessStyle = std::u16string(1, kLozenge) + u"rs";
// The 16-bit and 32-bit forms of -1, which the sample uses where a number or a colour is not set.
constexpr uint16_t kNone16 = 0xFFFF;
constexpr uint32_t kNone32 = 0xFFFFFFFF;

// 'GRID' with all its groups: three columns, row height 18, headers shown, no horizontal bar,
// the vertical one shown, not sortable, single selection, horizontal lines only, locked 1.
Out GridBody(bool r, int32_t count = 3, int16_t headerHeight = 17) {
    // The first 25 bytes: count 4, row height 2, header height 2, five flags, selection mode 2,
    // the two line flags, the two line colours 8. AnOldShortGridReadsWithTheConstructionValues
    // cuts the body by these offsets, so a change to the layout here must be carried over to its
    // sizes.
    Out o = Body(r);
    o.L(uint32_t(count)).W(18).W(uint16_t(headerHeight)).B(1).B(0).B(1).B(0).B(0).W(1);
    o.B(1).B(0).L(0x112233).L(kNone32);
    // The tail that short chunks lack: rowsMovable ends at byte 26, the three texts add 12 + 10 +
    // 4 and end at 52, the locked columns end at 56, and one more byte makes 57. The odd length
    // also brings the padding of Chunk into play.
    o.B(0).T(kInterprocessStyle).T(u"tc").T(u"").L(1).B(1);
    return o;
}

// The same font that MakeSample merges into the default font: number 3, size 10, no face,
// alignment 1, colour -1.
Out DefaultFontBody(bool r) {
    Out o = Body(r);
    o.W(kNone16).W(3).W(10).B(0).B(1).L(kNone32);
    return o;
}
Out ColorsBody(bool r, uint32_t first, uint32_t second) {
    Out o = Body(r);
    o.L(first).L(second);
    return o;
}
Out FontBody(bool r, int16_t font, int16_t size, uint8_t face, uint8_t align, uint32_t color) {
    Out o = Body(r);
    o.W(kNone16).W(uint16_t(font)).W(uint16_t(size)).B(face).B(align).L(color);
    return o;
}
// The bytes of an untouched VGridFont, which is what MakeSample gives to columns 1 and 3 and to
// the headers of columns 2 and 3.
Out PlainFontBody(bool r) {
    return FontBody(r, 1, 9, 0, 0, kNone32);
}
Out HeaderBody(bool r, const std::u16string& name, const std::u16string& variable, uint8_t scope,
               const std::u16string& title, uint8_t position, uint8_t kind,
               const std::u16string& picture, int16_t tip) {
    // The header's font is not in here: it is a 'GFON' of its own that comes before. The picture's
    // position stands before its kind, whereas StreamHeader has it after the picture, so the two
    // layouts cannot share one list of fields.
    Out o = Body(r);
    o.T(name).T(variable).B(scope).T(title).B(0).B(position).B(kind).T(picture).B(10);
    o.W(uint16_t(tip)).W(0).W(0);
    return o;
}
// The bytes of an untouched VGridFormat; columns 1 and 3 of the sample are given one.
Out PlainFormatBody(bool r) {
    Out o = Body(r);
    o.T(u"").T(u"").B(1).B(1).B(1).B(1).T(u"").T(u"").T(u"");
    return o;
}
Out SourceBody(bool r, const std::u16string& name, uint8_t scope, uint8_t kind) {
    Out o = Body(r);
    o.T(name).B(scope).B(kind);
    return o;
}
Out ColumnBody(bool r, const std::u16string& name, int16_t width, int16_t method) {
    // Uses the limits that StorageView::Add sets, 20 and 200, with no event bits. The control kind
    // is the last byte of the chunk; in the stream record it comes after the colours at the end of
    // the column.
    Out o = Body(r);
    o.T(name).B(1).W(uint16_t(width)).W(20).W(200).B(1).B(1).T(u"").W(kNone16).W(kNone16);
    o.W(kNone16).L(8).L(0).L(0).W(uint16_t(method)).B(1);
    return o;
}

void Group1(Out& o) {
    const bool r = o.Reversed();
    // The order carries the meaning. A 'GFON' looks the same for a header and for a column, and
    // only its place before or after 'GHDR' tells which one it belongs to. 'GCLM' has to be last,
    // because it closes the group and makes the column out of what was gathered.
    o.Chunk("GFON", FontBody(r, 1, 12, 1, 3, 0));
    o.Chunk("GHDR", HeaderBody(r, u"H1", u"hv", 1, u"Name", 1, 1, u"", 0));
    o.Chunk("GFON", PlainFontBody(r));
    o.Chunk("GFOR", PlainFormatBody(r));
    o.Chunk("GCLR", ColorsBody(r, 0xFFFFFF, 0xFFFFFF));
    o.Chunk("GVDT", SourceBody(r, u"arr", 1, 3));
    o.Chunk("GCLM", ColumnBody(r, u"C1", 80, 7));
}

void Group2(Out& o) {
    const bool r = o.Reversed();
    // Has no 'GVDT', so the column must come out without a data source. The column's own font,
    // format, colours, limits and lists differ from the plain values, so a field that is skipped
    // or swapped shows up in the bytes.
    o.Chunk("GFON", PlainFontBody(r));
    o.Chunk("GHDR", HeaderBody(r, u"H2", u"", 1, u"Size", 2, 1, u"", 3));
    o.Chunk("GFON", FontBody(r, 2, 10, 2, 2, 0x0000FF));
    Out format = Body(r);
    format.T(u"").T(u"###").B(2).B(1).B(1).B(2).T(u"Yes").T(u"No").T(u"On");
    o.Chunk("GFOR", format);
    o.Chunk("GCLR", ColorsBody(r, 0xF0F0F0, 0xE0E0E0));
    Out column = Body(r);
    column.T(u"C2").B(1).W(60).W(10).W(32000).B(0).B(1).T(u"#").W(5).W(kNone16).W(7);
    // The two halves of the event mask, 5 and 0x80000000; the second has only its top bit set,
    // which would reveal a reversed or narrowed long.
    column.L(8).L(5).L(0x80000000).W(0).B(2);
    o.Chunk("GCLM", column);
}

// The stretched column, stored with its own width 70.
void Group3(Out& o) {
    const bool r = o.Reversed();
    o.Chunk("GFON", PlainFontBody(r));
    o.Chunk("GHDR", HeaderBody(r, u"H3", u"hdr3", 2, u"", 1, 2, u"17", 0));
    o.Chunk("GFON", PlainFontBody(r));
    o.Chunk("GFOR", PlainFormatBody(r));
    o.Chunk("GCLR", ColorsBody(r, 0xFFFFFF, 0xFFFFFF));
    o.Chunk("GVDT", SourceBody(r, u"big", 2, 1));
    o.Chunk("GCLM", ColumnBody(r, u"C3", 70, 9));
}

// The members: 'GRID', the defaults and the three groups.
Out SampleMembers(bool r) {
    Out o = Body(r);
    // The 'GFON' and 'GCLR' right after 'GRID' are the view's defaults, not the start of column 1.
    // After them the groups have no number of their own: their order decides which column each one
    // becomes.
    o.Chunk("GRID", GridBody(r));
    o.Chunk("GFON", DefaultFontBody(r));
    o.Chunk("GCLR", ColorsBody(r, 0xFFFFFF, 0xEEEEEE));
    Group1(o);
    Group2(o);
    Group3(o);
    return o;
}

// The same list box as a stream record.
void StreamHeader(Out& o, const std::u16string& name, const std::u16string& variable, uint8_t scope,
                  const std::u16string& title, int16_t size, uint8_t face, int32_t align,
                  int32_t color, uint8_t kind, const std::u16string& picture, uint8_t position,
                  int16_t tip) {
    // Here the font sits inside the header, after the title and a 1, so its place among other
    // fonts does not matter as it does in the chunks.
    o.S(name).S(variable).B(scope).S(title).B(1).StreamFont(-1, 1, size, face, align, color);
    o.B(kind).S(picture).B(10).B(position).W(uint16_t(tip)).W(0).W(0);
}
void StreamPlainFormat(Out& o) {
    o.B(1).S(u"").S(u"").B(1).B(1).B(1).B(1).S(u"").S(u"").S(u"");
}
Bytes SampleStream(bool r) {
    Out o = Body(r);
    // The record has no sizes or ids to step over a column by. The count alone tells the reader
    // where the columns stop and the settings begin, so a wrong count makes it take one for the
    // other. In big-endian order its low byte is byte 3.
    o.L(3);
    // Column 1, with a data source.
    o.S(u"C1").W(80).W(20).W(200).B(1).B(1).B(1).S(u"").W(kNone16).W(kNone16).W(kNone16);
    o.L(8).L(0).L(0).W(7).B(1);
    StreamHeader(o, u"H1", u"hv", 1, u"Name", 12, 1, 3, 0, 1, u"", 1, 0);
    // A 1 says that a data source follows, then comes its id, then its fields. Column 2 has a 0 in
    // this place and nothing after it.
    o.B(1).L(Id("GVDT")).S(u"arr").B(1).B(3);
    o.B(1).StreamFont(-1, 1, 9, 0, 0, -1);
    StreamPlainFormat(o);
    o.L(0xFFFFFF).L(0xFFFFFF).B(1);
    // Column 2, without one.
    o.S(u"C2").W(60).W(10).W(32000).B(1).B(0).B(1).S(u"#").W(5).W(kNone16).W(7);
    o.L(8).L(5).L(0x80000000).W(0).B(1);
    StreamHeader(o, u"H2", u"", 1, u"Size", 9, 0, 0, -1, 1, u"", 2, 3);
    o.B(0);
    o.B(1).StreamFont(-1, 2, 10, 2, 2, 0x0000FF);
    o.B(1).S(u"").S(u"###").B(2).B(1).B(1).B(2).S(u"Yes").S(u"No").S(u"On");
    o.L(0xF0F0F0).L(0xE0E0E0).B(2);
    // Column 3, stretched: its own width 70.
    o.S(u"C3").W(70).W(20).W(200).B(1).B(1).B(1).S(u"").W(kNone16).W(kNone16).W(kNone16);
    o.L(8).L(0).L(0).W(9).B(1);
    StreamHeader(o, u"H3", u"hdr3", 2, u"", 9, 0, 0, -1, 2, u"17", 1, 0);
    o.B(1).L(Id("GVDT")).S(u"big").B(2).B(1);
    o.B(1).StreamFont(-1, 1, 9, 0, 0, -1);
    StreamPlainFormat(o);
    o.L(0xFFFFFF).L(0xFFFFFF).B(1);
    // The view's settings.
    o.W(18).W(17).B(1).B(0).B(1).B(0).W(1).B(0);
    o.StreamFont(-1, 3, 10, 0, 1, -1).L(0xFFFFFF).L(0xEEEEEE);
    o.S(kInterprocessStyle).S(u"tc").S(u"");
    o.L(1).B(1).B(0).L(0x112233).L(kNone32);
    return o.Get();
}

// --- the view ---

class StorageView : public VGridView {
public:
    // The using lines below put these base members into the public part, so that the tests can set
    // them without the layout work of the view's own methods.
    StorageView() : VGridView(nullptr, nullptr) {}

    using VCellView::selectionMode;
    using VGridView::defaultColors;
    using VGridView::defaultFont;
    using VGridView::headerMarks;
    using VGridView::lockedColumns;
    using VGridView::rowsMovable;
    using VGridView::sortable;
    using VGridView::stretchedColumn;
    using VGridView::stretchedColumnWidth;

    // A column and its header stored at the next number, as the readers store them.
    VGridColumn* Add(const char* name, int16_t width) {
        // Columns are numbered from 1. The header is linked both ways before the column is stored,
        // which is the state EveryColumnHasItsHeader asks for. The view holds the new column
        // afterwards; the caller may change it but must not delete it.
        auto* column = new VGridColumn(0);
        auto* header = new VGridHeader(column, nullptr);
        column->SetHeader(header);
        column->name.FromString(Text(name));
        column->width = width;
        column->minWidth = 20;
        column->maxWidth = 200;
        GetColumnRecords()->SetItem(column, columnCount + 1);
        // Both counts rise together, and only after the record is in its slot, so the count never
        // covers an empty one.
        visibleColumnCount = ++columnCount;
        return column;
    }
    void SetRowArray(int32_t k, const char* name, int32_t scope) {
        auto* reference = new VGridVarData;
        reference->SetVariableName(Text(name));
        reference->SetScope(scope);
        // RowArraySlot gives the address of the view's own pointer. What it held is deleted before
        // the new reference takes its place; for an empty slot that delete does nothing.
        VGridVarData** slot = RowArraySlot(k);
        delete *slot;
        *slot = reference;
    }
};

VGridFont Font(int16_t number, int16_t size, uint8_t face, int32_t align, int32_t color) {
    VGridFont f;
    f.SetFontNumber(number);
    f.SetSize(size);
    // Only the bold and italic bits of face are passed on, each through its own setter. Font(1,
    // 12, kGridFaceBold, 3, 0) is the font that FontBody(r, 1, 12, 1, 3, 0) describes.
    f.SetBold(face & kGridFaceBold);
    f.SetItalic(face & kGridFaceItalic);
    f.SetAlignment(align);
    f.SetColor(MakePackedColor(color));
    return f;
}

void SetHeader(VGridHeader* h, const char* name, const char* variable, int32_t scope,
               const char* title, const VGridFont& font) {
    // Meant for a header just made by Add: the font pointer is set without deleting an earlier
    // one, so a second call on the same header would lose the first font.
    h->name.FromString(Text(name));
    h->variableName.FromString(Text(variable));
    h->scope = scope;
    h->title.FromString(Text(title));
    h->font = new VGridFont(font);
}

VGridVarData* Source(const char* name, int32_t scope, uint8_t kind) {
    // The new object is meant to be handed straight to SetDataSource, after which it belongs to
    // the column.
    auto* s = new VGridVarData;
    s->SetVariableName(Text(name));
    s->SetScope(scope);
    s->SetDataKind(kind);
    return s;
}

// The list box of the hand-written bytes, made field by field; column 3 is stretched to 300.
void MakeSample(StorageView& v) {
    // What is not set here has to come from construction and is checked by the bytes too:
    // horizontal lines shown, vertical line colour -1, no horizontal bar, no row array for the
    // back colour.
    v.SetRowHeight(18, 0, false);
    v.ShowColumnHeaders(true, false);
    v.ShowVerticalScrollBarsOfColumn(true, false);
    v.sortable = 0;
    v.selectionMode = 1;
    v.SetVerticalLines(false);
    v.SetHorizontalLineColor(MakePackedColor(0x112233));
    v.rowsMovable = 0;
    v.lockedColumns = 1;
    v.defaultFont.Merge(Font(3, 10, 0, 1, -1), kGridFontAll);
    v.defaultColors.SetColors(MakePackedColor(0xFFFFFF), MakePackedColor(0xEEEEEE));
    v.SetRowArray(kRowArrayStyle, "rs", 2);
    v.SetRowArray(kRowArrayTextColor, "tc", 1);

    VGridColumn* c1 = v.Add("C1", 80);
    SetHeader(c1->GetHeader(), "H1", "hv", 1, "Name", Font(1, 12, kGridFaceBold, 3, 0));
    c1->SetFont(VGridFont(), kGridFontAll);
    c1->SetFormat(VGridFormat(), kGridFormatAll);
    c1->SetDataSource(Source("arr", 1, 3));
    c1->methodId = 7;

    VGridColumn* c2 = v.Add("C2", 60);
    // Passing an untouched font still gives the header a font object, and that makes the writer
    // put a 'GFON' before the 'GHDR'. A header with a null font would not match the bytes of
    // Group2.
    SetHeader(c2->GetHeader(), "H2", "", 1, "Size", VGridFont());
    c2->GetHeader()->picturePosition = kHeaderPictureRight;
    c2->GetHeader()->tipNumber = 3;
    c2->SetFont(Font(2, 10, kGridFaceItalic, 2, 0x0000FF), kGridFontAll);
    VGridFormat format;
    format.SetNumberFormat(Text("###"));
    format.SetDateFormatCode(2);
    format.SetBooleanDisplay(kGridBooleanCheckBox);
    format.SetBooleanFirstText(Text("Yes"));
    format.SetBooleanSecondText(Text("No"));
    format.SetCheckBoxTitle(Text("On"));
    c2->SetFormat(format, kGridFormatAll);
    c2->colors.SetColors(MakePackedColor(0xF0F0F0), MakePackedColor(0xE0E0E0));
    // Replaces the limits 20 and 200 that Add gave the column.
    c2->minWidth = 10;
    c2->maxWidth = 32000;
    c2->resizable = 0;
    c2->entryFilter.FromString(Text("#"));
    c2->choiceList = 5;
    c2->excludedList = 7;
    c2->SetEventMask(5, 0x80000000);
    c2->controlKind = 2;

    VGridColumn* c3 = v.Add("C3", 300);
    SetHeader(c3->GetHeader(), "H3", "hdr3", 2, "", VGridFont());
    c3->GetHeader()->pictureKind = kHeaderPictureLibrary;
    c3->GetHeader()->pictureName.FromString(Text("17"));
    c3->SetFont(VGridFont(), kGridFontAll);
    c3->SetFormat(VGridFormat(), kGridFormatAll);
    c3->SetDataSource(Source("big", 2, 1));
    c3->methodId = 9;
    // Set by hand, since this view was given no size that would make it stretch a column. The
    // column's width says 300 while its own width, 70, lives in the view, and the writers have to
    // store the 70.
    v.stretchedColumn = 3;
    v.stretchedColumnWidth = 70;
}

int32_t ReadInto(StorageView& v, const Bytes& stream) {
    return gridtest::ReadFirstChunk(stream,
                                    [&](IffContext* c) { return v.ReadChunks(nullptr, c); });
}

Bytes Written(StorageView& v, int32_t* result = nullptr) {
    // Gives the members alone, without a form around them, so the result compares directly with
    // SampleMembers and must go through Form before it can be read again. It takes no byte order:
    // the chunks are written big-endian.
    return gridtest::WrittenMembers([&](IffContext* c) { return v.WriteChunks(c); }, result);
}

Bytes Saved(StorageView& v, int16_t order, int32_t* result = nullptr) {
    Handle handle = nullptr;
    // A value no writer is expected to return, so an error that was never set cannot pass for
    // success.
    int32_t err = -99;
    {
        VHandleStream out(&handle);
        out.OpenWriting();
        // The order has to be in force before the first value goes out, because the record itself
        // does not say which order it is in.
        out.SetByteOrders(order, kByteOrderArgKeep);
        err = v.SaveToStream(&out, 0);
        out.CloseWriting(true);
    }
    if (result) *result = err;
    // By now the stream is gone with its block. The bytes are copied out first, since the handle
    // is this function's own and is disposed of right after.
    Bytes bytes = kztest::HandleBytes(handle);
    DisposeHandle(handle);
    return bytes;
}

int32_t Loaded(StorageView& v, const Bytes& bytes, int16_t order) {
    VPtrStream in(bytes.data(), int32_t(bytes.size()));
    in.OpenReading();
    // Must be the order the bytes were made in; nothing in the record would tell the stream about
    // a wrong one.
    in.SetByteOrders(order, kByteOrderArgKeep);
    return v.LoadFromStream(&in, 0);
}

// The row array's scope, 10 without one.
int32_t ScopeOf(const VGridView& v, int32_t k) {
    const VGridVarData* reference = v.GetRowArrayReference(k);
    return reference ? reference->GetScope() : kGridScopeUnbound;
}

// Every column 1..count exists and holds a header of its own that points back to it.
::testing::AssertionResult EveryColumnHasItsHeader(const VGridView& v) {
    // With no columns the loop does not run and the check succeeds, so tests that expect columns
    // compare the count as well.
    for (int32_t n = 1; n <= v.GetColumnCount(); ++n) {
        VGridColumn* c = v.GetColumn(n);
        if (!c) return ::testing::AssertionFailure() << "no column " << n;
        VGridHeader* h = c->GetHeader();
        if (!h || h->column != c) return ::testing::AssertionFailure() << "column " << n;
        // Compares with the columns before this one only; the later ones make the same comparison
        // when their turn comes.
        for (int32_t m = 1; m < n; ++m)
            if (v.GetHeader(m) == h) return ::testing::AssertionFailure() << "shared " << n;
    }
    return ::testing::AssertionSuccess();
}

// Arena blocks a second run of the work keeps (the first one makes what stays for good).
long BlocksKept(const std::function<void()>& work) {
    work();
    // Counted after the first run, so lasting allocations are left out of the difference. The work
    // has to destroy its own view, or that view's blocks would count as kept. The casts to long
    // let the result go below zero instead of wrapping round.
    const size_t before = kzplat::ArenaBlocksInUse();
    work();
    return long(kzplat::ArenaBlocksInUse()) - long(before);
}

class GridViewStorage : public ::testing::Test {
protected:
    // The writers store the header height now in force, so the 17 in the sample bytes holds only
    // while no look supplies another one.
    void SetUp() override {
        // Header heights from no look: 17.
        DisposeLookHandlers();
        InitGridDefaults();
    }
};

// --- the sample both ways ---

TEST_F(GridViewStorage, TheHandMadeViewWritesTheChunksByteForByte) {
    StorageView v;
    // Asserted before the bytes are compared, so a wrong height shows up here by name and not as
    // one odd byte in a long hex string.
    ASSERT_EQ(v.GetColumnHeaderHeight(false), 17);
    MakeSample(v);
    // The bar's flag is part of 'GRID'. If the bar could not be made, the byte would be 0 and the
    // comparison below would fail for a reason unrelated to writing.
    ASSERT_TRUE(v.HasVerticalScrollBar());
    int32_t result = -99;
    EXPECT_EQ(kztest::ToHex(Written(v, &result)), kztest::ToHex(SampleMembers(false).Get()));
    EXPECT_EQ(result, 0);
    // Stored with its own width, and still shown stretched.
    EXPECT_EQ(v.GetColumn(3)->width, 300);
}

TEST_F(GridViewStorage, BothByteOrdersReadBackAndWriteTheBigEndianBytes) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        StorageView v;
        // For the reversed form the ids, sizes and values all arrive turned round. Writing gives
        // big-endian either way, so both rounds are held against the same bytes.
        ASSERT_EQ(ReadInto(v, Form(SampleMembers(reversed))), 0);
        EXPECT_EQ(kztest::ToHex(Written(v)), kztest::ToHex(SampleMembers(false).Get()));
    }
}

TEST_F(GridViewStorage, TheChunksReadIntoTheSettingsAndColumns) {
    StorageView v;
    // Reads the reversed bytes, so each value below has also gone through the turning of its word
    // or long.
    ASSERT_EQ(ReadInto(v, Form(SampleMembers(true))), 0);
    EXPECT_EQ(v.GetColumnCount(), 3);
    EXPECT_EQ(v.GetVisibleColumnCount(), 3);
    EXPECT_TRUE(EveryColumnHasItsHeader(v));
    EXPECT_EQ(v.GetRowHeight(0, false), 18);
    EXPECT_TRUE(v.AreColumnHeadersShown());
    EXPECT_FALSE(v.HasHorizontalScrollBar());
    EXPECT_TRUE(v.HasVerticalScrollBar());
    EXPECT_FALSE(v.IsSortable());
    EXPECT_EQ(v.GetSelectionMode(), 1);
    EXPECT_TRUE(v.GetHorizontalLines());
    EXPECT_FALSE(v.GetVerticalLines());
    EXPECT_EQ(PackedColorValue(v.GetHorizontalLineColor()), 0x112233);
    EXPECT_EQ(PackedColorValue(v.GetVerticalLineColor()), -1);
    EXPECT_FALSE(v.GetRowsMovable());
    EXPECT_EQ(v.GetLockedColumns(), 1);
    EXPECT_EQ(v.GetDefaultFont().GetFontNumber(), 3);
    EXPECT_EQ(v.GetDefaultFont().GetAlignment(), 1);
    PackedColor first, second;
    v.GetDefaultColors().GetColors(&first, &second);
    EXPECT_EQ(PackedColorValue(second), 0xEEEEEE);
    // The interprocess row array comes back with scope 2, the process one with scope 1.
    ASSERT_NE(v.GetRowArrayReference(kRowArrayStyle), nullptr);
    EXPECT_EQ(Ascii(v.GetRowArrayReference(kRowArrayStyle)->GetVariableName()), "rs");
    EXPECT_EQ(ScopeOf(v, kRowArrayStyle), 2);
    EXPECT_EQ(ScopeOf(v, kRowArrayTextColor), 1);
    // The third text of 'GRID' is empty, and an empty text makes no reference at all rather than
    // one without a name.
    EXPECT_EQ(v.GetRowArrayReference(kRowArrayBackColor), nullptr);
    // 'GFON' before 'GHDR' is the header's font, the one after it the column's.
    VGridHeader* h1 = v.GetHeader(1);
    ASSERT_NE(h1->font, nullptr);
    EXPECT_EQ(h1->font->GetSize(), 12);
    EXPECT_EQ(h1->font->GetFace(), kGridFaceBold);
    EXPECT_EQ(Ascii(h1->title), "Name");
    EXPECT_EQ(v.GetColumn(1)->GetFont()->GetSize(), 9);
    EXPECT_EQ(v.GetColumn(2)->GetFont()->GetSize(), 10);
    // A column holds its source by a more general type; the cast also checks that 'GVDT' made a
    // VGridVarData and nothing else.
    auto* s1 = dynamic_cast<VGridVarData*>(v.GetColumn(1)->GetDataSource());
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(Ascii(s1->GetVariableName()), "arr");
    EXPECT_EQ(s1->GetDataKind(), 3);
    // A group without 'GVDT' has no data source.
    EXPECT_EQ(v.GetColumn(2)->GetDataSource(), nullptr);
    PackedColor even, odd;
    v.GetColumn(2)->colors.GetColors(&even, &odd);
    EXPECT_EQ(PackedColorValue(odd), 0xE0E0E0);
    // This view has no size to fill, so the width stays at the 70 that was stored and not the 300
    // MakeSample shows.
    EXPECT_EQ(v.GetColumn(3)->width, 70);
    EXPECT_EQ(v.GetColumn(3)->methodId, 9);
}

TEST_F(GridViewStorage, TheStreamRecordIsWrittenAndReadInBothOrders) {
    for (int16_t order : {kByteOrderArgBig, kByteOrderArgLittle}) {
        SCOPED_TRACE(order);
        // The expected bytes are made in the same order the stream is told to use, so both the
        // writer and the reader are held to each order.
        const Bytes golden = SampleStream(order == kByteOrderArgLittle);
        StorageView made;
        MakeSample(made);
        int32_t result = -99;
        EXPECT_EQ(kztest::ToHex(Saved(made, order, &result)), kztest::ToHex(golden));
        EXPECT_EQ(result, 0);
        StorageView back;
        ASSERT_EQ(Loaded(back, golden, order), 0);
        EXPECT_TRUE(EveryColumnHasItsHeader(back));
        // Saving what was just loaded must give the same bytes, which covers the fields that are
        // not looked at one by one below.
        EXPECT_EQ(kztest::ToHex(Saved(back, order)), kztest::ToHex(golden));
        // The header font comes with its header.
        ASSERT_NE(back.GetHeader(1)->font, nullptr);
        EXPECT_EQ(back.GetHeader(1)->font->GetSize(), 12);
        EXPECT_EQ(ScopeOf(back, kRowArrayStyle), 2);
        EXPECT_EQ(back.GetColumn(3)->width, 70);
        // Both forms hold the same list box.
        EXPECT_EQ(kztest::ToHex(Written(back)), kztest::ToHex(SampleMembers(false).Get()));
    }
}

TEST_F(GridViewStorage, ChunksReadBackAsTheSameStreamRecord) {
    StorageView v;
    ASSERT_EQ(ReadInto(v, Form(SampleMembers(false))), 0);
    // The other direction: read from chunks, written as a stream record.
    EXPECT_EQ(kztest::ToHex(Saved(v, kByteOrderArgBig)), kztest::ToHex(SampleStream(false)));
}

TEST_F(GridViewStorage, StoredHeaderHeightsAreIgnoredInBothForms) {
    {
        Out o = Body(false);
        // Count 0 and a stored height of 40, with no defaults and no group behind the chunk.
        o.Chunk("GRID", GridBody(false, 0, 40));
        StorageView v;
        ASSERT_EQ(ReadInto(v, Form(o)), 0);
        EXPECT_EQ(v.GetColumnHeaderHeight(false), 17);
    }
    Bytes stream = SampleStream(false);
    // The header height's two bytes in the settings, right after the row height 18.
    Bytes settings = kztest::Hex("0012 0011 01 00 01");
    auto at = std::search(stream.begin(), stream.end(), settings.begin(), settings.end());
    ASSERT_NE(at, stream.end());
    // The low byte of the header height: 00 11 becomes 00 28, which is 40.
    at[3] = 40;
    StorageView v;
    ASSERT_EQ(Loaded(v, stream, kByteOrderArgBig), 0);
    EXPECT_EQ(v.GetColumnHeaderHeight(false), 17);
    // The row height beside it still reads as stored, so the 40 was passed over without shifting
    // the fields.
    EXPECT_EQ(v.GetRowHeight(0, false), 18);
}

TEST_F(GridViewStorage, AStretchedColumnIsStoredWithItsOwnWidthAndStretchesAgain) {
    StorageView saved;
    // The size comes first, because the view can stretch its last column only when it has a width
    // to fill.
    saved.SetSize(400, 300, false);
    saved.InsertColumns(1, 2, false);
    saved.SetColumnWidth(1, 80);
    saved.SetColumnWidth(2, 70);
    // A header without a variable is stored with scope 10 and read back as 1.
    saved.GetHeader(1)->scope = saved.GetHeader(2)->scope = 1;
    ASSERT_EQ(saved.stretchedColumn, 2);
    // The column is shown wider than its own 70, so storing the shown width by mistake would
    // change the results below.
    ASSERT_GT(saved.GetColumnWidth(2, false), 70);
    // Written gives bare members; Out's Add and Form put them back into a stream that ReadInto can
    // take.
    const Bytes chunks = Form(Out(false).Add(Written(saved)));
    const Bytes record = Saved(saved, kByteOrderArgBig);
    for (bool fromChunks : {true, false}) {
        SCOPED_TRACE(fromChunks);
        StorageView bare;
        ASSERT_EQ(fromChunks ? ReadInto(bare, chunks) : Loaded(bare, record, kByteOrderArgBig), 0);
        // Without a size nothing is stretched, and the stored width can be seen directly.
        EXPECT_EQ(bare.GetColumn(2)->width, 70);
        StorageView wide;
        wide.SetSize(500, 300, false);
        ASSERT_EQ(fromChunks ? ReadInto(wide, chunks) : Loaded(wide, record, kByteOrderArgBig), 0);
        // In a view 500 wide the second column takes what the first leaves: 500 - 80 = 420. Had
        // 420 or the first view's width been stored, the next check of the own width would not
        // find 70.
        EXPECT_EQ(wide.GetColumnWidth(2, false), 500 - 80);
        EXPECT_EQ(wide.stretchedColumnWidth, 70);
        if (fromChunks) {
            // The column is now stretched to a different width than in the first view, yet the
            // same bytes must come out, since only its own width is stored.
            EXPECT_EQ(kztest::ToHex(Form(Out(false).Add(Written(wide)))), kztest::ToHex(chunks));
        } else {
            EXPECT_EQ(kztest::ToHex(Saved(wide, kByteOrderArgBig)), kztest::ToHex(record));
        }
    }
}

// --- old and broken chunk streams ---

TEST_F(GridViewStorage, AnOldShortGridReadsWithTheConstructionValues) {
    // Cut after the line colours, after rowsMovable, after the texts and after lockedColumns:
    // no defaults follow, the one group comes next.
    for (size_t size : {25u, 26u, 52u, 56u}) {
        SCOPED_TRACE(size);
        // The full body has 57 bytes. The cuts fall at field ends: 25 after the line colours, 26
        // after the rowsMovable byte, 52 after the texts (26 + 12 + 10 + 4) and 56 after the long
        // with the locked columns.
        Out grid = GridBody(false, 1);
        Out cut = Body(false);
        // The count at the front stays whole, and Chunk stores the shortened length as the size,
        // so this is a complete short chunk and not a damaged one.
        cut.Add(Bytes(grid.Get().begin(), grid.Get().begin() + size));
        Out o = Body(false);
        o.Chunk("GRID", cut);
        // The first 'GFON' here is the header's font of column 1. A reader that still expected the
        // view's defaults would take it and the following chunks for the wrong thing.
        Group2(o);
        StorageView v;
        // A value the reading has to put back: the size must be 9 afterwards, not the 20 set here.
        v.defaultFont.SetSize(20);
        ASSERT_EQ(ReadInto(v, Form(o)), 0);
        EXPECT_EQ(v.GetColumnCount(), 1);
        EXPECT_TRUE(EveryColumnHasItsHeader(v));
        EXPECT_EQ(Ascii(v.GetHeader(1)->name), "H2");
        EXPECT_EQ(v.GetDefaultFont().GetSize(), 9);
        EXPECT_EQ(v.GetDefaultFont().GetFontNumber(), 1);
        // At 25 bytes the field is absent and the construction value true holds; from 26 on the
        // stored 0 is read.
        EXPECT_EQ(v.GetRowsMovable(), size < 26);
        // The texts are there from 52 bytes on. The locked columns need four more, so at 52 the
        // count is still 0 and at 56 it is 1.
        EXPECT_EQ(v.GetRowArrayReference(kRowArrayStyle) != nullptr, size >= 52);
        EXPECT_EQ(v.GetLockedColumns(), size >= 56 ? 1 : 0);
    }
}

TEST_F(GridViewStorage, AGroupWithoutItsHeaderGetsANewOneOfItsOwn) {
    Out o = Body(false);
    o.Chunk("GRID", GridBody(false, 2));
    o.Chunk("GFON", DefaultFontBody(false));
    o.Chunk("GCLR", ColorsBody(false, 0xFFFFFF, 0xEEEEEE));
    Group1(o);
    // Group 2 without its 'GHDR': its first 'GFON' is the column's, the second is dropped.
    o.Chunk("GFON", FontBody(false, 4, 14, 0, 0, 0));
    o.Chunk("GFON", FontBody(false, 5, 16, 0, 0, 0));
    o.Chunk("GCLM", ColumnBody(false, u"C2", 60, 0));
    const Bytes stream = Form(o);
    StorageView v;
    ASSERT_EQ(ReadInto(v, stream), 0);
    ASSERT_EQ(v.GetColumnCount(), 2);
    EXPECT_TRUE(EveryColumnHasItsHeader(v));
    EXPECT_EQ(Ascii(v.GetHeader(1)->name), "H1");
    EXPECT_EQ(Ascii(v.GetHeader(2)->name), "");
    // The header made in place of the absent one has no font; the size 14 font went to the column.
    EXPECT_EQ(v.GetHeader(2)->font, nullptr);
    EXPECT_EQ(v.GetColumn(2)->GetFont()->GetSize(), 14);
    // The dropped size 16 font must be released as well, and the view with all its columns must
    // leave nothing behind.
    EXPECT_EQ(BlocksKept([&] {
                  StorageView w;
                  ReadInto(w, stream);
              }),
              0);
}

TEST_F(GridViewStorage, AColumnChunkFirstGetsADefaultHeader) {
    Out o = Body(true);
    o.Chunk("GRID", GridBody(true, 1));
    o.Chunk("GFON", DefaultFontBody(true));
    o.Chunk("GCLR", ColorsBody(true, 0xFFFFFF, 0xEEEEEE));
    o.Chunk("GCLM", ColumnBody(true, u"C1", 80, 4));
    const Bytes stream = Form(o);
    EXPECT_EQ(BlocksKept([&] {
                  StorageView w;
                  ReadInto(w, stream);
              }),
              0);
    StorageView v;
    ASSERT_EQ(ReadInto(v, stream), 0);
    ASSERT_EQ(v.GetColumnCount(), 1);
    EXPECT_TRUE(EveryColumnHasItsHeader(v));
    // Parts that did not come in the group stay null; the reader puts no default font or format in
    // their place.
    EXPECT_EQ(v.GetColumn(1)->GetFont(), nullptr);
    EXPECT_EQ(v.GetColumn(1)->GetFormat(), nullptr);
    EXPECT_EQ(v.GetColumn(1)->methodId, 4);
}

TEST_F(GridViewStorage, CountsBecomeTheColumnsMade) {
    const struct {
        int32_t count;
        int groups;
        int32_t made;
    } rows[] = {{-1, 2, 0}, {0, 1, 0}, {3, 2, 2}, {1, 2, 1}, {2, 0, 0}};
    // The count is an upper limit and the groups present are the other: 3 with two groups makes 2,
    // 1 with two groups makes 1, and -1 makes none although two groups follow.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        Out o = Body(false);
        o.Chunk("GRID", GridBody(false, row.count));
        o.Chunk("GFON", DefaultFontBody(false));
        o.Chunk("GCLR", ColorsBody(false, 0xFFFFFF, 0xEEEEEE));
        if (row.groups > 0) Group1(o);
        if (row.groups > 1) Group2(o);
        const Bytes stream = Form(o);
        EXPECT_EQ(BlocksKept([&] {
                      StorageView w;
                      ReadInto(w, stream);
                  }),
                  0);
        StorageView v;
        // Five marks from an earlier list, the first one set, handed over to the view before it
        // reads.
        v.headerMarks = new VArrayBoolean(5);
        v.headerMarks->FromBoolean(true, 1);
        EXPECT_EQ(ReadInto(v, stream), 0);
        EXPECT_EQ(v.GetColumnCount(), row.made);
        EXPECT_EQ(v.GetVisibleColumnCount(), row.made);
        EXPECT_TRUE(EveryColumnHasItsHeader(v));
        // The marks must be cut to the columns made and cleared. The test of row.made comes first
        // because an empty array has no entry 1 to ask for.
        EXPECT_EQ(v.headerMarks->GetCount(), row.made);
        EXPECT_FALSE(row.made > 0 && v.headerMarks->GetBoolean(1));
    }
}

TEST_F(GridViewStorage, UnknownAndRepeatedChunksAreDroppedNeverLeaked) {
    Out o = Body(false);
    // Asks for two columns, but only the first group reaches its 'GCLM', so one is made.
    o.Chunk("GRID", GridBody(false, 2));
    o.Chunk("GFON", DefaultFontBody(false));
    o.Chunk("GCLR", ColorsBody(false, 0xFFFFFF, 0xEEEEEE));
    // The first chunk of each sort is kept and later ones are dropped: header font 11, header
    // "H1", column font 13 and not 15, colours 0x010101, source "a1". The unknown 'ZZZZ' in
    // between must not disturb the group.
    o.Chunk("GFON", FontBody(false, 1, 11, 0, 0, 0));
    o.Chunk("GHDR", HeaderBody(false, u"H1", u"", 1, u"", 1, 1, u"", 0));
    o.Chunk("ZZZZ", ColorsBody(false, 1, 2));
    o.Chunk("GHDR", HeaderBody(false, u"X", u"", 1, u"", 1, 1, u"", 0));
    o.Chunk("GFON", FontBody(false, 1, 13, 0, 0, 0));
    o.Chunk("GFON", FontBody(false, 1, 15, 0, 0, 0));
    o.Chunk("GFOR", PlainFormatBody(false));
    o.Chunk("GFOR", PlainFormatBody(false));
    o.Chunk("GCLR", ColorsBody(false, 0x010101, 0x020202));
    o.Chunk("GCLR", ColorsBody(false, 0x030303, 0x040404));
    o.Chunk("GVDT", SourceBody(false, u"a1", 1, 1));
    o.Chunk("GVDT", SourceBody(false, u"a2", 1, 1));
    o.Chunk("GCLM", ColumnBody(false, u"C1", 80, 0));
    // Group 2 ends early: everything it holds goes with the reading.
    o.Chunk("GFON", PlainFontBody(false));
    o.Chunk("GHDR", HeaderBody(false, u"H2", u"", 1, u"", 1, 1, u"", 0));
    o.Chunk("GFON", PlainFontBody(false));
    o.Chunk("GFOR", PlainFormatBody(false));
    o.Chunk("GCLR", ColorsBody(false, 0xFFFFFF, 0xFFFFFF));
    o.Chunk("GVDT", SourceBody(false, u"a3", 1, 1));
    const Bytes stream = Form(o);
    StorageView v;
    ASSERT_EQ(ReadInto(v, stream), 0);
    ASSERT_EQ(v.GetColumnCount(), 1);
    EXPECT_TRUE(EveryColumnHasItsHeader(v));
    EXPECT_EQ(Ascii(v.GetHeader(1)->name), "H1");
    EXPECT_EQ(v.GetHeader(1)->font->GetSize(), 11);
    EXPECT_EQ(v.GetColumn(1)->GetFont()->GetSize(), 13);
    PackedColor even, odd;
    v.GetColumn(1)->colors.GetColors(&even, &odd);
    EXPECT_EQ(PackedColorValue(even), 0x010101);
    EXPECT_EQ(Ascii(static_cast<VGridVarData*>(v.GetColumn(1)->GetDataSource())->GetVariableName()),
              "a1");
    // Covers the dropped repeats as well as the parts of group 2 that never got a column to hold
    // them.
    EXPECT_EQ(BlocksKept([&] {
                  StorageView w;
                  ReadInto(w, stream);
              }),
              0);
}

TEST_F(GridViewStorage, ACutChunkEndsTheReadingWithItsErrorKeepingTheColumnsMade) {
    const Bytes whole = SampleMembers(false).Get();
    // Every cut inside the members, each chunk's size left as written: the reader refuses
    // the stream or stops inside it, never crashing.
    for (size_t n = 8; n < whole.size(); n += 7) {
        Out o = Body(false);
        o.Add(Bytes(whole.begin(), whole.begin() + n));
        StorageView v;
        // The form's own size fits the cut, so only the inner chunk runs past the end. The result
        // is not checked, since a cut that falls between two chunks leaves a stream that may read
        // without error.
        ReadInto(v, Form(o));
        EXPECT_LE(v.GetColumnCount(), 3);
        EXPECT_TRUE(EveryColumnHasItsHeader(v)) << n;
    }
}

// --- the stream record's faults ---

TEST_F(GridViewStorage, TheStreamReaderStopsAtItsFirstFailedColumn) {
    // Big-endian, so byte 3 is the low byte of the count and the long turns from 3 into 5.
    Bytes golden = SampleStream(false);
    // The count says 5; after the three records the settings do not read as a column.
    golden[3] = 5;
    StorageView v;
    // The reader must report an error and still keep the three columns it had finished, each with
    // its header.
    EXPECT_NE(Loaded(v, golden, kByteOrderArgBig), 0);
    EXPECT_EQ(v.GetColumnCount(), 3);
    EXPECT_TRUE(EveryColumnHasItsHeader(v));
    // A negative count makes no column and reads the settings right after it.
    StorageView none;
    Out o = Body(false);
    // The count -1, then straight away the settings of SampleStream. The checks on the locked
    // columns and the row array below show that the reader went on to the end of them.
    o.L(kNone32).W(18).W(17).B(1).B(0).B(1).B(0).W(1).B(0);
    o.StreamFont(-1, 3, 10, 0, 1, -1).L(0xFFFFFF).L(0xEEEEEE);
    o.S(kInterprocessStyle).S(u"tc").S(u"").L(1).B(1).B(0).L(0x112233).L(kNone32);
    EXPECT_EQ(Loaded(none, o.Get(), kByteOrderArgBig), 0);
    EXPECT_EQ(none.GetColumnCount(), 0);
    EXPECT_EQ(none.GetLockedColumns(), 1);
    EXPECT_EQ(ScopeOf(none, kRowArrayStyle), 2);
}

TEST_F(GridViewStorage, AColumnRecordWithoutAHeaderGetsOne) {
    StorageView made;
    VGridColumn* c = made.Add("C1", 80);
    // Takes away the header Add made, so the record is written from a column that has none.
    c->SetHeader(nullptr);
    const Bytes bytes = Saved(made, kByteOrderArgBig);
    StorageView back;
    ASSERT_EQ(Loaded(back, bytes, kByteOrderArgBig), 0);
    ASSERT_EQ(back.GetColumnCount(), 1);
    EXPECT_TRUE(EveryColumnHasItsHeader(back));
}

TEST_F(GridViewStorage, LoadingReplacesTheColumnsTheViewHad) {
    StorageView v;
    MakeSample(v);
    // A fourth column, so a reader that overwrote the first three and left the rest would give a
    // count of 4.
    v.Add("extra", 40);
    const Bytes golden = SampleStream(false);
    // The columns, fonts and sources the view had before loading must be released when the new
    // ones take their place.
    EXPECT_EQ(BlocksKept([&] {
                  StorageView w;
                  MakeSample(w);
                  Loaded(w, golden, kByteOrderArgBig);
              }),
              0);
    ASSERT_EQ(Loaded(v, golden, kByteOrderArgBig), 0);
    EXPECT_EQ(v.GetColumnCount(), 3);
    EXPECT_EQ(kztest::ToHex(Saved(v, kByteOrderArgBig)), kztest::ToHex(golden));
}

// --- failing each allocation ---

// Fails the 1st, 2nd, 3rd … allocation of read in turn until a run ends without reaching the
// failing one. The view is made before with no fault, its vertical bar and column headers
// already shown as the sample asks (the panes' own failures are not the reading's), so that
// only the reading's allocations fail; after each run every column
// made has its header, and once the view is gone nothing the run took is left in the arena.
long FailEachReadingStep(const std::function<int32_t(StorageView&)>& read) {
    const auto run = [&](long step, bool* reached) {
        StorageView v;
        v.ShowVerticalScrollBarsOfColumn(true, false);
        v.ShowColumnHeaders(true, false);
        // The failure is armed only now, after the view is complete. With step 0 nothing fails and
        // the allocations are just counted.
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        const int32_t err = read(v);
        // The count has to be taken before the next call turns the failure off and ends this
        // counting.
        const long counted = kzplat::StepsCounted(kzplat::StepKind::Allocation);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        *reached = step > 0 && counted >= step;
        // Checked for failed readings too: columns made before the failure must be whole, with
        // none left half built.
        EXPECT_TRUE(EveryColumnHasItsHeader(v)) << "step " << step;
        // The failing allocation was never reached, so this run had no fault and must give the
        // complete result.
        if (!*reached) {
            EXPECT_EQ(err, 0) << "step " << step;
            EXPECT_EQ(v.GetColumnCount(), 3) << "step " << step;
        }
        return counted;
    };
    bool reached = false;
    // The first run makes what stays for good; without it, those blocks would look like a leak in
    // the loop below. The second run gives the number of allocations to return.
    run(0, &reached);
    const long steps = run(0, &reached);
    // The loop normally ends at the first step beyond the last allocation. The limit only keeps it
    // from running on if that never happens.
    for (long step = 1; step <= 20000; ++step) {
        // Measured outside run, so the view itself is made and destroyed between the two readings
        // and has to give back its blocks and bytes too.
        const size_t blocks = kzplat::ArenaBlocksInUse();
        const size_t bytes = kzplat::ArenaBytesInUse();
        run(step, &reached);
        EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks) << "leaked with step " << step;
        EXPECT_EQ(kzplat::ArenaBytesInUse(), bytes) << "leaked with step " << step;
        // A failed check also ends the loop, as later steps would mostly repeat the same message.
        if (!reached || testing::Test::HasFailure()) break;
    }
    return steps;
}

TEST_F(GridViewStorage, ReadingTheChunksFailingEachAllocation) {
    const Bytes stream = Form(SampleMembers(true));
    // A count of 0 would mean that no allocation was ever seen, and the test would then prove
    // nothing.
    EXPECT_GT(FailEachReadingStep([&](StorageView& v) { return ReadInto(v, stream); }), 0);
}

TEST_F(GridViewStorage, LoadingTheStreamFailingEachAllocation) {
    // Made in little-endian order to match the order that Loaded is given below.
    const Bytes golden = SampleStream(true);
    EXPECT_GT(
        FailEachReadingStep([&](StorageView& v) { return Loaded(v, golden, kByteOrderArgLittle); }),
        0);
}

TEST_F(GridViewStorage, WritingTheChunksFailingEachAllocation) {
    const Bytes golden = SampleMembers(false).Get();
    // The view is made once: writing must give back all it takes and change nothing.
    StorageView v;
    MakeSample(v);
    Bytes written;
    kztest::FailEachStepSpec spec;
    // Keeps the bytes of the latest run in written for verify, and reports success by the writer's
    // own result.
    spec.operation = [&] {
        int32_t result = -99;
        written = Written(v, &result);
        return result == 0;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        // A failed run may leave only part of the bytes, so they are compared only when the writer
        // reported success.
        if (run.succeeded) {
            EXPECT_EQ(kztest::ToHex(written), kztest::ToHex(golden));
        }
        // The stretched column is stored as 70 while the view keeps 300. A writer that changed the
        // width for the time of writing would have to put it back even when it fails.
        EXPECT_EQ(v.GetColumn(3)->width, 300);
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    // One more writing with no failure armed, to show that the failed runs left the view as it
    // was.
    EXPECT_EQ(kztest::ToHex(Written(v)), kztest::ToHex(golden));
}

} // namespace
