// The framework dialog on a host form through the host's real callback dispatcher and the dialog
// engine: the framework speaks only requests, the engine runs the fixture form, and scripted
// presses go the whole event path.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "forms/execution/saisierec.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VDialKz.h"
#include "ui/VEngine.h"

namespace {

using kztest::kDialKzFixtureForm;

// Runs a framework dialog on the shared fixture form through the dialog engine and checks which
// hooks get called. The fixture installs the selector services and a VEngine over the extern-call
// dispatcher before a dialog is made. The modal tests queue their presses first, since DoModal
// returns only once the dialog has ended; the modeless test posts a real click and dispatches it
// itself. The dialog writes each hook call to a log as text such as "hit:bAdd:1", and the tests
// compare that log with the result of DoModal.
std::string Text(const VString& s) {
    char buffer[300];
    s.ToCString(buffer, sizeof buffer, kCharSetMac, nullptr);
    return buffer;
}

// Records what the framework calls on it. The optional flag is set by the destructor, so a test
// can see a deletion it did not make itself; the flag must outlive the dialog.
class FixtureFrameworkDialog : public VDialKz {
public:
    explicit FixtureFrameworkDialog(bool* gone = nullptr)
        : VDialKz(nullptr, kDialKzFixtureForm, true), fGone(gone) {}
    ~FixtureFrameworkDialog() override {
        if (fGone) *fGone = true;
    }
    bool Opened() override {
        VStr<255> text;
        text.FromMacCString("Ada");
        // Stored here and read back with GetString when bAdd is hit, so seenName shows that the
        // value made the round trip through the form's variable.
        SetString("vName", text);
        return true;
    }
    void ObjectHit(const VString& name, int16_t page) override {
        log.push_back("hit:" + Text(name) + ":" + std::to_string(page));
        if (Text(name) == "bAdd") {
            VStr<255> text;
            GetString("vName", text);
            seenName = Text(text);
            if (cancelValidateOnAdd) {
                CancelValidate();
                // The engine ended the record it found in the handle, as cancelled.
                auto* record = reinterpret_cast<DialKzRecord*>(GetReference());
                // Liveness is tested before formContext is read, because the record may already be
                // gone; in that case engineEnded stays false and the test fails instead of reading
                // a dead record.
                if (DialKzIsLiveRecord(record) && record->formContext)
                    engineEnded =
                        record->formContext->entryDone && record->formContext->entryCancelled;
            }
        }
    }
    bool CanAccept(const VString& name, int16_t) override {
        log.push_back("accept:" + Text(name));
        return true;
    }
    bool CanCancel(const VString& name, int16_t) override {
        log.push_back("cancel:" + Text(name));
        return true;
    }
    std::vector<std::string> log;
    std::string seenName;
    bool cancelValidateOnAdd = false;
    bool engineEnded = false;

private:
    bool* fGone;
};

class VDialKzOnEngine : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        InstallDialKzSelectorServices();
        fEngine = new VEngine(DispatchExternCall);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the engine goes first, then the callback pointer is cleared so
        // that nothing of this test is left for the next one, and the base fixture comes last.
        delete fEngine;
        EngineCallback = nullptr;
        RemoveDialKzSelectorServices();
        DialKzFixture::TearDown();
    }
    VEngine* fEngine = nullptr;
};

void Press(const char* object) {
    DialKzScriptPress(kDialKzFixtureForm, object);
}

TEST_F(VDialKzOnEngine, PressesReachObjectHitAndTheValidationAccepts) {
    Press("bAdd");
    Press("bOK");
    bool gone = false;
    auto* dialog = new FixtureFrameworkDialog(&gone);
    EXPECT_NE(dialog->GetReference(), 0);
    EXPECT_EQ(VDialKz::FindDialog(dialog->GetReference()), dialog);
    EXPECT_TRUE(dialog->DoModal(0, 0));
    EXPECT_EQ(dialog->seenName, "Ada");
    // Guards the indexing below. Only the first and last entries are fixed; what is logged between
    // them is left open.
    ASSERT_GE(dialog->log.size(), 3u);
    EXPECT_EQ(dialog->log[0], "hit:bAdd:1");
    EXPECT_EQ(dialog->log.back(), "accept:bOK");
    delete dialog;
    EXPECT_TRUE(gone);
}

TEST_F(VDialKzOnEngine, ACancelEndsWithoutAcceptance) {
    Press("bCancel");
    auto* dialog = new FixtureFrameworkDialog;
    EXPECT_FALSE(dialog->DoModal(0, 0));
    EXPECT_EQ(dialog->log.back(), "cancel:bCancel");
    delete dialog;
}

TEST_F(VDialKzOnEngine, CancelValidateMakesDoModalFalse) {
    Press("bAdd");
    auto* dialog = new FixtureFrameworkDialog;
    dialog->cancelValidateOnAdd = true;
    // bAdd is the only press queued, so the modal loop can end here only through the
    // CancelValidate call made inside ObjectHit.
    EXPECT_FALSE(dialog->DoModal(0, 0));
    EXPECT_FALSE(dialog->IsAccepted());
    EXPECT_TRUE(dialog->engineEnded);
    // The host ended the dialog it found in the handle: no further press was needed.
    EXPECT_EQ(dialog->log, (std::vector<std::string>{"hit:bAdd:1"}));
    delete dialog;
}

// A modeless dialog gets its events from the application's dispatch: a click on the accept
// button validates it, and the dialog closes and deletes itself.
TEST_F(VDialKzOnEngine, AModelessDialogClosesItselfOnValidation) {
    bool gone = false;
    auto* dialog = new FixtureFrameworkDialog(&gone);
    ASSERT_TRUE(dialog->OpenModeless(0, false));
    // Window and record are fetched while the dialog exists. After the dispatch it has deleted
    // itself, so the closing checks use only these locals and the flag.
    WindowRef window = dialog->GetWindow();
    ASSERT_NE(window, nullptr);
    auto* record = reinterpret_cast<DialKzRecord*>(dialog->GetReference());
    EXPECT_EQ(DialKzFindByWindow(window), record);
    Rect bounds{0, 0, 0, 0};
    dialog->GetVariableRect("bOK", bounds);
    ASSERT_FALSE(EmptyRect(&bounds));
    // A Point holds v before h, so the vertical middle comes first: a button from top 10 to bottom
    // 30 gives v = 20.
    Point centre{int16_t((bounds.top + bounds.bottom) / 2),
                 int16_t((bounds.left + bounds.right) / 2)};
    kzdialogtest::PostClick(window, centre);
    EventRecord event{};
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    ASSERT_EQ(event.what, mouseDown);
    int32_t result = 0;
    EXPECT_TRUE(DialKzDispatchEvent(&event, &result));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(DialKzIsLiveRecord(record));
}

} // namespace
