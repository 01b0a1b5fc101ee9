#include "dialogs/IndexDialogs.h"

#include "dialogs/DialKzDialogs.h"
#include "storage/services/StorageServices.h"

namespace {

const unsigned char kStopIndexingForm[] = "\x0C"
                                          "StopIndexing";
const unsigned char kContinueButton[] = "\x09"
                                        "bContinue";
const unsigned char kStopButton[] = "\x05"
                                    "bStop";
const unsigned char kStopAllButton[] = "\x08"
                                       "bStopAll";
// Passes without an answer after which the dialog counts as cancelled.
constexpr int kMaxPasses = 10000;

class StopDialog final : public IIndexStopDialog {
public:
    StopIndexingAnswer AskStopIndexing() override { return RunStopIndexingDialog(); }
};

StopDialog gStopDialog;

} // namespace

StopIndexingAnswer RunStopIndexingDialog() {
    DialKzDialog* dialog = DialKzNewDialog();
    if (!dialog) return StopIndexingAnswer::kContinue;
    if (!DialKzOpenDialog(dialog, kStopIndexingForm)) {
        DialKzCloseDialog(dialog);
        return StopIndexingAnswer::kContinue;
    }
    StopIndexingAnswer answer = StopIndexingAnswer::kContinue;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (StorageProcessServices().ProcessAskedToQuit()) {
            answer = StopIndexingAnswer::kStopAll;
            break;
        }
        unsigned char hit[256] = {0};
        bool cancelled = false;
        const bool ended = DialKzModalDialog(dialog, hit, &cancelled);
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
    DialKzCloseDialog(dialog);
    return answer;
}

void InstallIndexDialogs() {
    SetIndexStopDialog(&gStopDialog);
}

void RemoveIndexDialogs() {
    if (&IndexStopDialog() == &gStopDialog) SetIndexStopDialog(nullptr);
}
