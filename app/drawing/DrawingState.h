// Drawing's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kLookHandlers, kPainterState, kPictureServices, kOffscreenBuffer and kPrintSession (the text
// library registers the text engine's places). A second call changes nothing.
void RegisterDrawingState();
