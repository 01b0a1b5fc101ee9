// The compaction of the command line through the real programs, each run with a home, a
// temporary folder and a local domain of its own: kzsample makes the sample database, KzMender
// -compdata compacts it, kzcheck checks what the structure then names. Around it: a stop by
// SIGINT, kills at seeded file operation steps, injected disk-full and input/output errors, and
// the requests that are refused before anything is made.
//
// What must hold whatever happens: the old data file and its segments keep their bytes (taken
// after one open) unless the compaction succeeded; the new data file N is either absent (only
// the compaction's hidden private folder may stay) or complete; the structure always opens and
// its data file is sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
const std::string kSoundText = "The data file is sound.\n";
constexpr char kNewName[] = "Sample-compacted.KzD";
constexpr char kLogName[] = "Maintenance Log.txt";

// The bytes of a name as UTF-16 big-endian code units, as a stored path holds them.
kztest::Bytes Utf16BE(const std::string& text) {
    kztest::Bytes out;
    for (unsigned char c : text) {
        out.push_back(0);
        out.push_back(c);
    }
    return out;
}

bool Contains(const kztest::Bytes& haystack, const kztest::Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

class CommandLineCompaction : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(fBox.Path("db"));
        kztest::ProgramResult made = Run(KZ_SAMPLE_PROGRAM, SampleArguments());
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_TRUE(fs::exists(D())) << "kzsample made no data file";
        // One open, so that what an open writes is in place before the bytes are taken.
        kztest::ProgramResult opened = Run(kProgram, {S()});
        ASSERT_EQ(opened.status, 0) << opened.err;
        fBefore = OldFiles();
        ASSERT_FALSE(fBefore.empty());
    }

    // What kzsample is given: the sample database in the folder "db".
    virtual std::vector<std::string> SampleArguments() { return {fBox.Path("db")}; }

    kztest::ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {},
                              std::function<void(pid_t)> whileRunning = nullptr) {
        kztest::ProgramRun run = fBox.Prepare(program, args, env);
        // The sanitizer tree's programs run several times slower (the sample of 30,000 records
        // takes a minute to make).
#if defined(KZ_SANITIZE)
        run.timeLimitSeconds = 500;
#else
        run.timeLimitSeconds = 100;
#endif
        run.whileRunning = std::move(whileRunning);
        kztest::ProgramResult result = kztest::RunProgram(run);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        return result;
    }
    kztest::ProgramResult Compact(const std::vector<std::string>& env = {},
                                  std::function<void(pid_t)> whileRunning = nullptr) {
        return Run(kProgram, {"-compdata", S(), D(), N()}, env, std::move(whileRunning));
    }

    std::string S() const { return fBox.Path("db/") + kSampleStructureName; }
    std::string D() const { return fBox.Path("db/") + kSampleDataName; }
    std::string N() const { return fBox.Path("db/") + kNewName; }

    // The old database's data files, by name, with their bytes: every file of the folder but the
    // structure, its companion, the log and what the compaction makes.
    std::map<std::string, kztest::Bytes> OldFiles() const {
        std::map<std::string, kztest::Bytes> files;
        for (const std::string& name : fBox.Files("db")) {
            if (name.find('/') != std::string::npos) continue; // inside a folder
            const std::string plain = name.rfind("._", 0) == 0 ? name.substr(2) : name;
            if (plain == kSampleStructureName || plain == "Sample.RSR" || plain == kLogName ||
                plain.rfind("Sample-compacted", 0) == 0)
                continue;
            files[name] = kztest::ReadFileBytes(fBox.Path("db/" + name));
        }
        return files;
    }

    // The structure and its companion name N as their data file.
    bool StructureNamesN() const {
        const kztest::Bytes name = Utf16BE(kNewName);
        for (const std::string& file : {S(), fBox.Path("db/Sample.RSR")})
            if (fs::exists(file) && Contains(kztest::ReadFileBytes(file), name)) return true;
        return false;
    }

    // N and its companion are absent, and nothing else new stands beside the old files but the
    // compaction's own hidden folder.
    void ExpectNoNewFile() const {
        EXPECT_FALSE(fs::exists(N()));
        EXPECT_FALSE(fs::exists(fBox.Path("db/Sample-compacted.KzR")));
        for (const auto& entry : fs::directory_iterator(fBox.Path("db"))) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory()) {
                EXPECT_EQ(name[0], '.') << name << ": only the hidden folder may stay";
                continue;
            }
            const std::string plain = name.rfind("._", 0) == 0 ? name.substr(2) : name;
            EXPECT_TRUE(plain == kSampleStructureName || plain == "Sample.RSR" ||
                        plain == kLogName || fBefore.count(name) != 0)
                << name << " is new";
        }
    }

    // The old data files hold the bytes they held after the first open.
    void ExpectOldFilesUnchanged() const {
        const std::map<std::string, kztest::Bytes> now = OldFiles();
        ASSERT_EQ(now.size(), fBefore.size());
        for (const auto& [name, bytes] : fBefore) {
            SCOPED_TRACE(name);
            ASSERT_EQ(now.count(name), 1u);
            EXPECT_TRUE(now.at(name) == bytes) << "changed";
        }
    }

    // The structure opens and its data file is sound.
    void ExpectStructureOpensSound() {
        const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {S()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kSoundText);
    }

    // After a compaction that did not succeed.
    void ExpectNothingChanged() {
        ExpectNoNewFile();
        ExpectOldFilesUnchanged();
        EXPECT_FALSE(StructureNamesN());
        ExpectStructureOpensSound();
    }

    // File operation steps of a run, as the platform counts them.
    long StepsOf(const std::vector<std::string>& args) {
        const std::string out = fBox.Path("tmp/steps");
        fs::remove(out);
        const kztest::ProgramResult r = Run(kProgram, args, {"KZ_FILE_STEPS_OUT=" + out});
        EXPECT_TRUE(r.exited);
        std::ifstream in(out);
        long steps = 0;
        in >> steps;
        return steps;
    }

    kztest::ProgramSandbox fBox{"kzcompact"};
    std::map<std::string, kztest::Bytes> fBefore;
};

TEST_F(CommandLineCompaction, TheReadmeSequenceEndsSoundOnTheNewFile) {
    const kztest::ProgramResult r = Compact();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(N()));
    EXPECT_TRUE(StructureNamesN());
    ExpectOldFilesUnchanged();
    ExpectStructureOpensSound();
}

// The benchmark's database of 30,000 records, whose copy lasts long enough to be interrupted
// once the private folder is seen.
class CommandLineCompactionOfManyRecords : public CommandLineCompaction {
protected:
    std::vector<std::string> SampleArguments() override {
        return {fBox.Path("db"), "--records", "30000", "--profile", "bench"};
    }
};

TEST_F(CommandLineCompactionOfManyRecords, AnInterruptStopsItWithNothingChanged) {
    // The interrupt goes once the compaction's private folder stands beside N.
    bool sent = false;
    const kztest::ProgramResult r = Compact({}, [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!sent && std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(fBox.Path("db"), ec))
                if (entry.is_directory() && entry.path().filename().string()[0] == '.') {
                    ::kill(pid, SIGINT);
                    sent = true;
                    break;
                }
            if (!sent) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    ASSERT_TRUE(sent) << "the compaction made no private folder";
    if (r.exited && r.status == 0) GTEST_SKIP() << "the compaction was done before the interrupt";
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    ExpectNothingChanged();
}

// A kill -9 while the copy runs (at the file step halfway between the open's last and the
// run's last) leaves the private folder beside N, with a partial N in it; the next compaction
// of the database removes it, says so, and succeeds.
TEST_F(CommandLineCompaction, AKilledRunsFolderIsRemovedByTheNext) {
    const long opening = StepsOf({S()});
    const long whole = StepsOf({"-compdata", S(), D(), fBox.Path("tmp/Calibration.KzD")});
    ASSERT_GT(whole, opening);
    const long step = (opening + whole) / 2;
    SCOPED_TRACE("step " + std::to_string(step) + " of " + std::to_string(whole));
    const kztest::ProgramResult killed = Compact({"KZ_KILL_AT_FILE_STEP=" + std::to_string(step)});
    ASSERT_FALSE(killed.exited) << killed.err;
    EXPECT_EQ(killed.signal, SIGKILL);
    std::string left;
    for (const auto& entry : fs::directory_iterator(fBox.Path("db")))
        if (entry.is_directory() && entry.path().filename().string()[0] == '.')
            left = entry.path().string();
    ASSERT_FALSE(left.empty()) << "the killed run left no private folder";
    EXPECT_TRUE(fs::exists(fs::path(left) / kNewName));
    ExpectNothingChanged();
    const kztest::ProgramResult next = Compact();
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("Removed the private folder of a compaction that did not end: " + left +
                            "\n"),
              std::string::npos)
        << next.err;
    EXPECT_FALSE(fs::exists(left));
    for (const auto& entry : fs::directory_iterator(fBox.Path("db")))
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    EXPECT_TRUE(fs::exists(N()));
    EXPECT_TRUE(StructureNamesN());
    ExpectStructureOpensSound();
}

// Killed at a file operation step chosen by the seed among those of a whole compaction's run
// past its start-up: N absent, or complete with the structure sound.
class CompactionKilled : public CommandLineCompaction, public ::testing::WithParamInterface<int> {};

TEST_P(CompactionKilled, LeavesNoHalfMadeFile) {
    const long opening = StepsOf({S()});
    const long whole = StepsOf({"-compdata", S(), D(), fBox.Path("tmp/Calibration.KzD")});
    ASSERT_GT(whole, opening);
    std::mt19937 random{static_cast<uint32_t>(GetParam())};
    const long step = std::uniform_int_distribution<long>(opening / 2, whole)(random);
    SCOPED_TRACE("step " + std::to_string(step) + " of " + std::to_string(whole));
    const kztest::ProgramResult r = Compact({"KZ_KILL_AT_FILE_STEP=" + std::to_string(step)});
    if (r.exited) {
        EXPECT_EQ(r.status, 0) << r.err; // the step came after the run's last one
    } else {
        EXPECT_EQ(r.signal, SIGKILL);
    }
    if (fs::exists(N())) {
        ExpectStructureOpensSound();
        return;
    }
    ExpectNothingChanged();
}

INSTANTIATE_TEST_SUITE_P(Seeds, CompactionKilled, ::testing::Range(1, 31));

// An input/output error at a step of the compaction, or the disk full past a seeded offset of
// the new file: the run ends with 1 and its error on standard error, nothing changed.
class CompactionFault : public CommandLineCompaction, public ::testing::WithParamInterface<int> {};

TEST_P(CompactionFault, AnIoErrorEndsItWithNothingChanged) {
    const long opening = StepsOf({S()});
    const long whole = StepsOf({"-compdata", S(), D(), fBox.Path("tmp/Calibration.KzD")});
    std::mt19937 random{static_cast<uint32_t>(GetParam())};
    const long step = std::uniform_int_distribution<long>(opening, whole - 1)(random);
    SCOPED_TRACE("step " + std::to_string(step) + " of " + std::to_string(whole));
    const kztest::ProgramResult r = Compact({"KZ_FAIL_AT_FILE_STEP=" + std::to_string(step)});
    ASSERT_TRUE(r.exited);
    if (r.status == 0) {
        // A step whose failure the run may shrug off (a log line, a flush it repeats).
        ExpectStructureOpensSound();
        return;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error"), std::string::npos) << r.err;
    ExpectNothingChanged();
}

TEST_P(CompactionFault, ADiskFullEndsItWithNothingChanged) {
    const kztest::ProgramResult sized =
        Run(kProgram, {"-compdata", S(), D(), fBox.Path("tmp/Calibration.KzD")});
    ASSERT_EQ(sized.status, 0) << sized.err;
    // The offsets the compaction writes below: up to the last byte it wrote that is not zero
    // (the file may be laid out longer than what is written into it).
    const kztest::Bytes written = kztest::ReadFileBytes(fBox.Path("tmp/Calibration.KzD"));
    int64_t size = int64_t(written.size());
    while (size > 0 && written[size_t(size - 1)] == 0)
        --size;
    ASSERT_GT(size, 1024);
    std::mt19937 random{static_cast<uint32_t>(GetParam())};
    const int64_t offset = std::uniform_int_distribution<int64_t>(1024, size - 1)(random);
    SCOPED_TRACE("disk full past " + std::to_string(offset) + " of " + std::to_string(size));
    const kztest::ProgramResult r = Compact({"KZ_FILE_FAULT=diskfull:" + std::to_string(offset)});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("-34"), std::string::npos) << r.err;
    ExpectNothingChanged();
}

INSTANTIATE_TEST_SUITE_P(Seeds, CompactionFault, ::testing::Range(1, 6));

// Requests refused before anything is made: exit 1, the old files as they were, nothing new.
TEST_F(CommandLineCompaction, RequestsNamingTheDatabasesOwnFilesAreRefused) {
    struct Case {
        const char* what;
        std::string structure, data, target;
    };
    const std::string db = fBox.Path("db/");
    const Case cases[] = {
        {"N is D", S(), D(), D()},
        {"N is S", S(), D(), S()},
        {"N is D's companion", S(), D(), db + "Sample.KzR"},
        {"N's companion is D's", S(), D(), db + "Sample.new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kztest::ProgramResult r = Run(kProgram, {"-compdata", c.structure, c.data, c.target});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err, "");
        EXPECT_FALSE(fs::exists(db + "Sample.new"));
        ExpectNoNewFile();
        ExpectOldFilesUnchanged();
        EXPECT_FALSE(StructureNamesN());
    }
    ExpectStructureOpensSound();
}

TEST_F(CommandLineCompaction, MissingFilesAreRefusedNamingTheirPath) {
    const std::string missingS = fBox.Path("db/Missing.KzB");
    const std::string missingD = fBox.Path("db/Missing.KzD");
    for (const auto& [args, path] :
         {std::pair{std::vector<std::string>{"-compdata", missingS, D(), N()}, missingS},
          std::pair{std::vector<std::string>{"-compdata", S(), missingD, N()}, missingD}}) {
        SCOPED_TRACE(path);
        const kztest::ProgramResult r = Run(kProgram, args);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        ExpectNoNewFile();
        ExpectOldFilesUnchanged();
    }
}

TEST_F(CommandLineCompaction, ADamagedModeDataFileIsRefused) {
    // A header that is no data file's: the open goes on in damaged mode.
    kztest::Bytes bytes = kztest::ReadFileBytes(D());
    ASSERT_GT(bytes.size(), 64u);
    for (size_t i = 0; i < 16; ++i)
        bytes[i] ^= 0xFF;
    ASSERT_TRUE(kztest::WriteFileBytes(D(), bytes));
    fBefore = OldFiles();
    const kztest::ProgramResult r = Compact();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    ExpectNoNewFile();
    ExpectOldFilesUnchanged();
    EXPECT_FALSE(StructureNamesN());
}

TEST_F(CommandLineCompaction, FewerThanThreePathsEndWith2) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-compdata"}, {"-compdata", S()}, {"-compdata", S(), D()}}) {
        SCOPED_TRACE(args.size());
        const kztest::ProgramResult r = Run(kProgram, args);
        EXPECT_EQ(r.status, 2);
        ExpectNoNewFile();
        ExpectOldFilesUnchanged();
    }
}

// What a new file's name may stand for: a pipe, a folder or a link at N, or a segment in a
// folder that does not exist, is refused before anything is made, exit 1 and a line naming it;
// nothing is made or moved and the item stays as it was. An unrelated regular file at N is
// replaced, and named.
TEST_F(CommandLineCompaction, NewFilePlacesAreTakenOnlyWhereAFileMayBe) {
    const std::string pipe = fBox.Path("tmp/Pipe.KzD");
    const std::string folder = fBox.Path("tmp/Folder.KzD");
    const std::string link = fBox.Path("tmp/Link.KzD");
    const std::string other = fBox.Path("tmp/Other.txt");
    const std::string missing = fBox.Path("no such folder/Seg2.KzS");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_TRUE(kztest::WriteFileBytes(other, kztest::Bytes{'o', 'k'}));
    ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"N is a pipe",
         {"-compdata", S(), D(), pipe},
         "Cannot make a new file in the place of " + pipe + ": it is a pipe (error -48)\n"},
        {"N is a folder",
         {"-compdata", S(), D(), folder},
         "Cannot make a new file in the place of " + folder + ": it is a folder (error -48)\n"},
        {"N is a link",
         {"-compdata", S(), D(), link},
         "Cannot make a new file in the place of " + link +
             ": it is a symbolic link (error -48)\n"},
        {"a segment's folder is missing",
         {"-compdata", S(), D(), N(), missing},
         "Cannot make the segment " + missing + ": its folder does not exist (error -120)\n"},
    };
    const std::vector<std::string> tmpBefore = fBox.Files("tmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kztest::ProgramResult r = Run(kProgram, c.args);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        ExpectNoNewFile();
        ExpectOldFilesUnchanged();
        EXPECT_FALSE(StructureNamesN());
        EXPECT_EQ(fBox.Files("tmp"), tmpBefore);
        for (const auto& entry : fs::directory_iterator(fBox.Path("db")))
            EXPECT_FALSE(entry.is_directory()) << entry.path() << ": nothing is made";
        struct stat st;
        ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_TRUE(kztest::ReadFileBytes(other) == (kztest::Bytes{'o', 'k'}));
    }
    ExpectStructureOpensSound();
    // An unrelated file at N.
    ASSERT_TRUE(kztest::WriteFileBytes(N(), kztest::Bytes{'o', 'l', 'd'}));
    const kztest::ProgramResult r = Compact();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Replacing the existing file " + N() + "\n"), std::string::npos) << r.err;
    EXPECT_TRUE(StructureNamesN());
    EXPECT_GT(fs::file_size(N()), 3u);
    ExpectStructureOpensSound();
}

} // namespace
