#include "ui/VEngine.h"

#include <cstring>

#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/EngineCallback.h"

VEngine* gEngine = nullptr;

namespace {

constexpr int32_t kEngineFormatReal = 47;
constexpr int32_t kEngineEvaluate = 61;
constexpr int32_t kEngineGetCenturyInfo = 531;
constexpr int32_t kEngineSameVariable = 566;
constexpr uint8_t kVariableNameMax = 31;
constexpr int32_t kEvaluateAsReal = 1;
constexpr int32_t kEvaluateAsTime = 11;
constexpr int32_t kFormatTextMax = 80;
constexpr int32_t kTimeTextMax = 81;

EngineBlock ClearedBlock() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

// The core's text forms reach the engine through the bridge while it exists.
class VEngineTextServices final : public IEngineServices {
public:
    explicit VEngineTextServices(VEngine& engine) : fEngine(engine) {}
    void FormatReal(double value, const VString& format, VString& result) override {
        fEngine.FormatReal(value, format, result);
    }
    void GetCenturyInfo(int32_t* pivot, int32_t* century) override {
        fEngine.GetCenturyInfo(pivot, century);
    }
    int32_t EvaluateTimeText(const VString& text) override {
        return fEngine.EvaluateTimeText(text);
    }
    bool SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2,
                      const uint8_t* name2) override {
        return fEngine.SameVariable(scope1, name1, scope2, name2);
    }

private:
    VEngine& fEngine;
};

VEngineTextServices* gTextServices = nullptr;

} // namespace

VEngine::VEngine(EngineProcPtr callback) {
    EngineCallback = callback;
    if (!gTextServices) {
        gTextServices = new VEngineTextServices(*this);
        SetEngineServices(gTextServices);
    }
}

VEngine::~VEngine() {
    if (gEngine == this) gEngine = nullptr;
    if (gTextServices && GetEngineServices() == gTextServices) {
        SetEngineServices(nullptr);
        delete gTextServices;
        gTextServices = nullptr;
    }
}

void VEngine::FormatReal(double value, const VString& format, VString& result) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = kEvaluateAsReal;
    block.fReal = value;
    format.ToPString(block.fString, kFormatTextMax, kCharSetMac);
    SendEngineRequest(-kEngineFormatReal, block);
    block.fString[sizeof block.fString - 1] = 0;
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
    if (pivot) *pivot = block.fParam1;
    if (century) *century = block.fParam2;
}

int16_t VEngine::LoadKeyboardMapping(Handle* out) {
    return EngineLoadKeyboardMapping(out);
}

int16_t VEngine::DisposeKeyboardMapping(Handle record) {
    return EngineDisposeKeyboardMapping(record);
}

VKeyboardSettings* VEngine::GetKeyboardMappingList() {
    return EngineGetKeyboardMappingList();
}

int16_t VEngine::SaveKeyboardMapping(VKeyboardSettingsV2* settings) {
    return EngineSaveKeyboardMapping(settings);
}

namespace {

// Copies a variable name (at most 31 characters) as a length-byte string.
void CopyVariableName(uint8_t* to, const uint8_t* name) {
    const uint8_t n = name ? (name[0] < kVariableNameMax ? name[0] : kVariableNameMax) : 0;
    to[0] = n;
    if (n) std::memcpy(to + 1, name + 1, n);
}

} // namespace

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

// --- system information ---

// --- keyboard mapping file ---

// --- file dialogs ---

#include <limits>

#include "toolbox/system/DialogEngineServices.h"

namespace {

constexpr int32_t kEngineSleepProcess = 89;
constexpr int32_t kEngineYield = 93;
constexpr int32_t kEngineYieldOnce = 122;
constexpr int32_t kEngineBeginSystemDialog = 147;
constexpr int32_t kEngineEndSystemDialog = 148;
constexpr int32_t kEngineCheckFreeStack = 255;

// The dialogs of the system library reach the bridge through this, from load on; without a
// bridge they run on the defaults.
class VEngineDialogServices final : public IDialogEngineServices {
public:
    VEngineDialogServices() { SetDialogEngineServices(this); }
    int32_t CheckFreeStack(int32_t required) override {
        return gEngine ? gEngine->CheckFreeStack(required) : std::numeric_limits<int32_t>::max();
    }
    void BeginSystemDialog() override {
        if (gEngine) gEngine->BeginSystemDialog();
    }
    void EndSystemDialog() override {
        if (gEngine) gEngine->EndSystemDialog();
    }
    void SleepProcess(int32_t ticks) override {
        if (gEngine) gEngine->SleepProcess(ticks, nullptr);
    }
    void Yield(int32_t count) override {
        if (gEngine) gEngine->Yield(count);
    }
};

VEngineDialogServices gDialogServices;

} // namespace

int32_t VEngine::CheckFreeStack(int32_t required) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = required;
    SendEngineRequest(-kEngineCheckFreeStack, block);
    if (block.fError != 0) return std::numeric_limits<int32_t>::max();
    return block.fLongint;
}

void VEngine::BeginSystemDialog() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineBeginSystemDialog, block);
}

void VEngine::EndSystemDialog() {
    EngineBlock block = ClearedBlock();
    SendEngineRequest(-kEngineEndSystemDialog, block);
}

void VEngine::SleepProcess(int32_t ticks, void* process) {
    EngineBlock block = ClearedBlock();
    block.fParam1 = ticks;
    block.fHandle = static_cast<PA_Handle>(process);
    SendEngineRequest(-kEngineSleepProcess, block);
}

void VEngine::Yield(int32_t count) {
    EngineBlock block = ClearedBlock();
    if (count <= 0) {
        SendEngineRequest(-kEngineYieldOnce, block);
        return;
    }
    block.fParam1 = count;
    SendEngineRequest(-kEngineYield, block);
}

// --- platform helpers ---

// --- start-up ---
