#include "textedit/TextState.h"

#include <iterator>

#include "textedit/TextBoxFrames.h"
#include "textedit/TextEngine.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// What the frames' input keeps between keys. The engines' flags are the system's answers, kept
// from the first engine to the text engine's end.
void ResetTextInputState() {
    SetDeadKeyPending(false);
    SetInlineInputPending(false);
}

bool IsTextInputAtStart() {
    return !IsDeadKeyPending() && !IsInlineInputPending();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kTextServicesProcs, "text services callbacks",
     [](const ProcessWideStart&) { CreateTSMUpdateProcs(); }, DisposeTSMUpdateProcs, nullptr,
     HasTSMUpdateProcs},
    {ProcessWidePlace::kTextEngine, "text engine",
     [](const ProcessWideStart&) { InitTextEngine(); }, TerminateTextEngine, ResetTextInputState,
     IsTextInputAtStart},
    // The shared frames go before the text engine they stand on.
    {ProcessWidePlace::kTextBoxFrames, "text-box frames",
     [](const ProcessWideStart&) { CreateTextBoxFrames(); }, DeleteTextBoxFrames,
     ResetCurrentTextBoxFrame, AreTextBoxFramesAsMade},
};

} // namespace

void RegisterTextState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
