// System Configuration: the console user. There is no console session here, so the query
// answers none and the callers fall back to the process's real user.
#pragma once

#include <kzmac/CFBase.h>

#include <sys/types.h>

extern "C" {

typedef struct __SCDynamicStore* SCDynamicStoreRef;

// The name of the user logged in at the console and that user's ids; null (and the ids left
// as they are) when nobody is.
CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef store, uid_t* uid, gid_t* gid);

} // extern "C"
