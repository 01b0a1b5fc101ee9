// What the data compaction and the data check make today, recorded byte for byte, so that a
// faster way of doing the same work can be shown to make the same bytes and lines:
//   - the command-line compaction (KzMender -compdata) of the sample database and of the bench
//     profile at 10,000 records, each in both byte orders: a checksum of every file it leaves in
//     the database's folder, and of what kzsample made before it;
//   - the check (kzcheck, a whole program) of damaged copies of the sample: its exit status,
//     what it printed on standard output and error; and the same check run here in verify mode
//     on the same copy: the lines it logged, the damaged records and indexes it registered, the
//     registers it emptied and its outcome.
// What varies from run to run is masked before a file is summed (MaskRunMarks names it).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "DataFileMutations.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "StorageTestSupport.h"
#include "maintenance/DataCheck.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/ToolsSettings.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"

namespace {

namespace fs = std::filesystem;
using kzmainttest::ByteDamage;

const std::string kMender = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
constexpr char kNewName[] = "Compacted.KzD";

// FNV-1a over 64 bits: a checksum that is the same on every machine and build.
uint64_t Checksum(const kztest::Bytes& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

std::string HexOf(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Each program runs on the virtual tick clock: the cache flush and the other processes then
// take their turns at the same points in every run, so the bytes the compaction lays out do not
// depend on the machine's load or on the tree's speed.
kztest::ProgramResult RunWhole(const kztest::ProgramSandbox& box, const std::string& program,
                               const std::vector<std::string>& args) {
    kztest::ProgramRun run = box.Prepare(program, args, {"KZ_VIRTUAL_CLOCK=1"});
#if defined(KZ_SANITIZE)
    run.timeLimitSeconds = 500;
#else
    run.timeLimitSeconds = 100;
#endif
    kztest::ProgramResult result = kztest::RunProgram(run);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal << "\n" << result.err;
    return result;
}

uint32_t U32(const kztest::Bytes& b, size_t at, bool big) {
    if (at + 4 > b.size()) return 0;
    return big ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                     b[at + 3]
               : uint32_t(b[at + 3]) << 24 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 |
                     b[at];
}

void Zero(kztest::Bytes& b, size_t at, size_t count) {
    for (size_t i = at; i < at + count && i < b.size(); ++i)
        b[i] = 0;
}

// Every copy of text in the bytes (one byte a character, or two in either order) replaced by
// the same count of 'X'.
void Blank(kztest::Bytes& b, const std::string& text) {
    for (int width : {1, 2, -2}) {
        kztest::Bytes needle;
        for (char ch : text) {
            if (width == -2) needle.push_back(0);
            needle.push_back(uint8_t(ch));
            if (width == 2) needle.push_back(0);
        }
        for (auto it = std::search(b.begin(), b.end(), needle.begin(), needle.end()); it != b.end();
             it = std::search(it + 1, b.end(), needle.begin(), needle.end()))
            for (size_t i = 0; i < needle.size(); ++i)
                if (it[long(i)] != 0) it[long(i)] = 'X';
    }
}

// What varies from run to run, masked before a file is summed:
//   - the random part of the test's folder name wherever a path holds it (the folder's path is
//     of the same length in every run: "/tmp/golden-" and six characters), in every file;
//   - in an AppleDouble companion ("._" + name), the file dates entry (16 bytes: creation,
//     modification, backup and access dates);
//   - in a resource file of the structure's kind (the structure and the companions), the date
//     of every map entry (4 bytes at 16 of each 20-byte entry: when the resource was written);
//   - in a data file the compaction wrote, the identity stamp (4 bytes at 8) of the empty
//     table directory the new file was laid out with, left in the first block after the
//     segment table: it is drawn from the tick count (the file's own directory takes the old
//     file's stamp). The block is masked only when it still holds that empty directory (table
//     count 0, no index table).
//   - in a resource file of the standard layout, the data of every operation date 'RegA' (the
//     local day of the run: the programs' virtual clock starts at the real time).
// Zeroes the data of every 'RegA' of a resource file of the standard layout.
void MaskOperationDates(kztest::Bytes& bytes) {
    constexpr uint32_t kDateType = 0x52656741; // 'RegA'
    if (bytes.size() < 16) return;
    const size_t data = U32(bytes, 0, true);
    const size_t map = U32(bytes, 4, true);
    if (map + 28 > bytes.size()) return;
    const size_t typeList = map + (size_t(bytes[map + 24]) << 8 | bytes[map + 25]);
    if (typeList + 2 > bytes.size()) return;
    const size_t types = (size_t(bytes[typeList]) << 8 | bytes[typeList + 1]) + 1;
    for (size_t t = 0; t < types && typeList + 2 + 8 * t + 8 <= bytes.size(); ++t) {
        const size_t at = typeList + 2 + 8 * t;
        if (U32(bytes, at, true) != kDateType) continue;
        const size_t count = (size_t(bytes[at + 4]) << 8 | bytes[at + 5]) + 1;
        const size_t refs = typeList + (size_t(bytes[at + 6]) << 8 | bytes[at + 7]);
        for (size_t r = 0; r < count && refs + 12 * r + 12 <= bytes.size(); ++r) {
            const size_t offset = U32(bytes, refs + 12 * r + 4, true) & 0xFFFFFF;
            const size_t length = U32(bytes, data + offset, true);
            Zero(bytes, data + offset + 4, length);
        }
    }
}

void MaskRunMarks(const std::string& name, const std::string& folderName, bool compacted,
                  kztest::Bytes& bytes) {
    Blank(bytes, folderName);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".KzR") == 0 &&
        name.rfind("._", 0) != 0)
        MaskOperationDates(bytes);
    if (name.rfind("._", 0) == 0 && U32(bytes, 0, true) == 0x00051607u && bytes.size() >= 26) {
        const size_t entries = size_t(bytes[24]) << 8 | bytes[25];
        for (size_t e = 0; e < entries; ++e) {
            const size_t d = 26 + 12 * e;
            if (U32(bytes, d, true) == 8) Zero(bytes, U32(bytes, d + 4, true), 16);
        }
    }
    const uint32_t version = U32(bytes, 0, true);
    const bool pseudoBig = version >= 0x44445555u && version <= 0x44445559u;
    const uint32_t swapped = U32(bytes, 0, false);
    if ((pseudoBig || (swapped >= 0x44445555u && swapped <= 0x44445559u)) && bytes.size() >= 36) {
        const size_t map = U32(bytes, 8, pseudoBig);
        const size_t mapSize = U32(bytes, 16, pseudoBig);
        const size_t end = std::min(bytes.size(), map + mapSize);
        if (map + 2 <= end) {
            const size_t types = pseudoBig ? size_t(bytes[map]) << 8 | bytes[map + 1]
                                           : size_t(bytes[map + 1]) << 8 | bytes[map];
            size_t at = map + 2;
            for (size_t t = 0; t < types && at + 6 <= end; ++t) {
                const size_t n = pseudoBig ? size_t(bytes[at]) << 8 | bytes[at + 1]
                                           : size_t(bytes[at + 1]) << 8 | bytes[at];
                at += 6;
                for (size_t k = 0; k < n && at + 20 <= end; ++k, at += 20)
                    Zero(bytes, at + 16, 4);
            }
        }
    }
    if (compacted && name.size() > 4 && name.compare(name.size() - 4, 4, ".KzD") == 0 &&
        bytes.size() >= 64) {
        constexpr bool kBig = std::endian::native == std::endian::big;
        const size_t segmentTable = U32(bytes, 16, kBig) & ~size_t(63);
        const size_t segments = U32(bytes, 12, kBig);
        const size_t directory = (segmentTable + 326 * segments + 127) / 128 * 128;
        if (directory + 14 <= bytes.size() && bytes[directory] == 0 && bytes[directory + 1] == 0 &&
            U32(bytes, directory + 2, kBig) == 0xFFFFFFFFu)
            Zero(bytes, directory + 8, 4);
    }
}

// One line per file of the folder, in name order: "name size checksum" (run marks masked).
std::string FolderSums(const std::string& folder, const std::string& folderName, bool compacted) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        kztest::Bytes bytes = kztest::ReadFileBytes(folder + "/" + name);
        const size_t size = bytes.size();
        MaskRunMarks(name, folderName, compacted, bytes);
        text += name + " " + std::to_string(size) + " " + HexOf(Checksum(bytes)) + "\n";
    }
    return text;
}

// A sandbox whose path has the same length in every run: "/tmp/golden-" and six characters.
std::unique_ptr<kztest::ProgramSandbox> FixedLengthSandbox(const char* prefix) {
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was ? was : "";
    ::setenv("TMPDIR", "/tmp", 1);
    auto box = std::make_unique<kztest::ProgramSandbox>(prefix);
    if (was)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    return box;
}

// --- the compaction ---

struct CompactionCase {
    const char* name;
    std::vector<std::string> sampleOptions;
    const char* made;      // FolderSums of what kzsample made
    const char* compacted; // FolderSums once the compaction is done
};

void PrintTo(const CompactionCase& c, std::ostream* os) {
    *os << c.name;
}

class CompactionGolden : public ::testing::TestWithParam<CompactionCase> {};

TEST_P(CompactionGolden, TheSameBytesAsRecorded) {
    const CompactionCase& c = GetParam();
#if defined(KZ_SANITIZE)
    // Rebuilding every index of 10,000 records in the other byte order takes minutes in the
    // sanitizer tree; the other cases cover the same code there, and on the virtual clock this
    // case makes the same bytes in both trees.
    if (std::string(c.name) == "Bench10000OtherOrder") GTEST_SKIP() << "too slow in this tree";
#endif
    const std::unique_ptr<kztest::ProgramSandbox> sandbox = FixedLengthSandbox("golden");
    const kztest::ProgramSandbox& box = *sandbox;
    const std::string name = fs::path(box.Path()).filename().string();
    const std::string folder = box.Path("db");
    fs::create_directories(folder);
    std::vector<std::string> args = {folder};
    args.insert(args.end(), c.sampleOptions.begin(), c.sampleOptions.end());
    const kztest::ProgramResult made = RunWhole(box, KZ_SAMPLE_PROGRAM, args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(FolderSums(folder, name, false), c.made);

    const std::string structure = folder + "/" + kSampleStructureName;
    const kztest::ProgramResult compacted =
        RunWhole(box, kMender,
                 {"-compdata", structure, folder + "/" + kSampleDataName, folder + "/" + kNewName});
    ASSERT_EQ(compacted.status, 0) << compacted.err;
    EXPECT_EQ(FolderSums(folder, name, true), c.compacted);
    const kztest::ProgramResult checked = RunWhole(box, KZ_KZCHECK_PROGRAM, {structure});
    EXPECT_EQ(checked.status, 0) << checked.err;
}

// A data file of the other byte order is compacted without its index pages: its indexes are
// built again in the new file by the index builder's process, by sorting each table (the sort
// keeps its selection in that process's table state). So the compacted file of the other order
// has the size of the host order's, its index pages filled as the sorted build fills them; one
// built record by record would be larger (2555904 bytes for the bench profile at 10,000).
// The new file's companion holds the compaction's operation date ('RegA' 5), masked.
const CompactionCase kCompactionCases[] = {
    {"Sample",
     {},
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Sample.KzB 13888 1e9f48f5a8d4b63d\n"
     "Sample.KzD 458752 0f431432f1fb1290\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 196608 e501f1b60f3b4e4b\n"
     "Sample.RSR 286 c82d4a6318a37647\n",
     "._Compacted.KzD 98 b4f3d92c9e7d1963\n"
     "._Compacted.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Compacted.KzD 458752 89b2badd06a705bc\n"
     "Compacted.KzR 316 9ad58283372e3449\n"
     "Sample.KzB 13888 0467f339274eb4a0\n"
     "Sample.KzD 458752 0f431432f1fb1290\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 196608 e501f1b60f3b4e4b\n"
     "Sample.RSR 286 c82d4a6318a37647\n"},
    {"SampleOtherOrder",
     {"--other-order"},
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Sample.KzB 13888 1e9f48f5a8d4b63d\n"
     "Sample.KzD 458752 438e69ded2e22b2a\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 196608 6ed1e71f8afc9ec9\n"
     "Sample.RSR 286 c82d4a6318a37647\n",
     "._Compacted.KzD 98 b4f3d92c9e7d1963\n"
     "._Compacted.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Compacted.KzD 458752 7f089bcf496869cc\n"
     "Compacted.KzR 316 9ad58283372e3449\n"
     "Sample.KzB 13888 0467f339274eb4a0\n"
     "Sample.KzD 458752 438e69ded2e22b2a\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 196608 6ed1e71f8afc9ec9\n"
     "Sample.RSR 286 c82d4a6318a37647\n"},
    {"Bench10000",
     {"--profile", "bench", "--records", "10000"},
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Sample.KzB 8264 823c7f6d940c77ff\n"
     "Sample.KzD 2424832 d07e2366b3c9b78a\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 1507328 92ff844de91cacf0\n"
     "Sample.RSR 286 c82d4a6318a37647\n",
     "._Compacted.KzD 98 b4f3d92c9e7d1963\n"
     "._Compacted.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Compacted.KzD 2424832 cfb1c3f21fe5fe64\n"
     "Compacted.KzR 316 9ad58283372e3449\n"
     "Sample.KzB 8264 3666b0edf1e1a813\n"
     "Sample.KzD 2424832 d07e2366b3c9b78a\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 1507328 92ff844de91cacf0\n"
     "Sample.RSR 286 c82d4a6318a37647\n"},
    {"Bench10000OtherOrder",
     {"--profile", "bench", "--records", "10000", "--other-order"},
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Sample.KzB 8264 823c7f6d940c77ff\n"
     "Sample.KzD 2424832 207f63abcb49b6d5\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 1507328 95961d4f20d36f14\n"
     "Sample.RSR 286 c82d4a6318a37647\n",
     "._Compacted.KzD 98 b4f3d92c9e7d1963\n"
     "._Compacted.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzB 98 278337d81d62a27a\n"
     "._Sample.KzD 98 b4f3d92c9e7d1963\n"
     "._Sample.KzR 98 b4f3d92c9e7d1963\n"
     "._Sample.KzS 98 b80508a7560f04ef\n"
     "._Sample.RSR 98 278337d81d62a27a\n"
     "Compacted.KzD 2424832 0747bc870effea89\n"
     "Compacted.KzR 316 9ad58283372e3449\n"
     "Sample.KzB 8264 3666b0edf1e1a813\n"
     "Sample.KzD 2424832 207f63abcb49b6d5\n"
     "Sample.KzR 286 c82d4a6318a37647\n"
     "Sample.KzS 1507328 95961d4f20d36f14\n"
     "Sample.RSR 286 c82d4a6318a37647\n"},
};

INSTANTIATE_TEST_SUITE_P(Recorded, CompactionGolden, ::testing::ValuesIn(kCompactionCases),
                         [](const ::testing::TestParamInfo<CompactionCase>& info) {
                             return std::string(info.param.name);
                         });

// A second compaction into the name the structure already holds leaves the structure, which
// would take the same bytes again, as it is (the same file, not a copy put in its place), so
// the run makes none of the syncs that a replaced structure takes.
TEST(CompactionGoldenAgain, IntoTheNameTheStructureHoldsLeavesTheStructureAsItIs) {
    const std::unique_ptr<kztest::ProgramSandbox> sandbox = FixedLengthSandbox("again");
    const kztest::ProgramSandbox& box = *sandbox;
    const std::string folder = box.Path("db");
    fs::create_directories(folder);
    ASSERT_EQ(RunWhole(box, KZ_SAMPLE_PROGRAM, {folder}).status, 0);
    const std::string structure = folder + "/" + kSampleStructureName;
    const std::vector<std::string> compact = {
        "-compdata", structure, folder + "/" + kSampleDataName, folder + "/" + kNewName};
    kztest::ProgramResult run = RunWhole(box, kMender, compact);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat first {};
    ASSERT_EQ(::stat(structure.c_str(), &first), 0);
    const kztest::Bytes bytes = kztest::ReadFileBytes(structure);

    run = RunWhole(box, kMender, compact);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(kztest::ReadFileBytes(structure), bytes);
    struct stat second {};
    ASSERT_EQ(::stat(structure.c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "the structure was replaced";
    EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
    EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_EQ(RunWhole(box, KZ_KZCHECK_PROGRAM, {structure}).status, 0);
}

// --- the check of damaged copies ---

// What this process's check registers, and the stop dialog never shown.
class Registers final : public IStorageDamageServices, public IMaintenanceWindowServices {
public:
    Registers() {
        SetStorageDamageServices(this);
        SetMaintenanceWindowServices(this);
    }
    ~Registers() {
        SetStorageDamageServices(nullptr);
        SetMaintenanceWindowServices(nullptr);
    }
    void RegisterDamagedRecord(const DataFileContext*, int32_t t, int32_t n) override {
        text += "record " + std::to_string(t) + " " + std::to_string(n) + "\n";
    }
    void RegisterDamagedIndex(const DataFileContext*, int32_t i) override {
        text += "index " + std::to_string(i) + "\n";
    }
    void ClearDamageRegisters(const DataFileContext*, int32_t mask) override {
        text += "cleared " + std::to_string(mask) + "\n";
    }
    std::string text;
};

// Where damage goes in the sample's data file: a record of table 1 (by its number), the first
// record of tables 2 to 4 that lies in the segment, or a page of an index (by its page number).
enum class Target : uint8_t { kTableOneRecord, kSegmentRecord, kIndexPage, kNone };

struct CheckCase {
    const char* name;
    Target target;
    int32_t item; // the record's number, or the index and page as index * 1000 + page
    ByteDamage kind;
    int64_t offset; // from the start of the record block or index page
    size_t length;  // bytes of a run; the bit of a flip
    // What kzcheck ended with and printed.
    int status;
    const char* out;
    const char* err;
    // What the check in verify mode here logged; its closing text followed by what it
    // registered and emptied; what it found.
    const char* logged;
    const char* registered;
    const char* outcome;
};

std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

std::string OutcomeText(const DataCheckOutcome& o) {
    return "damage " + std::to_string(o.fDamage) + " hard " + std::to_string(o.fHardDamage) +
           " chains " + std::to_string(o.fChainsBroken) + " stopped " +
           std::to_string(o.fStoppedAll) + " result " + std::to_string(o.fResult);
}

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckGolden : public ::testing::TestWithParam<CheckCase> {
protected:
    static void SetUpTestSuite() {
        fBox = std::make_unique<kztest::ProgramSandbox>("golden-check");
        fs::create_directories(fBox->Path("made"));
        const kztest::ProgramResult made = RunWhole(*fBox, KZ_SAMPLE_PROGRAM, {fBox->Path("made")});
        fMade = made.exited && made.status == 0;
    }
    static void TearDownTestSuite() { fBox.reset(); }
    void SetUp() override {
        ASSERT_TRUE(fMade) << "the sample could not be made";
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        gToolsSettings.errorLimit = 0;
    }
    void TearDown() override {
        fOpen.Close();
        DisposeDataCheckErrorList();
    }
    std::vector<std::string> Paths(const std::string& folder) const {
        return {folder + "/" + kSampleDataName, folder + "/" + kSampleSegmentName};
    }
    // The file and offset of the case's target in the copy, read through its own tables.
    bool Place(const std::string& folder, const CheckCase& c, std::string* file, int64_t* at) {
        if (kzstoragetest::OpenDataFiles(fOpen, Paths(folder)) != noErr) return false;
        DataFileContext& db = fOpen.db;
        DataAddress address = 0;
        int32_t size = 0;
        if (c.target == Target::kTableOneRecord) {
            address = GetRecordAddress(db, c.item, 1, &size);
        } else if (c.target == Target::kSegmentRecord) {
            for (int16_t t = 2; t <= 4 && address == 0; ++t)
                for (int32_t n = 0; n < 100 && address == 0; ++n) {
                    const DataAddress a = GetRecordAddress(db, n, t, &size);
                    if (a > 0 && size > 0 && DataAddressSegmentIndex(a) != 0) address = a;
                }
        } else if (c.target == Target::kIndexPage) {
            address = GetIndexPageAddress(db, c.item % 1000, int16_t(c.item / 1000), &size);
        }
        fOpen.Close();
        if (address <= 0) return false;
        *file = Paths(folder)[size_t(DataAddressSegmentIndex(address))];
        *at = DataAddressOffset(address) + c.offset;
        return true;
    }

    static std::unique_ptr<kztest::ProgramSandbox> fBox;
    static bool fMade;
    kzstoragetest::OpenSegments fOpen;
};

std::unique_ptr<kztest::ProgramSandbox> CheckGolden::fBox;
bool CheckGolden::fMade = false;

TEST_P(CheckGolden, TheSameLinesAndRegistersAsRecorded) {
    const CheckCase& c = GetParam();
    const std::string folder = fBox->Path(std::string("case-") + c.name);
    fs::remove_all(folder);
    fs::copy(fBox->Path("made"), folder);
    if (c.target != Target::kNone) {
        std::string file;
        int64_t at = 0;
        ASSERT_TRUE(Place(folder, c, &file, &at)) << "no such place in the sample";
        ASSERT_TRUE(kzmainttest::DamageFileBytes(file, c.kind, size_t(at), c.length,
                                                 uint32_t(at) * 2654435761u));
    }

    const kztest::ProgramResult checked =
        RunWhole(*fBox, KZ_KZCHECK_PROGRAM, {folder + "/" + kSampleStructureName});
    EXPECT_EQ(checked.status, c.status);
    EXPECT_EQ(checked.out, c.out);
    // The result line names the data file after the program's name.
    std::string err = c.err;
    if (err.rfind("kzcheck: ", 0) == 0) err.insert(9, folder + "/" + kSampleDataName + ": ");
    EXPECT_EQ(checked.err, err);

    // The same check here, in verify mode over every table and index.
    ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, Paths(folder)), noErr);
    Registers registers;
    ASSERT_TRUE(CreateDataCheckErrorList());
    DataCheckRequest request;
    request.fRepair = false;
    request.fReportStream = NewHandle(0);
    const DataCheckOutcome outcome = CheckDataFile(fOpen.db, request);
    Handle logged = GetDataCheckErrorText();
    EXPECT_EQ(Lines(logged ? kztest::HandleText(logged) : std::string()), c.logged);
    EXPECT_EQ(Lines(kztest::HandleText(request.fReportStream)) + registers.text, c.registered);
    EXPECT_EQ(OutcomeText(outcome), c.outcome);
    DisposeHandle(request.fReportStream);
    fOpen.Close();
    fs::remove_all(folder);
}

constexpr ByteDamage kZeros = ByteDamage::kZeros;
constexpr ByteDamage kFlip = ByteDamage::kFlip;
constexpr ByteDamage kRandom = ByteDamage::kRandom;

const CheckCase kCheckCases[] = {
    {"Sound", Target::kNone, 0, kZeros, 0, 0, 0, "The data file is sound.\n", "", "",
     "The data file is sound.\n"
     "cleared 3\n",
     "damage 0 hard 0 chains 0 stopped 0 result 1"},
    {"RecordDataFlipped", Target::kTableOneRecord, 50, kFlip, 20, 3, 1,
     "The data file has damaged records or index pages.\n",
     "kzcheck: The data file has damaged records or index pages.\n",
     "Record 50 of table 1: checksum mismatch\n"
     "Record 50 of table 1: checksum mismatch\n",
     "The data file has damaged records or index pages.\n"
     "record 1 50\n"
     "record 1 50\n",
     "damage 1 hard 0 chains 0 stopped 0 result 2"},
    {"RecordNumberFlipped", Target::kTableOneRecord, 7, kFlip, 7, 0, 1,
     "The data file's block structure is damaged: a repair will rebuild it from its records.\n",
     "kzcheck: The data file's block structure is damaged: a repair will rebuild it from its "
     "records.\n",
     "Record 7 of table 1: header mismatch\n",
     "The data file's block structure is damaged: a repair will rebuild it from its records.\n"
     "record 1 7\n",
     "damage 1 hard 1 chains 0 stopped 0 result 3"},
    {"RecordZeroed", Target::kTableOneRecord, 99, kZeros, 0, 64, 1,
     "The data file's block structure is damaged: a repair will rebuild it from its records.\n",
     "kzcheck: The data file's block structure is damaged: a repair will rebuild it from its "
     "records.\n",
     "Record 99 of table 1: header mismatch\n",
     "The data file's block structure is damaged: a repair will rebuild it from its records.\n"
     "record 1 99\n",
     "damage 1 hard 1 chains 0 stopped 0 result 3"},
    {"SegmentRecordRandom", Target::kSegmentRecord, 0, kRandom, 14, 32, 1,
     "The data file has damaged records or index pages.\n",
     "kzcheck: The data file has damaged records or index pages.\n",
     "Record 50 of table 2: checksum mismatch\n"
     "Record 50 of table 2: checksum mismatch\n",
     "The data file has damaged records or index pages.\n"
     "record 2 50\n"
     "record 2 50\n",
     "damage 1 hard 0 chains 0 stopped 0 result 2"},
    {"IndexPageKeysRandom", Target::kIndexPage, 2000, kRandom, 40, 24, 1,
     "The data file has damaged records or index pages.\n",
     "kzcheck: The data file has damaged records or index pages.\n",
     "Index ???????????? page 0: length or size out of range\n",
     "The data file has damaged records or index pages.\n"
     "index 2\n",
     "damage 1 hard 0 chains 0 stopped 0 result 2"},
    {"IndexPageZeroed", Target::kIndexPage, 1000, kZeros, 0, 128, 1,
     "The data file has damaged records or index pages.\n",
     "kzcheck: The data file has damaged records or index pages.\n",
     "Index ???????????? page 0: key count out of range\n",
     "The data file has damaged records or index pages.\n"
     "index 1\n",
     "damage 1 hard 0 chains 0 stopped 0 result 2"},
};

INSTANTIATE_TEST_SUITE_P(Recorded, CheckGolden, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
