/*
 * Keeps one global pointer to the installed services, which it does not own, and supplies the
 * default answers.
 */
#include "toolbox/core/VEngineServices.h"

#include <cstring>

namespace {
IEngineServices* gEngineServices = nullptr;
}

void SetEngineServices(IEngineServices* services) {
    gEngineServices = services;
}
IEngineServices* GetEngineServices() {
    return gEngineServices;
}

int32_t IEngineServices::EvaluateTimeText(const VString&) {
    return 0;
}

bool IEngineServices::SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2,
                                   const uint8_t* name2) {
    return SameVariableBytes(scope1, name1, scope2, name2);
}

bool SameVariableBytes(uint8_t scope1, const uint8_t* name1, uint8_t scope2, const uint8_t* name2) {
    if (scope1 != scope2 || !name1 || !name2) return false;
    // The length bytes must agree before the characters are compared, which keeps the comparison
    // within both names; two empty names are equal.
    return name1[0] == name2[0] && std::memcmp(name1 + 1, name2 + 1, name1[0]) == 0;
}
