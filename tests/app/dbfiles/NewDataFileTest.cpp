// A new data file: its layout against a hand-written golden, the structure's stamp carried into
// it, the save dialog and its segments option, the command line's path, and the refusal of the
// database's own files.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DatabaseTestSupport.h"
#include "FailEachStep.h"
#include "FailEachSync.h"
#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/NewDataFile.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"

namespace {

namespace fs = std::filesystem;
using kzdbtest::ScriptedSession;
using kztest::Bytes;
using Step = ScriptedSession::Step;

// Native order: the test host's.
void Put16(Bytes& b, size_t at, int16_t v) {
    // The copy goes through memcpy because an offset need not suit the type: the golden below puts
    // a 32-bit value at 17922, which is not a multiple of 4. Nothing checks the range, so the
    // caller must keep the whole value inside b.
    std::memcpy(&b[at], &v, 2);
}
void Put32(Bytes& b, size_t at, int32_t v) {
    std::memcpy(&b[at], &v, 4);
}

// Keeps the previous data file's context beside the one under test, so that its files can still be
// closed after CreateDataFile has worked on state.
class NewDataFileTest : public kzdbtest::DatabaseTest {
protected:
    // Answers are used in the order they are queued, one for each file dialog, so a test must call
    // this in the order the dialogs open. An empty name, used with the cancel and option answers,
    // is passed on without a Colon path.
    void Choose(const std::string& name, FileDialogAnswer answer = FileDialogAnswer::kChosen) {
        dialogs.files.push_back({answer, name.empty() ? "" : Colon(name)});
    }
    // The data file in use, moved aside as a compaction does before it makes the new one.
    void MakeOldDataFile() {
        // Two segments give Base.KzD and Base2.KzS, the names the refusal test relies on.
        MakeDataFile(2);
        old = state.fData;
        hasOld = true;
    }
    void TearDown() override {
        // The flag is needed because only some tests make an old file; without it TearDown would
        // close a context that was never opened. The files are closed before their context is
        // disposed of, and both before the base class tears down.
        if (hasOld) {
            kzstoragetest::CloseDataFiles(old);
            DisposeDataFileContext(old);
            hasOld = false;
        }
        DatabaseTest::TearDown();
    }
    DataFileContext old;
    bool hasOld = false;
};

TEST_F(NewDataFileTest, ASingleFileMatchesItsGolden) {
    Choose("New.KzD");
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    // The request records the file type asked for and the name offered, here the database's own
    // name with the data suffix.
    EXPECT_EQ(dialogs.fileRequests, (std::vector<std::string>{"put dat5 Base.KzD"}));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "New.KzD", "New.KzR"}));
    EXPECT_TRUE(state.fHasDataFile);
    EXPECT_EQ(kztest::PascalText(state.fDataSpec.name), "New.KzD");

    const Bytes file = kztest::ReadFileBytes(Path("New.KzD"));
    // 18432 is 144 blocks of 128 bytes. The last used byte lies before 18048 (141 blocks), so the
    // file runs 384 bytes past its used end, and those bytes must be zero too.
    ASSERT_EQ(file.size(), 18432u);
    // Starting from zeros makes each byte not set below an expectation as well: anything stray in
    // the file shows up in the comparison.
    Bytes g(18432, 0);
    // Header.
    Put32(g, 0, -1);
    Put16(g, 6, -1);
    // The values at 8 and 16 are file positions: 17920 is where the table directory is written
    // below and 17536 where the segment table is. Moving either part means changing its pointer
    // here as well.
    Put32(g, 8, 17920);
    Put32(g, 12, 1);
    Put32(g, 16, 17536);
    Put16(g, 20, 1);
    Put16(g, 22, 3);
    Put32(g, 24, 0);
    Put32(g, 28, -1);
    // The bitmap page table's first entry, and the page: blocks 0 to 140.
    Put32(g, 640, 17024);
    // Blocks 0 to 140 are 141 bits: 17 full bytes cover 136 of them and the low five bits of the
    // next byte (0x1F) the rest. 141 * 128 = 18048, the end recorded in the segment table.
    for (size_t i = 0; i < 17; ++i)
        g[17024 + i] = 0xFF;
    g[17024 + 17] = 0x1F;
    // The segment table: end, path, block size and shift, no limit.
    Put32(g, 17536, 18048);
    const std::string path = ":New.KzD";
    // The path is stored as a length byte followed by its characters, here 8 and ":New.KzD", with
    // no terminator.
    g[17536 + 40] = uint8_t(path.size());
    std::memcpy(&g[17536 + 41], path.data(), path.size());
    Put32(g, 17536 + 300, 128);
    // The shift belongs to the block size above it: 1 << 7 is 128.
    Put16(g, 17536 + 304, 7);
    // The table directory: no table, no index table, no index, the identity stamp (drawn at
    // random: taken from the file), sort order 0, counter 0, unchanged.
    Put16(g, 17920, 0);
    Put32(g, 17920 + 2, -1);
    // These four bytes are copied from the file under test, so the comparison can't fail on them;
    // the stamp's value is left unchecked here.
    std::memcpy(&g[17920 + 8], &file[17920 + 8], 4);
    g[17920 + 27] = 1;
    EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(g));
}

TEST_F(NewDataFileTest, TheStructuresStampIsCarriedIntoTheNewFile) {
    SetStructureStamp("Stamp-1");
    Choose("New.KzD");
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    // An ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(state.fPreferences, nullptr);
    Str255 stamp;
    ASSERT_EQ(state.fPreferences->GetLinkStamp(stamp), 0);
    EXPECT_EQ(kztest::PascalText(stamp), "Stamp-1");
    EXPECT_NE(state.fData.fHeader.fPreferences, -1);
    // Read back from the file by a new object.
    VPrefsXMLData again(state.fData, kPrefsReadByAddress);
    // The first object could answer from memory alone. This one is built on the file's context, so
    // a stamp that was set but never stored fails here.
    ASSERT_EQ(again.GetLinkStamp(stamp), 0);
    EXPECT_EQ(kztest::PascalText(stamp), "Stamp-1");
}

TEST_F(NewDataFileTest, CancellingTheSaveDialogMakesNothing) {
    Choose("", FileDialogAnswer::kCancelled);
    CreateDataFile(state);
    // A cancel answers 1, not a negative file error, and leaves no file behind, not even a
    // companion.
    EXPECT_EQ(gLastError, 1);
    EXPECT_FALSE(state.fHasDataFile);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB"}));
}

TEST_F(NewDataFileTest, CancellingTheSegmentsDialogAsksAgain) {
    // The queue serves three dialogs: the save dialog answered with its option, the file dialog
    // for segment 1 opened from the segments dialog, and the save dialog again after the cancel.
    Choose("", FileDialogAnswer::kOption);
    Choose("New.KzD"); // segment 1 in the segments dialog
    // The first step adds a segment; the second, with its last field true, cancels. The next test
    // ends its script without that field and so accepts.
    dialogs.sessions.push_back(std::make_unique<ScriptedSession>(
        std::deque<Step>{{nullptr, "badd"}, {nullptr, "", true}}));
    Choose("Single.KzD");
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    EXPECT_EQ(
        dialogs.fileRequests,
        (std::vector<std::string>{"put dat5 Base.KzD", "put dat5 Base.KzD", "put dat5 Base.KzD"}));
    EXPECT_EQ(dialogs.openedForms, (std::vector<std::string>{"selectsegs"}));
    // New.KzD was chosen before the cancel but must not exist: choosing a segment makes no file by
    // itself.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "Single.KzD", "Single.KzR"}));
}

TEST_F(NewDataFileTest, SegmentsChosenInTheDialogAreLaidOut) {
    Choose("", FileDialogAnswer::kOption);
    Choose("New.KzD");
    Choose("New.KzS");
    dialogs.sessions.push_back(std::make_unique<ScriptedSession>(
        std::deque<Step>{{nullptr, "badd"}, {nullptr, "badd"}, {nullptr, ""}}));
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    // The second segment is asked for with another type, and the name offered follows the first
    // segment's chosen name, not the database's.
    EXPECT_EQ(
        dialogs.fileRequests,
        (std::vector<std::string>{"put dat5 Base.KzD", "put dat5 Base.KzD", "put dax5 New.KzS"}));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "New.KzD", "New.KzR", "New.KzS"}));
    // An ASSERT, since fSegments[1] is read below.
    ASSERT_EQ(DataSegmentCount(state.fData), 2);
    // Segment table 652 bytes in 768, the directory after it, one block long.
    EXPECT_EQ(state.fData.fHeader.fSegmentTable, 17536);
    // 652 bytes need six blocks of 128, so the table takes 768 where the single-file golden has
    // 384. The directory moves up to 18304, and its one block puts the first segment's end at
    // 18432.
    EXPECT_EQ(state.fData.fHeader.fTableDirectory, 17536 + 768);
    EXPECT_EQ(state.fData.fSegments[0].fEnd, 17536 + 768 + 128);
    EXPECT_EQ(state.fData.fSegments[1].fEnd, 17408);
    EXPECT_EQ(kztest::PascalText(state.fData.fSegments[1].fPath), ":New.KzS");
    const Bytes segment = kztest::ReadFileBytes(Path("New.KzS"));
    // Guards the two-byte copy below. A further segment's file opens with its own number in native
    // order, counted from 1, so this one holds 2.
    ASSERT_GE(segment.size(), 2u);
    int16_t number;
    std::memcpy(&number, segment.data(), 2);
    EXPECT_EQ(number, 2);
    // The new file reads back.
    CloseDataSegments(state);
    // A fresh context, opened after the first is closed, makes the layout check depend on what is
    // on disk and not on what the creation left in memory.
    DataFileContext back;
    ASSERT_EQ(kzstoragetest::OpenDataFilesInto(back, {Path("New.KzD"), Path("New.KzS")}), noErr);
    DataFileRuleBreak broken;
    EXPECT_TRUE(CheckDataFileLayout(back, &broken)) << broken.fRule << " " << broken.fWhere;
    kzstoragetest::CloseDataFiles(back);
    DisposeDataFileContext(back);
}

TEST_F(NewDataFileTest, TheCommandLinesPathNeedsNoDialog) {
    // With both flags set the path comes from fNewDataPath. No dialog answer is queued, and the
    // empty request list proves that none was asked for.
    state.fCompacting = true;
    state.fCommandLine = true;
    state.fNewDataPath = Colon("Compact.KzD");
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_EQ(kztest::ReadFileBytes(Path("Compact.KzD")).size(), 18432u);
}

TEST_F(NewDataFileTest, TheDatabasesOwnFilesAreRefusedAndLeftUntouched) {
    // The list covers the structure file, the same name in other letter case, its companion, and
    // the old data file with its companion and second segment. Each is tried by both routes,
    // twelve runs in all.
    const char* names[] = {"Base.KzB", "base.kzb", "Base.RSR", "Base.KzD", "Base.KzR", "Base2.KzS"};
    for (bool commandLine : {true, false})
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + (commandLine ? " (command line)" : " (dialog)"));
            // Each run starts afresh, so files, flags and alerts of the run before can't decide
            // this one.
            Restart();
            MakeOldDataFile();
            ASSERT_TRUE(kztest::WriteFileText(Path("Base.RSR"), "companion"));
            ASSERT_TRUE(kztest::WriteFileText(Path("Base.KzR"), "data companion"));
            // Contents are kept before the call because a refusal must leave the bytes alone, not
            // just the names.
            std::vector<Bytes> before;
            const std::vector<std::string> all = {"Base.KzB", "Base.RSR", "Base.KzD", "Base.KzR",
                                                  "Base2.KzS"};
            for (const std::string& f : all)
                before.push_back(kztest::ReadFileBytes(Path(f)));
            if (commandLine) {
                state.fCompacting = true;
                state.fCommandLine = true;
                state.fNewDataPath = Colon(name);
            } else {
                Choose(name);
            }
            CreateDataFile(state);
            EXPECT_EQ(gLastError, -48);
            ASSERT_EQ(dialogs.errorAlerts.size(), 1u);
            // Only the first six characters are compared, the two numbers and the spaces after
            // them; the rest of the alert's text is free to change.
            EXPECT_EQ(dialogs.errorAlerts[0].substr(0, 6), "8 -48 ");
            for (size_t i = 0; i < all.size(); ++i)
                EXPECT_EQ(kztest::ReadFileBytes(Path(all[i])), before[i]) << all[i];
            EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "Base.KzD", "Base.KzR",
                                                             "Base.RSR", "Base2.KzS"}));
        }
}

// Each sync of the creation failing in turn: the creation answers the failure.
TEST_F(NewDataFileTest, ASyncTheDiskRefusesIsAFailedCreation) {
    kztest::FailEachSyncSpec spec;
    spec.prepare = [&] {
        Restart();
        Choose("New.KzD");
    };
    // CreateDataFile reports through gLastError, so success is read from there right after the
    // call.
    spec.operation = [&] {
        CreateDataFile(state);
        return gLastError == noErr;
    };
    EXPECT_GT(kztest::FailEachSync(spec), 1);
}

TEST_F(NewDataFileTest, AnExistingFileOfTheNameIsReplacedOnlyOnceLaidOut) {
    ASSERT_TRUE(kztest::WriteFileText(Path("New.KzD"), "old contents"));
    Choose("New.KzD");
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    EXPECT_EQ(kztest::ReadFileBytes(Path("New.KzD")).size(), 18432u);
    // The exact list also shows that no working file is left under another name once the old one
    // has been replaced.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "New.KzD", "New.KzR"}));
}

// Only a regular file of the name is deleted; a folder, a pipe or a link at the name (of the
// file or of its companion) is refused with -48, named on standard error, and stays; nothing is
// made.
TEST_F(NewDataFileTest, OnlyARegularFileOfTheNameIsReplaced) {
    struct Case {
        const char* what;
        std::string item;
        std::string kind;
    };
    const Case cases[] = {
        {"the file is a folder", "New.KzD", "folder"},
        {"the file is a pipe", "New.KzD", "pipe"},
        {"the file is a link", "New.KzD", "link"},
        {"the companion is a folder", "New.KzR", "folder"},
        {"the companion is a pipe", "New.KzR", "pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_TRUE(kztest::WriteFileText(Path("Other.txt"), "other"));
        const std::string path = Path(c.item);
        int made = 0;
        if (c.kind == "folder") made = ::mkdir(path.c_str(), 0700);
        if (c.kind == "pipe") made = ::mkfifo(path.c_str(), 0600);
        // The link leads to a real file, so deleting or writing through it would show in
        // Other.txt, whose text is checked at the end of the run.
        if (c.kind == "link") made = ::symlink(Path("Other.txt").c_str(), path.c_str());
        ASSERT_EQ(made, 0);
        const std::vector<std::string> before = FileNames();
        Choose("New.KzD");
        testing::internal::CaptureStderr();
        CreateDataFile(state);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gLastError, -48);
        // The message must name the item in the way, which for the last two cases is the companion
        // and not the file chosen.
        EXPECT_NE(said.find("Cannot make a new file in the place of " + path), std::string::npos)
            << said;
        EXPECT_EQ(FileNames(), before);
        struct stat st;
        // lstat looks at the link itself; stat would follow it to Other.txt and report a regular
        // file.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(S_ISDIR(st.st_mode), c.kind == "folder");
        EXPECT_EQ(S_ISFIFO(st.st_mode), c.kind == "pipe");
        EXPECT_EQ(S_ISLNK(st.st_mode), c.kind == "link");
        EXPECT_EQ(kztest::ReadFileText(Path("Other.txt")), "other");
    }
    // The counterpart of the cases above: the same name held by a regular file is replaced.
    Restart();
    ASSERT_TRUE(kztest::WriteFileText(Path("New.KzD"), "old contents"));
    Choose("New.KzD");
    CreateDataFile(state);
    ASSERT_EQ(gLastError, noErr);
    EXPECT_EQ(kztest::ReadFileBytes(Path("New.KzD")).size(), 18432u);
}

TEST_F(NewDataFileTest, EveryFileOperationFailingInTurnKeepsTheOldFileOfTheName) {
    // A failed read or write is retried after 10 ticks of the real clock.
    kzplat::UseVirtualClock(false);
    // This local hides the fixture's member of the same name, which the test doesn't use since it
    // never calls MakeOldDataFile.
    const Bytes old = kztest::BytesOf("old contents");
    // Counts names that begin with KzNew, the working files a failed creation must not leave
    // behind.
    auto strays = [&] {
        int n = 0;
        for (const std::string& name : FileNames())
            n += name.rfind("KzNew", 0) == 0 ? 1 : 0;
        return n;
    };
    kztest::FailEachStepSpec spec;
    spec.kind = kzplat::StepKind::FileOperation;
    spec.prepare = [&] {
        ASSERT_TRUE(kztest::WriteFileBytes(Path("New.KzD"), old));
        // Paths are collected first and removed afterwards, because deleting while a
        // directory_iterator runs leaves it unspecified which entries it still returns.
        std::vector<fs::path> others;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "Base.KzB" && name != "._Base.KzB" && name != "New.KzD")
                others.push_back(entry.path());
        }
        for (const fs::path& other : others)
            fs::remove(other);
    };
    spec.operation = [&] {
        // The fixture isn't restarted between steps, so an answer left unused by a run that failed
        // early would otherwise be served to the next one.
        dialogs.files.clear();
        dialogs.errorAlerts.clear();
        Choose("New.KzD");
        CreateDataFile(state);
        // Taken before the clean-up, whose own calls could change gLastError.
        const bool ok = gLastError == noErr;
        CloseDataSegments(state);
        DisposeDataFileContext(state.fData);
        state.fHasDataFile = false;
        state.fProtectedFiles.clear();
        ForgetVolumeFlushes();
        return ok;
    };
    // A run may end in just two ways: a complete new file of 18432 bytes, or the old twelve bytes
    // intact with no working file left.
    spec.verify = [&](const kztest::StepRun& run) {
        const Bytes now = kztest::ReadFileBytes(Path("New.KzD"));
        if (run.succeeded) {
            EXPECT_EQ(now.size(), 18432u);
        } else {
            EXPECT_EQ(now, old);
            EXPECT_EQ(strays(), 0);
        }
    };
    kztest::FailEachStep(spec);
}

} // namespace
