// Scripted file dialogs. A run calls the client's callbacks in the order a person's session
// would produce them and then takes the next scripted answer.
#include <kzmac/Navigation.h>
#include <kzmac/Test.h>

#include <kzmac/Events.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "AEDescriptors.h"
#include "CFText.h"
#include "FileState.h"
#include "Modal.h"
#include "ScrapState.h"
#include "WindowState.h"

namespace {

// Plays file dialogs from queued replies, so client code can open, save or cancel with nobody at
// the screen. A create call builds a Dialog that owns its window and option strings, and the
// shared state keeps it in a set of live dialogs. NavDialogRun takes one reply from the front of
// the queue, sends the event callbacks, and leaves the outcome in the Dialog for
// NavDialogGetUserAction and NavDialogGetReply. Callbacks answer through NavCustomControl, which
// sets fields that the run reads between sends. A reply that cannot be carried out is reported and
// ends as a cancel.
constexpr OSType kPopupCreator = 0x6578746E; // 'extn'
constexpr uint16_t kMouseDown = 1;
// The dialog window's content in global coordinates, and where its custom area starts.
constexpr Rect kDialogContent{100, 192, 560, 832};
constexpr int16_t kCustomTop = 380;
constexpr int16_t kCustomLeft = 20;

// The classic 16-byte event record, for the mouse-down of an extra button.
#pragma pack(push, 2)
struct MouseDownRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    Point where;
    uint16_t modifiers;
};
#pragma pack(pop)
// The fields add up to 2 + 4 + 4 + 4 + 2 = 16 bytes only with two-byte packing. Natural alignment
// would put padding after the first field and move everything a client reads behind it.
static_assert(sizeof(MouseDownRecord) == 16, "event record size");

enum class Kind { Get, Put };

// One dialog from creation to NavDialogDispose. kind and options have no initialisers, so Create
// must fill both before anything reads them.
struct Dialog {
    Kind kind;
    NavDialogCreationOptions options;
    OSType fileType = 0;
    OSType creator = 0;
    NavEventUPP eventProc = nullptr;
    NavObjectFilterUPP filterProc = nullptr;
    void* clientData = nullptr;
    // Starts with no width and no height. It counts as a custom area only after the client
    // enlarges it in the customize callback.
    Rect customRect{kCustomTop, kCustomLeft, kCustomTop, kCustomLeft};
    WindowRef window = nullptr;
    bool hadFilterProc = false;
    std::string location; // File Manager path; empty: not set
    // Set through NavCustomControl and polled by NavDialogRun after its sends; nothing clears it
    // again.
    bool cancelRequested = false;
    bool ran = false;
    NavUserAction action = kNavUserActionNone;
    // The chosen items for an open dialog, or the single destination folder for a save dialog,
    // whose file name is kept apart in saveName.
    std::vector<FSRef> chosen;
    std::string saveName;
    bool replacing = false;
    bool stationery = false;
    bool translationNeeded = false;
    bool extensionHidden = false;
};

struct NavState {
    std::set<Dialog*> dialogs;
    // Replies wait here in the order they were queued, and each run with a reply available removes
    // one.
    std::deque<kzplat::NavScript> scripts;
    kzplat::NavDialogRecord last;
    int savesCompleted = 0;
    OSErr completeSaveResult = noErr;
};

NavState& State() {
    static NavState state;
    return state;
}

void (*gUnscriptedHandler)(const char*) = nullptr;

// Checks a client's reference against the live set before anything dereferences it, so a null or
// already disposed reference gives null instead of a read of freed memory.
Dialog* Live(NavDialogRef ref) {
    auto* d = reinterpret_cast<Dialog*>(ref);
    return State().dialogs.count(d) ? d : nullptr;
}

// The options are copied as a plain struct, so the dialog needs its own reference to each string
// and to the pop-up array; the client may then release its own after creation. CFRetain must not
// be given null, hence the test. The list has to match the one in ReleaseOptions, or an object
// leaks or is released once too often.
void RetainOptions(NavDialogCreationOptions& o) {
    for (CFTypeRef s :
         {CFTypeRef(o.clientName), CFTypeRef(o.windowTitle), CFTypeRef(o.actionButtonLabel),
          CFTypeRef(o.cancelButtonLabel), CFTypeRef(o.saveFileName), CFTypeRef(o.message),
          CFTypeRef(o.popupExtension)})
        if (s) CFRetain(s);
}

void ReleaseOptions(NavDialogCreationOptions& o) {
    for (CFTypeRef s :
         {CFTypeRef(o.clientName), CFTypeRef(o.windowTitle), CFTypeRef(o.actionButtonLabel),
          CFTypeRef(o.cancelButtonLabel), CFTypeRef(o.saveFileName), CFTypeRef(o.message),
          CFTypeRef(o.popupExtension)})
        if (s) CFRelease(s);
}

// Shared by both create calls. The result is nulled first, so a failure leaves no stale reference
// with the caller. Each failure path undoes just what was built before it.
OSStatus Create(Kind kind, const NavDialogCreationOptions* options, NavEventUPP eventProc,
                NavObjectFilterUPP filterProc, void* clientData, NavDialogRef* out) {
    if (!out) return paramErr;
    *out = nullptr;
    auto* d = new (std::nothrow) Dialog;
    if (!d) return memFullErr;
    d->kind = kind;
    if (options)
        d->options = *options;
    else
        NavGetDefaultDialogCreationOptions(&d->options);
    d->eventProc = eventProc;
    d->filterProc = filterProc;
    d->clientData = clientData;
    d->hadFilterProc = filterProc != nullptr;
    d->window = kzplat::windows::NewWindow(kDialogContent);
    if (!d->window) {
        delete d;
        return memFullErr;
    }
    // The set insertion can throw when memory runs out. It is caught here because the callers are
    // C functions that report errors by code.
    try {
        State().dialogs.insert(d);
    } catch (...) {
        kzplat::windows::DisposeWindow(d->window);
        delete d;
        return memFullErr;
    }
    // Comes after the last step that can fail, so the error paths above have no references to give
    // back.
    RetainOptions(d->options);
    *out = reinterpret_cast<NavDialogRef>(d);
    return noErr;
}

// Builds the start of a report from the title and message, leaving out whichever is missing or
// empty. A save dialog titled Export with the message Pick a folder gives: Navigation save dialog
// "Export": Pick a folder.
std::string Describe(const Dialog& d) {
    std::string text = d.kind == Kind::Get ? "Navigation open dialog" : "Navigation save dialog";
    std::string part;
    if (d.options.windowTitle && kzplat::cf::StringToUTF8(d.options.windowTitle, part) &&
        !part.empty())
        text += " \"" + part + "\"";
    if (d.options.message && kzplat::cf::StringToUTF8(d.options.message, part) && !part.empty())
        text += ": " + part;
    return text;
}

// Builds a fresh record for each call, so what a client writes into it is lost, except for the
// custom rectangle after the customize message. The action in the record is the dialog's current
// one: none until NavDialogRun has settled the outcome.
void Send(Dialog& d, NavEventCallbackMessage message, void* param) {
    if (!d.eventProc) return;
    NavCBRec rec{};
    rec.version = kNavCBRecVersion;
    rec.context = reinterpret_cast<NavDialogRef>(&d);
    rec.window = d.window;
    rec.customRect = d.customRect;
    rec.eventData.eventDataParms.param = param;
    rec.userAction = d.action;
    d.eventProc(message, &rec, d.clientData);
    if (message == kNavCBCustomize) d.customRect = rec.customRect;
}

bool HasCustomArea(const Dialog& d) {
    return d.customRect.right > d.customRect.left && d.customRect.bottom > d.customRect.top;
}

// The global centre of the extra control with the id number, when the dialog has one.
bool ExtraButtonPoint(const Dialog& d, int number, Point& where) {
    // Control bounds are relative to the window's content, so the content origin is added to the
    // midpoint. Bounds from 20 to 100 across and 380 to 400 down give h = 192 + 60 = 252 and v =
    // 100 + 390 = 490.
    ControlRef control = kzplat::windows::ControlWithNumber(d.window, number);
    Rect bounds;
    if (!control || !GetControlBounds(control, &bounds)) return false;
    where.h = static_cast<int16_t>(kDialogContent.left + (bounds.left + bounds.right) / 2);
    where.v = static_cast<int16_t>(kDialogContent.top + (bounds.top + bounds.bottom) / 2);
    return true;
}

// Replaces the whole record with the dialog's creation settings. It must run before the first
// callback, because a client may select a custom type from there and that choice is written into
// the same record.
void Record(const Dialog& d) {
    kzplat::NavDialogRecord& r = State().last;
    r = kzplat::NavDialogRecord{};
    r.save = d.kind == Kind::Put;
    r.optionFlags = d.options.optionFlags;
    r.fileType = d.fileType;
    r.creator = d.creator;
    r.hasObjectFilter = d.hadFilterProc;
    r.modality = d.options.modality;
    r.location = d.options.location;
    r.popupCount = d.options.popupExtension ? CFArrayGetCount(d.options.popupExtension) : 0;
    if (d.options.clientName) kzplat::cf::StringToUTF8(d.options.clientName, r.clientName);
    if (d.options.message) kzplat::cf::StringToUTF8(d.options.message, r.message);
    if (d.options.windowTitle) kzplat::cf::StringToUTF8(d.options.windowTitle, r.windowTitle);
    if (d.options.saveFileName) kzplat::cf::StringToUTF8(d.options.saveFileName, r.saveFileName);
    // Means that no custom type has been selected; real indexes start at 0.
    r.customTypeIndex = -1;
}

// Succeeds only for an item that exists, since a file reference cannot be made for a missing path.
// isFolder is left untouched on failure.
bool PathRef(const std::string& path, FSRef& ref, bool& isFolder) {
    Boolean dir = false;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, &dir) != noErr)
        return false;
    isFolder = dir != 0;
    return true;
}

// Describes one item for the object filter. If the catalog lookup fails, the record stays zeroed
// apart from its version, so the item also reads as not visible.
void FillInfo(const FSRef& ref, const std::string& name, NavFileOrFolderInfo& info) {
    info = NavFileOrFolderInfo{};
    info.version = kNavFileOrFolderVersion;
    FSCatalogInfo cat{};
    if (FSGetCatalogInfo(&ref,
                         kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo |
                             kFSCatInfoDataSizes | kFSCatInfoRsrcSizes | kFSCatInfoContentMod |
                             kFSCatInfoCreateDate,
                         &cat, nullptr, nullptr, nullptr) != noErr)
        return;
    info.isFolder = (cat.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    info.creationDate = cat.createDate.lowSeconds;
    info.modificationDate = cat.contentModDate.lowSeconds;
    uint16_t finderFlags = 0;
    if (!info.isFolder) {
        std::memcpy(&info.fileInfo.finderInfo, cat.finderInfo, sizeof(FInfo));
        std::memcpy(&info.fileInfo.finderXInfo, cat.extFinderInfo, sizeof(FXInfo));
        finderFlags = info.fileInfo.finderInfo.fdFlags;
        info.fileInfo.locked = (cat.nodeFlags & kFSNodeLockedMask) != 0;
        info.fileInfo.dataSize = static_cast<uint32_t>(cat.dataLogicalSize);
        info.fileInfo.resourceSize = static_cast<uint32_t>(cat.rsrcLogicalSize);
    } else {
        // A folder's Finder information has a different layout from a file's, so its flags are
        // read through DInfo. The copy avoids reading the raw bytes through a pointer of another
        // type.
        DInfo folder;
        std::memcpy(&folder, cat.finderInfo, sizeof(DInfo));
        finderFlags = folder.frFlags;
    }
    // An item is hidden either by its Finder flag or by a leading dot in its name, as with
    // .profile.
    info.visible = !(finderFlags & kIsInvisible) && !(name.size() > 0 && name[0] == '.');
}

// The object filter over every item of the default folder.
void FilterFolder(Dialog& d, const std::string& folder) {
    // The filter is called for what the client does inside it; its answer is not used and does not
    // restrict the scripted choice. Items that vanish or cannot be described are passed over.
    if (!d.filterProc || folder.empty()) return;
    std::vector<std::string> names;
    if (kzplat::files::ListChildren(kzplat::files::NormalizePath(folder), names) != noErr) return;
    for (const std::string& name : names) {
        FSRef ref;
        bool isFolder = false;
        if (!PathRef(kzplat::files::JoinPath(kzplat::files::NormalizePath(folder), name), ref,
                     isFolder))
            continue;
        AEDesc item;
        if (AECreateDesc(typeFSRef, &ref, sizeof ref, &item) != noErr) continue;
        NavFileOrFolderInfo info;
        FillInfo(ref, name, info);
        d.filterProc(&item, &info, d.clientData, kNavFilteringBrowserList);
        AEDisposeDesc(&item);
    }
}

// A location set by the client wins. Otherwise the folder comes from the first scripted path: an
// open script for /a/b.txt gives its parent /a, while a save script already names the folder
// itself. Without a choosing script the result is empty and FilterFolder does nothing.
std::string DefaultFolder(const Dialog& d, const kzplat::NavScript* script) {
    if (!d.location.empty()) return d.location;
    if (!script || script->action != kzplat::NavScript::Action::Choose || script->paths.empty())
        return {};
    const std::string first = kzplat::files::NormalizePath(script->paths[0]);
    return d.kind == Kind::Get ? kzplat::files::ParentPath(first) : first;
}

// Index is 1-based as in the script, so entry 3 is read from array position 2. The buffer must
// hold 256 bytes: a length byte and up to 255 characters. A name that does not fit or has no
// MacRoman form also gives false.
bool PopupName(const Dialog& d, int index, unsigned char* pascal) {
    CFArrayRef names = d.options.popupExtension;
    if (!names || index < 1 || index > CFArrayGetCount(names)) return false;
    auto s = static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, index - 1));
    return CFStringGetPascalString(s, pascal, 256, kCFStringEncodingMacRoman);
}

// False (with the reason) when the script cannot be carried out on this dialog.
bool TakeChoice(Dialog& d, const kzplat::NavScript& s, std::string& why) {
    // The comma expression stores the reason and then returns false; the same form is used for the
    // other failures below.
    if (s.paths.empty()) return (why = "no path scripted"), false;
    if (d.kind == Kind::Get) {
        if (s.paths.size() > 1 && !(d.options.optionFlags & kNavAllowMultipleFiles))
            return (why = "several files scripted for a single choice"), false;
        for (const std::string& p : s.paths) {
            FSRef ref;
            bool isFolder = false;
            if (!PathRef(p, ref, isFolder)) return (why = "no item at " + p), false;
            // Items are added as they are resolved, so a later missing path leaves a partial list.
            // Refuse clears it.
            d.chosen.push_back(ref);
        }
        d.stationery = s.stationery;
        d.action = kNavUserActionOpen;
        return true;
    }
    FSRef folder;
    bool isFolder = false;
    // A save uses only the first path, which must be an existing folder. The file itself need not
    // exist and is not looked up.
    if (!PathRef(s.paths[0], folder, isFolder) || !isFolder)
        return (why = "no folder at " + s.paths[0]), false;
    if (s.name.empty()) return (why = "no file name scripted"), false;
    d.chosen.push_back(folder);
    d.saveName = s.name;
    d.replacing = s.replacing;
    d.translationNeeded = s.translationNeeded;
    d.extensionHidden = s.extensionHidden;
    d.action = kNavUserActionSaveAs;
    return true;
}

// Turns a reply that cannot be carried out into a report plus a cancel, so the client follows its
// normal cancel path and NavDialogGetReply returns userCanceledErr.
void Refuse(Dialog& d, const std::string& why) {
    kzplat::modal::ReportUnscripted(Describe(d) + ": " + why);
    d.chosen.clear();
    d.action = kNavUserActionCancel;
}

} // namespace

namespace kzplat {

void ScriptNavReply(const NavScript& reply) {
    State().scripts.push_back(reply);
}

// Refers to the live record, which the next run overwrites; copy it to compare two dialogs.
const NavDialogRecord& LastNavDialog() {
    return State().last;
}

int NavSavesCompleted() {
    return State().savesCompleted;
}

void SetNavCompleteSaveResult(OSErr result) {
    State().completeSaveResult = result;
}

// Null brings back the output to standard error. The handler is kept outside NavState, so Reset
// does not change it.
void SetUnscriptedRequestHandler(void (*handler)(const char* text)) {
    gUnscriptedHandler = handler;
}

namespace modal {

// The text belongs to the caller, so a handler that wants to keep it must copy it before
// returning.
void ReportUnscripted(const std::string& text) {
    if (gUnscriptedHandler)
        gUnscriptedHandler(text.c_str());
    else
        std::fprintf(stderr, "unscripted modal request: %s\n", text.c_str());
}

} // namespace modal

namespace nav {

// Live dialogs stay registered, because their clients still hold references and must dispose of
// them.
void Reset() {
    State().scripts.clear();
    State().last = NavDialogRecord{};
    State().savesCompleted = 0;
    State().completeSaveResult = noErr;
}

} // namespace nav
} // namespace kzplat

extern "C" {

// A UPP is the plain function pointer here, so nothing is allocated and the dispose calls have
// nothing to free.
NavEventUPP NewNavEventUPP(NavEventProcPtr userRoutine) {
    return userRoutine;
}
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr userRoutine) {
    return userRoutine;
}
void DisposeNavEventUPP(NavEventUPP) {}
void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

// Also supplies the options in Create when the client passes none. The strings are left null,
// which the retain and release helpers accept.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
    if (!outOptions) return paramErr;
    *outOptions = NavDialogCreationOptions{};
    outOptions->version = kNavDialogCreationOptionsVersion;
    outOptions->optionFlags = kNavDefaultNavDlogOptions;
    outOptions->location = Point{-1, -1};
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle,
                                NavEventUPP inEventProc, NavPreviewUPP,
                                NavObjectFilterUPP inFilterProc, void* inClientData,
                                NavDialogRef* outDialog) {
    return Create(Kind::Get, inOptions, inEventProc, inFilterProc, inClientData, outDialog);
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType,
                                OSType inFileCreator, NavEventUPP inEventProc, void* inClientData,
                                NavDialogRef* outDialog) {
    OSStatus err = Create(Kind::Put, inOptions, inEventProc, nullptr, inClientData, outDialog);
    if (err == noErr) {
        // Cannot be null: Create has just added this dialog to the live set.
        Dialog* d = Live(*outDialog);
        d->fileType = inFileType;
        d->creator = inFileCreator;
    }
    return err;
}

OSStatus NavDialogRun(NavDialogRef inDialog) {
    Dialog* d = Live(inDialog);
    if (!d || d->ran) return paramErr;
    // Set before any callback, so a dialog runs once and a callback that tries to run it again
    // gets paramErr.
    d->ran = true;
    using Action = kzplat::NavScript::Action;
    bool scripted = !State().scripts.empty();
    kzplat::NavScript script;
    if (scripted) {
        // The reply is copied and removed before the callbacks start, so a callback that runs
        // another dialog takes the next reply and not this one.
        script = State().scripts.front();
        State().scripts.pop_front();
    }

    Record(*d);
    Send(*d, kNavCBCustomize, nullptr);
    Send(*d, kNavCBStart, nullptr);
    if (HasCustomArea(*d)) Send(*d, kNavCBAdjustRect, nullptr);
    // Placed after the opening callbacks because they may set the location that decides which
    // folder is filtered.
    FilterFolder(*d, DefaultFolder(*d, scripted ? &script : nullptr));

    // A missing reply is reported even when a callback has already asked to cancel.
    if (!scripted) {
        Refuse(*d, "no scripted reply");
    } else if (d->cancelRequested) {
        d->action = kNavUserActionCancel;
    } else {
        std::string why;
        if (script.popupIndex != 0) {
            NavMenuItemSpec item{};
            item.version = kNavMenuItemSpecVersion;
            item.menuCreator = kPopupCreator;
            // The client sees a zero-based entry number: scripted entry 3 is sent as 2.
            // Out-of-range values, including negative ones, are stopped by PopupName before
            // anything is sent.
            item.menuType = static_cast<OSType>(script.popupIndex - 1);
            if (PopupName(*d, script.popupIndex, item.menuItemName)) {
                Send(*d, kNavCBPopupMenuSelect, &item);
            } else {
                why = "no pop-up entry " + std::to_string(script.popupIndex);
            }
        }
        if (!why.empty()) {
            Refuse(*d, why);
        } else if (d->cancelRequested) {
            d->action = kNavUserActionCancel;
        } else if (script.action == Action::Cancel) {
            // Sent before the action is set, so the client still sees no action in the record
            // during this message.
            Send(*d, kNavCBCancel, nullptr);
            d->action = kNavUserActionCancel;
        } else if (script.action == Action::ExtraButton) {
            Point where = script.clickWhere;
            // A scripted point other than (0, 0) is used as it is. At (0, 0) the control is looked
            // up by number, and ExtraButtonPoint fills in the point.
            const bool placed =
                where.h != 0 || where.v != 0 || ExtraButtonPoint(*d, script.extraButton, where);
            MouseDownRecord click{kMouseDown, 0, TickCount(), where, 0};
            if (placed) Send(*d, kNavCBEvent, &click);
            if (!placed)
                Refuse(*d, "no extra button " + std::to_string(script.extraButton));
            else if (d->cancelRequested)
                d->action = kNavUserActionCancel;
            else
                Refuse(*d, "the click on extra button " + std::to_string(script.extraButton) +
                               " was not taken");
        } else if (TakeChoice(*d, script, why)) {
            // The choice is already stored, so the client can fetch the reply during this message.
            // A cancel requested there discards the choice again.
            Send(*d, kNavCBAccept, nullptr);
            if (d->cancelRequested) {
                d->chosen.clear();
                d->action = kNavUserActionCancel;
            }
        } else {
            Refuse(*d, why);
        }
    }
    // Sent for every outcome, refusals included, with the final action in the record.
    Send(*d, kNavCBUserAction, nullptr);
    // Nothing after this send may touch the dialog, because the client can dispose of it from this
    // callback.
    Send(*d, kNavCBTerminate, nullptr);
    // A cancel or a refused reply also returns noErr; the client learns the outcome from the user
    // action or the reply.
    return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
    Dialog* d = Live(inDialog);
    return d ? d->action : kNavUserActionNone;
}

// The record is put into an empty state before the action is checked, so NavDisposeReply has
// defined fields to work on after a cancel too. A dialog with no outcome yet gives paramErr.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply) {
    Dialog* d = Live(inDialog);
    if (!d || !outReply) return paramErr;
    *outReply = NavReplyRecord{};
    outReply->version = kNavReplyRecordVersion;
    outReply->selection.descriptorType = typeNull;
    if (d->action == kNavUserActionCancel) return userCanceledErr;
    if (d->action == kNavUserActionNone) return paramErr;
    OSErr err = kzplat::ae::CreateList(&outReply->selection);
    // After the first error the remaining items are skipped, and the partly built list is disposed
    // of below.
    for (const FSRef& ref : d->chosen)
        if (err == noErr)
            err = kzplat::ae::AppendItem(&outReply->selection, typeFSRef, &ref, sizeof ref);
    if (err == noErr && d->kind == Kind::Put) {
        // The reply owns this string until NavDisposeReply releases it. A null result, which text
        // that is not valid UTF-8 also causes, is returned as memFullErr.
        outReply->saveFileName =
            CFStringCreateWithCString(nullptr, d->saveName.c_str(), kCFStringEncodingUTF8);
        if (!outReply->saveFileName) err = memFullErr;
    }
    if (err != noErr) {
        NavDisposeReply(outReply);
        return err;
    }
    // Set only once everything has succeeded, because NavCompleteSave rejects a reply without it.
    outReply->validRecord = true;
    outReply->replacing = d->replacing;
    outReply->isStationery = d->stationery;
    outReply->translationNeeded = d->translationNeeded;
    outReply->saveFileExtensionHidden = d->extensionHidden;
    return noErr;
}

void NavDialogDispose(NavDialogRef inDialog) {
    Dialog* d = Live(inDialog);
    if (!d) return;
    // Removed from the set before the memory goes, so later calls with this reference fail in
    // Live.
    State().dialogs.erase(d);
    kzplat::windows::DisposeWindow(d->window);
    ReleaseOptions(d->options);
    delete d;
}

OSErr NavDisposeReply(NavReplyRecord* reply) {
    if (!reply) return paramErr;
    AEDisposeDesc(&reply->selection);
    if (reply->saveFileName) CFRelease(reply->saveFileName);
    // Nulled so that disposing of the same reply again does not release the string twice. Clearing
    // validRecord makes NavCompleteSave refuse it from then on.
    reply->saveFileName = nullptr;
    reply->validRecord = false;
    return noErr;
}

OSErr NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions howToTranslate) {
    if (!reply || !reply->validRecord) return paramErr;
    if (howToTranslate != kNavTranslateInPlace && howToTranslate != kNavTranslateCopy)
        return paramErr;
    // Counts each accepted call, even when the result set for the test is an error.
    ++State().savesCompleted;
    return State().completeSaveResult; // nothing to translate: no translation items are offered
}

OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms) {
    Dialog* d = Live(dialog);
    if (!d) return paramErr;
    switch (selector) {
    case kNavCtlCancel:
        // Only notes the request. NavDialogRun acts on it after the callback returns, and a
        // request made before the run starts counts as well.
        d->cancelRequested = true;
        return noErr;
    case kNavCtlAddControl:
        return parms ? noErr : paramErr;
    case kNavCtlSelectCustomType: {
        if (!parms) return paramErr;
        const auto* item = static_cast<const NavMenuItemSpec*>(parms);
        // Only items carrying this layer's own creator code are accepted, as in the pop-up message
        // that NavDialogRun sends. The limit admits 0 to 32767, which fits the int used for the
        // index.
        if (item->menuCreator != kPopupCreator || item->menuType >= 0x8000) return paramErr;
        State().last.customTypeIndex = static_cast<int>(item->menuType);
        // The name is a Pascal string: byte 0 is the length and the text follows without a
        // terminator. Bytes 3, P, N, G give PNG.
        State().last.customTypeName.assign(reinterpret_cast<const char*>(item->menuItemName + 1),
                                           item->menuItemName[0]);
        return noErr;
    }
    case kNavCtlSetLocation: {
        auto* desc = static_cast<AEDesc*>(parms);
        if (!desc) return paramErr;
        FSRef ref;
        if (desc->descriptorType == typeFSS) {
            FSSpec spec;
            // The size is checked before copying, so a descriptor of the wrong length cannot leave
            // the structure partly filled.
            if (AEGetDescDataSize(desc) != sizeof spec ||
                AEGetDescData(desc, &spec, sizeof spec) != noErr ||
                FSpMakeFSRef(&spec, &ref) != noErr)
                return paramErr;
        } else if (desc->descriptorType == typeFSRef) {
            if (AEGetDescDataSize(desc) != sizeof ref ||
                AEGetDescData(desc, &ref, sizeof ref) != noErr)
                return paramErr;
        } else {
            return paramErr;
        }
        uint8_t path[4096];
        // On failure, as with a path too long for the buffer, the earlier location stays in force.
        if (FSRefMakePath(&ref, path, sizeof path) != noErr) return paramErr;
        d->location = reinterpret_cast<const char*>(path);
        return noErr;
    }
    case kNavCtlGetLocation: {
        auto* desc = static_cast<AEDesc*>(parms);
        if (!desc) return paramErr;
        FSRef ref;
        bool isFolder;
        // Reports only a location the client has set, not the folder derived from a script. If
        // none is set or the item no longer exists, the client gets a null descriptor instead of a
        // failure.
        if (d->location.empty() || !PathRef(d->location, ref, isFolder))
            return AECreateDesc(typeNull, nullptr, 0, desc);
        return AECreateDesc(typeFSRef, &ref, sizeof ref, desc);
    }
    default:
        return kNavInvalidCustomControlMessageErr;
    }
}

} // extern "C"
