// Drawing's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kLookHandlers, kPictureServices, kTextServicesProcs, kTextEngine and kTextBoxFrames. A second
// call changes nothing.
void RegisterDrawingState();
