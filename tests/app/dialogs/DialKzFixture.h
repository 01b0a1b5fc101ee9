// The fixture of the dialog engine's tests, for every test that runs dialogs on forms: the
// application's resources in the resource chain, with a file of the tests' own above them that
// holds the fixture form "DialFixture" (DialKzFixture.form: a text variable "vName", a check
// box "cOption", a button "bAdd" without an action, "bCancel" with action 1 and "bOK" with
// action 2 on every page, and a second page); the form objects and their looks; a process
// record of the test's own as the running one; the engine installed. Texts draw with box
// glyphs.
//
// Presses scripted with DialKzScriptPress are posted on the platform's queue, so the mouse and
// the button follow them. A modal dialog that waits with nothing scripted fails the test, with
// its form's name and its variables, and ends cancelled.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "FormPageTestSupport.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"

class taskuser;

namespace kztest {

constexpr const char* kDialKzFixtureForm = "DialFixture";
constexpr int16_t kDialKzFixtureFormId = 30001;

class DialKzFixture : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The running process's variable as a long (-1 when missing) and as text ("" when missing).
    static int32_t ProcessLong(const char* name);
    static std::string ProcessText(const char* name);
    static void SetProcessLong(const char* name, int32_t value);

public:
    // ProcessLong for code outside the fixture (call-backs).
    static int32_t ProcessLongForTest(const char* name) { return ProcessLong(name); }

protected:
    FormPageServices fPage;
    TempFolder fFolder{"dialkz"};
    std::unique_ptr<ApplicationResourcesInChain> fResources;
    short fFixtureFile = -1;
    taskuser* fProcess = nullptr;
    taskuser* fKeptProcess = nullptr;
    bool fKeptNoSwitch = false;
    // What the unscripted handler heard: "form: variables", one per wait.
    static std::vector<std::string> sUnscripted;
    // Set by a test that expects unscripted waits: they are then recorded, not failures.
    static bool sExpectUnscripted;

private:
    static void Unscripted(const unsigned char* form, const char* text);
};

} // namespace kztest
