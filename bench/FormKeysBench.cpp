// Keys typed into a running two-field record form through its event handler: the fields are
// control objects with their text views, whose methods hear events 17, 28 and 45 and do
// nothing. One typed key (the text is emptied every 256 keys, outside the timing) and one Tab
// move (the focus goes round the two fields). Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/Events.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <vector>

#include "DrawingBenchSupport.h"
#include "FormPageBenchSupport.h"
#include "access/ProcessTableState.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "shell/globals/StartupValues.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace {

VKzEvent* gBenchEvent = nullptr;

void BenchHostCallback(int32_t selector, EngineBlock* block) {
    if (selector == -561) block->fHandle = reinterpret_cast<PA_Handle>(gBenchEvent);
}

// A text object whose method hears the key events and does nothing.
class BenchTextObject final : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
    bool GetEventMask(FormEventMask* out) override {
        FormEventMask mask{{0, 0}};
        for (int32_t e : {17, 28, 45})
            mask.Set(e, true);
        *out = mask;
        return true;
    }
    int32_t RunObjectMethod(int32_t) override { return 0; }
};

class BenchKeysForm final : public saisierec {
public:
    BenchKeysForm() : VFormContext(), saisierec(nullptr, static_cast<Handle>(nullptr)) {}
    bool BuildPage() {
        FormRecordHandle header = NewFormHeaderRecord();
        if (!header || !SetFormHeaderPageCount(header, 1)) return false;
        auto& entry = RecordAs<FormHeaderRecord>(header)->pages[1];
        FormRecordHandle previous = nullptr;
        const char* names[] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            FormRecordHandle r = NewActiveObjectRecord();
            if (!r) return false;
            (*r)->bounds = Rect{int16_t(10 + 30 * i), 10, int16_t(30 + 30 * i), 110};
            auto* a = RecordAs<ActiveObjectRecord>(r);
            a->variableName[0] = 1;
            a->variableName[1] = uint8_t(names[i][0]);
            a->focusable = 1;
            a->keyboardFocusable = 1;
            auto* object = new BenchTextObject(this, r, 1);
            (*r)->runtimeObject = ToRef32(object);
            objects.push_back(object);
            AppendToPage(entry, previous, r);
            previous = r;
        }
        fFormHeader = header;
        SetCurrentPage(1);
        enterable = 1;
        for (BenchTextObject* object : objects)
            object->AttachToPage(false);
        return GetPageObjects() != nullptr && objects[0]->GetTextView() &&
               FormContextSetFocusObject(this, objects[0], kFocusByEntryOrder);
    }
    void TearDownPage() {
        focusObject = nullptr;
        for (BenchTextObject* object : objects)
            object->DetachFromPage(false);
    }
    std::vector<BenchTextObject*> objects;
};

// Everything a running form with text views needs: an open database's table states, the
// engine that hands the views the current event, the looks, the application's resources and
// an offscreen port.
class KeysBenchWorld {
public:
    KeysBenchWorld() : fPort((StartDrawingBenchOnce(), Rect{0, 0, 200, 200})) {
        ResetShellState();
        // Outside a process a form event's yield polls the event queue and waits for it; inside
        // a process it switches only when the slice is used. The bench measures the key, so
        // the switch is held off.
        fKeptNoSwitch = Scheduler().noSwitch;
        Scheduler().noSwitch = true;
        gCurrentProcessRecord = &fRecord;
        fStates = NewProcessTableStateArray();
        gCurrentTableStates = fStates;
        fEngine = new VEngine(BenchHostCallback);
        gEngine = fEngine;
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        LoadSeparatorStrings();
        CreateLookManager();
        InstallFormObjectContexts();
    }
    ~KeysBenchWorld() {
        RemoveFormObjectContexts();
        DisposeSharedTextEngines();
        DisposeLookManager();
        if (fAppFile > 0) CloseResFile(fAppFile);
        gEngine = nullptr;
        delete fEngine;
        EngineCallback = nullptr;
        gCurrentTableStates = nullptr;
        DisposePtr(reinterpret_cast<Ptr>(fStates));
        gCurrentProcessRecord = nullptr;
        Scheduler().noSwitch = fKeptNoSwitch;
        ResetShellState();
    }
    KeysBenchWorld(const KeysBenchWorld&) = delete;
    KeysBenchWorld& operator=(const KeysBenchWorld&) = delete;
    bool Ready() const { return fAppFile > 0 && fPort.Made() && fStates; }

private:
    BenchWorld fPort;
    bool fKeptNoSwitch = false;
    taskuser fRecord;
    ProcessTableStateArray* fStates = nullptr;
    VEngine* fEngine = nullptr;
    short fAppFile = 0;
};

void SendKey(saisierec* context, uint8_t c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = c;
    VKzEvent classic(e);
    gBenchEvent = &classic;
    HandleFormWindowEvent(context, &e);
    gBenchEvent = nullptr;
}

void BM_TypedKeyThroughFormHandler(benchmark::State& state) {
    KeysBenchWorld world;
    auto* context = new BenchKeysForm;
    if (!world.Ready() || !context->BuildPage()) {
        state.SkipWithError("the form could not be built");
    } else {
        int typed = 0;
        for (auto _ : state) {
            SendKey(context, 'k');
            if (++typed == 256) {
                state.PauseTiming();
                VText empty;
                context->objects[0]->SetText(&empty);
                typed = 0;
                state.ResumeTiming();
            }
        }
        state.SetItemsProcessed(state.iterations());
    }
    context->TearDownPage();
    delete context;
}
BENCHMARK(BM_TypedKeyThroughFormHandler);

void BM_TabThroughFormHandler(benchmark::State& state) {
    KeysBenchWorld world;
    auto* context = new BenchKeysForm;
    if (!world.Ready() || !context->BuildPage()) {
        state.SkipWithError("the form could not be built");
    } else {
        for (auto _ : state)
            SendKey(context, 9);
        state.SetItemsProcessed(state.iterations());
    }
    context->TearDownPage();
    delete context;
}
BENCHMARK(BM_TabThroughFormHandler);

} // namespace
