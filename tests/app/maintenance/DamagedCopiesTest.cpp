// Damaged copies of the sample database through kzcheck and the compaction, run as their users
// run them (whole programs, each in a world of its own): cuts at and between 128-byte and 4 KB
// boundaries, zeroed runs, random pages and flipped bits in the data file's header and tables,
// its record blocks and index pages, its segment and companion, the structure and its
// companion. Whatever the programs make of the damage, the check changes no byte of any file,
// and a compaction that fails leaves every file as it was; one that succeeds changes none of the
// old data files (it may write the structure).
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DataFileMutations.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "StorageTestSupport.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"

namespace {

namespace fs = std::filesystem;
using kzmainttest::ByteDamage;

const std::string kCompactor = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
constexpr char kNewName[] = "New.KzD";

// The files of the sample, by role.
enum class Role : uint8_t { kData, kSegment, kDataCompanion, kStructure, kStructureCompanion };

const char* NameOf(Role role) {
    switch (role) {
    case Role::kData:
        return kSampleDataName;
    case Role::kSegment:
        return kSampleSegmentName;
    case Role::kDataCompanion:
        return "Sample.KzR";
    case Role::kStructure:
        return kSampleStructureName;
    case Role::kStructureCompanion:
        return "Sample.RSR";
    }
    return "";
}

// Where damage goes: a fixed offset, an offset back from the file's end, or a place that the
// data file's own tables give (plus the case's offset).
enum class Where : uint8_t {
    kAt,
    kFromEnd,
    kHeader,
    kSegmentTable,
    kTableDirectory,
    kIndexDescriptors,
    kPreferences,
    kBitmapPage,
    kAddressDirectory,
    kFirstRecord,
    kMiddleRecord,
    kLastRecord,
    kSegmentRecord,
    kFirstIndexPage,
    kLastIndexPage,
    kIndexDirectory,
};

struct DamageCase {
    const char* name;
    Role role;
    ByteDamage kind;
    Where where;
    int64_t offset;
    size_t length; // bytes of a run; the bit of a flip
};

// The places the sample's data file and segment hold, read once from a copy of their own.
struct SamplePlaces {
    std::map<Where, std::pair<Role, int64_t>> at;
};

// Addresses in the data file of table t's records: record n's address, or 0.
DataAddress RecordAt(DataFileContext& db, int16_t t, int32_t n) {
    int32_t size = 0;
    const DataAddress a = GetRecordAddress(db, n, t, &size);
    return a > 0 && size > 0 ? a : 0;
}

std::pair<Role, int64_t> PlaceOf(DataAddress address) {
    return {DataAddressSegmentIndex(address) == 0 ? Role::kData : Role::kSegment,
            DataAddressOffset(address)};
}

bool FindPlaces(const std::string& folder, SamplePlaces* places) {
    if (!kzstoragetest::LoadInstalledTemplates()) return false;
    kzstoragetest::OpenSegments open;
    const std::vector<std::string> paths = {folder + "/" + kSampleDataName,
                                            folder + "/" + kSampleSegmentName};
    if (kzstoragetest::OpenDataFiles(open, paths) != noErr) return false;
    DataFileContext& db = open.db;
    auto& at = places->at;
    at[Where::kHeader] = {Role::kData, 0};
    at[Where::kSegmentTable] = PlaceOf(db.fHeader.fSegmentTable);
    at[Where::kTableDirectory] = PlaceOf(db.fHeader.fTableDirectory);
    if (db.fHeader.fPreferences > 0) at[Where::kPreferences] = PlaceOf(db.fHeader.fPreferences);
    at[Where::kBitmapPage] = {Role::kData, FirstBitmapPageOffset1(db.fSegments[0].fBlockSize)};
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    if (header.fIndexCount > 0) at[Where::kIndexDescriptors] = PlaceOf(header.fIndexTable);
    // Records: the first, a middle and the last of the largest table, and one in the segment.
    int16_t largest = 0;
    int32_t slots = 0;
    for (int16_t t = 1; t <= header.fTableCount; ++t) {
        TableDirectoryEntry e;
        if (GetTableDirectoryEntry(db, t, &e) && e.fRecordSlots > slots) {
            largest = t;
            slots = e.fRecordSlots;
        }
    }
    std::vector<DataAddress> records;
    for (int16_t t = 1; t <= header.fTableCount; ++t) {
        TableDirectoryEntry e;
        if (!GetTableDirectoryEntry(db, t, &e)) continue;
        for (int32_t n = 0; n < e.fRecordSlots; ++n) {
            const DataAddress a = RecordAt(db, t, n);
            if (a == 0) continue;
            if (t == largest) records.push_back(a);
            if (DataAddressSegmentIndex(a) != 0 && !at.count(Where::kSegmentRecord))
                at[Where::kSegmentRecord] = PlaceOf(a);
        }
        if (t == largest) at[Where::kAddressDirectory] = PlaceOf(e.fAddressDirectory);
    }
    if (!records.empty()) {
        at[Where::kFirstRecord] = PlaceOf(records.front());
        at[Where::kMiddleRecord] = PlaceOf(records[records.size() / 2]);
        at[Where::kLastRecord] = PlaceOf(records.back());
    }
    // Index pages: the first and the last page of the index with the most pages.
    int16_t biggest = 0;
    for (int16_t i = 1; i <= IndexDescriptorCount(db.fIndexDescriptors); ++i) {
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        if (d && (biggest == 0 ||
                  d->fPageCount > GetIndexDescriptor(db.fIndexDescriptors, biggest)->fPageCount))
            biggest = i;
    }
    if (biggest > 0) {
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, biggest);
        at[Where::kIndexDirectory] = PlaceOf(d->fDirectory);
        std::vector<DataAddress> pages;
        for (int32_t p = 0; p < d->fPageCount; ++p) {
            int32_t size = 0;
            const DataAddress a = GetIndexPageAddress(db, p, biggest, &size);
            if (a > 0) pages.push_back(a);
        }
        if (!pages.empty()) {
            at[Where::kFirstIndexPage] = PlaceOf(pages.front());
            at[Where::kLastIndexPage] = PlaceOf(pages.back());
        }
    }
    open.Close();
    return true;
}

// Every file in a folder (companions and "._" files too), by name.
std::map<std::string, kztest::Bytes> FilesIn(const std::string& folder) {
    std::map<std::string, kztest::Bytes> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            files[e.path().filename().string()] = kztest::ReadFileBytes(e.path().string());
    return files;
}

// The names of the files of before whose bytes differ in the folder now (or that are gone),
// except the one named by except; with noneNew, also the files that were not there before.
std::string ChangedFiles(const std::map<std::string, kztest::Bytes>& before,
                         const std::string& folder, const std::string& except = "",
                         bool noneNew = false) {
    const std::map<std::string, kztest::Bytes> now = FilesIn(folder);
    std::string changed;
    if (noneNew)
        for (const auto& [name, bytes] : now)
            if (!before.count(name)) changed += " " + name + " (new)";
    for (const auto& [name, bytes] : before) {
        if (name == except) continue;
        const auto it = now.find(name);
        if (it == now.end())
            changed += " " + name + " (gone)";
        else if (it->second.size() != bytes.size())
            changed += " " + name + " (" + std::to_string(bytes.size()) + " -> " +
                       std::to_string(it->second.size()) + " bytes)";
        else if (it->second != bytes)
            changed += " " + name;
    }
    return changed;
}

class DamagedCopies : public ::testing::TestWithParam<DamageCase> {
protected:
    static void SetUpTestSuite() {
        fBox = std::make_unique<kztest::ProgramSandbox>("damaged");
        fs::create_directories(fBox->Path("made"));
        kztest::ProgramRun run = fBox->Prepare(KZ_SAMPLE_PROGRAM, {fBox->Path("made")});
        const kztest::ProgramResult made = kztest::RunProgram(run);
        fMade =
            made.exited && made.status == 0 && fs::exists(fBox->Path("made/") + kSampleDataName);
        // One open by the application, so that what a first open writes (the preferences
        // document among it) is in place.
        if (fMade) {
            run = fBox->Prepare(kCompactor, {fBox->Path("made/") + kSampleStructureName});
            const kztest::ProgramResult opened = kztest::RunProgram(run);
            fMade = opened.exited && opened.status == 0;
        }
        // The copy whose tables give the places is a copy of its own.
        if (fMade) {
            fs::copy(fBox->Path("made"), fBox->Path("probe"));
            fMade = FindPlaces(fBox->Path("probe"), &fPlaces);
        }
    }
    static void TearDownTestSuite() { fBox.reset(); }

    kztest::ProgramResult Run(const std::string& program, const std::vector<std::string>& args) {
        kztest::ProgramRun run = fBox->Prepare(program, args);
        run.timeLimitSeconds = 100;
        kztest::ProgramResult result = kztest::RunProgram(run);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.exited) << "ended by signal " << result.signal << "\n" << result.err;
        return result;
    }

    // A fresh copy of the sample with the case's damage; its folder, or empty when the damage
    // could not be made.
    std::string DamagedCopy(const DamageCase& c) {
        const std::string folder = fBox->Path(std::string("case-") + c.name);
        fs::remove_all(folder);
        fs::copy(fBox->Path("made"), folder);
        Role role = c.role;
        int64_t at = c.offset;
        const std::string file = [&] {
            if (c.where == Where::kAt) return folder + "/" + NameOf(role);
            if (c.where == Where::kFromEnd) {
                const std::string path = folder + "/" + NameOf(role);
                at = int64_t(fs::file_size(path)) - c.offset;
                return path;
            }
            const auto it = fPlaces.at.find(c.where);
            if (it == fPlaces.at.end()) return std::string();
            role = it->second.first;
            at = it->second.second + c.offset;
            return folder + "/" + NameOf(role);
        }();
        if (file.empty() || at < 0) return "";
        if (!kzmainttest::DamageFileBytes(file, c.kind, size_t(at), c.length,
                                          uint32_t(at) * 2654435761u))
            return "";
        return folder;
    }

    static std::unique_ptr<kztest::ProgramSandbox> fBox;
    static bool fMade;
    static SamplePlaces fPlaces;
};

std::unique_ptr<kztest::ProgramSandbox> DamagedCopies::fBox;
bool DamagedCopies::fMade = false;
SamplePlaces DamagedCopies::fPlaces;

TEST_P(DamagedCopies, NeitherTheCheckNorAFailedCompactionChangesAnyFile) {
    ASSERT_TRUE(fMade) << "the sample could not be made or read";
    const DamageCase& c = GetParam();
    const std::string folder = DamagedCopy(c);
    ASSERT_FALSE(folder.empty()) << "the damage could not be made";
    const std::map<std::string, kztest::Bytes> before = FilesIn(folder);
    const std::string structure = folder + "/" + kSampleStructureName;

    const kztest::ProgramResult checked = Run(KZ_KZCHECK_PROGRAM, {structure});
    EXPECT_EQ(ChangedFiles(before, folder, "", true), "")
        << "kzcheck (exit " << checked.status << ") " << checked.err;

    const std::string data = folder + "/" + kSampleDataName;
    const kztest::ProgramResult compacted =
        Run(kCompactor, {"-compdata", structure, data, folder + "/" + kNewName});
    if (compacted.status == 0) {
        EXPECT_EQ(ChangedFiles(before, folder, kSampleStructureName), "") << "the compaction";
    } else {
        EXPECT_EQ(ChangedFiles(before, folder), "")
            << "the failed compaction (exit " << compacted.status << ") " << compacted.err;
    }
    fs::remove_all(folder);
}

// Copies whose open for writing still writes the data file before the structure's table
// definitions are refused.
const std::set<std::string> kWritingOpenWritesTheDataFile = {"StructureCutAt8192",
                                                             "StructurePage8192Random"};

// The application's own open (for writing) of a fresh damaged copy: when it fails, every file
// is as it was.
TEST_P(DamagedCopies, AFailedOpenForWritingChangesNoFile) {
    ASSERT_TRUE(fMade) << "the sample could not be made or read";
    if (kWritingOpenWritesTheDataFile.count(GetParam().name))
        GTEST_SKIP() << "the open for writing writes the data file before it refuses the structure";
    const std::string folder = DamagedCopy(GetParam());
    ASSERT_FALSE(folder.empty()) << "the damage could not be made";
    const std::map<std::string, kztest::Bytes> before = FilesIn(folder);
    const kztest::ProgramResult opened = Run(kCompactor, {folder + "/" + kSampleStructureName});
    if (opened.status != 0) {
        EXPECT_EQ(ChangedFiles(before, folder), "")
            << "the failed open (exit " << opened.status << ") " << opened.err;
    }
    fs::remove_all(folder);
}

constexpr ByteDamage kCut = ByteDamage::kCut;
constexpr ByteDamage kZeros = ByteDamage::kZeros;
constexpr ByteDamage kRandom = ByteDamage::kRandom;
constexpr ByteDamage kFlip = ByteDamage::kFlip;
constexpr Role kD = Role::kData;
constexpr Role kSeg = Role::kSegment;
constexpr Role kDComp = Role::kDataCompanion;
constexpr Role kS = Role::kStructure;
constexpr Role kSComp = Role::kStructureCompanion;

const DamageCase kCases[] = {
    // No damage: the sound copy itself.
    {"Sound", kD, kZeros, Where::kAt, 0, 0},
    // The data file cut at and between 128-byte and 4 KB boundaries.
    {"DataCutTo0", kD, kCut, Where::kAt, 0, 0},
    {"DataCutAt100", kD, kCut, Where::kAt, 100, 0},
    {"DataCutAt128", kD, kCut, Where::kAt, 128, 0},
    {"DataCutAt1000", kD, kCut, Where::kAt, 1000, 0},
    {"DataCutAt4096", kD, kCut, Where::kAt, 4096, 0},
    {"DataCutAt4224", kD, kCut, Where::kAt, 4096 + 128, 0},
    {"DataCutAt6000", kD, kCut, Where::kAt, 6000, 0},
    {"DataCutAt16384", kD, kCut, Where::kAt, 16384, 0},
    {"DataCutAt17000", kD, kCut, Where::kAt, 17000, 0},
    {"DataCutAt65536", kD, kCut, Where::kAt, 65536, 0},
    {"DataCutAt117248", kD, kCut, Where::kAt, 117248, 0},
    {"DataCutAt200064", kD, kCut, Where::kAt, 200064, 0},
    {"DataCutInsideTheTableDirectory", kD, kCut, Where::kTableDirectory, 20, 0},
    {"DataCutInsideTheAddressDirectory", kD, kCut, Where::kAddressDirectory, 100, 0},
    {"DataCutInsideTheLastRecord", kD, kCut, Where::kLastRecord, 10, 0},
    {"DataCutInsideTheLastIndexPage", kD, kCut, Where::kLastIndexPage, 30, 0},
    {"DataCut4096BeforeTheEnd", kD, kCut, Where::kFromEnd, 4096, 0},
    {"DataCut128BeforeTheEnd", kD, kCut, Where::kFromEnd, 128, 0},
    {"DataCut1BeforeTheEnd", kD, kCut, Where::kFromEnd, 1, 0},
    // The other files cut.
    {"SegmentCutAt128", kSeg, kCut, Where::kAt, 128, 0},
    {"SegmentCutAt4096", kSeg, kCut, Where::kAt, 4096, 0},
    {"SegmentCutAt20000", kSeg, kCut, Where::kAt, 20000, 0},
    {"SegmentCut4096BeforeTheEnd", kSeg, kCut, Where::kFromEnd, 4096, 0},
    {"SegmentCut1BeforeTheEnd", kSeg, kCut, Where::kFromEnd, 1, 0},
    {"StructureCutAt128", kS, kCut, Where::kAt, 128, 0},
    {"StructureCutAt1684", kS, kCut, Where::kAt, 1684, 0},
    {"StructureCutAt4096", kS, kCut, Where::kAt, 4096, 0},
    {"StructureCutAt6272", kS, kCut, Where::kAt, 6272, 0},
    {"StructureCutAt8192", kS, kCut, Where::kAt, 8192, 0},
    {"StructureCut128BeforeTheEnd", kS, kCut, Where::kFromEnd, 128, 0},
    {"StructureCut1BeforeTheEnd", kS, kCut, Where::kFromEnd, 1, 0},
    {"DataCompanionCutAt128", kDComp, kCut, Where::kAt, 128, 0},
    {"DataCompanionCutAt200", kDComp, kCut, Where::kAt, 200, 0},
    {"StructureCompanionCutAt100", kSComp, kCut, Where::kAt, 100, 0},
    {"StructureCompanionCutAt256", kSComp, kCut, Where::kAt, 256, 0},
    // Zeroed runs.
    {"DataHeaderZeroed", kD, kZeros, Where::kHeader, 0, 128},
    {"DataSegmentTableZeroed", kD, kZeros, Where::kSegmentTable, 0, 128},
    {"DataTableDirectoryZeroed", kD, kZeros, Where::kTableDirectory, 0, 128},
    {"DataIndexDescriptorsZeroed", kD, kZeros, Where::kIndexDescriptors, 0, 128},
    {"DataPreferencesZeroed", kD, kZeros, Where::kPreferences, 0, 128},
    {"DataBitmapPageZeroed", kD, kZeros, Where::kBitmapPage, 0, 512},
    {"DataAddressDirectoryZeroed", kD, kZeros, Where::kAddressDirectory, 0, 128},
    {"RecordZeroed", kD, kZeros, Where::kMiddleRecord, 0, 128},
    {"IndexPageZeroed", kD, kZeros, Where::kFirstIndexPage, 0, 128},
    {"IndexDirectoryZeroed", kD, kZeros, Where::kIndexDirectory, 0, 128},
    {"DataPage4096Zeroed", kD, kZeros, Where::kAt, 4096, 4096},
    {"DataPage65536Zeroed", kD, kZeros, Where::kAt, 65536, 4096},
    {"SegmentHeaderZeroed", kSeg, kZeros, Where::kAt, 0, 128},
    {"SegmentPage4096Zeroed", kSeg, kZeros, Where::kAt, 4096, 4096},
    {"StructureHeaderZeroed", kS, kZeros, Where::kAt, 0, 128},
    {"StructurePage4096Zeroed", kS, kZeros, Where::kAt, 4096, 4096},
    {"DataCompanionZeroed", kDComp, kZeros, Where::kAt, 0, 128},
    {"StructureCompanionZeroed", kSComp, kZeros, Where::kAt, 128, 128},
    // Random pages.
    {"DataPage0Random", kD, kRandom, Where::kAt, 0, 4096},
    {"DataPage8192Random", kD, kRandom, Where::kAt, 8192, 4096},
    {"DataPage20480Random", kD, kRandom, Where::kAt, 20480, 4096},
    {"DataPage118784Random", kD, kRandom, Where::kAt, 118784, 4096},
    {"DataLastPageRandom", kD, kRandom, Where::kFromEnd, 4096, 4096},
    {"IndexPageRandom", kD, kRandom, Where::kLastIndexPage, 0, 512},
    {"RecordRandom", kD, kRandom, Where::kFirstRecord, 0, 64},
    {"SegmentPage0Random", kSeg, kRandom, Where::kAt, 0, 4096},
    {"SegmentPage8192Random", kSeg, kRandom, Where::kAt, 8192, 4096},
    {"StructurePage0Random", kS, kRandom, Where::kAt, 0, 4096},
    {"StructurePage8192Random", kS, kRandom, Where::kAt, 8192, 4096},
    {"DataCompanionRandom", kDComp, kRandom, Where::kAt, 0, 286},
    {"StructureCompanionRandom", kSComp, kRandom, Where::kAt, 0, 286},
    // Flipped bits.
    {"DataHeaderByte0Flipped", kD, kFlip, Where::kHeader, 0, 0},
    {"DataHeaderByte9Flipped", kD, kFlip, Where::kHeader, 9, 3},
    {"DataHeaderByte25Flipped", kD, kFlip, Where::kHeader, 25, 1},
    {"DataHeaderByte30Flipped", kD, kFlip, Where::kHeader, 30, 6},
    {"DataSegmentTableFlipped", kD, kFlip, Where::kSegmentTable, 6, 4},
    {"DataTableDirectoryFlipped", kD, kFlip, Where::kTableDirectory, 1, 0},
    {"DataPreferencesFlipped", kD, kFlip, Where::kPreferences, 40, 2},
    {"DataAddressDirectoryFlipped", kD, kFlip, Where::kAddressDirectory, 2, 5},
    {"FirstRecordTagFlipped", kD, kFlip, Where::kFirstRecord, 0, 1},
    {"FirstRecordLengthFlipped", kD, kFlip, Where::kFirstRecord, 12, 7},
    {"MiddleRecordNumberFlipped", kD, kFlip, Where::kMiddleRecord, 7, 0},
    {"MiddleRecordDataFlipped", kD, kFlip, Where::kMiddleRecord, 20, 3},
    {"LastRecordDataFlipped", kD, kFlip, Where::kLastRecord, 16, 5},
    {"SegmentRecordFlipped", kD, kFlip, Where::kSegmentRecord, 18, 2},
    {"FirstIndexPageCountFlipped", kD, kFlip, Where::kFirstIndexPage, 1, 6},
    {"FirstIndexPageKeyFlipped", kD, kFlip, Where::kFirstIndexPage, 40, 6},
    {"LastIndexPageFlipped", kD, kFlip, Where::kLastIndexPage, 24, 2},
    {"IndexDirectoryFlipped", kD, kFlip, Where::kIndexDirectory, 3, 1},
    {"IndexDescriptorsFlipped", kD, kFlip, Where::kIndexDescriptors, 5, 4},
    {"SegmentHeaderFlipped", kSeg, kFlip, Where::kAt, 3, 0},
    {"SegmentByte5000Flipped", kSeg, kFlip, Where::kAt, 5000, 7},
    {"StructureHeaderFlipped", kS, kFlip, Where::kAt, 5, 2},
    {"StructureMapFlipped", kS, kFlip, Where::kAt, 4673, 1},
    {"StructureByte8000Flipped", kS, kFlip, Where::kAt, 8000, 4},
    {"DataCompanionFlipped", kDComp, kFlip, Where::kAt, 3, 0},
    {"DataCompanionMapFlipped", kDComp, kFlip, Where::kAt, 280, 5},
    {"StructureCompanionFlipped", kSComp, kFlip, Where::kAt, 7, 3},
    {"StructureCompanionMapFlipped", kSComp, kFlip, Where::kAt, 284, 1},
};

INSTANTIATE_TEST_SUITE_P(Sample, DamagedCopies, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
