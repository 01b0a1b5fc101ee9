/*
 * Puts the question of a stopped index build to the user and hands the answer back through
 * IIndexStopDialog. Installing registers one static object, whose method forwards to a loop that
 * steps the dialog until something ends it. Going on with the build is the starting answer, so a
 * dialog that cannot be opened leaves the build running.
 */
#include "dialogs/IndexDialogs.h"

#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormDialogs.h"
#include "storage/StorageServices.h"

namespace {

// A Pascal string: the leading byte 0x0C is the length, 12 letters, and has to change with the
// name.
const unsigned char kStopIndexingForm[] = "\x0C"
                                          "StopIndexing";
constexpr char kContinueButton[] = "bContinue";
constexpr char kStopButton[] = "bStop";
constexpr char kStopAllButton[] = "bStopAll";
// Steps without an answer after which the dialog counts as cancelled.
constexpr int kMaxSteps = 10000;

class StopDialog final : public IIndexStopDialog {
public:
    StopIndexingAnswer AskStopIndexing() override { return RunStopIndexingDialog(); }
};

StopDialog gStopDialog;

} // namespace

StopIndexingAnswer RunStopIndexingDialog() {
    if (StorageProcessServices().ProcessAskedToQuit()) return StopIndexingAnswer::kStopAll;
    DialKzRecord* dialog = OpenBuiltInDialog(kStopIndexingForm);
    if (!dialog) return StopIndexingAnswer::kContinue;
    StopIndexingAnswer answer = StopIndexingAnswer::kContinue;
    for (int step = 0; step < kMaxSteps; ++step) {
        unsigned char hit[256] = {0};
        bool cancelled = false;
        const bool ended = BuiltInDialogStep(dialog, hit, &cancelled);
        // Tested before the buttons, so a request to quit outranks a button hit in the same step.
        if (StorageProcessServices().ProcessAskedToQuit()) {
            answer = StopIndexingAnswer::kStopAll;
            break;
        }
        if (DialKzNameEquals(hit, kStopAllButton)) {
            answer = StopIndexingAnswer::kStopAll;
            break;
        }
        if (DialKzNameEquals(hit, kStopButton)) {
            answer = StopIndexingAnswer::kStop;
            break;
        }
        if (DialKzNameEquals(hit, kContinueButton) || cancelled || ended) break;
    }
    DialKzCloseDialog(dialog, false);
    return answer;
}

void InstallIndexDialogs() {
    SetIndexStopDialog(&gStopDialog);
}

void RemoveIndexDialogs() {
    // Clears the registration only while it is still this object's.
    if (&IndexStopDialog() == &gStopDialog) SetIndexStopDialog(nullptr);
}
