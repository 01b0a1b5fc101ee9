/*
 * Answers with constants: no components and an idle network.
 */
#include "shell/globals/NetworkComponents.h"

int16_t CountNetworkComponents() {
    return 0;
}

int16_t PollNetworkActivity() {
    return kNetworkIdle;
}
