/*
 * Installs a recording host as the global engine callback: each request is logged with its
 * selector and incoming handle before the answer function runs, and with no answer function the
 * block reports eER_CallNotImplemented.
 */
#include "IntlTestSupport.h"

#include "toolbox/system/EngineCallback.h"

namespace kzintl {

namespace {

RecordingHost* gHost = nullptr;

void HostCallback(int32_t selector, EngineBlock* block) {
    if (!gHost || !block) return;
    gHost->fRequests.push_back({selector, block->fHandle});
    block->fError = 0;
    if (gHost->fAnswer)
        gHost->fAnswer(selector, *block);
    else
        block->fError = eER_CallNotImplemented;
}

} // namespace

RecordingHost::RecordingHost(Answer answer) : fAnswer(answer) {
    gHost = this;
    EngineCallback = HostCallback;
}

RecordingHost::~RecordingHost() {
    gHost = nullptr;
    EngineCallback = nullptr;
}

} // namespace kzintl
