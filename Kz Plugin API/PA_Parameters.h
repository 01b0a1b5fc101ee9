// Command parameters and results.
#pragma once

#include "KzPluginTypes.h"
