// Chunk streams: hand-written goldens in both byte orders, the writer's patched sizes, the
// edge cases as rows, and truncated and crafted streams.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "dbfiles/IffStreams.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// A FORM 'LAYO' holding a 4-character string chunk, an odd chunk with its pad, a nested FORM
// 'OBJ ' with a words chunk, a LIST 'OBJ ' with a PROP and a member FORM, and a CAT holding a
// FORM. Written byte by byte from the layout.
const char* const kGoldenBigEndian = R"(
46 4F 52 4D 00 00 00 8A 4C 41 59 4F    # FORM 138 'LAYO'
  4E 41 4D 45 00 00 00 06              # 'NAME' 6
    04 41 42 43 44 00                  #   "ABCD" and its pad: 6 bytes
  4F 44 44 20 00 00 00 03 01 02 03 00  # 'ODD ' 3, data, pad
  46 4F 52 4D 00 00 00 0E 4F 42 4A 20  # FORM 14 'OBJ '
    57 52 44 53 00 00 00 02 12 34      #   'WRDS' 2: the word 0x1234
  4C 49 53 54 00 00 00 36 4F 42 4A 20  # LIST 54 'OBJ '
    50 52 4F 50 00 00 00 12 4F 42 4A 20 #  PROP 18 'OBJ '
      4E 41 4D 45 00 00 00 06          #     'NAME' 6
        05 54 49 54 4C 45              #       "TITLE": 6 bytes
    46 4F 52 4D 00 00 00 10 4F 42 4A 20 #  FORM 16 'OBJ '
      4C 4F 4E 47 00 00 00 04 01 02 03 04 #   'LONG' 4: 0x01020304
  43 41 54 20 00 00 00 10 4F 42 4A 20  # CAT 16 'OBJ '
    46 4F 52 4D 00 00 00 04 45 4D 50 54 #  FORM 4 'EMPT'
)";

// The same stream written on a machine of the other order: every header, subtype, word and
// long reversed; the strings and plain bytes as they were.
const char* const kGoldenOtherOrder = R"(
4D 52 4F 46 8A 00 00 00 4F 59 41 4C
  45 4D 41 4E 06 00 00 00
    04 41 42 43 44 00
  20 44 44 4F 03 00 00 00 01 02 03 00
  4D 52 4F 46 0E 00 00 00 20 4A 42 4F
    53 44 52 57 02 00 00 00 34 12
  54 53 49 4C 36 00 00 00 20 4A 42 4F
    50 4F 52 50 12 00 00 00 20 4A 42 4F
      45 4D 41 4E 06 00 00 00
        05 54 49 54 4C 45
    4D 52 4F 46 10 00 00 00 20 4A 42 4F
      47 4E 4F 4C 04 00 00 00 04 03 02 01
  20 54 41 43 10 00 00 00 20 4A 42 4F
    4D 52 4F 46 04 00 00 00 54 50 4D 45
)";

constexpr int32_t Id(const char (&s)[5]) {
    return int32_t(uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
                   uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3])));
}

std::string IdText(int32_t id) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(uint32_t(id) >> (24 - 8 * i));
    return s;
}

// What a reader saw, as one line per event.
struct Trace {
    std::vector<std::string> lines;
    int32_t stopAtDepth = -1; // a form handler at this depth answers kIffStopped
};

Trace& TraceOf(IffContext* c) {
    return *static_cast<Trace*>(c->client);
}

int32_t ReadForm(IffContext* c);
int32_t ReadList(IffContext* c);
int32_t ReadCat(IffContext* c);
int32_t ReadProp(IffContext* c);

const IffClientFrame kFrame{ReadList, ReadProp, ReadForm, ReadCat};

// The plain chunks of a group: 'NAME' strings, 'WRDS' words, 'LONG' longs, others as bytes.
int32_t ReadPlainChunk(IffContext* c, int32_t id) {
    Trace& t = TraceOf(c);
    if (id == Id("NAME")) {
        Str255 s;
        const int32_t err = IffReadPString(c, s);
        if (err != kIffOk) return err;
        t.lines.push_back("name " + std::string(reinterpret_cast<char*>(s + 1), s[0]) + " used " +
                          std::to_string(c->bytesSoFar));
    } else if (id == Id("WRDS")) {
        uint8_t w[2];
        const int32_t err = IffReadChunkWords(c, w, 2);
        if (err != kIffOk) return err;
        t.lines.push_back("word " + kztest::ToHex(w, 2));
    } else if (id == Id("LONG")) {
        uint8_t l[4];
        const int32_t err = IffReadChunkLongs(c, l, 4);
        if (err != kIffOk) return err;
        t.lines.push_back("long " + kztest::ToHex(l, 4));
    } else {
        std::vector<uint8_t> b(size_t(c->chunkSize));
        const int32_t err = IffReadChunkBytes(c, b.data(), c->chunkSize);
        if (err != kIffOk) return err;
        t.lines.push_back("chunk " + IdText(id) + " " + kztest::ToHex(b.data(), b.size()));
    }
    return kIffOk;
}

// The members of the group c is on, through a child reader.
int32_t ReadMembers(IffContext* c) {
    IffContext child;
    int32_t err = IffOpenGroupReader(c, &child);
    if (err != kIffOk) return err;
    int32_t id = 0;
    while ((id = IffReadGroupChunk(&child)) >= 0) {
        if (id == 0) continue; // a nested group its handler read
        err = ReadPlainChunk(&child, id);
        if (err != kIffOk) break;
    }
    IffCloseGroupReader(&child);
    if (err != kIffOk) return err;
    return id == kIffEndOfGroup ? kIffOk : id;
}

int32_t ReadForm(IffContext* c) {
    Trace& t = TraceOf(c);
    t.lines.push_back("form " + IdText(c->subtype) + " depth " + std::to_string(c->depth));
    if (t.stopAtDepth == c->depth) return kIffStopped;
    return ReadMembers(c);
}

int32_t ReadProp(IffContext* c) {
    TraceOf(c).lines.push_back("prop " + IdText(c->subtype));
    return ReadMembers(c);
}

int32_t ReadList(IffContext* c) {
    TraceOf(c).lines.push_back("list " + IdText(c->subtype));
    return IffReadListOrCat(c, &kFrame);
}

int32_t ReadCat(IffContext* c) {
    TraceOf(c).lines.push_back("cat " + IdText(c->subtype));
    return IffReadListOrCat(c, &kFrame);
}

// Reads bytes as a whole stream: the result and what the handlers saw.
struct ReadOutcome {
    int32_t result = 0;
    std::vector<std::string> lines;
};

ReadOutcome ReadBytes(const Bytes& bytes, int32_t stopAtDepth = -1) {
    ReadOutcome out;
    Handle h = kztest::NewHandleWith(bytes);
    if (!h) {
        ADD_FAILURE() << "no handle";
        return out;
    }
    IffStream* s = IffOpenHandleStream(h, 0);
    Trace trace;
    trace.stopAtDepth = stopAtDepth;
    out.result = IffReadStream(s, &kFrame, &trace);
    IffCloseStream(s);
    EXPECT_EQ(kztest::HandleBytes(h), bytes) << "a reader changes nothing";
    DisposeHandle(h);
    out.lines = trace.lines;
    return out;
}

const std::vector<std::string> kGoldenLines = {
    "form LAYO depth 0", "name ABCD used 6",  "chunk ODD  01 02 03",
    "form OBJ  depth 1", "word 12 34",        "list OBJ ",
    "prop OBJ ",         "name TITLE used 6", "form OBJ  depth 2",
    "long 01 02 03 04",  "cat OBJ ",          "form EMPT depth 2",
};

class IffStreamsTest : public ::testing::Test {
protected:
    void SetUp() override { kzplat::ResetForTest(); }
    void TearDown() override { kzplat::ResetForTest(); }
};

TEST_F(IffStreamsTest, TheGoldenAndItsOtherOrderTwinReadAlike) {
    for (const char* golden : {kGoldenBigEndian, kGoldenOtherOrder}) {
        const Bytes bytes = Hex(golden);
        ASSERT_EQ(bytes.size(), 146u);
        const ReadOutcome out = ReadBytes(bytes);
        EXPECT_EQ(out.result, kIffOk);
        EXPECT_EQ(out.lines, kGoldenLines) << (golden == kGoldenBigEndian ? "big" : "other");
    }
}

// The writer with every size unknown: the pops patch them, and the pads go where they must.
TEST_F(IffStreamsTest, TheWriterPatchesEverySizeIntoTheGolden) {
    Handle h = NewHandle(0);
    ASSERT_NE(h, nullptr);
    IffStream* s = IffOpenHandleStream(h, 0);
    ASSERT_NE(s, nullptr);
    IffContext top, layo, obj, list, prop, member, cat, empty;
    const int32_t u = kIffUnknownSize;
    ASSERT_EQ(IffOpenWriter(s, &top, u), kIffOk);
    ASSERT_EQ(IffStartGroup(&top, kIffForm, u, Id("LAYO"), &layo), kIffOk);
    const uint8_t name4[] = {4, 'A', 'B', 'C', 'D', 0};
    EXPECT_EQ(IffWriteChunk(&layo, Id("NAME"), 6, name4), kIffOk);
    ASSERT_EQ(IffPushChunk(&layo, Id("ODD "), u), kIffOk);
    const uint8_t odd[] = {1, 2, 3};
    EXPECT_EQ(IffWriteChunkBytes(&layo, odd, 3), kIffOk);
    EXPECT_EQ(IffPopChunk(&layo), kIffOk);
    ASSERT_EQ(IffStartGroup(&layo, kIffForm, u, Id("OBJ "), &obj), kIffOk);
    const uint8_t word[] = {0x12, 0x34};
    EXPECT_EQ(IffWriteChunk(&obj, Id("WRDS"), 2, word), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&obj), kIffOk);
    ASSERT_EQ(IffStartGroup(&layo, kIffList, u, Id("OBJ "), &list), kIffOk);
    ASSERT_EQ(IffStartGroup(&list, kIffProp, u, Id("OBJ "), &prop), kIffOk);
    const uint8_t name5[] = {5, 'T', 'I', 'T', 'L', 'E'};
    EXPECT_EQ(IffWriteChunk(&prop, Id("NAME"), 6, name5), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&prop), kIffOk);
    ASSERT_EQ(IffStartGroup(&list, kIffForm, u, Id("OBJ "), &member), kIffOk);
    const uint8_t long4[] = {1, 2, 3, 4};
    EXPECT_EQ(IffWriteChunk(&member, Id("LONG"), 4, long4), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&member), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&list), kIffOk);
    // A known size: the child's bound is the group's end.
    ASSERT_EQ(IffStartGroup(&layo, kIffCat, 16, Id("OBJ "), &cat), kIffOk);
    EXPECT_EQ(cat.bound, cat.position + 12);
    ASSERT_EQ(IffStartGroup(&cat, kIffForm, 4, Id("EMPT"), &empty), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&empty), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&cat), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&layo), kIffOk);
    EXPECT_GT(GetHandleSize(h), 146) << "the growth slack is there until the close";
    EXPECT_EQ(IffCloseStream(s), kIffOk);
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(h)), kztest::ToHex(Hex(kGoldenBigEndian)));
    DisposeHandle(h);
}

// --- the edge cases ---

TEST_F(IffStreamsTest, ThreeBytesInAChunkOfUnknownSizeMakeTwelveWithThePad) {
    Handle h = NewHandle(0);
    IffStream* s = IffOpenHandleStream(h, 0);
    IffContext top, form;
    ASSERT_EQ(IffOpenWriter(s, &top, kIffUnknownSize), kIffOk);
    ASSERT_EQ(IffStartGroup(&top, kIffForm, kIffUnknownSize, Id("TEST"), &form), kIffOk);
    ASSERT_EQ(IffPushChunk(&form, Id("DATA"), kIffUnknownSize), kIffOk);
    EXPECT_EQ(IffWriteChunkBytes(&form, "xyz", 3), kIffOk);
    EXPECT_EQ(IffPopChunk(&form), kIffOk);
    EXPECT_EQ(form.position - 12, 12) << "header, 3 bytes and the pad";
    EXPECT_EQ(IffCloseGroupWriter(&form), kIffOk);
    IffCloseStream(s);
    EXPECT_EQ(kztest::HandleBytes(h),
              Hex("46 4F 52 4D 00 00 00 10 54 45 53 54  44 41 54 41 00 00 00 03 78 79 7A 00"));
    DisposeHandle(h);
}

struct MisuseRow {
    const char* name;
    int32_t (*run)(IffContext* top);
    int32_t expected;
};

int32_t PropAtTop(IffContext* top) {
    return IffPushChunk(top, kIffProp, 4);
}
int32_t SecondTopLevelChunk(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, kIffUnknownSize, Id("ONE "), &form);
    IffCloseGroupWriter(&form);
    return IffPushChunk(top, kIffForm, 4);
}
int32_t MoreThanTheDeclaredSize(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, kIffUnknownSize, Id("ONE "), &form);
    IffPushChunk(&form, Id("DATA"), 2);
    return IffWriteChunkBytes(&form, "abc", 3);
}
int32_t PopBeforeTheDeclaredSize(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, kIffUnknownSize, Id("ONE "), &form);
    IffPushChunk(&form, Id("DATA"), 4);
    IffWriteChunkBytes(&form, "abc", 3);
    return IffPopChunk(&form);
}
int32_t ANegativeId(IffContext* top) {
    return IffPushChunk(top, int32_t(0x8F4F524D), 4);
}
int32_t ANegativeSize(IffContext* top) {
    return IffPushChunk(top, kIffForm, -2);
}
int32_t TwoChunksOpen(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, kIffUnknownSize, Id("ONE "), &form);
    IffPushChunk(&form, Id("DATA"), 4);
    return IffPushChunk(&form, Id("MORE"), 4);
}
int32_t ClosingWithAChunkOpen(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, kIffUnknownSize, Id("ONE "), &form);
    IffPushChunk(&form, Id("DATA"), 4);
    return IffCloseGroupWriter(&form);
}
int32_t PastTheGroupsDeclaredEnd(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, 12, Id("ONE "), &form);
    return IffPushChunk(&form, Id("DATA"), 2); // 8 + 2 > the 8 left
}
int32_t AnUnknownSizeForWriteChunk(IffContext* top) {
    IffContext form;
    IffStartGroup(top, kIffForm, kIffUnknownSize, Id("ONE "), &form);
    return IffWriteChunk(&form, Id("DATA"), kIffUnknownSize, "ab");
}

const MisuseRow kMisuse[] = {
    {"PropAtTopLevel", PropAtTop, kIffMisuse},
    {"SecondTopLevelChunk", SecondTopLevelChunk, kIffMisuse},
    {"MoreThanTheDeclaredSize", MoreThanTheDeclaredSize, kIffMisuse},
    {"PopBeforeTheDeclaredSize", PopBeforeTheDeclaredSize, kIffMisuse},
    {"NegativeId", ANegativeId, kIffMisuse},
    {"NegativeSize", ANegativeSize, kIffMisuse},
    {"TwoChunksOpen", TwoChunksOpen, kIffMisuse},
    {"ClosingWithAChunkOpen", ClosingWithAChunkOpen, kIffMisuse},
    {"PastTheGroupsDeclaredEnd", PastTheGroupsDeclaredEnd, kIffMisuse},
    {"UnknownSizeForWriteChunk", AnUnknownSizeForWriteChunk, kIffMisuse},
};

class WriterMisuse : public IffStreamsTest, public ::testing::WithParamInterface<MisuseRow> {};

TEST_P(WriterMisuse, IsRefusedWithMinusSix) {
    Handle h = NewHandle(0);
    IffStream* s = IffOpenHandleStream(h, 0);
    IffContext top;
    ASSERT_EQ(IffOpenWriter(s, &top, kIffUnknownSize), kIffOk);
    EXPECT_EQ(GetParam().run(&top), GetParam().expected);
    IffCloseStream(s);
    DisposeHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Rows, WriterMisuse, ::testing::ValuesIn(kMisuse),
                         [](const ::testing::TestParamInfo<MisuseRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(IffStreamsTest, AnOddBoundIsRefused) {
    Handle h = NewHandle(0);
    IffStream* s = IffOpenHandleStream(h, 0);
    IffContext top;
    EXPECT_EQ(IffOpenWriter(s, &top, 11), kIffMisuse);
    EXPECT_EQ(IffOpenWriter(s, &top, 12), kIffOk);
    EXPECT_EQ(IffPushChunk(&top, kIffForm, 6), kIffMisuse) << "8 + 6 > 12";
    EXPECT_EQ(IffPushChunk(&top, kIffForm, kIffUnknownSize), kIffOk) << "the header fits";
    IffCloseStream(s);
    DisposeHandle(h);
}

// Streams the reader refuses, each with its code; none is read outside its bytes (the bytes
// lie in a handle of exactly their size, which the sanitizer tree watches).
struct CraftedRow {
    const char* name;
    const char* hex;
    int32_t expected;
};

const CraftedRow kCrafted[] = {
    {"FewerThanEightBytes", "46 4F 52 4D 00 00 00", kIffNotAStream},
    {"Empty", "", kIffNotAStream},
    {"NotAGroupAtTheTop", "44 41 54 41 00 00 00 00", kIffNotAStream},
    {"PropAtTheTop", "50 52 4F 50 00 00 00 04 41 42 43 44", kIffNotAStream},
    // The top-level size passes the stream.
    {"TopLevelPastTheStream", "46 4F 52 4D 00 00 00 40 54 45 53 54", kIffMalformed},
    {"TopLevelNegativeSize", "46 4F 52 4D FF FF FF FC 54 45 53 54", kIffMalformed},
    {"GroupWithoutRoomForItsSubtype", "46 4F 52 4D 00 00 00 02 54 45", kIffPastTheChunk},
    // A chunk that runs past its group.
    {"ChunkPastItsGroup",
     "46 4F 52 4D 00 00 00 10 54 45 53 54  44 41 54 41 00 00 00 08 01 02 03 04", kIffMalformed},
    // The odd last chunk without its pad: the group ends at an odd offset; alone, and with a
    // header after it outside the group.
    {"OddLastChunkWithoutItsPad", "46 4F 52 4D 00 00 00 0D 54 45 53 54 44 41 54 41 00 00 00 01 78",
     kIffMalformed},
    {"OddLastChunkWithoutItsPadThenAHeader",
     "46 4F 52 4D 00 00 00 0D 54 45 53 54 44 41 54 41 00 00 00 01 78"
     "  00 44 41 54 41 00 00 00 00",
     kIffMalformed},
    {"OddChunkWithoutItsPadInsideAGroup",
     "46 4F 52 4D 00 00 00 1A 54 45 53 54"
     "  46 4F 52 4D 00 00 00 0D 49 4E 4E 52 44 41 54 41 00 00 00 01 78  00",
     kIffMalformed},
    // A header with fewer than 8 bytes left in its group.
    {"ShortHeaderInTheGroup", "46 4F 52 4D 00 00 00 0A 54 45 53 54 44 41 54 41 00 00",
     kIffMalformed},
    // A chunk id that is negative.
    {"NegativeChunkId", "46 4F 52 4D 00 00 00 0C 54 45 53 54 C4 41 54 41 00 00 00 00",
     kIffMalformed},
    // PROP directly inside a FORM; after a FORM inside a LIST; inside a CAT.
    {"PropInAForm", "46 4F 52 4D 00 00 00 10 54 45 53 54  50 52 4F 50 00 00 00 04 54 45 53 54",
     kIffMalformed},
    {"PropAfterAFormInAList",
     "4C 49 53 54 00 00 00 1C 54 45 53 54  46 4F 52 4D 00 00 00 04 54 45 53 54"
     "  50 52 4F 50 00 00 00 04 54 45 53 54",
     kIffMalformed},
    {"PropInACat", "43 41 54 20 00 00 00 10 54 45 53 54  50 52 4F 50 00 00 00 04 54 45 53 54",
     kIffMalformed},
    // A plain chunk as a member of a LIST.
    {"PlainChunkInAList",
     "4C 49 53 54 00 00 00 10 54 45 53 54  44 41 54 41 00 00 00 04 01 02 03 04", kIffMalformed},
    // A group of odd size inside a FORM.
    {"OddNestedGroup",
     "46 4F 52 4D 00 00 00 12 54 45 53 54  46 4F 52 4D 00 00 00 05 54 45 53 54 00 00",
     kIffMalformed},
};

class CraftedStreams : public IffStreamsTest, public ::testing::WithParamInterface<CraftedRow> {};

TEST_P(CraftedStreams, AreRefusedWithTheirCode) {
    EXPECT_EQ(ReadBytes(Hex(GetParam().hex)).result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CraftedStreams, ::testing::ValuesIn(kCrafted),
                         [](const ::testing::TestParamInfo<CraftedRow>& info) {
                             return std::string(info.param.name);
                         });

// Every cut of the golden, in both orders: a code, never a crash or a read outside the bytes.
TEST_F(IffStreamsTest, EveryTruncationOfTheGoldensIsRefused) {
    for (const char* golden : {kGoldenBigEndian, kGoldenOtherOrder}) {
        const Bytes whole = Hex(golden);
        for (size_t n = 0; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + long(n));
            const int32_t result = ReadBytes(cut).result;
            EXPECT_TRUE(result == kIffNotAStream || result == kIffMalformed ||
                        result == kIffPastTheChunk || result == kIffMisuse)
                << n << " bytes: " << result;
        }
    }
}

// count FORMs, each the only member of the one before.
Bytes NestedForms(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        const uint32_t size = uint32_t(4 + 12 * (count - 1 - i));
        const uint8_t header[] = {'F',
                                  'O',
                                  'R',
                                  'M',
                                  uint8_t(size >> 24),
                                  uint8_t(size >> 16),
                                  uint8_t(size >> 8),
                                  uint8_t(size),
                                  'N',
                                  'E',
                                  'S',
                                  'T'};
        bytes.insert(bytes.end(), header, header + 12);
    }
    return bytes;
}

TEST_F(IffStreamsTest, NestingDeeperThanTheLimitIsMalformed) {
    struct Row {
        int forms;
        int32_t expected;
    } const rows[] = {{2, kIffOk},
                      {kIffMaxDepth, kIffOk},
                      {kIffMaxDepth + 1, kIffMalformed},
                      {300, kIffMalformed}};
    for (const Row& row : rows) {
        const ReadOutcome out = ReadBytes(NestedForms(row.forms));
        EXPECT_EQ(out.result, row.expected) << row.forms;
        if (row.expected == kIffOk) {
            EXPECT_EQ(out.lines.size(), size_t(row.forms)) << row.forms;
        }
    }
}

// A level whose last chunk is odd and has no pad: skipping the chunk with its pad passes the
// level's bound by one, and the next header read is -9 (not a header from beyond the bound).
TEST_F(IffStreamsTest, TheHeaderAfterAnOddLastChunkWithoutItsPadIsMalformed) {
    // A group of 21 bytes, a byte, then a whole header outside the group.
    const Bytes bytes = Hex("46 4F 52 4D 00 00 00 0D 54 45 53 54 44 41 54 41 00 00 00 01 78"
                            "  5A 44 41 54 41 00 00 00 00");
    Handle h = kztest::NewHandleWith(bytes);
    IffStream* s = IffOpenHandleStream(h, 0);
    IffContext level;
    ASSERT_EQ(IffOpenReader(s, &level, nullptr), kIffOk);
    level.bound = 21; // as a level that ends with the group
    ASSERT_EQ(IffReadChunkHeader(&level), kIffForm);
    EXPECT_EQ(IffReadChunkHeader(&level), kIffMalformed);
    EXPECT_EQ(IffReadChunkHeader(&level), kIffMalformed) << "and stays so";
    IffCloseStream(s);
    DisposeHandle(h);
}

TEST_F(IffStreamsTest, AHandlerThatStopsEndsTheReadingWithMinusTwo) {
    const ReadOutcome out = ReadBytes(Hex(kGoldenBigEndian), 1);
    EXPECT_EQ(out.result, kIffStopped);
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines.back(), "form OBJ  depth 1") << "nothing read after it";
}

// A handler that answers a chunk id makes the stream "not a stream".
TEST_F(IffStreamsTest, AHandlerAnsweringAnIdGivesMinusFour) {
    const IffClientFrame frame{nullptr, nullptr, [](IffContext*) { return Id("DATA"); }, nullptr};
    Handle h = kztest::NewHandleWith(Hex(kGoldenBigEndian));
    IffStream* s = IffOpenHandleStream(h, 0);
    EXPECT_EQ(IffReadStream(s, &frame), kIffNotAStream);
    IffCloseStream(s);
    DisposeHandle(h);
}

TEST_F(IffStreamsTest, AStringTakesAnEvenCountOfBytes) {
    struct Row {
        const char* hex;
        int32_t used;
        const char* text;
    } const rows[] = {
        {"04 41 42 43 44 00", 6, "ABCD"},
        {"05 41 42 43 44 45", 6, "ABCDE"},
        {"00 00", 2, ""},
        {"01 41", 2, "A"},
    };
    for (const Row& row : rows) {
        const Bytes data = Hex(row.hex);
        Bytes bytes = Hex("46 4F 52 4D 00 00 00 00 54 45 53 54 4E 41 4D 45 00 00 00 00");
        bytes[7] = uint8_t(12 + data.size());
        bytes[19] = uint8_t(data.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
        const ReadOutcome out = ReadBytes(bytes);
        EXPECT_EQ(out.result, kIffOk) << row.hex;
        ASSERT_EQ(out.lines.size(), 2u) << row.hex;
        EXPECT_EQ(out.lines[1],
                  std::string("name ") + row.text + " used " + std::to_string(row.used));
    }
}

TEST_F(IffStreamsTest, ReadsPastTheChunkAndSeeksAreBounded) {
    Handle h =
        kztest::NewHandleWith(Hex("46 4F 52 4D 00 00 00 0C 54 45 53 54 44 41 54 41 00 00 00 00"));
    IffStream* s = IffOpenHandleStream(h, 0);
    IffContext top;
    ASSERT_EQ(IffOpenReader(s, &top, nullptr), kIffOk);
    ASSERT_EQ(IffReadChunkHeader(&top), kIffForm);
    uint8_t buffer[16];
    EXPECT_EQ(IffReadChunkBytes(&top, buffer, 9), kIffPastTheChunk) << "8 left";
    EXPECT_EQ(IffReadChunkBytes(&top, buffer, -1), kIffMisuse);
    EXPECT_EQ(IffStreamSeek(s, 100, kIffSeekFromStart), -39);
    EXPECT_EQ(s->position, 20);
    EXPECT_EQ(IffStreamSeek(s, -100, kIffSeekFromPosition), -40);
    EXPECT_EQ(s->position, 0);
    EXPECT_EQ(IffStreamSeek(s, -4, kIffSeekFromEnd), kIffOk);
    EXPECT_EQ(s->position, 16);
    EXPECT_EQ(IffStreamRead(s, buffer, 16), 4);
    EXPECT_EQ(IffStreamRead(s, buffer, 16), 0);
    IffCloseStream(s);
    DisposeHandle(h);
}

// A stream inside a handle after other bytes: positions count from its start, and the close
// trims the handle to the start plus the stream.
TEST_F(IffStreamsTest, AStreamStartsWhereItIsToldAndTheCloseTrimsTheSlack) {
    Handle h = kztest::NewHandleWith(Hex("AA BB CC DD"));
    IffStream* s = IffOpenHandleStream(h, 4);
    ASSERT_NE(s, nullptr);
    IffContext top, form;
    ASSERT_EQ(IffOpenWriter(s, &top, kIffUnknownSize), kIffOk);
    ASSERT_EQ(IffStartGroup(&top, kIffForm, kIffUnknownSize, Id("TEST"), &form), kIffOk);
    EXPECT_EQ(GetHandleSize(h), 4 + 8 + kIffGrowthSlack);
    EXPECT_EQ(IffCloseGroupWriter(&form), kIffOk);
    IffCloseStream(s);
    EXPECT_EQ(kztest::HandleBytes(h), Hex("AA BB CC DD 46 4F 52 4D 00 00 00 04 54 45 53 54"));
    EXPECT_EQ(IffOpenHandleStream(h, 17), nullptr);
    EXPECT_EQ(IffOpenHandleStream(nullptr, 0), nullptr);
    DisposeHandle(h);
}

// A growth the memory manager refuses answers its code and leaves the stream, the context and
// the handle as they were; the same write succeeds once memory is back.
TEST_F(IffStreamsTest, AFailedGrowthLeavesTheStreamAsItWas) {
    Handle h = NewHandle(0);
    IffStream* s = IffOpenHandleStream(h, 0);
    IffContext top, form;
    ASSERT_EQ(IffOpenWriter(s, &top, kIffUnknownSize), kIffOk);
    ASSERT_EQ(IffStartGroup(&top, kIffForm, kIffUnknownSize, Id("TEST"), &form), kIffOk);
    ASSERT_EQ(IffPushChunk(&form, Id("DATA"), kIffUnknownSize), kIffOk);
    const IffStream streamBefore = *s;
    const IffContext contextBefore = form;
    const Bytes bytesBefore = kztest::HandleBytes(h);
    const std::vector<uint8_t> big(size_t(kIffGrowthSlack) * 4, 0x5A);
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 16);
    EXPECT_LT(IffWriteChunkBytes(&form, big.data(), int32_t(big.size())), 0);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(s->position, streamBefore.position);
    EXPECT_EQ(s->size, streamBefore.size);
    EXPECT_EQ(s->capacity, streamBefore.capacity);
    EXPECT_EQ(form.position, contextBefore.position);
    EXPECT_EQ(form.bytesSoFar, contextBefore.bytesSoFar);
    EXPECT_EQ(kztest::HandleBytes(h), bytesBefore);
    EXPECT_EQ(IffWriteChunkBytes(&form, big.data(), int32_t(big.size())), kIffOk);
    EXPECT_EQ(IffPopChunk(&form), kIffOk);
    EXPECT_EQ(IffCloseGroupWriter(&form), kIffOk);
    IffCloseStream(s);
    EXPECT_EQ(GetHandleSize(h), Size(12 + 8 + big.size()));
    DisposeHandle(h);
}

} // namespace
