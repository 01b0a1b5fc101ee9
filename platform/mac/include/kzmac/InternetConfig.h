// Internet Config: handing a URL to the system's opener. Launches are recorded (kzmac/Test.h
// Launches, event class and id 'GURL'), and run only with KZ_ALLOW_LAUNCH=1: then "xdg-open"
// receives the URL as its one argument, no shell between, for the http, https and file schemes
// only.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef struct OpaqueICInstance* ICInstance;

// The error of a URL that names no scheme the opener takes, or holds a control character.
enum : OSStatus { icNoURLErr = -673 };

OSStatus ICStart(ICInstance* inst, OSType signature);
OSStatus ICStop(ICInstance inst);
// The URL is the text between *selStart and *selEnd of data (len bytes); hint is unused. A text
// with a control character, or whose scheme is not one of the three, is refused with icNoURLErr
// and launches nothing (it is still recorded, with no target).
OSStatus ICLaunchURL(ICInstance inst, ConstStr255Param hint, const void* data, long len,
                     long* selStart, long* selEnd);

} // extern "C"
