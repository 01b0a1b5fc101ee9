// KzMender run whole on copies of the sample database, headless under an event script: the
// maintenance window's pages, a check from the window with its report, the start-up damages
// dialog on a copy whose register names a damaged record, the compaction and the structure
// check from the window, the preferences, the table dialog's buttons drawn enabled and
// disabled, the ways out of the loop, and kzcheck beside it.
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

#include "../maintenance/PreferencesTestSupport.h"
#include "Bytes.h"
#include "PngFiles.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "StartupRuns.h"
#include "StorageTestSupport.h"
#include "startup/Toolbox.h"
#include "storage/DataFile.h"
#include "toolbox/core/NumericUtils.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
constexpr int64_t kDiskFreeBytes = 12345678901;
constexpr char kLogName[] = "Maintenance Log.txt";
constexpr char kSoundText[] = "The data file is sound.\n";
constexpr uint32_t kRecordRegister = 0x52656752; // 'RegR'
constexpr uint32_t kOperationDate = 0x52656741;  // 'RegA'
// The maintenance window's close box on the screen of the headless runs: the window is centred
// (its frame 119, 201 to 523, 823), the box at the left of its title bar.
constexpr int kCloseBoxH = 214;
constexpr int kCloseBoxV = 130;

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
        const kztest::ProgramResult made = kzstartuptest::MakeSample(fFolder, 20);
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
        // The data page shows the disk's free space: the same figure on every machine.
        env.push_back("KZ_DISK_FREE_BYTES=" + std::to_string(kDiskFreeBytes));
        kztest::ProgramRun run = fBox.Prepare(kProgram, args, env);
        run.timeLimitSeconds = 120;
        return kzstartuptest::RunToItsEnd(run);
    }
    kztest::ProgramResult RunWindow(const std::string& script) { return Run({S()}, script); }

    kztest::ProgramResult Check() {
        kztest::ProgramRun run = fBox.Prepare(KZ_KZCHECK_PROGRAM, {S()});
        run.timeLimitSeconds = 120;
        return kztest::RunProgram(run);
    }

    // The picture the script wrote into work/pictures, compared with its golden, or with the
    // golden of another picture it must look like (which it does not rewrite).
    void ExpectGolden(const std::string& name, const std::string& golden = "") {
        const kztest::Bytes drawn = kztest::ReadFileBytes(fBox.Path("work/pictures/" + name));
        ASSERT_FALSE(drawn.empty()) << name << " was not written";
        const std::string& expected = golden.empty() ? name : golden;
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"); out && golden.empty())
            kztest::WriteFileBytes(std::string(out) + "/" + name, drawn);
        EXPECT_TRUE(drawn == kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                                   "/maintenance/run/" + expected))
            << name << " differs from the golden " << expected;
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

    // n damaged records of table 1, from record 1 on, all in the register.
    void DamageAndRegisterRecords(int n, std::vector<int32_t>* damaged) {
        int32_t record = 1;
        for (int i = 0; i < n; ++i, ++record) {
            ASSERT_NO_FATAL_FAILURE(DamageAndRegisterRecord(&record));
            damaged->push_back(record);
        }
        ASSERT_NO_FATAL_FAILURE(Register(*damaged));
    }
    void Register(const std::vector<int32_t>& records) {
        Toolbox toolbox;
        const std::string companion = fFolder + "/Sample.KzR";
        const int16_t saved = CurResFile();
        const short ref = kzplat::OpenResFileAtPath(companion.c_str(), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        if (Handle old = Get1Resource(kRecordRegister, 1)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        AddResource(kztest::NewHandleWith(RecordRegister(records)), kRecordRegister, 1,
                    reinterpret_cast<const uint8_t*>(""));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
        UseResFile(saved);
    }

    // The darkest pixel inside a rectangle (top, left, bottom, right) of a picture the script
    // wrote, as 0xRRGGBB: inside a button's frame, its title's glyphs are the darkest pixels.
    uint32_t DarkestPixel(const std::string& name, const Rect& r) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        if (!kztest::ReadPNG(fBox.Path("work/pictures/" + name), &width, &height, pixels))
            return 0xFFFFFFFFu;
        uint32_t darkest = 0xFFFFFF;
        auto level = [](uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF); };
        for (int v = r.top; v < r.bottom && v < height; ++v)
            for (int h = r.left; h < r.right && h < width; ++h)
                if (level(pixels[size_t(v) * size_t(width) + size_t(h)]) < level(darkest))
                    darkest = pixels[size_t(v) * size_t(width) + size_t(h)];
        return darkest;
    }

    // The lines the last session wrote into the log, after its opening lines.
    std::vector<std::string> LastSessionLines() const {
        const std::string text = Log();
        const size_t at = text.rfind("Maintenance of ");
        std::vector<std::string> lines;
        if (at == std::string::npos) return lines;
        size_t from = text.find('\n', at);
        while (from != std::string::npos && from + 1 < text.size()) {
            const size_t end = text.find('\n', from + 1);
            std::string line = text.substr(from + 1, end == std::string::npos ? std::string::npos
                                                                              : end - from - 1);
            if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
            from = end;
        }
        return lines;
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
    // The report of a sound data file.
    ExpectGolden("check_after_repair.png", "check_report.png");
    EXPECT_TRUE(Resource("Sample.KzR", kRecordRegister, 1).empty() ||
                Resource("Sample.KzR", kRecordRegister, 1) != RecordRegister({record}))
        << "the register was emptied";
    const kztest::ProgramResult checked = Check();
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, kSoundText);
}

// "bCompactD" compacts the data file, which then checks sound; "bCheckS" opens the structure
// check on its twelve steps and marks; "bCheck" runs it once and page 2 shows that the
// structure is sound.
TEST_F(MaintenanceWindowRun, TheDataFileIsCompactedAndTheStructureCheckedFromTheWindow) {
    const kztest::Bytes before = kztest::ReadFileBytes(fFolder + "/" + kSampleDataName);
    const kztest::ProgramResult r = RunWindow("5 menu 8001 2\n"
                                              "10 press FDOtherOps bCompactD\n"
                                              "20 menu 8001 3\n"
                                              "25 press FDOtherOps bCheckS\n"
                                              "30 png front pictures/structure_check_steps.png\n"
                                              "35 press FDCheckStruct bCheck\n"
                                              "36 press FDCheckStruct bCheck\n"
                                              "45 png front pictures/structure_check_result.png\n"
                                              "50 press FDCheckStruct bOK\n"
                                              "60 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ExpectGolden("structure_check_steps.png");
    ExpectGolden("structure_check_result.png");
    EXPECT_NE(kztest::ReadFileBytes(fFolder + "/" + kSampleDataName), before)
        << "the data file was compacted";
    // "bCheck" pressed twice: one run.
    const std::string log = Log();
    size_t runs = 0;
    for (size_t at = log.find("Check of the structure"); at != std::string::npos;
         at = log.find("Check of the structure", at + 1))
        ++runs;
    EXPECT_EQ(runs, 1u) << log;
    EXPECT_NE(log.find("The structure is sound."), std::string::npos) << log;
    const kztest::ProgramResult checked = Check();
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, kSoundText);
}

// The lines of a check of a copy with five damaged records (each found twice: by the records
// and by the indexes), and whether the limit's line ends them.
struct LoggedErrors {
    size_t errors = 0;
    bool limited = false;
    std::string all;
};
LoggedErrors CountLogged(const std::vector<std::string>& lines) {
    const std::string limitLine = "The error limit was reached: the operation stops here.";
    LoggedErrors logged;
    for (const std::string& line : lines) {
        if (line.find(limitLine) != std::string::npos)
            logged.limited = true;
        else
            ++logged.errors;
        logged.all += line + "\n";
    }
    return logged;
}

// The preferences dialog ("bSetPrefs", the dialog of menu 262/12) cancelled after choosing
// "bStopAfter" changes nothing: the next check logs every line.
TEST_F(MaintenanceWindowRun, CancelledPreferencesChangeNothing) {
    std::vector<int32_t> damaged;
    ASSERT_NO_FATAL_FAILURE(DamageAndRegisterRecords(5, &damaged));
    const kztest::ProgramResult r = RunWindow("2 press FDProblem bOther\n"
                                              "10 press FDOtherOps bSetPrefs\n"
                                              "12 png front pictures/preferences.png\n"
                                              "15 press FDPreferences bStopAfter\n"
                                              "20 press FDPreferences vNbErrors\n"
                                              "25 key 3\n"
                                              "30 press FDPreferences bCancel\n"
                                              "40 menu 8001 4\n"
                                              "45 press FDOtherOps bCheckAll\n"
                                              "47 press FDDetails bCancel\n"
                                              "70 quit\n");
    EXPECT_EQ(r.status, 0);
    ExpectGolden("preferences.png");
    const LoggedErrors logged = CountLogged(LastSessionLines());
    EXPECT_EQ(logged.errors, 10u) << logged.all << r.err;
    EXPECT_FALSE(logged.limited) << logged.all;
}

// A stop-after count of 3 (the tools settings of the preferences file) makes the check of the
// damaged copy log three lines and the limit's line; the stop it raises opens "FDStop", whose
// "bStopAll" ends the check with 8012/39 on the report page, no assessment, the files unchanged.
TEST_F(MaintenanceWindowRun, TheStopAfterCountStopsTheCheckAndStopAllEndsIt) {
    std::vector<int32_t> damaged;
    ASSERT_NO_FATAL_FAILURE(DamageAndRegisterRecords(5, &damaged));
    {
        Toolbox toolbox;
        const std::string appData = kzmaintenancetest::MakeAppDataFolder(fBox.Path(""));
        // stamp 0x0652, checkStructureAtOpen 1, errorLimit 3, four reserved words
        const kztest::Bytes record = kztest::Hex(
            "06 52  00 00 00 01  00 00 00 03  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        ASSERT_TRUE(kzmaintenancetest::WritePrefsFile(appData, {{0x544F4F4C, 128, record}}));
    }
    // The files as an opening leaves them, the check's to compare with.
    EXPECT_EQ(RunWindow("2 press FDProblem bOther\n10 quit\n").status, 0);
    const kztest::Bytes data = kztest::ReadFileBytes(fFolder + "/" + kSampleDataName);
    const kztest::Bytes segment = kztest::ReadFileBytes(fFolder + "/" + kSampleSegmentName);
    const kztest::ProgramResult r = RunWindow("2 press FDProblem bOther\n"
                                              "10 menu 8001 4\n"
                                              "15 press FDOtherOps bCheckAll\n"
                                              "16 png front pictures/stop_dialog.png\n"
                                              "20 press FDStop bStopAll\n"
                                              "30 png front pictures/stopped_report.png\n"
                                              "40 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ExpectGolden("stop_dialog.png");
    ExpectGolden("stopped_report.png");
    const LoggedErrors logged = CountLogged(LastSessionLines());
    EXPECT_EQ(logged.errors, 3u) << logged.all;
    EXPECT_TRUE(logged.limited) << logged.all;
    EXPECT_TRUE(kztest::ReadFileBytes(fFolder + "/" + kSampleDataName) == data);
    EXPECT_TRUE(kztest::ReadFileBytes(fFolder + "/" + kSampleSegmentName) == segment);
}

// The window draws as it works: once "vNoTable" leaves no table chosen, the table dialog's OK
// button "bRepair" is disabled and its title draws grey; "bCancel" beside it stays enabled, its
// title black. The rectangles are the titles' parts of the buttons, inside their frames.
TEST_F(MaintenanceWindowRun, ADisabledButtonDrawsItsTitleGreyAndAnEnabledOneBlack) {
    const kztest::ProgramResult r = RunWindow("10 menu 8001 4\n"
                                              "15 press FDOtherOps bCheckT\n"
                                              "17 png front pictures/tables_all.png\n"
                                              "20 press FDSelectTable vNoTable\n"
                                              "22 png front pictures/tables_none.png\n"
                                              "25 press FDSelectTable bCancel\n"
                                              "30 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    constexpr Rect kCancelTitle{307, 216, 321, 294};
    constexpr Rect kOKTitle{307, 316, 321, 394};
    EXPECT_EQ(DarkestPixel("tables_all.png", kCancelTitle), 0x000000u);
    EXPECT_EQ(DarkestPixel("tables_all.png", kOKTitle), 0x000000u);
    EXPECT_EQ(DarkestPixel("tables_none.png", kCancelTitle), 0x000000u);
    EXPECT_EQ(DarkestPixel("tables_none.png", kOKTitle), 0x7F7F7Fu);
}

// The File menu's Quit and the 'QUIT' message end the run with 0; the window's close box ends
// the cycle with a restart, which headless asks for a database that nobody chooses.
TEST_F(MaintenanceWindowRun, QuitEndsTheRunAndTheCloseBoxRestartsTheCycle) {
    for (const char* script : {"10 menu 8000 3\n", "10 quit\n"}) {
        SCOPED_TRACE(script);
        const kztest::ProgramResult r = RunWindow(script);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
    const kztest::ProgramResult closed =
        RunWindow("10 click " + std::to_string(kCloseBoxH) + " " + std::to_string(kCloseBoxV) +
                  "\n"
                  "40 quit\n");
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "No structure file was chosen (error -128)\n");
    // A click on an empty place of the window's content ends nothing.
    const kztest::ProgramResult clicked = RunWindow("10 click 452 442\n40 quit\n");
    EXPECT_EQ(clicked.status, 0);
    EXPECT_EQ(clicked.err, "");
}

// What a program writes on a pseudo-terminal (its standard output and error both), and its
// exit status.
struct TerminalRun {
    std::string text;
    int status = -1;
};
TerminalRun RunOnTerminal(const kztest::ProgramRun& run) {
    TerminalRun result;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return result;
    if (pid == 0) {
        if (!run.workingFolder.empty() && chdir(run.workingFolder.c_str()) != 0) _exit(127);
        std::vector<char*> argv{const_cast<char*>(run.program.c_str())};
        for (const std::string& a : run.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : run.env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(run.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the program's side is closed
        result.text.append(buffer, size_t(n));
    }
    close(master);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.text = kztest::WithoutStackSwitchNote(result.text);
    return result;
}

// -compdata S D N runs one pass without a window: on a pseudo-terminal its thermometer's line
// shows (and is cleared), on a pipe nothing is written; N then checks sound.
TEST_F(MaintenanceWindowRun, TheCommandLineCompactionShowsItsLineOnATerminalOnly) {
    const std::string d = fFolder + "/" + kSampleDataName;
    const std::string n1 = fFolder + "/Piped.KzD";
    kztest::ProgramRun piped = fBox.Prepare(kProgram, {"-compdata", S(), d, n1});
    piped.timeLimitSeconds = 120;
    const kztest::ProgramResult p = kztest::RunProgram(piped);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(fs::exists(n1));

    const std::string n2 = fFolder + "/Terminal.KzD";
    const TerminalRun t = RunOnTerminal(fBox.Prepare(kProgram, {"-compdata", S(), d, n2}));
    EXPECT_EQ(t.status, 0) << t.text;
    // The thermometer's line, written in place, then cleared when it closes (a compaction of
    // the sample is over before the line is due again).
    const std::string erase = "\r\x1b[K";
    ASSERT_GT(t.text.size(), 2 * erase.size()) << t.text;
    EXPECT_EQ(t.text.substr(0, erase.size()), erase) << t.text;
    EXPECT_NE(t.text.find("Compacting"), std::string::npos) << t.text;
    EXPECT_EQ(t.text.substr(t.text.size() - erase.size()), erase) << t.text;
    EXPECT_TRUE(fs::exists(n2));
}

// kzcheck prints the report of a sound sample and ends with 0; without the segment
// "Sample.KzS" kzcheck and -compdata end with 1 on a line naming it.
TEST_F(MaintenanceWindowRun, WithoutItsSegmentKzcheckAndTheCompactionEndWith1) {
    const kztest::ProgramResult sound = Check();
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_EQ(sound.out, kSoundText);

    fs::remove(fFolder + "/" + kSampleSegmentName);
    fs::remove(fFolder + "/._" + std::string(kSampleSegmentName));
    auto lastLine = [](const std::string& err) {
        const size_t end = err.size() > 0 && err.back() == '\n' ? err.size() - 1 : err.size();
        const size_t start = err.rfind('\n', end == 0 ? 0 : end - 1);
        return err.substr(start == std::string::npos ? 0 : start + 1,
                          end - (start == std::string::npos ? 0 : start + 1));
    };
    const kztest::ProgramResult checked = Check();
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(lastLine(checked.err).find(kSampleSegmentName), std::string::npos) << checked.err;

    kztest::ProgramRun compaction = fBox.Prepare(
        kProgram, {"-compdata", S(), fFolder + "/" + kSampleDataName, fFolder + "/New.KzD"});
    compaction.timeLimitSeconds = 120;
    const kztest::ProgramResult compacted = kztest::RunProgram(compaction);
    EXPECT_EQ(compacted.status, 1);
    EXPECT_NE(lastLine(compacted.err).find(kSampleSegmentName), std::string::npos) << compacted.err;
    EXPECT_FALSE(fs::exists(fFolder + "/New.KzD"));
}

// A check of a larger copy runs under the thermometer: a picture taken while it runs shows it
// in front, and the check still ends with its report.
TEST_F(MaintenanceWindowRun, ACheckRunsUnderTheThermometer) {
    fFolder = fBox.Path("work/large");
    fs::create_directories(fFolder);
    // Writing 30,000 records takes two minutes in the sanitizer tree alone, and more beside the
    // other tests; the whole test stays inside its 600 seconds there.
#if defined(KZ_SANITIZE)
    constexpr int kSampleSeconds = 420;
#else
    constexpr int kSampleSeconds = 240;
#endif
    ASSERT_EQ(kzstartuptest::MakeSample(fFolder, 30000, {}, kSampleSeconds).status, 0);
    const kztest::ProgramResult r = RunWindow("10 menu 8001 4\n"
                                              "20 press FDOtherOps bCheckAll\n"
                                              "21 png front pictures/thermometer.png\n"
                                              "40 png front pictures/large_report.png\n"
                                              "50 quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ExpectGolden("thermometer.png");
    ExpectGolden("large_report.png", "check_report.png");
}
