// The resource file commands run from method lines through the syntax table and the dispatcher,
// over the dialogs layer's file dialogs on a temporary tree: the maps 496 writes (in the
// resource fork, and with `*` in the data fork) against bytes laid out by hand; an existing file
// replaced, one held open refused; a file opened twice listed once; closing only what the
// language opened; the chain searched from the language's default file down, or one file by
// its reference.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ResourceCommandRun.h"
#include "commands/ResourceFiles.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppState.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"

namespace {

using kztest::Bytes;
using kztest::Code;
using kztest::EmptyFork;
using kztest::LongCell;
using kztest::PStr;
using kztest::TextCell;
using Alert = kztest::FileAlert;

using ResourceFilesTest = kztest::ResourceCommandTest;

TEST_F(ResourceFilesTest, CreatingWritesAnEmptyMapInTheChosenFork) {
    struct Row {
        const char* name;
        const char* line;
        bool dataFork;
    };
    const Row rows[] = {
        {"plain.rsrc", "Create Resource File(vPath)", false},
        {"data.rsrc", "Create Resource File(vPath;\"\";*)", true},
    };
    for (const Row& row : rows) {
        PutVariable("vPath", TextCell(Colon(row.name)));
        const int32_t file = Reference(row.line);
        ASSERT_GT(file, 0) << row.name;
        EXPECT_EQ(1, OK()) << row.name;
        EXPECT_EQ(fStartFile, CurResFile()) << row.name;
        ASSERT_FALSE(OpenedResFileList().empty());
        EXPECT_EQ((OpenedResFile{int16_t(file), false}), OpenedResFileList().back());
        PutVariable("r", LongCell(file));
        Line("Close Resource File(r)");
        EXPECT_FALSE(IsOpenedResFile(static_cast<int16_t>(file))) << row.name;
        const Bytes data = kztest::ReadFileBytes(Posix(row.name));
        EXPECT_EQ(row.dataFork ? EmptyFork() : Bytes{}, data) << row.name;
        EXPECT_EQ(row.dataFork ? Bytes{} : EmptyFork(), ResourceFork(row.name)) << row.name;
        FInfo info{};
        FSSpec spec = Spec(row.name);
        ASSERT_EQ(noErr, FSpGetFInfo(&spec, &info));
        EXPECT_EQ(kNewResourceFileType, info.fdType) << row.name;
        EXPECT_EQ(DatabaseCreator(), info.fdCreator) << row.name;
    }
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(ResourceFilesTest, CreatingReplacesAFileButNeverOneHeldOpen) {
    ASSERT_TRUE(kztest::WriteFileText(Posix("old.rsrc"), "old bytes"));
    PutVariable("vPath", TextCell(Colon("old.rsrc")));
    EXPECT_GT(Reference("Create Resource File(vPath;\"TYP\")"), 0);
    EXPECT_EQ(1, OK());
    EXPECT_EQ(Bytes{}, kztest::ReadFileBytes(Posix("old.rsrc")));
    FInfo info{};
    FSSpec spec = Spec("old.rsrc");
    ASSERT_EQ(noErr, FSpGetFInfo(&spec, &info));
    EXPECT_EQ(Code("TYP ") & 0xFFFFFF00u, info.fdType);

    // Held open: a document, a file with an open data fork, and the resource file just made.
    ASSERT_TRUE(kztest::WriteFileText(Posix("document.txt"), "an open document"));
    ASSERT_TRUE(kztest::WriteFileText(Posix("segment.dat"), "a data segment"));
    PutVariable("vPath", TextCell(Colon("document.txt")));
    ASSERT_NE(0, Reference("Open Document(vPath)"));
    FSSpec segment = Spec("segment.dat");
    int16_t segmentFile = 0;
    ASSERT_EQ(noErr, FSpOpenDF(&segment, fsRdWrPerm, &segmentFile));
    const size_t opened = OpenedResFileList().size();
    for (const char* name : {"document.txt", "segment.dat", "old.rsrc"}) {
        const std::string before = kztest::ReadFileText(Posix(name));
        const Bytes forkBefore = ResourceFork(name);
        fDialogs.alerts.clear();
        PutVariable("vPath", TextCell(Colon(name)));
        EXPECT_EQ(0, Reference("Create Resource File(vPath)")) << name;
        EXPECT_EQ(0, OK()) << name;
        const std::vector<Alert> expected = {{kCreateResourceFileAlert, fBsyErr, Colon(name)}};
        EXPECT_EQ(expected, fDialogs.alerts) << name;
        EXPECT_EQ(before, kztest::ReadFileText(Posix(name))) << name;
        EXPECT_EQ(forkBefore, ResourceFork(name)) << name;
        EXPECT_EQ(opened, OpenedResFileList().size()) << name;
    }
    FSClose(segmentFile);
}

TEST_F(ResourceFilesTest, OpeningTwiceGivesOneEntry) {
    MakeFile("twice.rsrc", {{Code("TEXT"), 1}});
    CloseResFile(fOwnFiles.back());
    fOwnFiles.pop_back();
    const int32_t first = OpenByCommand("twice.rsrc");
    ASSERT_GT(first, 0);
    EXPECT_EQ(first, OpenByCommand("twice.rsrc"));
    EXPECT_EQ(1, OK());
    ASSERT_EQ(1u, OpenedResFileList().size());
    EXPECT_EQ((OpenedResFile{int16_t(first), false}), OpenedResFileList().front());
    // Opened by the language, closing closes it.
    PutVariable("r", LongCell(first));
    Line("Close Resource File(r)");
    EXPECT_TRUE(OpenedResFileList().empty());
    Boolean inChain = false;
    short refNum = -1;
    FSSpec spec = Spec("twice.rsrc");
    EXPECT_FALSE(FSpResourceFileAlreadyOpen(&spec, &inChain, &refNum));
}

TEST_F(ResourceFilesTest, AMissingFileIsAlertedAndNothingIsOpened) {
    EXPECT_EQ(0, OpenByCommand("missing.rsrc"));
    EXPECT_EQ(0, OK());
    EXPECT_TRUE(OpenedResFileList().empty());
    const std::vector<Alert> expected = {{kOpenResourceFileAlert, fnfErr, Colon("missing.rsrc")}};
    EXPECT_EQ(expected, fDialogs.alerts);
}

// A file open before the language opened it, as the database resource file is, stays open
// when the language closes it; a number the language did not open closes nothing.
TEST_F(ResourceFilesTest, ClosingLeavesWhatTheLanguageDidNotOpen) {
    const int16_t base = MakeFile("base.rsrc", {{Code("TEXT"), 1}});
    gStructureResFile = base;
    AppState().databaseOpen = true;
    PutVariable("r", LongCell(base));
    Line("Close Resource File(r)");
    EXPECT_EQ(base, HomeResFile(Get1Resource(Code("TEXT"), 1)));
    EXPECT_EQ(base, OpenByCommand("base.rsrc"));
    ASSERT_EQ(1u, OpenedResFileList().size());
    EXPECT_TRUE(OpenedResFileList().front().alreadyOpen);
    Line("Close Resource File(r)");
    EXPECT_TRUE(OpenedResFileList().empty());
    UseResFile(base);
    EXPECT_EQ(base, CurResFile());
    Handle h = Get1Resource(Code("TEXT"), 1);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(base, HomeResFile(h));
}

// Without a reference the chain is searched from the language's last opened file down to the
// database resource file; with one, that file alone. After the last is closed the one before
// is the default again.
TEST_F(ResourceFilesTest, TheChainIsSearchedFromTheDefaultFileOrOneFileByItsReference) {
    const int16_t base = MakeFile("base.rsrc", {{Code("TEXT"), 1}, {Code("BASE"), 7}});
    gStructureResFile = base;
    AppState().databaseOpen = true;
    MakeFile("first.rsrc", {{Code("TEXT"), 2}, {Code("FRST"), 1}});
    MakeFile("second.rsrc", {{Code("TEXT"), 3}, {Code("SCND"), 1}});
    for (size_t i = 1; i < fOwnFiles.size(); ++i)
        CloseResFile(fOwnFiles[i]);
    fOwnFiles.resize(1);
    UseResFile(base);
    const int32_t first = OpenByCommand("first.rsrc");
    const int32_t second = OpenByCommand("second.rsrc");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(base, CurResFile());

    auto types = [&]() {
        std::vector<std::string> t = TextArray("aTypes");
        std::sort(t.begin(), t.end());
        return t;
    };
    PutVariable("r", LongCell(second));
    Line("Resource Types(aTypes;r)");
    EXPECT_EQ((std::vector<std::string>{"SCND", "TEXT"}), types());
    Line("Resource List(\"TEXT\";aIds;aNames;r)");
    EXPECT_EQ((std::vector<std::string>{"second.rsrc"}), TextArray("aNames"));
    EXPECT_EQ(base, CurResFile());

    Line("Resource Types(aTypes)");
    const std::vector<std::string> chain = types();
    for (const char* type : {"BASE", "FRST", "SCND", "TEXT"})
        EXPECT_NE(chain.end(), std::find(chain.begin(), chain.end(), type)) << type;
    Line("Resource List(\"TEXT\";aIds;aNames)");
    std::vector<std::string> names = TextArray("aNames");
    EXPECT_EQ(
        (std::vector<std::string>{"second.rsrc", "first.rsrc", "base.rsrc"}),
        std::vector<std::string>(names.begin(), names.begin() + std::min<size_t>(3, names.size())));
    ValueCell ids{};
    GetVariableValueByName(kVariableScopeProcess, PStr("aIds"), &ids);
    ASSERT_GE(GetArraySize(ids), 3);
    EXPECT_EQ(3, GetNumberArrayElement(ids, 1));
    EXPECT_EQ(2, GetNumberArrayElement(ids, 2));
    EXPECT_EQ(1, GetNumberArrayElement(ids, 3));
    EXPECT_EQ(base, CurResFile());

    // The last closed, the chain starts at the one before.
    Line("Close Resource File(r)");
    Line("Resource Types(aTypes)");
    const std::vector<std::string> after = types();
    EXPECT_EQ(after.end(), std::find(after.begin(), after.end(), "SCND"));
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "FRST"));

    // A reference the language did not open searches the chain.
    PutVariable("r", LongCell(base));
    Line("Resource Types(aTypes;r)");
    const std::vector<std::string> unselected = types();
    EXPECT_NE(unselected.end(), std::find(unselected.begin(), unselected.end(), "FRST"));

    // A type of three characters does nothing.
    PutVariable("aNames", LongCell(5));
    Line("Resource List(\"TEX\";aIds;aNames)");
    ValueCell untouched{};
    GetVariableValueByName(kVariableScopeProcess, PStr("aNames"), &untouched);
    EXPECT_EQ(5, ValueToLong(untouched));
}

} // namespace

namespace {

// The default file is made current only while a database is open, and never inside a form
// dialog's context, whose resource file is the dialog's.
TEST_F(ResourceFilesTest, TheDefaultFileIsRestoredOnlyWithADatabaseAndOutsideAFormDialog) {
    const int16_t base = MakeFile("base.rsrc", {});
    const int16_t other = MakeFile("other.rsrc", {});
    gStructureResFile = base;
    taskuser process;
    taskuser* savedProcess = gCurrentProcessRecord;
    gCurrentProcessRecord = &process;
    struct Row {
        bool databaseOpen;
        uint8_t first, second;
        int16_t current;
    };
    for (const Row& row : {Row{false, 0, 0, other}, Row{true, 0, 0, base}, Row{true, 1, 1, base},
                           Row{true, 1, 0, other}, Row{true, 0, 1, base}}) {
        AppState().databaseOpen = row.databaseOpen;
        process.dialogFlags2[1] = row.first;
        process.dialogFlags2[2] = row.second;
        UseResFile(other);
        RestoreCurrentResFile();
        EXPECT_EQ(row.current, CurResFile())
            << row.databaseOpen << int(row.first) << int(row.second);
    }
    gCurrentProcessRecord = savedProcess;
}

} // namespace
