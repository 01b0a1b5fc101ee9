#include "drawing/DrawingState.h"

#include <iterator>

#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/PictureScan.h"
#include "drawing/TextRendering.h"
#include "drawing/VCopLookHandler.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "drawing/pictures/PictureFiles.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StandardColors.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "drawing/quickdraw/TextDrawingHelpers.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// What the start reads of the system and the structure (the Appearance version, the theme's
// fonts, the text smoothing, the standard colours, the style sheets) and what the painters and
// the key filter keep: all of it as before the start, which sets it again on every run.
void ResetDrawingSettings() {
    ResetPainterProcessState();
    ForgetAppearanceVersion();
    ResetMappedFontNumbers();
    SetSmoothTextRendering(false);
    ResetStandardColorsForTest();
    ResetStyleSheets();
    ResetTextEditKeyFilter();
}

bool AreDrawingSettingsAtStart() {
    return IsPainterStateAtStart() && GetRecordedAppearanceVersion() == 0 && !HasAppearance11() &&
           GetMappedSystemFont() == kMappedSystemFont &&
           GetMappedApplicationFont() == kMappedApplicationFont && !SmoothTextRendering() &&
           AreStandardColorsAtStart() && AreStyleSheetsAtStart() && IsTextEditKeyFilterAtStart();
}

void InstallPictureServices() {
    InstallClipPictureScan();
    InstallPictureFileServices();
}

void RemovePictureServices() {
    RemovePictureFileServices();
    RemoveClipPictureScan();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLookHandlers, "look handlers",
     // A handler that cannot be made leaves the start incomplete: nothing draws without it.
     [](const ProcessWideStart&) {
         if (!CreateLookHandlers()) MarkProcessWideEntryIncomplete(ProcessWidePlace::kLookHandlers);
     },
     // The grey look's shared accent table goes with the handlers; the next one made asks for
     // it again.
     [] {
         DisposeLookHandlers();
         DisposeCopAccentTable();
     },
     [] {
         ClearTextBoxProcs();
         DisposeCopAccentTable();
     },
     AreLookHandlersAsMade},
    {ProcessWidePlace::kPainterState, "painters and drawing settings",
     // The settings the start read stay after the shut-down, for what runs after it.
     [](const ProcessWideStart&) { ResetDrawingSettings(); }, ResetPainterProcessState,
     ResetDrawingSettings, AreDrawingSettingsAtStart},
    {ProcessWidePlace::kPictureServices, "clipboard picture walk and picture file import",
     [](const ProcessWideStart&) { InstallPictureServices(); }, RemovePictureServices,
     [] {
         RemovePictureServices();
         InstallPictureServices();
     },
     [] { return IsClipPictureScanInstalled() && ArePictureFileServicesInstalled(); }},
    {ProcessWidePlace::kOffscreenBuffer, "offscreen buffering mode",
     [](const ProcessWideStart&) { InstallDrawingShellServices(); }, RemoveDrawingShellServices,
     [] {
         RemoveDrawingShellServices();
         InstallDrawingShellServices();
     },
     [] { return AreDrawingShellServicesInstalled() && IsOffscreenBufferAtStart(); }},
    // The session is made on first use; the shut-down and the tests' reset forget it.
    {ProcessWidePlace::kPrintSession, "print session", nullptr, ResetPrintingState,
     ResetPrintingState, IsPrintingStateAtStart},
};

} // namespace

void RegisterDrawingState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
