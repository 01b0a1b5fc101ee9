// The plug-in API's chief header: what a plug-in or the host includes to exchange records and
// calls with the other side. The PA_ functions are defined by the library that a plug-in links
// (kz_plugin_api, or kz_plugin_api_newer, which defines KZ_PLUGIN_API_NEWER for the newer
// generation's signatures); the host uses only the records.
#pragma once

#include "KzPluginTypes.h"

#include "PA_Area.h"
#include "PA_Arrays.h"
#include "PA_Core.h"
#include "PA_Dialogs.h"
#include "PA_Environment.h"
#include "PA_Fields.h"
#include "PA_Methods.h"
#include "PA_Parameters.h"
#include "PA_Processes.h"
#include "PA_Records.h"
#include "PA_Resources.h"
#include "PA_Strings.h"
#include "PA_Structure.h"
#include "PA_Users.h"
#include "PA_Windows.h"

#ifdef KZ_PLUGIN_API_NEWER
#include "PA_Unicode.h"
#endif
