// The toolbox's one link to the host engine: the callback handed over at start-up, and the
// keyboard-mapping requests sent through it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"

class VKeyboardSettings;
class VKeyboardSettingsV2;

// The host's callback dispatcher; null until the start-up stores it.
extern EngineProcPtr EngineCallback;

// Sends one request through EngineCallback; without a callback the block answers
// eER_CallNotImplemented.
void SendEngineRequest(int32_t selector, EngineBlock& block);

constexpr int32_t kEngineLoadOldKeyboardSettings = 591;
constexpr int32_t kEngineSaveKeyboardSettings = 592;
constexpr int32_t kEngineGetConverterTables = 595;
constexpr int32_t kEngineReleaseConverter = 596;
constexpr int32_t kEngineReadKeyboardMapping = 598;
constexpr int32_t kEngineDisposeKeyboardMapping = 599;
constexpr int32_t kEngineGetLastKeyEvent = 607;

// The keyboard-mapping record read by the host, in *out (null when none); answers the
// block's error.
int16_t EngineLoadKeyboardMapping(Handle* out);
int16_t EngineDisposeKeyboardMapping(Handle record);
// A settings object of the older format, owned by the caller; null when the host gave none
// or gave something that is not a live settings object.
VKeyboardSettings* EngineLoadKeyboardSettings();
int16_t EngineSaveKeyboardSettings(VKeyboardSettingsV2* settings);
