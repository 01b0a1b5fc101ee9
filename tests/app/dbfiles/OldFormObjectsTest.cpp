/*
 * Builds old-form object streams byte by byte and checks how the walker answers them: whether a
 * stream is well formed, and which variables it reports on the way. Small builders each return the
 * bytes of one piece, and Cat joins a header, objects and end marks into a stream. The Record
 * callback gathers the visits in a vector passed through the context pointer. A table of streams
 * checks the rules one at a time; the later tests cut a valid stream at each length, walk one
 * through a Handle, and feed in seeded random bytes.
 */
#include "dbfiles/OldFormObjects.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <random>
#include <string>
#include <vector>

#include "Bytes.h"

using kztest::Bytes;
using kztest::Hex;

namespace {

struct Visit {
    // The variable's kind, not the object's: a kind 9 object built with variable kind 4 is
    // recorded as 4.
    int16_t kind;
    std::string name;
};

int16_t Record(int16_t kind, const unsigned char* name, int32_t, void* context, void*) {
    // The context must point to a vector of Visit, as the cast is unchecked. The name is a Pascal
    // string, its length in byte 0 and its text from byte 1, with no terminator to rely on.
    static_cast<std::vector<Visit>*>(context)->push_back(
        {kind, std::string(reinterpret_cast<const char*>(name) + 1, name[0])});
    return 0;
}

// A header of one or more groups.
Bytes Header(int16_t groups) {
    // The count is stored high byte first. It is made unsigned before the shift, so -1 becomes FF
    // FF and can serve as a malformed count.
    return {kOldFormMark, 0, uint8_t(uint16_t(groups) >> 8), uint8_t(groups)};
}

// Needs n of at least 1, since the kind is written to byte 0.
Bytes Zeros(size_t n, uint8_t kind) {
    Bytes b(n, 0);
    b[0] = kind;
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Two zero bytes close a group, whether at the top level or nested.
const Bytes kEnd = {0, 0};

// A named variable object (kind 9): name at 10, variable kind at 36, an empty padded string
// at 44, a tail of 0.
Bytes Named(const std::string& name, int16_t variableKind) {
    // The name's text runs from 11 and the variable kind sits at 36, so a name may have at most 25
    // characters before it is overwritten. The whole object is 48 bytes.
    Bytes b(44, 0);
    b[0] = 9;
    b[10] = uint8_t(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        b[11 + i] = uint8_t(name[i]);
    b[36] = uint8_t(uint16_t(variableKind) >> 8);
    b[37] = uint8_t(variableKind);
    Bytes tail = {0, 0, 0, 0}; // empty padded string (2 bytes), tail word 0
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

struct Case {
    const char* what;
    Bytes stream;
    bool wellFormed;
    // Names in the order of the visits, so the comparison checks the order of the walk too.
    std::vector<std::string> visited;
};

class OldFormObjectsTest : public testing::TestWithParam<Case> {};

TEST_P(OldFormObjectsTest, WalksAsLaidOut) {
    const Case& c = GetParam();
    std::vector<Visit> visits;
    EXPECT_EQ(WalkOldFormObjectBytes(c.stream.data(), int32_t(c.stream.size()), 7, Record, &visits,
                                     nullptr),
              c.wellFormed)
        << c.what;
    std::vector<std::string> names;
    for (const Visit& v : visits)
        names.push_back(v.name);
    // Compared for malformed streams as well; those in the table expect an empty list.
    EXPECT_EQ(names, c.visited) << c.what;
}

Bytes KindTen(int32_t length) {
    Bytes b(14, 0);
    b[0] = 10;
    b[10] = uint8_t(uint32_t(length) >> 24);
    b[11] = uint8_t(uint32_t(length) >> 16);
    b[12] = uint8_t(uint32_t(length) >> 8);
    b[13] = uint8_t(length);
    // The data is padded to an even size: length 3 gives 14 + 4 bytes. A negative length is
    // written as it is but adds no data, so -1 gives just the 14 bytes.
    b.resize(14 + ((std::max(length, 0) + 1) & ~1), 0);
    return b;
}

// Each level puts a ten-byte kind 18 object in front and an end mark behind, 12 bytes more per
// level, working from the inside out. Depth 0 returns inner unchanged.
Bytes Nested(int depth, const Bytes& inner) {
    Bytes b = inner;
    for (int i = 0; i < depth; ++i)
        b = Cat({Zeros(10, 18), b, kEnd});
    return b;
}

Bytes Unnamed(int16_t variableKind) {
    Bytes b(30, 0);
    b[0] = 1;
    b[28] = uint8_t(uint16_t(variableKind) >> 8);
    b[29] = uint8_t(variableKind);
    // padded string "ab" (4 bytes: length, a, b, pad), tail -2 skipped, then a 70-byte block
    // and an empty padded string.
    Bytes s = {2, 'a', 'b', 0, 0xFF, 0xFE, 0, 0, 0, 1};
    b.insert(b.end(), s.begin(), s.end());
    // The last two bytes of s already belong to the 70-byte block, hence the -2: 30 + 10 - 2 + 70
    // = 108, and the empty string brings the object to 110 bytes.
    b.resize(b.size() - 2 + 70, 0);
    Bytes end = {0, 0};
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

// Several cases come in pairs around a limit. Nesting exactly at the limit passes and one level
// more fails. Variable kind 0 is well formed but not visited, while kind 4 is. The group count
// must match exactly, so a missing group and spare bytes both fail. The kind 10 length of
// 0x7FFFFFFF is the largest 32-bit value, so adding a position to it in 32 bits would overflow. In
// the last case the stream stops right after a name length of 40.
INSTANTIATE_TEST_SUITE_P(
    Streams, OldFormObjectsTest,
    testing::Values(
        Case{"lone end", Cat({Header(1), kEnd}), true, {}},
        Case{"spare bytes", Cat({Header(1), kEnd, Bytes{0, 0}}), false, {}},
        Case{"wrong mark", Cat({Bytes{12, 0, 0, 1}, kEnd}), false, {}},
        Case{"no groups", Cat({Header(0), kEnd}), false, {}},
        Case{"negative groups", Cat({Header(-1), kEnd}), false, {}},
        Case{"kind 9 of variable kind 0", Cat({Header(1), Named("Zero", 0), kEnd}), true, {}},
        Case{"kind 9 visited", Cat({Header(1), Named("Total", 4), kEnd}), true, {"Total"}},
        Case{"kind 1 visited as unnamed", Cat({Header(1), Unnamed(3), kEnd}), true, {" ..."}},
        Case{"kind 10 of length 3", Cat({Header(1), KindTen(3), kEnd}), true, {}},
        Case{"kind 10 negative", Cat({Header(1), KindTen(-1), kEnd}), false, {}},
        Case{"kind 10 past the end",
             Cat({Header(1), Bytes{10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}}),
             false,
             {}},
        Case{"fixed kinds",
             Cat({Header(1), Zeros(36, 2), Zeros(36, 6), Zeros(50, 11), Zeros(40, 19), kEnd}),
             true,
             {}},
        Case{"malformed kind 7", Cat({Header(1), Zeros(36, 7), kEnd}), false, {}},
        Case{"malformed kind above 20", Cat({Header(1), Zeros(36, 21), kEnd}), false, {}},
        Case{"kind 5 negative length",
             Cat({Header(1), Hex("05 00000000 00000000 00000000 00000000 00000000 000000 FFFF"),
                  kEnd}),
             false,
             {}},
        Case{"group in a group, depth first",
             Cat({Header(1), Named("A", 1), Nested(2, Named("B", 1)), Named("C", 1), kEnd}),
             true,
             {"A", "B", "C"}},
        Case{"malformed kind in the inner group",
             Cat({Header(1), Nested(2, Zeros(36, 8)), kEnd}),
             false,
             {}},
        Case{"nesting at the limit",
             Cat({Header(1), Nested(kOldFormNestingLimit, Bytes{}), kEnd}),
             true,
             {}},
        Case{"nesting past the limit",
             Cat({Header(1), Nested(kOldFormNestingLimit + 1, Bytes{}), kEnd}),
             false,
             {}},
        Case{"two groups", Cat({Header(2), kEnd, Named("X", 2), kEnd}), true, {"X"}},
        Case{"second group missing", Cat({Header(2), kEnd}), false, {}},
        Case{
            "name past the end", Bytes{13, 0, 0, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}, false, {}}));

// Cut at every length, the walk never reads outside and a cut stream is never well formed.
TEST(OldFormObjectsCutTest, EveryPrefixFails) {
    const Bytes whole = Cat({Header(1), Named("A", 1), Nested(3, Unnamed(2)), KindTen(5), kEnd});
    // The whole stream must pass first; if it were malformed, the failures of its prefixes would
    // prove nothing. The walk also runs without a callback here.
    ASSERT_TRUE(
        WalkOldFormObjectBytes(whole.data(), int32_t(whole.size()), 0, nullptr, nullptr, nullptr));
    for (size_t n = 0; n < whole.size(); ++n) {
        // Each prefix gets a vector of its own size, starting with the empty one, so that a memory
        // checker can notice a read past the cut.
        Bytes cut(whole.begin(), whole.begin() + long(n));
        EXPECT_FALSE(
            WalkOldFormObjectBytes(cut.data(), int32_t(cut.size()), 0, nullptr, nullptr, nullptr))
            << n;
    }
}

TEST(OldFormObjectsHandleTest, WalksAHandle) {
    const Bytes b = Cat({Header(1), Named("Total", 4), kEnd});
    Handle h = kztest::NewHandleWith(b);
    std::vector<Visit> visits;
    EXPECT_TRUE(WalkOldFormObjects(h, 0, Record, &visits, nullptr));
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].kind, 4);
    DisposeHandle(h);
    // A null handle answers false instead of being dereferenced.
    EXPECT_FALSE(WalkOldFormObjects(nullptr, 0, Record, &visits, nullptr));
}

} // namespace

namespace {

// Seeded random streams (a valid one mutated, and plain noise behind a valid header): every
// walk ends in an answer without reading outside the stream.
TEST(OldFormObjectsFuzzTest, RandomStreamsEndInAnAnswer) {
    // A fixed seed makes mt19937 give the same numbers on each run, so a failing stream can be
    // produced again.
    std::mt19937 random(415);
    const Bytes base = Cat(
        {Header(2), Named("A", 1), Nested(4, Unnamed(2)), KindTen(9), kEnd, Zeros(36, 3), kEnd});
    for (int run = 0; run < 2000; ++run) {
        Bytes b = base;
        if (run % 2 == 0) {
            // Even runs overwrite up to four bytes, as positions may repeat, then cut the stream
            // to a length from 0 to its full size.
            for (int k = 0; k < 4; ++k)
                b[random() % b.size()] = uint8_t(random());
            b.resize(random() % (b.size() + 1));
        } else {
            // Odd runs keep the four header bytes of base and fill the rest, up to 199 bytes, with
            // values from 0 to 23. That range spans the known kinds and a few above 20, so the
            // walker gets further than with arbitrary bytes.
            b.resize(4 + random() % 200);
            for (size_t i = 4; i < b.size(); ++i)
                b[i] = uint8_t(random() % 24);
        }
        // The answer itself is not checked, as a random stream may be either; the test fails only
        // if a walk crashes, hangs or trips a memory checker.
        std::vector<Visit> visits;
        (void)WalkOldFormObjectBytes(b.data(), int32_t(b.size()), 0, Record, &visits, nullptr);
    }
}

} // namespace
