// The system services' entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kEngineCallback, kInternational, kSystemObject, kSystemSettings, kTip, kClipScrap and
// kQuickTimeVersion. A second call changes nothing.
void RegisterToolboxSystemState();
