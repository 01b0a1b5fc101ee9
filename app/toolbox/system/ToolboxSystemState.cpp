/*
 * Puts the system services into the process-wide table, as entries that pair a function making or
 * loading a service with one that takes it down where there is something to undo. The functions
 * share globals such as gSystem, gTip and gClipScrap. Settings are loaded through gSystem and
 * gIntlManagerRoot, so the entries that make these two have to run before LoadSystemSettings for
 * it to load anything.
 */
#include "toolbox/system/ToolboxSystemState.h"

#include <iterator>

#include "toolbox/core/ProcessWideState.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/PictureCompression.h"
#include "toolbox/system/SystemProcessState.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"
#include "toolbox/system/VSystem.h"
#include "toolbox/system/VTip.h"

namespace {

void MakeEngineCallback(const ProcessWideStart& start) {
    EngineCallback = start.engineCallback;
}

void ForgetEngineCallback() {
    EngineCallback = nullptr;
}

void MakeInternational(const ProcessWideStart& start) {
    CreateIntlManagerRoot(start.languageId);
}

void MakeSystemObject(const ProcessWideStart&) {
    gSystem = new VSystem;
}

void DeleteSystemObject() {
    delete gSystem;
    // LoadSystemSettings tests this pointer, so it must not keep the address of the deleted
    // object.
    gSystem = nullptr;
}

// The maps read the application's resource file, which the engine bridge gives. A run that shows
// nothing lists no fonts.
void LoadSystemSettings(const ProcessWideStart& start) {
    if (gSystem) gSystem->LoadFileTypeMap();
    if (gIntlManagerRoot) gIntlManagerRoot->InitKeyboards();
    if (gSystem && !start.showsNothing) gSystem->LoadFonts();
}

// Both the forgetting and the start-state check in kEntries ask here, so they spare the same
// settings. Without international services there are none to spare and the answer is null.
const VKeyboardSettingsV2* HeldKeyboardSettings() {
    return gIntlManagerRoot ? gIntlManagerRoot->GetKeyboardManager().HeldSettings() : nullptr;
}

void ForgetKeyboardSettings() {
    ForgetLiveKeyboardSettingsBut(HeldKeyboardSettings());
}

void MakeTip(const ProcessWideStart&) {
    gTip = new VTip;
}

void DeleteTip() {
    delete gTip;
    gTip = nullptr;
}

void MakeClipScrap(const ProcessWideStart&) {
    gClipScrap = new VClipScrap;
}

void DeleteClipScrap() {
    delete gClipScrap;
    gClipScrap = nullptr;
}

// The lambda for QuickTime just fits ReadQuickTimeVersion, which takes no argument, to the form of
// the other starting functions.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kEngineCallback, "engine callback", MakeEngineCallback, ForgetEngineCallback,
     nullptr},
    {ProcessWidePlace::kInternational, "international services", MakeInternational,
     DisposeIntlManagerRoot, nullptr},
    // The serials and live records start again with every test.
    {ProcessWidePlace::kSystemObject, "system object", MakeSystemObject, DeleteSystemObject,
     ResetSystemProcessState, IsSystemProcessStateAtStart},
    // The maps are released with gSystem; of the registry of live keyboard settings only what
    // the international services hold stays known.
    {ProcessWidePlace::kSystemSettings, "system settings", LoadSystemSettings,
     ForgetKeyboardSettings, ForgetKeyboardSettings,
     [] { return OnlyLiveKeyboardSettingsAre(HeldKeyboardSettings()); }},
    {ProcessWidePlace::kTip, "help tags", MakeTip, DeleteTip, nullptr},
    {ProcessWidePlace::kClipScrap, "clipboard", MakeClipScrap, DeleteClipScrap, nullptr},
    {ProcessWidePlace::kQuickTimeVersion, "QuickTime version",
     [](const ProcessWideStart&) { ReadQuickTimeVersion(); }, nullptr, nullptr},
};

} // namespace

void RegisterToolboxSystemState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
