// 10,000 keys typed into a focused multi-line text-edit frame, each the whole way round: the
// window handler posts the key to the application, the application's key handling hands it to
// the frame, the frame sends it back to the window and the text engine takes it.
#include <benchmark/benchmark.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "DrawingBenchSupport.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"
#include "ui/VKeySwitch.h"
#include "ui/VWindow.h"

namespace {

// Sends each key to the window as a Carbon text-input event, then plays the application's part by
// hand. Host links the two halves: it catches the event the window posts, and the loop makes that
// event current before passing its key to the frame. The engine must be installed before the
// window and the frame are used, and the previous one is restored after both are gone.
constexpr int kKeys = 10000;

// The host: keeps the posted event and reports it as the one the application processes.
VKzEvent* gPosted = nullptr;
// Set only while the frame handles a key; null otherwise.
VKzEvent* gCurrent = nullptr;

void Host(int32_t selector, EngineBlock* block) {
    if (selector == -560) {
        gPosted = reinterpret_cast<VKzEvent*>(block->fHandle);
        // Keeps the event alive after the posting call returns; the loop releases it once the key
        // is handled. There is one slot, so each event must be consumed before the next is posted.
        gPosted->Retain();
    } else if (selector == -561) {
        block->fHandle = reinterpret_cast<PA_Handle>(gCurrent);
    }
}

void BM_FrameTypeTenThousandKeys(benchmark::State& state) {
    StartDrawingBenchOnce();
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    if (!gIntlManagerRoot) CreateIntlManagerRoot(kLanguageNotSet);
    VEngine bridge(Host);
    VEngine* savedEngine = gEngine;
    gEngine = &bridge;
    {
        VWindow window(nullptr, kWindowTypeDocument, false, false, false);
        window.SetSize(500, 400, false);
        window.SetVisible(true);
        const VRect bounds(10, 10, 400, 300);
        VFrameTextEdit frame(
            &window, kTextEditMultiLine | kTextEditWordWrap | kTextEditVisible | kTextEditEnterable,
            &bounds);
        frame.Focus(true);
        EventTargetRef target = GetWindowEventTarget(window.GetWindowRef());
        for (auto _ : state) {
            // Every pass starts from empty text, so the text does not grow from pass to pass. The
            // clearing is part of the timing.
            frame.Clear(true);
            for (int i = 0; i < kKeys; ++i) {
                // Every 60th key is a return, 166 in a pass; the others cycle through the
                // alphabet, so key 27 is a b.
                const char16_t character =
                    i % 60 == 59 ? u'\r' : static_cast<char16_t>('a' + i % 26);
                EventRef raw = nullptr;
                CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &raw);
                // The characters are all ASCII, so narrowing to one byte loses nothing.
                const char mac = static_cast<char>(character);
                SetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, 1, &mac);
                EventRef event = nullptr;
                CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0,
                            &event);
                // The raw key event travels inside the text-input event, so it is released only
                // after the sending.
                SetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef,
                                  sizeof raw, &raw);
                SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, 2,
                                  &character);
                SendEventToEventTarget(event, target);
                // Nothing is typed when the window posted no event.
                if (gPosted) {
                    gCurrent = gPosted;
                    VKeySwitch key(gPosted->GetEventRecord(), false);
                    // The frame may ask the host for the current event during this call, so
                    // gCurrent is set before it and cleared before the release.
                    frame.HandleKey(key);
                    gCurrent = nullptr;
                    gPosted->Release();
                    gPosted = nullptr;
                }
                ReleaseEvent(event);
                ReleaseEvent(raw);
            }
            benchmark::DoNotOptimize(frame.GetTextEngine()->DataSize(3));
        }
        // Focus is given up while the frame and its window still exist.
        frame.Focus(false);
    }
    gEngine = savedEngine;
    EngineCallback = nullptr;
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_FrameTypeTenThousandKeys)->Unit(benchmark::kMillisecond);

} // namespace
