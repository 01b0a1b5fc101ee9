// The default event masks of the objects of a form.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"

// The default event mask of a field or an active object: the enterable mask when enterable is
// set, else the mask of any other object; the object's kind does not change it.
void GetDefaultEventMask(FormEventMask* mask, int32_t kind, bool enterable);
