// The page's objects through the opening and the closing of a record form: the opening attaches
// them (text views, the theme default button's control) and gives the initial focus; the
// closing detaches them; a context deleted without closing still frees what they made; memory
// that runs short while the form opens is reported as such.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogRecorder.h"
#include "FailEachStep.h"
#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormOpening.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/VariableTables.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageServices.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VTextEngine.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ValueCell.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace kztest {
namespace {

// Two text variables and the theme's default button.
const char* const kObjectsForm =
    "form formObjectName=\"Entry\" look=5\n"
    "page\n"
    "page\n"
    "variable bounds=28,84,48,190 name=\"vName\" variableName=\"vName\" fontSize=12\n"
    "variable bounds=56,84,76,190 name=\"vCity\" variableName=\"vCity\" fontSize=12\n"
    "variable bounds=260,310,280,390 name=\"bOK\" variableName=\"bOK\" fontSize=12 "
    "displayKind=28 displayOption=2 themeLook=5 formatText=\"OK\"\n";

// Keeps every alert: the shell's message alerts and the engine's error alerts.
class Alerts final : public kztest::DialogRecorder, public IStorageAlertServices {
public:
    void ErrorAlertOS(int16_t context, OSErr err) override {
        shown.push_back("os " + std::to_string(context) + " " + std::to_string(err));
    }
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t, int32_t) override {
        shown.push_back("database " + std::to_string(context) + " " + std::to_string(err));
    }
};

// A page change pending at the opening keeps the initial focus out of the fail-each-step runs:
// with a focused text view, one run keeps two blocks the next one gives back (the runs
// alternate, nothing grows), which the step counts cannot tell from a leak. The focus has its
// own tests.
constexpr int16_t kKeepFocusOut = 2;

class FormOpeningObjectsTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kObjectsForm; }

    void SetUp() override {
        fPage.Start();
        FormEventFixture::SetUp();
        // The context's form window on the test's window, as opening a form window makes it.
        if (fContext) fContext->SetWindow(new VFormWindow(fWindow));
        ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
        SetShellDialogs(&fAlerts);
        SetStorageAlertServices(&fAlerts);
        SetTextVariable("vName", "Ada");
        SetTextVariable("vCity", "Oslo");
        // The alert texts the string cache keeps once read are read before any count.
        for (auto [list, item] : {std::pair{91, 14}, {160, 1}, {56, 5}, {56, 6}})
            (void)kztest::IndexedString(int16_t(list), int16_t(item));
    }
    void TearDown() override {
        SetStorageAlertServices(nullptr);
        SetShellDialogs(nullptr);
        FormEventFixture::TearDown();
        DisposeWindowTable();
        fPage.Stop();
    }

    // The control object of the page named name.
    VFormObject_Control* Named(saisierec* context, const char* name) {
        for (FormRecordHandle r = context->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
            const uint8_t* own = (*r)->name;
            if (own[0] == std::strlen(name) && std::memcmp(own + 1, name, own[0]) == 0)
                return dynamic_cast<VFormObject_Control*>(
                    FromRef32As<VFormObject>((*r)->runtimeObject));
        }
        return nullptr;
    }

    WindowRef DefaultButtonWindow() {
        ControlRef button = nullptr;
        GetWindowDefaultButton(fWindow, &button);
        return button ? GetControlOwner(button) : nullptr;
    }

    Alerts fAlerts;
    FormPageServices fPage;
};

TEST_F(FormOpeningObjectsTest, TheOpeningAttachesThePageAndTheClosingDetachesIt) {
    Open();
    VFormObject_Control* name = Named(fContext, "vName");
    VFormObject_Control* city = Named(fContext, "vCity");
    VFormObject_Control* ok = Named(fContext, "bOK");
    ASSERT_NE(nullptr, name);
    ASSERT_NE(nullptr, city);
    ASSERT_NE(nullptr, ok);
    EXPECT_NE(nullptr, name->GetTextView());
    EXPECT_NE(nullptr, city->GetTextView());
    EXPECT_EQ(fWindow, DefaultButtonWindow());
    EXPECT_NE(0u, RecordAs<ActiveObjectRecord>(ok->GetRecord())->controlRef);

    Send(FormMessage::CloseForm);
    EXPECT_EQ(nullptr, name->GetTextView());
    EXPECT_EQ(nullptr, city->GetTextView());
    EXPECT_EQ(nullptr, DefaultButtonWindow());
    EXPECT_EQ(0u, RecordAs<ActiveObjectRecord>(ok->GetRecord())->controlRef);
}

// The first object in entry order that has a view gets the focus; a pending focus request
// naming another object wins and is used up.
TEST_F(FormOpeningObjectsTest, TheInitialFocusGoesToTheFirstObjectWithAView) {
    Open();
    EXPECT_EQ(Named(fContext, "vName")->GetRecord(), fContext->focusObject);
    Send(FormMessage::CloseForm);
}

TEST_F(FormOpeningObjectsTest, APendingFocusRequestChoosesTheInitialFocus) {
    auto* request = new VFormObjectRef(nullptr, PStr("vCity"));
    FormContextSetObjectRef(fContext, request);
    request->Release();
    Open();
    EXPECT_EQ(Named(fContext, "vCity")->GetRecord(), fContext->focusObject);
    EXPECT_EQ(nullptr, fContext->pendingFocusRef);
    Send(FormMessage::CloseForm);
}

// A page change pending at the opening leaves the focus to the page change.
TEST_F(FormOpeningObjectsTest, APendingPageChangeLeavesTheFocusAlone) {
    fContext->pendingPage = 2;
    Open();
    EXPECT_EQ(nullptr, fContext->focusObject);
    fContext->pendingPage = kNoPendingPage;
    Send(FormMessage::CloseForm);
}

// A context deleted without its close still frees the views and controls of its objects.
TEST_F(FormOpeningObjectsTest, AContextDeletedWithoutClosingLeavesNoBlock) {
    FailEachStepSpec spec;
    spec.operation = [&] {
        auto* context = new TestRecordForm(fDescriptor);
        if (!context) return false;
        context->window = fWindow;
        context->formNumber = 1;
        context->pendingPage = kKeepFocusOut;
        EventRecord e = MakeEvent(FormMessage::OpenForm);
        HandleFormWindowEvent(context, &e);
        const bool opened = context->live && context->GetPageObjects();
        delete context;
        return opened;
    };
    EXPECT_GT(FailEachStep(spec), 0);
}

// Every opening that an allocation failure stopped shows the memory alert, never the
// damaged-form one; the close runs cleanly and leaves no block.
TEST_F(FormOpeningObjectsTest, MemoryRunningShortIsReportedAsMemory) {
    const std::string damaged = kztest::IndexedString(91, 14);
    const std::string memory =
        "os " + std::to_string(kAlertContextAllocation) + " " + std::to_string(memFullErr);
    int memoryAlerts = 0;
    FailEachStepSpec spec;
    spec.prepare = [&] { fAlerts.shown.clear(); };
    spec.operation = [&] {
        auto* context = new TestRecordForm(fDescriptor);
        if (!context) return false;
        context->window = fWindow;
        context->formNumber = 1;
        context->pendingPage = kKeepFocusOut;
        EventRecord e = MakeEvent(FormMessage::OpenForm);
        HandleFormWindowEvent(context, &e);
        const bool opened = context->live && context->GetPageObjects();
        EventRecord close = MakeEvent(FormMessage::CloseForm);
        HandleFormWindowEvent(context, &close);
        delete context;
        return opened;
    };
    spec.verify = [&](const StepRun& run) {
        for (const std::string& alert : fAlerts.shown) {
            EXPECT_NE(damaged, alert) << "step " << run.failingStep;
            if (alert == memory) ++memoryAlerts;
        }
    };
    kzplat::FailStep(kzplat::StepKind::Allocation, 4);
    spec.operation();
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_GT(FailEachStep(spec), 0);
    EXPECT_GT(memoryAlerts, 0);
}

// A record loaded into the open form: the entry starts again (its end marks, the drop marks and
// the saved value cleared, the table's entry mark set) and the focus goes back to the first
// object in entry order, unless a page change is pending.
TEST_F(FormOpeningObjectsTest, LoadingARecordStartsTheEntryAgain) {
    Open();
    ASSERT_TRUE(FormContextSetFocusObject(fContext, Named(fContext, "vCity"), kFocusByUser));
    fContext->entryDone = 1;
    fContext->entryCancelled = 1;
    fContext->dropPending = 1;
    fContext->detailFromList = 1;
    fContext->buttonStatesDirty = 1;
    fContext->menuStatesDirty = 0;
    SetTableInEntry(fContext->tableNumber, false);
    Send(FormMessage::LoadRecord);
    EXPECT_EQ(0, fContext->entryDone);
    EXPECT_EQ(0, fContext->entryCancelled);
    EXPECT_EQ(0, fContext->dropPending);
    EXPECT_EQ(0, fContext->detailFromList);
    EXPECT_EQ(0, fContext->hasSavedValue);
    EXPECT_EQ(1, fContext->menuStatesDirty);
    EXPECT_EQ(0, fContext->buttonStatesDirty);
    EXPECT_TRUE(IsTableInEntry(fContext->tableNumber));
    EXPECT_EQ(0, fContext->tableWasInEntry);
    EXPECT_EQ(Named(fContext, "vName")->GetRecord(), fContext->focusObject);
    WindowRecord record{};
    ASSERT_TRUE(GetWindowRecordCopy(fWindow, &record));
    EXPECT_EQ(0, record.updateHold);

    ASSERT_TRUE(FormContextSetFocusObject(fContext, Named(fContext, "vCity"), kFocusByUser));
    fContext->pendingPage = 2;
    Send(FormMessage::LoadRecord);
    EXPECT_EQ(Named(fContext, "vCity")->GetRecord(), fContext->focusObject);
    fContext->pendingPage = kNoPendingPage;
    Send(FormMessage::CloseForm);
}

// The text scroll ranges after a load: a text variable's bar goes to 0 with the maximum its
// text's lines leave (a text counts as one line for now, an empty one as none; the 20-pixel
// object shows one line of its 12-point font); a variable that does not exist gets 0; a button
// keeps its control as it was.
struct ScrollRangeCase {
    const char* name;
    const char* object;
    const char* text; // null: the variable does not exist
    int32_t maximum;
    int32_t value;
};

class ScrollRangeTest : public FormOpeningObjectsTest,
                        public ::testing::WithParamInterface<ScrollRangeCase> {};

TEST_P(ScrollRangeTest, FollowTheText) {
    const ScrollRangeCase& c = GetParam();
    Open();
    VFormObject_Control* object = Named(fContext, c.object);
    ASSERT_NE(nullptr, object);
    auto* record = RecordAs<ActiveObjectRecord>(object->GetRecord());
    // The text variables get a scroll bar of their own; the button has its push button.
    const bool own = record->controlRef == 0;
    const Rect barRect{28, 190, 48, 206};
    ControlRef bar = own ? NewControl(fWindow, &barRect, nullptr, true, 3, 0, 9, 386, 0)
                         : object->GetRecordControl();
    ASSERT_NE(nullptr, bar);
    SetControl32BitMaximum(bar, 9);
    SetControl32BitValue(bar, 3);
    record->controlRef = ToRef32(bar);
    if (c.text) {
        SetTextVariable("vName", c.text);
    } else {
        record->variableName[0] = 5;
        std::memcpy(record->variableName + 1, "vNone", 5);
    }
    FormHandlerState state{fContext, nullptr};
    ResetTextScrollRanges(state);
    EXPECT_EQ(c.maximum, GetControl32BitMaximum(bar));
    EXPECT_EQ(c.value, GetControl32BitValue(bar));
    if (own) {
        record->controlRef = 0;
        DisposeControl(bar);
    }
    Send(FormMessage::CloseForm);
}

INSTANTIATE_TEST_SUITE_P(Objects, ScrollRangeTest,
                         ::testing::Values(ScrollRangeCase{"AText", "vName", "Ada", 1, 0},
                                           ScrollRangeCase{"AnEmptyText", "vName", "", 0, 0},
                                           ScrollRangeCase{"NoVariable", "vName", nullptr, 0, 0},
                                           ScrollRangeCase{"AButton", "bOK", "Ada", 9, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's modal state after the update: only a window of the modal kind that does not
// hold the modal focus is marked, active when an object can take the focus or is a default
// button.
struct ModalStateCase {
    const char* name;
    bool modalKind;
    bool holdsModalFocus;
    bool fieldsFocusable;
    bool defaultButton;
    bool active;
};

class ModalStateTest : public FormOpeningObjectsTest,
                       public ::testing::WithParamInterface<ModalStateCase> {};

TEST_P(ModalStateTest, MarksTheWindow) {
    const ModalStateCase& c = GetParam();
    Open();
    for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
        auto* a = RecordAs<ActiveObjectRecord>(r);
        if (a->displayKind == 28) {
            if (!c.defaultButton) a->displayKind = 2;
            a->focusable = 0;
            a->keyboardFocusable = 0;
        } else if (!c.fieldsFocusable) {
            a->focusable = 0;
            a->keyboardFocusable = 0;
        }
    }
    WindowRecord* entry = nullptr;
    FindWindowRecord(fWindow, &entry, true);
    ASSERT_NE(nullptr, entry);
    const int32_t kind = entry->windowType;
    entry->windowType = c.modalKind ? kLayerModal : kLayerDocument;
    if (c.holdsModalFocus) SetModalFocusWindow(fWindow);
    SetWindowModalState(fWindow, false);
    UpdateWindowModalState(fContext);
    EXPECT_EQ(c.active, GetWindowModalState(fWindow));
    SetModalFocusWindow(nullptr);
    FindWindowRecord(fWindow, &entry, true);
    entry->windowType = kind;
    Send(FormMessage::CloseForm);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ModalStateTest,
    ::testing::Values(ModalStateCase{"AModalWindowWithFields", true, false, true, true, true},
                      ModalStateCase{"OnlyADefaultButton", true, false, false, true, true},
                      ModalStateCase{"NothingToEnter", true, false, false, false, false},
                      ModalStateCase{"ADocumentWindow", false, false, true, true, false},
                      ModalStateCase{"TheModalFocusWindow", true, true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kztest
