// Hooks for tests and diagnostics; product code never calls them.
#pragma once

#include <kzmac/Appearance.h>
#include <kzmac/Dialogs.h>
#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>
#include <kzmac/MachTypes.h>
#include <kzmac/Printing.h>
#include <kzmac/QDCursors.h>
#include <kzmac/TextEdit.h>
#include <kzmac/TextServices.h>

#include <string>
#include <vector>

namespace kzplat {

// Brings every stand-in back to its start state (memory settings, clock, …).
void ResetForTest();

// Limits the bytes the arena hands out (0 = no limit beyond the arena itself).
void SetMemoryBudget(size_t bytes);
// Moves every unlocked handle at each resize, so a stale *h is caught.
void SetHeapScramble(bool on);
// Purges every purgeable, unlocked handle at each allocation.
void SetPurgeAll(bool on);

// True when h is a live handle of the Memory Manager (not freed, not forged).
bool IsLiveHandle(Handle h);
// True when p is the start of a live fixed block from NewPtr.
bool IsLivePtr(const void* p);
// True when the address lies inside the arena (and so fits 32 bits).
bool IsArenaAddress(const void* p);
// Bytes currently handed out by the arena (payloads, without bookkeeping).
size_t ArenaBytesInUse();
// Live blocks and master cells of the arena: a handle of size 0 counts too.
size_t ArenaBlocksInUse();

// Fail-each-step. Allocation steps: every block, master cell or in-place growth that the
// arena is asked for (handles, NewPtr, objects of the root class). File operation steps:
// every open, create, read, write, size change, sync, close, rename, removal, mode or time
// change of the File Manager, the resource forks and the companions (looking an item up
// is not a step). FailStep restarts the count of the kind; the nth step counted from then
// fails (an allocation answers null, a file operation ioErr), the others go through.
// nth 0 fails none. ResetForTest fails none.
enum class StepKind { Allocation, FileOperation };
void FailStep(StepKind kind, long nth);
// Steps of the kind counted since the last FailStep of that kind or the reset.
long StepsCounted(StepKind kind);
// The nth step of the kind from now on ends the process at once (SIGKILL) instead of running:
// a crash at a chosen point, for a test that forks a child to crash. The count FailStep keeps
// goes on undisturbed. nth 0 kills none; ResetForTest kills none.
void KillAtStep(StepKind kind, long nth);
// The file hooks a whole-program test gives the program it starts through its environment
// (KZ_FAIL_AT_FILE_STEP, KZ_KILL_AT_FILE_STEP, KZ_FILE_FAULT "io:N" or "diskfull:N",
// KZ_FILE_STEPS_OUT, a file that receives the count of file operation steps at exit): the
// library applies them once when it is loaded. ResetForTest clears them as it clears the
// hooks set by call.
void ApplyFileHooksFromEnvironment();
// Whether a file's sync reaches the disk (the start state); off, a sync is still a step but
// returns at once, for tests that run a save thousands of times.
void SetDiskSync(bool on);
// While held, the file layer's thread that gives mappings back gives none back: the mappings
// given up wait in its queue until the hold ends.
void HoldMappingsGivenBack(bool hold);
// The bytes of mappings handed to the file layer's read-ahead thread since the process started.
int64_t MappedBytesAskedAhead();

// The clock: the virtual one (the test start state) starts at tick 0 and
// 2004-04-07 16:06:00 local and moves on AdvanceTicks, on the waits of the event calls, and by
// one tick once TickCount has found it standing still 1000 times in a row (so that a loop
// waiting for the tick count to move ends); off, ticks and dates are real.
void UseVirtualClock(bool on);
void AdvanceTicks(uint32_t ticks);
// Sets the virtual wall clock (local seconds since 1904) from now on; turns the virtual clock on.
void SetWallClock(uint32_t localSeconds1904);

// Dialog Manager: the script of the modal loops (ModalDialog and the alerts). Each step is one
// event; a run takes steps until an item is hit.
struct DialogStep {
    enum class Kind {
        Click, // a click at the centre of item `item`
        Key,   // a key-down of `key` with `modifiers` (0x0D Return, 0x1B Escape, …)
        Text,  // edit text item `item` holds `text` (Mac Roman), as if typed; no item is hit
        Event, // `event` as it stands (global coordinates)
        Null,  // a null event, for the filter only
    };
    Kind kind = Kind::Click;
    DialogItemIndex item = 0;
    char key = 0;
    EventModifiers modifiers = 0;
    std::string text;
    EventRecord event{};
};
void ScriptDialog(const std::vector<DialogStep>& steps);
// One click on the item.
void ScriptDialog(DialogItemIndex item);
size_t DialogStepsLeft();
// Every modal run since the reset, in order.
struct DialogRun {
    int16_t resourceID = 0; // the 'DLOG' or 'ALRT' id
    bool alert = false;
    DialogItemIndex answer = 0;
    bool scripted = false; // false: it ran without a script step and was reported
    std::string text;      // as the report gives it: kind, id, title, static texts
};
const std::vector<DialogRun>& DialogRuns();
bool IsLiveDialog(DialogRef dialog);
// The focused edit text item and its selection; false for a dialog that is not live.
bool DialogTextSelection(DialogRef dialog, DialogItemIndex* item, int16_t* start, int16_t* end);
DialogItemIndex DialogDefaultItem(DialogRef dialog);
DialogItemIndex DialogCancelItem(DialogRef dialog);

// TextEdit: whether TEAutoView is on for the record.
bool TEAutoViewIsOn(TEHandle hTE);
// Completions of asynchronous calls waiting for the next event poll.
size_t PendingCompletions();

// Virtual memory: the next vm_allocate answers `result` and allocates nothing.
void FailNextVmAllocate(kern_return_t result = KERN_NO_SPACE);
// The regions vm_allocate handed out and not yet given back, and their bytes.
size_t VmRegionCount();
size_t VmRegionBytes();
// The current protection (VM_PROT_…) of the page holding the address; -1 outside every region.
int VmProtectionAt(const void* address);

// Menu Manager: DrawMenuBar and InvalMenuBar calls since the reset (SetRootMenu draws once),
// and the menu whose title HiliteMenu highlighted (0: none).
size_t MenuBarDrawCount();
size_t MenuBarInvalCount();
int16_t HilitedMenuID();
// The choices of the menu runs (PopUpMenuSelect, MenuSelect), one a run in script order: an
// item of the menu popped up (0: dismissed), or a global point that the menu resolves to an item
// (a custom menu through its find-item message). For MenuSelect, menu is the id of the bar's
// menu opened; for PopUpMenuSelect a menu other than the one popped up is a submenu reached
// through one of its items (the answer is then that menu's id and the item).
struct PopUpChoice {
    int16_t menu = 0;
    uint16_t item = 0;
    bool byPoint = false;
    Point where{0, 0};
};
void ScriptPopUp(uint16_t item);
void ScriptPopUp(Point where);
void ScriptPopUp(const PopUpChoice& choice);
size_t PopUpChoicesLeft();
// Every menu run since the reset, in order, with what the offscreen drawing showed: pixels
// 0x00RRGGBB, row by row over the menu's rectangle (global coordinates).
struct MenuRun {
    int16_t menu = 0;
    int32_t answer = 0;
    bool scripted = false;
    Rect bounds{0, 0, 0, 0};
    std::vector<uint32_t> pixels;
    // The pixel at a global point of the rectangle (0xFFFFFFFF outside it).
    uint32_t PixelAt(int16_t h, int16_t v) const;
};
const std::vector<MenuRun>& MenuRuns();

// Makes script 1 a two-byte script with the Shift-JIS first-byte ranges, so that the
// two-byte paths of the text code can be tried.
void SetTwoByteScript(bool on);
// Makes GetSysDirection answer -1 (right to left) or 0 (any other value), so that the
// right-to-left paths of the text code can be tried.
void SetSystemDirection(int16_t direction);

// Opens the resource map that fills the file's data fork, puts it on top of the resource chain
// and makes it current. Answers its reference number, or -1 with ResError set.
short OpenResFileAtPath(const char* path, SignedByte permission);
// Makes the file when missing and writes an empty resource map into it; a file that already
// has contents answers dupFNErr.
OSErr CreateResFileAtPath(const char* path);

// File Manager: the folder whose subfolders are the other volumes (null: "/Volumes").
void SetVolumesFolder(const char* posixPath);
// FSFindFolder: the root of a domain (null: the default, $HOME or KZ_LOCAL_DOMAIN).
void SetDomainRoot(int16_t domain, const char* posixPath);
enum class FileFault {
    None,
    IoErrorAt,    // a read or write covering the offset answers ioErr
    DiskFullPast, // writes and sizes reaching past the offset answer dskFulErr
    SyncFails,    // each fsync of a file or folder after `offset` fails with EIO (ioErr)
};
// `times` is how many calls the fault meets (reads and writes covering the offset; writes and
// lengthenings refused past it; syncs) before it is gone. 0 is each fault's usual: once for
// IoErrorAt, until the reset for DiskFullPast and SyncFails; kFileFaultUntilReset lasts until
// the reset. A sync fault lasts beside the other kinds; any other call replaces it.
constexpr int kFileFaultUntilReset = -1;
void InjectFileFault(FileFault fault, int64_t offset, int times = 0);
// The syncs failed by a SyncFails fault since it was injected.
long SyncsFailedByFault();

// Gestalt: the system version in its four-digit form (0x1049 is 10.4.9); 'sys1', 'sys2' and
// 'sys3' follow it.
void SetSystemVersion(int32_t bcdVersion);
// Gestalt 'apvr': the Appearance Manager's version (0x0110 at the start).
void SetAppearanceVersion(int32_t bcdVersion);
// The accent colours GetThemeAccentColors answers: count entries (1 to 256) from colors; null
// brings back the theme's eight; a negative count makes the call fail with memFullErr.
void SetThemeAccentColors(const RGBColor* colors, int count);
// Appearance Manager: every theme call since the reset or the last clearing, in order, with its
// resolved arguments (the colours, metrics, fonts, text, drawing state, callback descriptors and
// drawing calls; the callbacks a drawing call runs are recorded as their Invoke call). args is
// the arguments as text, rectangles left,top,right,bottom, for example
//   "DrawThemeButton"        "10,20,90,40 kind 0 state 1 value 0 adornment 0x1 erase label"
//   "InvokeThemeButtonDrawUPP" "16,23,84,37 kind 0 state 1 value 0 adornment 0x1 depth 32 color 1"
//   "SetThemePen"            "brush 44 depth 32 color 1"
//   "DrawThemeTrack"         "4,4,104,18 kind 3 min 0 max 100 value 50 attributes 0x1 enable 0
//                             phase 0" (one line; a slider ends "thumb 2 press 0", a scroll
//                             bar "view 0 press 0")
//   "GetThemeMetric"         "metric 30 -> 20" (an answer follows "->"; "-> error -50")
// bounds is the call's rectangle (all 0 when it has none) and data the user or erase data it
// passed on. The list keeps the latest 65536 calls.
struct ThemeCall {
    std::string name;
    std::string args;
    Rect bounds{0, 0, 0, 0};
    URefCon data = 0;
    // name, a space and args.
    std::string Line() const;
};
const std::vector<ThemeCall>& ThemeCalls();
// Line() of each call, in order.
std::vector<std::string> ThemeCallLines();
// The calls whose name is the given one.
std::vector<ThemeCall> ThemeCallsNamed(const char* name);
void ClearThemeCalls();
// Theme callback descriptors made (NewTheme…UPP) and not yet disposed of.
long LiveThemeCallbacks();
// Theme drawing states got and not yet disposed of.
long LiveThemeDrawingStates();
// GetThemeAccentColors calls since the reset, and the table the last one handed out.
long ThemeAccentColorRequests();
CTabHandle LastThemeAccentTable();
// The screens, main one first, each at depth 32 (null or 0: the one 1024×768 screen).
void SetScreens(const Rect* bounds, int count);
// Queues an event that happens at event.when: from that tick on the key map, the button and
// the mouse follow it and the event waits in the queue.
void PostEvent(const EventRecord& event);
// The folder of tty class entries that the serial ports are found in (null: "/sys/class/tty").
void SetSerialDeviceFolder(const char* posixPath);

// Navigation Services: the answer of the next file dialog run, in script order.
struct NavScript {
    enum class Action {
        Choose,      // open: paths are the chosen items; save: paths[0] the folder, name the file
        Cancel,      // the dialog answers userCanceledErr
        ExtraButton, // a mouse-down at clickWhere, for the extra button extraButton
    };
    Action action = Action::Choose;
    std::vector<std::string> paths; // POSIX paths
    std::string name;               // UTF-8
    bool replacing = false;
    int extraButton = 0;
    Point clickWhere{0, 0};
    int popupIndex = 0; // 1-based entry of the options' pop-up extension chosen first; 0 none
    // ExtraButton without clickWhere: the click lands on the centre of the dialog's control
    // whose id number is extraButton. The reply's flags follow.
    bool stationery = false;
    bool translationNeeded = false;
    bool extensionHidden = false;
};
void ScriptNavReply(const NavScript& reply);
// Receives the text of a modal request that no script answers (or a script that cannot be
// carried out); the request then answers cancel. Null: the text goes to standard error.
// Kept across ResetForTest.
void SetUnscriptedRequestHandler(void (*handler)(const char* text));

// One Apple event sent to the desktop, in sending order.
struct LaunchRecord {
    OSType eventClass = 0;
    OSType eventID = 0;
    // The direct parameter's FSSpecs, and the POSIX path each names ("" for none).
    std::vector<FSSpec> items;
    std::vector<std::string> paths;
    // What the host's opener was given, or would have been: the file URL of each folder to show.
    std::vector<std::string> targets;
    // The opener processes started (KZ_ALLOW_LAUNCH=1 only), one per target.
    std::vector<int> pids;
};
const std::vector<LaunchRecord>& Launches();

// Gestalt answers gestaltUndefSelectorErr for this selector (0: for none).
void SetGestaltMissing(OSType selector);
// host_info: the machine's physical memory in bytes (the test start state is 1 GiB; 0: the
// host's own).
void SetPhysicalMemory(uint64_t bytes);
// Whether the text services document shows its input in the input window.
bool TSMDocumentUsesInputWindow(TSMDocumentID id);

// Process Manager: the application file the current process reports, as a POSIX path (null or
// empty: the running executable).
void SetApplicationFile(const char* posixPath);

// The items (files or folders) whose fonts ATSFontActivateFromFileSpecification was asked to
// activate since the last reset, as POSIX paths. Activation itself changes no font list.
std::vector<std::string> ActivatedFontFiles();

// What the last file dialog run was created with, as its options held them.
struct NavDialogRecord {
    bool save = false;
    uint32_t optionFlags = 0;
    OSType fileType = 0;
    OSType creator = 0;
    bool hasObjectFilter = false;
    uint32_t modality = 0;
    Point location{0, 0};
    long popupCount = 0;
    std::string clientName, message, windowTitle, saveFileName; // UTF-8
    // The pop-up entry the client selected with kNavCtlSelectCustomType ('extn' type), or -1.
    int customTypeIndex = -1;
    std::string customTypeName;
};
const NavDialogRecord& LastNavDialog();
// NavCompleteSave: how often it ran since the reset, and what it answers (noErr at reset).
int NavSavesCompleted();
void SetNavCompleteSaveResult(OSErr result);

// The cursor last set (the arrow in the start state), and whether it is the arrow.
Cursor CurrentCursor();
bool IsArrowCursor();
// Whether it is the theme's copy arrow.
bool IsCopyArrowCursor();

// Whether the multilingual text engine is started, and the default fonts it was last given.
bool IsTextEngineStarted();
std::vector<TXNMacOSPreferredFontDescription> TextEngineDefaultFonts();

// A window in front of the others, made as the stand-ins make theirs, with the content
// rectangle in global coordinates; null when no memory is left.
WindowRef NewTestWindow(const Rect& content);
// Disposes of the window, its controls and its port; a window that is not live is ignored.
void DisposeTestWindow(WindowRef window);
// Every change of a window's activation (hiliting) since the reset or the last clearing, in
// order.
struct WindowActivation {
    WindowRef window = nullptr;
    bool active = false;
};
const std::vector<WindowActivation>& WindowActivations();
void ClearWindowActivations();
// The beeps since the reset.
int Beeps();

// Notification Manager: every installation since the reset (its text, mark, whether it asked
// for the default sound and had a response procedure), the requests installed now, and the
// user's answer, which runs the response procedure of each installed request in turn.
struct NotificationRecord {
    std::string text;
    int16_t mark = 0;
    bool sound = false;
    bool response = false;
};
const std::vector<NotificationRecord>& Notifications();
int32_t InstalledNotificationCount();
void AnswerNotifications();

// The identity seam (kzmac/PosixIdentity.h): a model of the process's user and group ids in
// place of the system's. Calls that would change something are recorded instead, and so is
// every file the File Manager and the Resource Manager open meanwhile; no id of the process and
// no file changes through the seam. ResetForTest goes back to the system's calls.
struct FakeUser {
    std::string name;
    uint32_t uid = 0;
    uint32_t gid = 0;             // the primary group
    std::vector<uint32_t> groups; // the supplementary groups initgroups gives
};
struct FakeGroup {
    std::string name;
    uint32_t gid = 0;
};
struct FakeIdentity {
    uint32_t realUid = 0, effectiveUid = 0, savedUid = 0;
    uint32_t realGid = 0, effectiveGid = 0, savedGid = 0;
    std::vector<uint32_t> groups; // supplementary
    std::vector<FakeUser> users;
    std::vector<FakeGroup> groupNames;
    // The call that fails with EPERM, named without its prefix ("setuid", "setgid",
    // "setgroups", "initgroups", "setrlimit", "fchown", "fchmod"); empty: none.
    std::string failing;
    // setuid and setgid by root change the effective id only, as a drop that could be undone.
    bool changesEffectiveOnly = false;
    uint64_t openFilesSoft = 1024, openFilesHard = 4096;
};
void UseFakeIdentity(const FakeIdentity& identity);
// The model as the calls have left it.
const FakeIdentity& FakeIdentityNow();
struct IdentityCall {
    std::string name; // "setuid", ..., or "open" for a file opened meanwhile
    std::vector<int64_t> args;
    std::string text; // the user name of initgroups, the file of an open, fchown or fchmod
    int result = 0;
};
const std::vector<IdentityCall>& IdentityCalls();

// Print Manager: the document format the session was last given (null: none); not retained.
CFStringRef PrintSessionDocumentFormat(PMPrintSession session);

} // namespace kzplat
