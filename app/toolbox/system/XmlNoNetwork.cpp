// The XML library's network accessor without a network.
//
// The XML library is linked statically where its static archive exists (see CMakeLists.txt):
// its shared form brings a URL client and some thirty libraries of its own, all bound when a
// program loads, which costs every program's start-up more than the rest of a small run. The
// archive's network accessor still names the URL client's entry points; these answer them. Our
// parsers read documents from memory only and resolve every external resource to an empty one
// (ConfigureClosedParser), so no document ever reaches the accessor: were one to, it would get
// the client's "failed to start" answers and read nothing.
#include <sys/select.h>

#include <cstddef>

extern "C" {

namespace {
// The URL client's answers: "done", "failed to start" (easy calls), "bad handle" (multi calls).
constexpr int kOk = 0;
constexpr int kFailedInit = 2;
constexpr int kBadHandle = 1;
} // namespace

int curl_global_init(long) {
    return kOk;
}
void curl_global_cleanup(void) {}

void* curl_easy_init(void) {
    return nullptr;
}
int curl_easy_setopt(void*, int, ...) {
    return kFailedInit;
}
int curl_easy_getinfo(void*, int, ...) {
    return kFailedInit;
}
void curl_easy_cleanup(void*) {}

void* curl_multi_init(void) {
    return nullptr;
}
int curl_multi_add_handle(void*, void*) {
    return kBadHandle;
}
int curl_multi_remove_handle(void*, void*) {
    return kBadHandle;
}
int curl_multi_cleanup(void*) {
    return kBadHandle;
}
int curl_multi_perform(void*, int* running) {
    if (running) *running = 0;
    return kBadHandle;
}
int curl_multi_fdset(void*, fd_set*, fd_set*, fd_set*, int* maxFd) {
    if (maxFd) *maxFd = -1;
    return kBadHandle;
}
void* curl_multi_info_read(void*, int* queued) {
    if (queued) *queued = 0;
    return nullptr;
}
int curl_multi_timeout(void*, long* milliseconds) {
    if (milliseconds) *milliseconds = -1;
    return kBadHandle;
}

void* curl_slist_append(void*, const char*) {
    return nullptr;
}
void curl_slist_free_all(void*) {}

} // extern "C"
