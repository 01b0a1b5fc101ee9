// The framework's bridge to the host engine: every request goes through the host's callback.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/VObject.h"

class VKeyboardSettings;
class VKeyboardSettingsV2;

class VEngine : public VObject {
public:
    // Keeps the callback in EngineCallback, where every request finds it.
    explicit VEngine(EngineProcPtr callback);
    ~VEngine() override;
    VEngine(const VEngine&) = delete;
    VEngine& operator=(const VEngine&) = delete;

    // The keyboard-mapping record as read by the host, in *out; answers the host's error.
    int16_t LoadKeyboardMapping(Handle* out);
    int16_t DisposeKeyboardMapping(Handle record);
    // Keyboard settings of the older format, owned by the caller, or null.
    VKeyboardSettings* GetKeyboardMappingList();
    // Has the host write the settings to its keyboard-mapping file.
    int16_t SaveKeyboardMapping(VKeyboardSettingsV2* settings);
};

// The one bridge; null until the framework's start-up creates it.
extern VEngine* gEngine;
