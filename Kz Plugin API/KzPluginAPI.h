// The plug-in API's chief header: what a plug-in or the host includes to exchange records and
// calls with the other side.
#pragma once

#include "KzPluginTypes.h"
