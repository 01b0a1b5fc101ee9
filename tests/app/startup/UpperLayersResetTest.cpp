// The entries of the drawing layer and the layers above it come back to their start with the
// tests' reset of the table: what a test changes in the drawing settings, the printing state,
// the text-edit frames, the looks, the forms, the dialogs, the damage registers' services and
// the maintenance loop is gone before the next test.
#include <gtest/gtest.h>

#include <iterator>

#include "access/AccessServices.h"
#include "dialogs/DialKzEngine.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/TextRendering.h"
#include "drawing/painters/VPainter.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/AIconList.h"
#include "forms/definitions/FormStream.h"
#include "forms/execution/ArrayValues.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormGridViews.h"
#include "forms/objects/VFormObject_Control.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridFont.h"
#include "looks/core/VI_Manager.h"
#include "looks/platinum/PlatinumColors.h"
#include "maintenancewindow/MaintenanceLoop.h"
#include "startup/Toolbox.h"
#include "storage/Records.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// A view maker some caller installed and never took back.
IFormGridViews gLeftInstalledViews;

using P = ProcessWidePlace;

// Whether the entry at the place answers that its state is at its start.
bool AtStart(ProcessWidePlace place) {
    const ProcessWideEntry* entry = GetProcessWideEntry(place);
    EXPECT_NE(entry, nullptr) << static_cast<int>(place);
    EXPECT_NE(entry ? entry->atStart : nullptr, nullptr) << entry->name;
    return entry && entry->atStart && entry->atStart();
}

// What a test may leave behind in each of the upper layers' entries.
void ChangeUpperLayersState() {
    SetMappedFontNumbers(77, 78);
    SetSmoothTextRendering(true);
    SetStandardColor(StandardColor::kMidGray, RGBColor{1, 2, 3});
    RecordAppearanceVersion();
    { VPainter painter; }
    SetPrintFormatSetting(3);
    SetOffscreenBufferMode(2);
    TextBoxFrames().current = TextBoxFrames().singleLine;
    SetDeadKeyPending(true);
    CreateLookManager();
    RGBColor accent{};
    GetPlatinumAccent(1, &accent);
    NextDefaultVariableNumber();
    SetScrollBarDefinition(kLiveScrollBarProc + 1);
    SetCurrentIconList(gStructureIconList);
    gFormModeSettings.modeWord = 5;
    SetTableInEntry(7, true);
    gInFormEventHandler = 1;
    SharedTypeAheadBuffer().AddKey('a', 1);
    DefaultHeaderFont()->SetSize(20);
    SetFormGridViews(&gLeftInstalledViews);
    VCellScrolledView::NextDrawStamp();
    TheMaintenanceLoop().leave = true;
    SetAccessDialogServices(nullptr);
    SetStorageDamageServices(nullptr);
    // A dialog record makes its form context; both stay live until the dialog is closed.
    ASSERT_NE(DialKzNewDialog(true), nullptr);
    ASSERT_NE(DialKzNewSaveRecord(), nullptr);
}

TEST(UpperLayersReset, EveryEntryOfTheUpperLayersIsBackAtItsStart) {
    ASSERT_TRUE(InitToolbox(nullptr, 0));
    // The places whose state the change above reaches: each answers no before the reset.
    const ProcessWidePlace changed[] = {
        P::kPainterState,    P::kPrintSession,   P::kOffscreenBuffer,    P::kTextEngine,
        P::kTextBoxFrames,   P::kLookManager,    P::kIconLists,          P::kLayoutObjectNames,
        P::kFormObjects,     P::kFormContexts,   P::kFormProcessGlobals, P::kGridDefaults,
        P::kGridDrawStamps,  P::kGridViewMaker,  P::kFormDialogs,        P::kAccessDialogs,
        P::kDamageRegisters, P::kMaintenanceLoop};
    const ProcessWidePlace others[] = {P::kLookHandlers,      P::kPictureServices, P::kEngineBridge,
                                       P::kEngineServices,    P::kCursor,          P::kActiveFocus,
                                       P::kMenuSupport,       P::kWindowList,      P::kDragHandlers,
                                       P::kTextServicesProcs, P::kGridColumnSizer};
    for (ProcessWidePlace place : changed)
        EXPECT_TRUE(AtStart(place)) << GetProcessWideEntry(place)->name;
    ChangeUpperLayersState();
    for (ProcessWidePlace place : changed)
        EXPECT_FALSE(AtStart(place)) << GetProcessWideEntry(place)->name;
    ResetProcessWideStateForTest();
    for (ProcessWidePlace place : changed)
        EXPECT_TRUE(AtStart(place)) << GetProcessWideEntry(place)->name;
    for (ProcessWidePlace place : others)
        EXPECT_TRUE(AtStart(place)) << GetProcessWideEntry(place)->name;
    ExitToolbox();
}

} // namespace
