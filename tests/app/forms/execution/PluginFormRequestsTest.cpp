// The plug-in callback's form requests through the dispatcher, on the running process's form
// window: an object made current by its name or its variable's, the named and the field objects
// invalidated, and the printing port; a window that shows no form takes none of them.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "TextObjectsTestSupport.h"
#include "TextViewTestWorld.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

void HostCallback(int32_t, EngineBlock*) {}

class PluginFormRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fWorld.Start(HostCallback));
        ASSERT_TRUE(InitWindowTable());
        const Rect w{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &w, &fWindow), noErr);
        ShowWindow(fWindow);
        InstallFormObjectContexts();
        ASSERT_NO_FATAL_FAILURE(formcontexts::AttachTwoTextObjects(
            fForm, fObjects, fRecords,
            [this](FormRecordHandle r) { return new VFormObject_Control(&fForm, r, 1); }));
        kztest::SetPascal((*fRecords[0])->name, "oa");
        kztest::SetPascal((*fRecords[1])->name, "ob");
        ASSERT_TRUE(FormContextSetFocusObject(&fForm, fObjects[0], 1));
        RegisterWindow(fWindow, 0, 0, nullptr, 0);
        SetWindowAttachedObject(static_cast<VFormContext*>(&fForm), fWindow);
        fForm.SetWindow(new VFormWindow(fWindow));
        fSavedFormWindow = gCurrentFormWindow;
        gCurrentFormWindow = fWindow;
    }
    void TearDown() override {
        gCurrentFormWindow = fSavedFormWindow;
        fForm.SetWindow(nullptr);
        SetWindowAttachedObject(nullptr, fWindow);
        fForm.focusObject = nullptr;
        for (VFormObject_Control* object : fObjects)
            object->DetachFromPage(false);
        RemoveFormObjectContexts();
        DisposeSharedTextEngines();
        DisposePendingUpdates();
        if (fWindow) DisposeWindow(fWindow);
        DisposeWindowTable();
        fWorld.Stop();
    }
    // Whether the request left the window with an update to make.
    bool Invalidates(int32_t selector, const std::string& name, int16_t table, int16_t field) {
        DisposePendingUpdates();
        EngineBlock block{};
        kztest::SetPascal(block.fName, name);
        block.fTable = table;
        block.fField = field;
        DispatchExternCall(-selector, &block);
        EXPECT_EQ(block.fError, 0);
        return HasPendingUpdate(fWindow);
    }

    formobjects::TextViewWorld fWorld;
    WindowRef fWindow = nullptr;
    WindowRef fSavedFormWindow = nullptr;
    formcontexts::TextObjectForm fForm;
    std::vector<VFormObject_Control*> fObjects;
    std::vector<FormRecordHandle> fRecords;
};

TEST_F(PluginFormRequestsTest, TheNamedObjectBecomesCurrent) {
    struct Row {
        const char* name;
        int32_t byVariable;
        int focused; // the object that has the focus after the pending target is carried out
    };
    for (const Row& row : {Row{"ob", 0, 1}, Row{"a", 1, 0}, Row{"b", 1, 1}, Row{"oa", 0, 0}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.name);
        block.fParam1 = row.byVariable;
        DispatchExternCall(-306, &block);
        EXPECT_EQ(block.fError, 0) << row.name;
        ApplyPendingFocus(&fForm);
        EXPECT_EQ(fForm.focusObject, fRecords[row.focused]) << row.name;
    }
}

TEST_F(PluginFormRequestsTest, TheNamedObjectsAreInvalidated) {
    struct Row {
        int32_t selector;
        const char* name;
        bool invalidated;
    };
    // The objects are active objects: no field object answers a field.
    for (const Row& row : {Row{511, "oa", true}, Row{511, "ob", true}, Row{511, "oc", false},
                           Row{511, "", false}, Row{512, "", false}}) {
        EXPECT_EQ(Invalidates(row.selector, row.name, 1, 1), row.invalidated)
            << row.selector << " " << row.name;
    }
}

TEST_F(PluginFormRequestsTest, AWindowWithoutAFormTakesNoRequest) {
    SetWindowAttachedObject(nullptr, fWindow);
    EXPECT_FALSE(Invalidates(511, "oa", 0, 0));
    EngineBlock block{};
    kztest::SetPascal(block.fName, "ob");
    DispatchExternCall(-306, &block);
    ApplyPendingFocus(&fForm);
    EXPECT_EQ(fForm.focusObject, fRecords[0]);
    SetWindowAttachedObject(static_cast<VFormContext*>(&fForm), fWindow);
    // Nor does a process whose form window is gone.
    gCurrentFormWindow = nullptr;
    EXPECT_FALSE(Invalidates(511, "oa", 0, 0));
    EngineBlock printing{};
    printing.fParam1 = 5;
    DispatchExternCall(-550, &printing);
    EXPECT_EQ(static_cast<intptr_t>(printing.fParam1), 0);
}

void SetTextVariable(const char* name, const std::string& text) {
    ValueCell cell{};
    cell.fType = ValueKind::kText;
    Handle h = NewHandle(static_cast<Size>(text.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, text.data(), text.size());
    cell.uValue.fText.fHandle = h;
    cell.uValue.fText.fSize = static_cast<int16_t>(text.size());
    SetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &cell);
}

EngineBlock Request(int32_t selector, intptr_t param1 = 0) {
    EngineBlock block{};
    block.fParam1 = param1;
    DispatchExternCall(-selector, &block);
    return block;
}

// A plug-in asks the running form to redraw its variables (65), or one process or every process
// to bring them up to date (135): the top form's next idle pass serves the request once, reading
// the variables again for an update, and clears it.
TEST_F(PluginFormRequestsTest, TheIdlePassRedrawsAndUpdatesTheVariablesObjectsOnRequest) {
    taskuser process;
    process.processVariables = new VKzVariables;
    taskuser* const savedProcess = gCurrentProcessRecord;
    gCurrentProcessRecord = &process;
    VFormContext* const savedBase = gBaseFormContext;
    gBaseFormContext = &fForm;
    fForm.timerInterval = 0;
    IdlePass(&fForm);

    // A redraw: the variables' objects are invalidated, their values not read again. The
    // object "b" has no focus, so nothing is being typed into it.
    SetTextVariable("b", "fresh");
    const std::string before = formobjects::ViewText(*fObjects[1]);
    ASSERT_NE(before, "fresh");
    Request(65);
    EXPECT_EQ(process.variablesRedrawRequested, 1);
    DisposePendingUpdates();
    IdlePass(&fForm);
    EXPECT_EQ(process.variablesRedrawRequested, 0);
    EXPECT_TRUE(HasPendingUpdate(fWindow));
    EXPECT_EQ(formobjects::ViewText(*fObjects[1]), before);
    // Served once: the next pass invalidates nothing.
    DisposePendingUpdates();
    IdlePass(&fForm);
    EXPECT_FALSE(HasPendingUpdate(fWindow));

    // No request without a form window, nor with a whole redraw pending.
    gCurrentFormWindow = nullptr;
    Request(65);
    EXPECT_EQ(process.variablesRedrawRequested, 0);
    gCurrentFormWindow = fWindow;
    process.redrawRequested = 1;
    Request(65);
    EXPECT_EQ(process.variablesRedrawRequested, 0);
    process.redrawRequested = 0;

    // Numbers that name no process ask nothing.
    for (intptr_t forged : {intptr_t{0}, intptr_t{-2}, intptr_t{30000}}) {
        Request(135, forged);
        EXPECT_EQ(process.variablesUpdateRequested, 0) << forged;
        EXPECT_EQ(gUpdateEveryProcessVariables, 0) << forged;
    }

    // Every process: the marker reaches each live process's own flag, once, and the objects
    // are refreshed.
    Request(135, -1);
    EXPECT_EQ(gUpdateEveryProcessVariables, kUpdateEveryProcess);
    DisposePendingUpdates();
    IdlePass(&fForm);
    EXPECT_EQ(gUpdateEveryProcessVariables, 0);
    EXPECT_EQ(process.variablesUpdateRequested, 0);
    EXPECT_TRUE(HasPendingUpdate(fWindow));
    DisposePendingUpdates();
    IdlePass(&fForm);
    EXPECT_FALSE(HasPendingUpdate(fWindow));

    gBaseFormContext = savedBase;
    gCurrentProcessRecord = savedProcess;
    process.processVariables->Release();
    process.processVariables = nullptr;
}

} // namespace
