// Records, selections, sorting and queries.
#pragma once

#include "KzPluginTypes.h"
