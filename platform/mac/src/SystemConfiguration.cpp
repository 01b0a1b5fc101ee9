/*
 * Reports no console user and leaves both id outputs unwritten.
 */
#include <kzmac/SystemConfiguration.h>

extern "C" {

CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef, uid_t*, gid_t*) {
    return nullptr;
}

} // extern "C"
