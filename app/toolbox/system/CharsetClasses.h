// Which character-set class, the set of conversion tables, a language uses.
#pragma once

#include <cstdint>

#include "toolbox/system/CharsetTables.h"

// The class of a Windows language id, or -1.
CharsetClass CharsetClassForLanguage(int32_t languageId);
