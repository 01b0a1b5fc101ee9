// Drawing's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kLookHandlers, kPainterState, kPictureServices, kTextServicesProcs, kTextEngine,
// kTextBoxFrames, kOffscreenBuffer and kPrintSession. A second call changes nothing.
void RegisterDrawingState();
