// The framework dialog on a host form through the host's real callback dispatcher and the dialog
// engine: the framework speaks only requests, the engine runs the fixture form, and scripted
// presses go the whole event path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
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

std::string Text(const VString& s) {
    char buffer[300];
    s.ToCString(buffer, sizeof buffer, kCharSetMac, nullptr);
    return buffer;
}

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
    EXPECT_FALSE(dialog->DoModal(0, 0));
    EXPECT_FALSE(dialog->IsAccepted());
    EXPECT_TRUE(dialog->engineEnded);
    // The host ended the dialog it found in the handle: no further press was needed.
    EXPECT_EQ(dialog->log, (std::vector<std::string>{"hit:bAdd:1"}));
    delete dialog;
}

} // namespace
