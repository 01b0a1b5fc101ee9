// The UI framework's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kEngineBridge, kEngineServices, kCursor, kActiveFocus and kMenuSupport. A second call changes
// nothing.
void RegisterFrameworkState();
