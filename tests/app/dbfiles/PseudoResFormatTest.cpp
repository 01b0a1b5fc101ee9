// The stored layout of pseudo resource files: the new file against a golden written by hand
// from the layout, both byte orders, the header's probe and refusals, and the allocator's
// growth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>
#include <unistd.h>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using namespace kzpseudotest;

// The new file, byte by byte from the layout: 6208 bytes.
Bytes GoldenNewFile(bool bigEndian) {
    Bytes b(6208, 0);
    const Bytes header = bigEndian ? Hex("44445558 00001640 00001240 00000040 00000002 "
                                         "00000000 4D676963 00000000 00000000")
                                   : Hex("58554444 40160000 40120000 40000000 02000000 "
                                         "00000000 6369674D 00000000 00000000");
    std::copy(header.begin(), header.end(), b.begin());
    const Bytes table = bigEndian ? Hex("00001040") : Hex("40100000");
    std::copy(table.begin(), table.end(), b.begin() + 64);
    // Page 0 at 4160: blocks 0 to 88 in use, that is bytes 0 to 10 full and bit 0 of byte 11.
    for (int i = 0; i < 11; ++i)
        b[size_t(4160 + i)] = 0xFF;
    b[4160 + 11] = 0x01;
    // The map at 4672: type count 0.
    return b;
}

class PseudoResFormatTest : public PseudoTest {};

TEST_F(PseudoResFormatTest, ANewFileIsTheGolden) {
    CPseudoResFile* file = CreateFile("New");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(kztest::ToHex(GoldenNewFile(true)),
              kztest::ToHex(kztest::ReadFileBytes(Path("New"))));
    EXPECT_EQ(5696, file->GetUsedEnd());
    EXPECT_TRUE(file->IsNative());
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*file, &report)) << report.rule << " " << report.where;
    // Closing with an update changes nothing of it.
    EXPECT_EQ(noErr, file->Close(true));
    EXPECT_EQ(kztest::ToHex(GoldenNewFile(true)),
              kztest::ToHex(kztest::ReadFileBytes(Path("New"))));
}

TEST_F(PseudoResFormatTest, TheLittleEndianTwinReadsAlike) {
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        ASSERT_TRUE(kztest::WriteFileBytes(Path("Twin"), GoldenNewFile(big)));
        CPseudoResFile* file = OpenFile("Twin");
        ASSERT_NE(file, nullptr) << gPseudoLastError;
        EXPECT_EQ(big, file->IsNative());
        EXPECT_EQ(0x44445558u, file->GetVersion());
        EXPECT_EQ(5696, file->GetUsedEnd());
        EXPECT_EQ(4672, file->GetMapOffset());
        EXPECT_EQ(2, file->GetMapSize());
        EXPECT_EQ(0, file->CountTypes());
        EXPECT_TRUE(file->CheckAllocation(nullptr, nullptr));
        PseudoCheckReport report;
        EXPECT_TRUE(CheckPseudoResFile(*file, &report)) << report.rule << " " << report.where;
        // Open for writing, it is marked in use on disk in its own order.
        const Bytes marked = kztest::ReadFileBytes(Path("Twin"));
        EXPECT_EQ(big ? 0x00000001u : 0x01000000u, LoadU32BE(marked.data() + 20));
        EXPECT_EQ(noErr, file->Close(false));
        EXPECT_EQ(kztest::ToHex(GoldenNewFile(big)),
                  kztest::ToHex(kztest::ReadFileBytes(Path("Twin"))));
    }
}

struct HeaderCase {
    const char* name;
    const char* header; // 36 bytes, written over the golden's
    OSErr expected;
};

// Every version is read alike; out of range in both orders the file is refused; a header whose
// layout cannot be read is a map that cannot be read.
const HeaderCase kHeaderCases[] = {
    {"DDUU", "44445555 00001640 00001240 00000040 00000002 00000000 4D676963 00000000 00000000",
     noErr},
    {"DDUY", "44445559 00001640 00001240 00000040 00000002 00000000 4D676963 00000000 00000000",
     noErr},
    {"DDUZ", "4444555A 00001640 00001240 00000040 00000002 00000000 4D676963 00000000 00000000",
     kPseudoErrNotStructure},
    {"swapped XUDD",
     "58554444 40160000 40120000 40000000 02000000 00000000 6369674D 00000000 00000000", noErr},
    {"nothing", "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000",
     kPseudoErrNotStructure},
    {"used end not a block",
     "44445558 00001641 00001240 00000040 00000002 00000000 4D676963 00000000 00000000",
     kPseudoErrBadMap},
    {"map past the used end",
     "44445558 00001640 00001640 00000040 00000002 00000000 4D676963 00000000 00000000",
     kPseudoErrBadMap},
    {"map size negative",
     "44445558 00001640 00001240 00000040 FFFFFFFF 00000000 4D676963 00000000 00000000",
     kPseudoErrBadMap},
    {"map in the header",
     "44445558 00001640 00000010 00000040 00000002 00000000 4D676963 00000000 00000000",
     kPseudoErrBadMap},
    {"table past the used end",
     "44445558 00001640 00001240 00001640 00000002 00000000 4D676963 00000000 00000000",
     kPseudoErrBadMap},
    {"used end negative",
     "44445558 80000000 00001240 00000040 00000002 00000000 4D676963 00000000 00000000",
     kPseudoErrBadMap},
};

class HeaderCases : public PseudoTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderCases, OpenAnswers) {
    Bytes file = GoldenNewFile(true);
    Bytes header = Hex(std::string(GetParam().header) + " 00000000");
    header.resize(36);
    if (GetParam().name == std::string("swapped XUDD")) file = GoldenNewFile(false);
    std::copy(header.begin(), header.end(), file.begin());
    ASSERT_TRUE(kztest::WriteFileBytes(Path("H"), file));
    const FSSpec spec = Spec("H");
    const int16_t ref = PseudoOpenResFile(&spec, false);
    EXPECT_EQ(GetParam().expected, gPseudoLastError);
    EXPECT_EQ(GetParam().expected == noErr, ref > 0);
    if (ref > 0) PseudoCloseResFile(ref, false);
    // A refused file is left as it was.
    if (GetParam().expected != noErr) {
        EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(kztest::ReadFileBytes(Path("H"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, HeaderCases, ::testing::ValuesIn(kHeaderCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return n;
                         });

TEST_F(PseudoResFormatTest, AHeaderWithoutTheMagicOpensAsNotInUse) {
    Bytes file = GoldenNewFile(true);
    Store32BE(file.data() + 20, 1);          // in use …
    Store32BE(file.data() + 24, 0x12345678); // … but by a writer that kept no flags
    ASSERT_TRUE(kztest::WriteFileBytes(Path("M"), file));
    CPseudoResFile* f = OpenFile("M");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->WasInUse());
    // The next header write stores the magic.
    const Bytes marked = kztest::ReadFileBytes(Path("M"));
    EXPECT_EQ(0x4D676963u, LoadU32BE(marked.data() + 24));
    EXPECT_EQ(1u, LoadU32BE(marked.data() + 20));
    f->Close(false);
    EXPECT_EQ(kztest::ToHex(GoldenNewFile(true)), kztest::ToHex(kztest::ReadFileBytes(Path("M"))));
}

TEST_F(PseudoResFormatTest, AFileMarkedInUseOpensAndClosingClearsTheMark) {
    Bytes file = GoldenNewFile(true);
    Store32BE(file.data() + 20, 1);
    ASSERT_TRUE(kztest::WriteFileBytes(Path("U"), file));
    CPseudoResFile* f = OpenFile("U");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->WasInUse());
    EXPECT_EQ(kztest::ToHex(file),
              kztest::ToHex(kztest::ReadFileBytes(Path("U")))); // not rewritten
    f->Close(false);
    EXPECT_EQ(kztest::ToHex(GoldenNewFile(true)), kztest::ToHex(kztest::ReadFileBytes(Path("U"))));
}

TEST_F(PseudoResFormatTest, AReadOnlyOpenNeverTouchesTheInUseBit) {
    Bytes file = GoldenNewFile(true);
    for (uint32_t flags : {0u, 1u}) {
        Store32BE(file.data() + 20, flags);
        ASSERT_TRUE(kztest::WriteFileBytes(Path("R"), file));
        CPseudoResFile* f = OpenFile("R", true);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(kztest::ReadFileBytes(Path("R"))));
        EXPECT_EQ(noErr, f->Close(true));
        EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(kztest::ReadFileBytes(Path("R"))));
    }
}

struct MapCase {
    const char* name;
    const char* map; // at 4672
    int32_t mapSize;
    OSErr expected;
};

// Counts that reach past the map size are refused; a map that ends early is read.
const MapCase kMapCases[] = {
    {"two empty lists", "0002 0000 41414141 0000 42424242", 14, noErr},
    {"type count past the size", "0003 0000 41414141 0000 42424242", 14, kPseudoErrBadMap},
    {"entry count past the size", "0001 0002 41414141", 8 + 20, kPseudoErrBadMap},
    {"negative type count", "FFFF", 2, kPseudoErrBadMap},
    {"negative entry count", "0001 FFFF 41414141", 8, kPseudoErrBadMap},
    {"a list cut by the size", "0001 0000 4141", 6, kPseudoErrBadMap},
};

class MapCases : public PseudoTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapCases, OpenAnswers) {
    Bytes file = GoldenNewFile(true);
    const Bytes map = Hex(GetParam().map);
    std::copy(map.begin(), map.end(), file.begin() + 4672);
    Store32BE(file.data() + 16, uint32_t(GetParam().mapSize));
    ASSERT_TRUE(kztest::WriteFileBytes(Path("Map"), file));
    const FSSpec spec = Spec("Map");
    const int16_t ref = PseudoOpenResFile(&spec, false);
    EXPECT_EQ(GetParam().expected, gPseudoLastError);
    if (ref > 0) PseudoCloseResFile(ref, false);
    if (GetParam().expected != noErr) {
        EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(kztest::ReadFileBytes(Path("Map"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapCases, ::testing::ValuesIn(kMapCases),
                         [](const ::testing::TestParamInfo<MapCase>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return n;
                         });

TEST_F(PseudoResFormatTest, AllocationTakesWholeBlocks) {
    CPseudoResFile* f = CreateFile("A");
    ASSERT_NE(f, nullptr);
    // The first free block is 89 (bytes 5696 on).
    EXPECT_EQ(5696, f->Allocate(1));
    EXPECT_EQ(5760, f->GetUsedEnd());
    EXPECT_EQ(5760, f->Allocate(65));
    EXPECT_EQ(5888, f->GetUsedEnd());
    // Space that nothing on disk names is found again first.
    f->FreeNow(5696, 1);
    EXPECT_EQ(5696, f->Allocate(64));
    f->FreeNow(5696, 64);
    f->FreeNow(5760, 65);
    // A run wider than the hole starts at the first block that fits.
    EXPECT_EQ(5696, f->Allocate(192));
    f->FreeNow(5696, 192);
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
}

TEST_F(PseudoResFormatTest, FreedSpaceComesBackOnlyAfterAnUpdate) {
    CPseudoResFile* f = CreateFile("K");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(5696, f->Allocate(64));
    f->Free(5696, 64);
    // Kept back: the map on disk may still name it.
    EXPECT_EQ(5760, f->Allocate(64));
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(5696, f->Allocate(64));
    f->FreeNow(5696, 64);
    f->FreeNow(5760, 64);
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
    f->Close(false);
}

TEST_F(PseudoResFormatTest, GrowingPast256KBAddsPage1AtTheUsedEndRoundedTo512) {
    CPseudoResFile* f = CreateFile("G");
    ASSERT_NE(f, nullptr);
    // 262144 - 5696 bytes fill page 0 exactly; one block more needs page 1.
    const int32_t a = f->Allocate(262144 - 5696);
    EXPECT_EQ(5696, a);
    EXPECT_EQ(262144, f->GetUsedEnd());
    EXPECT_EQ(1, f->GetPageCount());
    // Two blocks at 262144 end at 262272; page 1 follows at 262656, a multiple of 512.
    const int32_t b = f->Allocate(100);
    EXPECT_EQ(262144, b);
    EXPECT_EQ(2, f->GetPageCount());
    EXPECT_EQ(262656 + 512, f->GetUsedEnd());
    // Runs that no entry holds are leaks to the checker.
    PseudoCheckReport report;
    EXPECT_FALSE(CheckPseudoResFile(*f, &report));
    EXPECT_EQ(5, report.rule) << report.where;
    ASSERT_TRUE(f->Update());
    const Bytes disk = kztest::ReadFileBytes(Path("G"));
    ASSERT_GE(disk.size(), size_t(263168));
    // Header: used end 263168; the table's two entries; in page 1 the run's blocks 4096 and
    // 4097 (bits 0 and 1) and the page's own blocks 4104 to 4111 (bits 8 to 15).
    EXPECT_EQ(263168u, LoadU32BE(disk.data() + 4));
    EXPECT_EQ(4160u, LoadU32BE(disk.data() + 64));
    EXPECT_EQ(262656u, LoadU32BE(disk.data() + 68));
    EXPECT_EQ(0x03, disk[262656]);
    EXPECT_EQ(0xFF, disk[262657]);
    EXPECT_EQ(0x00, disk[262658]);
    // Page 0 is full.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(0xFF, disk[size_t(4160 + i)]) << i;
    f->Close(false);
}

TEST_F(PseudoResFormatTest, TheLastPagesFreeTailIsUsedEvenWhenItIsTooShort) {
    CPseudoResFile* f = CreateFile("T");
    ASSERT_NE(f, nullptr);
    // Leave the last 2 blocks of page 0 free, then ask for 5 blocks.
    ASSERT_EQ(5696, f->Allocate(262144 - 5696 - 128));
    const int32_t run = f->Allocate(5 * 64);
    EXPECT_EQ(262144 - 128, run);
    // Three blocks fall past page 0 (to 262336); page 1 follows at 262656.
    EXPECT_EQ(2, f->GetPageCount());
    EXPECT_EQ(262656 + 512, f->GetUsedEnd());
    f->Free(5696, 262144 - 5696 - 128);
    f->Free(run, 5 * 64);
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
}

} // namespace

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

// A file of 1023 bitmap pages written by hand, sparse: page 0 at 4160 as in a new file, page p
// (1 to 1022) at p × 262144 marking its own 8 blocks, the table of 1023 entries at 64, an empty
// map at 4672; the used end 512 bytes into page 1022's range.
constexpr int64_t kManyPagesUsedEnd = 1022LL * 262144 + 512;

bool WriteManyPagesFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    Bytes head(5696, 0);
    const Bytes header = kztest::Hex("44445558 0FF80200 00001240 00000040 00000002 00000000 "
                                     "4D676963 00000000 00000000");
    std::copy(header.begin(), header.end(), head.begin());
    for (int p = 0; p < 1023; ++p)
        Store32BE(head.data() + 64 + 4 * p, p == 0 ? 4160u : uint32_t(p) * 262144u);
    for (int i = 0; i < 11; ++i)
        head[size_t(4160 + i)] = 0xFF;
    head[4160 + 11] = 0x01;
    bool ok = ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size());
    const uint8_t own = 0xFF;
    for (int p = 1; p < 1023 && ok; ++p)
        ok = ::pwrite(fd, &own, 1, off_t(p) * 262144) == 1;
    ok = ok && ::ftruncate(fd, off_t(kManyPagesUsedEnd + 512)) == 0;
    ::close(fd);
    return ok;
}

class ManyPagesTest : public PseudoTest {
protected:
    // The first bytes of the file (the whole one is a quarter of a gigabyte).
    Bytes Head(size_t n) {
        Bytes b(n, 0);
        const int fd = ::open(Path("Many").c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(ssize_t(n), ::pread(fd, b.data(), n, 0));
            ::close(fd);
        }
        return b;
    }
    // Opens the file and adds a resource that needs page 1023.
    CPseudoResFile* OpenAndGrow() {
        CPseudoResFile* f = OpenFile("Many");
        if (!f) return nullptr;
        EXPECT_EQ(1023, f->GetPageCount());
        EXPECT_TRUE(
            f->AddResource(kztest::NewHandleWith(Bytes(300000, 0x5A)), Code("DATA"), 1, true));
        EXPECT_EQ(1024, f->GetPageCount());
        return f;
    }
};

TEST_F(ManyPagesTest, TheTableMovesOnceItHas1023EntriesOrMore) {
    ASSERT_TRUE(WriteManyPagesFile(Path("Many")));
    CPseudoResFile* f = OpenAndGrow();
    ASSERT_NE(f, nullptr);
    // The resource starts at the used end, in page 1022's free tail; page 1023 follows it.
    PseudoResMapEntry e;
    f->GetEntry(1, 1, &e, nullptr);
    EXPECT_EQ(kManyPagesUsedEnd, e.offset);
    EXPECT_EQ(268211712 + 512, f->GetUsedEnd());
    ASSERT_TRUE(f->Update());
    // The table's new region of 32768 bytes is the first free run, right after the map.
    EXPECT_EQ(5696, f->GetAllocTableOffset());
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
    f->Close(true);
    f = OpenFile("Many");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(5696, f->GetAllocTableOffset());
    EXPECT_EQ(1024, f->GetPageCount());
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    EXPECT_EQ(Bytes(300000, 0x5A), kztest::HandleBytes(f->Get1Resource(Code("DATA"), 1, true)));
    // The old region at 64 is free again, and the table never moves a second time.
    EXPECT_EQ(64, f->Allocate(4096));
    f->FreeNow(64, 4096);
    EXPECT_TRUE(f->AddResource(kztest::NewHandleWith(Bytes(10, 1)), Code("DATA"), 2, true));
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(5696, f->GetAllocTableOffset());
    f->Close(true);
}

TEST_F(ManyPagesTest, AFailedTableWriteLeavesTheHeaderOnTheOldTable) {
    ASSERT_TRUE(WriteManyPagesFile(Path("Many")));
    CPseudoResFile* f = OpenAndGrow();
    ASSERT_NE(f, nullptr);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 5696 + 100);
    EXPECT_FALSE(f->Update());
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    const Bytes head = Head(72);
    // The header still names the table at 64, whose entries are those of the pages.
    EXPECT_EQ(64u, LoadU32BE(head.data() + 12));
    EXPECT_EQ(4160u, LoadU32BE(head.data() + 64));
    EXPECT_EQ(262144u, LoadU32BE(head.data() + 68));
    EXPECT_EQ(64, f->GetAllocTableOffset());
    // The next update finishes the work.
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(5696, f->GetAllocTableOffset());
    f->Close(true);
    f = OpenFile("Many");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    f->Close(false);
}

TEST_F(ManyPagesTest, AFailedHeaderWriteKeepsTheOldTableInUse) {
    ASSERT_TRUE(WriteManyPagesFile(Path("Many")));
    CPseudoResFile* f = OpenAndGrow();
    ASSERT_NE(f, nullptr);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 20);
    EXPECT_FALSE(f->Update());
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(64, f->GetAllocTableOffset());
    const Bytes head = Head(72);
    EXPECT_EQ(64u, LoadU32BE(head.data() + 12));
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(5696, f->GetAllocTableOffset());
    f->Close(true);
}

} // namespace
