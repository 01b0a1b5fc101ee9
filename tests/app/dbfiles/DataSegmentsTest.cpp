// The segments of the open data file: the segments dialog (additions, deletions, size limits,
// cancel), the layout of a new segment file, the default names, the fitting of list lines,
// the open of segments 2 to n with its relocation, and the refusal of the database's own files
// as new segment files.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DatabaseTestSupport.h"
#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/system/VResourceFile.h"

namespace {

namespace fs = std::filesystem;
using kzdbtest::ScriptedSession;
using kztest::Bytes;
using Step = ScriptedSession::Step;

constexpr FileDialogAnswer kChosen = FileDialogAnswer::kChosen;

// Reads the segment number at the start of a segment file, low byte first: the bytes 03 00 give 3.
// A file of fewer than two bytes gives -1, which matches no segment number, so an empty or
// unwritten file fails the comparison.
int16_t NumberAt0(const Bytes& file) {
    // Native order (the test's data files are made in the host's order).
    return file.size() < 2 ? int16_t(-1) : static_cast<int16_t>(file[0] | (file[1] << 8));
}

// Fixture for the segment tests. It stores "Data" as the base name, so default names come from the
// preference (Data.KzS, Data2.KzS) and can be told apart from names derived from the data file,
// which is Base.KzD.
class DataSegmentsTest : public kzdbtest::DatabaseTest {
protected:
    // A failed ASSERT here ends the set-up with a fatal failure, and googletest then skips the
    // test body, so no test runs with a base name other than the stored one.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_EQ(SetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, kztest::PStr("Data")),
                  noErr);
    }
    // Queues one answer for a later file dialog. The answers are used up in the order queued, so a
    // test that adds several segments calls this once for each, in the order of the additions.
    void Choose(const std::string& name) { dialogs.files.push_back({kChosen, Colon(name)}); }
    // Queues one scripted run of the segments dialog. A step holds a callback that inspects or
    // changes the dialog's variables, the name of the control then clicked ("" for none, used as
    // the last step) and an optional flag that cancels. The callback may be null.
    void Session(std::deque<Step> steps) {
        dialogs.sessions.push_back(std::make_unique<ScriptedSession>(std::move(steps)));
    }
    int32_t Count() const { return DataSegmentCount(state.fData); }
};

// --- the layout of a new segment and its file name ---

TEST_F(DataSegmentsTest, ANewSegmentFileIsLaidOutAndTakesItsChosenName) {
    MakeDataFile(2);
    Choose("Data3.KzS");
    // Adding a segment changes the table in memory: its end is set and marked as changed, but it
    // is not open and no file exists. The file is written by the later call of
    // TruncateDataSegments.
    ASSERT_TRUE(AddDataSegment(state, true, 2, false));
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(state.fData.fSegments[2].fEnd, 16896);
    EXPECT_FALSE(state.fData.fSegments[2].fOpen);
    EXPECT_TRUE(state.fData.fSegments[2].fEndChanged);
    EXPECT_EQ(kztest::PascalText(state.fData.fSegments[2].fPath), ":Data3.KzS");
    // Not laid out yet: the chosen name is still free.
    EXPECT_FALSE(fs::exists(Path("Data3.KzS")));
    // With the last argument false this call accepts the additions: segments beyond the first two
    // are kept, and their files are made, laid out and opened. With true it drops them, as the
    // cancel tests show. The end grows by 512 bytes for the first bitmap page, from 16,896 to
    // 17,408.
    TruncateDataSegments(state, 2, true, false);
    EXPECT_TRUE(state.fData.fSegments[2].fOpen);
    EXPECT_EQ(state.fData.fSegments[2].fEnd, 17408);
    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{"Base.KzB", "Base.KzD", "Base2.KzS", "Data3.KzS"}));

    // Hand-written from the layout: the number at 0, the first bitmap page's address (16,896 +
    // segment index 2) at 512, the page at 16,896 with blocks 0 to 135 in use (17 bytes of
    // 0xFF), a 32-bit zero after it, and 18 blocks of 1024 bytes in all.
    const Bytes file = kztest::ReadFileBytes(Path("Data3.KzS"));
    // 17 bytes of 0xFF are 136 bits, one for each block in use, and 136 blocks of 128 bytes are
    // 17,408 bytes, the segment's end. The file is one unit of 1024 longer: 18 * 1024 = 18,432.
    ASSERT_EQ(file.size(), 18432u);
    Bytes expected(18432, 0);
    expected[0] = 3;
    // The address carries the segment index in its low bits. 16,896 is a multiple of 64 and the
    // index of one of 64 segments is below 64, so the sum keeps both parts apart. Here it is
    // 16,898, or 0x4202.
    const int32_t page = 16896 + 2;
    // Stored low byte first: 02 42 00 00 at offsets 512 to 515.
    for (int i = 0; i < 4; ++i)
        expected[size_t(512 + i)] = uint8_t(page >> (8 * i));
    for (int i = 0; i < 17; ++i)
        expected[size_t(16896 + i)] = 0xFF;
    EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(expected));
}

TEST_F(DataSegmentsTest, TheDefaultNamesTryTheNumbersFromTheCountOn) {
    MakeDataFile(1);
    std::string path;
    // A count of 1 gives the base name without a number. From 2 on the count itself is the first
    // number tried, and a name already on disk moves the search to the next: with Data2.KzS
    // present the answer is Data3.KzS.
    ASSERT_EQ(DefaultSegmentName(state, 1, path), noErr);
    EXPECT_EQ(path, Colon("Data.KzS"));
    Restart();
    MakeDataFile(2);
    ASSERT_EQ(DefaultSegmentName(state, 2, path), noErr);
    EXPECT_EQ(path, Colon("Data2.KzS"));
    ASSERT_TRUE(kztest::WriteFileText(Path("Data2.KzS"), "x"));
    ASSERT_EQ(DefaultSegmentName(state, 2, path), noErr);
    EXPECT_EQ(path, Colon("Data3.KzS"));
    // No segment yet.
    InitDataFileContext(state.fData);
    EXPECT_EQ(DefaultSegmentName(state, 0, path), kNoSegmentYet);
}

TEST_F(DataSegmentsTest, TheBaseNameIsOneNameComponent) {
    MakeDataFile(1);
    // What is stored may be a path with colons or slashes, but what follows the last separator is
    // all that is used, so a stored value cannot lead a new segment into another folder.
    struct Row {
        const char* stored;
        const char* base;
    } rows[] = {
        {"Data", "Data"},
        {"::up:Other", "Other"},
        {"Disk:Folder:Name", "Name"},
        {"../../x/Evil", "Evil"},
        // Empty: the last segment's name without its extension, then stored.
        {"", "Base"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        ASSERT_EQ(SetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, kztest::PStr(r.stored)),
                  noErr);
        // The name kept in the state is emptied, by its length byte, so that EnsureSegmentBaseName
        // has to go back to the preference. Otherwise the name of the row before could stand in
        // for this row's result.
        state.fSegmentBaseName[0] = 0;
        EnsureSegmentBaseName(state);
        EXPECT_EQ(kztest::PascalText(state.fSegmentBaseName), r.base);
    }
    // The last row stored an empty name, so "Base" can be here only because the fallback, taken
    // from Base.KzD, was written back to the preference.
    Str255 stored;
    GetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, stored);
    EXPECT_EQ(kztest::PascalText(stored), "Base");
}

TEST_F(DataSegmentsTest, ListLinesAndTheirFitting) {
    MakeDataFile(2);
    state.fData.fSegments[1].fMaximumSize = 5 << 20;
    std::string line;
    // Segment numbers in these calls start at 1 while fSegments starts at 0, so number 2 is
    // fSegments[1]. Its limit of 5 << 20 bytes is shown as 5 MB; segment 1 has no limit set here
    // and gets no suffix.
    SegmentListText(state, line, 2, nullptr);
    EXPECT_EQ(line, ":Base2.KzS (limit 5 MB)");
    SegmentListText(state, line, 1, nullptr);
    EXPECT_EQ(line, ":Base.KzD");

    // Every character 6 pixels wide.
    auto measure = [](const std::string& t) { return int32_t(t.size()) * 6; };
    // The whole path takes 20 * 6 = 120 pixels. "Disk:...Beta:File" has 17 characters and just
    // fits 102 pixels. At 84 it no longer fits, and "Disk:...File" with 72 does. At 18 nothing
    // fits, and "...File" is returned although it is wider. A path without colons has nothing to
    // leave out and stays whole.
    struct Row {
        const char* path;
        int32_t width;
        const char* fitted;
    } rows[] = {
        {"Disk:A:B:File", 200, "Disk:A:B:File"},
        {"NoColonsAtAll", 6, "NoColonsAtAll"},
        {"Disk:Alpha:Beta:File", 17 * 6, "Disk:...Beta:File"},
        {"Disk:Alpha:Beta:File", 14 * 6, "Disk:...File"},
        {"Disk:Alpha:Beta:File", 3 * 6, "...File"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        std::string out;
        FitPathToWidth(out, r.path, r.width, measure);
        EXPECT_EQ(out, r.fitted);
    }
}

// --- the dialog ---

TEST_F(DataSegmentsTest, With64SegmentsNothingCanBeAdded) {
    MakeDataFile(64);
    // The refusal comes before the file dialog: no request is recorded, so the user is not asked
    // for a file that could not be used.
    EXPECT_FALSE(AddDataSegment(state, true, 64, false));
    EXPECT_TRUE(dialogs.fileRequests.empty());
    // The session belongs to the code once opened: it is looked at in its last pass.
    Session({{[](ScriptedSession& d) { EXPECT_FALSE(d.variables["badd"].enabled); }, ""}});
    EXPECT_TRUE(EditDataSegments(state, true, false));
    EXPECT_EQ(Count(), 64);
}

TEST_F(DataSegmentsTest, ASizeLimitBelowTheUsedEndBecomesTheEndPlus1024) {
    MakeDataFile(2);
    // Only the table in memory is changed; the file itself does not grow. The limit check works
    // from fEnd, so a used end of 2 MB can be tested with a small file.
    state.fData.fSegments[1].fEnd = 2 << 20;
    // The limit typed is 1 MB, below the used end of 2,097,152 bytes. It is raised to the end plus
    // 1024, which is 2,098,176. In whole megabytes that is 2, so the field and the list line show
    // 2 while the table keeps the exact number.
    Session({
        {[](ScriptedSession& d) { d.variables["listbase"].value = 2; }, "listbase"},
        {[](ScriptedSession& d) {
             // The script changes both radio buttons itself before the click, so the dialog's code
             // finds the pair in the state a user's click would leave.
             d.variables["rb_Seg_Size1"].value = 0;
             d.variables["rb_Seg_Size2"].value = 1;
         },
         "rb_Seg_Size2"},
        {[](ScriptedSession& d) {
             EXPECT_TRUE(d.variables["blocksize"].enterable);
             d.variables["blocksize"].text = "1";
         },
         "bset"},
        {[](ScriptedSession& d) {
             EXPECT_EQ(d.variables["blocksize"].text, "2");
             EXPECT_EQ(d.variables["rb_Seg_Size2"].value, 1);
             // The segments of the data file cannot be deleted.
             EXPECT_FALSE(d.variables["bdelete"].enabled);
             EXPECT_EQ(d.variables["listbase"].texts.back(), ":Base2.KzS (limit 2 MB)");
         },
         ""},
    });
    ASSERT_TRUE(EditDataSegments(state, true, false));
    EXPECT_EQ(state.fData.fSegments[1].fMaximumSize, (2 << 20) + 1024);
}

TEST_F(DataSegmentsTest, DeletingAnAddedSegmentRenumbersTheLaterOnes) {
    MakeDataFile(2);
    Choose("Data2.KzS");
    Choose("Data3.KzS");
    Choose("Data4.KzS");
    Session({
        {nullptr, "badd"},
        {nullptr, "badd"},
        {[](ScriptedSession& d) { EXPECT_EQ(d.variables["listbase"].value, 4); }, "badd"},
        {[](ScriptedSession& d) {
             EXPECT_EQ(d.variables["listbase"].value, 5);
             EXPECT_TRUE(d.variables["bdelete"].enabled);
             d.variables["listbase"].value = 3;
         },
         "listbase"},
        {nullptr, "bdelete"},
        {[](ScriptedSession& d) { EXPECT_EQ(d.variables["listbase"].value, 0); }, ""},
    });
    ASSERT_TRUE(EditDataSegments(state, true, false));
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(kztest::PascalText(state.fData.fSegments[2].fPath), ":Data3.KzS");
    EXPECT_EQ(kztest::PascalText(state.fData.fSegments[3].fPath), ":Data4.KzS");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "Base.KzD", "Base2.KzS",
                                                     "Data3.KzS", "Data4.KzS"}));
    // The number in a file is its final place in the table. Data3.KzS was added as segment 4 and
    // became segment 3 by the deletion. A number written before the renumbering would make a later
    // open refuse the file as another segment's.
    EXPECT_EQ(NumberAt0(kztest::ReadFileBytes(Path("Data3.KzS"))), 3);
    EXPECT_EQ(NumberAt0(kztest::ReadFileBytes(Path("Data4.KzS"))), 4);
    EXPECT_TRUE(state.fData.fSegments[3].fOpen);
    // The base name the user chose is stored.
    Str255 base;
    GetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, base);
    EXPECT_EQ(kztest::PascalText(base), "Data");
}

TEST_F(DataSegmentsTest, CancellingInCreateModeLeavesNoFileAndKeepsTheOldOneOfThatName) {
    MakeDataFile(2);
    ASSERT_TRUE(kztest::WriteFileText(Path("Keep.KzS"), "keep"));
    Choose("Data3.KzS");
    Choose("Keep.KzS");
    // Both additions are pending when the third step cancels. Keep.KzS existed before the dialog,
    // so its unchanged bytes show two things: choosing a name in create mode does not empty the
    // file, and cancelling does not delete it.
    Session({{nullptr, "badd"}, {nullptr, "badd"}, {nullptr, "", true}});
    EXPECT_FALSE(EditDataSegments(state, true, false));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{"Base.KzB", "Base.KzD", "Base2.KzS", "Keep.KzS"}));
    EXPECT_EQ(kztest::ReadFileText(Path("Keep.KzS")), "keep");
    // The base name is read again from its preference.
    EXPECT_EQ(kztest::PascalText(state.fSegmentBaseName), "Data");
}

TEST_F(DataSegmentsTest, TheDatabasesOwnFilesAreRefusedAndLeftUntouched) {
    MakeDataFile(3);
    ASSERT_TRUE(kztest::WriteFileText(Path("Base.RSR"), "companion"));
    ASSERT_TRUE(kztest::WriteFileText(Path("Base.KzR"), "data companion"));
    // The list covers the structure file, also in another letter case, its .RSR companion, the
    // data file with its .KzR companion, and the segments already in use. Laying out a new segment
    // over one of them would destroy the database's contents.
    const char* names[] = {"Base.KzB", "base.kzb",  "Base.RSR", "Base.KzD",
                           "Base.KzR", "Base2.KzS", "Base3.KzS"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        FSSpec spec;
        ASSERT_EQ(MakeFSSpecFromPath(Colon(name), &spec, false), noErr);
        EXPECT_EQ(CheckNewFileChoice(state, spec), -48);
    }
    // Through the dialog: nothing is added, the file keeps its bytes.
    const Bytes before = kztest::ReadFileBytes(Path("Base2.KzS"));
    Choose("Base2.KzS");
    EXPECT_FALSE(AddDataSegment(state, true, 3, false));
    EXPECT_EQ(Count(), 3);
    ASSERT_EQ(dialogs.errorAlerts.size(), 1u);
    EXPECT_EQ(dialogs.errorAlerts[0], "57 -48 Base2.KzS");
    EXPECT_EQ(kztest::ReadFileBytes(Path("Base2.KzS")), before);
    // An existing file chosen in open mode is refused alike (it would be laid out anew).
    Choose("Base.KzB");
    EXPECT_FALSE(AddDataSegment(state, false, 3, false));
    EXPECT_EQ(gLastError, -48);
    // The same name chosen for two new segments.
    Choose("Data4.KzS");
    ASSERT_TRUE(AddDataSegment(state, true, 3, false));
    // Data4.KzS is not on disk yet, as its segment is still pending. Looking for an existing file
    // could not find the clash; the choice has to be compared with the segments already in the
    // table.
    Choose("Data4.KzS");
    EXPECT_FALSE(AddDataSegment(state, true, 3, false));
    TruncateDataSegments(state, 3, true, true);
    EXPECT_FALSE(fs::exists(Path("Data4.KzS")));
}

TEST_F(DataSegmentsTest, TheAllocatorsGrowthAddsALaidOutSegmentSilently) {
    MakeDataFile(1);
    InstallFolderServices();
    // Storage code reaches the segment code through the installed services. No dialog appears, so
    // the name is the default one for a count of 1, Data.KzS, and the segment is laid out and open
    // on return, with no separate call to accept it.
    ASSERT_TRUE(StorageFileServices().AddDataSegment(state.fData, 1, true));
    EXPECT_TRUE(dialogs.fileRequests.empty());
    ASSERT_EQ(Count(), 2);
    EXPECT_TRUE(state.fData.fSegments[1].fOpen);
    EXPECT_EQ(state.fData.fSegments[1].fEnd, 17408);
    EXPECT_EQ(NumberAt0(kztest::ReadFileBytes(Path("Data.KzS"))), 2);
    RemoveFolderServices();
}

TEST_F(DataSegmentsTest, OnlyAnAddedSegmentCanBeDeleted) {
    MakeDataFile(2);
    Choose("Data2.KzS");
    ASSERT_TRUE(AddDataSegment(state, true, 2, false));
    // Numbers 1 and 2 belong to the data file as it was made, and 0, 4 and -1 lie outside the
    // table of three. Number 3, added since, can be deleted.
    for (int32_t number : {0, 1, 2, 4, -1}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(DeleteDataSegment(state, true, number));
    }
    EXPECT_EQ(Count(), 3);
    EXPECT_TRUE(DeleteDataSegment(state, true, 3));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Base.KzB", "Base.KzD", "Base2.KzS"}));
}

TEST_F(DataSegmentsTest, AnExistingFileAddedInOpenModeIsKeptWhenItsSegmentGoes) {
    MakeDataFile(2);
    ASSERT_TRUE(kztest::WriteFileText(Path("Extra.KzS"), "extra"));
    Choose("Extra.KzS");
    // In open mode the segment takes over an existing file. Its end stays 0 and is not marked as
    // changed, and neither deleting the segment nor cancelling removes the file, since it was
    // there before.
    ASSERT_TRUE(AddDataSegment(state, false, 2, false));
    EXPECT_EQ(dialogs.fileRequests, (std::vector<std::string>{"get $$$$"}));
    EXPECT_EQ(state.fData.fSegments[2].fEnd, 0);
    EXPECT_FALSE(state.fData.fSegments[2].fEndChanged);
    EXPECT_TRUE(DeleteDataSegment(state, false, 3));
    EXPECT_EQ(kztest::ReadFileText(Path("Extra.KzS")), "extra");
    // Cancelled in open mode, the file stays too.
    Choose("Extra.KzS");
    ASSERT_TRUE(AddDataSegment(state, false, 2, false));
    TruncateDataSegments(state, 2, false, true);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(kztest::ReadFileText(Path("Extra.KzS")), "extra");
}

// --- the open of segments 2 to n ---

class OpenSegmentsTest : public DataSegmentsTest {
protected:
    // The data file of three segments as the open finds it: segment 1 open, the others named by
    // their stored paths only.
    void Reopen() {
        // Segment 1 is skipped because it must stay open. For the others the file is closed before
        // its number is cleared, or it would stay open with nothing left to close it by. A number
        // of 0 means no open file, so a second call does no harm. The stored path is kept for the
        // open to work from.
        for (int32_t n = 2; n <= 3; ++n) {
            DataSegment& s = state.fData.fSegments[n - 1];
            if (s.fFile != 0) FSClose(s.fFile);
            s.fFile = 0;
            s.fSpec = FSSpec{};
        }
    }
    OSErr Open(bool interactive) {
        // The rows of a test share one fixture, so a flag set by one row would otherwise still be
        // set when the next row is checked.
        failed = located = false;
        return OpenDataSegments(state, interactive, &failed, &located);
    }
    bool failed = false;
    bool located = false;
};

TEST_F(OpenSegmentsTest, EachSegmentIsOpenedAndChecked) {
    MakeDataFile(3);
    Reopen();
    ASSERT_EQ(Open(false), noErr);
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NE(state.fData.fSegments[n - 1].fFile, 0);
        EXPECT_TRUE(state.fData.fSegments[n - 1].fOpen);
        EXPECT_FALSE(state.fData.fSegments[n - 1].fReadOnly);
    }
    // The open replaces the path of segment 1 by the full path of the data file.
    EXPECT_EQ(kztest::PascalText(state.fData.fSegments[0].fPath), Colon("Base.KzD"));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(located);
}

TEST_F(OpenSegmentsTest, APathWrittenOnWindowsIsRelativeToTheDataFilesFolder) {
    fs::create_directory(Path("Sub"));
    MakeDataFile(3);
    Reopen();
    // The file is moved away from the data file's folder, so the open can succeed only by
    // following the backslash path into Sub.
    fs::rename(Path("Base3.KzS"), Path("Sub/Base3.KzS"));
    kztest::SetPascal(state.fData.fSegments[2].fPath, "\\Sub\\Base3.KzS");
    ASSERT_EQ(Open(false), noErr);
    EXPECT_EQ(TextOfPString(state.fData.fSegments[2].fSpec.name), "Base3.KzS");
}

TEST_F(OpenSegmentsTest, Failures) {
    struct Row {
        const char* name;
        int what; // 1 block size 64, 2 wrong number, 3 missing
        OSErr error;
    } rows[] = {
        {"64-byte blocks", 1, -9952},
        {"another segment's file", 2, -9950},
        {"missing", 3, fnfErr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        MakeDataFile(3);
        Reopen();
        DataSegment& third = state.fData.fSegments[2];
        // Size and shift describe the same value, 1 << 6 = 64, and are changed together so that
        // the block size itself is what the open refuses.
        if (r.what == 1) {
            third.fBlockSize = 64;
            third.fBlockShift = 6;
        } else if (r.what == 2) {
            // The path leads to a file that exists, but the number at its start is 2 where segment
            // 3 is expected.
            kztest::SetPascal(third.fPath, ":Base2.KzS");
        } else {
            fs::remove(Path("Base3.KzS"));
        }
        EXPECT_EQ(Open(false), r.error);
        // What was opened is closed again.
        EXPECT_EQ(state.fData.fSegments[1].fFile, 0);
        EXPECT_EQ(state.fData.fSegments[2].fFile, 0);
        // These opens are not interactive: a missing or wrong segment is reported by the returned
        // code alone, without an alert.
        EXPECT_TRUE(dialogs.alerts.empty());
    }
}

TEST_F(OpenSegmentsTest, AMissingSegmentIsAskedForLeftOutOrRefused) {
    // Leaving the segment out also returns noErr, so a caller has to look at fDataFileUnusable to
    // tell it from a full open. The wrong file, Base2.KzS, holds number 2 and sets the failed
    // flag; choosing nothing returns an error but leaves that flag clear.
    struct Row {
        const char* name;
        FileDialogAnswer answer;
        const char* chosen;
        OSErr error;
        bool unusable, failed, located;
    } rows[] = {
        {"located", kChosen, "Moved.KzS", noErr, false, false, true},
        {"left out", FileDialogAnswer::kOption, "", noErr, true, false, false},
        {"nothing chosen", FileDialogAnswer::kCancelled, "", 3, false, false, false},
        {"the wrong file chosen", kChosen, "Base2.KzS", -9950, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh start for each row: the row before renamed Base3.KzS, and the alerts and file
        // requests are compared as whole lists.
        Restart();
        MakeDataFile(3);
        Reopen();
        fs::rename(Path("Base3.KzS"), Path("Moved.KzS"));
        dialogs.files.push_back({r.answer, *r.chosen ? Colon(r.chosen) : ""});
        EXPECT_EQ(Open(true), r.error);
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_NE(dialogs.alerts[0].find(":Base3.KzS"), std::string::npos);
        EXPECT_EQ(dialogs.fileRequests, (std::vector<std::string>{"get dax5"}));
        EXPECT_EQ(state.fDataFileUnusable, r.unusable);
        EXPECT_EQ(failed, r.failed);
        EXPECT_EQ(located, r.located);
        const DataSegment& third = state.fData.fSegments[2];
        if (r.located) {
            EXPECT_EQ(kztest::PascalText(third.fPath), ":Moved.KzS");
            EXPECT_NE(third.fFile, 0);
            EXPECT_TRUE(third.fOpen);
        }
        if (r.unusable) {
            // A segment left out keeps its entry in the table, with an empty path, closed and
            // marked read-only.
            EXPECT_EQ(third.fPath[0], 0);
            EXPECT_FALSE(third.fOpen);
            EXPECT_TRUE(third.fReadOnly);
        }
    }
}

TEST_F(OpenSegmentsTest, AMovedSegmentIsFoundBesideTheDataFileWhenTheApplicationAllows) {
    MakeDataFile(3);
    Reopen();
    // No folder Old exists; the file still lies beside the data file. The first open must fail, to
    // show that the search there depends on the resource added below.
    kztest::SetPascal(state.fData.fSegments[2].fPath, ":Old:Base3.KzS");
    // Without the application's resource the segment is missing.
    EXPECT_NE(Open(false), noErr);
    Reopen();

    // The application's resource file holding ('TRUC', 129).
    fs::create_directory(Path("App"));
    FSSpec spec;
    // The file is made next: fnfErr is expected
    (void)MakeFSSpecFromPath(Colon("App") + ":App.rsrc", &spec, false);
    FSpCreateResFile(&spec, kDatabaseCreator, 0x72737263 /* 'rsrc' */, smSystemScript);
    const short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GE(ref, 0);
    // A lambda without captures cannot use a local automatic variable, so the source reaches the
    // reader through a static pointer.
    static VMacResFile* sApp = nullptr;
    auto app = std::make_unique<VMacResFile>(ref);
    sApp = app.get();
    ASSERT_EQ(sApp->AddResource(kFindMovedSegmentsType, kFindMovedSegmentsId, nullptr, "\1", 1),
              kFindMovedSegmentsId);
    SetApplicationResFileSource([]() -> VResourceReader* { return sApp; });
    EXPECT_EQ(Open(false), noErr);
    const DataSegment& third = state.fData.fSegments[2];
    // The path found replaces the stored one, so the folder Old is gone from the table.
    EXPECT_EQ(kztest::PascalText(third.fPath), ":Base3.KzS");
    EXPECT_NE(third.fFile, 0);
    EXPECT_TRUE(third.fOpen);
    // The order matters: the source is removed before the reader it returns is destroyed, and the
    // resource file is closed last because the reader was built on its reference number.
    SetApplicationResFileSource(nullptr);
    sApp = nullptr;
    app.reset();
    CloseResFile(ref);
}

} // namespace
