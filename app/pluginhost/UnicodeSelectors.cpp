#include "pluginhost/DispatchExternCall.h"

bool ServeUnicodeSelector(int32_t, UnicodeEngineBlock&) { return false; }
