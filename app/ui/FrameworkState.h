// The UI framework's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kEngineBridge, kEngineServices, kCursor, kActiveFocus, kMenuSupport, kWindowList and
// kDragHandlers. A second call changes nothing.
void RegisterFrameworkState();
