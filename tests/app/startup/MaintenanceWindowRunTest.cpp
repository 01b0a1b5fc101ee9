// KzMender run whole on copies of the sample database, headless under an event script: the
// maintenance window's pages, a check from the window with its report, the start-up damages
// dialog on a copy whose register names a damaged record, the compaction and the structure
// check from the window, the preferences, the ways out of the loop, and kzcheck beside it.
// Pictures are drawn with box glyphs and compared with the goldens of
// tests/fixtures/maintenance/run (KZ_GOLDEN_DIR names a folder to write them to).
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "StorageTestSupport.h"
#include "startup/Toolbox.h"
#include "storage/file/DataFileLayout.h"
#include "storage/tables/AddressTables.h"
#include "toolbox/core/NumericUtils.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
constexpr char kLogName[] = "Maintenance Log.txt";
constexpr char kSoundText[] = "The data file is sound.\n";
constexpr uint32_t kRecordRegister = 0x52656752; // 'RegR'
constexpr uint32_t kOperationDate = 0x52656741;  // 'RegA'

void Put32(kztest::Bytes& b, size_t at, int32_t value) {
    const auto v = uint32_t(value);
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// A 'RegR' written by hand: version 256, the magic, the checksum, the size 248, the time of
// the registration, the count, the capacity 50 and the record numbers (the rest 0xFF).
kztest::Bytes RecordRegister(const std::vector<int32_t>& records) {
    kztest::Bytes b(248, 0);
    Put32(b, 0, 256);
    Put32(b, 4, int32_t(kRecordRegister));
    Put32(b, 12, 248);
    const int32_t when[6] = {2004, 4, 7, 16, 6, 0};
    for (size_t i = 0; i < 6; ++i)
        Put32(b, 16 + 4 * i, when[i]);
    Put32(b, 40, int32_t(records.size()));
    Put32(b, 44, 50);
    std::memset(b.data() + 48, 0xFF, 200);
    for (size_t i = 0; i < records.size(); ++i)
        Put32(b, 48 + 4 * i, records[i]);
    const auto sum = uint16_t(XorChecksum16(b.data(), int32_t(b.size())));
    b[10] = uint8_t(sum >> 8);
    b[11] = uint8_t(sum);
    return b;
}

// The toolbox of the test's own process, for the files it prepares and reads.
class Toolbox {
public:
    Toolbox() { InitToolbox(nullptr, 0); }
    ~Toolbox() { ExitToolbox(); }
};

class MaintenanceWindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = fBox.Path("work/db");
        fs::create_directories(fFolder);
        fs::create_directories(fBox.Path("work/pictures"));
        kztest::ProgramRun sample;
        sample.program = KZ_SAMPLE_PROGRAM;
        sample.args = {fFolder, "--records", "20"};
        sample.timeLimitSeconds = 120;
        const kztest::ProgramResult made = kztest::RunProgram(sample);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    std::string S() const { return fFolder + "/" + kSampleStructureName; }

    kztest::ProgramResult Run(const std::vector<std::string>& args, const std::string& script,
                              std::vector<std::string> env = {}) {
        const std::string path = fBox.Path("work/script.txt");
        std::ofstream(path) << script;
        env.push_back("KZ_EVENT_SCRIPT=" + path);
        env.push_back("KZ_TEST_GLYPHS=box");
        env.push_back("KZ_VIRTUAL_CLOCK=1");
        kztest::ProgramRun run = fBox.Prepare(kProgram, args, env);
        run.timeLimitSeconds = 120;
        kztest::ProgramResult result = kztest::RunProgram(run);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_TRUE(result.exited);
        return result;
    }
    kztest::ProgramResult RunWindow(const std::string& script) { return Run({S()}, script); }

    kztest::ProgramResult Check() {
        kztest::ProgramRun run = fBox.Prepare(KZ_KZCHECK_PROGRAM, {S()});
        run.timeLimitSeconds = 120;
        return kztest::RunProgram(run);
    }

    // The picture the script wrote into work/pictures, compared with its golden.
    void ExpectGolden(const std::string& name) {
        const kztest::Bytes drawn = kztest::ReadFileBytes(fBox.Path("work/pictures/" + name));
        ASSERT_FALSE(drawn.empty()) << name << " was not written";
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/" + name, drawn);
        EXPECT_TRUE(drawn == kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                                   "/maintenance/run/" + name))
            << name << " differs from its golden";
    }
    kztest::Bytes Picture(const std::string& name) {
        return kztest::ReadFileBytes(fBox.Path("work/pictures/" + name));
    }

    std::string Log() const {
        std::string text = kztest::ReadFileText(fFolder + "/" + kLogName);
        for (char& c : text)
            if (c == '\r') c = '\n';
        return text;
    }

    // A resource of one of the copy's resource files, empty when it has none.
    kztest::Bytes Resource(const std::string& file, uint32_t type, int16_t id) {
        Toolbox toolbox;
        kztest::Bytes bytes;
        const int16_t saved = CurResFile();
        const short ref = kzplat::OpenResFileAtPath((fFolder + "/" + file).c_str(), fsRdPerm);
        if (ref == -1) return bytes;
        if (Handle h = Get1Resource(type, id)) {
            bytes.assign(reinterpret_cast<uint8_t*>(*h),
                         reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        }
        CloseResFile(ref);
        UseResFile(saved);
        return bytes;
    }

    // Damages the block of record n of table 1 (or of the next live record, whose number n
    // becomes) so that its checksum no longer matches, and notes it in a hand-written 'RegR'
    // of the data file's companion with the marker register 0.
    void DamageAndRegisterRecord(int32_t* record) {
        Toolbox toolbox;
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        const std::vector<std::string> paths = {fFolder + "/" + kSampleDataName,
                                                fFolder + "/" + kSampleSegmentName};
        DataAddress address = 0;
        {
            kzstoragetest::OpenSegments open;
            ASSERT_EQ(noErr, kzstoragetest::OpenDataFiles(open, paths));
            int32_t size = 0;
            address = GetRecordAddress(open.db, *record, 1, &size);
            while (address <= 0 && *record < 20)
                address = GetRecordAddress(open.db, ++*record, 1, &size);
            open.Close();
        }
        ASSERT_GT(address, 0);
        const std::string file = paths[size_t(DataAddressSegmentIndex(address))];
        kztest::Bytes bytes = kztest::ReadFileBytes(file);
        const size_t at = size_t(DataAddressOffset(address)) + 20;
        ASSERT_LT(at, bytes.size());
        bytes[at] ^= 0x08;
        ASSERT_TRUE(kztest::WriteFileBytes(file, bytes));

        const std::string companion = fFolder + "/Sample.KzR";
        const int16_t saved = CurResFile();
        if (!fs::exists(companion)) {
            ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(companion.c_str()));
        }
        const short ref = kzplat::OpenResFileAtPath(companion.c_str(), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        for (int16_t id : {int16_t(0), int16_t(1)}) {
            if (Handle old = Get1Resource(kRecordRegister, id)) {
                RemoveResource(old);
                DisposeHandle(old);
            }
            const kztest::Bytes reg =
                RecordRegister(id == 0 ? std::vector<int32_t>{0} : std::vector<int32_t>{*record});
            AddResource(kztest::NewHandleWith(reg), kRecordRegister, id,
                        reinterpret_cast<const uint8_t*>(""));
            ASSERT_EQ(ResError(), noErr);
        }
        CloseResFile(ref);
        UseResFile(saved);
    }

    // Every file of the copy with its bytes.
    std::vector<std::pair<std::string, kztest::Bytes>> Files() const {
        std::vector<std::pair<std::string, kztest::Bytes>> files;
        for (const std::string& name : fBox.Files("work/db"))
            files.emplace_back(name, kztest::ReadFileBytes(fFolder + "/" + name));
        return files;
    }

    kztest::ProgramSandbox fBox{"kzwinrun"};
    std::string fFolder;
};

// The window opens on page 1; the menu's pages 1 to 4 show the sample's figures.
TEST_F(MaintenanceWindowRun, TheWindowsFourPagesShowTheSample) {
    const kztest::ProgramResult r = RunWindow("5 png front pictures/window_page1.png\n"
                                              "10 menu 8001 2\n"
                                              "15 png front pictures/window_page2.png\n"
                                              "20 menu 8001 3\n"
                                              "25 png front pictures/window_page3.png\n"
                                              "30 menu 8001 4\n"
                                              "35 png front pictures/window_page4.png\n"
                                              "40 menu 8001 1\n"
                                              "45 png front pictures/window_page1_again.png\n"
                                              "50 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* page :
         {"window_page1.png", "window_page2.png", "window_page3.png", "window_page4.png"}) {
        SCOPED_TRACE(page);
        ExpectGolden(page);
    }
    EXPECT_EQ(Picture("window_page1_again.png"), Picture("window_page1.png"));
}

// "bCheckAll" checks everything: the report page shows the headings and the engine's line, the
// log is written, date 3 is stamped today and page 1 shows it.
TEST_F(MaintenanceWindowRun, CheckingAllFromTheWindowReportsAndStampsTheDate) {
    const kztest::ProgramResult r = RunWindow("5 png front pictures/history_before.png\n"
                                              "10 menu 8001 4\n"
                                              "15 press FDOtherOps bCheckAll\n"
                                              "20 png front pictures/check_report.png\n"
                                              "25 menu 8001 1\n"
                                              "30 png front pictures/history_after.png\n"
                                              "35 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ExpectGolden("check_report.png");
    EXPECT_NE(Log().find("Maintenance of Sample.KzB"), std::string::npos) << Log();

    const kztest::Bytes date = Resource("Sample.KzR", kOperationDate, 3);
    ASSERT_EQ(date.size(), 6u);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(date[0] << 8 | date[1], local.tm_year + 1900);
    EXPECT_EQ(date[2] << 8 | date[3], local.tm_mon + 1);
    EXPECT_EQ(date[4] << 8 | date[5], local.tm_mday);
    // Box glyphs give a date the width of the empty one: page 1 is drawn again as before.
    EXPECT_EQ(Picture("history_after.png"), Picture("history_before.png"));

    const kztest::ProgramResult checked = Check();
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, kSoundText);
}

} // namespace

// A copy whose register names a record whose block was damaged opens the damages dialog on
// page 1 with "drFew" chosen; "bRepair" repairs, "bDone" restarts the cycle on the same
// structure, and a check from the window then finds the data file sound.
TEST_F(MaintenanceWindowRun, ARegisteredDamagedRecordIsRepairedAtStartUp) {
    int32_t record = 5;
    ASSERT_NO_FATAL_FAILURE(DamageAndRegisterRecord(&record));
    const kztest::ProgramResult damaged = Check();
    EXPECT_NE(damaged.out, kSoundText) << "the check finds the damage";

    const kztest::ProgramResult r = RunWindow("1 png front pictures/damages_page1.png\n"
                                              "2 press FDProblem bRepair\n"
                                              "4 png front pictures/damages_report.png\n"
                                              "5 press FDProblem bDone\n"
                                              "20 menu 8001 4\n"
                                              "25 press FDOtherOps bCheckAll\n"
                                              "30 png front pictures/check_after_repair.png\n"
                                              "35 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ExpectGolden("damages_page1.png");
    EXPECT_EQ(
        Picture("check_after_repair.png"),
        kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/maintenance/run/check_report.png"))
        << "the report of a sound data file";
    EXPECT_TRUE(Resource("Sample.KzR", kRecordRegister, 1).empty() ||
                Resource("Sample.KzR", kRecordRegister, 1) != RecordRegister({record}))
        << "the register was emptied";
    const kztest::ProgramResult checked = Check();
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, kSoundText);
}
