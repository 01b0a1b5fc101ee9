// The text library's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kTextServicesProcs, kTextEngine and kTextBoxFrames, in that order: the text services
// procedures, the text engine, then the shared text-box frames that stand on the engine, so
// that the shut-down deletes the frames before the engine stops. A second call changes nothing.
void RegisterTextState();
