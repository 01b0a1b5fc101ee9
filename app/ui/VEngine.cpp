#include "ui/VEngine.h"

#include "toolbox/system/EngineCallback.h"

VEngine* gEngine = nullptr;

VEngine::VEngine(EngineProcPtr callback) {
    EngineCallback = callback;
}

VEngine::~VEngine() {
    if (gEngine == this) gEngine = nullptr;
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
