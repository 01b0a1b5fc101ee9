// kzcheck as its users run it: on the sample database made by kzsample, sound and with a byte of
// a record flipped, on a structure path that names no file, and with a wrong command line. The
// check changes no file of the database it checks, also one it may not write (mode 0444, owned by
// another user).
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"

namespace {

namespace fs = std::filesystem;

// Texts of the check's results (STR# 8002).
const std::string kSoundText = "The data file is sound.";
const std::string kMendableText = "The data file has damaged records or index pages.";
const std::string kUsage = "usage: kzcheck structure_path\n";

class KzCheck : public ::testing::Test {
protected:
    kztest::ProgramResult Run(const std::string& program, const std::vector<std::string>& args) {
        kztest::ProgramRun run = fBox.Prepare(program, args);
        run.timeLimitSeconds = 100;
        kztest::ProgramResult result = kztest::RunProgram(run);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.exited) << result.err;
        return result;
    }
    // The sample made by kzsample in "sample"; false when it made no data file.
    bool MakeSample() {
        std::filesystem::create_directories(fBox.Path("sample"));
        const kztest::ProgramResult made = Run(KZ_SAMPLE_PROGRAM, {fBox.Path("sample")});
        EXPECT_EQ(made.status, 0) << made.err;
        return std::filesystem::exists(Data());
    }
    std::string Structure() const { return fBox.Path("sample/") + kSampleStructureName; }
    // Every file of the sample's folder (companions included) with its bytes, mode and owner.
    struct FileState {
        kztest::Bytes bytes;
        mode_t mode = 0;
        uid_t owner = 0;
        bool operator==(const FileState&) const = default;
    };
    std::map<std::string, FileState> SampleFiles() const {
        std::map<std::string, FileState> files;
        for (const auto& entry : fs::directory_iterator(fBox.Path("sample"))) {
            struct stat st;
            if (::stat(entry.path().c_str(), &st) != 0) continue;
            files[entry.path().filename().string()] =
                FileState{kztest::ReadFileBytes(entry.path().string()), st.st_mode, st.st_uid};
        }
        return files;
    }
    void ExpectSameFiles(const std::map<std::string, FileState>& before) const {
        const std::map<std::string, FileState> after = SampleFiles();
        for (const auto& [name, state] : before) {
            SCOPED_TRACE(name);
            ASSERT_EQ(after.count(name), 1u) << "gone";
            EXPECT_TRUE(after.at(name).bytes == state.bytes) << "changed";
            EXPECT_EQ(after.at(name).mode, state.mode);
            EXPECT_EQ(after.at(name).owner, state.owner);
        }
        for (const auto& [name, state] : after)
            EXPECT_EQ(before.count(name), 1u) << name << " is new";
    }
    std::string Data() const { return fBox.Path("sample/") + kSampleDataName; }

    kztest::ProgramSandbox fBox{"kzcheck"};
};

// The offset of the first byte after the header of record 0 of table 1 in the data file: a
// 14-byte header {tag, checksum, date, number x 256 + table, length} in either byte order.
int64_t FirstRecordData(const kztest::Bytes& file) {
    for (size_t at = 0; at + 14 <= file.size(); at += 2) {
        const uint8_t* p = file.data() + at;
        const bool little = (p[0] == 0x47 || p[0] == 0x44) && p[1] == 0x44;
        const bool big = p[0] == 0x44 && (p[1] == 0x47 || p[1] == 0x44);
        if (!little && !big) continue;
        const uint8_t* n = p + 6;
        const uint32_t number =
            little ? uint32_t(n[0] | n[1] << 8 | n[2] << 16 | uint32_t(n[3]) << 24)
                   : uint32_t(uint32_t(n[0]) << 24 | n[1] << 16 | n[2] << 8 | n[3]);
        const uint8_t* l = p + 10;
        const uint32_t length =
            little ? uint32_t(l[0] | l[1] << 8 | l[2] << 16 | uint32_t(l[3]) << 24)
                   : uint32_t(uint32_t(l[0]) << 24 | l[1] << 16 | l[2] << 8 | l[3]);
        if (number == 1 && length >= 8 && length < 65536 && at + 14 + length <= file.size())
            return int64_t(at + 14);
    }
    return -1;
}

TEST_F(KzCheck, ASoundDataFileEndsWith0AndPrintsItsResult) {
    ASSERT_TRUE(MakeSample());
    const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {Structure()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSoundText + "\n");
}

TEST_F(KzCheck, AFlippedByteInARecordEndsWith1) {
    ASSERT_TRUE(MakeSample());
    kztest::Bytes bytes = kztest::ReadFileBytes(Data());
    const int64_t at = FirstRecordData(bytes);
    ASSERT_GE(at, 0);
    bytes[size_t(at)] ^= 0x5A;
    kztest::WriteFileBytes(Data(), bytes);
    const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {Structure()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kMendableText + "\n");
    // Standard error ends with the result line (the check's headless progress lines before it).
    const std::string line = "kzcheck: " + Data() + ": " + kMendableText + "\n";
    EXPECT_TRUE(r.err.size() >= line.size() &&
                r.err.compare(r.err.size() - line.size(), line.size(), line) == 0)
        << r.err;
}

TEST_F(KzCheck, ADataFileOpenedInDamagedModeEndsWith1) {
    ASSERT_TRUE(MakeSample());
    kztest::Bytes bytes = kztest::ReadFileBytes(Data());
    ASSERT_GT(bytes.size(), 64u);
    for (size_t i = 0; i < 16; ++i)
        bytes[i] ^= 0xFF;
    kztest::WriteFileBytes(Data(), bytes);
    const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {Structure()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

// Straight from kzsample, sound or damaged: every file of the database keeps its bytes.
TEST_F(KzCheck, TheCheckChangesNoFileOfTheDatabase) {
    struct Case {
        const char* what;
        void (*damage)(kztest::Bytes& data);
        int status;
    };
    const Case cases[] = {
        {"sound", [](kztest::Bytes&) {}, 0},
        {"a flipped byte in a record",
         [](kztest::Bytes& data) {
             const int64_t at = FirstRecordData(data);
             ASSERT_GE(at, 0);
             data[size_t(at)] ^= 0x5A;
         },
         1},
        {"a header that is no data file's",
         [](kztest::Bytes& data) {
             for (size_t i = 0; i < 16; ++i)
                 data[i] ^= 0xFF;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fBox.Path("sample"));
        ASSERT_TRUE(MakeSample());
        kztest::Bytes data = kztest::ReadFileBytes(Data());
        ASSERT_GT(data.size(), 64u);
        c.damage(data);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(kztest::WriteFileBytes(Data(), data));
        const std::map<std::string, FileState> before = SampleFiles();
        const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {Structure()});
        EXPECT_EQ(r.status, c.status) << r.err;
        ExpectSameFiles(before);
    }
}

// The tools settings of the machine-wide preferences ask for the structure check at every
// open: the check runs on the way in and finds the sample sound, and still nothing is written
// beside the database (the check's log among them).
TEST_F(KzCheck, AStructureCheckAtEveryOpenWritesNothingBesideTheDatabase) {
    ASSERT_TRUE(MakeSample());
    const std::string appData = fBox.Path("local/Application Support/Kz");
    fs::create_directories(appData);
    const std::string prefs = appData + "/KzMender Preferences";
    ASSERT_EQ(kzplat::CreateResFileAtPath(prefs.c_str()), noErr);
    const short file = kzplat::OpenResFileAtPath(prefs.c_str(), fsRdWrPerm);
    ASSERT_GT(file, 0);
    // 'TOOL' 128: stamp 0x0652, check the structure at open 2, no error limit, reserved words.
    const kztest::Bytes tools = kztest::Hex(
        "06 52  00 00 00 02  00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    AddResource(kztest::NewHandleWith(tools), 0x544F4F4C /* 'TOOL' */, 128,
                reinterpret_cast<const uint8_t*>("\0"));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(file);

    const std::map<std::string, FileState> before = SampleFiles();
    const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {Structure()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSoundText + "\n");
    ExpectSameFiles(before);
}

// A database that may not be written (files and folder of mode 0444, owned by another user) is
// checked and left as it was. Only root can give files away; the check runs as root and as the
// owner, who may not write them either.
TEST_F(KzCheck, ADatabaseOfAnotherUserThatMayNotBeWrittenIsChecked) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give the files to another user";
    ASSERT_TRUE(MakeSample());
    constexpr uid_t kOther = 65534;
    const std::string folder = fBox.Path("sample");
    for (const auto& entry : fs::directory_iterator(folder)) {
        ASSERT_EQ(::chown(entry.path().c_str(), kOther, kOther), 0);
        ASSERT_EQ(::chmod(entry.path().c_str(), 0444), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0444), 0);
    const std::map<std::string, FileState> before = SampleFiles();
    const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {Structure()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSoundText + "\n");
    ExpectSameFiles(before);
    // The owner, who may search the folder but write nothing in it; the run's own folders are
    // opened to it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(fBox.Path().c_str(), 0755), 0);
    for (const char* own : {"home", "tmp", "local", "work"})
        ASSERT_EQ(::chmod(fBox.Path(own).c_str(), 0777), 0);
    const std::string setpriv = "/usr/bin/setpriv";
    // A checkout the other user may not enter (in a home folder of mode 0700) holds a program
    // that user cannot run: skipped, saying why.
    const std::string cannot = kztest::WhyCannotRunAs(kOther, KZ_KZCHECK_PROGRAM);
    if (!cannot.empty()) GTEST_SKIP() << cannot;
    {
        SCOPED_TRACE("as the owner");
        const kztest::ProgramResult owner =
            Run(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", KZ_KZCHECK_PROGRAM,
                          Structure()});
        EXPECT_EQ(owner.status, 0) << owner.err;
        EXPECT_EQ(owner.out, kSoundText + "\n");
        ExpectSameFiles(before);
    }
    ::chmod(folder.c_str(), 0755);
}

TEST_F(KzCheck, AStructurePathThatNamesNoFileEndsWith1NamingIt) {
    const std::string missing = fBox.Path("work/Missing.KzB");
    const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot find the structure file \"" + missing +
                         "\": it does not exist (error -43)\n");
}

TEST_F(KzCheck, AnythingButOneStructurePathEndsWith2) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"-x"},
                                                 {"a.KzB", "b.KzB"},
                                                 {""},
                                                 {"-compdata", "S", "D", "N"}}) {
        SCOPED_TRACE(args.size());
        const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kUsage);
    }
}

} // namespace
