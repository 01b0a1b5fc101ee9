// Umbrella header of the platform stand-in layer.
#pragma once

#include <kzmac/AEDataModel.h>
#include <kzmac/AppleEvents.h>
#include <kzmac/Aliases.h>
#include <kzmac/Appearance.h>
#include <kzmac/CFArray.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/CFBase.h>
#include <kzmac/CFBundle.h>
#include <kzmac/CFDate.h>
#include <kzmac/CFPreferences.h>
#include <kzmac/CFString.h>
#include <kzmac/CFURL.h>
#include <kzmac/CodeFragments.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/Fonts.h>
#include <kzmac/Gestalt.h>
#include <kzmac/Keyboards.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>
#include <kzmac/Navigation.h>
#include <kzmac/Processes.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDRandom.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/QuickTime.h>
#include <kzmac/Resources.h>
#include <kzmac/Scrap.h>
#include <kzmac/Script.h>
#include <kzmac/Serial.h>
#include <kzmac/TextEdit.h>
#include <kzmac/TextEncodingConverter.h>
#include <kzmac/TextUtils.h>

// --- system information ---
#include <kzmac/MachHost.h>
#include <kzmac/TextServices.h>

// --- keyboard mapping file ---

// --- file dialogs ---
#include <kzmac/Controls.h>
#include <kzmac/LaunchServices.h>
#include <kzmac/MacWindows.h>

// --- platform helpers ---
#include <kzmac/KeyTranslation.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>

// --- start-up ---
#include <kzmac/MacTextEditor.h>
#include <kzmac/QDCursors.h>

// --- pictures ---
#include <kzmac/QDPictures.h>
