// What the families test plug-in runs: its one routine takes a RowCall, runs the PA_ function of
// the row with the call's arguments, and writes back its answer, the library's last error (the
// library's error is set to kErrorUntouched first, so a function that leaves it shows it) and
// whatever the function wrote into the output buffers.
//
// Routine 2 is an area routine: the area's reference names the area row (AreaRow) to run on the
// event the host sends; its answer is kept until row kAreaAnswer of routine 1 reads it (once:
// its row is the area row that ran, 0 when none did), and the replies travel back in the event
// as the host gives them to its caller.
#pragma once

#include <cstdint>

namespace kzfamilies {

constexpr int16_t kRowRoutine = 1;
constexpr int16_t kAreaRoutine = 2;
constexpr int16_t kErrorUntouched = 12345;

enum Row : int32_t {
    // Packed records, sets, methods and tokens.
    kGetPackedRecord = 1,
    kCreateSet,
    kUseSet,
    kCreateMethod,
    kGetMethodID,
    kExecuteMethodByID,
    kExecuteFunction,
    kTokenize,
    kTokenizeSwapTwice,
    kDetokenize,
    kExecuteTokensForged,
    // Users and groups.
    kGetUserName,
    kGetCurrentUserID,
    kCountUsers,
    kGetIndUserName,
    kCountConnectedUsers,
    // Windows, web server and host editors.
    kNewWindow,
    kCloseWindow,
    kSetWindowFocused,
    kGetWindowFocused,
    kIsWindowFocused,
    kIsWindowFocusable,
    kSetWindowFocusable,
    kGetHWND,
    kRedrawWindow,
    kGetCurrentTEHandle,
    kSetWebListeners,
    kSetWebFilters,
    kStartWebServer,
    kStopWebServer,
    kGetWebServerInfo,
    kSetWebTCPport,
    kGetWebContext,
    kGetWebTimeOut,
    kSetWebTimeOut,
    kInstallSpeller,
    kGetSpeller,
    kConvertPicture,
    kPictureToGIF,
    kPictureToEMF,
    kMethodEditor,
    kFormulaEditor,
    kPictureEditor,
    // Dialogs on host forms.
    kNewDialog,
    kOpenDialog,
    kCloseDialog,
    // Processes, printing, log and server documents.
    kLockDatabase,
    kUnlockDatabase,
    kNewLog,
    kOpenLog,
    kGetLogInfo,
    kPerformLogAction,
    kCountActiveProcess,
    kCountTotalProcess,
    kGetCurrentProcessNumber,
    kGetProcessInfo,
    kIsProcessDying,
    kGetFrontWindowProcess,
    kGetWindowProcess,
    kTryToOpenPrinterSession,
    kClosePrinterSession,
    kReceiveDocumentFromServer,
    kDocumentExistOnServer,
    kSendDataToServer,
    kReceiveDataFromServer,
    // Area functions that call the host.
    kGetUpdateHDC,
    kAreaAnswer,
    // Tokens made and run in one row.
    kTokensAsFunction,
    // Resources of a file the host opened.
    kCreateResource,
    kGetResource,
    kCountResources,
    kGetResourceName,
    kRemoveResourceByID,
    // A process of the module's own.
    kNewProcess,
    kProcessRuns,
    // The system's opener.
    kOpenURL,
    // Records, selections and sets of the current table.
    kSetPackedRecord,
    kCopyNamedSelection,
    kCutNamedSelection,
    kUseNamedSelection,
    kClearNamedSelection,
    kCreateEmptySet,
    kDeleteSet,
    kAddToSet,
    kExecuteMethod,
    // Groups.
    kCountUserGroups,
    kGetIndGroupName,
    // Plug-in windows, variables, areas, the Edit menu and tips.
    kClosePluginWindow,
    kSetPluginWindowTitle,
    kSetPluginAreaClipMode,
    kUpdateVariables,
    kGetWindowPtr,
    kGotoArea,
    kUpdateEditMenu,
    kCreateTip,
    // Process scheduling, events and log fields.
    kSetWindowProcess,
    kFreezeProcess,
    kUnfreezeProcess,
    kPutProcessToSleep,
    kYield,
    kYieldAbsolute,
    kWaitNextEvent,
    kPostMacEvent,
    kGetLogFieldKind,
    kGetLogField,
    kGetTextLogField,
    kGetPictureLogField,
    kRowCount
};

enum AreaRow : int32_t {
    kAreaGetEvent = 1,
    kAreaGetRect,
    kAreaGetName,
    kAreaGetClick,
    kAreaGetWheel,
    kAreaGetKey,
    kAreaGetPageChange,
    kAreaIsActivated,
    kAreaIsDeActivated,
    kAreaGetWebDataToDispose,
    kAreaSetFocusable,
    kAreaSetVariableFrame,
    kAreaSetPrintSize,
    kAreaAcceptSelect,
    kAreaAcceptDeselect,
    kAreaCustomizeDragOver,
    kAreaAllowDrop,
    kAreaCustomizeDesignMode,
    kAreaSetMenuIcon,
    kAreaSetPropertiesEditable,
    kAreaDontTakeEvent,
    kAreaCallMethod,
    kAreaGotoNextField,
    kAreaGotoPreviousField,
    kAreaPublishWebPicture,
    kAreaRequestRedraw,
    kAreaSetReference,
};

struct RowCall {
    int32_t row;
    int32_t args[4];
    char text[256];
    // Answers.
    int64_t result;
    int32_t lastError;
    int32_t outs[4];
    char out[256];
};

} // namespace kzfamilies
