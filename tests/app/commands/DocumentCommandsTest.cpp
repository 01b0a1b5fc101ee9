// The document commands run from method lines through the syntax table and the dispatcher,
// over the dialogs layer's file dialogs with scripted navigation replies on a temporary tree:
// choosing without opening, opening at the end, creating over an existing document, deleting
// (a folder refused), choosing two documents into an array, closing; a number that is no
// registered document reference closes nothing; a file held open is never replaced; names
// with spaces and characters beyond ASCII.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "RecordedFileDialogs.h"
#include "TempFolder.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentCommands.h"
#include "commands/DocumentReferences.h"
#include "dbfiles/DatabasePaths.h"
#include "dialogs/CommandDialogServices.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "storage/StorageErrors.h"

namespace {

namespace fs = std::filesystem;
using kztest::LongCell;
using kztest::PStr;
using kztest::TextCell;
using kztest::UndefinedCell;
using Alert = kztest::FileAlert;

// "R\x8Esum\x8E" is "Résumé" in the Mac character set.
constexpr char kMacName[] = "My R\x8Esum\x8E notes.txt";
// The same name in UTF-8, where é takes the two bytes C3 A9 instead of the single byte 8E. Colon
// paths take the Mac spelling and paths on the disk take this one, so a test that uses both shows
// that the name is converted on the way.
constexpr char kDiskName[] = "My R\xC3\xA9sum\xC3\xA9 notes.txt";

// Data goes in as process variables, a method line runs, and the outcome is read back from the OK
// and DOCUMENT variables, gLastError, the recorded alerts and the disk itself. The navigation
// reply has to be scripted before the line that asks for it.
class DocumentCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        // The dialogs in force before are handed back and kept, so that TearDown can put them in
        // place again.
        fBefore = SetCommandDialogs(&fDialogs);
        kzplat::SetUnscriptedRequestHandler([](const char*) {});
        // OK starts at 0, so a test that reads 1 after its first line knows that the line set it.
        for (const char* name : {"OK", "r", "vForged"})
            PutVariable(name, LongCell(0));
    }
    // fDialogs goes away with the fixture, so the earlier dialogs have to be back before then, or
    // the commands would keep a pointer to a destroyed object. The request handler is given up
    // here for the same reason: it is not a member and would otherwise last into the next test.
    void TearDown() override {
        CloseAllDocumentReferences();
        kzplat::SetUnscriptedRequestHandler(nullptr);
        SetCommandDialogs(fBefore);
        CommandLineTest::TearDown();
    }
    // Posix and Colon spell the same place in the temporary tree in two ways: Posix for
    // std::filesystem and the navigation scripts, Colon for the command lines and for what they
    // leave in DOCUMENT. A name beyond ASCII must be given to Posix in UTF-8 and to Colon in Mac
    // characters.
    std::string Posix(const std::string& name) const { return fTemp.Path(name); }
    std::string Colon(const std::string& name) const { return fTemp.Colon(name); }
    // ASSERT_TRUE leaves this helper only: after a failed write the test is marked as failed but
    // its body runs on. It also needs the helper to return void.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(kztest::WriteFileText(Posix(name), bytes));
    }
    std::string Read(const std::string& name) { return kztest::ReadFileText(Posix(name)); }
    // The path as a text variable of the lines.
    void PathVariable(const char* variable, const std::string& colonPath) {
        // The lines name a variable instead of quoting the path, so the spaces, colons and Mac
        // characters of a path never pass through the parsing of the line.
        PutVariable(variable, TextCell(colonPath));
    }
    // The reply of a user who picks these files; the paths are in disk form, as Posix gives them.
    void ScriptOpen(const std::vector<std::string>& paths) {
        kzplat::NavScript s;
        s.paths = paths;
        kzplat::ScriptNavReply(s);
    }
    // For a save the script's path is the folder, here the root of the tree, and the file's name
    // travels apart from it.
    void ScriptSave(const std::string& name, bool replacing = false) {
        kzplat::NavScript s;
        s.paths = {fTemp.Path()};
        s.name = name;
        s.replacing = replacing;
        kzplat::ScriptNavReply(s);
    }
    void ScriptCancel() {
        kzplat::NavScript s;
        s.action = kzplat::NavScript::Action::Cancel;
        kzplat::ScriptNavReply(s);
    }
    // The reference a line answers (a time cell), the line's runtime error checked.
    int32_t Reference(const std::string& line) {
        // The result cell starts undefined, so the time kind checked below can only come from the
        // command.
        const kztest::LineOutcome out = Run(line, UndefinedCell());
        EXPECT_EQ(0, out.error) << line;
        EXPECT_EQ(ValueKind::kTime, out.result.fType) << line;
        // The reference is the plain number inside the time cell; 0 means that no document was
        // opened.
        return out.result.uValue.fTime;
    }
    ValueCell Variable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    int32_t OK() { return ValueToLong(Variable("OK")); }
    std::string TextVariable(const char* name) {
        // A Pascal string: byte 0 holds the length and the characters start at byte 1, so "abc" is
        // 3, a, b, c. 256 bytes take the length and the 255 characters it can count.
        uint8_t text[256] = {0};
        ValueToString255(Variable(name), text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    // The mark of an open file.
    int32_t Mark(int32_t file) {
        // No open file has its mark at -1, so a failed GetFPos cannot be taken for a mark at the
        // start. The cast is needed because the File Manager's file numbers have 16 bits and a
        // document reference is held in 32.
        int32_t position = -1;
        EXPECT_EQ(noErr, GetFPos(static_cast<int16_t>(file), &position));
        return position;
    }
    FSSpec Spec(const std::string& colonPath) {
        FSSpec spec{};
        EXPECT_EQ(noErr, MakeFSSpecFromPath(colonPath, &spec, false)) << colonPath;
        return spec;
    }

    // Destroyed after TearDown has run, so the documents are already closed when the folder object
    // goes.
    kztest::TempFolder fTemp{"kzdocs"};
    kztest::RecordedFileDialogs fDialogs;
    ICommandDialogs* fBefore = nullptr;
};

// Mode 3 answers reference 0 even when a file was chosen, and so does a cancelled dialog; OK is
// what tells the two apart.
TEST_F(DocumentCommandsTest, ModeThreeChoosesWithoutOpening) {
    Write("chosen.txt", "abc");
    ScriptOpen({Posix("chosen.txt")});
    EXPECT_EQ(0, Reference("Open Document(\"\";3)"));
    EXPECT_EQ(1, OK());
    EXPECT_EQ(Colon("chosen.txt"), TextVariable("DOCUMENT"));
    // Shows that 0 really means nothing was opened, and not that an open file's number was held
    // back.
    EXPECT_EQ(0, OpenDocumentCount());
    ScriptCancel();
    EXPECT_EQ(0, Reference("Open Document(\"\";3)"));
    EXPECT_EQ(0, OK());
    // Cancelling is a choice of the user and not an error, so it brings OK 0 and no alert.
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(DocumentCommandsTest, AppendingOpensAtTheEndAndCloseGivesTheReferenceUp) {
    Write("hundred.txt", std::string(100, 'x'));
    PathVariable("vPath", Colon("hundred.txt"));
    const int32_t file = Reference("Append To Document(vPath)");
    ASSERT_NE(0, file);
    EXPECT_EQ(1, OK());
    EXPECT_EQ(100, Mark(file));
    // For an open document the reference and the file number are the same value; once closed, the
    // lookup answers 0, as checked further down.
    EXPECT_EQ(file, DocumentFileOfReference(file));
    // The same file is opened a second time while the first reference is still open. The new
    // reference has a mark of its own, at 0 and not at the 100 of the first.
    const int32_t again = Reference("Open Document(vPath;2)");
    ASSERT_NE(0, again);
    EXPECT_EQ(0, Mark(again));
    // The reference was answered as a time but goes back in as a longint: Close Document accepts
    // the plain number.
    PutVariable("r", LongCell(file));
    Line("Close Document(r)");
    EXPECT_EQ(noErr, gLastError);
    EXPECT_EQ(0, DocumentFileOfReference(file));
    // Closed, it is no reference any more.
    Line("Close Document(r)");
    // The second close reports the error and leaves the other opening of the same file alone,
    // which is the 1 counted below.
    EXPECT_EQ(kClosedDocumentReference, gLastError);
    EXPECT_EQ(1, OpenDocumentCount());
}

TEST_F(DocumentCommandsTest, CreatingOverAnExistingDocumentReplacesIt) {
    Write("old.txt", "old contents");
    PathVariable("vPath", Colon("old.txt"));
    const int32_t file = Reference("Create Document(vPath)");
    ASSERT_NE(0, file);
    EXPECT_EQ(1, OK());
    // The 12 bytes of "old contents" are gone as soon as the document is created, before anything
    // is written to it.
    EXPECT_EQ(0, fs::file_size(Posix("old.txt")));
    FInfo info{};
    FSSpec spec = Spec(Colon("old.txt"));
    ASSERT_EQ(noErr, FSpGetFInfo(&spec, &info));
    // Without a type parameter the document gets the default type and the creator of the database,
    // both read here from the Finder information of the file.
    EXPECT_EQ(kNewDocumentType, info.fdType);
    EXPECT_EQ(DatabaseCreator(), info.fdCreator);
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(DocumentCommandsTest, CreatingWithoutANameAsksWhereAndTakesTheType) {
    // The empty name in the line makes the command ask; the folder and the name then both come
    // from this reply.
    ScriptSave("new.txt");
    const int32_t file = Reference("Create Document(\"\";\"TEXT\")");
    ASSERT_NE(0, file);
    EXPECT_EQ(1, OK());
    EXPECT_TRUE(fs::exists(Posix("new.txt")));
    EXPECT_EQ(Colon("new.txt"), TextVariable("DOCUMENT"));
    // The document just created is still open during the cancelled call; TearDown closes it.
    ScriptCancel();
    EXPECT_EQ(0, Reference("Create Document(\"\")"));
    EXPECT_EQ(0, OK());
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(DocumentCommandsTest, DeletingAFolderIsRefusedAndAFileGoes) {
    fs::create_directory(Posix("folder"));
    Write("gone.txt", "x");
    struct Row {
        const char* name;
        int32_t ok;
        bool remains;
        std::vector<Alert> alerts;
    };
    // A folder is refused with the same fnfErr as a missing name, so only the remains column shows
    // that the folder is still there. The alerts' names are blank here because the tree's path is
    // known only at run time; the loop fills them in.
    const Row rows[] = {
        {"folder", 0, true, {{kDeleteDocumentAlert, fnfErr, ""}}},
        {"gone.txt", 1, false, {}},
        {"missing.txt", 0, false, {{kDeleteDocumentAlert, fnfErr, ""}}},
    };
    for (const Row& row : rows) {
        // Each row is compared with the whole list of alerts, so those of the row before must go
        // first.
        fDialogs.alerts.clear();
        PathVariable("vPath", Colon(row.name));
        Line("Delete Document(vPath)");
        EXPECT_EQ(row.ok, OK()) << row.name;
        EXPECT_EQ(row.remains, fs::exists(Posix(row.name))) << row.name;
        std::vector<Alert> expected = row.alerts;
        for (Alert& a : expected)
            a.name = Colon(row.name);
        EXPECT_EQ(expected, fDialogs.alerts) << row.name;
        // A failed delete is told through the alert and OK, and not through gLastError as a bad
        // reference to Close Document is.
        EXPECT_EQ(noErr, gLastError) << row.name;
    }
}

TEST_F(DocumentCommandsTest, ChoosingTwoDocumentsFillsTheArray) {
    Write("a.txt", "a");
    Write("b.data", "b");
    // The variable begins as a longint; the command itself has to turn it into a text array.
    PutVariable("aPaths", LongCell(0));
    ScriptOpen({Posix("a.txt"), Posix("b.data")});
    PathVariable("vFolder", fTemp.Colon());
    // The command answers the bare name of the first file, while DOCUMENT and the array take full
    // paths. The semicolon inside the quotes separates a type code from a name ending within one
    // parameter.
    EXPECT_EQ("a.txt", Text("Choose Documents(vFolder;\"TEXT;.data\";\"Pick\";1;aPaths)"));
    EXPECT_EQ(1, OK());
    EXPECT_EQ(Colon("a.txt"), TextVariable("DOCUMENT"));
    const ValueCell paths = Variable("aPaths");
    ASSERT_EQ(ValueKind::kArrayText, paths.fType);
    // Stops the test here if the count is wrong, so the loop does not ask for elements that are
    // not there.
    ASSERT_EQ(2, GetArraySize(paths));
    const std::string expected[] = {Colon("a.txt"), Colon("b.data")};
    // Array elements count from 1, hence the i - 1 for the C++ array.
    for (int32_t i = 1; i <= 2; ++i) {
        uint8_t text[256] = {0};
        GetTextArrayElement(paths, i, text, 255);
        EXPECT_EQ(expected[i - 1], std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    }
    // Cancelling clears all three results, so the two paths of the earlier choice do not linger in
    // the array.
    ScriptCancel();
    EXPECT_EQ("", Text("Choose Documents(vFolder;\"\";\"\";1;aPaths)"));
    EXPECT_EQ(0, OK());
    EXPECT_EQ("", TextVariable("DOCUMENT"));
    EXPECT_EQ(0, GetArraySize(Variable("aPaths")));
}

TEST_F(DocumentCommandsTest, DocumentKeepsAnInlineStringToItsCapacity) {
    Write("a rather long name.txt", "a");
    ValueCell shortString = kztest::LiteralCell("");
    // The cell is an inline string with room for 10 characters. The command must keep the
    // variable's kind and this capacity instead of replacing it by a text.
    shortString.uValue.fString.fSize = 10;
    PutVariable("DOCUMENT", shortString);
    ScriptOpen({Posix("a rather long name.txt")});
    EXPECT_EQ("a rather long name.txt", Text("Choose Documents"));
    const ValueCell document = Variable("DOCUMENT");
    ASSERT_EQ(ValueKind::kString, document.fType);
    // The first 10 characters of the full path are kept. The command's own answer is not cut: all
    // 22 characters of the name come back.
    EXPECT_EQ(Colon("a rather long name.txt").substr(0, 10), TextVariable("DOCUMENT"));
}

// A number that is no registered reference closes nothing, whichever file has that number.
TEST_F(DocumentCommandsTest, AForgedReferenceClosesNothing) {
    Write("held.txt", "held bytes");
    // Opened directly through the File Manager, so the file is open but was never registered as a
    // document reference.
    FSSpec spec = Spec(Colon("held.txt"));
    int16_t held = 0;
    ASSERT_EQ(noErr, FSpOpenDF(&spec, fsRdWrPerm, &held));
    PathVariable("vPath", Colon("held.txt"));
    Write("doc.txt", "doc");
    PathVariable("vDoc", Colon("doc.txt"));
    const int32_t document = Reference("Open Document(vDoc)");
    ASSERT_NE(0, document);
    // The first number belongs to a file that is open but not registered. The second has the same
    // low 16 bits as the real reference: 5 would become 65541, which cut to 16 bits is 5 again, so
    // the lookup must compare the full number. The others belong to no document.
    for (int32_t forged : {int32_t(held), document + 0x10000, document + 1000, -1, 0}) {
        PutVariable("vForged", LongCell(forged));
        // Reset in every pass, so that the error checked is the one of this line and not one left
        // by the line before.
        gLastError = noErr;
        Line("Close Document(vForged)");
        EXPECT_EQ(kClosedDocumentReference, gLastError) << forged;
        // GetFPos succeeds only for an open file, so this shows both that the file was not closed
        // and that its mark did not move.
        EXPECT_EQ(0, Mark(held)) << forged;
        EXPECT_EQ(0, Mark(document)) << forged;
    }
    EXPECT_EQ(1, OpenDocumentCount());
    EXPECT_EQ("held bytes", Read("held.txt"));
    // Closed by hand, because CloseAllDocumentReferences in TearDown deals with registered
    // references and this is none.
    EXPECT_EQ(noErr, FSClose(held));
}

// A file the application holds open is busy: creating over it answers -47 with the create
// alert, and it keeps its bytes.
TEST_F(DocumentCommandsTest, AFileHeldOpenIsNeverReplaced) {
    Write("document.txt", "an open document");
    Write("segment.dat", "a data segment");
    Write("resources.rsrc", "a resource file");
    PathVariable("vPath", Colon("document.txt"));
    ASSERT_NE(0, Reference("Open Document(vPath)"));
    FSSpec segment = Spec(Colon("segment.dat"));
    int16_t segmentFile = 0;
    ASSERT_EQ(noErr, FSpOpenDF(&segment, fsRdWrPerm, &segmentFile));
    FSSpec resources = Spec(Colon("resources.rsrc"));
    int16_t resourceFork = 0;
    // Neither the data fork nor write permission is involved here: a resource fork opened for
    // reading is enough to make the file busy.
    ASSERT_EQ(noErr, FSpOpenRF(&resources, fsRdPerm, &resourceFork));
    for (const char* name : {"document.txt", "segment.dat", "resources.rsrc"}) {
        const std::string before = Read(name);
        fDialogs.alerts.clear();
        PathVariable("vPath", Colon(name));
        EXPECT_EQ(0, Reference("Create Document(vPath)")) << name;
        EXPECT_EQ(0, OK()) << name;
        const std::vector<Alert> expected = {{kCreateDocumentAlert, fBsyErr, Colon(name)}};
        EXPECT_EQ(expected, fDialogs.alerts) << name;
        EXPECT_EQ(before, Read(name)) << name;
    }
    // The document opened at the start is still open, and none of the three refused creations
    // registered a reference.
    EXPECT_EQ(1, OpenDocumentCount());
    FSClose(segmentFile);
    FSClose(resourceFork);
}

// A folder of the name is not deleted to make room for the document.
TEST_F(DocumentCommandsTest, CreatingOverAFolderKeepsIt) {
    // The folder is empty on purpose of the check: an ordinary remove call deletes an empty
    // directory, while a filled one would survive by itself.
    fs::create_directory(Posix("empty folder"));
    PathVariable("vPath", Colon("empty folder"));
    EXPECT_EQ(0, Reference("Create Document(vPath)"));
    EXPECT_EQ(0, OK());
    // A folder answers dupFNErr and not the fBsyErr of a file held open, so the two refusals can
    // be told apart.
    const std::vector<Alert> expected = {{kCreateDocumentAlert, dupFNErr, Colon("empty folder")}};
    EXPECT_EQ(expected, fDialogs.alerts);
    EXPECT_TRUE(fs::is_directory(Posix("empty folder")));
}

TEST_F(DocumentCommandsTest, NamesWithSpacesAndMacCharacters) {
    PathVariable("vPath", Colon(kMacName));
    const int32_t created = Reference("Create Document(vPath)");
    ASSERT_NE(0, created);
    // The command was given the Mac spelling, and the file is on the disk under the UTF-8 one.
    EXPECT_TRUE(fs::exists(Posix(kDiskName)));
    PutVariable("r", LongCell(created));
    Line("Close Document(r)");
    const int32_t opened = Reference("Open Document(vPath;0)");
    ASSERT_NE(0, opened);
    EXPECT_EQ(Colon(kMacName), TextVariable("DOCUMENT"));
    // The opposite direction: the dialog delivers the UTF-8 path and the command answers the name
    // in Mac characters.
    ScriptOpen({Posix(kDiskName)});
    EXPECT_EQ(kMacName, Text("Choose Documents"));
    // The document is closed first so that the deletion does not meet an open file.
    PutVariable("r", LongCell(opened));
    Line("Close Document(r)");
    Line("Delete Document(vPath)");
    EXPECT_EQ(1, OK());
    EXPECT_FALSE(fs::exists(Posix(kDiskName)));
}

// Without a path of an existing file the open dialog comes again without the name.
TEST_F(DocumentCommandsTest, AMissingNameAsksOnceMore) {
    Write("instead.txt", "instead");
    PathVariable("vPath", Colon("missing.txt"));
    // The reply stands ready before the line runs; the command comes to it only because
    // missing.txt is not found.
    ScriptOpen({Posix("instead.txt")});
    const int32_t file = Reference("Open Document(vPath)");
    ASSERT_NE(0, file);
    // DOCUMENT names the file that was opened and not the one asked for.
    EXPECT_EQ(Colon("instead.txt"), TextVariable("DOCUMENT"));
    EXPECT_TRUE(fDialogs.alerts.empty());
}

} // namespace

namespace {

// The dialogs themselves: a path given is resolved without asking.
class FileDialogsWithPaths : public DocumentCommandsTest {};

TEST_F(FileDialogsWithPaths, APathWithoutAlwaysAskShowsNothing) {
    Write("existing.txt", "keep me");
    struct Row {
        const char* name;
        bool create;
        OSErr answer;
        bool exists;
        const char* bytes;
    };
    // Without create the call answers kDocumentMustBeCreated whether the file exists or not, and
    // leaves the disk alone. With create an existing file is emptied and a missing one is made,
    // but a missing folder is not. The order counts: the first row needs the bytes "keep me",
    // which the third row removes.
    const Row rows[] = {
        {"existing.txt", false, kDocumentMustBeCreated, true, "keep me"},
        {"new.txt", false, kDocumentMustBeCreated, false, ""},
        {"existing.txt", true, noErr, true, ""},
        {"made.txt", true, noErr, true, ""},
        {"no folder:x.txt", false, fnfErr, false, ""},
    };
    for (const Row& row : rows) {
        Str255 path;
        const std::string colon = Colon(row.name);
        kztest::SetPascal(path, colon);
        DocumentResultRecord result;
        OSErr err = noErr;
        (void)DialogsForCommands().PutFileDialog(path, PStr("never shown"), false, 0, &result,
                                                 false, row.create, &err);
        // The record counts as done in the failing rows too; the failure is only in err.
        EXPECT_EQ(1, result.done) << row.name;
        EXPECT_EQ(kNewDocumentType, result.type) << row.name;
        EXPECT_EQ(row.answer, err) << row.name;
        EXPECT_EQ(row.exists, fs::exists(Posix(row.name))) << row.name;
        // A file that does not exist has no bytes to compare, so the empty strings of those rows
        // are not used.
        if (row.exists) {
            EXPECT_EQ(row.bytes, Read(row.name)) << row.name;
        }
    }
    // The prompt handed in would be the message of the last dialog if one had been shown.
    EXPECT_NE("never shown", kzplat::LastNavDialog().message);
}

TEST_F(FileDialogsWithPaths, AnOpenPathIsResolvedInItsFolder) {
    Write("found.txt", "x");
    Str255 path;
    kztest::SetPascal(path, Colon("found.txt"));
    DocumentResultRecord result;
    // Starts as an error, so noErr below must have been written by the call.
    OSErr err = paramErr;
    EXPECT_EQ(0, DialogsForCommands().GetFileDialog(path, 0, &result, nullptr, false, false, &err));
    EXPECT_EQ(noErr, err);
    EXPECT_EQ(1, result.done);
    EXPECT_EQ(Colon("found.txt"), FullPathOfSpec(result.spec));
    // The dialogs layer sets DOCUMENT itself; no command line ran in this test.
    EXPECT_EQ(Colon("found.txt"), TextVariable("DOCUMENT"));
    kztest::SetPascal(path, Colon("lost.txt"));
    (void)DialogsForCommands().GetFileDialog(path, 0, &result, nullptr, false, false, &err);
    // Here a missing file is an error for the caller, whereas Open Document goes on to ask, as
    // AMissingNameAsksOnceMore shows.
    EXPECT_EQ(fnfErr, err);
    EXPECT_EQ(1, result.done);
}

} // namespace
