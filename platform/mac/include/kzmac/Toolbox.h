// Umbrella header of the platform stand-in layer.
#pragma once

#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>
