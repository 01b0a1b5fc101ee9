// The structure check's dialog on its real forms through the dialog engine: the step table's
// states and marks, the user's choices, the run started by the button or at once and only once,
// the step statuses, and the presentation of the result; the closing statistics as a golden
// text from the shipped strings.
//
// The steps the dialog runs are the test's own (the step table's routines are replaced once the
// dialog has filled it), over an empty structure file: the dialog and its wiring are what is
// tested here, the steps themselves are the engine's tests'. What a dialog shows is read while
// it waits with nothing scripted, just before the engine ends it.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ByValue.h"
#include "DialKzFixture.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "language/ArrayElements.h"
#include "language/ValueCells.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/StructureCheck.h"
#include "maintenance/StructureCompaction.h"
#include "maintenancewindow/ARepairCheckDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/MaintenanceContext.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VEngine.h"

namespace {

using kztest::PascalText;

constexpr ResType kPICT = 0x50494354;
// The test's marks are pictures of this many bytes.
constexpr size_t kMarkSize = 12;

std::string Item(int16_t list, int16_t item) {
    Str255 s = {0};
    GetIndStringCached(s, list, item);
    return PascalText(s);
}

std::string Filled(int16_t list, int16_t item, const std::string& value) {
    std::string text = Item(list, item);
    const size_t at = text.find('^');
    if (at != std::string::npos) text.replace(at, 1, value);
    return text;
}

DialKzRecord* RecordOf(ARepairCheckDial* dialog) {
    return reinterpret_cast<DialKzRecord*>(dialog->GetReference());
}

std::string StringOf(DialKzRecord* r, const char* name) {
    uint8_t out[256] = {0};
    DialKzGetString(r, name, out);
    return PascalText(out);
}

std::string TextOf(DialKzRecord* r, const char* name) {
    Handle h = DialKzGetText(r, name);
    if (!h) return std::string();
    std::string text(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return text;
}

std::string ArrayStringOf(DialKzRecord* r, const char* name, int32_t element) {
    uint8_t out[256] = {0};
    DialKzGetArrayString(r, name, element, out);
    return PascalText(out);
}

// The bytes of a picture element (empty without picture).
std::string PictureOf(DialKzRecord* r, const char* name, int32_t element) {
    ValueCell array{}, out{};
    DialKzGetVariable(r, name, &array);
    GetArrayElement(array, element, -1, false, &out);
    Handle h = kztest::ByValue(out.uValue.fPicture).fHandle.get();
    if (!h || !*h) return std::string();
    // The picture's own bytes; the framework adds the engine's picture information after them.
    const size_t size = size_t(GetHandleSize(h));
    return std::string(*h, size < kMarkSize ? size : kMarkSize);
}

// What the dialog showed when it waited with nothing scripted.
struct Shown {
    std::string form;
    int16_t page = 0;
    std::vector<int32_t> states;
    std::vector<std::string> marks, names, statuses;
    bool checkEnabled = false, retokeniseEnabled = true, updateEnabled = false;
    int32_t retokenise = -1, update = -1, verbose = -1, therm = -1;
    std::string status1, status2, stats, errors;
};

StructureCheckContext* gContext = nullptr;
std::vector<Shown> gShown;
// Called before the view is taken, on the live dialog (a test's own action).
std::function<void(ARepairCheckDial&)> gBeforeLook;

void Look(const unsigned char* form, const char*) {
    Shown s;
    s.form = PascalText(form);
    ARepairCheckDial* dialog = gContext ? gContext->dialog : nullptr;
    if (!dialog) {
        gShown.push_back(s);
        return;
    }
    if (gBeforeLook) gBeforeLook(*dialog);
    DialKzRecord* r = RecordOf(dialog);
    s.page = DialKzGetCurrentPage(r);
    for (const CheckStep& step : gContext->steps)
        s.states.push_back(step.state);
    const int32_t count = DialKzGetArraySize(r, "tSelectOp");
    for (int32_t e = 1; e <= count; ++e)
        s.marks.push_back(PictureOf(r, "tSelectOp", e));
    for (int32_t e = 1; e <= DialKzGetArraySize(r, "tObjectList"); ++e)
        s.names.push_back(ArrayStringOf(r, "tObjectList", e));
    for (int32_t e = 1; e <= DialKzGetArraySize(r, "tStatusList"); ++e)
        s.statuses.push_back(ArrayStringOf(r, "tStatusList", e));
    s.checkEnabled = DialKzIsEnabled(r, "bCheck");
    s.retokeniseEnabled = DialKzIsEnabled(r, "vRetokenise");
    s.updateEnabled = DialKzIsEnabled(r, "vUpdateOldForms");
    s.retokenise = DialKzGetLong(r, "vRetokenise");
    s.update = DialKzGetLong(r, "vUpdateOldForms");
    s.verbose = DialKzGetLong(r, "vVerbose");
    s.therm = DialKzGetLong(r, "vTherm");
    s.status1 = StringOf(r, "vStatus1");
    s.status2 = StringOf(r, "vStatus2");
    s.stats = TextOf(r, "vStats");
    s.errors = TextOf(r, "vErrors");
    gShown.push_back(s);
}

// The test's steps: each run of a step is counted, and the step does what the test asks.
std::vector<int32_t> gRan;
std::function<void(StructureCheckContext&, int32_t)> gStepAction;

template <int Kind> void TestStep(StructureCheckContext& c) {
    gRan.push_back(Kind);
    if (gStepAction) gStepAction(c, Kind);
}

void UseTestSteps(StructureCheckContext& c) {
    static const CheckStepProc kSteps[kCheckStepCount] = {
        TestStep<0>, TestStep<1>, TestStep<2>, TestStep<3>, TestStep<4>,  TestStep<5>,
        TestStep<6>, TestStep<7>, TestStep<8>, TestStep<9>, TestStep<10>, TestStep<11>};
    for (int32_t i = 0; i < kCheckStepCount; ++i)
        c.steps[i].run = kSteps[i];
}

class StructureCheckDialog : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        InstallDialKzSelectorServices();
        fEngine = new VEngine(DispatchExternCall);
        InstallDamageRegisterServices();
        DialKzSetUnscriptedHandler(Look);
        gShown.clear();
        gRan.clear();
        gStepAction = nullptr;
        gBeforeLook = nullptr;
        // An empty structure file for the run's resource table.
        FSSpec spec{};
        const OSErr made = MakeFSSpecFromPath(fFolder.Colon("Empty.KzB").c_str(), &spec, false);
        ASSERT_TRUE(made == noErr || made == fnfErr) << made;
        fStructure = PseudoCreateNewResFile(&spec, kStructureCreator, kStructureType);
        ASSERT_NE(0, fStructure);
        InitDatabaseOpenState(fDatabase);
        fReport = NewMaintenanceReport(nullptr, 3, 1);
        ASSERT_NE(nullptr, fReport);
    }
    void TearDown() override {
        DisposeMaintenanceReport(fReport);
        DisposeDatabaseOpenState(fDatabase);
        if (fStructure != 0) PseudoCloseResFile(fStructure, false);
        gContext = nullptr;
        gStepAction = nullptr;
        gBeforeLook = nullptr;
        RemoveDamageRegisterServices();
        delete fEngine;
        EngineCallback = nullptr;
        RemoveDialKzSelectorServices();
        DialKzFixture::TearDown();
    }
    // A record as the engine makes it for the mode.
    void Prepare(StructureCheckContext& c, int32_t mode, bool autoStart) {
        c.db = &fDatabase;
        c.mode = mode;
        c.autoStart = autoStart ? 1 : 0;
        c.oldFile = fStructure;
        c.maintenanceReport = fReport;
        std::fill(std::begin(c.groups), std::end(c.groups), uint8_t(1));
        gContext = &c;
    }
    // The dialog run modal as RunRepairCheckDialog runs it, with the test's steps: whether it
    // ended accepted.
    bool RunDialog(StructureCheckContext& c) {
        ARepairCheckDial* dialog = OpenStructureCheckDialog(c);
        EXPECT_NE(nullptr, dialog);
        if (!dialog) return false;
        EXPECT_EQ(dialog, c.dialog);
        UseTestSteps(c);
        const bool accepted = dialog->DoModal(0, 0);
        delete dialog;
        EXPECT_EQ(nullptr, c.dialog) << "the dialog forgets itself";
        return accepted;
    }
    std::string ReportText() const { return ReportShownText(*fReport); }

    VEngine* fEngine = nullptr;
    int16_t fStructure = 0;
    DatabaseOpenState fDatabase;
    MaintenanceReport* fReport = nullptr;
};

// The marks of the application, one picture of its own each: a test file above the
// application's holds them.
void AddMarks(int16_t file, bool all) {
    UseResFile(file);
    for (int16_t id : {kMarkStepOff, kMarkStepOn, kMarkStepOffLocked, kMarkStepOnLocked}) {
        if (!all && id == kMarkStepOffLocked) continue;
        Handle h = NewHandle(12);
        std::memset(*h, 0, 12);
        (*h)[1] = 12;
        (*h)[11] = char(id & 0xFF);
        AddResource(h, kPICT, id, reinterpret_cast<const unsigned char*>("\0"));
        ASSERT_EQ(noErr, ResError());
    }
}

std::string MarkBytes(int16_t id) {
    std::string b(12, '\0');
    b[1] = 12;
    b[11] = char(id & 0xFF);
    return b;
}

// The step table a dialog shows, by mode and structure.
TEST_F(StructureCheckDialog, TheStepTableFollowsTheModeTheDamageAndTheStructure) {
    ASSERT_NO_FATAL_FAILURE(AddMarks(fFixtureFile, true));
    struct Case {
        const char* what;
        int32_t mode;
        bool compiledOnly;
        std::vector<int> damaged; // steps 1 to 8 whose objects are registered damaged
        std::vector<int32_t> states;
        const char* form;
    };
    const Case cases[] = {
        {"check",
         kCheckMode,
         false,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 8, 8},
         "FDCheckStruct"},
        {"check, compiled only",
         kCheckMode,
         true,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 1, 1, 1, 8, 8, 1, 1, 1, 8, 8, 8},
         "FDCheckStruct"},
        {"repair of every kind",
         kRepairMode,
         false,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 9, 9},
         "FDRepairStruct"},
        {"repair of forms",
         kRepairMode,
         false,
         {8},
         {9, 8, 8, 8, 8, 8, 8, 8, 9, 8, 9, 9},
         "FDRepairStruct"},
        {"repair, compiled only",
         kRepairMode,
         true,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {9, 9, 9, 9, 8, 8, 9, 9, 9, 8, 9, 9},
         "FDRepairStruct"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gShown.clear();
        StructureCheckContext c;
        Prepare(c, k.mode, false);
        std::fill(std::begin(c.groups), std::end(c.groups), uint8_t(0));
        for (int step : k.damaged)
            c.groups[step] = 1;
        c.noMethods = k.compiledOnly ? 1 : 0;
        c.updateOldForms = 1;
        EXPECT_FALSE(RunDialog(c)) << "nothing pressed: the dialog ends cancelled";
        EXPECT_EQ(c.repair, k.mode == kRepairMode ? 1 : 0);
        ASSERT_EQ(1u, gShown.size());
        const Shown& s = gShown[0];
        EXPECT_EQ(k.form, s.form);
        EXPECT_EQ(1, s.page);
        EXPECT_EQ(k.states, s.states);
        ASSERT_EQ(12u, s.marks.size());
        ASSERT_EQ(12u, s.names.size());
        ASSERT_EQ(12u, s.statuses.size());
        for (size_t i = 0; i < 12; ++i) {
            const int32_t state = k.states[i];
            const int16_t mark = state == 0   ? kMarkStepOff
                                 : state == 1 ? kMarkStepOn
                                 : state == 8 ? kMarkStepOffLocked
                                              : kMarkStepOnLocked;
            EXPECT_EQ(MarkBytes(mark), s.marks[i]) << i;
            EXPECT_EQ(Item(8013, int16_t(6 + i)), s.names[i]);
            EXPECT_EQ("", s.statuses[i]);
        }
        EXPECT_TRUE(s.checkEnabled) << "a step is chosen and the run waits for the button";
        EXPECT_FALSE(s.retokeniseEnabled);
        EXPECT_EQ(0, s.retokenise);
        EXPECT_TRUE(s.updateEnabled);
        EXPECT_EQ(1, s.update);
        EXPECT_EQ(0, s.verbose);
        EXPECT_EQ(0, s.therm);
        EXPECT_TRUE(gRan.empty()) << "a check waits for its button";
        EXPECT_EQ(0, c.checkStarted);
    }
}

TEST_F(StructureCheckDialog, AMarkTheTestFileLacksIsTheApplicationsOwn) {
    ASSERT_NO_FATAL_FAILURE(AddMarks(fFixtureFile, false));
    StructureCheckContext c;
    Prepare(c, kCheckMode, false);
    EXPECT_FALSE(RunDialog(c));
    ASSERT_EQ(1u, gShown.size());
    ASSERT_EQ(12u, gShown[0].marks.size());
    // The check at row 10 is locked off: mark 807, which only the application's resource file holds.
    EXPECT_FALSE(gShown[0].marks[10].empty());
    EXPECT_NE(MarkBytes(kMarkStepOffLocked), gShown[0].marks[10]);
    EXPECT_EQ(MarkBytes(kMarkStepOn), gShown[0].marks[0]);
}

// The user's choices: a chosen step toggles, a locked one does not; unchoosing step 8 locks step
// 9; leaving every step out disables the button.
TEST_F(StructureCheckDialog, ChoicesToggleUnlockedStepsAndUnchoosingStep8LocksStep9) {
    struct Case {
        const char* what;
        bool compiledOnly;
        std::vector<int32_t> elements; // elements of "tSelectOp" selected and clicked in turn
        std::vector<int32_t> states;
        bool checkEnabled;
    };
    const Case cases[] = {
        {"step 8 left out", false, {9}, {1, 1, 1, 1, 1, 1, 1, 1, 0, 8, 8, 8}, true},
        {"step 8 chosen again", false, {9, 9}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 8, 8}, true},
        {"step 9 chosen", false, {10}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8, 8}, true},
        {"step 9 chosen, then step 4 left out",
         false,
         {10, 5},
         {1, 1, 1, 1, 0, 1, 1, 1, 1, 8, 8, 8},
         true},
        {"locked steps stay", false, {11, 12}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 8, 8}, true},
        {"compiled only: 5 and 10 stay locked",
         true,
         {5, 10},
         {1, 1, 1, 1, 8, 8, 1, 1, 1, 8, 8, 8},
         true},
        {"no element selected", false, {0}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 8, 8}, true},
        {"every step left out",
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8},
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gShown.clear();
        StructureCheckContext c;
        Prepare(c, kCheckMode, false);
        c.noMethods = k.compiledOnly ? 1 : 0;
        gBeforeLook = [&](ARepairCheckDial& dialog) {
            VStr<31> name;
            name.FromMacCString("tSelectOp");
            for (int32_t element : k.elements) {
                dialog.SetLong("tSelectOp", element);
                dialog.ObjectHit(name, 1);
                EXPECT_EQ(0, dialog.GetLong("tSelectOp")) << "the selection is cleared";
            }
        };
        EXPECT_FALSE(RunDialog(c));
        ASSERT_EQ(1u, gShown.size());
        EXPECT_EQ(k.states, gShown[0].states);
        EXPECT_EQ(k.checkEnabled, gShown[0].checkEnabled);
        EXPECT_TRUE(gRan.empty());
    }
}

// A press of the marks' list goes the whole way: the element under the mouse toggles.
TEST_F(StructureCheckDialog, APressOnTheMarksTogglesTheStepUnderTheMouse) {
    StructureCheckContext c;
    Prepare(c, kCheckMode, false);
    DialKzScriptPress(kCheckStructureForm, "tSelectOp");
    DialKzScriptPress(kCheckStructureForm, "vVerbose");
    DialKzScriptPress(kCheckStructureForm, "vUpdateOldForms");
    EXPECT_FALSE(RunDialog(c));
    ASSERT_EQ(1u, gShown.size());
    int toggled = 0;
    for (int32_t i = 0; i < 9; ++i)
        if (gShown[0].states[size_t(i)] == kStepOff) ++toggled;
    EXPECT_EQ(1, toggled) << "one of steps 0 to 8 was left out";
    EXPECT_EQ(1, c.verbose);
    EXPECT_EQ(1, c.updateOldForms);
}

// A check from the window waits for "bCheck"; the button starts the run once, even pressed
// twice or with the timer coming again; the statuses show; page 2 shows the result.
TEST_F(StructureCheckDialog, TheButtonStartsOneRunAndPage2ShowsItsResult) {
    StructureCheckContext c;
    Prepare(c, kCheckMode, false);
    gStepAction = [](StructureCheckContext& ctx, int32_t kind) {
        if (kind == 3) ctx.structureOK = 0; // the menu bars are damaged
    };
    gBeforeLook = [](ARepairCheckDial& dialog) { dialog.TimerElapsed(2); };
    DialKzScriptPress(kCheckStructureForm, "bCheck");
    DialKzScriptPress(kCheckStructureForm, "bCheck");
    const int beeps = kzplat::Beeps();
    EXPECT_FALSE(RunDialog(c));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}), gRan) << "one run";
    EXPECT_EQ(1, c.checkStarted);
    ASSERT_EQ(1u, gShown.size());
    const Shown& s = gShown[0];
    EXPECT_EQ(kCheckResultsPage, s.page);
    EXPECT_FALSE(s.checkEnabled);
    const std::string done = Item(8013, 2), failed = Item(8013, 3);
    EXPECT_EQ((std::vector<std::string>{done, done, done, failed, done, done, done, done, done, "",
                                        "", ""}),
              s.statuses);
    EXPECT_EQ(Item(8021, 15), s.status1) << "damage found";
    EXPECT_EQ("", s.status2);
    EXPECT_EQ(Item(8021, 15) + "\r", ReportText());
    EXPECT_EQ(beeps, kzplat::Beeps()) << "a result of 0 does not beep";
}

// A check started at once runs without a click, then shows its result and waits.
TEST_F(StructureCheckDialog, ACheckStartedAtOnceRunsAndWaitsOnPage2) {
    StructureCheckContext c;
    Prepare(c, kCheckMode, true);
    c.passwordsReset = 1;
    EXPECT_FALSE(RunDialog(c));
    EXPECT_EQ(9u, gRan.size());
    ASSERT_EQ(1u, gShown.size());
    EXPECT_EQ(kCheckResultsPage, gShown[0].page);
    EXPECT_FALSE(gShown[0].checkEnabled) << "a run started at once has no button to wait for";
    EXPECT_EQ(Item(8021, 12), gShown[0].status1);
    EXPECT_EQ(Item(8022, 16), gShown[0].status2);
}

// A repair started at once (from the start-up damages dialog) runs without a click and closes
// itself at its end. Here the new file's name is not given: the run is cancelled, which shows
// 8021/10 and does not beep.
TEST_F(StructureCheckDialog, ARepairStartedAtOnceRunsAndClosesItself) {
    StructureCheckContext c;
    Prepare(c, kRepairMode, true);
    const int beeps = kzplat::Beeps();
    EXPECT_FALSE(RunDialog(c));
    EXPECT_TRUE(gShown.empty()) << "it never waited";
    EXPECT_EQ(1, c.checkStarted);
    EXPECT_EQ(kCheckStopped, c.result);
    EXPECT_EQ(Item(8021, 10) + "\r", ReportText());
    EXPECT_EQ(beeps, kzplat::Beeps());
}

// Through the window's services: a run that started answers true, one that ended before false.
TEST_F(StructureCheckDialog, TheWindowServicesRunTheDialog) {
    {
        StructureCheckContext c;
        Prepare(c, kRepairMode, true);
        EXPECT_TRUE(MaintenanceWindowServices().RunStructureCheckDialog(c));
        EXPECT_EQ(nullptr, c.dialog);
        EXPECT_EQ(kCheckStopped, c.result);
    }
    {
        StructureCheckContext c;
        Prepare(c, kCheckMode, false);
        EXPECT_FALSE(MaintenanceWindowServices().RunStructureCheckDialog(c));
        ASSERT_EQ(1u, gShown.size());
        EXPECT_EQ("FDCheckStruct", gShown[0].form);
        EXPECT_EQ(0, c.checkStarted);
    }
}

// How each result shows: the status text, the beeps, the report and the reported lines.
TEST_F(StructureCheckDialog, EachResultShowsItsStatus) {
    struct Case {
        int32_t result;
        bool repair;
        uint8_t sound;
        int16_t warnings;
        std::string status;
        int beeps;
    };
    const Case cases[] = {
        {0, false, 1, 0, Item(8021, 12), 0},          {0, false, 1, 2, Item(8021, 14), 0},
        {0, false, 0, 2, Item(8021, 15), 0},          {2, false, 1, 0, Item(8021, 8), 2},
        {3, false, 1, 0, Item(8021, 45), 2},          {-128, false, 1, 0, Item(8021, 10), 0},
        {-108, false, 1, 0, Item(8021, 7), 2},        {-50, false, 1, 0, Filled(8021, 6, "-50"), 2},
        {-50, true, 1, 0, Filled(8021, 6, "-50"), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        gShown.clear();
        RestartMaintenanceReport(*fReport);
        StructureCheckContext c;
        Prepare(c, kCheckMode, true);
        gStepAction = [&](StructureCheckContext& ctx, int32_t kind) {
            if (kind != 0) return;
            ctx.report += "a reported line\r";
            ctx.result = k.result;
            ctx.structureOK = k.sound;
            ctx.categories[2].warnings = k.warnings;
        };
        const int beeps = kzplat::Beeps();
        EXPECT_FALSE(RunDialog(c));
        EXPECT_EQ(k.beeps, kzplat::Beeps() - beeps);
        ASSERT_EQ(1u, gShown.size());
        EXPECT_EQ(k.status, gShown[0].status1);
        EXPECT_EQ(k.status + "\r", ReportText());
        EXPECT_EQ("a reported line\r", gShown[0].errors);
    }
}

// A result of 1 shows no status, restarts the error stream and leaves "vErrors" as it was.
TEST_F(StructureCheckDialog, AResultOf1LeavesTheReportedLinesShown) {
    StructureCheckContext c;
    Prepare(c, kCheckMode, true);
    gStepAction = [](StructureCheckContext& ctx, int32_t) {
        VText kept;
        kept.AppendCString("shown before", kCharSetMac, nullptr);
        ctx.dialog->SetText("vErrors", kept, 0);
        VStr<31> status;
        status.FromMacCString("a status");
        ctx.dialog->SetString("vStatus1", status);
        ctx.report += "a reported line\r";
        ctx.result = 1;
    };
    const int beeps = kzplat::Beeps();
    EXPECT_FALSE(RunDialog(c));
    ASSERT_EQ(1u, gShown.size());
    EXPECT_EQ("shown before", gShown[0].errors);
    EXPECT_EQ("", gShown[0].status1);
    EXPECT_EQ("", c.report) << "the error stream starts again";
    EXPECT_EQ("", ReportText());
    EXPECT_EQ(beeps, kzplat::Beeps());
}

// The reported lines are shown only below 32767 bytes; what the dialog's text cannot hold is cut
// after its last whole line.
TEST_F(StructureCheckDialog, ReportedLinesOf32767BytesOrMoreAreNotShown) {
    const std::string line = std::string(99, 'x') + "\r";
    struct Case {
        size_t size;
        size_t shown;
    };
    const Case cases[] = {{3000, 3000}, {31900, 31900}, {32766, 31900}, {32767, 0}, {40000, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        gShown.clear();
        StructureCheckContext c;
        Prepare(c, kCheckMode, true);
        gStepAction = [&](StructureCheckContext& ctx, int32_t kind) {
            if (kind != 0) return;
            while (ctx.report.size() + line.size() <= k.size)
                ctx.report += line;
            ctx.report.append(k.size - ctx.report.size(), 'y');
        };
        EXPECT_FALSE(RunDialog(c));
        ASSERT_EQ(1u, gShown.size());
        EXPECT_EQ(k.shown, gShown[0].errors.size());
        EXPECT_EQ(c.report.substr(0, k.shown), gShown[0].errors);
    }
}

// The closing statistics, from the shipped strings: the heading, a line per category whose step
// was chosen, an empty line and the total.
TEST_F(StructureCheckDialog, TheClosingStatisticsAreTheGoldenText) {
    StructureCheckContext c;
    Prepare(c, kCheckMode, false);
    FillStructureCheckSteps(c);
    c.steps[5].state = kStepOff; // the project methods left out
    for (int32_t i = 0; i < kCheckCategoryCount; ++i)
        c.categories[i].errors = int16_t(i);
    FinishStructureCheckReport(c, 66, false);
    const std::string golden = "Steps of the run:\r"
                               "Tables damaged: 0\r"
                               "Table methods damaged: 1\r"
                               "Forms damaged: 2\r"
                               "Form methods damaged: 3\r"
                               "Object methods damaged: 4\r"
                               "Database methods damaged: 5\r"
                               "Menu bars damaged: 7\r"
                               "Menus damaged: 8\r"
                               "Choice lists damaged: 9\r"
                               "Pictures damaged: 10\r"
                               "Help messages damaged: 11\r"
                               "\r"
                               "Errors found: 66\r";
    EXPECT_EQ(golden, c.stats);
    EXPECT_EQ("", c.report);
    EXPECT_EQ(Item(8021, 12) + "\r", ReportText());

    // To the log instead: the same lines go through the check's log writer.
    StructureCheckContext logged;
    Prepare(logged, kCheckMode, false);
    FillStructureCheckSteps(logged);
    logged.steps[5].state = kStepOff;
    for (int32_t i = 0; i < kCheckCategoryCount; ++i)
        logged.categories[i].errors = int16_t(i);
    logged.result = -128;
    FinishStructureCheckReport(logged, 66, true);
    EXPECT_EQ("", logged.stats);
    EXPECT_EQ(golden + "\r", logged.report) << "and an empty line before a failure's status";
}

// The dialog shows the statistics of a real run in "vStats".
TEST_F(StructureCheckDialog, TheRunsStatisticsAreShown) {
    StructureCheckContext c;
    Prepare(c, kCheckMode, true);
    c.noMethods = 1; // steps 4 and 5 do not run: no database or project methods line
    gStepAction = [](StructureCheckContext& ctx, int32_t kind) {
        if (kind == 8) ctx.categories[2].errors = 3;
        if (kind == 8) ctx.problems = 3;
    };
    EXPECT_FALSE(RunDialog(c));
    ASSERT_EQ(1u, gShown.size());
    EXPECT_EQ("Steps of the run:\r"
              "Tables damaged: 0\r"
              "Table methods damaged: 0\r"
              "Forms damaged: 3\r"
              "Form methods damaged: 0\r"
              "Object methods damaged: 0\r"
              "Menu bars damaged: 0\r"
              "Menus damaged: 0\r"
              "Choice lists damaged: 0\r"
              "Pictures damaged: 0\r"
              "Help messages damaged: 0\r"
              "\r"
              "Errors found: 3\r",
              gShown[0].stats);
}

} // namespace
