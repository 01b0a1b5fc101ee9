#include "drawing/DrawingState.h"

#include <iterator>

#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/PictureScan.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/pictures/PictureFiles.h"
#include "drawing/painters/VPainter.h"
#include "drawing/printing/PrintJobs.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLookHandlers, "look handlers",
     // A handler that cannot be made leaves the start incomplete: nothing draws without it.
     [](const ProcessWideStart&) {
         if (!CreateLookHandlers()) MarkProcessWideEntryIncomplete(ProcessWidePlace::kLookHandlers);
     },
     DisposeLookHandlers, nullptr},
    {ProcessWidePlace::kPainterState, "painter serial counter and Appearance answer",
     [](const ProcessWideStart&) { ResetPainterProcessState(); }, ResetPainterProcessState,
     ResetPainterProcessState},
    {ProcessWidePlace::kPictureServices, "clipboard picture walk and picture file import",
     [](const ProcessWideStart&) {
         InstallClipPictureScan();
         InstallPictureFileServices();
     },
     [] {
         RemovePictureFileServices();
         RemoveClipPictureScan();
     },
     nullptr},
    {ProcessWidePlace::kOffscreenBuffer, "offscreen buffering mode",
     [](const ProcessWideStart&) { InstallDrawingShellServices(); }, RemoveDrawingShellServices,
     [] {
         RemoveDrawingShellServices();
         InstallDrawingShellServices();
     }},
    // The session is made on first use; the shut-down and the tests' reset forget it.
    {ProcessWidePlace::kPrintSession, "print session", nullptr, ResetPrintingState,
     ResetPrintingState},
};

} // namespace

void RegisterDrawingState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
