// CoreFoundation preferences: the global languages list, read from the process's locale.
#pragma once

#include <kzmac/CFString.h>

#define kCFPreferencesAnyApplication CFSTR("kCFPreferencesAnyApplication")
#define kCFPreferencesCurrentApplication CFSTR("kCFPreferencesCurrentApplication")
#define kCFPreferencesAnyHost CFSTR("kCFPreferencesAnyHost")
#define kCFPreferencesCurrentHost CFSTR("kCFPreferencesCurrentHost")
#define kCFPreferencesAnyUser CFSTR("kCFPreferencesAnyUser")
#define kCFPreferencesCurrentUser CFSTR("kCFPreferencesCurrentUser")

extern "C" {

// The caller releases the value. "AppleLanguages" in the any-application domain answers an
// array holding the locale's language ("de-DE"); every other key answers null.
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID,
                                         CFStringRef userName, CFStringRef hostName);

} // extern "C"
