/*
 * Builds and takes down the surroundings that dialog tests need. SetUp goes from the resource
 * files to the looks and windows, then to a process record with its own variables, and last to the
 * engine's hooks; TearDown goes back roughly in reverse. The variable helpers read and write
 * through whichever process record and variables are current at the call, so their answers change
 * while a dialog's variables are switched in.
 */
#include "DialKzFixture.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "FormText.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/FormRunDialogs.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "looks/core/VI_Manager.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"

namespace kztest {

std::vector<std::string> DialKzFixture::sUnscripted;
bool DialKzFixture::sExpectUnscripted = false;

void DialKzFixture::Unscripted(const unsigned char* form, const char* text) {
    // The line reads like "DialFixture: ..."; it is recorded before the flag is looked at, so
    // tests can inspect it either way.
    const std::string line = PascalText(form) + ": " + text;
    sUnscripted.push_back(line);
    // ADD_FAILURE does not stop the test, so control returns to the engine, which can still end
    // the dialog.
    if (!sExpectUnscripted) ADD_FAILURE() << "a modal dialog waits with nothing scripted: " << line;
}

void DialKzFixture::SetUp() {
    ShellTest::SetUp();
    // Static members outlive each test's fixture object, so they are reset here.
    sUnscripted.clear();
    sExpectUnscripted = false;
    fResources = std::make_unique<ApplicationResourcesInChain>();
    // The fixture form, compiled from its text into a resource file above the application's.
    std::ifstream in(KZ_DIALOG_FIXTURES "/DialKzFixture.form");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> stream;
    std::string error;
    ASSERT_TRUE(kzformtext::CompileFormText(text.str(), "DialKzFixture.form", &stream, &error))
        << error;
    const std::string path = fFolder.Path("Fixture.rsrc");
    ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
    fFixtureFile = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(fFixtureFile, 0);
    Handle form = NewHandle(Size(stream.size()));
    ASSERT_NE(nullptr, form);
    std::memcpy(*form, stream.data(), stream.size());
    // AddResource puts the form into the current resource file and the handle then belongs to the
    // Resource Manager, so it is not disposed here.
    AddResource(form, kDialKzFormType, kDialKzFixtureFormId, PStr(kDialKzFixtureForm));
    ASSERT_EQ(noErr, ResError());

    gLookManager = new VI_Manager;
    fPage.Start();
    ASSERT_TRUE(InitWindowTable());
    InitWindowKindRegistry();
    fProcess = new taskuser;
    fProcess->processVariables = new VKzVariables;
    fKeptProcess = gCurrentProcessRecord;
    gCurrentProcessRecord = fProcess;
    // The dialogs run outside any process: no scheduler pass may take their events meanwhile.
    fKeptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;
    InstallFormRunDialogs();
    DialKzSetEventPoster(kzplat::PostEvent);
    DialKzSetUnscriptedHandler(Unscripted);
}

void DialKzFixture::TearDown() {
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventPoster(nullptr);
    DialKzClearPressScript();
    RemoveFormRunDialogs();
    Scheduler().noSwitch = fKeptNoSwitch;
    // The global is put back before the record it pointed to is deleted.
    gCurrentProcessRecord = fKeptProcess;
    // TearDown also runs after a failed ASSERT in SetUp, when there may be no record yet.
    if (fProcess) {
        if (fProcess->processVariables) fProcess->processVariables->Release();
        delete fProcess;
    }
    DisposeWindowTable();
    fPage.Stop();
    delete gLookManager;
    gLookManager = nullptr;
    // Still -1 when SetUp stopped before opening the file.
    if (fFixtureFile > 0) CloseResFile(fFixtureFile);
    fResources.reset();
    ShellTest::TearDown();
}

// A stored -1 looks the same as a missing variable. After a pressed "cOption", this gives -1 on
// the process's own variables and 1 between DialKzSaveVariables and DialKzRestoreVariables.
int32_t DialKzFixture::ProcessLong(const char* name) {
    ValueCell cell{};
    if (!GetVariableValueByName(1, PStr(name), &cell)) return -1;
    const int32_t value = ValueToLong(cell);
    DisposeValue(cell);
    return value;
}

std::string DialKzFixture::ProcessText(const char* name) {
    ValueCell cell{};
    if (!GetVariableValueByName(1, PStr(name), &cell)) return std::string();
    // Room for a Pascal string: one length byte and up to 255 characters.
    uint8_t text[256] = {0};
    ValueToString255(cell, text);
    DisposeValue(cell);
    return PascalText(text);
}

void DialKzFixture::SetProcessLong(const char* name, int32_t value) {
    ValueCell cell{};
    LongToValue(cell, value);
    SetVariableValueByName(1, PStr(name), &cell);
}

} // namespace kztest
