// Brings the stand-ins back to their start state between tests.
#include <kzmac/Test.h>

#include "../os/posix/FaultSteps.h"
#include "../os/posix/Identity.h"
#include "AEDescriptors.h"
#include "Clock.h"
#include "FileState.h"
#include "ProcessState.h"
#include "ScrapState.h"
#include "ScriptState.h"
#include "SystemState.h"

namespace kzplat {

void ResetMemoryForTest();
void ResetRandomForTest();
namespace res {
void ResetResourcesForTest();
}
// --- system information ---
namespace hostinfo {
void Reset();
}
namespace notifications {
void Reset();
}
namespace tsm {
void Reset();
}
// --- keyboard mapping file ---
namespace processes {
void ResetApplicationFile();
}
// --- file dialogs ---
namespace windows {
void Reset();
}
// --- platform helpers ---
namespace ports {
void Reset();
void ResetTextFlags();
} // namespace ports
namespace qd {
void ResetColorTables();
}
namespace menus {
void Reset();
}
// --- start-up ---
namespace cursors {
void Reset();
}
namespace textengine {
void Reset();
}
namespace fonts {
void Reset();
}
namespace vm {
void Reset();
}
namespace palettes {
void Reset();
}
namespace dialogs {
void Reset();
}
namespace textedit {
void Reset();
}
namespace appearance {
void ResetAccents();
void ResetThemeRecorder();
}

void ResetForTest() {
    res::ResetResourcesForTest(); // gives its handles back before the memory settings reset
    ResetMemoryForTest();
    steps::Reset();
    ResetRandomForTest();
    clock::Reset();
    script::Reset();
    keyboards::Reset();
    files::ResetFiles();
    files::ResetFolders();
    scrap::Reset();
    drag::Reset();
    nav::Reset();
    ResetEventsAndSystem();
    processes::Reset();
    launches::Reset();
    ae::ResetForTest();
    // --- system information ---
    hostinfo::Reset();
    notifications::Reset();
    tsm::Reset();
    // --- keyboard mapping file ---
    processes::ResetApplicationFile();
    // --- file dialogs ---
    windows::Reset();
    // --- platform helpers ---
    ports::Reset();
    ports::ResetTextFlags();
    qd::ResetColorTables();
    menus::Reset();
    keytrans::Reset();
    // --- start-up ---
    cursors::Reset();
    textengine::Reset();
    fonts::Reset();
    vm::Reset();
    palettes::Reset();
    dialogs::Reset();
    textedit::Reset();
    appearance::ResetAccents();
    appearance::ResetThemeRecorder();
    identity::Reset();
}

} // namespace kzplat
