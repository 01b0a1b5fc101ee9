// The resource and picture commands run from method lines through the syntax table and the
// dispatcher on resource files of a temporary tree: what 505, 507, 509 and 512 write against
// forks laid out by hand; a picture written and read back; a colour icon drawn into a picture,
// and cut ones drawing nothing; string lists written and read,
// long ones cut; crafted string lists and pictures read inside their blocks; deleting,
// renaming and attributes, a failed write answered as one.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <string>
#include <vector>

#include "../drawing/IconFixtures.h"
#include "ResourceCommandRun.h"
#include "commands/ResourcesPictures.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::BytesOf;
using kztest::Code;
using kztest::HandleCell;
using kztest::LongCell;
using kztest::OneResourceFork;
using kztest::PStr;
using kztest::TextCell;

class ResourcesPicturesTest : public kztest::ResourceCommandTest {
protected:
    // A text array of the elements, each from a handle (so longer than 255 bytes too).
    void PutTextArray(const char* name, const std::vector<std::string>& elements) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyTextArray(cell));
        for (const std::string& e : elements) {
            Handle h = kztest::NewHandleWith(e);
            ASSERT_TRUE(AppendTextArrayElementFromHandle(cell, h));
            DisposeHandle(h);
        }
        PutVariable(name, cell);
    }
    // A resource of the bytes added to the current file and written.
    void AddRaw(ResType type, int16_t id, const Bytes& bytes) {
        Handle h = kztest::NewHandleWith(bytes);
        AddResource(h, type, id, PStr(""));
        ASSERT_EQ(noErr, ResError());
        WriteResource(h);
        ASSERT_EQ(noErr, ResError());
    }
    int32_t LongVariable(const char* name) { return ValueToLong(Variable(name)); }
};

TEST_F(ResourcesPicturesTest, WrittenResourcesMatchTheLayout) {
    PutVariable("vBlob", HandleCell(K::kBlob, {1, 2, 3, 4, 5}));
    PutTextArray("aItems", {"a", "bc"});
    struct Row {
        const char* file;
        const char* line;
        Bytes fork;
    };
    const Row rows[] = {
        {"text.rsrc", "Write Text Resource(128;\"abc\";r)",
         OneResourceFork(Code("TEXT"), 128, BytesOf("abc"))},
        {"string.rsrc", "Write String Resource(5;\"hi\";r)",
         OneResourceFork(Code("STR "), 5, {2, 'h', 'i'})},
        {"data.rsrc", "Write Resource Data(\"DATA\";-7;vBlob;r)",
         OneResourceFork(Code("DATA"), -7, {1, 2, 3, 4, 5})},
        {"list.rsrc", "Write String List(aItems;9;r)",
         OneResourceFork(Code("STR#"), 9, {0, 2, 1, 'a', 2, 'b', 'c'})},
    };
    for (const Row& row : rows) {
        ASSERT_GT(CreateByCommand(row.file), 0) << row.file;
        Line(row.line);
        EXPECT_EQ(1, OK()) << row.line;
        Line("Close Resource File(r)");
        EXPECT_EQ(row.fork, ResourceFork(row.file)) << row.line;
    }
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(ResourcesPicturesTest, APictureWrittenAndReadBackHasAZeroTrailer) {
    ASSERT_GT(CreateByCommand("pictures.rsrc"), 0);
    Bytes picture = {0, 20, 0, 1, 0, 2, 0, 11, 0, 22, 0x11, 0x01, 0xFF};
    Bytes value = picture;
    for (uint8_t b : {0, 4, 0, 9, 0, 1})
        value.push_back(b);
    PutVariable("vPicture", HandleCell(K::kPicture, value));
    Line("Write Picture Resource(300;vPicture;r)");
    EXPECT_EQ(1, OK());
    PutVariable("vBack", HandleCell(K::kPicture, {}));
    Line("Read Picture Resource(300;vBack;r)");
    EXPECT_EQ(1, OK());
    Bytes expected = picture;
    expected.resize(picture.size() + 6, 0);
    EXPECT_EQ(expected, HandleOf("vBack", K::kPicture));
    EXPECT_EQ(int32_t(expected.size()), Long("Picture Size(vBack)"));
    // A picture of its trailer alone writes nothing.
    PutVariable("vPicture", HandleCell(K::kPicture, {0, 0, 0, 0, 0, 0}));
    Line("Write Picture Resource(301;vPicture;r)");
    EXPECT_EQ(0, OK());
    Line("Read Picture Resource(301;vBack;r)");
    EXPECT_EQ(0, OK());
}

TEST_F(ResourcesPicturesTest, TextsAndStringsGoBackAndForth) {
    ASSERT_GT(CreateByCommand("texts.rsrc"), 0);
    Line("Write Text Resource(1;\"some text\";r)");
    Line("Write String Resource(2;\"a string\";r)");
    EXPECT_EQ("some text", Text("Read Text Resource(1;r)"));
    EXPECT_EQ(1, OK());
    EXPECT_EQ("a string", Text("Read String Resource(2;r)"));
    EXPECT_EQ(1, OK());
    EXPECT_EQ("", Text("Read String Resource(3;r)"));
    EXPECT_EQ(0, OK());
    PutVariable("vBlob", HandleCell(K::kBlob, {}));
    Line("Read Resource Data(\"TEXT\";1;vBlob;r)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ(BytesOf("some text"), HandleOf("vBlob", K::kBlob));
}

TEST_F(ResourcesPicturesTest, AStringListRoundTripsAndIsCutToItsLimits) {
    ASSERT_GT(CreateByCommand("lists.rsrc"), 0);
    const std::string long300(300, 'x');
    PutTextArray("aItems", {"one", "", long300, "four"});
    Line("Write String List(aItems;20;r)");
    EXPECT_EQ(1, OK());
    Line("Read String List(20;aBack;r)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ((std::vector<std::string>{"one", "", std::string(255, 'x'), "four"}),
              TextArray("aBack"));
    struct Row {
        int32_t item;
        std::string text;
        int32_t ok;
    };
    for (const Row& row : {Row{1, "one", 1}, Row{4, "four", 1}, Row{0, "", 0}, Row{5, "", 0}}) {
        PutVariable("vItem", LongCell(row.item));
        EXPECT_EQ(row.text, Text("String List Item(20;vItem;r)")) << row.item;
        EXPECT_EQ(row.ok, OK()) << row.item;
    }

    std::vector<std::string> many(40000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = std::to_string(i + 1);
    PutTextArray("aMany", many);
    Line("Write String List(aMany;21;r)");
    EXPECT_EQ(1, OK());
    Line("Read String List(21;aBack;r)");
    const std::vector<std::string> back = TextArray("aBack");
    ASSERT_EQ(32000u, back.size());
    EXPECT_EQ("32000", back.back());
}

// Counts and lengths that pass the list's block end it at its last whole string.
TEST_F(ResourcesPicturesTest, CraftedStringListsAreReadInsideTheirBlock) {
    const int16_t file = MakeFile("crafted.rsrc", {});
    UseResFile(file);
    struct Row {
        int16_t id;
        Bytes bytes;
        std::vector<std::string> items;
    };
    const Row rows[] = {
        {1, {0x7F, 0xFF, 1, 'a'}, {"a"}},
        {2, {0, 3, 1, 'a', 200, 'b', 'c'}, {"a"}},
        {3, {0, 2, 1}, {}},
        {4, {0}, {}},
        {5, {}, {}},
        {6, {0xFF, 0xFF, 1, 'a'}, {}},
    };
    for (const Row& row : rows)
        AddRaw(Code("STR#"), row.id, row.bytes);
    PutVariable("r", LongCell(OpenByCommand("crafted.rsrc")));
    for (const Row& row : rows) {
        PutVariable("vId", LongCell(row.id));
        Line("Read String List(vId;aBack;r)");
        EXPECT_EQ(1, OK()) << row.id;
        EXPECT_EQ(row.items, TextArray("aBack")) << row.id;
        for (int32_t item = 1; item <= 3; ++item) {
            PutVariable("vItem", LongCell(item));
            const std::string expected =
                size_t(item) <= row.items.size() ? row.items[size_t(item) - 1] : "";
            EXPECT_EQ(expected, Text("String List Item(vId;vItem;r)")) << row.id << " " << item;
        }
    }
    // A string resource whose length byte passes it gives the bytes it has.
    AddRaw(Code("STR "), 7, {9, 'a', 'b'});
    EXPECT_EQ("ab", Text("Read String Resource(7;r)"));
}

// The frame follows the picture's size word, the trailer ends the value; under 16 bytes both
// are outside it and every property is 0.
TEST_F(ResourcesPicturesTest, PicturePropertiesStayInsideThePicture) {
    struct Row {
        Bytes value;
        std::vector<int32_t> properties;
    };
    // The size word and the frame (top 5, left 10, bottom 25, right 50) as a picture has them,
    // big-endian; the trailer in the host's order.
    Bytes whole = {0, 16, 0, 5, 0, 10, 0, 25, 0, 50};
    for (int16_t word : {int16_t(-3), int16_t(7), int16_t(2)})
        whole.insert(whole.end(), reinterpret_cast<uint8_t*>(&word),
                     reinterpret_cast<uint8_t*>(&word) + 2);
    const Row rows[] = {
        {whole, {40, 20, -3, 7, 2}},
        {Bytes(whole.begin(), whole.begin() + 10), {0, 0, 0, 0, 0}},
        {Bytes(15, 0xEE), {0, 0, 0, 0, 0}},
        {{}, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        PutVariable("vPicture", HandleCell(K::kPicture, row.value));
        for (const char* name : {"vW", "vH", "vV", "vHo", "vM"})
            PutVariable(name, LongCell(99));
        Line("Picture Properties(vPicture;vW;vH;vV;vHo;vM)");
        std::vector<int32_t> got;
        for (const char* name : {"vW", "vH", "vV", "vHo", "vM"})
            got.push_back(LongVariable(name));
        EXPECT_EQ(row.properties, got) << row.value.size();
        EXPECT_EQ(int32_t(row.value.size()), Long("Picture Size(vPicture)"));
    }
}

TEST_F(ResourcesPicturesTest, DeletingRenamingAndAttributes) {
    ASSERT_GT(CreateByCommand("info.rsrc"), 0);
    Line("Write Text Resource(1;\"x\";r)");
    Line("Rename Resource(\"TEXT\";1;\"named\";r)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ("named", Text("Resource Name(\"TEXT\";1;r)"));
    EXPECT_EQ(1, OK());
    Line("Set Resource Attributes(\"TEXT\";1;32;r)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ(32, Long("Resource Attributes(\"TEXT\";1;r)") & 32);
    Line("Rename Resource(\"TEX\";1;\"other\";r)");
    EXPECT_EQ(0, OK());
    Line("Rename Resource(\"TEXT\";2;\"other\";r)");
    EXPECT_EQ(0, OK());
    Line("Delete Resource(\"TEXT\";40000;r)");
    EXPECT_EQ(0, OK());
    EXPECT_EQ("x", Text("Read Text Resource(1;r)"));
    Line("Delete Resource(\"TEXT\";1;r)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ("", Text("Read Text Resource(1;r)"));
    EXPECT_EQ(0, OK());
    EXPECT_TRUE(fDialogs.alerts.empty());
}

// A map opened for reading only cannot be written: renaming and attributes answer the failure.
TEST_F(ResourcesPicturesTest, AFailedWriteIsAnsweredAsOne) {
    const int16_t made = MakeFile("locked.rsrc", {{Code("TEXT"), 1}});
    CloseResFile(made);
    fOwnFiles.clear();
    FSSpec spec = Spec("locked.rsrc");
    const int16_t readOnly = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(-1, readOnly);
    fOwnFiles.push_back(readOnly);
    UseResFile(fStartFile);
    ASSERT_EQ(readOnly, OpenByCommand("locked.rsrc"));
    PutVariable("r", LongCell(readOnly));
    for (const char* line :
         {"Rename Resource(\"TEXT\";1;\"new\";r)", "Set Resource Attributes(\"TEXT\";1;32;r)",
          "Write Text Resource(1;\"new\";r)"}) {
        fDialogs.alerts.clear();
        Line(line);
        EXPECT_EQ(0, OK()) << line;
        ASSERT_EQ(1u, fDialogs.alerts.size()) << line;
        EXPECT_EQ(kWriteResourceAlert, fDialogs.alerts.front().item) << line;
        EXPECT_NE(noErr, fDialogs.alerts.front().err) << line;
    }
}

} // namespace

namespace {

// The pixel (v, h) of a 32-bit world (a native word 0x00RRGGBB) as 0xRRGGBB.
uint32_t PixelAt(GWorldPtr world, int v, int h) {
    PixMapHandle map = GetGWorldPixMap(world);
    const auto* row = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(map)) +
                      ptrdiff_t(v) * GetPixRowBytes(map) + ptrdiff_t(h) * 4;
    uint32_t pixel = 0;
    std::memcpy(&pixel, row, 4);
    return pixel & 0xFFFFFF;
}

// The icon drawn into a picture draws its pixels through its mask: the corners stay white, the
// frame is black, the square red.
TEST_F(ResourcesPicturesTest, AColourIconIsDrawnIntoAPicture) {
    const int16_t file = MakeFile("icons.rsrc", {});
    UseResFile(file);
    AddRaw(Code("cicn"), 128, kzicon::IconImage());
    PutVariable("r", LongCell(OpenByCommand("icons.rsrc")));
    PutVariable("vPicture", HandleCell(K::kPicture, {}));
    Line("Picture From Icon(128;vPicture;r)");
    EXPECT_EQ(1, OK());
    const Bytes value = HandleOf("vPicture", K::kPicture);
    ASSERT_GT(value.size(), 16u);
    EXPECT_EQ(Bytes(6, 0), Bytes(value.end() - 6, value.end()));
    for (const char* name : {"vW", "vH"})
        PutVariable(name, LongCell(0));
    Line("Picture Properties(vPicture;vW;vH)");
    EXPECT_EQ(16, LongVariable("vW"));
    EXPECT_EQ(16, LongVariable("vH"));

    const Rect bounds = {0, 0, 16, 16};
    GWorldPtr world = nullptr;
    ASSERT_EQ(noErr, NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0));
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    Handle picture = kztest::NewHandleWith(Bytes(value.begin(), value.end() - 6));
    DrawPicture(reinterpret_cast<PicHandle>(picture), &bounds);
    SetGWorld(port, device);
    EXPECT_EQ(0xFFFFFFu, PixelAt(world, 0, 0));
    EXPECT_EQ(0x000000u, PixelAt(world, 0, 5));
    EXPECT_EQ(0xFF0000u, PixelAt(world, 4, 4));
    DisposeHandle(picture);
    DisposeGWorld(world);
}

// An icon whose parts pass its resource draws nothing: OK 0, no alert, the picture as it was.
TEST_F(ResourcesPicturesTest, ACutColourIconDrawsNothing) {
    const Bytes whole = kzicon::IconImage();
    const int16_t file = MakeFile("cut.rsrc", {});
    UseResFile(file);
    const size_t cuts[] = {
        0, 10, 82, 100, whole.size() - 140, whole.size() - 100, whole.size() - 1};
    int16_t id = 1;
    for (size_t cut : cuts)
        AddRaw(Code("cicn"), id++, Bytes(whole.begin(), whole.begin() + long(cut)));
    PutVariable("r", LongCell(OpenByCommand("cut.rsrc")));
    for (int16_t i = 1; i < id; ++i) {
        PutVariable("vPicture", HandleCell(K::kPicture, {1, 2, 3}));
        PutVariable("vId", LongCell(i));
        Line("Picture From Icon(vId;vPicture;r)");
        EXPECT_EQ(0, OK()) << cuts[i - 1];
        EXPECT_EQ((Bytes{1, 2, 3}), HandleOf("vPicture", K::kPicture)) << cuts[i - 1];
    }
    EXPECT_TRUE(fDialogs.alerts.empty());
}

} // namespace

namespace {

// 538 reads string list 8 of the chain as it stands: the language's words.
TEST_F(ResourcesPicturesTest, ALanguageWordComesFromStringListEight) {
    struct Row {
        int32_t item;
        const char* word;
        int32_t ok;
    };
    for (const Row& row : {Row{1, "Field Sum", 1}, Row{0, "", 0}, Row{32000, "", 0}}) {
        PutVariable("vItem", LongCell(row.item));
        EXPECT_EQ(row.word, Text("Language Word(vItem)")) << row.item;
        EXPECT_EQ(row.ok, OK()) << row.item;
    }
}

} // namespace
