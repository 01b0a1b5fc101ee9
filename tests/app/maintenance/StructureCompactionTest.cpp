// Structure compaction over structure files made in a temporary folder: every resource of the
// structure and of its companion copied alike, the compiled-code rules as rows, the current
// structure as the target, a new file naming one of the database's, and failures half-way.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "PseudoTestSupport.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "maintenance/StructureCompaction.h"
#include "shell/globals/AppSettings.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "toolbox/core/VUniString.h"

namespace {

using kzpseudotest::Code;

// One resource to write and later compare. An empty name in kResources means that no name is set
// at all, which must come back as an empty name too.
struct Res {
    ResType type;
    int16_t id;
    std::string data;
    std::string name;
};

// Sixteen resources, built so that most types have ids on both sides of a rule: dropping compiled
// code takes VART 0 and 1 but keeps VART 2. Nine of them go in that case and seven stay, so a
// change to this list changes the numbers expected by the copy test and the updates at which the
// stop test cancels.
const std::vector<Res> kResources = {
    {Code("TEST"), 1, "first test resource", "one"},
    {Code("TEST"), 2, std::string(3000, 'x'), ""},
    {Code("VART"), 0, "vart 0", ""},
    {Code("VART"), 1, "vart 1", ""},
    {Code("VART"), 2, "vart 2", "kept"},
    {Code("MPPC"), 5, "code", ""},
    {Code("MX86"), 7, "code", ""},
    {Code("CPEL"), 0, "cpel 0", ""},
    {Code("CPEL"), 1, "cpel 1", ""},
    {Code("CRCM"), 0, "crcm 0", ""},
    {Code("KzKz"), 2, "kz 2", ""},
    {Code("KzKz"), 3, "kz 3", ""},
    {Code("KzKz"), 4, "kz 4", ""},
    {Code("XXKz"), 256, "xx 256", ""},
    {Code("XXKz"), 257, "xx 257", ""},
    {Code("PRKz"), 0, "table list", ""},
};
// These go to the companion file, which the compaction copies whole even when compiled code is
// dropped. The three rows cover a named resource, an unnamed one, and a second type with a larger
// body.
const std::vector<Res> kCompanion = {
    {Code("RSRa"), 1, "companion one", "first"},
    {Code("RSRa"), 2, "companion two", ""},
    {Code("RSRb"), 128, std::string(600, 'c'), "big"},
};

// The handle is exactly as long as the text, with no closing zero, so TextOf gives the same string
// back. AddResource makes the handle the property of the resource file, so callers must not
// dispose of it.
Handle HandleOf(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    std::memcpy(*h, s.data(), s.size());
    return h;
}

// A missing resource gives "(none)", which no test data contains, so a comparison fails with
// readable text instead of reading through a null handle.
std::string TextOf(Handle h) {
    return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("(none)");
}

// One buffer shared by every call of P, so a result holds only until the next call. A name may
// have at most 255 bytes, because its length goes into the first byte.
Str255 gName;
const unsigned char* P(const std::string& s) {
    gName[0] = uint8_t(s.size());
    std::memcpy(gName + 1, s.data(), s.size());
    return gName;
}

// The files of the folder, without the platform's own.
std::set<std::string> FilesIn(const std::string& folder) {
    // The set is sorted, so comparisons do not depend on the order in which the folder lists its
    // files. The test for a leading dot also drops the "." and ".." entries. A folder that does
    // not open gives an empty set.
    std::set<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            // "._" files hold the platform's resource forks and file information.
            if (std::string(e->d_name).rfind(".", 0) != 0) out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

// A file that is missing gives an empty vector, so comparing it with bytes recorded earlier fails
// when the file has been deleted.
std::vector<char> BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A structure file's bytes with the header's flags cleared.
std::vector<char> WithoutFlags(std::vector<char> bytes) {
    // The second condition lets a short or empty file through unharmed. The vector is taken by
    // value, so the caller's recorded bytes keep their flags.
    for (size_t i = 20; i < 24 && i < bytes.size(); ++i)
        bytes[i] = 0;
    return bytes;
}

// The progress callback: counts updates and stops at a chosen one.
int gUpdates = 0;
// Zero never stops the run, since gUpdates is raised before it is compared and is then at least 1.
int gStopAt = 0;
int gOpens = 0, gCloses = 0;
// The callback carries no context, so its counts are globals that SetUp clears. With gStopAt at 8,
// the first seven updates answer go on and the eighth answers stop. Open and close calls are
// counted apart and cannot cancel.
int16_t Progress(int16_t kind, int32_t, int32_t, ConstStr255Param) {
    if (kind == kCompactionProgressOpen) ++gOpens;
    if (kind == kCompactionProgressClose) ++gCloses;
    if (kind != kCompactionProgressUpdate) return kCompactionProgressGoOn;
    ++gUpdates;
    return gUpdates == gStopAt ? kCompactionProgressStop : kCompactionProgressGoOn;
}

// Each test starts with freshly made files and a database open over them. Tests that loop over
// cases call TearDown and SetUp themselves when a case changes the folder, so both must bear being
// run several times on one object.
class StructureCompaction : public kzpseudotest::PseudoTest {
protected:
    // The order matters: Make needs the folder that the base class provides, and Open needs the
    // files that Make has closed. The counters are cleared here, so a test must set gStopAt after
    // this call.
    void SetUp() override {
        PseudoTest::SetUp();
        gUpdates = gStopAt = gOpens = gCloses = 0;
        Make();
        Open();
    }
    // The files are closed while what the base class set up is still in place.
    void TearDown() override {
        Close();
        PseudoTest::TearDown();
    }

    // Base.KzB with the resources, Base.RSR with the companion's, and a data file Base.KzD.
    void Make() {
        CPseudoResFile* file = CreateFile("Base.KzB");
        ASSERT_NE(nullptr, file);
        const int16_t ref = file->GetFileRef();
        // PseudoAddResource and PseudoSetResName take no file argument, so the new file has to be
        // made the current one first.
        PseudoUseResFile(ref);
        for (const Res& r : kResources) {
            PseudoAddResource(HandleOf(r.data), r.type, r.id);
            ASSERT_EQ(noErr, gPseudoLastError);
            // The name is set in a second step, by type and id, so the resource must already have
            // been added.
            if (!r.name.empty()) {
                ASSERT_TRUE(PseudoSetResName(r.type, r.id, P(r.name)));
            }
        }
        // A version other than the first one, so that the copy test can tell a version carried
        // over from a default one.
        file->SetVersion(kPseudoVersionFirst + 2);
        ASSERT_TRUE(file->Update());
        PseudoCloseResFile(ref, true);
        // The companion is created and opened through the structure's own spec, yet the file that
        // appears is Base.RSR. The name without its ending links the two files.
        const FSSpec spec = Spec("Base.KzB");
        ASSERT_EQ(noErr, CreateStructureResourceFile(spec, kStructureType));
        const int16_t map = OpenStructureResourceFile(spec, fsRdWrPerm);
        ASSERT_NE(-1, map);
        // AddResource adds to the current resource file, so the companion must be current before
        // the loop.
        UseResFile(map);
        for (const Res& r : kCompanion) {
            AddResource(HandleOf(r.data), r.type, r.id, P(r.name));
            ASSERT_EQ(noErr, ResError());
        }
        UpdateResFile(map);
        CloseResFile(map);
        // The temporary stream is closed at the end of this statement, so the data file is
        // complete before the folder is listed.
        std::ofstream(Path("Base.KzD")) << "data";
        // The names and bytes are recorded while all three files are closed and before anything is
        // opened. Later checks for an untouched structure compare with this moment.
        before = FilesIn(folder.Path());
        structureBytes = BytesOf(Path("Base.KzB"));
        companionBytes = BytesOf(Path("Base.RSR"));
    }
    // An assertion that ends its function needs a function without a result, so the work sits in
    // TryOpen. The failure test calls that one directly, since a failed open is an expected
    // outcome there.
    void Open() { ASSERT_TRUE(TryOpen()); }
    // The database's structure and companion opened; false when either does not open.
    bool TryOpen() {
        // Starting from a fresh state gives both file references their closed values. If only the
        // structure opens, the function answers false with that file still open, and Close then
        // closes just that one.
        InitDatabaseOpenState(state);
        state.fHasStructure = true;
        state.fStructureSpec = Spec("Base.KzB");
        // Copies the length byte and up to 31 characters of the name.
        std::memcpy(state.fStructureName, state.fStructureSpec.name, 32);
        state.fHasDataFile = true;
        state.fDataSpec = Spec("Base.KzD");
        state.fStructureResFile = PseudoOpenResFile(&state.fStructureSpec, false);
        // The two kinds of file report failure differently: 0 for the structure and -1 for the
        // companion. Close tests for the same two values.
        if (state.fStructureResFile == 0) return false;
        PseudoUseResFile(state.fStructureResFile);
        state.fStructureCompanion = OpenStructureResourceFile(state.fStructureSpec, fsRdWrPerm);
        return state.fStructureCompanion != -1;
    }
    // Each reference goes back to its closed value once its file is closed, so a second call does
    // not close a file twice. After a switch the state refers to the new files, and those are then
    // the ones closed here.
    void Close() {
        if (state.fStructureCompanion != -1) CloseResFile(state.fStructureCompanion);
        state.fStructureCompanion = -1;
        if (state.fStructureResFile != 0) PseudoCloseResFile(state.fStructureResFile, true);
        state.fStructureResFile = 0;
        // What a switch to the new structure made: its module manager, its registration.
        DbFilesLanguage().DisposeModules();
        PseudoSetStructureFile(nullptr);
        DisposeDatabaseOpenState(state);
    }

    // An empty name leaves fNewStructure as the job was constructed, which is how the case without
    // a name is made.
    CompactionJob Job(const std::string& name, bool drop) {
        CompactionJob job;
        job.fCompactStructure = 1;
        job.fDropCompiledCode = drop ? 1 : 0;
        if (!name.empty()) job.fNewStructure = Spec(name);
        return job;
    }

    DatabaseOpenState state;
    // The folder's file names as Make left them, against which stray files are found.
    std::set<std::string> before;
    std::vector<char> structureBytes, companionBytes;
};

TEST_F(StructureCompaction, EveryResourceIsCopiedAlikeAndTheCompiledRulesLeaveTheirsOut) {
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "drop compiled code" : "keep everything");
        // The fixture has already been set up once, and the first pass leaves Base2 files behind
        // and the database switched to them. Building everything again gives each pass the same
        // folder and counters at zero.
        TearDown();
        SetUp();
        CompactionJob job = Job("Base2.KzB", drop);
        // The last argument turns interaction off, so the job has to bring its own target name.
        ASSERT_EQ(noErr, CompactStructure(state, job, Progress, false));
        EXPECT_EQ(0, job.fStructureCopyFailed);
        EXPECT_EQ(1, gOpens);
        EXPECT_EQ(1, gCloses);
        // The new file is the structure in use, the old one is untouched beside it.
        EXPECT_TRUE(SameFile(state.fStructureSpec, Spec("Base2.KzB")));
        EXPECT_EQ(std::string("Base2.KzB"),
                  std::string(reinterpret_cast<const char*>(state.fStructureName + 1),
                              state.fStructureName[0]));
        EXPECT_EQ(structureBytes, BytesOf(Path("Base.KzB")));
        std::set<std::string> now = FilesIn(folder.Path());
        std::set<std::string> expected = before;
        expected.insert("Base2.KzB");
        expected.insert("Base2.RSR");
        EXPECT_EQ(expected, now);
        CPseudoResFile* file = PseudoFindResFile(state.fStructureResFile);
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(kPseudoVersionFirst + 2, file->GetVersion());
        PseudoUseResFile(state.fStructureResFile);
        int copied = 0;
        for (const Res& r : kResources) {
            SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&r.type), 4) + " " +
                         std::to_string(r.id));
            // The expectation uses the same rule function as the code under test, so a wrong rule
            // would agree with itself here. The fixed count after the loop and the table of rules
            // in the last test guard against that.
            const bool out = drop && IsCompiledCodeResource(r.type, r.id);
            Handle h = PseudoGet1Resource(r.type, r.id);
            if (out) {
                EXPECT_EQ(nullptr, h);
                continue;
            }
            ++copied;
            EXPECT_EQ(r.data, TextOf(h));
            // The name starts out empty, so an unnamed resource compares as "" even if the call
            // writes nothing.
            Str255 name = {0};
            PseudoGetResName(r.type, r.id, name);
            EXPECT_EQ(r.name, std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        }
        // Dropping leaves out nine of the sixteen: VART 0 and 1, MPPC 5, MX86 7, CPEL 0, CRCM 0,
        // KzKz 2 and 3, and XXKz 256.
        EXPECT_EQ(drop ? 7 : 16, copied);
        // Get1Resource looks only in the current resource file, so the new companion is made
        // current first.
        UseResFile(state.fStructureCompanion);
        for (const Res& r : kCompanion) {
            Handle h = Get1Resource(r.type, r.id);
            EXPECT_EQ(r.data, TextOf(h));
            int16_t id = 0;
            ResType type = 0;
            Str255 name = {0};
            GetResInfo(h, &id, &type, name);
            EXPECT_EQ(r.name, std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        }
        // The progress counted every resource (the names' resource too) but the two always
        // left out, when dropped.
        EXPECT_EQ(int(kResources.size() + 1 + kCompanion.size()) - (drop ? 2 : 0), gUpdates);
    }
}

// After the switch, what the database keeps of the structure comes from the new file (the old
// one, now closed, owned what was loaded before), and the data file's path is stored in the new
// structure.
TEST_F(StructureCompaction, TheStructuresRecordsAreReadAgainFromTheNewFile) {
    PseudoUseResFile(state.fStructureResFile);
    // TryOpen does not fill this field. The test loads it from the old file, so that there is a
    // handle which must be replaced when that file closes.
    state.fStructurePrefs = PseudoGet1Resource(Code("PRKz"), 0);
    ASSERT_NE(nullptr, state.fStructurePrefs);
    // This local hides the fixture's set of file names. The read must fail at first, so that its
    // success after the compaction shows that the path was stored in between.
    VText before;
    ASSERT_NE(noErr, ReadStoredDataPath(before));
    CompactionJob job = Job("Base2.KzB", false);
    ASSERT_EQ(noErr, CompactStructure(state, job, Progress, false));
    PseudoUseResFile(state.fStructureResFile);
    // This compares handles, not contents: the field must hold the very handle that the new file
    // gives out. A handle left from the old file would not be equal.
    EXPECT_EQ(PseudoGet1Resource(Code("PRKz"), 0), state.fStructurePrefs);
    EXPECT_EQ("table list", TextOf(state.fStructurePrefs));
    VText path;
    EXPECT_EQ(noErr, ReadStoredDataPath(path));
    EXPECT_GT(path.GetLength(), 0);
}

// After a success the settings block is filled again from the new structure's options.
TEST_F(StructureCompaction, TheSettingsBlockIsFilledAgainFromTheNewStructure) {
    InstallShellStructureOpen();
    CPseudoResFile* old = PseudoFindResFile(state.fStructureResFile);
    ASSERT_NE(nullptr, old);
    Handle option = NewHandleClear(1); // 'SHCW' clear
    // The option goes into the old structure and is not set in the settings directly, so it can
    // reach the block only by being copied and then read from the new file.
    ASSERT_TRUE(old->AddResource(option, kStructureCheckPrefType, kStructureOptionPrefId, true));
    ASSERT_TRUE(EnsureAppSettingsBlock());
    // The value -7 is not expected of any word that is read from the structure, so a refilled word
    // shows as changed and an untouched one still reads -7.
    for (int32_t w = 0; w < kAppSettingsWordCount; ++w)
        SetAppSettingsWord(w, -7);
    CompactionJob job = Job("Base2.KzB", false);
    // The result is checked only after RemoveShellStructureOpen, so a failed compaction does not
    // leave the installation in place for later tests.
    const OSErr err = CompactStructure(state, job, Progress, false);
    RemoveShellStructureOpen();
    ASSERT_EQ(noErr, err);
    EXPECT_EQ(0, GetAppSettingsWord(kSettingsWordStructureCheck));
    EXPECT_EQ(0, GetAppSettingsWord(kSettingsWordPrintPreview));
    EXPECT_EQ(0, GetAppSettingsWord(kSettingsWordSortKind));
    EXPECT_EQ(-7, GetAppSettingsWord(kSettingsWordDateMode)) << "not a word of the structure";
}

TEST_F(StructureCompaction, TheCurrentStructureOrNoNameDoesNothing) {
    struct Case {
        const char* name;
        std::string target;
    };
    // The second row differs from the first only in letter case and must still count as the same
    // file. The cases share one set-up because none of them may change anything.
    for (const Case& c : {Case{"the current structure", "Base.KzB"},
                          Case{"the current structure, another case", "BASE.kzb"},
                          Case{"no name without interaction", ""}}) {
        SCOPED_TRACE(c.name);
        CompactionJob job = Job(c.target, false);
        const int16_t ref = state.fStructureResFile;
        EXPECT_EQ(noErr, CompactStructure(state, job, Progress, false));
        // The call answers noErr although nothing was compacted. The job's flag, set to 1 by Job
        // and cleared here, is what tells the caller.
        EXPECT_EQ(0, job.fCompactStructure);
        EXPECT_EQ(ref, state.fStructureResFile);
        EXPECT_EQ(before, FilesIn(folder.Path()));
        EXPECT_EQ(0, gOpens);
    }
}

TEST_F(StructureCompaction, ANewFileNamingOneOfTheDatabasesIsRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        std::string target;
    };
    // No Base.KzX exists, but its companion would be Base.RSR, which the open database uses. The
    // target's own name is therefore not enough to check.
    for (const Case& c :
         {Case{"the data file", "Base.KzD"}, Case{"the structure's companion", "Base.RSR"},
          Case{"a structure whose companion is the current one", "Base.KzX"}}) {
        SCOPED_TRACE(c.name);
        CompactionJob job = Job(c.target, false);
        EXPECT_EQ(kErrFileInUse, CompactStructure(state, job, Progress, false));
        EXPECT_EQ(before, FilesIn(folder.Path()));
        EXPECT_EQ(std::vector<char>({'d', 'a', 't', 'a'}), BytesOf(Path("Base.KzD")));
        EXPECT_EQ(companionBytes, BytesOf(Path("Base.RSR")));
        EXPECT_EQ(0, gOpens);
    }
}

TEST_F(StructureCompaction, AStopHalfWayDeletesTheNewFilesAndKeepsTheStructureInUse) {
    // With nothing dropped a run gives 20 updates, so these rows stop it at the first, at two in
    // between and at the last, when all the copying has been counted.
    for (int stopAt : {1, 8, 18, 20}) {
        SCOPED_TRACE(stopAt);
        TearDown();
        SetUp();
        // Set after SetUp, which clears it.
        gStopAt = stopAt;
        CompactionJob job = Job("Base2.KzB", false);
        const int16_t ref = state.fStructureResFile;
        EXPECT_EQ(kPseudoErrCancelled, CompactStructure(state, job, Progress, false));
        EXPECT_EQ(before, FilesIn(folder.Path()));
        EXPECT_EQ(ref, state.fStructureResFile);
        PseudoUseResFile(state.fStructureResFile);
        // Reading one resource from each old file shows that both are still open and usable,
        // beyond the reference being unchanged.
        EXPECT_EQ("first test resource", TextOf(PseudoGet1Resource(Code("TEST"), 1)));
        UseResFile(state.fStructureCompanion);
        EXPECT_EQ("companion one", TextOf(Get1Resource(Code("RSRa"), 1)));
    }
}

// A file operation failing at any step: the compaction fails and leaves only the database's
// own files, the structure's unchanged, or succeeds with both new files.
TEST_F(StructureCompaction, AFileFailureAtAnyStepLeavesTheOldStructureOrTheNewOne) {
    // Each run opens and closes the database itself, so that the opening steps are made to fail as
    // well.
    Close();
    kztest::FailEachStepSpec spec;
    spec.kind = kzplat::StepKind::FileOperation;
    OSErr result = noErr;
    spec.prepare = [&] {
        // Removes whatever a former run left beyond the original three files, so a target from one
        // run cannot affect the next.
        for (const std::string& name : FilesIn(folder.Path()))
            if (!before.count(name)) std::remove(Path(name).c_str());
    };
    spec.operation = [&] {
        // Set first, so that a database that does not open counts as a failed run.
        result = ioErr;
        if (TryOpen()) {
            CompactionJob job = Job("Base2.KzB", false);
            result = CompactStructure(state, job, nullptr, false);
        }
        // Closed on every path, because the check that follows reads the files' bytes and the next
        // run opens them again.
        Close();
        return result == noErr;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        // There is no state in between: a failed run leaves the original names alone, and a
        // successful one adds both new files, never just one.
        std::set<std::string> expected = before;
        if (run.succeeded) {
            expected.insert("Base2.KzB");
            expected.insert("Base2.RSR");
        }
        EXPECT_EQ(expected, FilesIn(folder.Path())) << "step " << run.failingStep;
        // A failed close may leave the in-use mark of the header's flags (bytes 20 to 23).
        EXPECT_EQ(WithoutFlags(structureBytes), WithoutFlags(BytesOf(Path("Base.KzB"))))
            << "step " << run.failingStep;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 10);
    // Shows that the files still open after all the failures, and gives TearDown an open database
    // as in the other tests.
    Open();
}

TEST(StructureCompactionNames, TheProposalAndTheRules) {
    struct Case {
        const char* current;
        bool compiled;
        const char* proposal;
    };
    // The name is cut at its last dot, gets a "2", and then takes the ending for its kind whatever
    // it had before. "My.Base.old" as compiled becomes "My.Base" + "2" + ".KzC", and "Base",
    // without a dot, still gets an ending.
    for (const Case& c :
         {Case{"Base.KzB", false, "Base2.KzB"}, Case{"Base.KzC", true, "Base2.KzC"},
          Case{"Base", false, "Base2.KzB"}, Case{"My.Base.old", true, "My.Base2.KzC"},
          Case{"A.b.c.KzB", false, "A.b.c2.KzB"}}) {
        Str255 current, out;
        current[0] = uint8_t(std::strlen(c.current));
        std::memcpy(current + 1, c.current, current[0]);
        ProposeStructureName(current, c.compiled, out);
        EXPECT_EQ(std::string(c.proposal), std::string(reinterpret_cast<char*>(out + 1), out[0]))
            << c.current;
    }
    struct Rule {
        const char type[5];
        int16_t id;
        bool leftOut;
    };
    // Where a rule depends on the id, rows lie on both sides of it: KzKz 1 stays while 2 and 3 go,
    // and XXKz 255 stays while 256 goes.
    for (const Rule& r :
         {Rule{"MPPC", 9, true}, Rule{"MX86", 0, true}, Rule{"CPEL", 0, true},
          Rule{"CPEL", 1, false}, Rule{"CRCM", 0, true}, Rule{"CRCM", 3, false},
          Rule{"KzKz", 2, true}, Rule{"KzKz", 3, true}, Rule{"KzKz", 1, false},
          Rule{"VART", 0, true}, Rule{"VART", 1, true}, Rule{"VART", 2, false},
          Rule{"XXKz", 256, true}, Rule{"XXKz", 255, false}, Rule{"TEST", 0, false}})
        EXPECT_EQ(r.leftOut, IsCompiledCodeResource(Code(r.type), r.id)) << r.type << r.id;
}

} // namespace
