// Column display formats: the "GFOR" chunk against hand-written bytes in both byte orders, with
// and without the check-box title, crafted chunks, the stream record, CopyFrom's mask, and how
// DrawValue shows each kind of value through the column it draws for.
#include "grid/VGridFormat.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "GridChunkSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "dbfiles/IffStreams.h"
#include "drawing/painters/VPainter.h"
#include "grid/GridColumnDrawing.h"
#include "language/CoreTextServices.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppState.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

constexpr ResType kStringListType = 0x53545223; // 'STR#'

// The getters fill a VString that the caller supplies, so the text is converted here and handed
// back as a std::string that outlives t. Passing the getter as a member pointer gives the five
// text members one shared path in Fields.
std::string Get(const VGridFormat& f, void (VGridFormat::*getter)(VString*) const) {
    VText t;
    (f.*getter)(&t);
    return kztest::Ascii(t);
}

// A whole format as plain values: one EXPECT_EQ then covers the members that should change and
// also those that must stay as they were. kSample, kFresh and the CopyFrom cases fill it by
// position, so the order of the members is part of its use.
struct FormatFields {
    std::string text, number;
    int date, time, picture, boolean;
    std::string first, second, title;
    bool operator==(const FormatFields&) const = default;
};
// gtest finds this operator by argument-dependent lookup, so it has to stay in the namespace of
// FormatFields. Without it a failed comparison prints the object's raw bytes instead of the
// fields.
std::ostream& operator<<(std::ostream& o, const FormatFields& f) {
    return o << "{" << f.text << "|" << f.number << "|" << f.date << "," << f.time << ","
             << f.picture << "," << f.boolean << "|" << f.first << "|" << f.second << "|" << f.title
             << "}";
}
// The list fills FormatFields by position. The four codes are all ints, so swapping two of them
// would still compile and only show up as odd failures: the order is date, time, picture, boolean.
FormatFields Fields(const VGridFormat& f) {
    return {Get(f, &VGridFormat::GetTextFormat),
            Get(f, &VGridFormat::GetNumberFormat),
            f.GetDateFormatCode(),
            f.GetTimeFormatCode(),
            f.GetPictureFormatCode(),
            f.GetBooleanDisplay(),
            Get(f, &VGridFormat::GetBooleanFirstText),
            Get(f, &VGridFormat::GetBooleanSecondText),
            Get(f, &VGridFormat::GetCheckBoxTitle)};
}

// The one format that the chunk, stream and CopyFrom tests share. Each member set here differs
// from its fresh value, so a member that is not carried over shows up. The second boolean text is
// left empty, which makes the encodings carry an empty text between two filled ones.
VGridFormat Sample() {
    VGridFormat f;
    f.SetTextFormat(kztest::Text("@@"));
    f.SetNumberFormat(kztest::Text("###"));
    f.SetDateFormatCode(4);
    f.SetTimeFormatCode(2);
    f.SetPictureFormatCode(3);
    f.SetBooleanDisplay(2);
    f.SetBooleanFirstText(kztest::Text("Yes"));
    f.SetCheckBoxTitle(kztest::Text("Go"));
    return f;
}
// What Fields gives for Sample(); a value changed there has to change here and in both byte tables
// below.
const FormatFields kSample{"@@", "###", 4, 2, 3, 2, "Yes", "", "Go"};
// The four codes start at 1, not 0, and the texts start empty.
const FormatFields kFresh{"", "", 1, 1, 1, 1, "", "", ""};

// A text is a 4-byte count of characters, two bytes for each character and a two-byte zero that
// the count leaves out; an empty text is its zero count alone. The sizes are 10 + 12 for the text
// and number formats, 4 for the one-byte codes, then 12, 4 and 10 for the two boolean texts and
// the title: 52 bytes.
const Bytes kGforBody = Hex("00000002 0040 0040 0000"
                            "00000003 0023 0023 0023 0000"
                            "04 02 03 02"
                            "00000003 0059 0065 0073 0000"
                            "00000000"
                            "00000002 0047 006F 0000");
// The counts and the two-byte characters are reversed one by one, while the four codes are single
// bytes and stay as they are. The length is the same 52, so an offset worked out for one table
// holds for the other.
const Bytes kGforSwapped = Hex("02000000 4000 4000 0000"
                               "03000000 2300 2300 2300 0000"
                               "04 02 03 02"
                               "03000000 5900 6500 7300 0000"
                               "00000000"
                               "02000000 4700 6F00 0000");
// 10 + 12 + 4 + 12 + 4: the offset just after the empty second text, where the title's count
// begins. A chunk that ends exactly here is complete without its title.
constexpr size_t kUntilSecondText = 42;

TEST(VGridFormatTest, AFreshFormatHasTheDefaults) {
    EXPECT_EQ(Fields(VGridFormat()), kFresh);
}

// The limit is applied by the setter: 100 characters go in and the first 80 come out, with no
// error to look at.
TEST(VGridFormatTest, TextsAreCutAtEightyCharacters) {
    VGridFormat f;
    f.SetBooleanFirstText(kztest::Text(std::string(100, 'x')));
    EXPECT_EQ(Get(f, &VGridFormat::GetBooleanFirstText), std::string(80, 'x'));
}

TEST(VGridFormatTest, TheChunkMatchesTheHandWrittenBytes) {
    const VGridFormat f = Sample();
    // Starts at a value that is not success, so the 0 expected below has to come from the write.
    int32_t result = -99;
    const Bytes chunk =
        gridtest::WrittenChunk([&](IffContext* c) { return f.WriteChunk(c); }, &result);
    EXPECT_EQ(result, 0);
    // The chunk's type, then its length 0x34 = 52, which counts the body and not these 8 header
    // bytes.
    Bytes expected = Hex("47464F52 00000034");
    expected.insert(expected.end(), kGforBody.begin(), kGforBody.end());
    EXPECT_EQ(chunk, expected);
}

// The chunk without its title must succeed too, and then the title the format already had survives
// the read.
TEST(VGridFormatTest, TheChunkReadsInBothOrdersWithAndWithoutTheTitle) {
    for (bool reversed : {false, true}) {
        for (bool withTitle : {true, false}) {
            SCOPED_TRACE(std::to_string(reversed) + " " + std::to_string(withTitle));
            const Bytes& all = reversed ? kGforSwapped : kGforBody;
            const Bytes body(all.begin(), withTitle ? all.end() : all.begin() + kUntilSecondText);
            VGridFormat f;
            // Set before reading so that a title left alone ("Kept") can be told from one that was
            // read ("Go") or cleared ("").
            f.SetCheckBoxTitle(kztest::Text("Kept"));
            EXPECT_EQ(gridtest::ReadFirstChunk(gridtest::FormAround("GFOR", body, reversed),
                                               [&](IffContext* c) { return f.ReadChunk(c); }),
                      0);
            FormatFields expected = kSample;
            // Only the title depends on the cut; all the other fields must match in the four
            // combinations.
            if (!withTitle) expected.title = "Kept";
            EXPECT_EQ(Fields(f), expected);
        }
    }
}

// Cut anywhere, a chunk answers an error before the title and never the whole; what was read
// stays and the rest is as it was.
TEST(VGridFormatTest, CraftedChunksAreRefusedAndKeepWhatWasRead) {
    // Stops one byte short of the whole body, so each n is a real cut, from no bytes at all to a
    // title that lacks the last byte of its terminator.
    for (size_t n = 0; n < kGforBody.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes body(kGforBody.begin(), kGforBody.begin() + n);
        VGridFormat f;
        const int32_t err = gridtest::ReadFirstChunk(gridtest::FormAround("GFOR", body),
                                                     [&](IffContext* c) { return f.ReadChunk(c); });
        // The only cut that succeeds. At 41 the second text's count is one byte short, and at 43
        // the title has begun but its count is incomplete, so both are errors.
        if (n == kUntilSecondText) {
            EXPECT_EQ(err, 0);
        } else {
            EXPECT_EQ(err, kIffPastTheChunk);
        }
        // The first text takes 4 + 4 + 2 = 10 bytes. At n = 8 both characters are there but the
        // terminator is not, and the text must still be unset: a text is stored only once it has
        // been read to its end.
        if (n >= 10) {
            EXPECT_EQ(Get(f, &VGridFormat::GetTextFormat), "@@");
        } else {
            EXPECT_EQ(Fields(f), kFresh);
        }
        // Holds for all the cuts, also for those inside the title: half a title is never stored.
        EXPECT_EQ(Get(f, &VGridFormat::GetCheckBoxTitle), "");
    }
    // A text length past the chunk, and a negative one.
    for (const char* length : {"7FFFFFFF", "00000100", "FFFFFFFF"}) {
        // The bad counts fail in different ways. 0x100 characters need 512 bytes where only 22
        // follow the count; 0x7FFFFFFF doubled no longer fits in 32 bits, so a size check done in
        // that width could pass by wrapping; FFFFFFFF is -1 as a signed count.
        SCOPED_TRACE(length);
        Bytes body = kGforBody;
        const Bytes l = Hex(length);
        // 10 + 12 + 4 = 26: past the two format texts and the four codes.
        std::copy(l.begin(), l.end(), body.begin() + 26); // the first text's length
        VGridFormat f;
        EXPECT_LT(gridtest::ReadFirstChunk(gridtest::FormAround("GFOR", body),
                                           [&](IffContext* c) { return f.ReadChunk(c); }),
                  0);
        // What comes before the bad count has been read and stays, the boolean display code
        // included; the first text and all after it keep their fresh, empty values.
        FormatFields expected = kSample;
        expected.first = expected.title = "";
        EXPECT_EQ(Fields(f), expected);
    }
}

// Unlike the chunk, the stream record has no optional end: a record cut before its title is an
// error as well.
TEST(VGridFormatTest, StreamRecordsRoundTripInBothOrders) {
    for (int16_t order : {kByteOrderArgBig, kByteOrderArgLittle}) {
        SCOPED_TRACE(order);
        Handle h = nullptr;
        {
            VHandleStream out(&h);
            ASSERT_EQ(out.OpenWriting(), 0);
            // The reading streams below are given the same order, as the bytes are expected to
            // read back only under the order they were written in.
            out.SetByteOrders(order, kByteOrderArgKeep);
            VGridFormat f = Sample();
            EXPECT_EQ(f.SaveToStream(&out, 0), 0);
            EXPECT_EQ(out.CloseWriting(true), 0);
        }
        // The bytes are copied out before the handle is disposed of; the reading streams work on
        // this copy, which therefore has to outlive them.
        const Bytes bytes = kztest::HandleBytes(h);
        DisposeHandle(h);
        // The empty second text is its 4-byte length alone.
        const Bytes zero(4, 0);
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), zero.begin(), zero.end()), bytes.end());
        VPtrStream in(bytes.data(), int32_t(bytes.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        in.SetByteOrders(order, kByteOrderArgKeep);
        VGridFormat back;
        // The record holds an empty second text. Loading has to store that emptiness over "old",
        // not skip a text whose length is zero.
        back.SetBooleanSecondText(kztest::Text("old"));
        EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
        EXPECT_EQ(Fields(back), kSample);
        // The read must end exactly at the record's end, or whatever follows it in a stream would
        // be read from the wrong place.
        EXPECT_EQ(in.GetPos(), int32_t(bytes.size()));

        // Cut short: an error, never a read past the block.
        for (size_t n = 0; n < bytes.size(); ++n) {
            VPtrStream cut(bytes.data(), int32_t(n));
            ASSERT_EQ(cut.OpenReading(), 0);
            cut.SetByteOrders(order, kByteOrderArgKeep);
            VGridFormat f;
            EXPECT_NE(f.LoadFromStream(&cut, 0), 0) << n;
        }
    }
}

// The masks are tried from a fresh target, so a member outside the mask must show its fresh value.
// 0x0C brings the date and time codes, 4 and 2; 0x130 brings the picture code 3, the boolean
// display 2 and the title; 0 brings nothing.
TEST(VGridFormatTest, CopyFromTakesTheMaskedMembers) {
    const VGridFormat other = Sample();
    struct Case {
        uint32_t mask;
        FormatFields expected;
    } cases[] = {
        {0x0C, {"", "", 4, 2, 1, 1, "", "", ""}},
        {0x01, {"@@", "", 1, 1, 1, 1, "", "", ""}},
        {0x130, {"", "", 1, 1, 3, 2, "", "", "Go"}},
        {0, kFresh},
        {kGridFormatAll, kSample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        VGridFormat f;
        f.CopyFrom(other, c.mask);
        EXPECT_EQ(Fields(f), c.expected);
    }
}

// --- drawing ---

struct Drawn {
    std::vector<std::string> texts;
    std::vector<VRect> boxes;
    std::vector<int32_t> states;
    std::vector<VRect> cells;
};

class TestTextDrawer : public IGridTextDrawer {
public:
    explicit TestTextDrawer(Drawn& d) : fDrawn(d) {}
    // A fixed height, whatever the text and width, so that the box DrawValue works out can be
    // checked by hand.
    int32_t MeasureTextHeight(const VString&, int32_t) override { return 12; }
    void DrawTextInBox(VPainter*, const VString& text, const VRect& box) override {
        fDrawn.texts.push_back(kztest::Ascii(text));
        fDrawn.boxes.push_back(box);
    }
    Drawn& fDrawn;
};

class TestCheckBox : public IGridCheckBoxView {
public:
    explicit TestCheckBox(Drawn& d) : fDrawn(d) {}
    void PlaceInCell(const VRect& cell) override { fDrawn.cells.push_back(cell); }
    void SetValueQuietly(int32_t value) override { fValue = value; }
    // Logs the value held at the moment of drawing. Since fValue starts at -1, a box drawn before
    // it was given a value would show up as -1.
    void Draw(VPainter*) override { fDrawn.states.push_back(fValue); }
    Drawn& fDrawn;
    int32_t fValue = -1;
};

// A column whose drawer and check box write into its own drawn. Both hold a reference to that
// member, so a copied TestColumn would go on recording into the one it was copied from.
class TestColumn : public IGridFormatColumn {
public:
    explicit TestColumn(int32_t kind, bool checkBox = true) : fKind(kind), fHasBox(checkBox) {}
    int32_t GetControlKind() const override { return fKind; }
    IGridCheckBoxView* GetCheckBoxView() override { return fHasBox ? &fBox : nullptr; }
    IGridTextDrawer* GetTextDrawer() override { return &fDrawer; }
    Drawn drawn;
    int32_t fKind;
    bool fHasBox;
    TestTextDrawer fDrawer{drawn};
    TestCheckBox fBox{drawn};
};

bool SameRect(const VRect& a, const VRect& b) {
    return a.GetLeft() == b.GetLeft() && a.GetTop() == b.GetTop() && a.GetWidth() == b.GetWidth() &&
           a.GetHeight() == b.GetHeight();
}

// The layout of a string list resource: a two-byte count, high byte first, then each string after
// its length byte, which limits a string to 255 bytes. "one", "two", "three" make 2 + 4 + 4 + 6 =
// 16 bytes.
Bytes StringList(const std::vector<std::string>& items) {
    Bytes b{uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// The language's texts come in the Mac set: a default manager converts them.
class VGridFormatDrawTest : public kzcharset::CharsetTest {
protected:
    // The base fixture goes first, as the manager made here comes from it. The application's
    // resource file reference is then pointed at a temporary file holding list 1000, which lets a
    // text such as ":1000,2" be resolved.
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        InstallLanguageTextServices();
        const std::string app = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
        appRef = kzplat::OpenResFileAtPath(app.c_str(), fsRdWrPerm);
        ASSERT_GT(appRef, 0);
        AddResource(kztest::NewHandleWith(StringList({"one", "two", "three"})), kStringListType,
                    1000, kztest::PStr(""));
        savedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = appRef;
    }
    // Restores the global reference and clears the services pointer while fServices still exists;
    // left set, it would point into a destroyed fixture.
    void TearDown() override {
        CloseResFile(appRef);
        AppState().applicationResFileRef = savedAppRef;
        RemoveLanguageTextServices();
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    // Draws with a new column each time, so the result holds only the texts of this one call, and
    // an empty vector means that no text was drawn.
    std::vector<std::string> Texts(const VGridFormat& f, const VValue& v, int32_t kind = 1) {
        TestColumn column(kind);
        f.DrawValue(&column, &painter, &v, cell);
        return column.drawn.texts;
    }

    VIntlStringServices fServices{nullptr};
    kztest::TempFolder folder{"gridformats"};
    short appRef = -1;
    int16_t savedAppRef = -1;
    VPainter painter;
    const VRect cell{10, 20, 100, 30};
};

// True takes the first text and false the second. ":1000,2" is looked up as item 2, counted from
// 1, of string list 1000, while "Off" is shown as it stands.
TEST_F(VGridFormatDrawTest, BooleansShowTheirTextsResolvedFromStringLists) {
    VBoolean yes(true), no(false);
    VGridFormat f;
    EXPECT_TRUE(Texts(f, yes).empty()); // both texts empty
    f.SetBooleanFirstText(kztest::Text(":1000,2"));
    f.SetBooleanSecondText(kztest::Text("Off"));
    EXPECT_EQ(Texts(f, yes), std::vector<std::string>{"two"});
    EXPECT_EQ(Texts(f, no), std::vector<std::string>{"Off"});
    // The text sits at the bottom of the cell inset by 2.
    TestColumn column(1);
    // The cell (10, 20, 100, 30) inset by 2 is (12, 22, 96, 26) and ends at 48; a text 12 high
    // then starts at 48 - 12 = 36.
    f.DrawValue(&column, &painter, &no, cell);
    ASSERT_EQ(column.drawn.boxes.size(), 1u);
    EXPECT_TRUE(SameRect(column.drawn.boxes[0], VRect(12, 36, 96, 12)));
    // Any other boolean display draws nothing.
    f.SetBooleanDisplay(3);
    EXPECT_TRUE(Texts(f, yes).empty());
}

TEST_F(VGridFormatDrawTest, CheckBoxesShowBooleansAndNumbersOfCheckBoxColumns) {
    VGridFormat f;
    f.SetBooleanDisplay(kGridBooleanCheckBox);
    f.SetNumberFormat(kztest::Text("###.00"));
    VBoolean yes(true);
    VLong one(1), two(2), zero(0);
    // One column takes the three draws, so its logs keep their order. The 2 must reach the check
    // box as 2 and not be reduced to on or off.
    TestColumn column(kGridControlCheckBox);
    f.DrawValue(&column, &painter, &yes, cell);
    f.DrawValue(&column, &painter, &two, cell);
    f.DrawValue(&column, &painter, &zero, cell);
    EXPECT_EQ(column.drawn.states, (std::vector<int32_t>{1, 2, 0}));
    ASSERT_EQ(column.drawn.cells.size(), 3u);
    EXPECT_TRUE(SameRect(column.drawn.cells[0], cell));
    EXPECT_TRUE(column.drawn.texts.empty()); // the number format is not used
    // A standard column shows the number's text; another kind nothing.
    f.SetNumberFormat(VText());
    EXPECT_EQ(Texts(f, one, kGridControlStandard), std::vector<std::string>{"1"});
    EXPECT_TRUE(Texts(f, one, 3).empty());
    // A check-box column without a check-box view draws nothing, not even the text.
    TestColumn bare(kGridControlCheckBox, false);
    f.DrawValue(&bare, &painter, &one, cell);
    EXPECT_TRUE(bare.drawn.texts.empty());
    EXPECT_TRUE(bare.drawn.states.empty());
}

TEST_F(VGridFormatDrawTest, DatesAndTimesUseTheirCodes) {
    VGridFormat f;
    DateRecord full{3, 4, 2026};
    uint8_t expected[256] = {0};
    DateToText(full, expected, 1);
    // The first byte of a Pascal string is its length; an empty expected text would make the
    // comparison below prove nothing.
    ASSERT_GT(expected[0], 0);
    VDate date;
    date.FromDate(full, kCurrentElement);
    EXPECT_EQ(Texts(f, date), std::vector<std::string>{kztest::PascalText(expected)});
    // Records with zero parts draw no text, even when a year or a further part is given.
    for (DateRecord none : {DateRecord{0, 0, 0}, DateRecord{0, 0, 2026}, DateRecord{5, 0, 2026}}) {
        SCOPED_TRACE(none.year);
        VDate partial(none);
        DateRecord held{};
        partial.GetDate(held, kCurrentElement);
        // Confirms that the value still holds the partial record, so that the empty result comes
        // from DrawValue and not from a date lost on the way in.
        ASSERT_EQ(held.year, none.year);
        EXPECT_TRUE(Texts(f, partial).empty());
    }
    f.SetTimeFormatCode(2);
    uint8_t time[256] = {0};
    TimeToText(3600, time, 2);
    VHour hour;
    hour.FromHour(3600, kCurrentElement);
    EXPECT_EQ(Texts(f, hour), std::vector<std::string>{kztest::PascalText(time)});
}

TEST_F(VGridFormatDrawTest, StringsPassThroughTheAlphaFormat) {
    VGridFormat f;
    const VText value = kztest::Text("abcdef");
    EXPECT_EQ(Texts(f, value), std::vector<std::string>{"abcdef"});
    f.SetTextFormat(kztest::Text("##-##"));
    // 6 is the length byte. The format is applied in place, and 256 bytes hold the longest Pascal
    // string it could grow to.
    uint8_t expected[256] = {6, 'a', 'b', 'c', 'd', 'e', 'f'};
    ApplyAlphaDisplayFormat(expected, kztest::PStr("##-##"));
    // If the pattern left the text unchanged, the last check could not tell a formatted text from
    // one passed straight through.
    ASSERT_NE(kztest::PascalText(expected), "abcdef");
    EXPECT_EQ(Texts(f, value), std::vector<std::string>{kztest::PascalText(expected)});
}

// The boolean has a text to show, so nothing but the missing piece keeps it from being drawn. The
// first three calls have no recorder to look at: they pass by returning.
TEST_F(VGridFormatDrawTest, MissingColumnsValuesAndDrawersDrawNothing) {
    VGridFormat f;
    f.SetBooleanFirstText(kztest::Text("Yes"));
    VBoolean yes(true);
    f.DrawValue(nullptr, &painter, &yes, cell);
    f.DrawValue(nullptr, nullptr, &yes, cell);
    // The interface itself serves as a column here: its methods have default bodies, and drawing
    // has to cope with what they answer.
    IGridFormatColumn defaults;
    f.DrawValue(&defaults, &painter, &yes, cell);
    TestColumn column(1);
    f.DrawValue(&column, &painter, nullptr, cell);
    EXPECT_TRUE(column.drawn.texts.empty());
    // A picture without data draws nothing and leaves the clip as it was.
    VPictData picture;
    const size_t depth = painter.GetClipDepth();
    f.DrawValue(&column, &painter, &picture, cell);
    EXPECT_EQ(painter.GetClipDepth(), depth);
    EXPECT_TRUE(column.drawn.texts.empty());
    VEmpty empty;
    f.DrawValue(&column, &painter, &empty, cell);
    EXPECT_TRUE(column.drawn.texts.empty());
}

} // namespace

namespace {

TEST_F(VGridFormatDrawTest, APictureIsDrawnInTheCellUnderItsClip) {
    CGrafPtr oldPort = nullptr;
    GDHandle oldDevice = nullptr;
    GetGWorld(&oldPort, &oldDevice);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 100, 200};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    // OpenPicture records what is drawn in the current port, so the world has to be current before
    // the picture is made.
    SetGWorld(world, nullptr);
    const Rect frame{0, 0, 20, 40};
    PicHandle recorded = OpenPicture(&frame);
    ASSERT_NE(recorded, nullptr);
    PaintRect(&frame);
    ClosePicture();
    {
        // The inner scope ends the painter and the picture before the world they were used with is
        // disposed of.
        VPictData picture(reinterpret_cast<Handle>(recorded), true);
        VPainter drawing(world, true);
        VGridFormat f;
        f.SetPictureFormatCode(kPlaceStretched);
        TestColumn column(1);
        // Recording starts only now, so the log holds the drawing of the value and nothing from
        // the making of the picture.
        kzplat::RecordPort(world, true);
        const size_t depth = drawing.GetClipDepth();
        f.DrawValue(&column, &drawing, &picture, cell);
        const std::vector<std::string> log = kzplat::PortLog(world);
        kzplat::RecordPort(world, false);
        EXPECT_EQ(drawing.GetClipDepth(), depth);
        EXPECT_TRUE(column.drawn.texts.empty());
        // Stretched over the cell, its picture code being the placement.
        EXPECT_EQ(log, std::vector<std::string>{"CopyBits 0,0,100,30 to 10,20,110,50 mode 36"});
    }
    // The earlier port is made current again first, so the world is not the current port when it
    // is disposed of.
    SetGWorld(oldPort, oldDevice);
    DisposeGWorld(world);
}

} // namespace
