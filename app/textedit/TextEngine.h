// The process's start and end of the multilingual text engine, and the text services
// glue's update procedures.
#pragma once

#include <cstdint>

// The least system version code on which the engine is there.
constexpr int32_t kTextEngineLeastSystemVersion = 0x0900;

// The default font given to the engine at start: font 0, the default size (all bits set),
// encoding -3, style 255.
constexpr uint32_t kTextEngineStartFont = 0;
constexpr int32_t kTextEngineStartSize = -1;
constexpr uint32_t kTextEngineStartEncoding = static_cast<uint32_t>(-3);
constexpr uint8_t kTextEngineStartStyle = 255;

// Whether the system has the engine: computed on first use and kept.
bool IsTextEngineAvailable();
// Start and end the engine when the system has it; the start answers the system's error.
int32_t InitTextEngine();
void TerminateTextEngine();

// Make and keep the text-edit glue's pre- and post-update procedures, and dispose of them.
// No text-edit record is ever given them, so they take no part in inline input.
void CreateTSMUpdateProcs();
void DisposeTSMUpdateProcs();
// Whether the two procedures are made (between the two calls above).
bool HasTSMUpdateProcs();
