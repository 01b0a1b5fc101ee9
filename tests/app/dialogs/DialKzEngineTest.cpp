// The dialog engine's records and variable switching: a record's own or shared variables, the
// switch to a dialog's variables and back (nested saves switch once), suspend and resume, the
// focus moves between form contexts, and references that are not live records doing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DialogsTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "dialogs/DialKzEngine.h"
#include "forms/execution/saisierec.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginAreaCalls.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

// A process record of the test's own as the running one, with a variables table of its own.
class DialKzEngineTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fProcess = new taskuser;
        fKeptProcess = kzdialogtest::RunOwnProcess(*fProcess);
    }
    void TearDown() override {
        kzdialogtest::EndOwnProcess(*fProcess, fKeptProcess);
        delete fProcess;
        ShellTest::TearDown();
    }
    static void SetLong(const char* name, int32_t value) {
        ValueCell cell{};
        LongToValue(cell, value);
        SetVariableValueByName(1, kztest::PStr(name), &cell);
    }
    // The long the running process's variable holds; -1 when it has none.
    static int32_t GetLong(const char* name) {
        ValueCell cell{};
        if (!GetVariableValueByName(1, kztest::PStr(name), &cell)) return -1;
        const int32_t value = ValueToLong(cell);
        DisposeValue(cell);
        return value;
    }
    std::string Modes() const {
        return std::to_string(fProcess->dialogFlags2[0]) +
               std::to_string(fProcess->dialogFlags2[1]) +
               std::to_string(fProcess->dialogFlags2[2]);
    }
    taskuser* fProcess = nullptr;
    taskuser* fKeptProcess = nullptr;
};

TEST_F(DialKzEngineTest, ANewDialogIsClosedWithOwnOrSharedVariables) {
    DialKzRecord* own = DialKzNewDialog(true);
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(DialKzIsLiveRecord(own));
    EXPECT_EQ(1, own->closed);
    EXPECT_EQ(1, own->useOwnMenuBar);
    EXPECT_EQ(0, own->menuBarInstalled);
    EXPECT_EQ(nullptr, own->saveChain);
    ASSERT_NE(nullptr, own->formContext);
    EXPECT_EQ(own, own->formContext->GetDialogRecord());
    EXPECT_EQ(1, own->formContext->startPage);
    EXPECT_NE(fProcess->processVariables, own->variables);

    // A shared-variables record reads and writes the process's own variables.
    DialKzRecord* shared = DialKzNewDialog(false);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(fProcess->processVariables, shared->variables);
    SetLong("vOuter", 7);
    DialKzSaveRecord save;
    DialKzSaveVariables(shared, &save);
    EXPECT_EQ(7, GetLong("vOuter"));
    SetLong("vShared", 3);
    DialKzRestoreVariables(shared, &save);
    EXPECT_EQ(3, GetLong("vShared"));

    DialKzCloseDialog(own, false);
    DialKzCloseDialog(shared, false);
    EXPECT_FALSE(DialKzIsLiveRecord(own));
    EXPECT_FALSE(DialKzIsLiveRecord(shared));
    // The shared table is still the process's.
    EXPECT_EQ(3, GetLong("vShared"));
}

TEST_F(DialKzEngineTest, SavingSwitchesToTheDialogsVariablesAndRestoringPutsThemBack) {
    SetLong("v", 1);
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(nullptr, dialog);
    VKzVariables* const processTable = fProcess->processVariables;
    void* const compiled = reinterpret_cast<void*>(uintptr_t(0x1234));
    gCompiledVariableBlock = compiled;

    DialKzSaveRecord outer;
    DialKzSaveVariables(dialog, &outer);
    EXPECT_EQ(1, outer.switched);
    EXPECT_EQ(dialog->variables, fProcess->processVariables);
    EXPECT_EQ(nullptr, gCompiledVariableBlock);
    EXPECT_EQ("110", Modes());
    EXPECT_EQ(1, fProcess->applicationResourcesMode);
    EXPECT_TRUE(DialKzUsingDialogVariables());
    EXPECT_EQ(-1, GetLong("v"));
    SetLong("v", 2);

    // The inner save of the same dialog switches nothing; its restore changes only the chain.
    DialKzSaveRecord inner;
    DialKzSaveVariables(dialog, &inner);
    EXPECT_EQ(0, inner.switched);
    EXPECT_EQ(&inner, dialog->saveChain);
    EXPECT_EQ(&outer, inner.next);
    DialKzRestoreVariables(dialog, &inner);
    EXPECT_EQ(&outer, dialog->saveChain);
    EXPECT_EQ(dialog->variables, fProcess->processVariables);
    EXPECT_EQ("110", Modes());
    EXPECT_EQ(2, GetLong("v"));

    DialKzRestoreVariables(dialog, &outer);
    EXPECT_EQ(nullptr, dialog->saveChain);
    EXPECT_EQ(processTable, fProcess->processVariables);
    EXPECT_EQ(compiled, gCompiledVariableBlock);
    EXPECT_EQ("000", Modes());
    EXPECT_EQ(0, fProcess->applicationResourcesMode);
    EXPECT_FALSE(DialKzUsingDialogVariables());
    EXPECT_EQ(1, GetLong("v"));
    gCompiledVariableBlock = nullptr;
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzEngineTest, SuspendPutsTheOuterVariablesBackAndResumeUndoesIt) {
    SetLong("v", 1);
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(nullptr, dialog);
    DialKzSaveRecord save;
    DialKzSaveVariables(dialog, &save);
    SetLong("v", 2);

    DialKzSaveRecord suspended;
    DialKzSuspendVariables(dialog, &suspended);
    EXPECT_EQ("000", Modes());
    EXPECT_FALSE(DialKzUsingDialogVariables());
    EXPECT_EQ(1, GetLong("v"));
    DialKzResumeVariables(dialog, &suspended);
    EXPECT_EQ("110", Modes());
    EXPECT_EQ(2, GetLong("v"));

    // A suspend outside dialog mode changes nothing.
    DialKzRestoreVariables(dialog, &save);
    DialKzSaveRecord idle;
    DialKzSuspendVariables(dialog, &idle);
    EXPECT_EQ(0, idle.switched);
    EXPECT_EQ(1, GetLong("v"));
    DialKzResumeVariables(dialog, &idle);
    EXPECT_EQ(1, GetLong("v"));
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzEngineTest, AFocusMoveSwitchesToTheTargetsDialogOrSuspendsTheSources) {
    SetLong("v", 1);
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(nullptr, dialog);
    saisierec plain(nullptr, Handle(nullptr));
    const struct {
        const char* what;
        VFormContext* source;
        VFormContext* target;
        const char* modesDuring;
        int32_t valueDuring;
    } rows[] = {
        {"into the dialog", &plain, dialog->formContext, "110", -1},
        {"out of the dialog (outside dialog mode)", dialog->formContext, &plain, "000", 1},
        {"between plain forms", &plain, &plain, "000", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DialKzSaveRecord save;
        DialKzSwitchContextVariables(row.source, row.target, &save);
        EXPECT_EQ(row.modesDuring, Modes());
        EXPECT_EQ(row.valueDuring, GetLong("v"));
        DialKzRestoreContextVariables(row.source, row.target, &save);
        EXPECT_EQ("000", Modes());
        EXPECT_EQ(1, GetLong("v"));
    }
    // Out of the dialog while its variables are in use: suspended, then resumed.
    DialKzSaveRecord in;
    DialKzSaveVariables(dialog, &in);
    DialKzSaveRecord out;
    DialKzSwitchContextVariables(dialog->formContext, &plain, &out);
    EXPECT_EQ("000", Modes());
    EXPECT_EQ(1, GetLong("v"));
    DialKzRestoreContextVariables(dialog->formContext, &plain, &out);
    EXPECT_EQ("110", Modes());
    DialKzRestoreVariables(dialog, &in);
    DialKzCloseDialog(dialog, false);
}

// Forged and freed references: every operation does nothing and answers its nothing.
TEST_F(DialKzEngineTest, ReferencesThatAreNoLiveRecordDoNothing) {
    DialKzRecord* freed = DialKzNewDialog(true);
    ASSERT_NE(nullptr, freed);
    DialKzCloseDialog(freed, false);
    alignas(8) static uint8_t forgedBytes[sizeof(DialKzRecord)] = {};
    std::memset(forgedBytes, 0xA5, sizeof forgedBytes);
    auto* forged = reinterpret_cast<DialKzRecord*>(forgedBytes);
    VKzVariables* const table = fProcess->processVariables;
    for (DialKzRecord* bad : {freed, forged, static_cast<DialKzRecord*>(nullptr)}) {
        EXPECT_FALSE(DialKzIsLiveRecord(bad));
        DialKzSaveRecord save;
        DialKzSaveVariables(bad, &save);
        DialKzRestoreVariables(bad, &save);
        EXPECT_EQ(table, fProcess->processVariables);
        EXPECT_EQ("000", Modes());
        unsigned char name[32] = {0};
        bool cancelled = true;
        EXPECT_FALSE(DialKzModalDialog(bad, name, &cancelled, nullptr));
        EventRecord event{};
        bool hit = true;
        EXPECT_FALSE(DialKzHandleEvent(bad, &event, name, &hit, nullptr));
        EXPECT_FALSE(hit);
        DialKzCancelValidate(bad, true);
        DialKzSetUserData(bad, 5);
        EXPECT_EQ(0u, DialKzGetUserData(bad));
        DialKzSetEventCallback(bad, nullptr);
        EXPECT_EQ(nullptr, DialKzWindowOf(bad));
        DialKzWindowResized(bad);
        DialKzCloseForm(bad);
        DialKzCloseWindow(bad);
        DialKzCloseDialog(bad, false);
        EXPECT_EQ(nullptr, DialKzOpenDialog("areyousur", nullptr, 1, 0, false, bad, false));
    }
    // Forged save records are not freed either.
    DialKzSaveRecord stack;
    EXPECT_FALSE(DialKzIsLiveSaveRecord(&stack));
    DialKzDisposeSaveRecord(&stack);
    DialKzSaveRecord* made = DialKzNewSaveRecord();
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(DialKzIsLiveSaveRecord(made));
    DialKzDisposeSaveRecord(made);
    EXPECT_FALSE(DialKzIsLiveSaveRecord(made));
}

TEST_F(DialKzEngineTest, UserDataAndCancelValidate) {
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(nullptr, dialog);
    DialKzSetUserData(dialog, 0xCAFE);
    EXPECT_EQ(0xCAFEu, DialKzGetUserData(dialog));
    for (const bool cancelled : {false, true}) {
        DialKzCancelValidate(dialog, cancelled);
        EXPECT_EQ(1, dialog->formContext->entryDone);
        EXPECT_EQ(cancelled ? 1 : 0, dialog->formContext->entryCancelled);
        unsigned char name[32];
        DialKzGetHitName(dialog, name);
        EXPECT_EQ("+", kztest::PascalText(name));
    }
    DialKzCloseDialog(dialog, false);
}

void NoAreaHandler(int32_t*, const uint8_t*, const PA_Rect*, PA_Event*) {}

TEST_F(DialKzEngineTest, ClosingADialogEndsItsAreaHandlerRegistrations) {
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(nullptr, dialog);
    const unsigned char area[] = "\x05vArea";
    const int32_t id = RegisterAreaHandler(dialog, area, NoAreaHandler);
    ASSERT_NE(0, id);
    EXPECT_EQ(&NoAreaHandler, FindAreaHandler(id, dialog, area));
    DialKzCloseDialog(dialog, false);
    // Only the address is compared: the record is gone.
    EXPECT_EQ(nullptr, FindAreaHandler(id, dialog, area));
}

} // namespace
