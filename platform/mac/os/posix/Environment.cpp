/*
 * Reads the message locale from the environment afresh on each call.
 */
#include "Environment.h"

#include <cstdlib>

namespace kzplat::os {

std::string MessagesLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set but empty is passed over like an unset one.
        if (value && *value) return value;
    }
    return {};
}

} // namespace kzplat::os
