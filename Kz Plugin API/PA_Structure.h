// Virtual structure, tables and fields.
#pragma once

#include "KzPluginTypes.h"
