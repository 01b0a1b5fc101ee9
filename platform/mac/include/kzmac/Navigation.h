// Navigation Services: the open and save file dialogs. Dialogs run on scripted answers
// (kzplat::ScriptNavReply); replies hold typeFSRef items.
#pragma once

#include <kzmac/AEDataModel.h>
#include <kzmac/CFArray.h>
#include <kzmac/CFString.h>
#include <kzmac/Files.h>

// Declares the types, constants and calls with which a program sets up a file dialog, runs it and
// reads the answer. A caller fills NavDialogCreationOptions, passes it to one of the two create
// calls and hands the resulting NavDialogRef to NavDialogRun. Meanwhile the dialog reports through
// the event procedure, and the client pointer given at creation leads the callbacks back to the
// caller's own state. Afterwards the user action tells how the dialog ended and NavReplyRecord
// holds the choice. Dialog and reply have separate dispose calls, so releasing one does not
// replace releasing the other.
struct EventRecord;

extern "C" {

typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueControlRef* ControlRef;
typedef struct __NavDialog* NavDialogRef;
typedef uint32_t NavDialogOptionFlags;
typedef uint32_t WindowModality;
typedef int32_t NavEventCallbackMessage;
typedef uint32_t NavUserAction;
typedef int32_t NavCustomControlMessage;
typedef uint16_t NavFilterModes;
typedef uint32_t NavTranslationOptions;
// NavTypeList is an incomplete type in this header: the handle can be passed on from here, but not
// read through.
typedef struct NavTypeList** NavTypeListHandle;

enum : NavDialogOptionFlags {
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200,
    kNavSelectDefaultLocation = 0x00000400,
    kNavSelectAllReadableItem = 0x00000800,
    kNavSupportPackages = 0x00001000,
    kNavAllowOpenPackages = 0x00002000,
    kNavDontAddRecents = 0x00004000,
    kNavDontUseCustomFrame = 0x00008000,
    kNavDontConfirmReplacement = 0x00010000,
    kNavPreserveSaveFileExtension = 0x00020000,
    // 0x80 + 0x40 + 0x20 + 0x04: multiple files, previews, stationery, and no added translate
    // items. A caller that can take only one file has to clear the first, which leaves 0x64.
    kNavDefaultNavDlogOptions = 0x000000E4,
};

// Exclusive values, not bits to combine: 3 is window modality, not system and application modality
// together.
enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};

enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBAdjustRect = 4,
    kNavCBNewLocation = 5,
    kNavCBShowDesktop = 6,
    kNavCBSelectEntry = 7,
    kNavCBPopupMenuSelect = 8,
    kNavCBAccept = 9,
    kNavCBCancel = 10,
    kNavCBAdjustPreview = 11,
    kNavCBUserAction = 12,
};

enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
};

// The numbers have gaps, so a new message needs its value written out; an entry without one after
// kNavCtlAddControl would become 19.
enum : NavCustomControlMessage {
    kNavCtlGetLocation = 7,
    kNavCtlSetLocation = 8,
    kNavCtlCancel = 15,
    kNavCtlAccept = 16,
    kNavCtlAddControl = 18,
    kNavCtlSelectCustomType = 21,
};

enum : NavFilterModes { kNavFilteringBrowserList = 0 };
enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };

// Typed as OSStatus although NavCustomControl answers the narrower OSErr; both values fit in 16
// bits and so survive the conversion.
enum : OSStatus {
    kNavInvalidCustomControlMessageErr = -5698,
    kNavMissingKindStringErr = -5699,
};

// One version per record below that starts with a version field. A zero-filled record already
// matches for the creation options and the menu item, but a reply needs 2, and the callback and
// file records need 1.
constexpr uint16_t kNavDialogCreationOptionsVersion = 0;
constexpr uint16_t kNavReplyRecordVersion = 2;
constexpr uint16_t kNavCBRecVersion = 1;
constexpr uint16_t kNavMenuItemSpecVersion = 0;
constexpr uint16_t kNavFileOrFolderVersion = 1;

// Zeroing this record does not give neutral options: location 0, 0 is a real position, unlike -1,
// -1, and optionFlags 0 lacks the 0xE4 default set.
struct NavDialogCreationOptions {
    uint16_t version;
    NavDialogOptionFlags optionFlags;
    Point location; // -1, -1: the system's choice
    CFStringRef clientName;
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;
    CFStringRef message;
    uint32_t preferenceKey;
    CFArrayRef popupExtension; // of CFStrings
    WindowModality modality;
    WindowRef parentWindow;
    char reserved[16];
};

struct NavReplyRecord {
    uint16_t version;
    // Test this before using the selection or the file name.
    Boolean validRecord;
    Boolean replacing;
    Boolean isStationery;
    Boolean translationNeeded;
    // An FSRef can only name an existing item, so a save gives the folder here and the new file's
    // name apart, in saveFileName. With kNavAllowMultipleFiles an open may give several items, so
    // walk the whole list.
    AEDescList selection; // typeFSRef items: the chosen files, or the folder to save in
    ScriptCode keyScript;
    Handle fileTranslation;
    uint32_t reserved1;
    CFStringRef saveFileName;
    Boolean saveFileExtensionHidden;
    uint8_t reserved2;
    // Fills the record up to its asserted 256 bytes; a field added above has to be taken out of
    // these 198.
    char reserved[198];
};
static_assert(sizeof(NavReplyRecord) == 256, "the reply record is copied as 256 bytes");

struct NavMenuItemSpec {
    uint16_t version;
    OSType menuCreator;
    OSType menuType;
    Str255 menuItemName;
    char reserved[245];
};

struct NavEventData {
    // Both members share one pointer's storage, so the callback message decides which to read:
    // event belongs to kNavCBEvent.
    union {
        EventRecord* event;
        void* param;
    } eventDataParms;
    int16_t itemHit;
};

struct NavCBRec {
    uint16_t version;
    NavDialogRef context;
    WindowRef window;
    Rect customRect;
    Rect previewRect;
    NavEventData eventData;
    NavUserAction userAction;
    char reserved[218];
};
typedef NavCBRec* NavCBRecPtr;

struct NavFileOrFolderInfo {
    uint16_t version;
    Boolean isFolder;
    Boolean visible;
    uint32_t creationDate;
    uint32_t modificationDate;
    struct {
        Boolean locked;
        Boolean resourceOpen;
        Boolean dataOpen;
        Boolean reserved1;
        // 32 bits hold at most 4,294,967,295 bytes, so a larger fork's size cannot be represented.
        uint32_t dataSize;
        uint32_t resourceSize;
        FInfo finderInfo;
        FXInfo finderXInfo;
    } fileInfo;
};

typedef void (*NavEventProcPtr)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                void* callBackUD);
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* theItem, void* info, void* callBackUD,
                                          NavFilterModes filterMode);
typedef Boolean (*NavPreviewProcPtr)(NavCBRecPtr callBackParms, void* callBackUD);
// The UPP types are plain function pointers here, the same types as the procedures they stand for.
typedef NavEventProcPtr NavEventUPP;
typedef NavObjectFilterProcPtr NavObjectFilterUPP;
typedef NavPreviewProcPtr NavPreviewUPP;

NavEventUPP NewNavEventUPP(NavEventProcPtr userRoutine);
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr userRoutine);
void DisposeNavEventUPP(NavEventUPP userUPP);
void DisposeNavObjectFilterUPP(NavObjectFilterUPP userUPP);

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// The options' strings and pop-up array are retained by the dialog.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions,
                                NavTypeListHandle inTypeList, NavEventUPP inEventProc,
                                NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType,
                                OSType inFileCreator, NavEventUPP inEventProc, void* inClientData,
                                NavDialogRef* outDialog);
// Runs to the user's action: Customize, Start, the object filter over the default folder, a
// pop-up choice, the action (Accept, Cancel or an event), UserAction, Terminate.
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
void NavDialogDispose(NavDialogRef inDialog);
OSErr NavDisposeReply(NavReplyRecord* reply);
// Belongs after the file's data is written and before NavDisposeReply, since it still needs the
// reply.
OSErr NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions howToTranslate);
// parms is untyped, so the compiler cannot check that the argument suits the selector.
OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);

} // extern "C"
