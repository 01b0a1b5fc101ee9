// The dialog selectors through the real dispatcher and the real dialog engine: records made,
// saved, ended and closed by selector; variables and arrays by name; a handler registered by
// 221 and called by the area call; and every dialog selector given forged references (dialogs,
// save records, windows, lists) doing nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "DialogsTestSupport.h"
#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "ShellTestSupport.h"
#include "TableDescriptorBytes.h"
#include "TempFolder.h"
#include "access/PasswordTables.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/HierLists.h"
#include "forms/execution/TextSelectionServices.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "language/ArrayElements.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginAreaCalls.h"
#include "shell/processes/DragDropState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/FormRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace {

// Returns a copy. The expectation macros take their operands by const reference, so through this
// they bind to a temporary and not to a field inside a block. The unary plus used on small fields
// has the same effect, and it also promotes a uint8_t to int, so a failure prints it as a number
// and not as a character.
template <typename T> T Value(T v) {
    return v;
}

// The tag that must come in fParam3 with a function pointer before selectors 221 and 203 will use
// that pointer. With the other values tried in these tests the call answers eER_CallNotImplemented
// and the function is not called.
constexpr int32_t kMach = 0x4D414348;

// Builds the request most selectors take: the dialog reference in fParam1 and a variable, array or
// object name as a C string in fString. Fields a test does not set are zero, so a zero read back
// can mean "left alone" as well as "answered 0". Tests that need to tell the two apart write
// another value into the field first.
EngineBlock Block(intptr_t dialog, const char* name = "") {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fParam1 = dialog;
    // The count stops one byte short of the field, and that last byte is still zero from the
    // memset. A name of the field's full length or more is therefore cut but still terminated.
    std::strncpy(reinterpret_cast<char*>(block.fString), name, sizeof block.fString - 1);
    return block;
}

// Turns a record's address into the number that travels in a block. Nothing is checked or
// dereferenced here, which is why the tests can also build references from a null record or from
// an address a few bytes into a live one.
intptr_t Ref(const DialKzRecord* record) {
    return reinterpret_cast<intptr_t>(record);
}

// Gives a test its own process record, made the running one, with the dialog selectors installed
// on top of the shell set-up. Dialogs from NewDialog are closed at the end if the test has not
// closed them. A dialog made with another selector has to be closed by the test itself.
class DialKzSelectorsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fProcess = new taskuser;
        // RunOwnProcess returns a process that has to be kept until TearDown, where EndOwnProcess
        // takes it back together with the test's own one.
        fKeptProcess = kzdialogtest::RunOwnProcess(*fProcess);
        InstallDialKzSelectorServices();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the dialogs close while the selector services and the process
        // record still exist, and the process is deleted after it has stopped being the current
        // one. The list may hold dialogs a test already closed, so the address is checked for a
        // live record before it is used.
        for (DialKzRecord* record : fDialogs)
            if (DialKzIsLiveRecord(record)) DialKzCloseDialog(record, false);
        RemoveDialKzSelectorServices();
        ClearAreaHandlers();
        kzdialogtest::EndOwnProcess(*fProcess, fKeptProcess);
        delete fProcess;
        ShellTest::TearDown();
    }
    // A new dialog with its own variables, through 200.
    DialKzRecord* NewDialog() {
        // Selector numbers go to the dispatcher negated, so 200 in the comments is -200 in the
        // call. The new record's address comes back in fParam1. The checks are not fatal, so a
        // failed creation is still pushed to the list, and the live check in TearDown then skips
        // it.
        EngineBlock block = Block(0);
        DispatchExternCall(-200, &block);
        EXPECT_EQ(+block.fError, 0);
        auto* record = reinterpret_cast<DialKzRecord*>(block.fParam1);
        EXPECT_TRUE(DialKzIsLiveRecord(record));
        fDialogs.push_back(record);
        return record;
    }
    // Works on its own copy of the block and returns it with the answers. The caller's block stays
    // as it was, so one request can be sent several times, but answers are lost unless the result
    // is kept. Memory that a field points to is shared by the copies and is written in place.
    static EngineBlock Send(int32_t selector, EngineBlock block) {
        DispatchExternCall(selector, &block);
        return block;
    }
    // Writes a dialog's long variable by selector 208, the value in fLongint. Forged list
    // references and handler ids are also planted this way, since a variable can hold any 32-bit
    // number.
    static void SetLong(DialKzRecord* record, const char* name, int32_t value) {
        EngineBlock block = Block(Ref(record), name);
        block.fLongint = value;
        DispatchExternCall(-208, &block);
    }
    // Reads a variable by selector 207. A name the dialog has no variable for reads as 0, which
    // tests use to show that nothing was stored under it.
    static int32_t GetLong(DialKzRecord* record, const char* name) {
        return Value(Send(-207, Block(Ref(record), name)).fLongint);
    }
    taskuser* fProcess = nullptr;
    taskuser* fKeptProcess = nullptr;
    // Dialogs made by NewDialog. Entries are not taken out when a test closes a dialog, so an
    // address in here may be stale.
    std::vector<DialKzRecord*> fDialogs;
};

// Selector 200 gives a dialog a variable table of its own, while 449 gives one that uses the table
// of the running process. The pointer comparison shows the difference. 202 and 336 each end a
// record's life.
TEST_F(DialKzSelectorsTest, DialogsAreMadeSharedAndClosedBySelector) {
    DialKzRecord* own = NewDialog();
    EngineBlock shared = Send(-449, Block(0));
    // This record is not in fDialogs, so the 336 below is what closes it.
    auto* sharing = reinterpret_cast<DialKzRecord*>(shared.fParam1);
    ASSERT_TRUE(DialKzIsLiveRecord(sharing));
    EXPECT_EQ(sharing->variables, fProcess->processVariables);
    EXPECT_NE(own->variables, fProcess->processVariables);

    Send(-202, Block(Ref(own)));
    EXPECT_FALSE(DialKzIsLiveRecord(own));
    Send(-336, Block(Ref(sharing)));
    EXPECT_FALSE(DialKzIsLiveRecord(sharing));
    // Closing again, now a stale reference, does nothing.
    EXPECT_EQ(+Send(-202, Block(Ref(own))).fError, 0);
}

TEST_F(DialKzSelectorsTest, ScalarVariablesGoInAndComeBackByName) {
    DialKzRecord* dialog = NewDialog();
    SetLong(dialog, "vLong", -12);
    EXPECT_EQ(GetLong(dialog, "vLong"), -12);

    EngineBlock real = Block(Ref(dialog), "vReal");
    // The same variable is read back as a real and then as a long. The long answer is cut and not
    // rounded: 2.75 gives 2.
    real.fReal = 2.75;
    Send(-210, real);
    EXPECT_EQ(Value(Send(-209, Block(Ref(dialog), "vReal")).fReal), 2.75);
    EXPECT_EQ(GetLong(dialog, "vReal"), 2);

    EngineBlock text = Block(Ref(dialog), "vText");
    // Text values travel in fName as Pascal strings, a length byte followed by the characters,
    // while the variable's name stays a C string in fString.
    text.fName[0] = 5;
    std::memcpy(text.fName + 1, "hello", 5);
    Send(-212, text);
    const EngineBlock got = Send(-211, Block(Ref(dialog), "vText"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.fName + 1), got.fName[0]), "hello");

    EngineBlock date = Block(Ref(dialog), "vDate");
    // The initializer runs day, month, year, as the three checks on the answer show. 29 and 12
    // cannot be swapped unnoticed.
    date.fDate = PA_Date{29, 12, 2026};
    Send(-230, date);
    const EngineBlock back = Send(-231, Block(Ref(dialog), "vDate"));
    EXPECT_EQ(+back.fDate.fDay, 29);
    EXPECT_EQ(+back.fDate.fMonth, 12);
    EXPECT_EQ(+back.fDate.fYear, 2026);

    // The process's own variables are not the dialog's.
    EXPECT_EQ(fProcess->dialogFlags2[1], 0);
}

// The process's variables by name and by pointer, as selectors 19, 20, 514, 585 and 586 reach
// them: a long in and out.
EngineBlock NamedLong(const char* name, PA_Variable* cell) {
    EngineBlock block = Block(0);
    // The process variable selectors take the name as a Pascal string in fName, not in fString.
    // The length is stored in one byte, so a name must be shorter than 256 characters. fHandle
    // carries the address of the cell that receives or supplies the value, and it has to stay
    // valid until the call returns.
    block.fName[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(block.fName + 1, name, block.fName[0]);
    block.fHandle = reinterpret_cast<PA_Handle>(cell);
    return block;
}

// Reads a process variable by selector 19 into a local cell. The answer is -1 when the cell does
// not come back as a long, so a test that stores -1 could not tell the two cases apart.
int32_t ProcessLong(const char* name) {
    PA_Variable cell{};
    EngineBlock get = NamedLong(name, &cell);
    DispatchExternCall(-19, &get);
    return cell.fType == eVK_Longint ? cell.uValue.fLongint : -1;
}

// Writes a process variable by selector 20. The cell needs its type as well as its value, because
// the selector takes both from it.
void SetProcessLong(const char* name, int32_t value) {
    PA_Variable cell{};
    cell.fType = eVK_Longint;
    cell.uValue.fLongint = value;
    EngineBlock set = NamedLong(name, &cell);
    DispatchExternCall(-20, &set);
}

// Between 215 and 216 the process's variable pointer is the dialog's table. The two tables hold
// different numbers under "vShared", 42 in the process and 7 in the dialog, so an answer shows
// which table a selector reached.
TEST_F(DialKzSelectorsTest, WhileADialogsVariablesAreInUseTheVariableSelectorsUseTheProcesss) {
    DialKzRecord* dialog = NewDialog();
    SetProcessLong("vShared", 42);
    SetLong(dialog, "vShared", 7);
    // 215 makes the switch and answers a save record in fParam2. That number must be kept, because
    // 216 needs it below to put the process's variables back.
    const EngineBlock saved = Send(-215, Block(Ref(dialog)));
    ASSERT_EQ(fProcess->processVariables, dialog->variables);
    ASSERT_EQ(fProcess->dialogFlags2[1], 1);
    // The dialog's table and mode are back after every call.
    auto expectDialogMode = [&] {
        EXPECT_EQ(fProcess->processVariables, dialog->variables);
        EXPECT_EQ(fProcess->dialogFlags2[1], 1);
        EXPECT_EQ(fProcess->dialogFlags2[2], 0);
    };

    // 42 and not 7: the selector reaches the process's own table although the process currently
    // points at the dialog's.
    EXPECT_EQ(ProcessLong("vShared"), 42);
    expectDialogMode();
    SetProcessLong("vOwn", 5);
    expectDialogMode();
    // A declaration has no value to pass, so the cell is null and the wanted type goes in fParam1.
    EngineBlock declare = NamedLong("vDeclared", nullptr);
    declare.fParam1 = eVK_Longint;
    Send(-514, declare);
    expectDialogMode();

    // The same variable reached by pointer: the pointer block holds the class, the scope and the
    // name as a Pascal string, and its address goes in fParam1. 585 reads through it and 586
    // writes, both by way of the cell in fHandle, so the name in the request stays empty.
    PointerBlock pointer{};
    pointer.fClass = kPointerClassVariable;
    pointer.fScope = 1;
    pointer.uValue.fVariable.fIndice = -1;
    pointer.uValue.fVariable.fName[0] = 7;
    std::memcpy(pointer.uValue.fVariable.fName + 1, "vShared", 7);
    PA_Variable cell{};
    EngineBlock byPointer = NamedLong("", &cell);
    byPointer.fParam1 = reinterpret_cast<intptr_t>(&pointer);
    EXPECT_EQ(+Send(-585, byPointer).fError, 0);
    EXPECT_EQ(+cell.uValue.fLongint, 42);
    expectDialogMode();
    cell.fType = eVK_Longint;
    // Changing 42 to 43 through the pointer leaves a trace to look for after the restore: the
    // process must then read 43 while the dialog still reads 7.
    cell.uValue.fLongint = 43;
    EXPECT_EQ(+Send(-586, byPointer).fError, 0);
    expectDialogMode();

    // The dialog's own variables kept their values and got none of the process's.
    EXPECT_EQ(GetLong(dialog, "vShared"), 7);
    // "vOwn" was set to 5 while the dialog's table was in use. Reading 0 here shows that it did
    // not land in that table.
    EXPECT_EQ(GetLong(dialog, "vOwn"), 0);
    EngineBlock restore = Block(Ref(dialog));
    restore.fParam2 = saved.fParam2;
    Send(-216, restore);
    // From here on the process points at its own table again, so the next reads need no
    // redirection. They find the values written while the dialog's table was in place.
    ASSERT_NE(fProcess->processVariables, dialog->variables);
    EXPECT_EQ(ProcessLong("vShared"), 43);
    EXPECT_EQ(ProcessLong("vOwn"), 5);
    // The declaration by 514 also went to the process's table: the variable is found there and has
    // the type that was asked for.
    PA_Variable declared{};
    EngineBlock get = NamedLong("vDeclared", &declared);
    DispatchExternCall(-19, &get);
    EXPECT_EQ(+declared.fType, eVK_Longint);
}

// 239 makes the array and 240 stores a long from fParam3. Elements count from 1, so after twelve
// appends of i * 10 element 7 holds 70. The size comes back in fParam2, an element's value in
// fParam3.
TEST_F(DialKzSelectorsTest, TheSizeOfAnArrayOfTwelveElementsIsTwelve) {
    DialKzRecord* dialog = NewDialog();
    Send(-239, Block(Ref(dialog), "aLongs"));
    for (int i = 1; i <= 12; ++i) {
        EngineBlock set = Block(Ref(dialog), "aLongs");
        set.fParam2 = -1; // appends
        set.fParam3 = i * 10;
        Send(-240, set);
    }
    EXPECT_EQ(Value(Send(-242, Block(Ref(dialog), "aLongs")).fParam2), 12);
    EngineBlock element = Block(Ref(dialog), "aLongs");
    element.fParam2 = 7;
    EXPECT_EQ(Value(Send(-219, element).fParam3), 70);
}

TEST_F(DialKzSelectorsTest, PictureIdsAreReadOnlyAsFarAsTheirBufferGoes) {
    kztest::TempFolder folder{"dialkz-pictures"};
    const std::string path = folder.Path("Pictures.rsrc");
    ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
    const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // The two pictures differ in size so that a picture can be recognised later: id 400 gets 10
    // bytes and id 401 gets 11. AddResource hands each handle to the resource file, so they are
    // not disposed here and go when the file is closed.
    for (int16_t id : {400, 401}) {
        Handle picture = NewHandle(10 + id - 400);
        AddResource(picture, 0x50494354, id, kztest::PStr(""));
        ASSERT_EQ(noErr, ResError());
    }
    DialKzRecord* dialog = NewDialog();
    // The ids are in the opposite order to the one they were added in, so the final check can tell
    // the order of the buffer from the order of the file.
    const int16_t ids[] = {401, 400};
    Handle inHandle = NewHandle(sizeof ids);
    std::memcpy(*inHandle, ids, sizeof ids);
    Ptr inBlock = NewPtr(sizeof ids);
    std::memcpy(inBlock, ids, sizeof ids);
    // One request by 247: the address of the ids, the count claimed for them, and the number of
    // pictures the array must hold afterwards. The claimed count is limited by the size of the
    // block the address belongs to, and an address that is no such block adds nothing.
    const struct {
        intptr_t buffer;
        int32_t count;
        int32_t appended;
    } rows[] = {
        {reinterpret_cast<intptr_t>(inHandle), 2, 2},
        {reinterpret_cast<intptr_t>(inHandle), 40, 2}, // the count past the handle: its 2 ids
        {reinterpret_cast<intptr_t>(inBlock), 3, 2},   // past a block of the memory manager
        {reinterpret_cast<intptr_t>(inHandle), 1, 1},
        {reinterpret_cast<intptr_t>(inHandle), 0, 0},
        {reinterpret_cast<intptr_t>(inHandle), -3, 0},
        {reinterpret_cast<intptr_t>(ids), 2, 0}, // no block of the memory manager: not read
    };
    for (const auto& row : rows) {
        // 245 empties the array before each row. Without it the pictures of earlier rows would be
        // counted again.
        Send(-245, Block(Ref(dialog), "aPictures"));
        EngineBlock block = Block(Ref(dialog), "aPictures");
        block.fHandle = reinterpret_cast<PA_Handle>(row.buffer);
        block.fParam2 = row.count;
        Send(-247, block);
        EXPECT_EQ(row.appended, DialKzGetArraySize(dialog, "aPictures")) << row.count;
    }
    // The ids are read in their order: 401 (11 bytes) then 400 (10 bytes).
    ValueCell array{}, first{}, second{};
    Send(-245, Block(Ref(dialog), "aPictures"));
    EngineBlock block = Block(Ref(dialog), "aPictures");
    block.fHandle = reinterpret_cast<PA_Handle>(inHandle);
    // Nine ids are claimed and the handle holds two, so two pictures arrive. Reading elements 1
    // and 2 therefore covers the whole array.
    block.fParam2 = 9;
    Send(-247, block);
    ASSERT_TRUE(DialKzGetVariable(dialog, "aPictures", &array));
    GetArrayElement(array, 1, -1, false, &first);
    GetArrayElement(array, 2, -1, false, &second);
    EXPECT_EQ(11, GetHandleSize(first.uValue.fPicture.fHandle.get()));
    EXPECT_EQ(10, GetHandleSize(second.uValue.fPicture.fHandle.get()));
    DisposeHandle(inHandle);
    DisposePtr(inBlock);
    CloseResFile(ref);
}

TEST_F(DialKzSelectorsTest, SaveRecordsAreLookedUpBeforeTheyAreRestored) {
    DialKzRecord* dialog = NewDialog();
    const EngineBlock saved = Send(-215, Block(Ref(dialog)));
    auto* save = reinterpret_cast<DialKzSaveRecord*>(saved.fParam2);
    ASSERT_TRUE(DialKzIsLiveSaveRecord(save));
    EXPECT_EQ(fProcess->processVariables, dialog->variables);

    // A forged save record, and one of another dialog, restore nothing.
    DialKzSaveRecord onTheStack;
    for (intptr_t forged : {Ref(nullptr) + 0x5000, reinterpret_cast<intptr_t>(&onTheStack)}) {
        EngineBlock restore = Block(Ref(dialog));
        restore.fParam2 = forged;
        Send(-216, restore);
        EXPECT_EQ(fProcess->processVariables, dialog->variables);
        EXPECT_TRUE(DialKzIsLiveSaveRecord(save));
    }
    // The save record is live here but belongs to the first dialog. Passing it with another dialog
    // must neither restore anything nor use the record up, since the proper restore below still
    // needs it.
    DialKzRecord* other = NewDialog();
    EngineBlock wrongDialog = Block(Ref(other));
    wrongDialog.fParam2 = saved.fParam2;
    Send(-216, wrongDialog);
    EXPECT_TRUE(DialKzIsLiveSaveRecord(save));

    // The matching pair of dialog and save record puts the process's variables back and ends the
    // save record's life. A save record therefore serves for one restore.
    EngineBlock restore = Block(Ref(dialog));
    restore.fParam2 = saved.fParam2;
    Send(-216, restore);
    EXPECT_NE(fProcess->processVariables, dialog->variables);
    EXPECT_FALSE(DialKzIsLiveSaveRecord(save));
    // Restoring it again, now stale, does nothing.
    Send(-216, restore);
    EXPECT_EQ(fProcess->dialogFlags2[1], 0);
}

TEST_F(DialKzSelectorsTest, CancelValidateEndsTheDialogAndTheNextEventSaysSo) {
    struct Row {
        intptr_t cancel;
        uint8_t cancelled;
    };
    // 425 with 0 ends the dialog as accepted, with 1 as cancelled. Both set entryDone, and
    // entryCancelled tells them apart.
    for (const Row& row : {Row{0, 0}, Row{1, 1}}) {
        DialKzRecord* dialog = NewDialog();
        EngineBlock block = Block(0);
        block.fHandle = reinterpret_cast<PA_Handle>(dialog); // the dialog travels in fHandle
        block.fParam1 = row.cancel;
        Send(-425, block);
        EXPECT_EQ(dialog->formContext->entryDone, 1) << row.cancel;
        EXPECT_EQ(dialog->formContext->entryCancelled, row.cancelled) << row.cancel;
        // The object name left behind is the Pascal string "+": length 1, then the character.
        EXPECT_EQ(dialog->formContext->dialogObjectName[0], 1);
        EXPECT_EQ(dialog->formContext->dialogObjectName[1], '+');

        EventRecord event{};
        EngineBlock next = Block(Ref(dialog));
        next.fParam3 = reinterpret_cast<intptr_t>(&event);
        // 381 answers 1 in fManyToOne for the accepted dialog as well as for the cancelled one, so
        // here it says that the dialog has ended, not how. The answer of 203 is different: there
        // the field is 0 after an accepting button and 1 after a cancelling one.
        next = Send(-381, next);
        EXPECT_EQ(+next.fManyToOne, 1) << row.cancel;
    }
}

TEST_F(DialKzSelectorsTest, OnlyALiveListIsDisposedByItsVariable) {
    DialKzRecord* dialog = NewDialog();
    HListRef list = HListInit();
    ASSERT_TRUE(HListIsValid(list));
    // A list is kept in a dialog variable as a plain 32-bit number, and this is the number that
    // stands for it. 236 reads the variable and must find a live list under exactly that number
    // before it frees anything.
    const int32_t reference = HListReference(list);
    char notAList[64] = {};
    // The neighbours 8 above and 8 below the true reference, two arbitrary numbers, and the
    // address of a stack array cut to 32 bits. None of them is the list's reference, so the list
    // has to survive each call.
    for (int32_t forged : {reference + 8, reference - 8, int32_t(0x12345678), int32_t(1),
                           int32_t(reinterpret_cast<uintptr_t>(notAList))}) {
        SetLong(dialog, "hl", forged);
        Send(-236, Block(Ref(dialog), "hl"));
        EXPECT_TRUE(HListIsValid(list)) << forged;
    }
    // A block of the memory manager that is no list is not freed.
    Ptr notAListBlock = NewPtrClear(256);
    SetLong(dialog, "hl", int32_t(reinterpret_cast<uintptr_t>(notAListBlock)));
    Send(-236, Block(Ref(dialog), "hl"));
    // The size can still be read and MemError reports nothing, so the block was not released by
    // the call, and it remains the test's to dispose.
    EXPECT_EQ(GetPtrSize(notAListBlock), 256);
    EXPECT_EQ(MemError(), noErr);
    DisposePtr(notAListBlock);

    // With the true reference the list is freed. The variable keeps its number, which makes the
    // second call below a request with a stale reference.
    SetLong(dialog, "hl", reference);
    Send(-236, Block(Ref(dialog), "hl"));
    EXPECT_FALSE(HListIsValid(list));
    // The same number again is a stale list now.
    Send(-236, Block(Ref(dialog), "hl"));
}

TEST_F(DialKzSelectorsTest, AListsRowsAndCurrentRowThroughItsVariable) {
    DialKzRecord* dialog = NewDialog();
    HListRef list = HListInit();
    for (int32_t reference : {1, 2, 3})
        ASSERT_TRUE(HListAppendItem(list, 0, kztest::PStr("item"), reference));
    SetLong(dialog, "hl", HListReference(list));
    // 517 answers the number of rows and 528 the current row, both in fParam2. The current row
    // counts from 1, and 0 means that no row is current.
    auto rows = [&] { return Value(Send(-517, Block(Ref(dialog), "hl")).fParam2); };
    auto current = [&] { return Value(Send(-528, Block(Ref(dialog), "hl")).fParam2); };
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(current(), 0);
    // The row is clamped to 0 to the row count.
    struct Row {
        intptr_t asked, made;
    };
    // The request 1 << 40 shows that the limit is applied to the full 64-bit value: it gives 3,
    // the last row, while its low 32 bits alone are 0 and would give row 0. The closing request
    // for row 1 also sets the state that the checks on other variables rely on.
    for (const Row& row :
         {Row{2, 2}, Row{9, 3}, Row{-4, 0}, Row{intptr_t{1} << 40, 3}, Row{1, 1}}) {
        EngineBlock set = Block(Ref(dialog), "hl");
        set.fParam2 = row.asked;
        EXPECT_EQ(+Send(-529, set).fError, 0);
        EXPECT_EQ(current(), row.made) << row.asked;
        EXPECT_EQ(list->currentRow, row.made) << row.asked;
    }
    // A variable that holds no live list, or holds the reference as a real, has no rows.
    EngineBlock real = Block(Ref(dialog), "hlReal");
    real.fReal = double(HListReference(list));
    Send(-210, real);
    SetLong(dialog, "stale", HListReference(list) + 8);
    for (const char* name : {"hlReal", "stale", "none"}) {
        EngineBlock block = Block(Ref(dialog), name);
        // The 9 is there to be overwritten: reading 0 afterwards shows that the selector wrote its
        // answer and did not just leave the field.
        block.fParam2 = 9;
        EXPECT_EQ(Value(Send(-517, block).fParam2), 0) << name;
        EXPECT_EQ(Value(Send(-528, block).fParam2), 0) << name;
        block.fParam2 = 3;
        Send(-529, block);
        // Asking for row 3 through a variable that names no live list must not move the real list,
        // which is still at row 1 from the loop above.
        EXPECT_EQ(list->currentRow, 1) << name;
    }
    // The variable is emptied before the list is disposed, so the dialog does not keep the number
    // of a freed list.
    SetLong(dialog, "hl", 0);
    HListDispose(list);
}

// ---- 221 and the area call ----

struct Seen {
    // Kept in a global because the handler is a plain function that receives nothing of the test's
    // own. A test resets it before each area call, so the count belongs to that call.
    int calls = 0;
    int32_t reference = 0;
} gSeen;

// Stands for a plug-in's area handler. It touches neither the rectangle nor the event, so what a
// test finds in the event afterwards comes from the caller.
void CountingHandler(int32_t* reference, const uint8_t*, const PA_Rect*, PA_Event*) {
    ++gSeen.calls;
    gSeen.reference = *reference;
}

FormRecordHandle NewAreaRecord(const char* variable) {
    // Builds a zeroed active object record in a handle, with the given variable name and the
    // format "Nop" as Pascal strings. The record belongs to the caller, who disposes it. The field
    // pointer aims into the handle's block, so nothing that could move or resize the handle may
    // come between taking it and the last write.
    Handle h = NewHandleClear(Size(kActiveObjectRecordFixedSize + 4));
    auto record = reinterpret_cast<FormRecordHandle>(h);
    auto* fields = RecordAs<ActiveObjectRecord>(record);
    fields->common.type = kActiveObjectRecordType;
    fields->common.bounds = Rect{10, 20, 110, 220};
    fields->displayKind = 11;
    fields->variableName[0] = uint8_t(std::strlen(variable));
    std::memcpy(fields->variableName + 1, variable, fields->variableName[0]);
    fields->displayFormat[0] = 3;
    std::memcpy(fields->displayFormat + 1, "Nop", 3);
    return record;
}

TEST_F(DialKzSelectorsTest, AHandlerRegisteredBy221IsCalledAndNoNumberWrittenInItsVariableIs) {
    DialKzRecord* dialog = NewDialog();
    // The registration names the area's variable in fString and carries the handler in fParam4 and
    // the tag in fParam3. The dialog is told which handler serves the area through a second
    // variable, named after the first with "#" added: "area1" gives "area1#".
    EngineBlock registration = Block(Ref(dialog), "area1");
    registration.fParam4 = reinterpret_cast<intptr_t>(&CountingHandler);
    registration.fParam3 = kMach;
    registration.fParam2 = 6642;
    registration = Send(-221, registration);
    EXPECT_EQ(+registration.fError, 0);
    const int32_t id = GetLong(dialog, "area1#");
    EXPECT_NE(id, 0);
    // The variable holds the registration's id, not the handler's address.
    EXPECT_NE(intptr_t(id), reinterpret_cast<intptr_t>(&CountingHandler));

    FormRecordHandle area = NewAreaRecord("area1");
    // The area call runs while the process uses the dialog's variables in its form.
    auto call = [&] {
        // DialKzSaveVariables points the process at the dialog's variables, where the area's id is
        // looked up, and the dialog's form context is made current for the call. Both are put back
        // in reverse order, so each call starts from the same state. The event is returned because
        // its message says whether a handler served the area.
        DialKzSaveRecord save;
        DialKzSaveVariables(dialog, &save);
        VFormContext* const keptContext = gCurrentFormContext;
        gCurrentFormContext = dialog->formContext;
        EventRecord event{};
        event.what = EventKind(eAE_Idle);
        CallPluginAreaEvent(reinterpret_cast<Handle>(area), &event, kPluginAreaCallEvent);
        gCurrentFormContext = keptContext;
        DialKzRestoreVariables(dialog, &save);
        return event;
    };
    gSeen = Seen{};
    call();
    EXPECT_EQ(gSeen.calls, 1);

    // Any other number in "area1#" calls nothing: the handler's address, a neighbour id, junk.
    for (int32_t forged : {int32_t(reinterpret_cast<intptr_t>(&CountingHandler)), id + 1, id - 1,
                           int32_t(0x7FFFFFFF), int32_t(-1)}) {
        // A number that is no registered id must not be turned into a function to call. The count
        // stays 0 and the event's message becomes kPluginAreaNotServed.
        SetLong(dialog, "area1#", forged);
        gSeen = Seen{};
        const EventRecord event = call();
        EXPECT_EQ(gSeen.calls, 0) << forged;
        EXPECT_EQ(int32_t(event.message), kPluginAreaNotServed) << forged;
    }
    // The id again calls it again; once the dialog is closed, nothing does.
    SetLong(dialog, "area1#", id);
    gSeen = Seen{};
    call();
    EXPECT_EQ(gSeen.calls, 1);
    DisposeHandle(reinterpret_cast<Handle>(area));
}

TEST_F(DialKzSelectorsTest, A221WithAnotherTagRegistersNothing) {
    DialKzRecord* dialog = NewDialog();
    // No tag, another tag, and a tag one above the accepted one. The comparison is exact, and
    // after a refusal the "area1#" variable still reads 0, so no id was handed out.
    for (intptr_t tag : {intptr_t{0}, intptr_t{0x50504320}, intptr_t{0x4D414349}}) {
        EngineBlock registration = Block(Ref(dialog), "area1");
        registration.fParam4 = reinterpret_cast<intptr_t>(&CountingHandler);
        registration.fParam3 = tag;
        registration = Send(-221, registration);
        EXPECT_EQ(+registration.fError, eER_CallNotImplemented) << tag;
        EXPECT_EQ(GetLong(dialog, "area1#"), 0) << tag;
    }
}

// ---- forged references ----

// clang-format off
const std::vector<int> kDialogSelectors = {
    202, 336, 359, 363, 381, 216, 226, 227, 233, 234, 258, 259, 261, 262, 394, 395, 405, 409, 425,
    515, 204, 251, 232, 337, 340, 341, 329, 330, 393, 416, 428, 447, 406, 260, 205, 206, 207, 208,
    209, 210, 211, 212, 230, 231, 338, 339, 308, 309, 213, 228, 331, 239, 327, 245, 587, 589, 229,
    332, 240, 328, 246, 247, 588, 590, 218, 333, 219, 217, 594, 242, 243, 224, 225, 241, 236, 201,
    203, 385, 358, 448, 215, 221, 222, 223, 244, 252, 253, 396, 397, 398, 399, 516, 517, 528, 529,
    235, 237,
};
// clang-format on

TEST_F(DialKzSelectorsTest, ForgedReferencesInEveryDialogSelectorDoNothing) {
    // One live dialog and one already closed. The live one holds 5 in "v", the same name the
    // forged requests carry, so a call that reached it by mistake could be seen in that value at
    // the end.
    DialKzRecord* live = NewDialog();
    SetLong(live, "v", 5);
    DialKzRecord* stale = NewDialog();
    Send(-202, Block(Ref(stale)));
    ASSERT_FALSE(DialKzIsLiveRecord(stale));
    uint8_t onTheStack[512] = {};
    Handle aHandle = NewHandleClear(512);
    Ptr aBlock = NewPtrClear(512);
    // The kinds of wrong reference: a record that was live once, stack memory, a handle, a memory
    // manager block, an address 8 bytes into a live record, and a plain number. Several of these
    // are readable memory, so rejecting them cannot depend on a crash or on a null test.
    const intptr_t forgeries[] = {
        Ref(stale),
        reinterpret_cast<intptr_t>(onTheStack),
        reinterpret_cast<intptr_t>(aHandle),
        reinterpret_cast<intptr_t>(aBlock),
        Ref(live) + 8,
        intptr_t{0x12345678},
    };
    PA_Rect rect{0, 0, 10, 10};
    EventRecord event{};
    PA_Variable variable{};
    // Counts the lists that exist before the calls. The count is taken down again by the lists
    // found afterwards, so a result other than 0 means that a call made or freed one.
    int32_t lists = 0;
    for (HListRecord* list = gHListChain; list; list = list->next)
        ++lists;
    for (int s : kDialogSelectors) {
        for (intptr_t forged : forgeries) {
            // Selectors look for their reference in different fields, so the forged number goes
            // into fParam1, fParam2 and fHandle alike. The 77 in fLongint lets the answers of 0
            // checked below be told from a field that was left alone.
            EngineBlock block = Block(forged, "v");
            block.fLongint = 77;
            block.fParam2 = forged; // a save record, a window
            block.fParam3 = 0;
            block.fHandle = reinterpret_cast<PA_Handle>(forged); // 425's dialog
            // These selectors also use an address for an event, a rectangle or a variable. They
            // get a real one, so the reference under test is the forged part of the request.
            switch (s) {
            case 381:
            case 385:
                block.fParam3 = reinterpret_cast<intptr_t>(&event);
                break;
            case 393:
            case 222:
                block.fParam2 = reinterpret_cast<intptr_t>(&rect);
                break;
            case 205:
            case 206:
                block.fHandle = reinterpret_cast<PA_Handle>(&variable);
                break;
            case 201:
                // 201 takes the form's name as a C string in fName, and the form named here is one
                // that can be opened. A result of 0 below is therefore due to the forged record in
                // fParam4 and not to an unknown form.
                std::strcpy(reinterpret_cast<char*>(block.fName), "areyousur");
                block.fParam2 = 0;
                block.fParam4 = forged; // the record to open
                break;
            default:
                break;
            }
            DispatchExternCall(-s, &block);
            // Nothing was made of the forged reference.
            switch (s) {
            case 201:
            case 215:
            case 261:
                // 215 answers its save record in fParam2, while 201 and 261 answer a dialog in
                // fParam1. The forged number stood in the same field before the call, so 0 means
                // that it was replaced.
                EXPECT_EQ(s == 215 ? Value(block.fParam2) : Value(block.fParam1), 0) << s;
                break;
            case 262:
            case 234:
            case 259:
            case 242:
                EXPECT_EQ(Value(block.fParam2), 0) << s;
                break;
            case 207:
            case 339:
                EXPECT_EQ(Value(block.fLongint), 0) << s;
                break;
            case 309:
            case 515:
                EXPECT_EQ(Value(block.fHandle), nullptr) << s;
                break;
            case 237:
                // The three answers are joined by OR, so one comparison with 0 fails if any of
                // them has a bit set.
                EXPECT_EQ(Value(block.fParam2) | Value(block.fParam3) | Value(block.fParam4), 0);
                EXPECT_EQ(Value(block.fLongint), 0) << s;
                break;
            default:
                break;
            }
        }
    }
    // No list was left behind, the live dialog is untouched, and the forged blocks are still
    // what they were.
    for (HListRecord* list = gHListChain; list; list = list->next)
        --lists;
    EXPECT_EQ(lists, 0);
    EXPECT_TRUE(DialKzIsLiveRecord(live));
    EXPECT_EQ(GetLong(live, "v"), 5);
    // The handle and the block were passed as dialogs, windows and save records many times. Their
    // unchanged sizes show that no selector freed or resized them, and the test can still dispose
    // them itself.
    EXPECT_EQ(GetHandleSize(aHandle), 512);
    EXPECT_EQ(GetPtrSize(aBlock), 512);
    DisposeHandle(aHandle);
    DisposePtr(aBlock);
}

// ---- dialogs on the application's forms and the fixture form ----

class DialKzSelectorFormsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        InstallDialKzSelectorServices();
    }
    void TearDown() override {
        // The dialogs are kept as numbers, and a test may have closed some of them, so each is
        // checked for a live record before it is cast and closed. This runs before the services
        // and the fixture are taken down.
        for (intptr_t dialog : fOpened)
            if (DialKzIsLiveRecord(reinterpret_cast<void*>(dialog)))
                DialKzCloseDialog(reinterpret_cast<DialKzRecord*>(dialog), false);
        RemoveDialKzSelectorServices();
        ClearAreaHandlers();
        DialKzFixture::TearDown();
    }
    static EngineBlock Send(int32_t selector, EngineBlock block) {
        DispatchExternCall(selector, &block);
        return block;
    }
    // 201 on the form, modal, at a given rectangle; the block as it came back.
    EngineBlock Open(const char* form, int32_t marker, uint8_t dontShow, intptr_t record = 0) {
        // fName carries the form's name as a C string here, unlike the text selectors, where it is
        // a Pascal string. A record passed in fParam4 is opened in place of a new one. A result of
        // 0 in fParam1 means that nothing was opened, and then nothing is remembered for TearDown.
        EngineBlock block = Block(0, "");
        std::strcpy(reinterpret_cast<char*>(block.fName), form);
        // Static, so the address sent in the block still points to a rectangle after this function
        // has returned the block.
        static PA_Rect rect{100, 100, 300, 600};
        block.fParam2 = reinterpret_cast<intptr_t>(&rect);
        block.fShort = 1;
        block.fParam3 = 5;
        block.fLongint = marker;
        block.fOneToMany = dontShow;
        block.fParam4 = record;
        block = Send(-201, block);
        if (block.fParam1) fOpened.push_back(Value(block.fParam1));
        return block;
    }
    std::vector<intptr_t> fOpened;
};

TEST_F(DialKzSelectorFormsTest, OpenShowsTheWindowUnlessTheMarkerAsksForNone) {
    struct Row {
        int32_t marker;
        uint8_t dontShow;
        bool visible;
    };
    // The window stays hidden when two things come together: the marker 0x36353635 and a 1 in
    // fOneToMany. The marker without the flag, the flag without a marker, and the flag with the
    // marker's bytes in swapped order each leave it visible.
    for (const Row& row : {Row{0x36353635, 1, false}, Row{0x36353635, 0, true}, Row{0, 1, true},
                           Row{0x35363536, 1, true}}) {
        const EngineBlock opened = Open("areyousur", row.marker, row.dontShow);
        auto* dialog = reinterpret_cast<DialKzRecord*>(opened.fParam1);
        ASSERT_TRUE(DialKzIsLiveRecord(dialog)) << row.marker;
        WindowRef window = DialKzWindowOf(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(bool(IsWindowVisible(window)), row.visible)
            << row.marker << " " << int(row.dontShow);
        // 262 answers the window, 261 the dialog back.
        EXPECT_EQ(Value(Send(-262, Block(opened.fParam1)).fParam2),
                  reinterpret_cast<intptr_t>(window));
        // The request for 261 has no dialog in fParam1. The window in fParam2 is what the dialog
        // is found by, and its reference comes back in fParam1.
        EngineBlock back = Block(0);
        back.fParam2 = reinterpret_cast<intptr_t>(window);
        EXPECT_EQ(Value(Send(-261, back).fParam1), Value(opened.fParam1));
        Send(-202, Block(opened.fParam1));
        EXPECT_FALSE(DialKzIsLiveRecord(dialog));
    }
    // A form that does not exist opens nothing.
    EngineBlock missing = Block(0, "");
    std::strcpy(reinterpret_cast<char*>(missing.fName), "noSuchForm");
    EXPECT_EQ(Value(Send(-201, missing).fParam1), 0);
}

int gProcCalls = 0;
// Counts its calls and returns 0 each time. In the test below the scripted press still ends the
// dialog when this procedure is in use.
int32_t CountingProc(void*, EventRecord*, uint8_t*, uint8_t, uint8_t) {
    ++gProcCalls;
    return 0;
}

TEST_F(DialKzSelectorFormsTest, AModalStepCallsItsProcedureOnlyWhenTaggedMach) {
    struct Row {
        intptr_t tag;
        bool called;
        int16_t error;
    };
    for (const Row& row : {Row{kMach, true, 0}, Row{0x50504320, false, eER_CallNotImplemented},
                           Row{0, false, eER_CallNotImplemented}}) {
        const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
        ASSERT_NE(Value(opened.fParam1), 0);
        // The press has to be queued before the step, because 203 runs the dialog and the press is
        // what makes it come back.
        DialKzScriptPress(kztest::kDialKzFixtureForm, "bOK");
        gProcCalls = 0;
        EngineBlock step = Block(opened.fParam1);
        // The procedure goes in fParam2 and its tag in fParam3. With a wrong tag the step reports
        // an error and leaves the procedure out, yet it still handles the press, so a caller must
        // not take the error to mean that the dialog is still waiting.
        step.fParam2 = reinterpret_cast<intptr_t>(&CountingProc);
        step.fParam3 = row.tag;
        step = Send(-203, step);
        EXPECT_EQ(+step.fError, row.error) << row.tag;
        // How often the procedure runs depends on the events of the step, so the check is for more
        // than zero calls and not for a fixed count.
        EXPECT_EQ(gProcCalls > 0, row.called) << row.tag;
        // The step ran either way: the press ended the dialog accepted.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(step.fString)), "bOK") << row.tag;
        EXPECT_EQ(+step.fOneToMany, 1) << row.tag;
        EXPECT_EQ(+step.fManyToOne, 0) << row.tag;
        Send(-202, Block(opened.fParam1));
    }
}

TEST_F(DialKzSelectorFormsTest, StepsAnswerEachHitAndTheCancel) {
    const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
    ASSERT_NE(Value(opened.fParam1), 0);
    // Both presses are queued at once and each 203 uses up one. "bAdd" is reported and leaves the
    // dialog going, with fOneToMany and fManyToOne 0. "bCancel" ends it as cancelled, with both 1.
    DialKzScriptPress(kztest::kDialKzFixtureForm, "bAdd");
    DialKzScriptPress(kztest::kDialKzFixtureForm, "bCancel");
    EngineBlock step = Send(-203, Block(opened.fParam1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(step.fString)), "bAdd");
    EXPECT_EQ(+step.fOneToMany, 0);
    EXPECT_EQ(+step.fManyToOne, 0);
    step = Send(-203, Block(opened.fParam1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(step.fString)), "bCancel");
    EXPECT_EQ(+step.fOneToMany, 1);
    EXPECT_EQ(+step.fManyToOne, 1);
    // 405 names the object last used.
    const EngineBlock last = Send(-405, Block(opened.fParam1));
    EXPECT_GE(last.fName[0], 0);
}

TEST_F(DialKzSelectorFormsTest, ACancelValidatedDialogEndsItsNextStep) {
    for (intptr_t cancel : {intptr_t{0}, intptr_t{1}}) {
        const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
        ASSERT_NE(Value(opened.fParam1), 0);
        EngineBlock end = Block(0);
        end.fHandle = reinterpret_cast<PA_Handle>(opened.fParam1);
        end.fParam1 = cancel;
        Send(-425, end);
        EventRecord event{};
        EngineBlock next = Block(opened.fParam1);
        next.fParam3 = reinterpret_cast<intptr_t>(&event);
        next = Send(-381, next);
        EXPECT_EQ(+next.fManyToOne, 1) << cancel;
        // Ending a dialog does not close it: its record can still be read here after 425 and 381,
        // and 202 is what disposes it.
        auto* dialog = reinterpret_cast<DialKzRecord*>(opened.fParam1);
        EXPECT_EQ(dialog->formContext->entryCancelled, cancel) << cancel;
        Send(-202, Block(opened.fParam1));
    }
}

TEST_F(DialKzSelectorFormsTest, VariablesOfAnOpenDialogAndTheSizeLimits) {
    const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
    ASSERT_NE(Value(opened.fParam1), 0);
    EngineBlock text = Block(opened.fParam1, "vName");
    text.fName[0] = 4;
    std::memcpy(text.fName + 1, "Anna", 4);
    Send(-212, text);
    const EngineBlock got = Send(-211, Block(opened.fParam1, "vName"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.fName + 1), got.fName[0]), "Anna");
    // The process keeps its own variables.
    EXPECT_EQ(ProcessText("vName"), "");
    // 447: the variable exists and is enabled; disabled by 204 it is not.
    EXPECT_EQ(+Send(-447, Block(opened.fParam1, "vName")).fManyToOne, 1);
    EngineBlock disable = Block(opened.fParam1, "vName");
    // 204 takes the wanted state in fManyToOne, and 447 answers in the same field. The block is
    // already zeroed, so the assignment just makes the request for "disabled" visible.
    disable.fManyToOne = 0;
    Send(-204, disable);
    EXPECT_EQ(+Send(-447, Block(opened.fParam1, "vName")).fManyToOne, 0);
    // 396 answers the form's limits; 234 the current page.
    const EngineBlock limits = Send(-396, Block(opened.fParam1));
    // The limits come back in fParam1 and fParam2. The test fixes no sizes for the form and checks
    // that the second is not below the first.
    EXPECT_GE(Value(limits.fParam2), Value(limits.fParam1));
    EXPECT_EQ(Value(Send(-234, Block(opened.fParam1)).fParam2), 1);
    // The dialog starts on page 1. 233 takes the new page in fParam2, the field in which 234
    // answers it.
    EngineBlock page = Block(opened.fParam1);
    page.fParam2 = 2;
    Send(-233, page);
    EXPECT_EQ(Value(Send(-234, Block(opened.fParam1)).fParam2), 2);
}

TEST_F(DialKzSelectorFormsTest, RectanglesOfTheObjectsBoundToAVariable) {
    const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
    ASSERT_NE(Value(opened.fParam1), 0);
    PA_Rect rect{0, 0, 0, 0};
    EngineBlock get = Block(opened.fParam1, "vName");
    // The block carries the address of the rectangle, and the selector writes there. The same
    // request is sent again after the move and fills the same variable with the new position.
    get.fParam2 = reinterpret_cast<intptr_t>(&rect);
    Send(-222, get);
    EXPECT_EQ(+rect.fTop, 12);
    EXPECT_EQ(+rect.fLeft, 110);
    EXPECT_EQ(+rect.fBottom, 30);
    EXPECT_EQ(+rect.fRight, 320);
    // A static text has no variable: 222 gives the rectangle of the object of that name.
    PA_Rect label{0, 0, 0, 0};
    EngineBlock byName = Block(opened.fParam1, "tName");
    byName.fParam2 = reinterpret_cast<intptr_t>(&label);
    Send(-222, byName);
    EXPECT_EQ(+label.fLeft, 20);
    EXPECT_EQ(+label.fRight, 100);
    // 393 moves the object; 222 then answers where it went.
    PA_Rect moved{40, 110, 58, 300};
    // The fields run top, left, bottom, right. The object was at top 12 with its right edge at
    // 320, so the new top 40 and right edge 300 can only be read back if the move took place.
    EngineBlock set = Block(opened.fParam1, "vName");
    set.fParam2 = reinterpret_cast<intptr_t>(&moved);
    Send(-393, set);
    Send(-222, get);
    EXPECT_EQ(+rect.fTop, 40);
    EXPECT_EQ(+rect.fRight, 300);
    // A name no object carries gives the empty rectangle.
    PA_Rect none{1, 1, 1, 1};
    // The rectangle starts as ones so that the zeros read back are known to have been written by
    // 222.
    EngineBlock missing = Block(opened.fParam1, "nothing");
    missing.fParam2 = reinterpret_cast<intptr_t>(&none);
    Send(-222, missing);
    EXPECT_EQ(+none.fTop, 0);
    EXPECT_EQ(+none.fRight, 0);
}

int gWindowProcCalls = 0;
// Counts a call when its event has what 18; other events and a null event pass uncounted. The test
// dispatches a zeroed event, so the 18 is put there on the way to this procedure.
int32_t CountingWindowProc(void*, EventRecord* event, WindowRef) {
    if (event && event->what == 18) ++gWindowProcCalls;
    return 1;
}

TEST_F(DialKzSelectorFormsTest, AModelessDialogGetsItsIdleEventsUntilItIsClosed) {
    const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
    ASSERT_NE(Value(opened.fParam1), 0);
    EngineBlock install = Block(opened.fParam1);
    install.fParam2 = reinterpret_cast<intptr_t>(&CountingWindowProc);
    // 358 attaches the procedure to the dialog, and from then on 360, which names no dialog at
    // all, reaches it. 360 takes the event's address in fHandle.
    Send(-358, install);
    gWindowProcCalls = 0;
    EventRecord idle{};
    EngineBlock dispatch = Block(0);
    dispatch.fHandle = reinterpret_cast<PA_Handle>(&idle);
    dispatch = Send(-360, dispatch);
    EXPECT_EQ(gWindowProcCalls, 1);
    Send(-448, Block(opened.fParam1));
    auto* dialog = reinterpret_cast<DialKzRecord*>(opened.fParam1);
    // After 448 the dialog has no window any more. The same dispatch is then repeated and must not
    // reach the procedure.
    EXPECT_EQ(DialKzWindowOf(dialog), nullptr);
    gWindowProcCalls = 0;
    Send(-360, dispatch);
    EXPECT_EQ(gWindowProcCalls, 0);
}

TEST_F(DialKzSelectorFormsTest, TheSizeOfTheWindowAndTheTimer) {
    const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0);
    ASSERT_NE(Value(opened.fParam1), 0);
    auto* dialog = reinterpret_cast<DialKzRecord*>(opened.fParam1);
    EngineBlock size = Block(opened.fParam1);
    // 397 takes the width in fParam2 and the height in fParam3. Both are compared with the port
    // bounds of the window itself and not with a stored value.
    size.fParam2 = 420;
    size.fParam3 = 260;
    Send(-397, size);
    Rect bounds{0, 0, 0, 0};
    GetWindowPortBounds(DialKzWindowOf(dialog), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 420);
    EXPECT_EQ(bounds.bottom - bounds.top, 260);

    EngineBlock timer = Block(opened.fParam1);
    // The interval and the tick to count from go straight into the form context, so they can be
    // compared without waiting for the timer.
    timer.fParam2 = 30;
    timer.fParam3 = 1234;
    Send(-409, timer);
    EXPECT_EQ(dialog->formContext->timerInterval, 30);
    EXPECT_EQ(dialog->formContext->timerLastTick, 1234);
}

TEST_F(DialKzSelectorFormsTest, TheActiveTextOfADialogsWindow) {
    // The variable is prepared before the opening, as plug-ins do: 200, 212, then 201.
    const EngineBlock made = Send(-200, Block(0));
    EngineBlock text = Block(made.fParam1, "vName");
    text.fName[0] = 3;
    std::memcpy(text.fName + 1, "Zed", 3);
    Send(-212, text);
    const EngineBlock opened = Open(kztest::kDialKzFixtureForm, 0, 0, made.fParam1);
    // The opening has to take over the record prepared by 200 and not make a second one. Otherwise
    // the text stored before the opening would belong to a dialog without a window.
    ASSERT_EQ(Value(opened.fParam1), Value(made.fParam1));
    auto* dialog = reinterpret_cast<DialKzRecord*>(opened.fParam1);
    // The dialog is given one step with an empty event before it is asked for its active text.
    EventRecord idle{};
    EngineBlock step = Block(opened.fParam1);
    step.fParam3 = reinterpret_cast<intptr_t>(&idle);
    Send(-381, step);
    // 515 takes a window in fParam1, not a dialog reference, so a caller has to find the dialog's
    // window first.
    EngineBlock active = Block(reinterpret_cast<intptr_t>(DialKzWindowOf(dialog)));
    active = Send(-515, active);
    Handle got = reinterpret_cast<Handle>(Value(active.fHandle));
    // The dialog's window has a focused text object: its text comes in a new handle.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Value(Send(-211, Block(opened.fParam1, "vName")).fName[0]), 3);
    // The handle was made for this request, so the caller owns it and must dispose it.
    DisposeHandle(got);
    // A window of no dialog has no active text here.
    EngineBlock other = Block(reinterpret_cast<intptr_t>(DialKzWindowOf(dialog)) + 16);
    EXPECT_EQ(Value(Send(-515, other).fHandle), nullptr);
}

// The active object of the dialog's form bound to the variable.
FormRecordHandle ObjectOf(intptr_t dialog, const char* variable) {
    // Walks the records of the dialog's form. Records of other types are skipped before the cast,
    // because the variable name can only be read from an active object record. The first match is
    // returned, or null when no object carries the name.
    saisierec* context = reinterpret_cast<DialKzRecord*>(dialog)->formContext;
    VFormObjectIterator objects(context->GetFormHeader());
    while (FormRecordHandle record = objects.Next()) {
        if ((*record)->type != kActiveObjectRecordType) continue;
        const auto* active = reinterpret_cast<const ActiveObjectRecord*>(*record);
        if (kztest::PascalText(active->variableName) == variable) return record;
    }
    return nullptr;
}

// A drop on the target dialog's object as the form context keeps it: the object dropped on,
// the point, both elements, and the source's object and context.
void ScriptDrop(intptr_t target, FormRecordHandle onto, FormRecordHandle from, uint32_t source) {
    // Writes the state of a drop directly into the target's form context, as no mouse is involved.
    // The source record is stored as a 32-bit reference. The source context comes in already as
    // such a number, so a test can also pass one that belongs to no dialog.
    saisierec* context = reinterpret_cast<DialKzRecord*>(target)->formContext;
    DragDropState drop;
    drop.SetDropRecorded(true);
    drop.SetDropPoint(44, 130);
    drop.SetDropElement(3);
    drop.SetSourceRecord(ToRef32(from));
    drop.SetSourceElement(7);
    drop.SetSourceContext(source);
    context->dropTarget = onto;
    // The packed bytes are copied as a block with the size of the context's field, so the setters
    // above must all have run by now.
    std::memcpy(context->dropInfo, drop.bytes, sizeof context->dropInfo);
}

TEST_F(DialKzSelectorFormsTest, DragInfoAfterADropGivesBothNamesBothElementsAndThePoint) {
    // The services may already be installed by the surroundings. They are removed at the end only
    // if this test put them in, so the state it found is kept.
    const bool installed = AreTextSelectionServicesInstalled();
    if (!installed) InstallTextSelectionServices();
    const intptr_t target = Value(Open(kztest::kDialKzFixtureForm, 0, 0).fParam1);
    const intptr_t source = Value(Open(kztest::kDialKzFixtureForm, 0, 0).fParam1);
    ASSERT_NE(target, 0);
    ASSERT_NE(source, 0);
    const uint32_t sourceContext = ToRef32(reinterpret_cast<DialKzRecord*>(source)->formContext);
    // Source and target are two dialogs of the same form. Different objects and different element
    // numbers, 3 and 7, keep the two sides apart in the answer.
    ScriptDrop(target, ObjectOf(target, "vName"), ObjectOf(source, "cOption"), sourceContext);

    EngineBlock block = Block(target);
    kztest::SetPascal(block.fName, "stale");
    block = Send(-237, block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.fString), "vName");
    // The point is packed into one number: the first coordinate in the upper 16 bits and the
    // second in the lower. 44 and 130 give 44 * 65536 + 130 = 2883714.
    EXPECT_EQ(Value(block.fParam2), intptr_t(44 << 16 | 130));
    EXPECT_EQ(Value(block.fParam3), 3);
    EXPECT_EQ(kztest::PascalText(block.fName), "cOption");
    EXPECT_EQ(+block.fLongint, 7);
    // The drop holds the source's form context, not its dialog. The answer is the dialog that owns
    // this context, which is why a context 4 bytes off gives 0 below.
    EXPECT_EQ(Value(block.fParam4), source);

    // A source context that is no dialog's gives no source dialog.
    ScriptDrop(target, ObjectOf(target, "vName"), ObjectOf(source, "cOption"), sourceContext + 4);
    EXPECT_EQ(Value(Send(-237, Block(target)).fParam4), 0);
    // Once the source's form has closed, neither its object nor its dialog is followed.
    ScriptDrop(target, ObjectOf(target, "vName"), ObjectOf(source, "cOption"), sourceContext);
    DialKzCloseDialog(reinterpret_cast<DialKzRecord*>(source), false);
    const EngineBlock closed = Send(-237, Block(target));
    EXPECT_EQ(+closed.fName[0], 0);
    EXPECT_EQ(Value(closed.fParam4), 0);
    // The element number is a plain value inside the drop's own bytes, so it is still answered
    // after the source has gone. The name and the dialog would have to be read from the closed
    // form and come back empty.
    EXPECT_EQ(+closed.fLongint, 7);
    if (!installed) RemoveTextSelectionServices();
}

TEST_F(DialKzSelectorFormsTest, DragInfoWithoutADropOrOfAForgedDialogIsZeros) {
    const intptr_t dialog = Value(Open(kztest::kDialKzFixtureForm, 0, 0).fParam1);
    ASSERT_NE(dialog, 0);
    // A live dialog without a drop, an address 8 bytes into it, and no dialog at all. They get the
    // same answer, and the fields are filled beforehand so that the zeros are known to have been
    // written.
    for (intptr_t reference : {dialog, dialog + 8, intptr_t(0)}) {
        EngineBlock block = Block(reference, "kept");
        kztest::SetPascal(block.fName, "kept");
        block.fParam2 = block.fParam3 = block.fParam4 = 9;
        block.fLongint = 9;
        block = Send(-237, block);
        EXPECT_EQ(+block.fString[0], 0) << reference;
        EXPECT_EQ(+block.fName[0], 0) << reference;
        EXPECT_EQ(Value(block.fParam2) | Value(block.fParam3) | Value(block.fParam4), 0);
        EXPECT_EQ(+block.fLongint, 0) << reference;
    }
}

// ---- 224 and 225 over a structure ----

// The open structure and its title lists of the shared set-up, under the selectors.
class DialKzSelectorListsTest : public DialKzSelectorsTest,
                                protected kzdialogtest::TitledStructure {
protected:
    // The structure is opened after the process and the selectors are in place. The macro makes a
    // fatal failure inside OpenStructure end this set-up too.
    void SetUp() override {
        DialKzSelectorsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenStructure(fFolder));
    }
    // The structure goes first, and then the base class closes the dialogs and ends the process,
    // the reverse of SetUp.
    void TearDown() override {
        CloseStructure();
        DialKzSelectorsTest::TearDown();
    }
    // The array's elements read back by 242 and 218.
    static std::vector<std::string> Elements(DialKzRecord* dialog, const char* name) {
        std::vector<std::string> out;
        // The count is read once, and the elements are then asked for from 1 to that count. Each
        // text arrives as a Pascal string in fName, so its length byte and not a terminator gives
        // its end.
        const int32_t count = int32_t(Send(-242, Block(Ref(dialog), name)).fParam2);
        for (int32_t i = 1; i <= count; ++i) {
            EngineBlock element = Block(Ref(dialog), name);
            element.fParam2 = i;
            element = Send(-218, element);
            out.emplace_back(reinterpret_cast<const char*>(element.fName + 1), element.fName[0]);
        }
        return out;
    }
    // Sends 224 or 225, with the selector already negated by the caller. The selector decides
    // which array is filled, "aTables" or "aFields". The flag that chooses between titles and
    // structure names goes in fParam4, and the filter is an address, with 0 for none.
    EngineBlock Fill(int selector, DialKzRecord* dialog, intptr_t flag, int16_t table = 0,
                     intptr_t filter = 0) {
        EngineBlock block = Block(Ref(dialog), selector == -224 ? "aTables" : "aFields");
        block.fParam4 = flag;
        block.fTable = table;
        block.fParam2 = filter;
        return Send(selector, block);
    }

    kztest::TempFolder fFolder{"dialkz-selector-lists"};
};

TEST_F(DialKzSelectorListsTest, TableAndFieldNamesWithAndWithout911) {
    using Names = std::vector<std::string>;
    DialKzRecord* dialog = NewDialog();
    Fill(-224, dialog, 0);
    EXPECT_EQ(Elements(dialog, "aTables"), (Names{"Invoices", "Rows"}));
    Fill(-225, dialog, 0, 1);
    // The numbers jump from F2 to F4: a hidden field is left out of the list, and the names after
    // it do not move up.
    EXPECT_EQ(Elements(dialog, "aFields"), (Names{"F1", "F2", "F4", "F5"}));

    AddTitles();
    // The flag is compared with 911 exactly. 912 gives the structure's own names again although
    // titles exist.
    Fill(-224, dialog, 911);
    EXPECT_EQ(Elements(dialog, "aTables"), (Names{"Bills"}));
    Fill(-224, dialog, 912);
    EXPECT_EQ(Elements(dialog, "aTables"), (Names{"Invoices", "Rows"}));
    Fill(-225, dialog, 911, 1);
    EXPECT_EQ(Elements(dialog, "aFields"), (Names{"Reference", "Customer", "Amount"}));
    Fill(-225, dialog, 0, 1);
    EXPECT_EQ(Elements(dialog, "aFields"), (Names{"F1", "F2", "F4", "F5"}));

    // A type filter in a block of the memory manager keeps the long field only; one at any other
    // address is not read.
    Ptr filter = NewPtrClear(2);
    // The filter is a zero-terminated string of type codes. The cleared block supplies the
    // terminator after its one code. With 911 the fields keep their titles, so the long field
    // appears as "Amount".
    filter[0] = char(FieldType::kLongInteger);
    Fill(-225, dialog, 911, 1, reinterpret_cast<intptr_t>(filter));
    EXPECT_EQ(Elements(dialog, "aFields"), (Names{"Amount"}));
    const char onTheStack[] = {char(FieldType::kLongInteger), 0};
    // The same two bytes on the stack are ignored without an error, and the list comes back
    // unfiltered with three fields.
    Fill(-225, dialog, 911, 1, reinterpret_cast<intptr_t>(onTheStack));
    EXPECT_EQ(Elements(dialog, "aFields"), (Names{"Reference", "Customer", "Amount"}));
    DisposePtr(filter);
}

// What 263 answers in fError for a table number that the chosen numbering does not have. A known
// table with an unusable field number gives the second code.
constexpr int16_t kErrBadTableNumber = 4001;
constexpr int16_t kErrBadFieldNumber = 4003;

// A flat table and field list of Invoices: its table item, F1, F2 and F5, then an item whose
// table is a handle the host never handed out.
TEST_F(DialKzSelectorListsTest, TheSelectedTableAndFieldInBothNumberings) {
    DialKzRecord* dialog = NewDialog();
    // The table number the opening of a structure stores in each table's descriptor.
    SetDescriptorTableNumber(fInvoices, 1);
    HListRef list = HListInit();
    // A list item names its table by the 32-bit reference of the table's descriptor handle and its
    // field by number, with 0 for the item of the table itself.
    const int32_t invoices = int32_t(ToRef32(fInvoices));
    // A real handle that is not a table of the structure. An item built on it is well formed, so
    // its table has to be looked up among the known ones before it is read.
    Handle stray = NewHandleClear(64);
    struct Item {
        const char* text;
        int32_t field, table;
    };
    for (const Item& item :
         {Item{"Invoices", 0, invoices}, Item{"F1", 1, invoices}, Item{"F2", 2, invoices},
          Item{"F5", 5, invoices}, Item{"Stray", 1, int32_t(ToRef32(stray))}}) {
        ASSERT_NE(HListAppendItem(list, kztest::PStr(item.text), item.field, 0, item.table, nullptr,
                                  1, 0, 0, &list->firstItem, &list->lastItem),
                  nullptr);
    }
    SetLong(dialog, "hl", HListReference(list));
    AddTitles();
    // One selection by 263 followed by a reading by 238 in the same numbering. The rows run on one
    // list, so a refused selection is expected to leave the position and the reading of the row
    // before it.
    struct Row {
        intptr_t numbering;
        int16_t table, field;
        int16_t error;
        int32_t row;                  // the current row after 263
        int16_t readTable, readField; // what 238 answers then
    };
    // Rows count from 1: Invoices, F1, F2, F5, Stray. Without 911, table 1 field 2 is F2, at row
    // 3. With 911, table 2 is Bills, the title of Invoices, and its field 1 is F5, so row 4
    // becomes current and 238 turns it back into 2 and 1. Field 0 selects the table item in the
    // plain numbering and is an error under 911.
    const Row rows[] = {
        {0, 1, 2, 0, 3, 1, 2},
        {0, 1, 0, 0, 1, 1, 0}, // the table item
        {0, 1, 3, kErrBadFieldNumber, 1, 1, 0},
        {0, 4, 1, kErrBadTableNumber, 1, 1, 0},
        {0, 0, 1, kErrBadTableNumber, 1, 1, 0},
        {911, 2, 1, 0, 4, 2, 1}, // Bills' Reference is F5
        {911, 2, 2, 0, 2, 2, 2}, // Customer is F1
        {911, 2, 0, kErrBadFieldNumber, 2, 2, 2},
        {911, 2, 4, kErrBadFieldNumber, 2, 2, 2},
        {911, 9, 1, kErrBadTableNumber, 2, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.numbering << " " << row.table << " " << row.field);
        EngineBlock select = Block(Ref(dialog), "hl");
        select.fTable = row.table;
        select.fField = row.field;
        select.fParam4 = row.numbering;
        EXPECT_EQ(+Send(-263, select).fError, row.error);
        EXPECT_EQ(HListGetCurrentRow(list), row.row);
        EngineBlock read = Block(Ref(dialog), "hl");
        read.fParam4 = row.numbering;
        // The field starts with a real handle, so the null checked below is known to be the
        // selector's answer.
        read.fHandle = reinterpret_cast<PA_Handle>(stray);
        read = Send(-238, read);
        EXPECT_EQ(+read.fError, 0);
        EXPECT_EQ(+read.fTable, row.readTable);
        EXPECT_EQ(+read.fField, row.readField);
        EXPECT_EQ(+read.fHandle, nullptr);
    }
    // The stray item's table is not followed: the answer is zeros.
    list->currentRow = 5;
    EngineBlock read = Block(Ref(dialog), "hl");
    // The 7 shows that the table number is cleared for the stray item and not just left as it came
    // in.
    read.fTable = 7;
    read = Send(-238, read);
    EXPECT_EQ(+read.fTable, 0);
    EXPECT_EQ(+read.fField, 0);
    SetLong(dialog, "hl", 0);
    HListDispose(list);
    DisposeHandle(stray);
}

// The items of a list in the tree's order: each text, indented by its level.
std::vector<std::string> TreeOf(HListRef list) {
    std::vector<std::string> out;
    // The list is read by a 0-based index over all its items. The buffer holds a length byte and
    // up to 255 characters. An item with a parent gets one indent whatever its depth, which is
    // enough for tables with fields below them.
    for (int32_t i = 0; i < HListCountAllItems(list); ++i) {
        unsigned char text[256] = {0};
        int32_t reference = 0, parent = 0;
        EXPECT_TRUE(HListGetItem(list, i, text, &reference, &parent));
        HListItemInfo info;
        HListGetItemInfo(list, i, &info);
        out.push_back(std::string(info.parentIndex >= 0 ? "  " : "") + kztest::PascalText(text));
    }
    return out;
}

// The request for 235. With 1 in fParam3 the fields come in the structure's order, and with 0 they
// are sorted by name. 911 in fParam4 asks for the titles. The new list's reference is stored in
// the variable "hl".
EngineBlock ListBlock(DialKzRecord* dialog, uint8_t sortedFlag, intptr_t numbering = 0) {
    EngineBlock block = Block(Ref(dialog), "hl");
    block.fParam3 = sortedFlag;
    block.fParam4 = numbering;
    return block;
}

// The live lists of the chain.
int32_t LiveLists() {
    // Walks the whole chain of lists. Comparing two results around a call shows whether it left a
    // list behind.
    int32_t n = 0;
    for (HListRecord* list = gHListChain; list; list = list->next)
        ++n;
    return n;
}

// The structure's tables as an opening numbers them, and a process of the scheduler running.
class DialKzTableFieldListTest : public DialKzSelectorListsTest {
protected:
    void SetUp() override {
        DialKzSelectorListsTest::SetUp();
        // The tables get their numbers 1 to 3 here because the lists turn descriptors into table
        // numbers and back.
        SetDescriptorTableNumber(fInvoices, 1);
        SetDescriptorTableNumber(fHidden, 2);
        SetDescriptorTableNumber(fRows, 3);
        InstallStorageListServices();
        // A slot other than 0 makes the scheduler report a running process, and this decides
        // whether invisible tables are listed. The old slot is kept, because the scheduler
        // outlives the test.
        fSavedSlot = Scheduler().runningSlot;
        Scheduler().runningSlot = kRunningSlot;
    }
    void TearDown() override {
        Scheduler().runningSlot = fSavedSlot;
        RemoveStorageListServices();
        DialKzSelectorListsTest::TearDown();
    }
    static constexpr int16_t kRunningSlot = 3;
    int16_t fSavedSlot = 0;
};

TEST_F(DialKzTableFieldListTest, ATableFieldListSortedOrInTheStructuresOrder) {
    using Names = std::vector<std::string>;
    DialKzRecord* dialog = NewDialog();
    // With no process current the invisible table is listed too, with one it is left out; a
    // hidden field never is.
    Scheduler().runningSlot = 0;
    Send(-235, ListBlock(dialog, 1));
    EXPECT_EQ(
        TreeOf(HListFromReference(GetLong(dialog, "hl"))),
        (Names{"Invoices", "  F1", "  F2", "  F4", "  F5", "Hidden", "  F1", "Rows", "  F1"}));
    Scheduler().runningSlot = kRunningSlot;
    // The second call finds the first list in the variable and replaces it, so the address taken
    // below is that of the new list.
    Send(-235, ListBlock(dialog, 1));
    HListRef first = HListFromReference(GetLong(dialog, "hl"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TreeOf(first), (Names{"Invoices", "  F1", "  F2", "  F4", "  F5", "Rows", "  F1"}));

    // In the virtual structure's order and titles, unsorted then sorted; the list the variable
    // held is freed each time.
    AddTitles();
    // The fields of Bills come in the order of the titles: Reference, Customer, Amount. The
    // request with 0 further down gives the same fields as Amount, Customer, Reference.
    Send(-235, ListBlock(dialog, 1, 911));
    EXPECT_FALSE(HListIsValid(first));
    HListRef structureOrder = HListFromReference(GetLong(dialog, "hl"));
    ASSERT_NE(structureOrder, nullptr);
    EXPECT_EQ(TreeOf(structureOrder), (Names{"Bills", "  Reference", "  Customer", "  Amount"}));
    // Replacing a list frees one and makes one, so the number of live lists must be the same after
    // the next call.
    const int32_t lists = LiveLists();
    Send(-235, ListBlock(dialog, 0, 911));
    EXPECT_FALSE(HListIsValid(structureOrder));
    EXPECT_EQ(LiveLists(), lists);
    HListRef sorted = HListFromReference(GetLong(dialog, "hl"));
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(TreeOf(sorted), (Names{"Bills", "  Amount", "  Customer", "  Reference"}));
    SetLong(dialog, "hl", 0);
    HListDispose(sorted);
}

TEST_F(DialKzTableFieldListTest, TheItemsOfATableFieldListAndWhatTheRequestLeavesOut) {
    using Names = std::vector<std::string>;
    DialKzRecord* dialog = NewDialog();
    // Each item carries its table's descriptor and its field number, bold when indexed, and with
    // icons the field kind's.
    (*fInvoices)[FieldDescriptorOffset(2) + 48] = char(kFieldIndexed);
    // The indexed flag set on the line above belongs to field 2, and it has to be there before the
    // list is built. It accounts for the style 1 expected of F2 below, while F1 has 0.
    EngineBlock icons = ListBlock(dialog, 1);
    icons.fOneToMany = 1;
    Send(-235, icons);
    HListRef list = HListFromReference(GetLong(dialog, "hl"));
    ASSERT_NE(list, nullptr);
    struct Row {
        int32_t index;
        int32_t field;
        Handle table;
        uint8_t style;
        int32_t picture;
    };
    // The index counts from 0 through the whole tree: Invoices, F1, F2, F4, F5, Rows, so Rows is
    // at 5. Table items are bold and share one picture, while a field's picture is 1150 plus its
    // type code.
    const Row rows[] = {{0, 0, fInvoices, 1, 500},
                        {1, 1, fInvoices, 0, 1150 + int32_t(FieldType::kAlpha)},
                        {2, 2, fInvoices, 1, 1150 + int32_t(FieldType::kLongInteger)},
                        {5, 0, fRows, 1, 500}};
    for (const Row& row : rows) {
        unsigned char text[256];
        // The reference starts at -1 because 0 is a real answer here: it is the field number of a
        // table item.
        int32_t reference = -1, parent = 0;
        ASSERT_TRUE(HListGetItem(list, row.index, text, &reference, &parent)) << row.index;
        EXPECT_EQ(reference, row.field) << row.index;
        HListItemInfo info;
        ASSERT_TRUE(HListGetItemInfo(list, row.index, &info));
        EXPECT_EQ(info.style, row.style) << row.index;
        EXPECT_EQ(info.picture, row.picture) << row.index;
    }
    // A list built by 235 can be used with 263 and 238 directly. Its items carry the same table
    // reference and field number as the list put together by hand in the test of those two
    // selectors.
    EngineBlock select = Block(Ref(dialog), "hl");
    select.fTable = 1;
    select.fField = 2;
    EXPECT_EQ(+Send(-263, select).fError, 0);
    const EngineBlock read = Send(-238, Block(Ref(dialog), "hl"));
    EXPECT_EQ(+read.fTable, 1);
    EXPECT_EQ(+read.fField, 2);

    // A kinds-to-leave-out string holding the subtable's kind lists no subtable field, and a
    // table with nothing else to list gets no item; one that no live block holds is not read.
    Ptr leaveOut = NewPtrClear(2);
    // The byte is the type code plus one, unlike the filter of 225, which takes the code itself.
    // Leaving out subtables removes F4 from Invoices, and it removes Rows altogether, since its
    // one listed field is a subtable.
    leaveOut[0] = char(int(FieldType::kSubtable) + 1);
    EngineBlock noSubtables = ListBlock(dialog, 1);
    noSubtables.fParam2 = reinterpret_cast<intptr_t>(leaveOut);
    Send(-235, noSubtables);
    EXPECT_EQ(TreeOf(HListFromReference(GetLong(dialog, "hl"))),
              (Names{"Invoices", "  F1", "  F2", "  F5"}));
    const char onTheStack[] = {char(int(FieldType::kSubtable) + 1), 0};
    noSubtables.fParam2 = reinterpret_cast<intptr_t>(onTheStack);
    Send(-235, noSubtables);
    // Seven items again, Invoices with four fields and Rows with one: the string on the stack was
    // ignored and nothing was left out.
    EXPECT_EQ(TreeOf(HListFromReference(GetLong(dialog, "hl"))).size(), 7u);
    DisposePtr(leaveOut);

    // fTable 2 takes the second table the order list kept: table 2 is invisible, so Rows.
    EngineBlock second = ListBlock(dialog, 1);
    second.fTable = 2;
    Send(-235, second);
    EXPECT_EQ(TreeOf(HListFromReference(GetLong(dialog, "hl"))), (Names{"Rows", "  F1"}));
    // Two tables are kept, so there is no third. The request still gives a list, but an empty one.
    // fTable is thus a position among the listed tables and not a table number, although Rows has
    // number 3.
    second.fTable = 3;
    Send(-235, second);
    EXPECT_EQ(TreeOf(HListFromReference(GetLong(dialog, "hl"))), Names{});

    // A forged dialog gets no list, and none is left behind.
    const int32_t lists = LiveLists();
    EngineBlock forged = ListBlock(dialog, 0);
    // An address 4 bytes into the live dialog. The request is otherwise complete, so the forged
    // reference is the sole reason for it to make no list.
    forged.fParam1 = Ref(dialog) + 4;
    Send(-235, forged);
    EXPECT_EQ(LiveLists(), lists);
    HListDispose(HListFromReference(GetLong(dialog, "hl")));
    SetLong(dialog, "hl", 0);
}

} // namespace
