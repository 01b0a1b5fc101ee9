/*
 * Starts the toolbox state the drawing benches need once per run, and lets a BenchWorld redirect
 * drawing offscreen for as long as it lives.
 */
#include "DrawingBenchSupport.h"

#include <kzmac/Test.h>

#include "drawing/frameworklooks/LookHandlers.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/core/VMemoryMgr.h"

void StartDrawingBenchOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    if (!gMemoryMgr) {
        RegisterToolboxCoreState();
        MakeProcessWideState(ProcessWideStart{});
    }
    CreateLookHandlers();
    kzplat::SetBoxGlyphs(true);
}

BenchWorld::BenchWorld(const Rect& bounds) {
    GetGWorld(&fSavedPort, &fSavedDevice);
    if (NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0) != noErr) {
        // The current port is still untouched here, so the destructor has nothing to restore.
        fWorld = nullptr;
        return;
    }
    SetGWorld(fWorld, nullptr);
}

BenchWorld::~BenchWorld() {
    if (!fWorld) return;
    // Switches back first, so the world is no longer current when it is disposed.
    SetGWorld(fSavedPort, fSavedDevice);
    DisposeGWorld(fWorld);
}
