// Damaged streams: both byte orders of a written form, cut short, with bits flipped and with
// sizes and counts replaced by crafted values, read with fixed seeds. Every read ends in a code
// of the chunk layer or -36 (through the runtime reader too), gives back every block it took, and
// never asks for memory by a crafted size (which would end in the memory manager's error instead).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>

#include "ApplicationResources.h"
#include "LayoutTestSupport.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/RuntimeFormReader.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/ShellState.h"
#include "shell/windows/PaletteColors.h"
#include "storage/StorageErrors.h"

namespace {

using kztest::Bytes;
using kztest::Chunk;
using kztest::Hex;

// A form with every kind of object chunk, in both byte orders (the little-endian one by hand).
Bytes BigEndianForm() {
    // FILD and VAR bodies open with these same 19 bytes, so the shared prefix is kept once here
    // and joined to each tail as text before Hex converts it.
    const char* common = "00 00 00 00 00 0A 00 0A 00 01 00 00 00 00 00 00  00 00";
    // Chunk order carries meaning: Thm# stands right after RECT, and the test looks for its themes
    // on the rectangle, while the OBJG group with the two members follows the GRUP they belong to.
    // The values 7 in Vers and 5, 6 in Thm# are checked by BothFormsReadWhole, so change them
    // together.
    return kztest::Layout({
        Chunk("Vers", Hex("00 03 00 00 00 07")),
        Chunk("FLAG", Hex("01 00 00 00 40 00 01 00 02 00 03 00 04 00 05 00 06 01 00 00 01 52"
                          " 00 00 00 00 00 00 00 00 00 00 00 08 00 00 00 01 00 00 00 02 00")),
        Chunk("DRAW", Hex("11 11 11 11 11 11 11 11 22 22 22 22 22 22 22 22 00 01 00 01"
                          " 00 FF 00 00 00 00 FF 00 01 01 00 00")),
        Chunk("RECT", Hex("00 01 00 02 00 03 00 04 02 72 31 00 00 00 02 00 01 05 01 00 00 00")),
        Chunk("Thm#", Hex("00 00 00 02 00 00 00 05 00 00 00 06")),
        Chunk("TEXT", Hex("00 00 00 00 00 0A 00 0A  AA AA AA AA AA AA AA AA  01  00 00 00 03"
                          " 41 42 43  01 74  00  00 00 00 00  00 FF FF FF")),
        Chunk("PICT", Hex("00 00 00 00 00 0A 00 0A  00 00 00 0C  00 0C 00 00 00 00 00 0A 00 14"
                          " 11 01  01 70 01 00 02")),
        Chunk("SPIC", Hex("00 03 00 03 00 04 00 04 00 07 03 6C 69 62 02 73 70 00 00 00")),
        Chunk("MULT", Hex("00 00 00 00 00 32 00 32 02 6D 75 00 00 00 00 00 00 02 00 FF FE"
                          " 01 4C 01 44 00 01 00 00 0C 0E 01 00 00")),
        Chunk("GRUP", Hex("00 00 00 00 00 64 00 64 01 67 00 00 00 00 00 00 00 00")),
        kztest::Group("OBJG", {Chunk("OVAL", Hex("00 01 00 01 00 05 00 05")),
                               Chunk("GRID", Hex("00 01 00 01 00 05 00 05 00 00 00 00 00 00"
                                                 " 00 00 00 03 00 04"))}),
        Chunk("SATT", Hex("01 2C 01 00 FF FF 00 00 FF FF 01 00 40 00 A0 00 00 00 00 00 00 00"
                          " 04 00 07 EA 00 0C 00 1C 00 00 00 00 01 00 02 64 76 02 26 39 00 02")),
        Chunk("FILD", Hex(std::string(common) + " 00 03 00 01 00 06 00 00 00 00 00 00 01 66"
                                                " 00 98 01 FA 03 00 01 00 00 00 00 00 11 22 33"
                                                " 44 00 00 00 00 00 08 00 98 01 FA 00 00 00 01")),
        Chunk("VAR ", Hex(std::string(common) + " 08 05 76 4E 61 6D 65 00 00  00 00 00 13"
                                                " 00 00 00 10 01 00 04 00 00 00 0A 0B 0C 0D"
                                                " 00 00 00 00 00 00 01 76")),
        Chunk("DfSt", Hex("53 54 52 23 00 02 01 61 02 62 63")),
        Chunk("PAGE", Hex("00 00")),
    });
}

// Byte-reverses the framing (ids, sizes, subtypes) of a stream and the numbers of the chunks
// this test's form holds, field by field as the layouts give their units.
Bytes LittleEndianForm() {
    // Only multi-byte numbers are swapped. The four leading shorts turn 00 0A into 0A 00, but the
    // 00 01 after them is the same as in the big-endian prefix because those are single bytes.
    const char* common = "00 00 00 00 0A 00 0A 00 00 01 00 00 00 00 00 00  00 00";
    auto C = [](const char* tag, const Bytes& body) { return Chunk(tag, body, true); };
    // Six objects are held here: RECT, PICT, GRUP, OVAL, FILD and VAR. In DfSt the type code is
    // reversed like a four-byte number (53 54 52 23 becomes 23 52 54 53) and the count 00 02
    // becomes 02 00, while the length-prefixed strings stay as they are. VAR also ends eight bytes
    // sooner than its big-endian counterpart, and both lengths must read with result 0.
    return kztest::Group(
        "LAYO",
        {
            C("PAG#", Hex("00 00")),
            C("Vers", Hex("03 00 07 00 00 00")),
            C("FLAG", Hex("01 40 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 01 00 00 01 52"
                          " 00  00 00 00 00  00 00  00  08 00 00 00  01 00 00 00 02 00 00 00  00")),
            C("DRAW", Hex("11 11 11 11 11 11 11 11 22 22 22 22 22 22 22 22 01 00 01 00"
                          " 00 00 FF 00 00 FF 00 00 01 01 00 00")),
            C("RECT", Hex("01 00 02 00 03 00 04 00 02 72 31 02 00 00 00 01 00 05 01 00 00 00")),
            C("Thm#", Hex("02 00 00 00 05 00 00 00 06 00 00 00")),
            C("PICT", Hex("00 00 00 00 0A 00 0A 00  0C 00 00 00  0C 00 00 00 00 00 0A 00 14 00"
                          " 11 01  01 70 01 00 02")),
            C("GRUP", Hex("00 00 00 00 64 00 64 00 01 67 00 00 00 00 00 00 00 00")),
            kztest::Group("OBJG", {C("OVAL", Hex("01 00 01 00 05 00 05 00"))}, true),
            C("FILD", Hex(std::string(common) + " 03 00 01 00 00 06 00 00 00 00 00 00 01 66"
                                                " FA 01 98 00 03 00 01 00 00 00 00 00 44 33 22"
                                                " 11 00 00 08 00 00 00 FA 01 98 00 01 00 00 00")),
            C("VAR ", Hex(std::string(common) + " 08 05 76 4E 61 6D 65 00 00  13 00 00 00"
                                                " 10 00 00 00 01 00 04 00 00 00 0B 0A 0D 0C")),
            C("DfSt", Hex("23 52 54 53 02 00 01 61 02 62 63")),
            C("PAGE", Hex("00 00")),
        },
        true);
}

// A reader's sink that drops every object as soon as it is read, as the runtime reader does
// once it has converted it.
class DroppingSink : public FormReadSink {
public:
    int32_t BeginPages(int16_t) override { return 0; }
    int32_t EndPage() override { return 0; }
    // The sink owns what it is given, so the delete here is what returns the object's memory. A
    // group goes the same way, which is why the second argument is never dereferenced: it may
    // point to a group already deleted.
    int32_t AddObject(LayoutObject* object, GroupObject*) override {
        delete object;
        ++added;
        return 0;
    }
    // Ownership of the list passes to the sink too; without this call its block would show up in
    // the fuzz test's block count.
    int32_t AddValueList(Handle list) override {
        DisposeHandle(list);
        return 0;
    }
    // Has to stay false, because AddObject has already deleted the object by the time it returns.
    bool KeepsObjects() const override { return false; }
    bool ReadsObjectSets() const override { return false; }
    int32_t added = 0;
};

// The state keeps a plain pointer to the sink, which the caller owns and must keep alive for the
// call. The handle is disposed of whatever the result, and the state is gone on return, so a
// caller can compare block counts straight afterwards.
int32_t ReadDropping(const Bytes& bytes, DroppingSink* sink) {
    FormReadState state;
    state.runtime = true;
    state.sink = sink;
    Handle h = kztest::NewHandleWith(bytes);
    const int32_t result = ReadFormDefinition(h, &state);
    DisposeHandle(h);
    return result;
}

// 0 belongs here because damage can leave a readable stream, for example a flipped bit in a
// colour. A memory manager error such as -108 is absent on purpose: it would mean that a crafted
// size reached an allocation.
const std::set<int32_t> kAllowed = {0, -1, -2, -3, -4, -6, -8, -9, -36};

class FormStreamFuzzTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetLayoutObjectNames();
    }
    void TearDown() override { ResetShellState(); }
    // Initialised when the fixture is constructed and destroyed with it, so the resources are in
    // place before SetUp runs and still there during TearDown.
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources =
        std::make_unique<kztest::ApplicationResourcesInChain>();
};

TEST_F(FormStreamFuzzTest, BothFormsReadWhole) {
    for (const Bytes& form : {BigEndianForm(), LittleEndianForm()}) {
        kztest::DesignSink sink;
        FormReadState state;
        EXPECT_EQ(kztest::ReadDesign(form, &sink, &state), 0);
        // Six is the object count of the smaller, little-endian form; the big-endian one holds
        // ten.
        EXPECT_GE(sink.added, 6);
        EXPECT_EQ(state.properties.formStamp, 7);
        auto* rect = sink.First();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->themes.Count(), 2);
        // Thm# stores 5 and then 6, yet entry 0 is 6: the last theme in the stream comes first in
        // the list.
        EXPECT_EQ(rect->themes.Get(0), 6);
    }
}

TEST_F(FormStreamFuzzTest, ASinkThatDropsObjectsGetsEveryMemberToo) {
    DroppingSink sink;
    EXPECT_EQ(ReadDropping(BigEndianForm(), &sink), 0);
    // Counted from the big-endian form: RECT, TEXT, PICT, SPIC, MULT, GRUP, OVAL, GRID, FILD and
    // VAR.
    EXPECT_EQ(sink.added, 10); // the group's two members among them
}

TEST_F(FormStreamFuzzTest, DamagedStreamsEndInAChunkLayerCode) {
    const Bytes forms[] = {BigEndianForm(), LittleEndianForm()};
    // Each value strains size arithmetic differently: 0x7FFFFFF0 overflows a signed 32-bit sum
    // once 16 is added, 0xFFFFFFFF is -1 when signed, 0x80000001 is negative, 0x00010000 is zero
    // in its low 16 bits, and 0x40000000 times 4 wraps to 0 in 32 bits.
    const uint32_t crafted[] = {0x7FFFFFF0u, 0xFFFFFFFFu, 0x80000001u, 0x00010000u, 0x40000000u};
    const int kRuns = 1500;
    int32_t fore = 0, back = 0; // the palette, loaded once and kept
    GetPaletteColorPair(256, 257, &fore, &back);
    for (const Bytes& form : forms) { // what the first reads load for good (resources)
        kztest::DesignSink sink;
        FormReadState state;
        kztest::ReadDesign(form, &sink, &state);
        Handle h = kztest::NewHandleWith(form);
        FormRecordHandle records = ParseFormDefinition(h);
        DisposeHandle(h);
        DisposeFormRecordList(&records);
    }
    for (uint32_t seed : {1u, 2u, 3u}) {
        // The standard fixes the output of mt19937, and plain remainders are used instead of
        // library distributions, whose results vary between implementations. A run depends on all
        // draws before it, so replay a failure from run 0 of its seed; adding or removing a draw
        // changes every later run.
        std::mt19937 random(seed);
        for (int run = 0; run < kRuns; ++run) {
            // Even runs take the big-endian form and odd runs the little-endian one. With the
            // reader chosen by run % 3 below, six consecutive runs cover all six pairings, 250
            // times each per seed.
            const Bytes& form = forms[run % 2];
            Bytes b = form;
            switch (random() % 3) {
            case 0: // cut short
                // The new length is between 0 and size - 1, so at least one byte is lost and the
                // stream may end up empty.
                b.resize(random() % b.size());
                break;
            case 1: // bits flipped
                // One to eight flips; two may hit the same bit and cancel out, leaving the stream
                // intact.
                for (int i = 1 + int(random() % 8); i > 0; --i)
                    b[random() % b.size()] ^= uint8_t(1u << (random() % 8));
                break;
            default: { // a size, count or length replaced by a crafted value
                const size_t at = (random() % (b.size() / 2)) * 2;
                const uint32_t v = crafted[random() % 5];
                // The offset is even and can be as high as the last pair of bytes. In a 100-byte
                // stream an offset of 98 writes only bytes 98 and 99, and the bound stops the
                // rest.
                for (size_t i = 0; i < 4 && at + i < b.size(); ++i) {
                    // Must agree with the choice of form above, so that the reader sees the
                    // intended number: 0x00010000 is written 00 01 00 00 on even runs and 00 00 01
                    // 00 on odd ones.
                    const int shift = run % 2 ? int(8 * i) : int(24 - 8 * i);
                    b[at + i] = uint8_t(v >> shift);
                }
                break;
            }
            }
            // Taken afresh for each run, after the warm-up reads, so a difference belongs to this
            // run alone. The sinks and states below live in inner scopes and are destroyed before
            // the count is compared.
            const size_t blocks = kzplat::ArenaBlocksInUse();
            int32_t result = 0;
            if (run % 3 == 0) {
                DroppingSink sink;
                result = ReadDropping(b, &sink);
            } else if (run % 3 == 1) {
                // The runtime reader answers a header only when it read the stream whole.
                Handle h = kztest::NewHandleWith(b);
                FormRecordHandle form = ParseFormDefinition(h);
                DisposeHandle(h);
                // ParseFormDefinition returns only the records, so its error code is picked up
                // from the global.
                result = gLastError;
                ASSERT_EQ(form != nullptr, result == 0) << "seed " << seed << " run " << run;
                if (form) DisposeFormRecordList(&form);
            } else {
                kztest::DesignSink sink;
                FormReadState state;
                result = kztest::ReadDesign(b, &sink, &state);
            }
            // Comes before the block comparison and gives the next run an empty set of names, so
            // runs don't influence each other through them.
            ResetLayoutObjectNames();
            ASSERT_TRUE(kAllowed.count(result))
                << "seed " << seed << " run " << run << ": " << result;
            // Setting KZ_FUZZ_DUMP to anything, even an empty value, adds the damaged bytes to the
            // message as hex. The message is built only on failure, and the first failure ends the
            // test.
            ASSERT_EQ(kzplat::ArenaBlocksInUse(), blocks)
                << "seed " << seed << " run " << run << " result " << result << " "
                << (getenv("KZ_FUZZ_DUMP") ? kztest::ToHex(b) : "");
        }
    }
}

} // namespace
