/*
 * Feeds scripted clicks to built-in dialogs and sets up the services those dialogs run on. Press
 * records each object name twice, in the engine's press script and in a per-form queue in
 * gScripted. When the engine posts an event, Post pairs a mouse-down with the front name of that
 * queue, tells the observer and then forwards the event to the platform's queue. The static
 * handlers reach the live object through gPresses. DialogScreen holds the surrounding services for
 * its lifetime, and the free functions read dialog variables, build alert forms and post clicks.
 */
#include "DialogPresses.h"

#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <deque>
#include <map>

#include "Bytes.h"
#include "FormText.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormRunDialogs.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "looks/core/VI_Manager.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"

namespace kzdialogtest {

namespace {

// The object that Post and Unscripted act for, null while none is installed. Install sets it, and
// only the destructor of that same object clears it.
DialogPresses* gPresses = nullptr;
// The objects scripted per form, in the order the engine takes them.
std::map<std::string, std::deque<std::string>> gScripted;

// The name is a Pascal string: byte 0 is the length and the text starts at byte 1, so the bytes 3,
// 'A', 'b', 'c' give "Abc".
std::string FormOf(DialKzRecord* dialog) {
    return std::string(reinterpret_cast<const char*>(dialog->name + 1), dialog->name[0]);
}

} // namespace

// gScripted is shared by all objects of the class, so making a second one also drops the names
// queued by the first.
DialogPresses::DialogPresses() {
    gScripted.clear();
}

void DialogPresses::Install() {
    // Repeated calls do nothing, so the setters can come in any order. It also means that handlers
    // replaced by someone else in the meantime are not put back.
    if (gPresses == this) return;
    gPresses = this;
    DialKzSetEventPoster(Post);
    DialKzSetUnscriptedHandler(Unscripted);
}

DialogPresses::~DialogPresses() {
    // An object whose handlers were taken over by a newer one must leave the newer one's in place.
    if (gPresses == this) {
        DialKzSetUnscriptedHandler(nullptr);
        DialKzSetEventPoster(nullptr);
        DialKzClearPressScript();
        gPresses = nullptr;
    }
    gScripted.clear();
}

void DialogPresses::Press(const std::string& form, std::initializer_list<std::string> objects) {
    Press(form, std::vector<std::string>(objects));
}

void DialogPresses::Press(const std::string& form, const std::vector<std::string>& objects) {
    Install();
    // Both records have to grow together: the engine's script decides what is pressed, while
    // gScripted only supplies the name that Post reports to the observer.
    for (const std::string& object : objects) {
        DialKzScriptPress(form, object);
        gScripted[form].push_back(object);
    }
}

void DialogPresses::Observe(PressObserver observer) {
    Install();
    fObserver = std::move(observer);
}

void DialogPresses::ExpectUnscripted() {
    Install();
    fExpectUnscripted = true;
}

int DialogPresses::Left(const std::string& form) const {
    auto it = gScripted.find(form);
    // A form never scripted and a form whose presses are used up both give 0.
    return it == gScripted.end() ? 0 : int(it->second.size());
}

void DialogPresses::Post(const EventRecord& event) {
    // Only the mouse-down takes a name, so a click of down and up counts as one press. Other
    // events go straight on.
    if (gPresses && event.what == mouseDown) {
        WindowRef window = nullptr;
        FindWindow(event.where, &window);
        if (DialKzRecord* dialog = DialKzFromWindow(window)) {
            const std::string form = FormOf(dialog);
            std::string object;
            auto it = gScripted.find(form);
            // With no name left the press is still recorded and observed, with an empty object
            // name.
            if (it != gScripted.end() && !it->second.empty()) {
                object = it->second.front();
                it->second.pop_front();
            }
            gPresses->fPressedForms.push_back(form);
            // The observer runs before the event is posted, so anything it posts itself is queued
            // ahead of this press.
            if (gPresses->fObserver) gPresses->fObserver(dialog, object);
        }
    }
    kzplat::PostEvent(event);
}

void DialogPresses::Unscripted(const unsigned char* formName, const char* text) {
    const std::string form(reinterpret_cast<const char*>(formName + 1), formName[0]);
    // ADD_FAILURE marks the test as failed without stopping it, so control goes back to the engine
    // in either case.
    if (!gPresses || !gPresses->fExpectUnscripted) {
        ADD_FAILURE() << "the dialog " << form << " waits with nothing scripted: " << text;
        return;
    }
    gPresses->fUnscriptedForms.push_back(form);
    gPresses->fUnscriptedTexts.push_back(text);
}

struct DialogScreen::State {
    taskuser* process = nullptr;
    taskuser* keptProcess = nullptr;
    bool keptNoSwitch = false;
};

DialogScreen::DialogScreen() : fState(new State) {
    gLookManager = new VI_Manager;
    InstallFormObjectServices();
    InstallFormObjectContexts();
    EXPECT_TRUE(InitWindowTable());
    InitWindowKindRegistry();
    fState->process = new taskuser;
    fState->process->processVariables = new VKzVariables;
    fState->keptProcess = gCurrentProcessRecord;
    gCurrentProcessRecord = fState->process;
    fState->keptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;
    InstallFormRunDialogs();
    // Events go straight to the platform's queue until a DialogPresses puts its own poster in
    // place.
    DialKzSetEventPoster(kzplat::PostEvent);
}

DialogScreen::~DialogScreen() {
    DialKzSetEventPoster(nullptr);
    DialKzClearPressScript();
    RemoveFormRunDialogs();
    Scheduler().noSwitch = fState->keptNoSwitch;
    // The former record is put back before the test's own is deleted, so the global does not point
    // at freed memory.
    gCurrentProcessRecord = fState->keptProcess;
    if (fState->process->processVariables) fState->process->processVariables->Release();
    delete fState->process;
    DisposeWindowTable();
    RemoveFormObjectContexts();
    RemoveFormObjectServices();
    delete gLookManager;
    gLookManager = nullptr;
    delete fState;
}

std::string DialogString(DialKzRecord* dialog, const char* variable) {
    // Length byte plus 255 characters is the longest Pascal string. The zeroed buffer reads as ""
    // if nothing is written to it.
    uint8_t text[256] = {0};
    DialKzGetString(dialog, variable, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::string DialogArrayString(DialKzRecord* dialog, const char* variable, int32_t element) {
    uint8_t text[256] = {0};
    DialKzGetArrayString(dialog, variable, element, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

int16_t OpenAlertForms(const std::string& path) {
    if (kzplat::CreateResFileAtPath(path.c_str()) != noErr) return -1;
    const int16_t file = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    if (file <= 0) return -1;
    // The forms get the ids 9001 to 9004 in the order of the names.
    int16_t id = 9001;
    for (const char* name : {"ErrorAction", "ErrorAction1", "ErrorRuntime", "ErrorRuntime1"}) {
        const std::string text =
            std::string("form formObjectName=\"") + name +
            "\" minimumWidth=400 minimumHeight=150 horizontalSize=-20 verticalSize=-20 "
            "automaticSize=1\npage\npage\n"
            "variable bounds=20,20,38,380 name=\"Mess0\" variableName=\"Mess0\" displayKind=1\n"
            "variable bounds=44,20,62,380 name=\"Mess1\" variableName=\"Mess1\" displayKind=1\n"
            "variable bounds=68,20,86,380 name=\"Mess3\" variableName=\"Mess3\" displayKind=1\n"
            "variable bounds=110,190,130,280 name=\"bCancel\" formatText=\"Stop\" "
            "variableName=\"bCancel\" displayKind=2 displayOption=1\n"
            "variable bounds=110,290,130,380 name=\"bAccept\" formatText=\"Continue\" "
            "variableName=\"bAccept\" displayKind=2 displayOption=2\n";
        std::vector<uint8_t> stream;
        std::string error;
        if (!kzformtext::CompileFormText(text, name, &stream, &error)) {
            ADD_FAILURE() << error;
            CloseResFile(file);
            return -1;
        }
        Str255 pname;
        pname[0] = uint8_t(std::strlen(name));
        std::memcpy(pname + 1, name, pname[0]);
        AddResource(kztest::NewHandleWith(stream), kDialKzFormType, id++, pname);
        // ResError tells only about the latest Resource Manager call, so it is read directly after
        // AddResource.
        if (ResError() != noErr) {
            CloseResFile(file);
            return -1;
        }
    }
    return file;
}

void PostClick(WindowRef window, Point local) {
    GrafPtr kept = nullptr;
    GetPort(&kept);
    // LocalToGlobal converts through the current port, so the window's port is made current for it
    // and the caller's is restored afterwards.
    SetPort(GetWindowPort(window));
    LocalToGlobal(&local);
    SetPort(kept);
    EventRecord down{};
    down.what = mouseDown;
    down.where = local;
    EventRecord up = down;
    up.what = mouseUp;
    kzplat::PostEvent(down);
    kzplat::PostEvent(up);
}

} // namespace kzdialogtest
