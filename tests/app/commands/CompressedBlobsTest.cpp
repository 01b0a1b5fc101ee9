// The compressed BLOB container: the checksum, containers written by hand from the layout, round
// trips of both methods from 255 bytes to several chunks, the refusals and their codes, damaged
// containers (fixed seeds) that leave the BLOB as it was, and commands 534 to 536 over a BLOB
// variable, failing each allocation in turn.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "CompressionTestBytes.h"
#include "FailEachStep.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TestLineEvaluator.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandState.h"
#include "commands/CompressedBlobs.h"
#include "language/CommandCall.h"
#include "language/LineTokens.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;
using K = ValueKind;

// A packed cell's field, copied out for the comparisons that bind references.
template <typename T> T Value(T v) {
    return v;
}

// Byte i is i modulo 256. With 255 bytes no value comes twice, so neither method finds a
// repetition to shorten and the chunk has to be stored as it is.
Bytes Ascending(size_t length) {
    Bytes out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<uint8_t>(i);
    return out;
}

Bytes Random(size_t length, uint32_t seed) {
    return kztest::RandomBytes(length, seed);
}

// Compressible input. The tests call it again to get the expected bytes, so the same length must
// give the same bytes each time.
Bytes Text(size_t length) {
    return kztest::RepeatedText("Smith, John; 14 Mill Road; invoice 2026-0042; amount 1250.00\r",
                                length);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes a copy, so the result stays valid when the handle is later resized or disposed.
Bytes BytesOfHandle(Handle h) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

// A BLOB handle holding the bytes, freed with the object.
struct Blob {
    // The functions under test change the block behind this handle and not the handle itself, so
    // the destructor frees whatever the BLOB has become, compressed, expanded or untouched.
    Handle h = nullptr;
    explicit Blob(const Bytes& bytes) {
        EXPECT_EQ(PtrToHand(bytes.data(), &h, long(bytes.size())), noErr);
    }
    ~Blob() {
        if (h) DisposeHandle(h);
    }
    Bytes Contents() const { return BytesOfHandle(h); }
};

// The container as plain bytes, the temporary handle being freed on return. A refusal fails the
// expectation but does not stop the caller, which then gets bytes that are no container.
Bytes Compressed(int32_t method, const Bytes& bytes) {
    Blob b(bytes);
    EXPECT_GT(CompressBlobHandle(method, b.h), 0);
    return b.Contents();
}

TEST(BlobChecksum, WordsThenTheLastBytes) {
    // Each step is an exclusive or followed by a rotation left by one bit. Three bytes make no
    // whole word, so they go in singly: 0x61 becomes 0xC2; with 0x62 that is 0xA0, rotated 0x140;
    // with 0x63 it is 0x123, rotated 0x246.
    EXPECT_EQ(BlobChecksum(0, kztest::BytesOf("abc").data(), 3), 0x00000246u);
    // One word 0x80000000 rotates into 1; then byte 1: (1 ^ 1) rotated is 0.
    const Bytes b = Hex("80 00 00 00 01");
    EXPECT_EQ(BlobChecksum(0, b.data(), 4), 1u);
    EXPECT_EQ(BlobChecksum(0, b.data(), 5), 0u);
    EXPECT_EQ(BlobChecksum(0, nullptr, 0), 0u);
}

// 255 bytes is the smallest size that is accepted. The container is kept although it is larger
// than its content: 12 + 16 + 255 = 283 bytes. The two methods differ here in the tag alone.
TEST(CompressedBlob, IncompressibleBytesMakeOneStoredChunk) {
    const Bytes plain = Ascending(255);
    for (const auto& [method, tag] : {std::pair{1, "4C 5A 53 53"}, std::pair{2, "4C 5A 33 61"}}) {
        // The container header is 12 bytes: four fixed bytes, the method's tag and the expanded
        // size. The chunk header is 16: the stored length, the checksum of the stored bytes, a
        // zero word and the flag, 0 for bytes stored as they are. Numbers are big-endian.
        const Bytes golden =
            Join({Hex("54 6F 6C 6D"), Hex(tag), Hex("00 00 00 FF"),
                  Hex("00 00 00 FF  E7 EF F2 17  00 00 00 00  00 00 00 00"), plain});
        EXPECT_EQ(ToHex(Compressed(method, plain)), ToHex(golden)) << method;
        // Expands the bytes written by hand and not the compressor's output, so that the same
        // mistake in writing and reading would not cancel out.
        Blob b(golden);
        EXPECT_EQ(ExpandBlobHandle(b.h), 255);
        EXPECT_EQ(b.Contents(), plain);
    }
}

// The chunk headers of a container, walked from the layout.
struct ChunkSeen {
    // Length of the chunk's bytes in the container, without its 16-byte header.
    uint32_t stored;
    // 1 when those bytes are compressed, 0 when they are the plain bytes.
    uint32_t flag;
};
// Steps from header to header by 16 plus the stored length. For the 283-byte container it starts
// at 12, reads 255 and arrives at 283. A wrong length overshoots the end or leaves bytes over, and
// the last expectation reports either.
std::vector<ChunkSeen> ChunksOf(const Bytes& c) {
    std::vector<ChunkSeen> out;
    size_t at = 12;
    while (at + 16 <= c.size()) {
        const uint32_t l = LoadU32BE(c.data() + at);
        out.push_back({l, LoadU32BE(c.data() + at + 12)});
        at += 16 + l;
    }
    EXPECT_EQ(at, c.size());
    return out;
}

// A chunk covers up to 32000 plain bytes. 64000 must give exactly two chunks, with no empty third
// one, and the container's size must be the 12-byte header, two 16-byte chunk headers and the
// stored bytes.
TEST(CompressedBlob, ChunksFollowTheExpandedSize) {
    for (int method : {1, 2}) {
        const Bytes two = Compressed(method, Text(64000));
        const auto chunks = ChunksOf(two);
        ASSERT_EQ(chunks.size(), 2u) << method;
        EXPECT_EQ(two.size(), 12 + 32 + chunks[0].stored + chunks[1].stored);
        EXPECT_EQ(LoadS32BE(two.data() + 8), 64000);

        // 32001 leaves a single byte for the second chunk. One byte cannot get shorter, so it is
        // stored with flag 0 and is the last byte of the container.
        const Bytes last = Compressed(method, Text(32001));
        const auto lastChunks = ChunksOf(last);
        ASSERT_EQ(lastChunks.size(), 2u);
        EXPECT_EQ(lastChunks[1].stored, 1u);
        EXPECT_EQ(lastChunks[1].flag, 0u);
        EXPECT_EQ(last.back(), Text(32001).back());
    }
}

// After a stored first chunk the output has 12 + 16 + 32000 = 32028 bytes while 32000 plain bytes
// are used up. Written into the same block, it would run 28 bytes into text not yet read, so the
// rest has to be moved before it is overwritten.
TEST(CompressedBlob, AStoredChunkBeforeACompressedOneMakesRoomFirst) {
    const Bytes plain = Join({Random(32000, 1), Text(32000)});
    for (int method : {1, 2}) {
        const Bytes c = Compressed(method, plain);
        const auto chunks = ChunksOf(c);
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0].stored, 32000u);
        EXPECT_EQ(chunks[0].flag, 0u);
        EXPECT_EQ(chunks[1].flag, 1u);
        // The first chunk's bytes begin at 28, behind the container header and one chunk header.
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 32000, c.begin() + 28));
        Blob b(c);
        EXPECT_EQ(ExpandBlobHandle(b.h), 64000);
        EXPECT_EQ(b.Contents(), plain);
    }
}

TEST(CompressedBlob, CompressThenExpandIsTheIdentity) {
    // The sizes cover the smallest BLOB, one byte more, bytes that do not compress, exactly one
    // chunk, one byte over it, and a run of a single value over three full chunks. The mixed BLOB
    // has 120001 bytes in four chunks, and its text and random parts meet inside chunks, not at
    // their borders.
    const Bytes sizes[] = {Text(255),       Text(256),
                           Random(1000, 4), Text(32000),
                           Text(32001),     Join({Text(40000), Random(30000, 5), Text(50001)}),
                           Bytes(96000, 7)};
    for (const Bytes& plain : sizes) {
        for (int method : {1, 2}) {
            Blob b(plain);
            const int32_t n = CompressBlobHandle(method, b.h);
            ASSERT_GT(n, 0);
            EXPECT_EQ(GetHandleSize(b.h), n);
            // The worst case is that nothing shrinks: the plain size, 12 bytes and 16 for each
            // chunk. For 255 bytes the bound is 283, which the stored chunk above reaches exactly.
            // For whole multiples of 32000 it allows one chunk header more than needed.
            EXPECT_LE(size_t(n), plain.size() + 12 + 16 * (plain.size() / 32000 + 1));
            EXPECT_EQ(ExpandBlobHandle(b.h), int32_t(plain.size()));
            EXPECT_EQ(b.Contents(), plain) << plain.size() << " " << method;
        }
    }
}

// A null handle is no error for compression, which returns 0, while expansion answers that the
// BLOB is not compressed. The other cases check the code and also that the bytes are unchanged.
TEST(CompressedBlob, RefusalsLeaveTheBlobAsItWas) {
    EXPECT_EQ(CompressBlobHandle(1, nullptr), 0);
    EXPECT_EQ(ExpandBlobHandle(nullptr), kBlobNotCompressed);
    Blob small(Text(254));
    EXPECT_EQ(CompressBlobHandle(1, small.h), kBlobTooSmall);
    EXPECT_EQ(small.Contents(), Text(254));
    const Bytes once = Compressed(2, Text(3000));
    Blob twice(once);
    EXPECT_EQ(CompressBlobHandle(1, twice.h), kBlobAlreadyCompressed);
    EXPECT_EQ(twice.Contents(), once);

    // The undamaged 283-byte container from which most rows are made. Its offsets: 4 the tag, 8
    // the expanded size, 12 the stored length, 24 the flag and 28 the first stored byte.
    const Bytes stored = Compressed(1, Ascending(255));
    // Takes the bytes by value, so a row changes its own copy and the next row starts from the
    // intact container again.
    auto changed = [](Bytes b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    auto with32 = [](Bytes b, size_t at, uint32_t v) {
        Store32BE(b.data() + at, v);
        return b;
    };
    // Each row breaks one thing. 27 bytes are one short of the two headers together. The byte at
    // 100 is plain byte 72, 0x48, and becomes 0x55: the lengths still fit, so only the checksum
    // can tell. In the last row flag 1 claims that 255 stored bytes are the compressed form of 255
    // plain ones, which is refused as damaged.
    const struct {
        const char* what;
        Bytes bytes;
        int32_t code;
    } rows[] = {
        {"plain bytes", Text(300), kBlobNotCompressed},
        {"27 bytes", Bytes(stored.begin(), stored.begin() + 27), kBlobNotCompressed},
        {"other tag", with32(stored, 4, 0x4C5A3362), kBlobUnknownMethod},
        {"changed stored byte", changed(stored, 100, 0x55), kBlobChunkChecksum},
        {"negative size", with32(stored, 8, 0xFFFFFF00u), kBlobNotCompressed},
        {"size below the BLOB's", with32(stored, 8, 200), kBlobNotCompressed},
        {"stored length past the end", with32(stored, 12, 256), kBlobChunkDamaged},
        {"stored length not the chunk's", with32(stored, 12, 254), kBlobChunkDamaged},
        {"cut short", Bytes(stored.begin(), stored.end() - 1), kBlobChunkDamaged},
        {"compressed chunk too long", with32(stored, 24, 1), kBlobChunkDamaged},
    };
    for (const auto& row : rows) {
        Blob b(row.bytes);
        EXPECT_EQ(ExpandBlobHandle(b.h), row.code) << row.what;
        EXPECT_EQ(b.Contents(), row.bytes) << row.what;
    }
}

// Damaged containers of both methods: each expands to something or fails leaving its bytes.
TEST(CompressedBlob, DamagedContainersKeepTheirBytes) {
    // 35000 bytes make two chunks, the second of 1000 bytes of text and 2000 random ones, so the
    // damage can hit either chunk.
    const Bytes plain = Join({Text(33000), Random(2000, 8)});
    for (int method : {1, 2}) {
        const Bytes good = Compressed(method, plain);
        // A fixed seed for each method makes a failing round, whose number is printed, repeatable.
        std::mt19937 gen(1234 + method);
        for (int round = 0; round < 400; ++round) {
            Bytes bad = good;
            // One, two or three changed bytes by turns.
            const int changes = 1 + round % 3;
            for (int k = 0; k < changes; ++k) {
                // Most damage goes to the headers, the rest anywhere.
                const size_t at = round % 2 ? gen() % 44 : gen() % bad.size();
                // The new value may equal the old one, so a round can leave the container intact.
                // That is why a successful expansion is accepted below. The odd rounds stay within
                // the first 44 bytes: the two headers and the start of the first chunk's data.
                bad[at] = static_cast<uint8_t>(gen());
            }
            // Rounds 0, 11, 22 and so on are also cut, to a length from 0 up to one byte less than
            // the whole.
            if (round % 11 == 0) bad.resize(gen() % bad.size());
            Blob b(bad);
            const int32_t r = ExpandBlobHandle(b.h);
            // A positive result is the new size and must match the handle. With any other result
            // the BLOB must be byte for byte what it was, and the first violation ends the test.
            if (r > 0)
                EXPECT_EQ(GetHandleSize(b.h), r);
            else
                ASSERT_EQ(b.Contents(), bad) << round;
        }
    }
}

// ---- the commands ------------------------------------------------------------------------

class Alerts final : public ILanguageAlerts {
public:
    // Keeps the message number and the system error in place of a dialog, so that a test can count
    // the alerts and compare them.
    void ErrorAlertOS(int16_t message, OSErr error) override { shown.push_back({message, error}); }
    std::vector<std::pair<int16_t, OSErr>> shown;
};

// Runs the commands outside a real process: a bare process record with its own variables is made
// the current one, and the commands work on BLOBs held in those variables. Run() hands ready
// parameter slots to the dispatcher; RunFromMethodLines goes through tokens and the syntax table
// as well.
class BlobCommandsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        InstallBuiltinCommands();
        // The variables have to be in the record before it becomes the current one, since the
        // commands and the lookups by name reach them through it.
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        SetLanguageAlerts(&fAlerts);
    }
    void TearDown() override {
        // Undone first because the alerts object is a member of this fixture and must not stay
        // registered beyond it. The variables are released before the record, which holds the
        // pointer to them.
        SetLanguageAlerts(nullptr);
        fRecord->processVariables->Release();
        delete fRecord;
        gCurrentProcessRecord = nullptr;
        gCommandResultCell = nullptr;
        gLanguageRuntimeError = 0;
        RemoveBuiltinCommands();
        UnregisterLanguageProcessGlobals();
        ShellTest::TearDown();
    }
    // The variable takes a BLOB of the bytes (its handle owned by the variable).
    void PutBlob(const char* name, const Bytes& bytes) {
        ValueCell c{};
        c.fType = K::kBlob;
        Handle h = nullptr;
        ASSERT_EQ(PtrToHand(bytes.data(), &h, long(bytes.size())), noErr);
        c.uValue.fBlob.fHandle = h;
        // The cell carries the size beside the handle, and the two must agree; BlobOf() checks the
        // same after a command has run.
        c.uValue.fBlob.fSize = int32_t(bytes.size());
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, kztest::PStr(name), &c));
    }
    void PutLong(const char* name, int32_t v) {
        ValueCell c{};
        c.fType = K::kLongint;
        c.uValue.fLongint = v;
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, kztest::PStr(name), &c));
    }
    // The variable's BLOB is freed and the variable keeps none.
    void DropBlob(const char* name) {
        // Keeps the old handle in a local cell. The variable is given an empty BLOB before the
        // handle is disposed, so it never names a freed block.
        const ValueCell left = Get(name);
        ValueCell none{};
        none.fType = K::kBlob;
        StoreVariableValue(FindVariable(*fRecord->processVariables, kztest::PStr(name)), &none,
                           true);
        if (left.fType == K::kBlob && left.uValue.fBlob.fHandle.get())
            DisposeHandle(left.uValue.fBlob.fHandle.get());
    }
    ValueCell Get(const char* name) {
        ValueCell c{};
        GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &c);
        return c;
    }
    // Also checks that a command which resized the BLOB brought the cell's size up to date with
    // the handle.
    Bytes BlobOf(const char* name) {
        const ValueCell c = Get(name);
        EXPECT_EQ(c.fType, K::kBlob);
        EXPECT_EQ(Value(c.uValue.fBlob.fSize), GetHandleSize(c.uValue.fBlob.fHandle.get()));
        return BytesOfHandle(c.uValue.fBlob.fHandle.get());
    }
    // OK can hold a long or a real, depending on what last stored it. Both come back as a double,
    // so the tests can compare without knowing the kind.
    double OK() {
        const ValueCell c = Get("OK");
        return c.fType == K::kLongint ? c.uValue.fLongint : c.uValue.fReal;
    }
    // A parameter record naming the process variable.
    void* Variable(const char* name) {
        ParsedParameter p;
        p.kind = kParameterVariable;
        kztest::SetPascal(p.name, name);
        p.scope = kVariableScopeProcess;
        // The record's bytes lie in the inner vector's own block. When fRecords grows, the inner
        // vectors are moved and their blocks stay in place, so pointers returned earlier remain
        // valid for the call.
        fRecords.emplace_back(kParameterRecordSize);
        MakeParameterRecord(p, fRecords.back().data());
        return fRecords.back().data();
    }
    void* Number(double v) {
        // A cell's own address is handed out here, and adding at the end of a deque does not move
        // the elements already in it. In a vector a second Number() could leave the first pointer
        // dangling.
        fCells.emplace_back();
        fCells.back().fType = K::kReal;
        fCells.back().uValue.fReal = v;
        return &fCells.back();
    }
    // The command number is no argument of the dispatcher call; it goes through
    // gCurrentCommandNumber, so both globals must be set before it. The slots point into fRecords
    // and fCells, which live as long as the fixture.
    void Run(int16_t number, std::vector<void*> slots) {
        ValueCell result{};
        gCommandResultCell = &result;
        gCurrentCommandNumber = static_cast<int16_t>(-number); // no yield outside a process
        ExecuteBuiltinCommand(slots.data(), static_cast<int16_t>(slots.size()));
    }
    taskuser* fRecord = nullptr;
    Alerts fAlerts;
    std::vector<Bytes> fRecords;
    std::deque<ValueCell> fCells;
};

TEST_F(BlobCommandsTest, CompressAndExpandAVariable) {
    const Bytes plain = Text(40000);
    PutBlob("b", plain);
    // OK starts at 0, so the 1 below can only come from the command.
    PutLong("OK", 0);
    Run(534, {Variable("b"), Number(2)});
    EXPECT_EQ(OK(), 1);
    const Bytes packed = BlobOf("b");
    EXPECT_EQ(ToHex(Bytes(packed.begin(), packed.begin() + 8)), "54 6F 6C 6D 4C 5A 33 61");
    // Compressed already: nothing happens, OK 0.
    Run(534, {Variable("b")});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), packed);
    PutLong("m", 0);
    PutLong("s", 0);
    // The third output variable is a real and not a long: command 536 must store the packed size
    // in the kind the variable already has.
    ValueCell real{};
    real.fType = K::kReal;
    FindOrCreateVariable(*fRecord->processVariables, kztest::PStr("c"), &real);
    Run(536, {Variable("b"), Variable("m"), Variable("s"), Variable("c")});
    EXPECT_EQ(Value(Get("m").uValue.fLongint), 2);
    EXPECT_EQ(Value(Get("s").uValue.fLongint), 40000);
    EXPECT_EQ(Get("c").fType, K::kReal);
    EXPECT_EQ(Value(Get("c").uValue.fReal), double(packed.size()));
    Run(535, {Variable("b")});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), plain);
    // Compressing a second time sets OK to 0 without an alert.
    EXPECT_TRUE(fAlerts.shown.empty());
}

// The tag checked is that of method 1. 1.4 is here because the parameter is a real: as a whole
// number it is 1.
TEST_F(BlobCommandsTest, MethodOutsideOneAndTwoIsTheCompactOne) {
    for (double method : {0.0, 3.0, -1.0, 1.4}) {
        PutBlob("b", Text(1000));
        Run(534, {Variable("b"), Number(method)});
        const Bytes packed = BlobOf("b");
        EXPECT_EQ(ToHex(Bytes(packed.begin() + 4, packed.begin() + 8)), "4C 5A 53 53") << method;
        DropBlob("b");
    }
}

TEST_F(BlobCommandsTest, RefusalsShowWhatThePartsSay) {
    PutBlob("b", Text(254));
    // 254 bytes are one too few. This refusal shows no alert, whereas expanding the same plain
    // BLOB shows one, hence the count of 1 below.
    Run(534, {Variable("b")});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), Text(254));
    Run(535, {Variable("b")});
    EXPECT_EQ(OK(), 0);
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_EQ(fAlerts.shown[0], (std::pair<int16_t, OSErr>{116, -10600}));
    EXPECT_EQ(BlobOf("b"), Text(254));

    Bytes damaged = Compressed(1, Ascending(255));
    // Offset 50 lies behind the 28 header bytes, so a stored byte changes and the lengths still
    // fit: 22 becomes 23 and the checksum no longer matches.
    damaged[50] ^= 1;
    PutBlob("d", damaged);
    Run(535, {Variable("d")});
    EXPECT_EQ(fAlerts.shown.size(), 2u);
    EXPECT_EQ(BlobOf("d"), damaged);
    EXPECT_EQ(OK(), 0);
}

// The fixed bytes and a known tag are there, with an expanded size of 65536, but nothing follows
// the headers. Command 536 reports such a BLOB as not compressed: method 0 and its real size, 28,
// for both sizes. The outputs start at 9 to show that they are written, and OK keeps its 5 because
// this command leaves it alone.
TEST_F(BlobCommandsTest, InfoOnATwentyEightByteBlob) {
    Bytes b = Hex("54 6F 6C 6D 4C 5A 53 53 00 01 00 00");
    b.resize(28);
    PutBlob("b", b);
    PutLong("m", 9);
    PutLong("s", 9);
    PutLong("c", 9);
    PutLong("OK", 5);
    Run(536, {Variable("b"), Variable("m"), Variable("s"), Variable("c")});
    EXPECT_EQ(Value(Get("m").uValue.fLongint), 0);
    EXPECT_EQ(Value(Get("s").uValue.fLongint), 28);
    EXPECT_EQ(Value(Get("c").uValue.fLongint), 28);
    EXPECT_EQ(OK(), 5);
}

// Commands 534 to 536 with their parameter lists "(b;2)", "(b;m;s)" and "(b)" tokenized from text,
// matched against the application's syntax table.
TEST_F(BlobCommandsTest, RunFromMethodLines) {
    kztest::ApplicationResourcesInChain resources;
    // Makes the table be read again now that the application's resources are in the chain. It is
    // forgotten once more at the end, so that later tests do not go on with this one.
    ForgetSyntaxTable();
    const Bytes plain = Text(5000);
    PutBlob("b", plain);
    PutLong("OK", 0);
    PutLong("m", 0);
    PutLong("s", 0);
    // Builds a line of the command token followed by the tokens of the parameter list, runs it and
    // returns the runtime error, which is cleared first so that it belongs to this call.
    auto run = [](int16_t number, const std::string& parameters) {
        gLanguageRuntimeError = 0;
        Handle line = NewHandleClear(kLineOverhead);
        MethodToken command;
        MakeNumberToken(command, kTokenCommand, number);
        EXPECT_TRUE(AppendTokenToLine(line, command));
        Handle list = kztest::TokenizedLine(nullptr, parameters);
        int32_t position = 0;
        // Copies token by token, with `position` moving on at each read. The list's end-of-line
        // token stops the loop and is not appended.
        for (;;) {
            MethodToken t;
            CopyLineTokenHeader(list, &t, &position);
            if (TokenKindOf(t) == kTokenEndOfLine) break;
            EXPECT_TRUE(AppendTokenToLine(line, t));
        }
        DisposeHandle(list);
        MethodContext context;
        LineCursor cursor = MakeLineCursor(line, context);
        // Moves the cursor past the command token, so that the call begins to parse at the opening
        // parenthesis.
        ReadToken(&command, &cursor);
        gCurrentCommandNumber = number;
        ValueCell result{};
        CallBuiltinCommand(&result, &context, &cursor);
        DisposeValue(result);
        DisposeHandle(line);
        return gLanguageRuntimeError;
    };
    EXPECT_EQ(run(534, "(b;2)"), 0);
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(run(536, "(b;m;s)"), 0);
    EXPECT_EQ(Value(Get("m").uValue.fLongint), 2);
    EXPECT_EQ(Value(Get("s").uValue.fLongint), 5000);
    EXPECT_EQ(run(535, "(b)"), 0);
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), plain);
    ForgetSyntaxTable();
}

// Each allocation of 534 and 535 failing in turn: the variable holds the old BLOB or the new
// one, OK says which, and the arena is as it was.
TEST_F(BlobCommandsTest, FailEachStepKeepsTheBlob) {
    // 72000 bytes in three chunks: a random one that is stored as it is, then 32000 and 8000 bytes
    // of text that compress. The failures thus reach the paths of both kinds of chunk.
    const Bytes plain = Join({Random(32000, 2), Text(40000)});
    for (int command : {534, 535}) {
        const Bytes before = command == 534 ? plain : Compressed(1, plain);
        PutLong("OK", 0);
        // The variable is created before the steps begin, so its own allocations are not among
        // those made to fail, and the arena comparison does not see it as a leftover.
        ValueCell none{};
        none.fType = K::kBlob;
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, kztest::PStr("b"), &none));
        Bytes seen;
        kztest::FailEachStepSpec spec;
        spec.operation = [&] {
            // Set before anything can fail: if the handle cannot even be made, the verification
            // still finds the old bytes and passes.
            seen = before;
            Handle record = FindVariable(*fRecord->processVariables, kztest::PStr("b"));
            ValueCell c{};
            c.fType = K::kBlob;
            Handle h = nullptr;
            if (PtrToHand(before.data(), &h, long(before.size())) != noErr) return false;
            c.uValue.fBlob.fHandle = h;
            c.uValue.fBlob.fSize = int32_t(before.size());
            StoreVariableValue(record, &c, true);
            Run(int16_t(command), {Variable("b")});
            seen = BlobOf("b");
            // Read before the variable is emptied, together with `seen`, so both describe the
            // state the command left.
            const bool ok = OK() == 1;
            // The run's BLOB goes again, so that the arena is compared without it.
            DropBlob("b");
            return ok;
        };
        spec.verify = [&](const kztest::StepRun& run) {
            // On failure the old BLOB must be whole: a half-written container or a partly expanded
            // BLOB would show up here.
            if (!run.succeeded) {
                EXPECT_TRUE(seen == before);
                return;
            }
            // A compression whose method found no memory stores that chunk as it is.
            Blob check(seen);
            // After 534 the variable holds a container, which is expanded for the comparison;
            // after 535 it holds the plain bytes already.
            if (command == 534) {
                EXPECT_EQ(ExpandBlobHandle(check.h), int32_t(plain.size()));
            }
            EXPECT_TRUE(check.Contents() == plain);
        };
        kztest::FailEachStep(spec);
    }
}

} // namespace
