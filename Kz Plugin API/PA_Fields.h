// Field and variable access.
#pragma once

#include "KzPluginTypes.h"
