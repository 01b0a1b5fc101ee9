// The maintenance window over the sample database that kzsample makes, opened as the
// application opens it (in a process of its own, the structure, its data file, a user): its
// check of every record and index writes the heading and the engine's closing text into the
// report, stamps the check's date in the data file's companion and shows it in the history; a
// check the user stops ends its report with the stop line.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Bytes.h"
#include "DialKzFixture.h"
#include "PascalStrings.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "access/AccessProcessState.h"
#include "access/DbFilesSecurity.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormListServices.h"
#include "dialogs/HierLists.h"
#include "maintenance/DataCheck.h"
#include "maintenancewindow/AMaintainDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/helpers/IndexTextServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "shell/processes/AccessProcesses.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/StorageScheduling.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VEngine.h"

namespace {

using kztest::PascalText;

std::string Item(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    return PascalText(text);
}

class MaintainDialSampleTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        // The application's resources: the texts, the character sets and the templates' keywords.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        DialKzFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(kzsampletest::InstallSampleOpenServices());
        InstallDialKzSelectorServices();
        InstallFormListServices();
        InstallFormChoiceLists();
        InstallDamageRegisterServices();
        fEngine = new VEngine(DispatchExternCall);
        // The sample opens in a process of its own, which the scheduler runs.
        Scheduler().noSwitch = false;
    }
    void TearDown() override {
        AppState().shuttingDown = true;
        gCacheProcessMayEnd = true;
        kztest::RunPassesUntil([] { return AppState().cacheProcessNumber == 0; }, 10000);
        AppState().shuttingDown = false;
        gCacheProcessMayEnd = false;
        delete fEngine;
        EngineCallback = nullptr;
        RemoveDamageRegisterServices();
        RemoveFormChoiceLists();
        RemoveFormListServices();
        RemoveDialKzSelectorServices();
        kzsampletest::RemoveSampleOpenServices();
        DialKzFixture::TearDown();
    }
    // kzsample into the folder, then the sample opened in a process of its own, the window
    // opened on it, body run on the window, the window closed and the sample closed. What the
    // process reaches lives in the fixture: a process still running when the test has failed (a
    // dialog nobody answered) ends in the tear-down over live objects, provided its body keeps
    // what it sees in the fixture too.
    void OnSample(const std::function<void(AMaintainDial&, DatabaseOpenState&)>& body) {
        fBody = body;
        ASSERT_NO_FATAL_FAILURE(kzsampletest::RunSample(
            fSample.Path(), {"--records", std::to_string(kzsampletest::kSampleTestRecords)}));
        ASSERT_EQ(noErr, SampleFileSpec(fSample.Path(), kSampleStructureName, &fSpec));
        fDone = false;
        const int16_t process = kztest::StartScriptedProcess(
            "sample",
            [this] {
                const FSSpec spec = fSpec;
                DatabaseOpenState state;
                InitDatabaseOpenState(state);
                SetOpenDatabase(&state);
                SetOpenDataFile(&state.fData);
                OpenStructure(state, spec);
                AppState().databaseOpen = state.fDatabaseOpen;
                EXPECT_TRUE(state.fDatabaseOpen) << gLastError;
                if (state.fDatabaseOpen) {
                    SetOpenDataFile(&state.fData);
                    MaintenanceContext context;
                    context.fDatabase = OpenDatabase();
                    auto* window = new AMaintainDial(nullptr, context);
                    EXPECT_TRUE(window->OpenModeless(0, false));
                    fBody(*window, state);
                    window->CloseModeless(0);
                    for (int16_t t = 1; t <= state.fTableCount; ++t)
                        if (GetCurrentTableState(t)) UnloadCurrentRecord(state.fData, t);
                    (void)FlushDatabaseCache(state.fData, true);
                }
                AppState().databaseOpen = false;
                SetOpenDataFile(nullptr);
                CloseStructure(state);
                SetOpenDatabase(nullptr);
                fDone = true;
                return false;
            },
            1, 1 << 20);
        ASSERT_NE(0, process);
        kztest::RunPassesUntil([this] { return fDone; }, 100000);
        ASSERT_TRUE(fDone);
    }
    static DialKzRecord* RecordOf(AMaintainDial& window) {
        return reinterpret_cast<DialKzRecord*>(window.GetReference());
    }
    static void Hit(AMaintainDial& window, const char* object) {
        VStr<255> name;
        name.FromMacCString(object);
        window.ObjectHit(name, window.GetCurrentPage());
    }
    // A press of the form's object, on the dialog engine's own queue: the dialog that waits for
    // it takes it in whichever process runs it.
    static void ScriptPressInProcess(const char* form, const char* object) {
        DialKzSetEventPoster(nullptr);
        DialKzScriptPress(form, object);
    }
    static int ScriptedLeft(const char* form) {
        return int(DialKzCountScriptedPresses(kztest::PStr(form)));
    }
    static std::string StreamOf(AMaintainDial& window) {
        Handle s = window.Report()->fStream;
        return std::string(*s, size_t(GetHandleSize(s)));
    }

    kztest::TempFolder fSample{"window-sample"};
    FSSpec fSpec{};
    bool fDone = false;
    std::function<void(AMaintainDial&, DatabaseOpenState&)> fBody;
    // What a test body saw in the process.
    std::string fStream;
    int fStopsLeft = -1;

    std::string StoppedCheckAnswered(const char* answer);
    VEngine* fEngine = nullptr;
};

TEST_F(MaintainDialSampleTest, CheckingTheSampleWritesTheReportAndStampsTheCheck) {
    std::string stream, shown;
    int16_t day = 0, month = 0, year = 0, shownDay = -1, shownMonth = -1, shownYear = -1;
    int16_t pageAfter = 0;
    int32_t segments = 0, sampleSegments = -1;
    ASSERT_NO_FATAL_FAILURE(OnSample([&](AMaintainDial& window, DatabaseOpenState& state) {
        DialKzRecord* record = RecordOf(window);
        segments = DialKzGetArraySize(record, "vDataSeg");
        sampleSegments = DataSegmentCount(state.fData);
        window.GotoPage(4);
        Hit(window, "bCheckAll");
        pageAfter = window.GetCurrentPage();
        stream = StreamOf(window);
        if (Handle t = DialKzGetText(record, "vReport")) {
            shown.assign(*t, size_t(GetHandleSize(t)));
            DisposeHandle(t);
        }
        GetOperationDate(GetOpenDataFile(), kStampVerify, &day, &month, &year);
        DialKzGetDate(record, "vLastDCheck", &shownDay, &shownMonth, &shownYear);
    }));
    // Every segment of the sample is listed.
    EXPECT_GE(sampleSegments, 1);
    EXPECT_EQ(segments, sampleSegments);
    EXPECT_EQ(pageAfter, kMaintenanceReportPage);
    const std::string expected = Item(kMaintenanceWindowTexts, 9) +
                                 Item(kMaintenanceWindowTexts, 16) + "\r" +
                                 Item(kCheckResultTexts, kResultClean) + "\r";
    EXPECT_EQ(stream, expected);
    EXPECT_EQ(shown, expected);
    EXPECT_GT(year, 0);
    EXPECT_EQ(shownDay, day);
    EXPECT_EQ(shownMonth, month);
    EXPECT_EQ(shownYear, year);
}

// The thermometer's stop button clicked once: the check's first loop that looks asks what to
// stop.
class StoppedOnce final : public IStorageProgressServices {
public:
    StoppedOnce() { SetStorageProgressServices(this); }
    ~StoppedOnce() { SetStorageProgressServices(nullptr); }
    bool ProgressIsStopped() override { return !fAsked++; }

private:
    int fAsked = 0;
};

// The check of everything with the stop button clicked once, the stop dialog answered by the
// press given: the report the window shows.
std::string MaintainDialSampleTest::StoppedCheckAnswered(const char* answer) {
    fStream.clear();
    fStopsLeft = -1;
    ScriptPressInProcess("FDStop", answer);
    EXPECT_NO_FATAL_FAILURE(OnSample([this](AMaintainDial& window, DatabaseOpenState&) {
        {
            StoppedOnce stopped;
            Hit(window, "bCheckAll");
        }
        gStopRequest = 0;
        fStopsLeft = ScriptedLeft("FDStop");
        fStream = StreamOf(window);
    }));
    EXPECT_EQ(fStopsLeft, 0) << "the stop dialog was answered";
    return fStream;
}

// The heading of the check of everything.
std::string EverythingHeading() {
    return Item(kMaintenanceWindowTexts, 9) + Item(kMaintenanceWindowTexts, 16) + "\r";
}

// Stopping everything ends the report with the stop line after the heading.
TEST_F(MaintainDialSampleTest, AStoppedCheckEndsItsReportWithTheStopLine) {
    const std::string stream = StoppedCheckAnswered("bStopAll");
    const std::string kHeading = EverythingHeading();
    const std::string last = Item(kMaintenanceWindowTexts, 39) + "\r";
    ASSERT_GE(stream.size(), kHeading.size() + last.size()) << stream;
    EXPECT_EQ(stream.substr(0, kHeading.size()), kHeading);
    EXPECT_EQ(stream.substr(stream.size() - last.size()), last);
}

// Going on runs the check to its end, which finds the sample sound, with no stop line.
TEST_F(MaintainDialSampleTest, ACheckTheUserLetsGoOnRunsToItsEnd) {
    const std::string stream = StoppedCheckAnswered("bContinue");
    EXPECT_EQ(stream, EverythingHeading() + Item(kCheckResultTexts, kResultClean) + "\r");
}

} // namespace
