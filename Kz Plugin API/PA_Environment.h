// Host environment queries.
#pragma once

#include "KzPluginTypes.h"

// The host's 32-bit version word (service 56); its low 16 bits are the version number.
uint32_t PA_GetKzVersion();
