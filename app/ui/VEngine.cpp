/*
 * Wraps requests to the host engine as methods: nearly all of them fill a zeroed EngineBlock, pass
 * it with a selector to SendEngineRequest and read the answer from the same block, whose fields
 * change meaning from one request to the next. The constructor stores the callback first and then
 * refreshes the host information, which rebuilds the resource file objects and the dialog list. A
 * second part lends one bridge to the lower layers through a static set of service objects and
 * hook functions. These forward to the bridge last installed, and the bridge's destructor takes
 * them out before it frees what it owns.
 */
#include "ui/VEngine.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "drawing/frameworklooks/LookHandlers.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/DialogEngineServices.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VResourceFile.h"
#include "toolbox/system/VTip.h"
#include "ui/VDesignResFile.h"

// The constructor does not set this pointer; the destructor clears it only when it points at the
// bridge being destroyed.
VEngine* gEngine = nullptr;
// A borrowed pointer to the bridge's fApplicationResFile. It is cleared before that object is
// deleted, so it must not be deleted through this name.
VMacResFile* gApplicationResFile = nullptr;
VChainListPtrOf<VObject*>* gDialogList = nullptr;

namespace {

// The engine callback's selectors, sent negated.
constexpr int32_t kEngineFormatReal = 47;
constexpr int32_t kEngineEvaluate = 61;
constexpr int32_t kEngineSleepProcess = 89;
constexpr int32_t kEngineCurrentProcessNumber = 91;
constexpr int32_t kEngineYield = 93;
constexpr int32_t kEnginePreferencesFolder = 115;
constexpr int32_t kEngineYieldOnce = 122;
constexpr int32_t kEngineBeginPopupTracking = 143;
constexpr int32_t kEngineEndPopupTracking = 144;
constexpr int32_t kEngineBeginSystemModal = 147;
constexpr int32_t kEngineEndSystemModal = 148;
constexpr int32_t kEngineGetPlatformInterface = 164;
constexpr int32_t kEngineCheckFreeStack = 255;
constexpr int32_t kEngineCreateTip = 305;
constexpr int32_t kEngineAnnounceWindowKind = 357;
constexpr int32_t kEngineRegisterWindow = 418;
constexpr int32_t kEngineGetCenturyInfo = 531;
constexpr int32_t kEngineHostFolder = 551;
constexpr int32_t kEnginePostEventMessage = 560;
constexpr int32_t kEngineCurrentEventMessage = 561;
constexpr int32_t kEngineSpellerBinding = 565;
constexpr int32_t kEngineSameVariable = 566;
constexpr int32_t kEngineEventCallProcess = 567;

constexpr uint8_t kVariableNameMax = 31;
constexpr int32_t kEvaluateAsReal = 1;
constexpr int32_t kEvaluateAsTime = 11;
constexpr int32_t kFormatTextMax = 80;
constexpr int32_t kTimeTextMax = 81;

// Every byte starts at zero, so a field that the host leaves alone reads back as 0 or null.
// Several methods rely on this for their "none" answer.
EngineBlock ClearedBlock() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

} // namespace

namespace {

// Deletes the dialog list with the dialogs still in it. Each dialog leaves the list before it
// goes, since a dialog's destructor takes itself out of the list and may send requests.
void DeleteDialogList() {
    if (!gDialogList) return;
    // The count and the first item are read again on each pass, because deleting one dialog may
    // take others out of the list as well.
    while (gDialogList->GetCount() > 0) {
        VObject* dialog = gDialogList->GetFirst();
        gDialogList->DeleteItem(1, true);
        delete dialog;
    }
    // The global stays set until the list is empty, since the dialogs' destructors still look for
    // themselves in it.
    delete gDialogList;
    gDialogList = nullptr;
}

} // namespace

VEngine::VEngine(EngineProcPtr callback) {
    // The callback has to be in place before the refresh, which already sends a request.
    EngineCallback = callback;
    RefreshHostInfo();
}

VEngine::~VEngine() {
    // A bridge that goes never leaves its services behind.
    if (GetServicesEngine() == this) RemoveEngineServices();
    // The dialogs go while the resource files and gEngine still exist, because their destructors
    // may send requests.
    DeleteDialogList();
    // The comparison keeps the global intact when it already names the file of another bridge.
    if (gApplicationResFile == fApplicationResFile) gApplicationResFile = nullptr;
    delete fApplicationResFile;
    fApplicationResFile = nullptr;
    delete fDesignResFile;
    fDesignResFile = nullptr;
    if (gEngine == this) gEngine = nullptr;
}

void VEngine::FormatReal(double value, const VString& format, VString& result) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = kEvaluateAsReal;
    block.fReal = value;
    // The format goes out in fString and the formatted text comes back in the same field,
    // overwriting it.
    format.ToPString(block.fString, kFormatTextMax, kCharSetMac);
    SendEngineRequest(-kEngineFormatReal, block);
    block.fString[sizeof block.fString - 1] = 0;
    // The length byte comes from the host. It is held to the size of the field before
    // FromMacPString takes that many characters from it.
    if (block.fString[0] > sizeof block.fString - 1) block.fString[0] = sizeof block.fString - 1;
    result.FromMacPString(block.fString);
}

int32_t VEngine::EvaluateTimeText(const VString& text) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = kEvaluateAsTime;
    text.ToPString(block.fString, kTimeTextMax, kCharSetMac);
    SendEngineRequest(kEngineEvaluate, block);
    return block.fLongint;
}

void VEngine::GetCenturyInfo(int32_t* pivot, int32_t* century) {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(kEngineGetCenturyInfo, block);
    if (pivot) *pivot = static_cast<int32_t>(block.fParam1);
    if (century) *century = static_cast<int32_t>(block.fParam2);
}

int16_t VEngine::LoadKeyboardMapping(Handle* out) {
    return EngineLoadKeyboardMapping(out);
}

int16_t VEngine::DisposeKeyboardMapping(Handle record) {
    return EngineDisposeKeyboardMapping(record);
}

VKeyboardSettings* VEngine::GetKeyboardMappingList() {
    return EngineLoadKeyboardSettings();
}

int16_t VEngine::SaveKeyboardMapping(VKeyboardSettingsV2* list) {
    return EngineSaveKeyboardSettings(list);
}

namespace {

// Copies a variable name (at most 31 characters) as a length-byte string.
void CopyVariableName(uint8_t* to, const uint8_t* name) {
    // A null name counts as an empty one, and a name of 40 characters keeps its first 31. Only the
    // length byte and the characters are written; the rest of the field keeps the zeros of the
    // cleared block.
    const uint8_t n = name ? (name[0] < kVariableNameMax ? name[0] : kVariableNameMax) : 0;
    to[0] = n;
    if (n) std::memcpy(to + 1, name + 1, n);
}

} // namespace

// The two scopes travel in fManyToOne and fOneToMany, the names in fName and fString. Names that
// differ only after their 31st character reach the host as equal. Any answer but 1, the untouched
// 0 included, means that they are different variables.
bool VEngine::SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2,
                           const uint8_t* name2) {
    EngineBlock block = ClearedBlock();
    block.fManyToOne = scope1;
    block.fOneToMany = scope2;
    CopyVariableName(block.fName, name1);
    CopyVariableName(block.fString, name2);
    SendEngineRequest(-kEngineSameVariable, block);
    return block.fParam1 == 1;
}

int32_t VEngine::CheckFreeStack(int32_t required) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = required;
    block.fParam2 = 0;
    SendEngineRequest(-kEngineCheckFreeStack, block);
    // Only an engine that does not serve the request leaves the stack unlimited; a stack below
    // the need (error -9996) is answered as it is.
    if (block.fError == eER_CallNotImplemented) return std::numeric_limits<int32_t>::max();
    // With any other error this is what the host left in fParam2, or 0 when it wrote nothing
    // there.
    return block.fParam2;
}

void VEngine::BeginSystemModal() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineBeginSystemModal, block);
}

void VEngine::EndSystemModal() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineEndSystemModal, block);
}

void VEngine::BeginPopupTracking() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineBeginPopupTracking, block);
}

void VEngine::EndPopupTracking() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineEndPopupTracking, block);
}

int32_t VEngine::GetCurrentProcessNumber() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineCurrentProcessNumber, block);
    return block.fParam1;
}

void VEngine::SleepProcess(int32_t ticks, int32_t process) {
    // The current process's number takes a request and a block of its own, made before the sleep
    // request is filled in. Inside the scheduler that number is 0, which is then sent as it is.
    if (process == 0) process = GetCurrentProcessNumber();
    EngineBlock block = ClearedBlock();
    block.fParam1 = process;
    block.fParam2 = ticks;
    SendEngineRequest(-kEngineSleepProcess, block);
}

void VEngine::Yield(int32_t count) {
    if (count <= 0) {
        EngineBlock block = ClearedBlock();
        SendEngineRequest(-kEngineYieldOnce, block);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Each round has a fresh block, so nothing that the host wrote in one round reaches the
        // next.
        EngineBlock block = ClearedBlock();
        SendEngineRequest(-kEngineYield, block);
    }
}

namespace {

constexpr int32_t kTipTextMax = 255;
constexpr int32_t kTipPositionTag = 0x57484552; // 'WHER'
constexpr int32_t kTipTextTag = 0x54495053;     // 'TIPS'

} // namespace

void VEngine::CreateTip(const VString& text, const Rect& frame, const VPoint* where) {
    EngineBlock block = ClearedBlock();
    // The frame is passed by address in fParam1. The block of memory stays owned here and is
    // disposed of right after the request, so its address is good only during the call. Without
    // memory for it no tip is requested, and the caller is not told.
    auto* rect = reinterpret_cast<Rect*>(NewPtrClear(sizeof(Rect)));
    if (!rect) return;
    *rect = frame;
    block.fParam1 = reinterpret_cast<intptr_t>(rect);
    // The whole text travels in the name field, which holds 255 characters; the tag tells the
    // host to read it there rather than in the short string field.
    text.ToPString(block.fName, kTipTextMax, kCharSetMac);
    block.fLongint = kTipTextTag;
    // Without a point fParam2 stays 0, so the missing tag tells the host that fParam3 and fParam4
    // carry no position.
    if (where) {
        block.fParam2 = kTipPositionTag;
        block.fParam3 = where->GetX();
        block.fParam4 = where->GetY();
    }
    SendEngineRequest(-kEngineCreateTip, block);
    DisposePtr(reinterpret_cast<Ptr>(rect));
}

void VEngine::RegisterWindow(WindowRef window, bool focusable) {
    EngineBlock block = ClearedBlock();
    // The window reference travels in the handle field as a bare pointer value. It is not a memory
    // manager handle and must not be treated as one.
    block.fHandle = reinterpret_cast<PA_Handle>(window);
    block.fManyToOne = focusable ? 1 : 0;
    SendEngineRequest(-kEngineRegisterWindow, block);
}

void VEngine::AnnounceWindowKind(int32_t kind) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = kind;
    SendEngineRequest(-kEngineAnnounceWindowKind, block);
}

int32_t VEngine::GetPlatformInterface() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineGetPlatformInterface, block);
    return static_cast<int32_t>(block.fParam1);
}

void VEngine::PostEventMessage(VKzEvent* message, int32_t process) {
    EngineBlock block = ClearedBlock();
    // As with windows, the message object's address is carried in the handle field without being a
    // handle.
    block.fHandle = reinterpret_cast<PA_Handle>(message);
    block.fParam1 = process;
    SendEngineRequest(-kEnginePostEventMessage, block);
}

VKzEvent* VEngine::GetCurrentEventMessage() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineCurrentEventMessage, block);
    return reinterpret_cast<VKzEvent*>(block.fHandle);
}

int16_t VEngine::GetEventCallProcessNumber() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineEventCallProcess, block);
    return static_cast<int16_t>(block.fParam1);
}

VFolder* VEngine::GetHostFolder(int32_t kind, bool create) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = kind;
    block.fParam2 = create ? 1 : 0;
    SendEngineRequest(-kEngineHostFolder, block);
    return reinterpret_cast<VFolder*>(block.fHandle);
}

namespace {

constexpr int32_t kPathTag = 0x50415448; // 'PATH'
constexpr int32_t kPathBufferSize = 1024;

} // namespace

VFolder* VEngine::GetPreferencesFolder() {
    EngineBlock block = ClearedBlock();
    // The host writes straight into this local buffer through the address in fParam3, so the
    // address must not be kept after the request. The size in fParam4 counts the terminator: at
    // most 1023 bytes of path survive.
    char path[kPathBufferSize] = {};
    block.fParam2 = kPathTag;
    block.fParam3 = reinterpret_cast<intptr_t>(path);
    block.fParam4 = kPathBufferSize;
    SendEngineRequest(-kEnginePreferencesFolder, block);
    // The host writes a terminated text; one that fills the buffer is cut at its end.
    path[kPathBufferSize - 1] = 0;
    // An error and an empty path are treated alike, so callers have a single "no folder" case to
    // test for.
    if (block.fError != 0 || path[0] == 0) return nullptr;
    return new VFolder(path, kCharSetMac);
}

void VEngine::GetSpellerBinding(int32_t* language, void** library, int32_t* speller,
                                int16_t* dictionary) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = 0x55534944; // 'USID'
    // fParam1 has two roles: it goes out as the tag and is read back as the speller. In the same
    // way fParam3 carries the language in both directions, and a null language is sent as 0.
    block.fParam3 = language ? *language : 0;
    SendEngineRequest(-kEngineSpellerBinding, block);
    if (library) *library = reinterpret_cast<void*>(block.fHandle);
    if (speller) *speller = static_cast<int32_t>(block.fParam1);
    if (dictionary) *dictionary = static_cast<int16_t>(block.fParam2);
    if (language) *language = static_cast<int32_t>(block.fParam3);
}

void VEngine::RefreshHostInfo() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineGetHostInfo, block);
    // Moves bit 27 down to bit 0: an fParam1 of 0x08000000 gives 1, and the bits around it are
    // masked off.
    fCompiled = (static_cast<int32_t>(block.fParam1) >> kHostInfoCompiledBit) & 1;
    // The global lets go of the old file before it is deleted, and takes the new one only at the
    // end of the refresh.
    if (gApplicationResFile == fApplicationResFile) gApplicationResFile = nullptr;
    delete fApplicationResFile;
    fApplicationResFile = nullptr;
    // Reference numbers of open resource files are positive; anything else names no file.
    const auto refNum = static_cast<int16_t>(block.fLongint);
    if (refNum > 0) {
        fApplicationResFile = new VMacResFile(refNum);
        if (fApplicationResFile) fApplicationResFile->SetSearchChain(true);
    }
    delete fDesignResFile;
    fDesignResFile = new VDesignResFile;
    // A refresh deletes every dialog still in the list, so pointers to dialogs, and those got
    // earlier from GetApplicationResFile or GetDesignResFile, are stale afterwards.
    DeleteDialogList();
    gDialogList = new VChainListPtrOf<VObject*>;
    gApplicationResFile = fApplicationResFile;
}

namespace {

// The bridge whose services are in place (null: none); the services below answer through it.
VEngine* ServicesEngine();

// The core's text forms.
class VEngineTextServices final : public IEngineServices {
public:
    // The methods of both service classes use the bridge without a null test. They count on
    // InstallEngineServices, which sets the bridge before it puts the services in place.
    void FormatReal(double value, const VString& format, VString& result) override {
        ServicesEngine()->FormatReal(value, format, result);
    }
    void GetCenturyInfo(int32_t* pivot, int32_t* century) override {
        ServicesEngine()->GetCenturyInfo(pivot, century);
    }
    int32_t EvaluateTimeText(const VString& text) override {
        return ServicesEngine()->EvaluateTimeText(text);
    }
    bool SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2,
                      const uint8_t* name2) override {
        return ServicesEngine()->SameVariable(scope1, name1, scope2, name2);
    }
};

// The file dialogs of the system services.
class VEngineDialogServices final : public IDialogEngineServices {
public:
    int32_t CheckFreeStack(int32_t required) override {
        return ServicesEngine()->CheckFreeStack(required);
    }
    void BeginSystemDialog() override { ServicesEngine()->BeginSystemModal(); }
    void EndSystemDialog() override { ServicesEngine()->EndSystemModal(); }
    // Leaves the process at its default of 0, so it is the current process that sleeps.
    void SleepProcess(int32_t ticks) override { ServicesEngine()->SleepProcess(ticks); }
    void Yield(int32_t count) override { ServicesEngine()->Yield(count); }
};

// The services installed for the layers below, and the bridge they answer through.
struct BridgeServices {
    VEngine* engine = nullptr;
    VEngineTextServices text;
    VEngineDialogServices dialogs;
};
// Being static, the service objects outlive any single bridge; only the engine pointer inside
// changes on install and removal.
BridgeServices gBridgeServices;

VEngine* ServicesEngine() {
    return gBridgeServices.engine;
}

// The plain hook functions, unlike the service classes, test for a bridge and fall back: no tip,
// the default look, or no resource file.
void EngineShowTip(const VString& text, const Rect& frame, const VPoint* where) {
    if (VEngine* engine = ServicesEngine()) engine->CreateTip(text, frame, where);
}

int32_t EnginePlatformLook() {
    VEngine* engine = ServicesEngine();
    return engine ? engine->GetPlatformInterface() : kDefaultLook;
}

VResourceReader* EngineApplicationResFile() {
    VEngine* engine = ServicesEngine();
    return engine ? engine->GetApplicationResFile() : nullptr;
}

} // namespace

void InstallEngineServices(VEngine& engine) {
    // Runs first so that the former bridge's hooks are taken out while its engine pointer is still
    // set; without that pointer the removal returns at once.
    RemoveEngineServices();
    gBridgeServices.engine = &engine;
    SetEngineServices(&gBridgeServices.text);
    SetDialogEngineServices(&gBridgeServices.dialogs);
    SetTipShowProc(EngineShowTip);
    SetPlatformLookSource(EnginePlatformLook);
    SetApplicationResFileSource(EngineApplicationResFile);
}

void RemoveEngineServices() {
    // Makes a second call harmless, and leaves alone whatever services others have set when no
    // bridge is installed.
    if (!ServicesEngine()) return;
    // Each service goes only while it is still the bridge's.
    if (GetEngineServices() == &gBridgeServices.text) SetEngineServices(nullptr);
    if (GetDialogEngineServices() == &gBridgeServices.dialogs) SetDialogEngineServices(nullptr);
    if (GetTipShowProc() == EngineShowTip) SetTipShowProc(nullptr);
    if (GetPlatformLookSource() == EnginePlatformLook) SetPlatformLookSource(nullptr);
    if (GetApplicationResFileSource() == EngineApplicationResFile)
        SetApplicationResFileSource(nullptr);
    // Cleared last, once the services that answer through it are out of place.
    gBridgeServices.engine = nullptr;
}

VEngine* GetServicesEngine() {
    return ServicesEngine();
}
