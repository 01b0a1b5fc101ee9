/*
 * Gives neutral default answers to the commands' form requests and keeps the installed
 * implementation in a slot; FormRequests returns whichever is current, so commands call it without
 * checking for one.
 */
#include "commands/FormRequests.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IFormRequests> gFormRequests;

} // namespace

bool IFormRequests::IsForm(void*) {
    return false;
}
int16_t IFormRequests::PageCount(void*) {
    return 0;
}
void IFormRequests::RequestPage(void*, int16_t) {}
void IFormRequests::RequestEnd(void*, bool) {}
void IFormRequests::SetKeystroke(void*, int32_t) {}
int32_t IFormRequests::Keystroke(void*) {
    return 0;
}

void SetFormRequests(IFormRequests* requests) {
    gFormRequests.Install(requests);
}

IFormRequests& FormRequests() {
    return gFormRequests.Get();
}
