// The maintenance window on its form "FDOtherOps" from the application's resources, through the
// dialog engine, over a real data file (its segments, its companion with the operation dates)
// and a structure file of the test's own: the page list, what each page shows, the paths as
// they fit their objects, the requests the buttons build, the report page, and the window's end.
// Dates are those of the virtual clock.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "DialogsTestSupport.h"
#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "ToolDialogsTestSupport.h"
#include "dbfiles/CompiledStructure.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormListServices.h"
#include "dialogs/HierLists.h"
#include "maintenance/DataCheck.h"
#include "maintenance/DataSegmentUsage.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenancewindow/AMaintainDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/MaintenanceLoop.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/WindowHelpers.h"
#include "storage/DataFile.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VEngine.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// Opens the maintenance window over files made in a temporary folder, works its buttons and
// compares the form's variables with figures taken from the same files. A test that needs the
// window calls OpenData, and OpenStructure where a structure matters, before Open, because the
// window finds the database through fContext when it opens. Hit then calls the window's handler
// directly, while Click and ClickAt send mouse events through the queue. Dialogs that a button
// brings up are answered by presses scripted beforehand, and the number of presses left shows
// whether they were taken. Some tests call the helper functions for paths, percentages and
// requests without any window.
constexpr ResType kVariableTable = 0x56415254; // 'VART'
// A structure with kVariableTable alone is detected as compiled only; with kMethods and
// kNativeCode added it is detected as compiled with its methods.
constexpr ResType kMethods = 0x43434B7A;       // 'CCKz'
constexpr ResType kNativeCode = 0x4D505043;    // 'MPPC'

// Expected words are read from the same text list as the window's, so the tests hold item numbers
// and not the wording.
std::string Item(int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, kMaintenanceWindowTexts, item);
    return PascalText(text);
}

// Owns the state the window works on. fContext points to fState, and the process-wide database and
// data file pointers lead into it too, so the window must be closed and those pointers cleared
// before the fixture goes.
class MaintainDialTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        // With the virtual clock the date a check stamps is predictable; its year is 2004.
        kzplat::UseVirtualClock(true);
        InstallDialKzSelectorServices();
        InstallFormListServices();
        InstallFormChoiceLists();
        fEngine = new VEngine(DispatchExternCall);
        InstallDamageRegisterServices();
        CreatePseudoResManager();
        // These flags are process-wide and some tests change them, so their values are kept here
        // and put back by TearDown.
        fKeptShuttingDown = AppState().shuttingDown;
        fKeptRestart = AppState().restartRequested;
    }
    void TearDown() override {
        // The window goes first, while the database, the engine and the services it was opened
        // with still exist. A test that closes the window itself sets fDialog to null, so that it
        // is not closed twice here.
        if (fDialog) fDialog->CloseModeless(0);
        fDialog = nullptr;
        // Both globals point into fState and are cleared before its files are closed.
        SetOpenDataFile(nullptr);
        SetOpenDatabase(nullptr);
        // Tests without a structure file have nothing to close, and the lookup passes over a
        // number that no longer names an open file.
        if (fState.fStructureResFile > 0 && PseudoFindResFile(fState.fStructureResFile))
            PseudoCloseResFile(fState.fStructureResFile, false);
        if (fDataOpen) kzstoragetest::CloseDataFiles(fState.fData);
        RemoveDamageRegisterServices();
        AppState().shuttingDown = fKeptShuttingDown;
        AppState().restartRequested = fKeptRestart;
        delete fEngine;
        // The callback is process-wide, so it is cleared together with the engine and does not
        // carry over to the next test.
        EngineCallback = nullptr;
        RemoveFormChoiceLists();
        RemoveFormListServices();
        RemoveDialKzSelectorServices();
        DialKzFixture::TearDown();
    }

    // A new native data file of `segments` segments with two tables, as the open database.
    void OpenData(int32_t segments = 1, int32_t indexes = 0) {
        // A failing ASSERT in a helper returns from the helper alone, which is why the tests wrap
        // these calls in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        InitDatabaseOpenState(fState);
        const std::vector<std::string> paths =
            kzstoragetest::DataFilePaths(fFiles.Path(), segments);
        ASSERT_TRUE(kzstoragetest::LayOutNewFilesInto(fState.fData, paths, true));
        // Set as soon as the files exist, so that TearDown closes them even when a later ASSERT
        // leaves this method early.
        fDataOpen = true;
        ASSERT_TRUE(kzstoragetest::AddTables(fState.fData, 2));
        if (indexes > 0) {
            ASSERT_TRUE(kzstoragetest::AddIndexes(fState.fData, indexes));
        }
        // On disk as the open finds it.
        ASSERT_EQ(noErr, kzstoragetest::WriteBack(fState.fData));
        // The write-back has to come before the close: the state used from here on is read again
        // from the files.
        kzstoragetest::CloseDataFiles(fState.fData);
        ASSERT_EQ(noErr, kzstoragetest::OpenDataFilesInto(fState.fData, paths));
        // The files are opened through the storage helpers and not by a database open, so the flag
        // and the table count are filled in by hand. The count must match the two tables added
        // above.
        fState.fHasDataFile = true;
        fState.fTableCount = 2;
        SetOpenDatabase(&fState);
        SetOpenDataFile(&fState.fData);
        // The window's context carries the database as the loop's does.
        fContext.fDatabase = &fState;
    }
    // A structure file of the test's own holding the resources given, as the open structure.
    void OpenStructure(const std::vector<std::pair<ResType, int16_t>>& resources = {}) {
        (void)MakeFSSpecFromPath(fFiles.Colon("Base.KzB").c_str(), &fState.fStructureSpec, false);
        fState.fStructureResFile =
            PseudoCreateResFile(&fState.fStructureSpec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fState.fStructureResFile, 0);
        fState.fHasStructure = true;
        // PseudoAddResource is given no file, so the new file has to be the current one before
        // resources are added.
        PseudoUseResFile(fState.fStructureResFile);
        for (const auto& [type, id] : resources) {
            // Callers choose just the type and the id; the contents are 16 filler bytes, enough
            // for tests that look at which resources are present and how much room they take.
            PseudoAddResource(kztest::NewHandleWith(std::string(16, 'x')), type, id);
            ASSERT_EQ(noErr, gPseudoLastError);
        }
        ASSERT_TRUE(PseudoFindResFile(fState.fStructureResFile)->Update());
    }
    // The window made and opened as the loop opens it.
    void Open() {
        // The window is kept by the maintenance module and fetched from it. The fixture holds a
        // plain pointer, and closing the window, not deleting it, is what ends it.
        ASSERT_TRUE(OpenMaintenanceWindow(fContext));
        fDialog = MaintenanceWindow();
    }
    // The window's reference is the dialog record that the DialKz calls take. It needs an open
    // window, and so do the readers below that go through it.
    DialKzRecord* Record() const {
        return reinterpret_cast<DialKzRecord*>(fDialog->GetReference());
    }
    std::string String(const char* name) { return kzdialogtest::DialogString(Record(), name); }
    std::string Text(const char* name) {
        // The handle returned belongs to the caller and is disposed of here; a null one reads as
        // an empty text. The length is the handle's size, since the text has no terminator to rely
        // on.
        Handle h = DialKzGetText(Record(), name);
        if (!h) return std::string();
        std::string text(*h, size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return text;
    }
    int32_t Long(const char* name) { return DialKzGetLong(Record(), name); }
    double Real(const char* name) { return DialKzGetReal(Record(), name); }
    // No event and no position take part, so this tests the handler alone; Click covers the way
    // from the mouse to it.
    void Hit(const char* name) {
        VStr<255> object;
        object.FromMacCString(name);
        fDialog->ObjectHit(object, fDialog->GetCurrentPage());
    }
    // A click at the centre of the object on the current page, through the whole event path.
    void Click(const char* name) {
        // The rectangle starts empty, so an object for which no bounds are filled in fails the
        // test by name instead of clicking at the corner.
        Rect bounds{0, 0, 0, 0};
        fDialog->GetVariableRect(name, bounds);
        ASSERT_FALSE(EmptyRect(&bounds)) << name;
        ClickAt(Point{int16_t((bounds.top + bounds.bottom) / 2),
                      int16_t((bounds.left + bounds.right) / 2)});
    }
    // A click at a point of the window (local coordinates).
    void ClickAt(Point centre) {
        kzdialogtest::PostClick(fDialog->GetWindow(), centre);
        EventRecord event{};
        // The queue is emptied, not read once, so that all the events of this click are handled
        // before the caller looks at the result and none is left for the next click.
        while (GetNextEvent(everyEvent, &event)) {
            int32_t result = 0;
            DialKzDispatchEvent(&event, &result);
        }
    }

    // The window drawn as its update event draws it, written as a PNG; its bytes.
    kztest::Bytes Picture(const std::string& name) {
        WindowRef window = fDialog->GetWindow();
        // The update event is made by hand and dispatched at once, so the drawing does not wait
        // for the window to be marked as needing it.
        EventRecord update{};
        update.what = updateEvt;
        update.message = uint32_t(reinterpret_cast<uintptr_t>(window));
        int32_t result = 0;
        DialKzDispatchEvent(&update, &result);
        const std::string path = fFiles.Path(name);
        EXPECT_EQ(noErr, kzplat::WritePortPNG(GetWindowPort(window), path.c_str()));
        // With KZ_GOLDEN_DIR set, the picture is also copied there under the same name and
        // outlives the temporary folder.
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/" + name, kztest::ReadFileBytes(path));
        return kztest::ReadFileBytes(path);
    }

    // Reads the report's own stream, which may be longer than the text shown in "vReport". The
    // handle stays the report's and is not disposed of here.
    std::string ReportStream() const {
        Handle s = fDialog->Report()->fStream;
        return std::string(*s, size_t(GetHandleSize(s)));
    }
    // The presses still scripted for the form.
    static int ScriptedLeft(const char* form) {
        return int(DialKzCountScriptedPresses(PStr(form)));
    }
    // The table dialog's presses, in turn; with a row given, the first press (of a static
    // text) clicks that row of the marks' list instead.
    void ScriptTables(const std::vector<std::string>& objects, int32_t row) {
        // The presses are queued before the button is hit, because the dialog runs within that
        // hit. The statics are reset on each call, as one test scripts several dialogs in turn.
        fPresses.Press("FDSelectTable", objects);
        sRow = row;
        sRowClicked = false;
        sOnRow = false;
        sMarks.clear();
        DialKzSetEventPoster(PostOnRow);
    }
    // Stands between the press script and the event queue. At each mouse down it records the marks
    // of the list, so sMarks ends with what the last press found, before that press took effect.
    // The first press that can be placed on the wanted row is moved there; other events are posted
    // as they came.
    static void PostOnRow(const EventRecord& event) {
        EventRecord posted = event;
        if (event.what == mouseDown) {
            sOnRow = false;
            WindowRef window = nullptr;
            FindWindow(event.where, &window);
            DialKzRecord* dialog = DialKzFromWindow(window);
            if (dialog)
                sMarks = tooldialogtest::Marks(dialog, "vTableUse",
                                               {kTableChosenMark, kTableLeftOutMark});
            if (dialog && sRow > 0 && !sRowClicked) {
                // When the row's point cannot be found, sRowClicked stays false and the next press
                // tries again; the test sees a row never clicked through the same flag.
                sOnRow = tooldialogtest::RowPoint(dialog, "vTableUse", sRow, &sRowWhere);
                sRowClicked = sOnRow;
            }
        }
        // sOnRow holds until the next mouse down, so the mouse up that belongs to a moved press
        // lands on the row too.
        if (sOnRow) posted.where = sRowWhere;
        kzplat::PostEvent(posted);
    }

    kzdialogtest::DialogPresses fPresses;
    // Static because the event poster is a plain function, with no fixture to reach through.
    static inline int32_t sRow = 0;
    static inline bool sRowClicked = false;
    static inline bool sOnRow = false;
    static inline std::vector<int16_t> sMarks;
    static inline Point sRowWhere{0, 0};
    kztest::TempFolder fFiles{"window"};
    DatabaseOpenState fState;
    bool fDataOpen = false;
    MaintenanceContext fContext;
    AMaintainDial* fDialog = nullptr;
    VEngine* fEngine = nullptr;
    bool fKeptShuttingDown = false;
    bool fKeptRestart = false;
};

TEST_F(MaintainDialTest, ThePageListNamesTheFourPagesWithTheirIcons) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    HListRecord* list = fDialog->PageList();
    ASSERT_TRUE(HListIsValid(list));
    // The form's "vTab" variable holds the list's reference, which ties the object on the form to
    // this list.
    EXPECT_EQ(Long("vTab"), HListReference(list));
    EXPECT_EQ(list->maxTextLength, 31);
    EXPECT_EQ(list->dialogMode, 0);
    ASSERT_EQ(HListCountAllItems(list), 4);
    // Item n carries page n + 1, text 29 + n and icon 8012 + n: for n = 2 that is page 3, text 31
    // and icon 8014.
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        unsigned char text[256] = {0};
        // The parent starts at -1, so the 0 expected below has to be written by HListGetItem.
        int32_t reference = 0, parent = -1;
        ASSERT_TRUE(HListGetItem(list, n, text, &reference, &parent));
        EXPECT_EQ(PascalText(text), Item(int16_t(29 + n)));
        EXPECT_EQ(reference, n + 1);
        EXPECT_EQ(parent, 0);
        HListItemInfo info;
        ASSERT_TRUE(HListGetItemInfo(list, n, &info));
        EXPECT_EQ(info.picture, 8012 + n);
        EXPECT_EQ(info.editable, 1);
    }
    EXPECT_EQ(fDialog->GetCurrentPage(), 1);
    // Each icon is one of the application's.
    for (int16_t id = 8012; id <= 8015; ++id)
        EXPECT_NE(nullptr, GetCIcon(id)) << id;
}

TEST_F(MaintainDialTest, ChoosingARowOfTheListTurnsToItsPage) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    HListRecord* list = fDialog->PageList();
    // Each page differs from the one before it, the first from page 1 where the window opens, so a
    // hit that did nothing would fail.
    for (int32_t page : {3, 2, 4, 1}) {
        SCOPED_TRACE(page);
        // Rows are looked up by their reference, which is the page number, and not by their
        // position.
        ASSERT_TRUE(HListSelectItem(list, HListFindItem(list, page, true), false, 0));
        Hit("vTab");
        EXPECT_EQ(fDialog->GetCurrentPage(), page);
    }
}

// A click on a row of the list, through the list object: its page comes up, and the list's
// current row follows the page.
TEST_F(MaintainDialTest, ClickingARowTurnsToItsPage) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    HListRecord* list = fDialog->PageList();
    // With no row height, the points computed below would all fall on the same spot.
    ASSERT_GT(list->rowHeight, 0);
    const Rect tab = DialKzGetVariableRect(Record(), "vTab");
    for (int32_t page : {3, 4, 2, 1, 3, 1}) {
        SCOPED_TRACE(page);
        // The middle of the page's row: for page 3 that is two and a half row heights below the
        // top of the list's content.
        const int16_t v =
            int16_t(list->content.top + list->rowHeight * (page - 1) + list->rowHeight / 2);
        // Apart enough for no double click.
        kzplat::AdvanceTicks(120);
        // Thirty pixels in from the left edge of the list object, at the height of the row.
        ASSERT_NO_FATAL_FAILURE(ClickAt(Point{v, int16_t(tab.left + 30)}));
        EXPECT_EQ(fDialog->GetCurrentPage(), page);
        EXPECT_EQ(list->currentRow, page);
    }
}

TEST_F(MaintainDialTest, BeforeOpenClearsTheFiguresAndTheUnboundSegmentFreeSpace) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Set to 0 and shown nowhere: the segment's free space goes to "vFreeBytes" and "vFreeK".
    EXPECT_EQ(Long("vSegFreeBytes"), 0);
    EXPECT_EQ(Long("vSegFreeK"), 0);
    EXPECT_GT(Real("vFreeBytes"), 0);
    // Kilobytes are whole ones, rounded down: 1536 free bytes show as 1.
    EXPECT_EQ(Long("vFreeK"), int32_t(int64_t(Real("vFreeBytes")) >> 10));
    EXPECT_EQ(String("vReport"), "");
    EXPECT_EQ(Long("bCompactS"), 0);
    EXPECT_EQ(Long("bRepairS"), 0);
    // No index: the index operations are off; no compiled code: nothing to leave out.
    EXPECT_FALSE(DialKzIsEnabled(Record(), "bCheckX"));
    EXPECT_FALSE(DialKzIsEnabled(Record(), "bRepairX"));
    EXPECT_FALSE(DialKzIsEnabled(Record(), "bDropCompiled"));
    EXPECT_TRUE(DialKzIsEnabled(Record(), "bCompactS"));
}

TEST_F(MaintainDialTest, TwentySegmentsAreListedWithTheirSizesInKilobytes) {
    ASSERT_NO_FATAL_FAILURE(OpenData(20));
    ASSERT_EQ(DataSegmentCount(fState.fData), 20);
    // A segment of 1536 bytes is 1 KB.
    GetDataSegment(fState.fData, 7)->fEnd = 1536;
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(DialKzGetArraySize(Record(), "vDataSeg"), 20);
    ASSERT_EQ(DialKzGetArraySize(Record(), "vDataSize"), 20);
    for (int32_t n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const DataSegment* s = GetDataSegment(fState.fData, n);
        // The list takes a segment's size from its end in memory, not from the file's length, so
        // the 1536 set above shows without the file changing.
        EXPECT_EQ(DialKzGetArrayLong(Record(), "vDataSize", n), s->fEnd / 1024);
        // The path, or its first folders, "..." and its end as they fit the list.
        Str255 full = {0};
        FileSpecToPathText(full, &s->fSpec);
        const std::string path = PascalText(full);
        const std::string shown = kzdialogtest::DialogArrayString(Record(), "vDataSeg", n);
        // The text from the last colon on, the colon included, is the part that survives any
        // shortening.
        const std::string name = path.substr(path.rfind(':'));
        EXPECT_EQ(shown.substr(shown.size() - name.size()), name);
        // Whether a path is shortened depends on how long the temporary folder's path is, so both
        // forms are accepted.
        if (shown != path) {
            EXPECT_NE(shown.find("..."), std::string::npos) << shown;
            EXPECT_EQ(shown.substr(0, shown.find("...")), path.substr(0, shown.find("...")));
        }
    }
    EXPECT_EQ(DialKzGetArrayLong(Record(), "vDataSize", 7), 1);
    // Element 1 is selected and its details shown; clicking another shows its own.
    EXPECT_EQ(Long("vDataSeg"), 1);
    // An end equal to the maximum size makes the segment full, which text 34 tells. It is set
    // after the window opened, so the status shown has to be worked out at the click.
    GetDataSegment(fState.fData, 3)->fMaximumSize = GetDataSegment(fState.fData, 3)->fEnd;
    EXPECT_EQ(String("vOneSegStatus"), "");
    DialKzSetLong(Record(), "vDataSeg", 3);
    Hit("vDataSeg");
    EXPECT_EQ(String("vOneSegStatus"), Item(34));
    int64_t length = 0;
    ASSERT_EQ(noErr, FSGetForkSize(GetDataSegment(fState.fData, 3)->fFile, &length));
    // The details of one segment use the real length of its file, unlike the list, which uses the
    // segment's end.
    EXPECT_EQ(Real("vSegSizeBytes"), double(length));
    EXPECT_EQ(Long("vSegSizeK"), int32_t(length >> 10));
}

TEST_F(MaintainDialTest, TheDataFileUsageIsTheEnginesFigures) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    double used = 0, total = 0;
    int32_t percent = 0;
    // The expected figures come from the engine's own computation on the same data, so the test
    // covers how they are shown and not how they are counted.
    ComputeDataSegmentUsage(fState.fData, &used, &total, &percent);
    ASSERT_GT(total, 0);
    EXPECT_EQ(Long("vDtUsage"), percent);
    EXPECT_EQ(Real("vUsedDSBytes"), used);
    EXPECT_EQ(Real("vTotalDSBytes"), total);
    EXPECT_EQ(Real("vFreeDSBytes"), total - used);
    // Converted from a real number by cutting the fraction: 1536 bytes are 1.5 and show as 1.
    EXPECT_EQ(Long("vUsedDSK"), int32_t(used / 1024));
    EXPECT_EQ(Long("vTotalDSK"), int32_t(total / 1024));
    // From 75 percent used the status is text 36, and below that text 35.
    EXPECT_EQ(String("vDCompStatus"), Item(percent >= 75 ? 36 : 35));
}

// Used bytes, total bytes and the percentage and status the structure page shows.
TEST_F(MaintainDialTest, TheUsageThresholdIsSeventyFivePercent) {
    // Percentages are rounded down: 749 of 1000 gives 74. The row of 4095 of 4096 expects 75, as 3
    // of 4 whole kilobytes give, while 1023 of 1024 expects 99, which comes from the bytes
    // themselves. A total of zero gives 0 whatever is used.
    const struct {
        int32_t used, total, percent;
    } rows[] = {
        {75 * 1024, 100 * 1024, 75},
        {74 * 1024, 100 * 1024, 74},
        {750, 1000, 75},
        {749, 1000, 74},
        {1023, 1024, 99},
        {3 * 1024 + 1023, 4 * 1024, 75},
        {0, 0, 0},
        {100, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.used) + " of " + std::to_string(row.total));
        EXPECT_EQ(StructureUsagePercent(row.used, row.total), row.percent);
    }
}

// Without a structure file the figures are zero, and the status is text 37, the one also used
// below 75 percent.
TEST_F(MaintainDialTest, AStructureThatIsNotOpenShowsNoUsage) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Long("vTotalSTBytes"), 0);
    EXPECT_EQ(Long("vStUsage"), 0);
    EXPECT_EQ(String("vSCompStatus"), Item(37));
    EXPECT_EQ(String("vStructure"), "");
}

TEST_F(MaintainDialTest, TheStructureUsageIsItsPseudoFilesFigures) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(OpenStructure({{0x54455354, 1}}));
    ASSERT_NO_FATAL_FAILURE(Open());
    int32_t data = 0, map = 0, total = 0;
    PseudoGetResFileUsage(fState.fStructureResFile, &data, &map, &total);
    ASSERT_GT(total, 0);
    // The used part of a structure file is its resource data together with its map; the rest of
    // the total is free.
    const int32_t used = data + map;
    EXPECT_EQ(Long("vUsedSTBytes"), used);
    EXPECT_EQ(Long("vUsedSTK"), used / 1024);
    EXPECT_EQ(Long("vFreeSTBytes"), total - used);
    // The free kilobytes are the difference of two rounded figures, not the free bytes divided.
    // With 4096 in all and 1025 used, 4 - 1 shows 3, while the 3071 free bytes would give 2.
    EXPECT_EQ(Long("vFreeSTK"), total / 1024 - used / 1024);
    EXPECT_EQ(Long("vTotalSTK"), total / 1024);
    const int32_t percent = StructureUsagePercent(used, total);
    EXPECT_EQ(Long("vStUsage"), percent);
    EXPECT_EQ(String("vSCompStatus"), Item(percent >= 75 ? 38 : 37));
    // The structure's path as it fits its object.
    Str255 full = {0};
    FileSpecToPathText(full, &fState.fStructureSpec);
    const std::string path = PascalText(full);
    const std::string shown = String("vStructure");
    // The last nine characters are the colon and the file name, which stay even when the middle is
    // shortened.
    EXPECT_EQ(shown.substr(shown.size() - 9), ":Base.KzB");
    if (shown != path) {
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    }
}

// Widths depend on the font in use when they are measured, so the tests below derive their limits
// from this function instead of writing down pixel counts.
int16_t WidthOf(const std::string& text) {
    return StringWidth(PStr(text));
}

TEST_F(MaintainDialTest, APathTooWideKeepsItsFirstFoldersAndItsEnd) {
    // The candidates in turn, each kept when it fits: with longer folder names each is
    // narrower than the one before.
    const std::string path = "Disk:Alpha:Bravo:Charlie:Delta:file";
    // The candidates keep two, one or none of the folders before the file name; the first two
    // parts of the path stay in each of them.
    const std::string two = "Disk:Alpha:...:Charlie:Delta:file";
    const std::string one = "Disk:Alpha:...:Delta:file";
    const std::string none = "Disk:Alpha:...:file";
    // The rows below rely on each candidate being strictly narrower than the one before. With
    // another font this may fail, and it should fail here rather than in a row.
    ASSERT_LT(WidthOf(two), WidthOf(path));
    ASSERT_LT(WidthOf(one), WidthOf(two));
    ASSERT_LT(WidthOf(none), WidthOf(one));
    // Each candidate is tried at exactly its own width, where it still fits, and at one less,
    // where the next one is taken. When not even the shortest fits, the path comes back whole, as
    // it does for width 0.
    const struct {
        std::string path;
        int16_t width;
        std::string shown;
    } rows[] = {
        {path, WidthOf(path), path},
        {path, int16_t(WidthOf(path) - 1), two},
        {path, WidthOf(two), two},
        {path, int16_t(WidthOf(two) - 1), one},
        {path, WidthOf(one), one},
        {path, int16_t(WidthOf(one) - 1), none},
        {path, WidthOf(none), none},
        {path, int16_t(WidthOf(none) - 1), path},
        {path, 0, path},
        // One or two colons: never shortened.
        {"Disk:file", 1, "Disk:file"},
        {"Disk:Alpha:file", 1, "Disk:Alpha:file"},
        {"file", 1, "file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path + " in " + std::to_string(row.width));
        Str255 shown = {0};
        ShortenPathToWidth(row.path.c_str(), row.width, shown);
        EXPECT_EQ(PascalText(shown), row.shown);
    }
    // Disk:A:B:C:D:file: "..." is wider than "B", so the first candidate is never narrower than
    // the path; the others are taken as they fit.
    const std::string shortPath = "Disk:A:B:C:D:file";
    const std::string shortOne = "Disk:A:...:D:file";
    const std::string shortNone = "Disk:A:...:file";
    // These three lines check the premises of the rows below: the first candidate gains nothing,
    // and the last is narrower than the second.
    ASSERT_GE(WidthOf("Disk:A:...:C:D:file"), WidthOf(shortPath));
    ASSERT_LE(WidthOf(shortOne), WidthOf(shortPath));
    ASSERT_LT(WidthOf(shortNone), WidthOf(shortOne));
    // The second candidate may be exactly as wide as the path. One unit less than the path is then
    // too little for it as well, so that row expects the third.
    const struct {
        int16_t width;
        std::string shown;
    } shortRows[] = {
        {WidthOf(shortPath), shortPath},
        {int16_t(WidthOf(shortPath) - 1),
         WidthOf(shortOne) < WidthOf(shortPath) ? shortOne : shortNone},
        {int16_t(WidthOf(shortOne) - 1), shortNone},
        {WidthOf(shortNone), shortNone},
        {int16_t(WidthOf(shortNone) - 1), shortPath},
    };
    for (const auto& row : shortRows) {
        SCOPED_TRACE(std::to_string(row.width));
        Str255 shown = {0};
        ShortenPathToWidth(shortPath.c_str(), row.width, shown);
        EXPECT_EQ(PascalText(shown), row.shown);
    }
    // A path longer than 255 characters that fits nowhere is cut to 255.
    const std::string longPath = "V:" + std::string(300, 'x');
    Str255 shown = {0};
    ShortenPathToWidth(longPath.c_str(), 10, shown);
    // The first byte of a Str255 is its length. The path has 302 characters and a single colon, so
    // no folder can be left out and the text is cut.
    EXPECT_EQ(shown[0], 255);
}

TEST_F(MaintainDialTest, ChosenTablesAskForAllRecordsOnlyWhenEveryTableIsChosen) {
    // With all tables chosen the request sets the flag for all of them and still lists each one;
    // with none chosen the record check is off altogether.
    const struct {
        const char* what;
        std::vector<uint8_t> chosen;
        bool records, allRecords;
        std::vector<int32_t> tables;
    } rows[] = {
        {"every table", {1, 1, 1}, true, true, {1, 2, 3}},
        {"some", {0, 1, 1}, true, false, {2, 3}},
        {"none", {0, 0, 0}, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<TableSelectEntry> entries;
        for (size_t i = 0; i < row.chosen.size(); ++i)
            entries.push_back({int32_t(i + 1), row.chosen[i]});
        const DataCheckRequest r =
            ChosenTablesRequest(entries.data(), int32_t(entries.size()), true, nullptr);
        EXPECT_TRUE(r.fRepair);
        EXPECT_EQ(r.fCheckRecords, row.records);
        EXPECT_EQ(r.fAllTables, row.allRecords);
        std::vector<int32_t> tables;
        for (const DataCheckSelection& s : r.fSelection) {
            tables.push_back(s.fTable);
            // A chosen table is passed with -1 in place of a record number.
            EXPECT_EQ(s.fRecord, -1);
        }
        EXPECT_EQ(tables, row.tables);
        EXPECT_FALSE(r.fCheckIndexes);
        EXPECT_FALSE(r.fAllIndexes);
        EXPECT_TRUE(r.fIndexes.empty());
    }
    // Indexes the same way, by their 1-based numbers.
    const uint8_t some[] = {1, 0, 1};
    // The marks are read by position and the numbers are one more: marks 1, 0, 1 give indexes 1
    // and 3.
    DataCheckRequest x = ChosenIndexesRequest(some, 3, false, nullptr);
    EXPECT_FALSE(x.fCheckRecords);
    EXPECT_TRUE(x.fCheckIndexes);
    EXPECT_FALSE(x.fAllIndexes);
    EXPECT_EQ(x.fIndexes, (std::vector<int32_t>{1, 3}));
    const uint8_t all[] = {1, 1};
    x = ChosenIndexesRequest(all, 2, false, nullptr);
    EXPECT_TRUE(x.fAllIndexes);
    // With none chosen the engine still runs, checking nothing: its report says so.
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<TableSelectEntry> none = {{1, 0}, {2, 0}};
    // The engine writes its text into this handle, which stays the test's to dispose of. Its size
    // above zero shows that a report was made.
    Handle report = NewHandle(0);
    const DataCheckRequest r = ChosenTablesRequest(none.data(), 2, false, report);
    const DataCheckOutcome outcome = CheckDataFile(fState.fData, r);
    EXPECT_FALSE(outcome.fDamage);
    EXPECT_GT(GetHandleSize(report), 0);
    DisposeHandle(report);
}

// "bCheckT" through the table dialog: every table or some of them chosen run the check under
// the chosen tables' heading; none chosen cannot be accepted, so nothing runs.
TEST_F(MaintainDialTest, TheTableDialogChoosesWhatTheCheckOfChosenTablesRuns) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    Str255 clean = {0};
    GetIndStringCached(clean, kCheckResultTexts, kResultClean);
    constexpr int16_t kChosen = kTableChosenMark, kLeftOut = kTableLeftOutMark;
    // The heading is the same for all tables and for some of them; it does not name the tables
    // checked.
    const std::string ran = Item(kWindowCheckHeading) + Item(kWindowChosenTablesHeading) + "\r" +
                            PascalText(clean) + "\r";
    // Runs end on the report page, and dialogs left without acceptance on page 4 with an empty
    // report. In the row "none" the "bRepair" press has no effect, so "bCancel" is still needed to
    // leave the dialog. In the second row the press on "tCheckTitle" is the one moved to row 2 of
    // the list.
    const struct {
        const char* what;
        std::vector<std::string> presses;
        int32_t row;
        std::vector<int16_t> marks;
        std::string report;
        int16_t page;
    } rows[] = {
        {"every table", {"bRepair"}, 0, {kChosen, kChosen}, ran, kMaintenanceReportPage},
        {"the second table left out",
         {"tCheckTitle", "bRepair"},
         2,
         {kChosen, kLeftOut},
         ran,
         kMaintenanceReportPage},
        {"none", {"vNoTable", "bRepair", "bCancel"}, 0, {kLeftOut, kLeftOut}, "", 4},
        {"cancelled", {"bCancel"}, 0, {kChosen, kChosen}, "", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one window. The report is emptied, the page list shown and page 4 brought
        // back, so a row does not see what the previous run left.
        RestartMaintenanceReport(*fDialog->Report());
        DialKzShowHideVariable(Record(), "vTab", true);
        DialKzGotoPage(Record(), 4);
        ScriptTables(row.presses, row.row);
        Hit("bCheckT");
        EXPECT_EQ(ScriptedLeft("FDSelectTable"), 0);
        // Tells a row that was really clicked from a press that stayed on the static text, and
        // checks that no row was clicked where none was asked for.
        EXPECT_EQ(sRowClicked, row.row > 0);
        EXPECT_EQ(sMarks, row.marks) << "the marks as the last press found them";
        EXPECT_EQ(ReportStream(), row.report);
        EXPECT_EQ(fDialog->GetCurrentPage(), row.page);
    }
}

TEST_F(MaintainDialTest, TheStructureRequestsClearEveryOptionAndTheLogin) {
    // Only the mode follows the argument; the other fields are the same for a check and a repair.
    for (bool repair : {false, true}) {
        const StructureCheckRequest r = WindowStructureRequest(repair);
        EXPECT_EQ(r.mode, repair ? kRepairMode : kCheckMode);
        EXPECT_EQ(r.askLogin, 0);
        EXPECT_EQ(r.autoStart, 0);
        EXPECT_EQ(r.discardUnreferenced, 0);
        EXPECT_EQ(r.selection, nullptr);
        EXPECT_EQ(r.selectionCount, 0);
    }
}

// An accepted details dialog after a check: each checked area's choice is its level.
TEST_F(MaintainDialTest, TheRepairChoicesFollowTheLevelsOfTheAreasChecked) {
    // In the mask, 2 stands for the data and 4 for the indexes. An area outside the mask keeps
    // choice 0 whatever its level: mask 2 with levels 1 and 3 gives choices 1 and 0.
    const struct {
        int32_t mask, data, index, dataChoice, indexChoice;
    } rows[] = {
        {2, 1, 3, 1, 0}, {2, 2, 0, 2, 0}, {2, 3, 1, 3, 0}, {4, 2, 1, 0, 1},
        {4, 0, 3, 0, 3}, {6, 1, 2, 1, 2}, {6, 3, 0, 3, 0},
    };
    for (const auto& row : rows) {
        // The three figures are packed into one number for the trace: mask 6 with levels 3 and 0
        // reads 630.
        SCOPED_TRACE(row.mask * 100 + row.data * 10 + row.index);
        MaintenanceContext c;
        c.fDatabase = OpenDatabase();
        c.fStructureLevel = 1;
        c.fDataLevel = row.data;
        c.fIndexLevel = row.index;
        SetChoicesForCheckedAreas(c, row.mask);
        EXPECT_EQ(c.fDataChoice, row.dataChoice);
        EXPECT_EQ(c.fIndexChoice, row.indexChoice);
        // The structure was given level 1, yet its choice stays at nothing, since the masks used
        // here cover data and indexes.
        EXPECT_EQ(c.fStructureChoice, kRepairNothing);
    }
}

TEST_F(MaintainDialTest, ACompiledOnlyStructureCannotBeCompactedOrRepaired) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(OpenStructure({{kVariableTable, 0}}));
    ASSERT_EQ(DetectCompiledStructure(fState.fStructureResFile), kStructureCompiledOnly);
    // The window learns that the structure is compiled from its context, so this is set before
    // Open.
    fContext.fCompiled = 1;
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const char* name : {"bCompactS", "bRepairS", "bDropCompiled"})
        EXPECT_FALSE(DialKzIsEnabled(Record(), name)) << name;
    // A check stays possible on such a structure; compacting, repairing and leaving out the
    // compiled code do not.
    EXPECT_TRUE(DialKzIsEnabled(Record(), "bCheckS"));
}

TEST_F(MaintainDialTest, TheCompileCounterCountsFromZero) {
    ASSERT_NO_FATAL_FAILURE(OpenStructure());
    CPseudoResFile* file = PseudoFindResFile(fState.fStructureResFile);
    // The new file holds no counter, so the first call has to create it with 1 and the following
    // ones add to it.
    for (uint32_t expected : {1u, 2u, 3u}) {
        ASSERT_TRUE(IncrementCompileCounter(fState.fStructureResFile));
        Handle h = file->ReadResourceCopy(kCompileCounterType, kCompileCounterId, nullptr);
        ASSERT_NE(nullptr, h);
        ASSERT_EQ(GetHandleSize(h), 4);
        const auto* b = reinterpret_cast<const uint8_t*>(*h);
        // The counter is four bytes with the most significant first, read byte by byte so that the
        // machine's own order does not matter: 0, 0, 0, 3 is 3.
        EXPECT_EQ(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3],
                  expected);
        DisposeHandle(h);
    }
    // A number that names no open structure file makes the call fail instead of creating a counter
    // elsewhere.
    EXPECT_FALSE(IncrementCompileCounter(12345));
}

TEST_F(MaintainDialTest, RepairingAStructureWithCompiledCodeBesideItsMethodsCountsIt) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(OpenStructure({{kVariableTable, 0}, {kMethods, 1}, {kNativeCode, 1}}));
    ASSERT_EQ(DetectCompiledStructure(fState.fStructureResFile), kStructureCompiledWithMethods);
    fContext.fCompiled = 1;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(DialKzIsEnabled(Record(), "bRepairS"));
    CPseudoResFile* file = PseudoFindResFile(fState.fStructureResFile);
    ASSERT_NE(nullptr, file);
    // A size below the counter's four bytes means that no counter has been written yet.
    EXPECT_LT(file->GetResourceSize(kCompileCounterType, kCompileCounterId), 4);
    // Each run started by the dialog's button, its result page then left by OK.
    fPresses.Press("FDCheckStruct", {"bCheck", "bOK"});
    Hit("bCheckS");
    EXPECT_EQ(fPresses.Left("FDCheckStruct"), 0);
    // A check leaves the counter alone; the repair below is the run that has to raise it.
    EXPECT_LT(file->GetResourceSize(kCompileCounterType, kCompileCounterId), 4);
    fPresses.Press("FDRepairStruct", {"bCheck", "bOK"});
    Hit("bRepairS");
    EXPECT_EQ(fPresses.Left("FDRepairStruct"), 0);
    Handle h = file->ReadResourceCopy(kCompileCounterType, kCompileCounterId, nullptr);
    ASSERT_NE(nullptr, h);
    // The last byte is the lowest one, so a single repair reads as 1 here.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(*h)[3], 1);
    DisposeHandle(h);
}

TEST_F(MaintainDialTest, CheckingEverythingWritesTheReportAndStampsTheDate) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    int16_t day = 0, month = 0, year = 0;
    GetOperationDate(GetOpenDataFile(), 3, &day, &month, &year);
    // Year 0 is how an operation that has never been run reads, so the 2004 found later comes from
    // this check.
    EXPECT_EQ(year, 0);
    DialKzGotoPage(Record(), 4);
    // The click needs the button on the page shown, hence the change to page 4 just before it.
    ASSERT_NO_FATAL_FAILURE(Click("bCheckAll"));
    // The report page with the heading, then the engine's closing text.
    EXPECT_EQ(fDialog->GetCurrentPage(), kMaintenanceReportPage);
    // The page left for the report is remembered; "bBack" at the end of the test uses it to
    // return.
    EXPECT_EQ(fDialog->Report()->fSavedPage, 4);
    Str255 clean = {0};
    GetIndStringCached(clean, kCheckResultTexts, kResultClean);
    const std::string expected = Item(9) + Item(16) + "\r" + PascalText(clean) + "\r";
    const std::string stream(*fDialog->Report()->fStream,
                             size_t(GetHandleSize(fDialog->Report()->fStream)));
    EXPECT_EQ(stream, expected);
    // The report is short enough to be shown whole, so the form's text equals the stream.
    EXPECT_EQ(Text("vReport"), expected);
    // Date 3 is the check's: the history shows it.
    GetOperationDate(GetOpenDataFile(), 3, &day, &month, &year);
    EXPECT_EQ(year, 2004);
    int16_t d = 0, m = 0, y = 0;
    DialKzGetDate(Record(), "vLastDCheck", &d, &m, &y);
    EXPECT_EQ(d, day);
    EXPECT_EQ(m, month);
    EXPECT_EQ(y, year);
    // Back to the page the report was brought up from.
    Hit("bBack");
    EXPECT_EQ(fDialog->GetCurrentPage(), 4);
}

// A selection dialog that ends without acceptance (or a database without index) ends the click:
// nothing runs and no report comes up.
TEST_F(MaintainDialTest, ACancelledSelectionRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    DialKzGotoPage(Record(), 4);
    for (const char* object : {"bCheckT", "bRepairT", "bCheckX", "bRepairX"}) {
        SCOPED_TRACE(object);
        // The tables' dialog is cancelled; without index the indexes' dialog never opens.
        if (std::strcmp(object, "bCheckT") == 0 || std::strcmp(object, "bRepairT") == 0)
            fPresses.Press("FDSelectTable", {"bCancel"});
        Hit(object);
        EXPECT_EQ(fPresses.Left("FDSelectTable"), 0);
        // An empty stream shows that not even the heading was written, so the selection is settled
        // before a report is begun.
        EXPECT_EQ(GetHandleSize(fDialog->Report()->fStream), 0);
        EXPECT_EQ(fDialog->GetCurrentPage(), 4);
    }
}

// With indexes the indexes' dialog opens; cancelled, or left with no index chosen (its OK then
// does nothing), it runs nothing either.
TEST_F(MaintainDialTest, ACancelledIndexSelectionRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenData(1, 2));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(DialKzIsEnabled(Record(), "bCheckX"));
    DialKzGotoPage(Record(), 4);
    const std::vector<std::vector<std::string>> answers = {{"bCancel"},
                                                           {"bNoTable", "bRepair", "bCancel"}};
    for (const char* object : {"bCheckX", "bRepairX"}) {
        for (const std::vector<std::string>& presses : answers) {
            SCOPED_TRACE(std::string(object) + " " + presses.front());
            fPresses.Press("FDSelectIndex", presses);
            Hit(object);
            // With no press left over, "bCancel" was taken too. Had "bRepair" closed the dialog
            // with nothing chosen, that press would still be waiting.
            EXPECT_EQ(fPresses.Left("FDSelectIndex"), 0);
            EXPECT_EQ(GetHandleSize(fDialog->Report()->fStream), 0);
            EXPECT_EQ(fDialog->GetCurrentPage(), 4);
        }
    }
}

TEST_F(MaintainDialTest, TheRepairByCompactionReportsUnderItsHeading) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    DialKzGotoPage(Record(), 4);
    Hit("bRepairTAG");
    const std::string stream(*fDialog->Report()->fStream,
                             size_t(GetHandleSize(fDialog->Report()->fStream)));
    const std::string heading = Item(11) + Item(17) + "\r";
    // The closing text itself is not compared; the stream only has to be longer than the heading.
    ASSERT_GT(stream.size(), heading.size()) << "the recovery's closing text follows";
    EXPECT_EQ(stream.substr(0, heading.size()), heading);
    EXPECT_EQ(Text("vReport"), stream);
    EXPECT_EQ(fDialog->Report()->fSavedPage, 4);
    EXPECT_EQ(fDialog->GetCurrentPage(), kMaintenanceReportPage);
}

TEST_F(MaintainDialTest, ALongReportShowsItsFirstWholeLines) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    MaintenanceReport* report = fDialog->Report();
    ASSERT_NE(nullptr, report);
    EXPECT_TRUE(IsReportActive());
    // Starts from an empty stream, so that the sizes below count these lines alone.
    RestartMaintenanceReport(*report);
    // 40,000 bytes: 307 lines of 130 bytes and one of 90, each ended by its CR.
    std::string all;
    for (int n = 0; n < 308; ++n) {
        // 307 lines of 130 bytes are 39,910, and the last line of 90 makes 40,000. The letters
        // change from line to line, so a text starting at the wrong line would not match.
        std::string line(n < 307 ? 129 : 89, char('a' + n % 26));
        ReportAppendString(report, line);
        all += line + "\r";
    }
    ASSERT_EQ(GetHandleSize(report->fStream), 40000);
    fDialog->ShowReport();
    // The whole lines within 32,000 bytes: 246 of them.
    const std::string shown = Text("vReport");
    // 246 lines of 130 bytes end at 31,980; the next one would end at 32,110, past the limit, and
    // is left out whole.
    EXPECT_EQ(shown.size(), 31980u);
    EXPECT_EQ(shown, all.substr(0, 31980));
    EXPECT_EQ(fDialog->GetCurrentPage(), kMaintenanceReportPage);
    // Exactly 32,000 bytes of whole lines are shown whole.
    RestartMaintenanceReport(*report);
    for (int n = 0; n < 400; ++n)
        ReportAppendString(report, std::string(99, 'b'));
    fDialog->ShowReport();
    // Here 320 lines of 100 bytes end exactly at the limit, which is therefore included; the other
    // 80 lines are not shown.
    EXPECT_EQ(Text("vReport").size(), 32000u);
}

TEST_F(MaintainDialTest, ClosingTheWindowForgetsItAndItsReport) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(MaintenanceWindow(), fDialog);
    // The context points to the window's own report, so closing the window has to clear this
    // pointer as well.
    EXPECT_EQ(fContext.fReport, fDialog->Report());
    EXPECT_TRUE(IsReportActive());
    // Fetched before the close, since the list is reached through the window.
    HListRecord* list = fDialog->PageList();
    fDialog->CloseModeless(0);
    // Cleared so that TearDown does not close the window a second time.
    fDialog = nullptr;
    EXPECT_EQ(MaintenanceWindow(), nullptr);
    EXPECT_EQ(fContext.fReport, nullptr);
    EXPECT_FALSE(IsReportActive());
    EXPECT_FALSE(HListIsValid(list));
}

TEST_F(MaintainDialTest, QuitAndReopenSetTheClosingFlags) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    AppState().shuttingDown = false;
    AppState().restartRequested = false;
    Hit("bQuit");
    EXPECT_TRUE(AppState().shuttingDown);
    EXPECT_FALSE(AppState().restartRequested);
    // Cleared between the two buttons, so that the second one has to set the flag itself.
    AppState().shuttingDown = false;
    Hit("bReopen");
    EXPECT_TRUE(AppState().shuttingDown);
    EXPECT_TRUE(AppState().restartRequested);
    // TearDown closes the window before it puts the kept flags back, so both are cleared here
    // first.
    AppState().shuttingDown = false;
    AppState().restartRequested = false;
}

// The pages whose figures do not depend on the test's folder, drawn with box glyphs: the
// history (no operation yet) and the maintenance buttons (no index: the index operations off).
TEST_F(MaintainDialTest, TheHistoryAndMaintenancePagesMatchTheirGoldens) {
    ASSERT_NO_FATAL_FAILURE(OpenData());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Pages 2 and 3 are drawn and written as well, but not compared, as they show paths of the
    // temporary folder.
    for (int16_t page : {1, 2, 3, 4}) {
        SCOPED_TRACE(page);
        DialKzGotoPage(Record(), page);
        const std::string name = "maintenance_window_page" + std::to_string(page) + ".png";
        const kztest::Bytes drawn = Picture(name);
        if (page == 1 || page == 4) {
            // The comparison is between the bytes of the PNG files, so a single changed pixel
            // fails it.
            EXPECT_EQ(drawn,
                      kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/maintenance/" + name));
        }
    }
}

} // namespace
