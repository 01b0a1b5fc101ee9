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
#include <kzmac/MacMemory.h>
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
#include "dbfiles/PseudoResources.h"
#include "startup/Toolbox.h"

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

// Every resource of a structure file by type and id, read through a read-only open.
using ResourceMap = std::map<std::pair<uint32_t, int16_t>, std::string>;
ResourceMap StructureResources(const std::string& folder) {
    ResourceMap resources;
    InitToolbox(nullptr, 0);
    FSSpec spec;
    const int16_t ref = SampleFileSpec(folder, kSampleStructureName, &spec) == noErr
                            ? PseudoOpenResFile(&spec, true)
                            : int16_t(0);
    EXPECT_GT(ref, 0);
    if (ref > 0) {
        PseudoUseResFile(ref);
        for (int16_t t = 1; t <= PseudoCount1Types(); ++t) {
            const ResType type = PseudoGet1IndType(t);
            for (int16_t k = 1; k <= PseudoCount1Resources(type, true); ++k) {
                Handle h = PseudoGet1IndResource(type, k, true);
                int16_t id = 0;
                if (!h || !PseudoGetResInfo(h, &id, nullptr)) continue;
                resources[{type, id}] = std::string(*h, size_t(GetHandleSize(h)));
            }
        }
        PseudoCloseResFile(ref, false);
    }
    ExitToolbox();
    return resources;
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

    std::string S() const {
        return fBox.Path("db/") + kSampleStructureName;
    }
    std::string D() const {
        return fBox.Path("db/") + kSampleDataName;
    }
    std::string N() const {
        return fBox.Path("db/") + kNewName;
    }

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

    // The fsyncs of a compaction of D into N, as the platform counts them.
    long SyncsOfACompaction() {
        const std::string counted = fBox.Path("tmp/syncs");
        fs::remove(counted);
        const kztest::ProgramResult r = Compact({"KZ_SYNC_COUNT_OUT=" + counted});
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(counted);
        long syncs = -1;
        in >> syncs;
        return syncs;
    }
    // N and its companion go, so that D can be compacted into N again.
    void RemoveN() const {
        for (const char* made : {"Sample-compacted.KzD", "._Sample-compacted.KzD",
                                 "Sample-compacted.KzR", "._Sample-compacted.KzR"})
            fs::remove(fBox.Path("db/") + made);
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

// The database as kzsample made it, never opened: the compaction's source opens for reading.
class CompactionOfANewSample : public CommandLineCompaction {
protected:
    void SetUp() override {
        fs::create_directories(fBox.Path("db"));
        kztest::ProgramResult made = Run(KZ_SAMPLE_PROGRAM, SampleArguments());
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_TRUE(fs::exists(D())) << "kzsample made no data file";
        fBefore = OldFiles();
    }
    // Every file of the folder but what the compaction makes, with its bytes.
    std::map<std::string, kztest::Bytes> AllFiles() const {
        std::map<std::string, kztest::Bytes> files;
        for (const std::string& name : fBox.Files("db"))
            if (name.find('/') == std::string::npos && name.find("Sample-compacted") == name.npos)
                files[name] = kztest::ReadFileBytes(fBox.Path("db/" + name));
        return files;
    }
};

// The files of the database after the compaction: the old data file, its segment and every
// companion as they were; the structure changed only by what the compaction stores in it (the
// data path naming N, the look when it had none).
TEST_F(CompactionOfANewSample, ItWritesItsNewFilesAndTheStructuresDataPathAlone) {
    const std::map<std::string, kztest::Bytes> before = AllFiles();
    ResourceMap resourcesBefore = StructureResources(fBox.Path("db"));
    ASSERT_FALSE(resourcesBefore.empty());
    const kztest::ProgramResult r = Compact();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(N()));
    const std::map<std::string, kztest::Bytes> after = AllFiles();
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        ASSERT_EQ(after.count(name), 1u) << "gone";
        if (name == kSampleStructureName) continue;
        EXPECT_TRUE(after.at(name) == bytes) << "changed";
    }
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(before.count(name), 1u) << name << " is new";
    ResourceMap resourcesAfter = StructureResources(fBox.Path("db"));
    constexpr uint32_t kDataPath = 0x44545054; // 'DTPT'
    constexpr uint32_t kLook = 0x4C6F6F6B;     // 'Look'
    ASSERT_EQ(resourcesAfter.count({kDataPath, -1}), 1u);
    const kztest::Bytes path = Utf16BE(kNewName);
    const std::string& stored = resourcesAfter[{kDataPath, -1}];
    EXPECT_TRUE(Contains(kztest::Bytes(stored.begin(), stored.end()), path));
    resourcesAfter.erase({kDataPath, -1});
    resourcesBefore.erase({kDataPath, -1});
    if (resourcesBefore.count({kLook, 128}) == 0) {
        const std::pair<uint32_t, int16_t> look{kLook, 128};
        EXPECT_EQ(resourcesAfter[look], std::string(1, '\x05'));
        resourcesAfter.erase(look);
    }
    EXPECT_EQ(resourcesAfter.size(), resourcesBefore.size());
    for (const auto& [key, bytes] : resourcesBefore) {
        SCOPED_TRACE(std::to_string(key.first) + " " + std::to_string(key.second));
        ASSERT_EQ(resourcesAfter.count(key), 1u) << "gone";
        EXPECT_TRUE(resourcesAfter.at(key) == bytes) << "changed";
    }
    ExpectStructureOpensSound();
}

// A data file never opened has no preference document: the compaction gives N the structure's
// path before N is finished, so that N's open in place has nothing to write or flush, and
// makes as many fsyncs as for a data file that has one (see ACompactionSyncsWhatItWroteOnce).
TEST_F(CompactionOfANewSample, ItsNewFileOpensInPlaceWithNothingToSync) {
    SyncsOfACompaction();
    RemoveN();
    EXPECT_EQ(SyncsOfACompaction(), 5);
    ExpectStructureOpensSound();
}

// KzMender's own open of a database it may not write (its files of mode 0444 owned by another
// user, as whom it runs): the structure and the data file open read only, as nothing must be
// stored in them, and no file changes.
TEST_F(CommandLineCompaction, ADatabaseThatMayNotBeWrittenOpensReadOnly) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give the files to another user";
    const std::string setpriv = "/usr/bin/setpriv";
    const std::string cannot = kztest::WhyCannotRunAs(65534, kProgram);
    if (!cannot.empty()) GTEST_SKIP() << cannot;
    const std::string folder = fBox.Path("db");
    std::map<std::string, kztest::Bytes> before;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        before[entry.path().filename().string()] = kztest::ReadFileBytes(entry.path().string());
        ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(entry.path().c_str(), 0444), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(fBox.Path().c_str(), 0755), 0);
    for (const char* own : {"home", "tmp", "local", "work"})
        ASSERT_EQ(::chmod(fBox.Path(own).c_str(), 0777), 0);
    const kztest::ProgramResult r =
        Run(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", kProgram, S()});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    ::chmod(folder.c_str(), 0755);
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(kztest::ReadFileBytes(fBox.Path("db/" + name)) == bytes) << "changed";
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(before.count(entry.path().filename().string()), 1u)
            << entry.path().filename() << " is new";
}

TEST_F(CommandLineCompaction, TheReadmeSequenceEndsSoundOnTheNewFile) {
    const kztest::ProgramResult r = Compact();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(N()));
    EXPECT_TRUE(StructureNamesN());
    ExpectOldFilesUnchanged();
    ExpectStructureOpensSound();
}

// The fsyncs of a compaction whose structure holds its look, each what the safety needs: none
// in the private folder (its entries and owner file are the run's bookkeeping, never synced; N
// and its resource file, written there whole, leave their syncs to the flush); the flush before
// the structure names N: N, its resource file (written once, with the link stamp and the
// compaction's date), the companions of N and of its resource file, and the folder that
// received them, 5; then, when the structure names another file, the structure's copy, before
// it is renamed over the structure, and the structure's folder, so that the rename is on the
// disk before the run says done, 7. A structure that names N already is left as it is. N's
// preference document gets the structure's path before N is finished, so that its open in place
// has nothing to write and its cache nothing to flush.
TEST_F(CommandLineCompaction, ACompactionSyncsWhatItWroteOnce) {
    SyncsOfACompaction(); // the structure takes N's path and its look
    RemoveN();
    EXPECT_EQ(SyncsOfACompaction(), 5);
    EXPECT_TRUE(StructureNamesN());
    const kztest::ProgramResult other =
        Run(kProgram, {"-compdata", S(), D(), fBox.Path("tmp/Other.KzD")});
    ASSERT_EQ(other.status, 0) << other.err;
    RemoveN();
    EXPECT_EQ(SyncsOfACompaction(), 7);
    EXPECT_TRUE(StructureNamesN());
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

// A kill -9 while the copy runs (at the file step a third of the way from the open's last to
// the run's last) leaves the private folder beside N, with a partial N in it; the next compaction
// of the database removes it, says so, and succeeds.
TEST_F(CommandLineCompaction, AKilledRunsFolderIsRemovedByTheNext) {
    const long opening = StepsOf({S()});
    const long whole = StepsOf({"-compdata", S(), D(), fBox.Path("tmp/Calibration.KzD")});
    ASSERT_GT(whole, opening);
    const long step = opening + (whole - opening) / 3;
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
    // (kzcheck would remove the folder too: the compaction is the next run here.)
    ExpectNoNewFile();
    ExpectOldFilesUnchanged();
    EXPECT_FALSE(StructureNamesN());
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

// Where a stored item of the sample lies: the file (the data file, or its second segment) and
// the offset in it. The sample's files are in the host's order, which is little-endian here.
struct StoredPlace {
    std::string file;
    size_t offset = 0;
    int32_t size = 0;
};

class DamagedCompaction : public CommandLineCompaction {
protected:
    void SetUp() override {
        CommandLineCompaction::SetUp();
        if (HasFatalFailure()) return;
        fFiles[0] = kztest::ReadFileBytes(D());
        fFiles[1] = kztest::ReadFileBytes(fBox.Path("db/") + kSampleSegmentName);
        ASSERT_GE(fFiles[0].size(), 64u);
        ASSERT_EQ(Le32(0, 0), -1) << "the sample is not in little-endian order";
    }

    int32_t Le32(int k, size_t at) const {
        const kztest::Bytes& b = fFiles[k];
        if (at + 4 > b.size()) return 0;
        return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                       uint32_t(b[at + 3]) << 24);
    }
    // A data address as (segment index, offset); false for one that is not in the two files.
    bool Place(int32_t address, int* k, size_t* offset) const {
        if (address <= 0) return false;
        *k = address & 63;
        *offset = size_t(address & ~63);
        return *k <= 1 && *offset < fFiles[*k].size();
    }
    // The 8-byte entry of item n in a two-level address table: a directory of page addresses at
    // directory, pages of perPage entries.
    bool Entry(int32_t directory, int32_t n, int32_t perPage, StoredPlace* out) const {
        int k = 0;
        size_t at = 0;
        if (!Place(directory, &k, &at)) return false;
        const int32_t page = Le32(k, at + 4 * size_t(n / perPage));
        if (!Place(page, &k, &at)) return false;
        at += 8 * size_t(n % perPage);
        const int32_t address = Le32(k, at);
        out->size = Le32(k, at + 4);
        if (!Place(address, &k, &out->offset)) return false;
        out->file = k == 0 ? D() : fBox.Path("db/") + kSampleSegmentName;
        return true;
    }
    int32_t TableDirectory() const { return Le32(0, 8); }
    // The block of live record r of table t.
    bool RecordBlock(int32_t t, int32_t r, StoredPlace* out) const {
        int k = 0;
        size_t at = 0;
        if (!Place(TableDirectory(), &k, &at)) return false;
        const size_t entry = at + 42 + 32 * size_t(t - 1);
        if (r >= Le32(k, entry)) return false;
        return Entry(Le32(k, entry + 4), r, 4096, out);
    }
    // The first live record of table t at or past r, with its block.
    int32_t LiveRecordFrom(int32_t t, int32_t r, StoredPlace* out) const {
        for (; r < 100000; ++r)
            if (RecordBlock(t, r, out)) return r;
        return -1;
    }
    // Page p of index i.
    bool IndexPage(int32_t i, int32_t p, StoredPlace* out) const {
        int k = 0;
        size_t at = 0;
        if (!Place(TableDirectory(), &k, &at)) return false;
        if (!Place(Le32(k, at + 2), &k, &at)) return false;
        const size_t descriptor = at + 44 * size_t(i - 1);
        return Entry(Le32(k, descriptor + 14), p, 512, out);
    }

    kztest::Bytes fFiles[2];
};

// A live record whose block fails the record reader's tests ends the compaction before N is
// in place: exit 1, one line on standard error naming the table and the record, N and its
// companion absent, the old files as they were. A compaction that copied it would give it a
// fresh checksum and the damage could no longer be found.
TEST_F(DamagedCompaction, ADamagedLiveRecordFailsItNamingTheRecord) {
    struct Case {
        const char* what;
        int32_t table;
        // The record is looked for from this number on (past the half: in the second segment).
        int32_t from;
        bool inSegment;
        std::function<void(kztest::Bytes& block)> damage;
        // The block's size at least (header and image).
        int32_t size = 16;
    };
    const Case cases[] = {
        {"a checksum bit", 1, 0, false, [](kztest::Bytes& b) { b[2] ^= 0x04; }},
        {"another tag", 1, 0, false, [](kztest::Bytes& b) { b[0] = 0x12; }},
        {"a length past the space", 1, 0, false, [](kztest::Bytes& b) { b[13] = 0x40; }},
        {"a length of 0", 2, 0, false,
         [](kztest::Bytes& b) { std::fill(b.begin() + 10, b.begin() + 14, 0); }},
        {"another table", 1, 0, false, [](kztest::Bytes& b) { b[6] = 2; }},
        {"another record number", 3, 1, false, [](kztest::Bytes& b) { b[7] ^= 0x01; }},
        {"a zeroed run of 128 bytes", 1, 0, false,
         [](kztest::Bytes& b) { std::fill(b.begin() + 30, b.begin() + 30 + 128, 0); }, 30 + 128},
        {"a flipped bit in the image", 4, 0, false,
         [](kztest::Bytes& b) { b[b.size() / 2 + 7] ^= 0x20; }},
        // The last byte of an image of odd length is outside the checksum.
        {"a flipped bit in the second segment", 1, 60, true,
         [](kztest::Bytes& b) { b[b.size() - 2] ^= 0x01; }},
    };
    const std::map<std::string, kztest::Bytes> sound = fBefore;
    const char* names[] = {"", "Customers", "Orders", "Products", "Lines"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredPlace place;
        const int32_t r = LiveRecordFrom(c.table, c.from, &place);
        ASSERT_GE(r, 0);
        ASSERT_GE(place.size, c.size);
        EXPECT_EQ(place.file != D(), c.inSegment) << place.file;
        kztest::Bytes bytes = kztest::ReadFileBytes(place.file);
        ASSERT_LE(place.offset + size_t(place.size), bytes.size());
        kztest::Bytes block(bytes.begin() + long(place.offset),
                            bytes.begin() + long(place.offset) + place.size);
        const kztest::Bytes before = block;
        c.damage(block);
        ASSERT_NE(block, before);
        std::copy(block.begin(), block.end(), bytes.begin() + long(place.offset));
        ASSERT_TRUE(kztest::WriteFileBytes(place.file, bytes));
        fBefore = OldFiles();

        const kztest::ProgramResult r1 = Compact();
        EXPECT_TRUE(r1.exited);
        EXPECT_EQ(r1.status, 1);
        const std::string named = "record " + std::to_string(r) + " of table " +
                                  std::to_string(c.table) + " [" + names[c.table] + "]";
        EXPECT_NE(r1.err.find(named), std::string::npos) << r1.err;
        EXPECT_NE(r1.err.find("(error -10502)\n"), std::string::npos) << r1.err;
        EXPECT_NE(r1.err.find(place.file), std::string::npos) << r1.err;
        ExpectNoNewFile();
        ExpectOldFilesUnchanged();
        EXPECT_FALSE(StructureNamesN());
        // The check finds the damage where the compaction did.
        const kztest::ProgramResult checked = Run(KZ_KZCHECK_PROGRAM, {S()});
        EXPECT_NE(checked.status, 0) << checked.out;

        // The sound files back for the next case.
        for (const auto& [name, content] : sound)
            ASSERT_TRUE(kztest::WriteFileBytes(fBox.Path("db/" + name), content));
    }
}

// A damaged index page is no damaged record: it is dropped, its index built again from the
// records, and the compaction succeeds with a sound new file.
TEST_F(DamagedCompaction, ADamagedIndexPageIsDroppedAndRebuilt) {
    StoredPlace place;
    ASSERT_TRUE(IndexPage(2, 0, &place));
    kztest::Bytes bytes = kztest::ReadFileBytes(place.file);
    ASSERT_LE(place.offset + 4, bytes.size());
    const int32_t keys = bytes[place.offset + 2] | bytes[place.offset + 3] << 8;
    ASSERT_TRUE(keys >= 1 && keys <= 256) << keys << ": not an index page";
    // A key count of 300, more than any page holds.
    bytes[place.offset + 2] = 300 & 0xFF;
    bytes[place.offset + 3] = 300 >> 8;
    ASSERT_TRUE(kztest::WriteFileBytes(place.file, bytes));
    fBefore = OldFiles();
    const kztest::ProgramResult r = Compact();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(N()));
    EXPECT_TRUE(StructureNamesN());
    ExpectOldFilesUnchanged();
    ExpectStructureOpensSound();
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

// A structure the run may not write (mode 0444, run as another user where the test is root):
// the compaction is refused before anything is made, naming the structure.
TEST_F(CommandLineCompaction, AStructureThatCannotBeWrittenIsRefused) {
    const std::string folder = fBox.Path("db");
    const kztest::Bytes structureBefore = kztest::ReadFileBytes(S());
    std::vector<std::string> command = {kProgram, "-compdata", S(), D(), N()};
    if (::geteuid() == 0) {
        const std::string setpriv = "/usr/bin/setpriv";
        const std::string cannot = kztest::WhyCannotRunAs(65534, kProgram);
        if (!cannot.empty()) GTEST_SKIP() << cannot;
        // Everything but the structure belongs to the user the run is made as.
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().string() != S()) {
                ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
            }
        }
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(fBox.Path().c_str(), 0755), 0);
        for (const char* own : {"home", "tmp", "local", "work"})
            ASSERT_EQ(::chmod(fBox.Path(own).c_str(), 0777), 0);
        command.insert(command.begin(),
                       {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    ASSERT_EQ(::chmod(S().c_str(), 0444), 0);
    const std::string program = command.front();
    command.erase(command.begin());
    const kztest::ProgramResult r = Run(program, command);
    ::chmod(S().c_str(), 0644);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(S()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(kztest::ReadFileBytes(S()) == structureBefore);
    ExpectNoNewFile();
    ExpectOldFilesUnchanged();
}

// A file operation failing at each of the last steps of a compaction (where the structure is
// given the new data path): a run that ends with 0 left a structure naming N; one that fails
// changed nothing (the structure's change is its last step, in one), and a failed write into the
// structure is reported naming it.
TEST_F(CommandLineCompaction, AFailedWriteIntoTheStructureFailsIt) {
    const std::string snapshot = fBox.Path("snapshot");
    fs::copy(fBox.Path("db"), snapshot, fs::copy_options::recursive);
    const long whole = StepsOf({"-compdata", S(), D(), N()});
    ASSERT_GT(whole, 40);
    const auto restore = [&] {
        fs::remove_all(fBox.Path("db"));
        fs::copy(snapshot, fBox.Path("db"), fs::copy_options::recursive);
    };
    restore();
    int namedStructure = 0;
    for (long step = whole - 1; step > whole - 40; --step) {
        SCOPED_TRACE("step " + std::to_string(step) + " of " + std::to_string(whole));
        const kztest::ProgramResult r = Compact({"KZ_FAIL_AT_FILE_STEP=" + std::to_string(step)});
        ASSERT_TRUE(r.exited);
        if (r.status == 0) {
            EXPECT_TRUE(fs::exists(N()));
            EXPECT_TRUE(StructureNamesN()) << "a success that left the structure unchanged";
        } else {
            EXPECT_EQ(r.status, 1);
            if (r.err.find(S()) != std::string::npos) ++namedStructure;
            ExpectNothingChanged();
        }
        restore();
    }
    EXPECT_GT(namedStructure, 0);
}

} // namespace
