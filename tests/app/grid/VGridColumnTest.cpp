// Grid columns: the "GCLM" chunk against hand-written bytes in both byte orders, full, short and
// cut anywhere, its event mask lengths, the stream record in both orders with and without its
// optional parts, both readers while each allocation fails, CopyFrom, and how a cell's
// background and grid lines are painted, read from the port's log.
#include "grid/VGridColumn.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "GridChunkSupport.h"
#include "ToolboxText.h"
#include "dbfiles/IffStreams.h"
#include "drawing/painters/VPainter.h"
#include "grid/GridEditorHost.h"
#include "grid/GridHeaderDrawing.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// A flat copy of a column's plain values, so that one EXPECT_EQ compares a whole column. The
// members are filled by position in Fields, kSample and kFresh, and neighbouring ints convert
// without complaint, so a member added or moved here must be added or moved in those three places
// too. Header, data source, font, format and colours are not part of it and need checks of their
// own.
struct ColumnFields {
    std::string name;
    int visibleSetting, width, minWidth, maxWidth, resizable, enterable;
    std::string filter;
    int choice, required, excluded;
    uint32_t mask0, mask1;
    int method, controlKind;
    bool operator==(const ColumnFields&) const = default;
};
// gtest picks this up to print both sides of a failed comparison. The masks are printed in hex,
// and std::dec is set again straight after, or the method id and control kind would come out in
// hex as well.
std::ostream& operator<<(std::ostream& o, const ColumnFields& f) {
    return o << "{" << f.name << "|" << f.visibleSetting << "|" << f.width << "," << f.minWidth
             << "," << f.maxWidth << "|" << f.resizable << f.enterable << "|" << f.filter << "|"
             << f.choice << "," << f.required << "," << f.excluded << "|" << std::hex << f.mask0
             << "," << f.mask1 << std::dec << "|" << f.method << "|" << f.controlKind << "}";
}
// The texts go through kztest::Ascii, so they compare as std::string and the expected values can
// be plain literals.
ColumnFields Fields(const VGridColumn& c) {
    return {kztest::Ascii(c.name),
            c.visibleSetting,
            c.width,
            c.minWidth,
            c.maxWidth,
            c.resizable,
            c.enterable,
            kztest::Ascii(c.entryFilter),
            c.choiceList,
            c.requiredList,
            c.excludedList,
            c.eventMask[0],
            c.eventMask[1],
            c.methodId,
            c.controlKind};
}

// Most values differ from kFresh, so a field that was not carried over shows up. The visible
// setting 1, enterable 1 and required list -1 equal the defaults and prove less. Keep this in step
// with kSample and kGclmBody, which spell out the same column.
void Fill(VGridColumn& c) {
    c.name.FromString(kztest::Text("C1"));
    c.visibleSetting = 1;
    c.width = 80;
    c.minWidth = 20;
    c.maxWidth = 200;
    c.resizable = 0;
    c.enterable = 1;
    c.entryFilter.FromString(kztest::Text("#"));
    c.choiceList = 5;
    c.requiredList = -1;
    c.excludedList = 7;
    // The two words differ, and the second has only its top bit set, so exchanged words, a wrong
    // byte order or a lost high bit would each change the result.
    c.SetEventMask(0x00000005, 0x80000000);
    c.methodId = 12;
    c.controlKind = 2;
}
// What Fields gives for a column after Fill, and what a complete record or chunk has to read back
// as.
const ColumnFields kSample{"C1", 1, 80, 20, 200, 0, 1, "#", 5, -1, 7, 5, 0x80000000, 12, 2};
// What Fields gives for a column nothing was read into. The short and cut forms expect these
// values for whatever lay past their end.
const ColumnFields kFresh{"", 1, 0, -1, -1, 1, 1, "", -1, -1, -1, 0, 0, 0, 1};

// The sample's body, by hand: texts as a length and UTF-16 units with a 0.
const Bytes kGclmBody = Hex("00000002 0043 0031 0000" // name "C1"
                            "01"                      // visible setting
                            "0050 0014 00C8"          // width 80, minimum 20, maximum 200
                            "00 01"                   // resizable, enterable
                            "00000001 0023 0000"      // entry filter "#"
                            "0005 FFFF 0007"          // choice, required, excluded lists
                            "00000008"                // mask length
                            "00000005 80000000"       // mask
                            "000C"                    // object-method id
                            "02");                    // control kind
// The same body with each number turned round in its own width: 0x0050 becomes 50 00 and
// 0x80000000 becomes 00 00 00 80. The UTF-16 units are turned as well, while single bytes such as
// the visible setting stay as they are.
const Bytes kGclmSwapped = Hex("02000000 4300 3100 0000"
                               "01"
                               "5000 1400 C800"
                               "00 01"
                               "01000000 2300 0000"
                               "0500 FFFF 0700"
                               "08000000"
                               "05000000 00000080"
                               "0C00"
                               "02");
// The three lengths at which a shorter body is still accepted. Here: name 4 + 2 * 2 + 2 = 10
// bytes, visible setting 1, three widths 6, two flags 2, together 19.
constexpr size_t kShortest = 19; // up to enterable
// The entry filter adds 4 + 2 + 2 = 8 bytes and the three lists 6: 19 + 14 = 33.
constexpr size_t kWithLists = 33;
// The mask length adds 4 bytes, the mask 8 and the method id 2: 33 + 14 = 47, one byte less than
// the full body, which ends with the control kind.
constexpr size_t kWithMethod = 47;

// Wraps the body as a GCLM chunk inside a form and runs the column's ReadChunk on it. The reversed
// flag describes the form, so the caller must pass a body that is already in that order.
int32_t ReadInto(VGridColumn& c, const Bytes& body, bool reversed = false) {
    return gridtest::ReadFirstChunk(gridtest::FormAround("GCLM", body, reversed),
                                    [&](IffContext* ctx) { return c.ReadChunk(ctx); });
}

TEST(VGridColumnTest, AFreshColumnHasTheDefaults) {
    VGridColumn c(0);
    EXPECT_EQ(Fields(c), kFresh);
    PackedColor first, second;
    c.colors.GetColors(&first, &second);
    EXPECT_EQ(PackedColorValue(first), 0xFFFFFF);
    EXPECT_EQ(PackedColorValue(second), 0xFFFFFF);
    EXPECT_EQ(c.controlsActive, 0);
    EXPECT_EQ(c.editing, 0);
    EXPECT_EQ(c.GetDataSource(), nullptr);
    EXPECT_EQ(c.GetControlView(), nullptr);
    EXPECT_EQ(c.GetTextDrawer(), nullptr);
}

TEST(VGridColumnTest, TheChunkIsWrittenBigEndianWithTheWidthGiven) {
    VGridColumn c(0);
    Fill(c);
    // Width 300 must not reach the bytes: the expected body holds 0x0050, the 80 handed to
    // WriteChunk.
    c.width = 300; // the stretched width; the caller passes the width to store
    // A start value other than 0, so the check for 0 below passes only if the writer's result was
    // really stored.
    int32_t result = -99;
    const Bytes chunk =
        gridtest::WrittenChunk([&](IffContext* ctx) { return c.WriteChunk(ctx, 80); }, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(kGclmBody.size(), 48u);
    // The chunk's header: the four letters GCLM, then the body length 0x30 = 48, which is why the
    // body size is asserted first.
    Bytes expected = Hex("47434C4D 00000030");
    expected.insert(expected.end(), kGclmBody.begin(), kGclmBody.end());
    EXPECT_EQ(chunk, expected);
}

TEST(VGridColumnTest, TheChunkReadsInBothOrdersFullAndShort) {
    // The expected values grow from form to form, each starting from the one before. Only fields
    // whose bytes differ from the default are set: the body's visible setting 1 and enterable 1
    // already stand in kFresh.
    ColumnFields shortest = kFresh;
    shortest.name = "C1";
    shortest.width = 80;
    shortest.minWidth = 20;
    shortest.maxWidth = 200;
    shortest.resizable = 0;
    // The required list is in these bytes too, but its FFFF reads as -1, the default.
    ColumnFields lists = shortest;
    lists.filter = "#";
    lists.choice = 5;
    lists.excluded = 7;
    // At 47 bytes the control kind is the one field missing, so it stays at the default 1 where
    // the full body gives 2.
    ColumnFields method = lists;
    method.mask0 = 5;
    method.mask1 = 0x80000000;
    method.method = 12;
    const struct {
        size_t size;
        ColumnFields expected;
    } forms[] = {{kGclmBody.size(), kSample},
                 {kWithMethod, method},
                 {kWithLists, lists},
                 {kShortest, shortest}};
    for (bool reversed : {false, true}) {
        for (const auto& form : forms) {
            SCOPED_TRACE(std::to_string(reversed) + " " + std::to_string(form.size));
            const Bytes& all = reversed ? kGclmSwapped : kGclmBody;
            VGridColumn c(0);
            // The column gets a font and a data source first, so that the null checks below show
            // the read dropping what it held. The new source is handed over to the column; the
            // test does not delete it.
            c.SetFont(VGridFont(), kGridFontAll);
            c.SetDataSource(new VGridVarData);
            EXPECT_EQ(ReadInto(c, Bytes(all.begin(), all.begin() + form.size), reversed), 0);
            EXPECT_EQ(Fields(c), form.expected);
            // Released first.
            EXPECT_EQ(c.GetFont(), nullptr);
            EXPECT_EQ(c.GetDataSource(), nullptr);
        }
    }
}

TEST(VGridColumnTest, ACutChunkAnswersTheLayersErrorAndKeepsWhatWasRead) {
    // Each proper prefix of the body, from 0 to 47 bytes. Only the lengths that end a group of
    // fields count as a complete short form; at 45 bytes the mask is whole, yet the missing method
    // id still makes it an error.
    for (size_t n = 0; n < kGclmBody.size(); ++n) {
        SCOPED_TRACE(n);
        VGridColumn c(0);
        const int32_t err = ReadInto(c, Bytes(kGclmBody.begin(), kGclmBody.begin() + n));
        if (n == kShortest || n == kWithLists || n == kWithMethod)
            EXPECT_EQ(err, 0);
        else
            EXPECT_EQ(err, kIffPastTheChunk);
        // The name counts only once its closing 0 unit is there: 4 bytes of length, 4 of text and
        // 2 for the 0 make 10. Cut earlier, it stays empty instead of holding part of the text.
        EXPECT_EQ(kztest::Ascii(c.name), n >= 10 ? "C1" : "");
        // Numbers read before the cut are kept despite the error: the maximum width ends at byte
        // 17 and the excluded list at byte 33.
        EXPECT_EQ(c.maxWidth, n >= 17 ? 200 : -1);
        EXPECT_EQ(c.excludedList, n >= 33 ? 7 : -1);
        // The mask is taken whole or not at all.
        EXPECT_EQ(c.eventMask[1], n >= 45 ? 0x80000000u : 0u);
        EXPECT_EQ(c.controlKind, n >= 48 ? 2 : 1);
    }
}

// A negative length announces no mask bytes; a length past the chunk is refused with the mask
// left at its default; a longer mask gives its first 8 bytes and the rest is stepped over.
TEST(VGridColumnTest, MaskLengthsOfTheChunk) {
    // The first 33 bytes are good in each row, so the tail starts exactly at the mask length.
    const Bytes head(kGclmBody.begin(), kGclmBody.begin() + kWithLists);
    // The method id and control kind after the mask tell whether the reader stopped in the right
    // place. With length 12 it keeps 1 and 2, must step over FFFFFFFF and then find 000C = 12.
    // Length 4 fills the first word only. Length 3 with just two bytes left is refused, and so is
    // 7FFFFFFF with 11 bytes left, a value that would overflow 32 bits if it were added to a
    // position.
    const struct {
        const char* what;
        const char* tail;
        int32_t err;
        uint32_t mask0, mask1;
        int method, kind;
    } rows[] = {
        {"length -1", "FFFFFFFF 000C 02", 0, 0, 0, 12, 2},
        {"length minimum", "80000000 000C 02", 0, 0, 0, 12, 2},
        {"length 0", "00000000 000C 02", 0, 0, 0, 12, 2},
        {"length 4", "00000004 00000009 000C 02", 0, 9, 0, 12, 2},
        {"length 12", "0000000C 00000001 00000002 FFFFFFFF 000C 02", 0, 1, 2, 12, 2},
        {"one past the chunk", "00000003 000C", kIffPastTheChunk, 0, 0, 0, 1},
        {"far past the chunk", "7FFFFFFF 00000005 80000000 000C 02", kIffPastTheChunk, 0, 0, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Bytes body = head;
        const Bytes t = Hex(r.tail);
        body.insert(body.end(), t.begin(), t.end());
        VGridColumn c(0);
        EXPECT_EQ(ReadInto(c, body), r.err);
        EXPECT_EQ(c.eventMask[0], r.mask0);
        EXPECT_EQ(c.eventMask[1], r.mask1);
        EXPECT_EQ(c.methodId, r.method);
        EXPECT_EQ(c.controlKind, r.kind);
    }
}

TEST(VGridColumnTest, ChunkTextsLongerThanTheirFieldsAreCut) {
    // Builds a chunk text of n letters: a four-byte big-endian length, then n units and a closing
    // 0, which is why the loop runs up to and including n. Only the two low length bytes are set,
    // so n must stay below 65536; 300 gives 00 00 01 2C.
    const auto text = [](size_t n) {
        Bytes b = Hex("00000000");
        b[2] = uint8_t(n >> 8);
        b[3] = uint8_t(n);
        for (size_t i = 0; i <= n; ++i) {
            b.push_back(0);
            b.push_back(i < n ? 'x' : 0);
        }
        return b;
    };
    Bytes body = text(100);
    // The fixed part between the two texts, from the visible setting to enterable, with the
    // sample's values.
    const Bytes mid = Hex("01 0050 0014 00C8 00 01");
    body.insert(body.end(), mid.begin(), mid.end());
    const Bytes filter = text(300);
    body.insert(body.end(), filter.begin(), filter.end());
    // The body ends after the lists, which is an accepted short form. They also show that the
    // whole filter was consumed: had the reader moved on by the 255 letters it keeps, the excluded
    // list would not come out as 7.
    const Bytes lists = Hex("0005 FFFF 0007");
    body.insert(body.end(), lists.begin(), lists.end());
    VGridColumn c(0);
    EXPECT_EQ(ReadInto(c, body), 0);
    // The name keeps 63 of its 100 letters and the filter 255 of its 300, and cutting them is not
    // an error.
    EXPECT_EQ(kztest::Ascii(c.name), std::string(63, 'x'));
    EXPECT_EQ(kztest::Ascii(c.entryFilter), std::string(255, 'x'));
    EXPECT_EQ(c.excludedList, 7);
}

TEST(VGridColumnTest, ReadingTheChunkFailingEachAllocationLeaksNothing) {
    const Bytes stream = gridtest::FormAround("GCLM", kGclmBody);
    // Declared outside the operation because the column is gone by the time verify looks at the
    // result.
    ColumnFields seen = kFresh;
    kztest::FailEachStepSpec spec;
    // Each run builds its own column with a font to release, so nothing from a failed run carries
    // over into the next column.
    spec.operation = [&] {
        VGridColumn c(0);
        c.SetFont(VGridFont(), kGridFontAll);
        const int32_t err =
            gridtest::ReadFirstChunk(stream, [&](IffContext* ctx) { return c.ReadChunk(ctx); });
        seen = Fields(c);
        return err == 0;
    };
    // With no step failing, or with the chosen step not reached, the read ran undisturbed and must
    // give the full sample.
    spec.verify = [&](const kztest::StepRun& run) {
        if (run.failingStep == 0 || !run.reached) {
            EXPECT_EQ(seen, kSample);
            return;
        }
        // After a failed allocation a text may be missing or complete, but not partly filled. The
        // returned error is not examined here, only the state left behind.
        EXPECT_TRUE(seen.name == "" || seen.name == "C1");
        EXPECT_TRUE(seen.filter == "" || seen.filter == "#");
        EXPECT_TRUE(seen.method == 0 || seen.method == 12);
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

// --- stream records ---

Bytes Saved(VGridColumn& c, int16_t order) {
    // The inner block ends the stream's life before the handle is read and disposed of, since the
    // stream works on this variable through its address.
    Handle handle = nullptr;
    {
        VHandleStream out(&handle);
        EXPECT_EQ(out.OpenWriting(), 0);
        // The order has to be set before the column is saved, as it governs how the numbers are
        // written; a reader must be given the same order.
        out.SetByteOrders(order, kByteOrderArgKeep);
        EXPECT_EQ(c.SaveToStream(&out, 0), 0);
        EXPECT_EQ(out.CloseWriting(true), 0);
    }
    // The bytes are copied out first, because the handle is disposed of before they are returned.
    Bytes bytes = kztest::HandleBytes(handle);
    DisposeHandle(handle);
    return bytes;
}

// Gives the column a header, a data source, a font and a format, and colours other than the
// default white. The header and the source are created here and handed over to the column. The
// values are distinctive, so the checks after loading or copying can recognise them.
void GiveParts(VGridColumn& c) {
    auto* header = new VGridHeader(&c, nullptr);
    header->title.FromString(kztest::Text("Name"));
    c.SetHeader(header);
    auto* source = new VGridVarData;
    source->SetVariableName(kztest::Text("arr"));
    source->SetScope(2);
    source->SetDataKind(3);
    c.SetDataSource(source);
    VGridFont font;
    font.SetSize(14);
    font.SetBold(1);
    c.SetFont(font, kGridFontAll);
    VGridFormat format;
    format.SetCheckBoxTitle(kztest::Text("Go"));
    format.SetBooleanDisplay(kGridBooleanCheckBox);
    c.SetFormat(format, kGridFormatAll);
    c.colors.SetColors(MakePackedColor(0x112233), MakePackedColor(0x445566));
}

TEST(VGridColumnTest, StreamRecordsRoundTripInBothOrdersWithAndWithoutTheirParts) {
    for (int16_t order : {kByteOrderArgBig, kByteOrderArgLittle}) {
        for (int parts = 0; parts < 16; ++parts) {
            SCOPED_TRACE(std::to_string(order) + " " + std::to_string(parts));
            VGridColumn c(0);
            Fill(c);
            GiveParts(c);
            // Bit 1 of parts keeps the header and bit 2 keeps the data source; a clear bit removes
            // that part before saving. With parts = 2 the record has a source but no header.
            if (!(parts & 1)) c.SetHeader(nullptr);
            if (!(parts & 2)) c.SetDataSource(nullptr);
            const Bytes bytes = Saved(c, order);
            VPtrStream in(bytes.data(), int32_t(bytes.size()));
            ASSERT_EQ(in.OpenReading(), 0);
            in.SetByteOrders(order, kByteOrderArgKeep);
            VGridColumn back(0);
            // The loading column starts with a source of its own, so a record without one must
            // clear it rather than leave the old one in place.
            back.SetDataSource(new VGridVarData);
            EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
            // Loading must end exactly at the end of the record; a reader that takes a byte too
            // few or too many for some combination of parts fails here.
            EXPECT_EQ(in.GetPos(), int32_t(bytes.size()));
            EXPECT_EQ(Fields(back), kSample);
            ASSERT_EQ(back.GetHeader() != nullptr, (parts & 1) != 0);
            if (back.GetHeader()) {
                EXPECT_EQ(kztest::Ascii(back.GetHeader()->title), "Name");
                // The header's pointer back must name the column that was loaded, not the one that
                // was saved.
                EXPECT_EQ(back.GetHeader()->column, &back);
            }
            ASSERT_EQ(back.GetDataSource() != nullptr, (parts & 2) != 0);
            // The cast also checks that loading created a source of the same concrete type as the
            // one saved.
            if (auto* s = dynamic_cast<VGridVarData*>(back.GetDataSource())) {
                EXPECT_EQ(kztest::Ascii(s->GetVariableName()), "arr");
                EXPECT_EQ(s->GetScope(), 2);
                EXPECT_EQ(s->GetDataKind(), 3);
            }
            ASSERT_NE(back.GetFont(), nullptr);
            EXPECT_EQ(back.GetFont()->GetSize(), 14);
            EXPECT_EQ(back.GetFont()->GetFace(), kGridFaceBold);
            ASSERT_NE(back.GetFormat(), nullptr);
            EXPECT_EQ(back.GetFormat()->GetBooleanDisplay(), kGridBooleanCheckBox);
            PackedColor first, second;
            back.colors.GetColors(&first, &second);
            EXPECT_EQ(PackedColorValue(first), 0x112233);
            EXPECT_EQ(PackedColorValue(second), 0x445566);
            // Unlike the chunk, the stream record has no accepted short form: each proper prefix
            // must give an error, and the position must not run past the shortened end.
            for (size_t n = 0; n < bytes.size(); ++n) {
                VPtrStream cut(bytes.data(), int32_t(n));
                ASSERT_EQ(cut.OpenReading(), 0);
                cut.SetByteOrders(order, kByteOrderArgKeep);
                VGridColumn f(0);
                EXPECT_NE(f.LoadFromStream(&cut, 0), 0) << n;
                EXPECT_LE(cut.GetPos(), int32_t(n)) << n;
            }
        }
    }
}

TEST(VGridColumnTest, WithoutFontAndFormatTheStreamRecordReadsNone) {
    VGridColumn c(0);
    Fill(c);
    const Bytes bytes = Saved(c, kByteOrderArgBig);
    VPtrStream in(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    // The reader's byte order is not set here, so a big-endian record has to load under the
    // stream's starting order.
    VGridColumn back(0);
    // Both are set beforehand, so the null checks show that loading a record without them removes
    // them.
    back.SetFont(VGridFont(), kGridFontAll);
    back.SetFormat(VGridFormat(), kGridFormatAll);
    EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
    EXPECT_EQ(back.GetFont(), nullptr);
    EXPECT_EQ(back.GetFormat(), nullptr);
    EXPECT_EQ(back.GetHeader(), nullptr);
    EXPECT_EQ(Fields(back), kSample);
}

TEST(VGridColumnTest, StreamTextsLongerThanTheirFieldsAreCut) {
    VGridColumn c(0);
    Fill(c);
    // The record is written by hand so that texts longer than the column's fields reach the
    // reader. The order of the calls below is the record's layout and must follow LoadFromStream.
    VText longName = kztest::Text(std::string(100, 'x'));
    VText longFilter = kztest::Text(std::string(300, 'y'));
    Handle handle = nullptr;
    {
        VHandleStream out(&handle);
        ASSERT_EQ(out.OpenWriting(), 0);
        longName.SaveToStream(&out, 0);
        // Here the widths come straight after the name, and the three single-byte settings follow
        // them; in the chunk the visible setting stands before the widths.
        out.PutWord(80);
        out.PutWord(20);
        out.PutWord(200);
        out.PutByte(1);
        out.PutByte(0);
        out.PutByte(1);
        longFilter.SaveToStream(&out, 0);
        for (int16_t w : {5, -1, 7})
            out.PutWord(w);
        // The mask's length in bytes, 8 for the two words that follow.
        out.PutLong(8);
        out.PutLong(5);
        out.PutLong(int32_t(0x80000000));
        out.PutWord(12);
        // Four zero bytes stand between the method id and the colours; this record carries no
        // header, data source, font or format.
        for (int i = 0; i < 4; ++i)
            out.PutByte(0);
        VGridColor colors;
        colors.SaveToStream(&out, 0);
        out.PutByte(2);
        ASSERT_EQ(out.CloseWriting(true), 0);
    }
    const Bytes bytes = kztest::HandleBytes(handle);
    DisposeHandle(handle);
    VPtrStream in(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    VGridColumn back(0);
    EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
    EXPECT_EQ(kztest::Ascii(back.name), std::string(63, 'x'));
    EXPECT_EQ(kztest::Ascii(back.entryFilter), std::string(255, 'y'));
    // These two lie behind both long texts, so they come out right only if the letters that were
    // cut off were still consumed.
    EXPECT_EQ(back.methodId, 12);
    EXPECT_EQ(back.controlKind, 2);
}

// The stream's mask takes at most its two words; a negative length announces none.
TEST(VGridColumnTest, MaskLengthsOfTheStreamRecord) {
    // The length counts bytes, so the words listed must match it: 12 goes with three words, of
    // which the mask keeps the first two. For -1 and 0 the method id follows the length directly.
    const struct {
        int32_t length;
        std::vector<int32_t> words;
        uint32_t mask0, mask1;
    } rows[] = {
        {-1, {}, 0, 0}, {0, {}, 0, 0}, {4, {9}, 9, 0}, {8, {1, 2}, 1, 2}, {12, {1, 2, 3}, 1, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.length);
        Handle handle = nullptr;
        {
            VHandleStream out(&handle);
            ASSERT_EQ(out.OpenWriting(), 0);
            kztest::Text("C1").SaveToStream(&out, 0);
            for (int16_t w : {80, 20, 200})
                out.PutWord(w);
            for (uint8_t b : {1, 0, 1})
                out.PutByte(b);
            kztest::Text("#").SaveToStream(&out, 0);
            for (int16_t w : {5, -1, 7})
                out.PutWord(w);
            out.PutLong(r.length);
            for (int32_t w : r.words)
                out.PutLong(w);
            out.PutWord(12);
            for (int i = 0; i < 4; ++i)
                out.PutByte(0);
            VGridColor colors;
            colors.SaveToStream(&out, 0);
            out.PutByte(2);
            ASSERT_EQ(out.CloseWriting(true), 0);
        }
        const Bytes bytes = kztest::HandleBytes(handle);
        DisposeHandle(handle);
        VPtrStream in(bytes.data(), int32_t(bytes.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        VGridColumn back(0);
        EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
        // For length 12 this shows that the third word was read past, not left to be taken for the
        // method id.
        EXPECT_EQ(in.GetPos(), int32_t(bytes.size()));
        EXPECT_EQ(back.eventMask[0], r.mask0);
        EXPECT_EQ(back.eventMask[1], r.mask1);
        EXPECT_EQ(back.methodId, 12);
        EXPECT_EQ(back.controlKind, 2);
    }
}

TEST(VGridColumnTest, LoadingTheStreamRecordFailingEachAllocationLeaksNothing) {
    VGridColumn model(0);
    Fill(model);
    GiveParts(model);
    const Bytes bytes = Saved(model, kByteOrderArgBig);
    ColumnFields seen = kFresh;
    // Records whether all four parts were present; it is taken inside the operation, while the
    // column still exists.
    bool whole = false;
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VPtrStream in(bytes.data(), int32_t(bytes.size()));
        if (in.OpenReading() != 0) return false;
        VGridColumn c(0);
        const int32_t err = c.LoadFromStream(&in, 0);
        seen = Fields(c);
        whole = c.GetHeader() && c.GetDataSource() && c.GetFont() && c.GetFormat();
        return err == 0;
    };
    // Only an undisturbed load must bring the sample and all four parts. After a failure parts may
    // be missing, and the texts must be empty or complete.
    spec.verify = [&](const kztest::StepRun& run) {
        if (run.failingStep == 0 || !run.reached) {
            EXPECT_EQ(seen, kSample);
            EXPECT_TRUE(whole);
            return;
        }
        EXPECT_TRUE(seen.name == "" || seen.name == "C1");
        EXPECT_TRUE(seen.filter == "" || seen.filter == "#");
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

// --- copies ---

TEST(VGridColumnTest, CopyFromLeavesTheMethodIdAtZeroAndKeepsTheCopysName) {
    VGridColumn other(0);
    Fill(other);
    GiveParts(other);
    // Both headers get names, so the check below can tell which one survives: the copy's header
    // keeps its own name but takes the other's title.
    other.GetHeader()->name.FromString(kztest::Text("H9"));
    // Editing belongs to the column being edited, so the copy must still have 0 afterwards.
    other.editing = 1;
    VGridColumn c(0);
    c.name.FromString(kztest::Text("Mine"));
    auto* mine = new VGridHeader(&c, nullptr);
    mine->name.FromString(kztest::Text("MyHeader"));
    c.SetHeader(mine);
    c.CopyFrom(other);
    // Everything in Fields comes from the other column except the name, which stays the copy's
    // own, and the method id, which is 0 although the other column has 12.
    ColumnFields expected = kSample;
    expected.name = "Mine";
    expected.method = 0;
    EXPECT_EQ(Fields(c), expected);
    EXPECT_EQ(c.editing, 0);
    EXPECT_EQ(kztest::Ascii(c.GetHeader()->name), "MyHeader");
    EXPECT_EQ(kztest::Ascii(c.GetHeader()->title), "Name");
    auto* s = dynamic_cast<VGridVarData*>(c.GetDataSource());
    ASSERT_NE(s, nullptr);
    // The source must be a second object with the same contents, so that each column can release
    // its own.
    EXPECT_NE(s, other.GetDataSource());
    EXPECT_EQ(kztest::Ascii(s->GetVariableName()), "arr");
    ASSERT_NE(c.GetFont(), nullptr);
    EXPECT_EQ(c.GetFont()->GetSize(), 14);
    ASSERT_NE(c.GetFormat(), nullptr);
    EXPECT_EQ(c.GetFormat()->GetBooleanDisplay(), kGridBooleanCheckBox);
    PackedColor first, second;
    c.colors.GetColors(&first, &second);
    EXPECT_EQ(PackedColorValue(second), 0x445566);
}

// --- cell painting ---

class TestGrid : public IGridHeaderView {
public:
    int32_t LastVisibleColumn() override { return last; }
    bool ShowsVerticalLines() const override { return vertical; }
    bool ShowsHorizontalLines() const override { return horizontal; }
    PackedColor VerticalLineColor() const override { return verticalColor; }
    PackedColor HorizontalLineColor() const override { return horizontalColor; }
    bool IsTransparent() const override { return transparent; }
    // Notes each question and hands the colour back unchanged, so asked shows which colour the
    // column chose before the view had its say.
    PackedColor RowBackColor(VPainter*, bool selected, PackedColor color) override {
        asked.push_back({selected, PackedColorValue(color)});
        return color;
    }
    int32_t GetViewRowCount() const override { return rows; }
    // Answers for one row only and leaves the colour untouched for the others. The default
    // arrayRow 0 matches none of the rows drawn in these tests.
    bool RowArrayBackColor(int32_t row, PackedColor* color) override {
        if (row != arrayRow) return false;
        *color = MakePackedColor(0x0A0B0C);
        return true;
    }
    int32_t last = 3;
    int32_t rows = 3;
    int32_t arrayRow = 0;
    bool vertical = true, horizontal = true, transparent = false;
    // The default vertical colour is none, so the line has to be drawn in the fallback grey; the
    // horizontal line has a colour of its own.
    PackedColor verticalColor = PackedColor::kNone;
    PackedColor horizontalColor = MakePackedColor(0x0000FF);
    std::vector<std::pair<bool, int32_t>> asked;
};

class VGridColumnDrawTest : public testing::Test {
protected:
    void SetUp() override {
        // A Rect runs top, left, bottom, right: the world is 300 pixels wide and 100 high, so the
        // cell used below lies well inside it.
        const Rect bounds{0, 0, 100, 300};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        fPainter = std::make_unique<VPainter>(fWorld, true);
        // Recording starts after the painter is built, so the log begins with the drawing the test
        // asks for.
        kzplat::RecordPort(fWorld, true);
    }
    void TearDown() override {
        kzplat::RecordPort(fWorld, false);
        // The painter was built on the world, so it has to go before the world is disposed of.
        fPainter.reset();
        DisposeGWorld(fWorld);
    }
    // Picks the log lines that begin with the verb and keeps their order, so the tests can also
    // check which line was drawn first.
    std::vector<std::string> Lines(const char* verb) {
        std::vector<std::string> out;
        for (const std::string& l : kzplat::PortLog(fWorld))
            if (l.rfind(verb, 0) == 0) out.push_back(l);
        return out;
    }
    GWorldPtr fWorld = nullptr;
    std::unique_ptr<VPainter> fPainter;
    TestGrid fGrid;
};

// Cell (40, 10, 60, 20): the vertical line at x = 40 + 60 - 1 = 99 from 10 to 29 in 0xAAAAAA
// (its colour is negative), the horizontal one at y = 10 + 20 - 1 = 29 from 40 to 99 in its
// own colour; the background one pixel narrower and lower: (40, 10) to (99, 29).
TEST_F(VGridColumnDrawTest, GridLinesLieOnTheCellsLastPixels) {
    VGridColumn c(0);
    c.colors.SetColors(MakePackedColor(0x00FF00), MakePackedColor(0x123456));
    c.DrawCell(&fGrid, fPainter.get(), 1, 3, 40, 10, 60, 20, false);
    const auto paints = Lines("PaintRect");
    ASSERT_EQ(paints.size(), 1u);
    // Right and bottom lie outside a QuickDraw rectangle, so this fills x 40 to 98 and y 10 to 28
    // and leaves column 99 and row 29 to the lines. The space closing the prefix stops 29 from
    // matching a longer number.
    EXPECT_EQ(paints[0].rfind("PaintRect 40,10,99,29 ", 0), 0u) << paints[0];
    const auto lines = Lines("LineTo");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("LineTo 99,29 from 99,10 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("fore AAAA,AAAA,AAAA"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("LineTo 99,29 from 40,29 ", 0), 0u) << lines[1];
    // 0x0000FF is red: red sits in the low byte.
    EXPECT_NE(lines[1].find("fore FFFF,0000,0000"), std::string::npos) << lines[1];
}

// A row of the row arrays with a colour of its own takes it, within the view's row count only.
TEST_F(VGridColumnDrawTest, TheRowArraysColourComesFirstWithinTheRowCount) {
    VGridColumn c(0);
    c.colors.SetColors(MakePackedColor(0x00FF00), MakePackedColor(0x123456));
    // Row 3 is the last of the 3 rows, so the array's colour applies. With the count lowered to 2
    // the same row lies outside, and the odd row's second colour, 0x123456, is used instead.
    fGrid.arrayRow = 3;
    c.DrawCell(&fGrid, fPainter.get(), 1, 3, 40, 10, 60, 20, false);
    fGrid.rows = 2;
    c.DrawCell(&fGrid, fPainter.get(), 1, 3, 40, 10, 60, 20, false);
    ASSERT_EQ(fGrid.asked.size(), 2u);
    EXPECT_EQ(fGrid.asked[0].second, 0x0A0B0C);
    EXPECT_EQ(fGrid.asked[1].second, 0x123456);
}

TEST_F(VGridColumnDrawTest, BackgroundsByRowAndTheLastColumn) {
    // The rectangle follows the lines really drawn: the last column, 3, has no vertical line, so
    // its background reaches 40 + 60 = 100, and without lines it also reaches 10 + 20 = 30. The
    // transparent row still expects its vertical line.
    const struct {
        const char* what;
        int32_t row, column;
        bool vertical, horizontal, transparent, selected;
        const char* paint; // the painted rectangle, or "" for none
        size_t lines;
        int32_t colour;
    } rows[] = {
        {"row 3 is odd: the second colour", 3, 1, true, true, false, false, "40,10,99,29", 2,
         0x123456},
        {"row 2 is even: the first colour", 2, 1, true, true, false, true, "40,10,99,29", 2,
         0x00FF00},
        {"the last column has no vertical line", 3, 3, true, true, false, false, "40,10,100,29", 1,
         0x123456},
        {"no lines: the whole cell", 3, 1, false, false, false, false, "40,10,100,30", 0, 0x123456},
        {"a transparent view paints nothing", 3, 1, true, false, true, false, "", 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Switching the recording off and on starts a new log, so the counts below cover this
        // row's drawing alone.
        kzplat::RecordPort(fWorld, false);
        kzplat::RecordPort(fWorld, true);
        fGrid.asked.clear();
        fGrid.vertical = r.vertical;
        fGrid.horizontal = r.horizontal;
        fGrid.transparent = r.transparent;
        VGridColumn c(0);
        c.colors.SetColors(MakePackedColor(0x00FF00), MakePackedColor(0x123456));
        c.DrawCell(&fGrid, fPainter.get(), r.column, r.row, 40, 10, 60, 20, r.selected);
        const auto paints = Lines("PaintRect");
        if (*r.paint) {
            ASSERT_EQ(paints.size(), 1u);
            EXPECT_EQ(paints[0].rfind(std::string("PaintRect ") + r.paint + " ", 0), 0u)
                << paints[0];
            ASSERT_EQ(fGrid.asked.size(), 1u);
            // The view must be told whether the cell is selected; the column's own colour choice
            // goes by the row number, as row 2 is selected and still offers the first colour.
            EXPECT_EQ(fGrid.asked[0].first, r.selected);
            EXPECT_EQ(fGrid.asked[0].second, r.colour);
        } else {
            EXPECT_TRUE(paints.empty());
            EXPECT_TRUE(fGrid.asked.empty());
        }
        EXPECT_EQ(Lines("LineTo").size(), r.lines);
    }
}

} // namespace

namespace {

// The grid view answers the column and header's side and the editor's side with one object;
// the international manager both ask for is one override.
struct BothSidesOfTheGridView : IGridHeaderView, IGridEditorGrid {
    VIntlMgr* manager = nullptr;
    // Both bases declare this function with the same signature, so one override replaces it in
    // each of them.
    VIntlMgr* GetOwnerIntlMgr() override { return manager; }
};

TEST(VGridColumnTest, TheGridViewAnswersBothSidesWithOneManager) {
    BothSidesOfTheGridView view;
    VIntlMgr intl;
    VIntlMgr* token = &intl;
    view.manager = token;
    // The calls go through a reference to each base, as the column and the editor would make them,
    // so both routes to the override are exercised.
    IGridHeaderView& columnSide = view;
    IGridEditorGrid& editorSide = view;
    EXPECT_EQ(columnSide.GetOwnerIntlMgr(), token);
    EXPECT_EQ(editorSide.GetOwnerIntlMgr(), token);
    // The language is not overridden here, so this is the interface's own answer, 0 even with a
    // manager set.
    EXPECT_EQ(editorSide.GetOwnerLanguage(), 0);
}

} // namespace
