// Array variables.
#pragma once

#include "KzPluginTypes.h"
