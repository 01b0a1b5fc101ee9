// Notification Manager: requests for the user's attention while the application is in the
// background. The stand-in keeps the installed requests in installation order; a request's
// default sound (nmSound -1) is one system beep at installation, and its response procedure runs
// when the user answers (kzplat::AnswerNotifications), after which the request stays installed
// until NMRemove takes it out (a response procedure may remove it itself).
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

struct NMRec;
typedef NMRec* NMRecPtr;
typedef void (*NMProcPtr)(NMRecPtr request);
typedef NMProcPtr NMUPP;

// Pointer and handle fields are pointer-sized on this build; the rest keep their widths.
struct NMRec {
    void* qLink;
    int16_t qType;
    int16_t nmFlags;
    int32_t nmPrivate;
    int16_t nmReserved;
    int16_t nmMark;
    Handle nmIcon;
    Handle nmSound;
    StringPtr nmStr;
    NMUPP nmResp;
    long nmRefCon;
};

enum : int16_t {
    nmType = 8,
};

enum : OSErr {
    qErr = -1,
    nmTypErr = -299,
};

// Installs the request: paramErr for null, nmTypErr when qType is not nmType; an installed
// request is not installed twice (noErr).
OSErr NMInstall(NMRecPtr request);
// Takes the installed request out: qErr when it is not installed.
OSErr NMRemove(NMRecPtr request);

NMUPP NewNMUPP(NMProcPtr routine);
void DisposeNMUPP(NMUPP routine);

} // extern "C"
