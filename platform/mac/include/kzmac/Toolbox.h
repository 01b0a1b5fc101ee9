// Umbrella header of the platform stand-in layer.
#pragma once

#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

#include <kzmac/CFArray.h>
#include <kzmac/CFBase.h>
#include <kzmac/CFPreferences.h>
#include <kzmac/CFString.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/Keyboards.h>
#include <kzmac/Script.h>
#include <kzmac/TextEncodingConverter.h>
#include <kzmac/TextUtils.h>
