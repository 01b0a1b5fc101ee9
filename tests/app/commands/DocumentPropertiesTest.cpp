// The document property commands run from method lines through the syntax table and the
// dispatcher, on a temporary tree: a size over 2 GiB into a long, sizes by reference and of the
// resource fork, positions clamped at the start and moved to the end, a closed reference, the
// lock as the write permission (given back as it was when a change fails after unlocking),
// dates changed, kept for a missing part or a parameter of another kind, a same-second touch,
// type and creator codes padded; names with spaces and characters beyond ASCII.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Bytes.h"
#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "RecordedFileDialogs.h"
#include "TempFolder.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentProperties.h"
#include "commands/DocumentReferences.h"
#include "dbfiles/DatabasePaths.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"

namespace {

namespace fs = std::filesystem;
using kztest::DateCell;
using kztest::LongCell;
using kztest::PStr;
using kztest::TextCell;
using kztest::UndefinedCell;
using Alert = kztest::FileAlert;

// "R\x8Esum\x8E" is "Résumé" in the Mac character set.
constexpr char kMacName[] = "My R\x8Esum\x8E notes.txt";
// Write takes this UTF-8 spelling, with é as C3 A9; PathVariable, Spec and OpenAsReference take
// the Mac one, with é as 8E. A plain ASCII name serves for both.
constexpr char kDiskName[] = "My R\xC3\xA9sum\xC3\xA9 notes.txt";

// A time is held as seconds, so 10:20:30 is 37230. Document references travel in cells of the same
// kind, which is why the tests also build false references with this.
ValueCell TimeCell(int32_t seconds) {
    ValueCell c{};
    c.fType = ValueKind::kTime;
    c.uValue.fTime = seconds;
    return c;
}

// The lines find their document through vPath or through vRef, and the results are checked both
// through the commands that read them back and directly on the disk or through the File Manager,
// so that two commands with the same mistake cannot confirm each other.
class DocumentPropertiesTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        fBefore = SetCommandDialogs(&fDialogs);
        // All of them start as longints, so a date or time kind found later was set by a command.
        for (const char* name :
             {"OK", "vLocked", "vInvisible", "vCrDate", "vCrTime", "vMdDate", "vMdTime"})
            PutVariable(name, LongCell(0));
    }
    // Open references are closed before the test's own dialogs are taken out, and the earlier ones
    // must be back before fDialogs is destroyed with the fixture.
    void TearDown() override {
        CloseAllDocumentReferences();
        SetCommandDialogs(fBefore);
        CommandLineTest::TearDown();
    }
    std::string Posix(const std::string& name) const { return fTemp.Path(name); }
    // The mode decides the lock: 0444 makes a document that the commands see as locked.
    void Write(const std::string& name, const std::string& bytes, unsigned mode = 0644) {
        ASSERT_TRUE(kztest::WriteFileText(Posix(name), bytes, mode));
    }
    // The disk file's path as the text variable vPath of the lines.
    void PathVariable(const std::string& macName) {
        PutVariable("vPath", TextCell(fTemp.Colon(macName)));
    }
    ValueCell Variable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    int32_t OK() { return ValueToLong(Variable("OK")); }
    int32_t Long(const std::string& line) {
        // The result cell starts as a longint 0, so an answer such as 100 or -1 comes from the
        // command.
        const kztest::LineOutcome out = Run(line, LongCell(0));
        EXPECT_EQ(0, out.error) << line;
        EXPECT_EQ(ValueKind::kLongint, out.result.fType) << line;
        return out.result.uValue.fLongint;
    }
    // A document opened through the document commands, as the time-typed variable vRef.
    int32_t OpenAsReference(const std::string& macName) {
        // This also leaves vPath set, so a test can go on to address the same document by path and
        // by reference in turn.
        PathVariable(macName);
        const kztest::LineOutcome out = Run("Open Document(vPath)", UndefinedCell());
        EXPECT_EQ(ValueKind::kTime, out.result.fType);
        PutVariable("vRef", TimeCell(out.result.uValue.fTime));
        return out.result.uValue.fTime;
    }
    unsigned Mode(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(0, ::stat(Posix(name).c_str(), &st));
        // The mask drops the file type bits and keeps the permissions: a regular file's 0100444
        // becomes 0444.
        return st.st_mode & 0777;
    }
    FSSpec Spec(const std::string& macName) {
        FSSpec spec{};
        EXPECT_EQ(noErr, MakeFSSpecFromPath(fTemp.Colon(macName), &spec, false)) << macName;
        return spec;
    }
    FSCatalogInfo Catalog(const FSSpec& spec) {
        // FSGetCatalogInfo works on an FSRef, so the spec has to be converted first; that succeeds
        // only for an item that exists.
        FSRef ref;
        FSCatalogInfo info{};
        EXPECT_EQ(noErr, FSpMakeFSRef(&spec, &ref));
        EXPECT_EQ(noErr,
                  FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr));
        return info;
    }
    // The content-modification date's seconds, copied out of the packed record.
    uint32_t ModifiedSeconds(const FSSpec& spec) {
        // EXPECT_EQ takes its arguments by reference, and a reference cannot be bound to a field
        // of a packed record, so the value is copied into a plain variable first.
        const uint32_t seconds = Catalog(spec).contentModDate.lowSeconds;
        return seconds;
    }
    // DateVariable and TimeVariable read their part of the cell's union without looking at its
    // kind, so they make sense only where the kind is known; the first read-back of the dates test
    // checks fType for that reason.
    CellDate DateVariable(const char* name) { return Variable(name).uValue.fDate; }
    int32_t TimeVariable(const char* name) { return Variable(name).uValue.fTime; }

    // The folder's own name has spaces, so every path of these tests has them, whatever the file
    // is called.
    kztest::TempFolder fTemp{"kz doc props"};
    kztest::RecordedFileDialogs fDialogs;
    ICommandDialogs* fBefore = nullptr;
};

TEST_F(DocumentPropertiesTest, SizeOverTwoGibibytesIsTheLargestLong) {
    Write("big file", "");
    // The size is 2147487744 bytes, set without writing them. Cut to 32 bits it would read as
    // -2147479552; the command must answer the largest longint, 2147483647, instead.
    fs::resize_file(Posix("big file"), (int64_t{1} << 31) + 4096);
    PathVariable("big file");
    EXPECT_EQ(INT32_MAX, Long("Document Size(vPath)"));
    EXPECT_EQ(1, OK());
}

TEST_F(DocumentPropertiesTest, SizeByReferencePathAndResourceFork) {
    Write(kDiskName, std::string(100, 'x'));
    FSSpec spec = Spec(kMacName);
    int16_t fork = 0;
    ASSERT_EQ(noErr, FSpOpenRF(&spec, fsRdWrPerm, &fork));
    // FSWrite reads the count from here and stores the number written in it, hence a variable. 12
    // of the literal's 13 characters go into the fork, which is the 12 expected below.
    int32_t count = 12;
    ASSERT_EQ(noErr, FSWrite(fork, &count, "resource fork"));
    ASSERT_EQ(noErr, FSClose(fork));
    ASSERT_NE(0, OpenAsReference(kMacName));
    EXPECT_EQ(100, Long("Document Size(vRef)"));
    EXPECT_EQ(1, OK());
    EXPECT_EQ(100, Long("Document Size(vPath)"));
    // The star asks for the resource fork; the same path without it gives the 100 bytes of the
    // data fork.
    EXPECT_EQ(12, Long("Document Size(vPath;*)"));
    // 77 is a time like a real reference but was never answered by an open command. The size is
    // then 0 with OK 0, and the alert has an empty name, since a bare reference gives no path to
    // show.
    PutVariable("vForged", TimeCell(77));
    EXPECT_EQ(0, Long("Document Size(vForged)"));
    EXPECT_EQ(0, OK());
    const std::vector<Alert> alerts = {{kDocumentPropertiesAlert, kClosedDocumentReference, ""}};
    EXPECT_EQ(alerts, fDialogs.alerts);
}

TEST_F(DocumentPropertiesTest, PositionsAreClampedAtTheStartAndAClosedReferenceAnswersMinusOne) {
    Write("pos.txt", std::string(50, 'p'));
    const int32_t file = OpenAsReference("pos.txt");
    ASSERT_NE(0, file);
    struct Row {
        const char* line;
        int32_t position;
    };
    // The last parameter tells where to count from: 1 or none from the start, 2 from the end, 3
    // from the mark. In the 50 bytes, -5 from the mark at 50 gives 45, then -100 gives -55, which
    // is raised to 0, and -20 from the end gives 30. Mode 4 is none of these and leaves 30. The
    // rows cannot be reordered, as mode 3 starts from where the row before ended.
    const Row rows[] = {
        {"Set Document Position(vRef;20)", 20},    {"Set Document Position(vRef;-10;1)", 0},
        {"Set Document Position(vRef;0;2)", 50},   {"Set Document Position(vRef;-5;3)", 45},
        {"Set Document Position(vRef;-100;3)", 0}, {"Set Document Position(vRef;-20;2)", 30},
        {"Set Document Position(vRef;10;4)", 30},
    };
    for (const Row& row : rows) {
        Line(row.line);
        EXPECT_EQ(row.position, Long("Document Position(vRef)")) << row.line;
        // Raising a negative position to the start is not reported as an error.
        EXPECT_EQ(noErr, gLastError) << row.line;
    }
    // Cuts the file from 50 bytes to 10 while the mark stands at 30, past the new end.
    Line("Set Document Size(vRef;10)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ(10, fs::file_size(Posix("pos.txt")));
    Line("Close Document(vRef)");
    // 0 is a valid position, so a closed reference needs -1 to be told apart from a document at
    // its start.
    EXPECT_EQ(-1, Long("Document Position(vRef)"));
    EXPECT_EQ(kClosedDocumentReference, gLastError);
    // The file still exists with its 10 bytes; a size of 0 set through the closed reference must
    // not reach it.
    Line("Set Document Size(vRef;0)");
    EXPECT_EQ(0, OK());
    EXPECT_EQ(kClosedDocumentReference, gLastError);
    EXPECT_EQ(10, fs::file_size(Posix("pos.txt")));
    // These commands report a closed reference through gLastError alone, unlike Document Size,
    // which shows an alert for one.
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(DocumentPropertiesTest, AForkTheDocumentCommandsDidNotOpenIsAClosedReference) {
    Write("held.txt", std::string(40, 'h'));
    FSSpec spec = Spec("held.txt");
    int16_t fork = 0;
    ASSERT_EQ(noErr, FSpOpenDF(&spec, fsRdWrPerm, &fork));
    // The number belongs to a file that really is open, and its cell has the kind of a true
    // reference. Only the missing registration can make the commands refuse it.
    PutVariable("vRaw", TimeCell(fork));
    Line("Set Document Size(vRaw;0)");
    EXPECT_EQ(kClosedDocumentReference, gLastError);
    EXPECT_EQ(0, OK());
    Line("Set Document Position(vRaw;30)");
    EXPECT_EQ(kClosedDocumentReference, gLastError);
    EXPECT_EQ(-1, Long("Document Position(vRaw)"));
    EXPECT_EQ(0, Long("Document Size(vRaw)"));
    int32_t mark = -1;
    EXPECT_EQ(noErr, GetFPos(fork, &mark));
    // The mark is still at the start, so the 30 asked for above was not applied; the 40 bytes
    // checked at the end show the same for the size.
    EXPECT_EQ(0, mark);
    EXPECT_EQ(noErr, FSClose(fork));
    EXPECT_EQ(40, fs::file_size(Posix("held.txt")));
}

TEST_F(DocumentPropertiesTest, TypeAndCreatorCodesArePaddedWithSpaces) {
    Write(kDiskName, "abc");
    PathVariable(kMacName);
    // A code has exactly four characters: "ab" is filled up with two spaces, and "TEXTfile" below
    // is cut to "TEXT".
    Line("Set Document Creator(vPath;\"ab\")");
    EXPECT_EQ(1, OK());
    Line("Set Document Type(vPath;\"TEXTfile\")");
    EXPECT_EQ(1, OK());
    EXPECT_EQ("ab  ", Text("Document Creator(vPath)"));
    EXPECT_EQ("TEXT", Text("Document Type(vPath)"));
    // Read past the commands to check the stored numbers. The first character is the highest byte:
    // "ab" and two spaces are 61 62 20 20.
    FInfo info{};
    FSSpec spec = Spec(kMacName);
    ASSERT_EQ(noErr, FSpGetFInfo(&spec, &info));
    EXPECT_EQ(OSType(0x61622020), info.fdCreator);
    EXPECT_EQ(OSType(0x54455854), info.fdType);
    // For a missing file both reading and setting a code show an alert, which makes the two
    // counted below; the reading command answers an empty text.
    PathVariable("missing.txt");
    EXPECT_EQ("", Text("Document Type(vPath)"));
    Line("Set Document Type(vPath;\"TEXT\")");
    EXPECT_EQ(0, OK());
    ASSERT_EQ(2u, fDialogs.alerts.size());
    EXPECT_EQ(kDocumentPropertiesAlert, fDialogs.alerts[0].item);
    EXPECT_EQ(fnfErr, fDialogs.alerts[0].err);
    EXPECT_EQ(fTemp.Colon("missing.txt"), fDialogs.alerts[0].name);
}

TEST_F(DocumentPropertiesTest, TheLockIsTheWritePermission) {
    // Nobody has write permission on the file, and that is all that makes it locked.
    Write("locked doc", "x", 0444);
    PathVariable("locked doc");
    Line("Read Document Properties(vPath;vLocked;vInvisible)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ(1, Variable("vLocked").uValue.fBoolean);
    EXPECT_EQ(0, Variable("vInvisible").uValue.fBoolean);
    // The path alone leaves the document unlocked, with the owner's write given back only.
    Line("Set Document Properties(vPath)");
    EXPECT_EQ(1, OK());
    // 0444 with the owner's write bit 0200 added is 0644; group and others get no write
    // permission.
    EXPECT_EQ(0644u, Mode("locked doc"));
    EXPECT_FALSE(IsFileLocked(Spec("locked doc")));
    // Both properties are set in one line, and the document must end locked with the invisible
    // flag stored as well.
    Line("Set Document Properties(vPath;True;True)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ(0444u, Mode("locked doc"));
    Line("Read Document Properties(vPath;vLocked;vInvisible)");
    EXPECT_EQ(1, Variable("vLocked").uValue.fBoolean);
    EXPECT_EQ(1, Variable("vInvisible").uValue.fBoolean);
    Line("Set Document Properties(vPath;False;False)");
    EXPECT_EQ(0644u, Mode("locked doc"));
    Line("Read Document Properties(vPath;vLocked;vInvisible)");
    EXPECT_EQ(0, Variable("vLocked").uValue.fBoolean);
    EXPECT_EQ(0, Variable("vInvisible").uValue.fBoolean);
    EXPECT_TRUE(fDialogs.alerts.empty());
}

// The document has to be unlocked before its Finder information can be changed, so a failure in
// between could leave it open to writing. The test makes that second step fail and looks at the
// lock.
TEST_F(DocumentPropertiesTest, AChangeThatFailsAfterUnlockingLocksTheDocumentAgain) {
    Write("guarded", "x", 0444);
    PathVariable("guarded");
    // Writing the companion's Finder information fails.
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    // The line itself asks for an unlocked document, so the 0444 found afterwards can only be the
    // earlier lock put back.
    Line("Set Document Properties(vPath;False;True)");
    // The fault lasts until it is reset, so it goes at once, before the checks and TearDown use
    // files again.
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(0, OK());
    EXPECT_EQ(0444u, Mode("guarded"));
    EXPECT_TRUE(IsFileLocked(Spec("guarded")));
    ASSERT_EQ(1u, fDialogs.alerts.size());
    EXPECT_EQ(kDocumentPropertiesAlert, fDialogs.alerts[0].item);
    // Any error will do: the test does not depend on which code the failed write gives.
    EXPECT_NE(noErr, fDialogs.alerts[0].err);
}

TEST_F(DocumentPropertiesTest, DatesChangeWithAllFourPartsAndKeepTheirPartOtherwise) {
    Write(kDiskName, "dated");
    PathVariable(kMacName);
    // DateCell takes day, month and year, so this is 3 February 2001.
    PutVariable("vCrDate", DateCell(3, 2, 2001));
    PutVariable("vCrTime", TimeCell(10 * 3600 + 20 * 60 + 30));
    PutVariable("vMdDate", DateCell(28, 12, 2010));
    // 23:59:58 is 86398 seconds. Two seconds more would already be the next day, so a shift
    // between local time and UTC would show in the date as well as in the time.
    PutVariable("vMdTime", TimeCell(23 * 3600 + 59 * 60 + 58));
    Line("Set Document Properties(vPath;False;False;vCrDate;vCrTime;vMdDate;vMdTime)");
    EXPECT_EQ(1, OK());
    // The variables are cleared to longints before each reading, so the checks see what the
    // command delivered and not the values put in for the change before.
    const auto readBack = [&] {
        for (const char* name : {"vCrDate", "vMdDate", "vCrTime", "vMdTime"})
            PutVariable(name, LongCell(0));
        Line("Read Document Properties(vPath;vLocked;vInvisible;vCrDate;vCrTime;vMdDate;vMdTime)");
        EXPECT_EQ(1, OK());
    };
    readBack();
    EXPECT_EQ(ValueKind::kDate, Variable("vCrDate").fType);
    EXPECT_EQ(3, DateVariable("vCrDate").fDay);
    EXPECT_EQ(2, DateVariable("vCrDate").fMonth);
    EXPECT_EQ(2001, DateVariable("vCrDate").fYear);
    EXPECT_EQ(ValueKind::kTime, Variable("vCrTime").fType);
    EXPECT_EQ(10 * 3600 + 20 * 60 + 30, TimeVariable("vCrTime"));
    EXPECT_EQ(28, DateVariable("vMdDate").fDay);
    EXPECT_EQ(2010, DateVariable("vMdDate").fYear);
    EXPECT_EQ(23 * 3600 + 59 * 60 + 58, TimeVariable("vMdTime"));
    // One part missing: no date changes.
    PutVariable("vCrDate", DateCell(1, 1, 1999));
    PutVariable("vCrTime", TimeCell(0));
    PutVariable("vMdDate", DateCell(1, 1, 1999));
    // The modification time is left out, so the three values given are ignored together and the
    // first dates are still there.
    Line("Set Document Properties(vPath;False;False;vCrDate;vCrTime;vMdDate)");
    EXPECT_EQ(1, OK());
    readBack();
    EXPECT_EQ(2001, DateVariable("vCrDate").fYear);
    EXPECT_EQ(10 * 3600 + 20 * 60 + 30, TimeVariable("vCrTime"));
    EXPECT_EQ(2010, DateVariable("vMdDate").fYear);
    // A parameter of another kind keeps its part: the creation time and modification date stay.
    PutVariable("vCrDate", DateCell(5, 6, 2003));
    // Now all four parameters are present but two are of the wrong kind. Each of these keeps its
    // own part only: the creation date becomes 5 June 2003 with the old time 10:20:30, and the
    // modification keeps 28 December 2010 with the new time 1:00:00.
    PutVariable("vCrTime", TextCell("noon"));
    PutVariable("vMdDate", LongCell(12));
    PutVariable("vMdTime", TimeCell(3600));
    Line("Set Document Properties(vPath;False;False;vCrDate;vCrTime;vMdDate;vMdTime)");
    EXPECT_EQ(1, OK());
    readBack();
    EXPECT_EQ(5, DateVariable("vCrDate").fDay);
    EXPECT_EQ(2003, DateVariable("vCrDate").fYear);
    EXPECT_EQ(10 * 3600 + 20 * 60 + 30, TimeVariable("vCrTime"));
    EXPECT_EQ(28, DateVariable("vMdDate").fDay);
    EXPECT_EQ(2010, DateVariable("vMdDate").fYear);
    EXPECT_EQ(3600, TimeVariable("vMdTime"));
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(DocumentPropertiesTest, ATouchInTheSameSecondIsOneSecondLater) {
    fs::create_directory(Posix("folder"));
    FSSpec folder = Spec("folder");
    FSRef ref;
    ASSERT_EQ(noErr, FSpMakeFSRef(&folder, &ref));
    uint32_t now = 0, utc = 0;
    GetDateTime(&now);
    // GetDateTime gives local time while the catalog keeps its dates in UTC, so the two can be
    // compared only after this conversion.
    ASSERT_EQ(noErr, ConvertLocalTimeToUTC(now, &utc));
    FSCatalogInfo info{};
    // Put 100 seconds back, so that the first touch has to move the date forward to the present
    // second.
    info.contentModDate.lowSeconds = utc - 100;
    ASSERT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoContentMod, &info));
    ASSERT_EQ(noErr, TouchCatalogItem(&ref));
    EXPECT_EQ(utc, ModifiedSeconds(folder));
    // The date already equals the present second, so writing it again would change nothing. The
    // touch goes one second further, and a comparison of the two dates still sees a change.
    ASSERT_EQ(noErr, TouchCatalogItem(&ref));
    EXPECT_EQ(utc + 1, ModifiedSeconds(folder));
    // 478 touches the document's folder.
    Write("folder/inside", "x");
    // The same document in the other notation: a colon separates the folder from the file where
    // Write used a slash.
    PutVariable("vPath", TextCell(fTemp.Colon("folder:inside")));
    Line("Set Document Properties(vPath;False;True)");
    EXPECT_EQ(1, OK());
    EXPECT_EQ(utc, ModifiedSeconds(folder));
}

} // namespace
