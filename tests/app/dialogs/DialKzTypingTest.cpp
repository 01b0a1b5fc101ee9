// Typing into a dialog as a user does: clicks on the form's objects and keys go onto the
// platform's queue in turn, and the modal step takes them through the real event path: the
// first entry area has the focus when the dialog opens, a click focuses the object clicked, the
// keys go to the focused object through its entry filter and Tab moves on in entry order. What
// was typed is the dialog's variable once the entry area is left.
#include <gtest/gtest.h>
#include <kzmac/Events.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "DialogTyping.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "textedit/VFrameTextEdit.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject_Control.h"

namespace {

using kzdialogtest::Act;
using kzdialogtest::Click;
using kzdialogtest::DialogString;
using kzdialogtest::Type;
using kzdialogtest::Typist;
using kztest::PascalText;

class DialKzTypingTest : public kztest::DialKzFixture {
protected:
    kzdialogtest::EventMessageHost fHost;
};

// The fixture dialog run to its end; what its variables then hold.
struct FixtureRun {
    std::string hit;
    bool cancelled = true;
    std::string name;
    int32_t option = -1;
};

TEST_F(DialKzTypingTest, ClicksAndKeysFillTheEntryAreaAndTheButtonsEndTheDialog) {
    const struct {
        const char* what;
        std::vector<Act> acts;
        std::string hit;
        bool cancelled;
        std::string name;
    } rows[] = {
        {"click, type, OK", {Click("vName"), Type("abc"), Click("bOK")}, "bOK", false, "abc"},
        {"type with nothing clicked", {Type("xyz"), Click("bOK")}, "bOK", false, "xyz"},
        {"typing goes on after a click elsewhere",
         {Type("ab"), Click("cOption"), Click("vName"), Type("cd"), Click("bOK")},
         "bOK",
         false,
         "abcd"},
        {"backspace edits", {Click("vName"), Type("abx\bc"), Click("bOK")}, "bOK", false, "abc"},
        {"cancel", {Click("vName"), Type("abc"), Click("bCancel")}, "bCancel", true, "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Typist typist;
        typist.Script(kztest::kDialKzFixtureForm, row.acts);
        DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal,
                                                5, false, nullptr, false);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ("vName", Typist::FocusedName(dialog)) << "the first entry area has the focus";
        FixtureRun run;
        bool ended = false;
        for (int step = 0; step < 8 && !ended; ++step) {
            unsigned char name[32];
            ended = DialKzModalDialog(dialog, name, &run.cancelled, nullptr);
            run.hit = PascalText(name);
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(row.hit, run.hit);
        EXPECT_EQ(row.cancelled, run.cancelled);
        EXPECT_EQ(row.name, DialogString(dialog, "vName"));
        DialKzCloseDialog(dialog, false);
        DialKzClearPressScript();
    }
}

// The objects that gained the focus during the steps, in turn.
std::vector<std::string> gFocused;
int32_t HearFocus(DialKzRecord*, EventRecord*, const unsigned char* object, uint8_t event,
                  uint8_t) {
    constexpr uint8_t kGainFocusEvent = 15;
    if (event == kGainFocusEvent) gFocused.push_back(PascalText(object));
    return 0;
}

// Tab moves from the entry area through the objects that take the focus from the keyboard, in
// entry order (the static text "tName" is passed over), and wraps; a click gives the focus to
// the object clicked.
TEST_F(DialKzTypingTest, TabMovesOnInEntryOrderAndAClickFocusesTheObject) {
    gFocused.clear();
    Typist typist;
    typist.Script(kztest::kDialKzFixtureForm,
                  {Type("ab\tc"), Click("vName"), Type("d\t\t\t\t\tef"), Click("bOK")});
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    unsigned char name[32];
    bool cancelled = true;
    bool ended = false;
    for (int step = 0; step < 8 && !ended; ++step)
        ended = DialKzModalDialog(dialog, name, &cancelled, HearFocus);
    EXPECT_EQ("bOK", PascalText(name));
    EXPECT_EQ(gFocused, (std::vector<std::string>{"cOption", "vName", "cOption", "bAdd", "bCancel",
                                                  "bOK", "vName", "bOK"}));
    // The text left was "abd"; Tab into the entry area selects it all, so "ef" replaces it.
    EXPECT_EQ("ef", DialogString(dialog, "vName"));
    DialKzCloseDialog(dialog, false);
}

} // namespace

namespace {

// The text view of the dialog's object of that name, or null.
VFrameTextEdit* ViewOf(DialKzRecord* dialog, const char* object) {
    saisierec* const context = dialog->formContext;
    for (FormRecordHandle r = context->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
        if (PascalText((*r)->name) != object) continue;
        auto* control =
            dynamic_cast<VFormObject_Control*>(FromRef32As<VFormObject>((*r)->runtimeObject));
        return control ? control->GetTextView() : nullptr;
    }
    return nullptr;
}

// The login forms' password areas use the password font: what the user types there shows as
// bullets and never leaves the area; the user's name shows in clear. What is typed there is
// still the password the dialog's variable holds.
TEST_F(DialKzTypingTest, TheLoginFormsShowNoPasswordInClear) {
    for (const char* form : {"PassBootNoList", "PassBootList"}) {
        SCOPED_TRACE(form);
        Typist typist;
        typist.Script(form, {Click("password"), Type("Secret"), Click("bCancel")});
        DialKzRecord* dialog =
            DialKzOpenDialog(form, nullptr, kDialKzModal, 5, false, nullptr, false);
        ASSERT_NE(nullptr, dialog);
        VFrameTextEdit* password = ViewOf(dialog, "password");
        ASSERT_NE(nullptr, password);
        EXPECT_NE(0u, password->GetOption(kTextEditPassword));
        if (VFrameTextEdit* name = ViewOf(dialog, "username")) {
            EXPECT_EQ(0u, name->GetOption(kTextEditPassword));
        }
        unsigned char hit[32];
        bool cancelled = false;
        bool ended = false;
        for (int step = 0; step < 4 && !ended; ++step)
            ended = DialKzModalDialog(dialog, hit, &cancelled, nullptr);
        EXPECT_EQ("bCancel", PascalText(hit));
        EXPECT_EQ("Secret", DialogString(dialog, "password"));
        DialKzCloseDialog(dialog, false);
    }
}

} // namespace
