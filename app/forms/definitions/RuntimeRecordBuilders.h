// What every layout object's MakeRuntimeRecord builds: the runtime record of its type, filled
// from the object (shell/windows/FormRecords.h). Each answers the record, or null when memory ran
// short; nothing is then left allocated and the object is as it was.
#pragma once

#include "shell/windows/FormRecords.h"

class DrawingObject;

// Rectangles, rounded rectangles, ovals and lines (record types 2, 3, 4, 6) and matrices (19).
FormRecordHandle MakeShapeRecord(const DrawingObject* object, uint8_t type);

// The display options that take the focus away from an active object.
bool DisplayOptionClearsFocus(int32_t displayOption);
