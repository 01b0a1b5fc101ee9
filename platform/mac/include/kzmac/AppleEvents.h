// Sending Apple events. Events to the desktop are recorded (see kzplat::Launches) and shown
// through the host's file manager only where launches are allowed.
#pragma once

#include <kzmac/AEDataModel.h>

extern "C" {

typedef int32_t AESendMode;
typedef int16_t AESendPriority;
struct EventRecord;
// Neither is called: the desktop never makes a sender wait.
typedef Boolean (*AEIdleUPP)(EventRecord* event, int32_t* sleepTime, void* mouseRgn);
typedef Boolean (*AEFilterUPP)(EventRecord* event, int32_t returnID, int32_t transactionID,
                               const AEAddressDesc* sender);

enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
};
enum : AESendPriority {
    kAENormalPriority = 0,
};
enum : int32_t {
    kAEDefaultTimeout = -1,
    kNoTimeOut = -2,
};

enum : AEEventClass {
    kAEMiscStandards = 0x6D697363, // 'misc'
};
enum : AEEventID {
    kAEMakeObjectsVisible = 0x6D766973, // 'mvis'
};

enum : OSErr {
    connectionInvalid = -609,
    errAEEventNotHandled = -1708,
};

// The event goes to the process its address names ('psn '). reply, when given, is a null
// descriptor afterwards: the desktop sends none.
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode,
             AESendPriority sendPriority, int32_t timeOutInTicks, AEIdleUPP idleProc,
             AEFilterUPP filterProc);

} // extern "C"
