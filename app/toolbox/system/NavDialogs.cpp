/*
 * Runs the system's open and save dialogs over a VFileDialogFilter and turns the outcome into
 * VFile objects. The two Ask functions fill a NavDialogState and pass its address to the dialog as
 * callback data, so the state must outlive the dialog. While the dialog is up, the event handler
 * adds the extra buttons, sets the start folder and records filter choices and clicks; on opening,
 * the object filter decides which items show. An extra button ends the dialog as a cancel, and the
 * clicked button kept in the settings is what sets the two apart.
 */
#include "toolbox/system/NavDialogs.h"

#include <kzmac/CFArray.h>
#include <kzmac/CFString.h>
#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>
#include <kzmac/TextEncodingConverter.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VList.h"
#include "toolbox/system/DialogEngineServices.h"
#include "toolbox/system/PackageInfo.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileDialogFilter.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VNavTranslator.h"
#include "toolbox/system/VSystem.h"

namespace {

// The most a Pascal string's length byte can count; buffers are declared one larger to hold that
// byte.
constexpr int32_t kNameChars = 255;
constexpr int32_t kSystemVersionTracksClicks = 0x1030;

// Without a system object the kind passes through unchanged.
OSType MacTypeOf(OSType kind) {
    return gSystem ? gSystem->GetMacTypeOfType(kind) : kind;
}

// Clears as well as sets, so a system default cannot survive a setting that is off.
void SetFlag(NavDialogOptionFlags& flags, NavDialogOptionFlags bit, bool on) {
    flags = on ? (flags | bit) : (flags & ~bit);
}

// The caller releases the result. Text past 255 characters is cut, and the character set given to
// ToPString has to match the encoding the CFString is made from.
CFStringRef SystemString(const VString& text) {
    uint8_t pstr[kNameChars + 1];
    text.ToPString(pstr, kNameChars, kCharSetMac);
    return CFStringCreateWithPascalString(nullptr, pstr, kCFStringEncodingMacRoman);
}

// The client name of the application's 'kind' resource, or null.
CFStringRef ClientName() {
    Handle kind = GetResource(kResTypeKind, kApplicationKindId);
    if (!kind || !*kind) return nullptr;
    const Size size = GetHandleSize(kind);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*kind);
    // At least the length byte at offset 14 must exist before it is read.
    if (size <= kKindNameOffset) return nullptr;
    const OSType tag = LoadU32BE(bytes + kKindNameTagOffset);
    if (tag != kKindApplicationName) return nullptr;
    // The stored length is not relied on alone: it is capped by the bytes left in the resource.
    // With a size of 20, at most 20 - 14 - 1 = 5 characters are copied, whatever the length byte
    // says.
    uint8_t name[kNameChars + 1];
    const int32_t length =
        std::min<int32_t>(bytes[kKindNameOffset], static_cast<int32_t>(size) - kKindNameOffset - 1);
    name[0] = static_cast<uint8_t>(length);
    std::memcpy(name + 1, bytes + kKindNameOffset + 1, length);
    return CFStringCreateWithPascalString(nullptr, name, GetApplicationTextEncoding());
}

// The location's FSSpec as an 'fss ' descriptor, or a 'null' one.
void MakeLocation(NavDialogState& state) {
    // The null descriptor comes first, so each way out leaves something AEDisposeDesc accepts and
    // the event handler can test by its type.
    state.location = AEDesc{typeNull, nullptr};
    VPath* location = state.settings ? state.settings->GetDefaultLocation() : nullptr;
    if (!location) return;
    FSSpec spec;
    location->GetFSSpec(&spec);
    if (AECreateDesc(typeFSS, &spec, sizeof spec, &state.location) != noErr)
        state.location = AEDesc{typeNull, nullptr};
}

// Waits for the user, letting the other processes run between polls.
NavUserAction WaitForUser(NavDialogRef dialog) {
    // A window-modal dialog returns from NavDialogRun while it is still on screen, so its end has
    // to be polled for. After an app-modal run the action is already set and the loop falls
    // straight through.
    NavUserAction action;
    while ((action = NavDialogGetUserAction(dialog)) == kNavUserActionNone) {
        DialogSleepProcess(kDialogSleepTicks);
        DialogYield(kDialogYieldCount);
    }
    return action;
}

// Descriptor lists count from 1. The size is compared too, because a shorter item would leave part
// of the FSRef unfilled.
bool FirstRef(const NavReplyRecord& reply, FSRef& ref) {
    DescType type = 0;
    Size size = 0;
    AEKeyword keyword = 0;
    return AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) ==
               noErr &&
           size == sizeof ref;
}

// The buttons are found again by signature and number, so no control reference has to be kept in
// the state. Null when that button was not made.
ControlRef ExtraButton(WindowRef window, int32_t number) {
    const ControlID id{kExtraButtonSignature, number};
    ControlRef control = nullptr;
    return GetControlByID(window, &id, &control) == noErr ? control : nullptr;
}

// A missing control counts as 0 wide.
int16_t WidthOf(ControlRef control) {
    Rect r;
    return control && GetControlBounds(control, &r) ? static_cast<int16_t>(r.right - r.left) : 0;
}

// The second button stands to the right of the first: with left 12, a first button 100 wide and
// the margin of 12, it goes to 12 + 100 + 12 = 124. Without a first button it takes the left place
// itself.
void PlaceExtraButtons(WindowRef window, int16_t left, int16_t top) {
    ControlRef first = ExtraButton(window, 1);
    ControlRef second = ExtraButton(window, 2);
    if (first) MoveControl(first, left, top);
    if (second)
        MoveControl(second,
                    static_cast<int16_t>(left + (first ? WidthOf(first) + kExtraButtonMargin : 0)),
                    top);
}

// Runs once the dialog's window exists, from the start message. Button numbers are 1 and 2 and
// serve as the control IDs that HandleEvent later reports as the clicked button.
void MakeExtraButtons(NavDialogState& state, NavCBRecPtr parms) {
    for (int32_t n = 1; n <= 2; ++n) {
        VStr<kButtonTitleChars> title;
        // A button without a title is not made; the second may exist without the first.
        if (!state.settings->GetCustomButtonTitle(n, title)) continue;
        uint8_t pstr[kButtonTitleChars + 1];
        title.ToPString(pstr, kButtonTitleChars, kCharSetMac);
        ControlRef button = NewControl(parms->window, &kExtraButtonStart, pstr, true, 0, 0, 1,
                                       kControlPushButtonProc, 0);
        if (!button) continue;
        Rect best;
        int16_t baseLine = 0;
        // The start rectangle is a placeholder for the size: the button is refitted to its title
        // here, which is why placing waits until both have their final widths.
        if (GetBestControlRect(button, &best, &baseLine) == noErr) SetControlBounds(button, &best);
        const ControlID id{kExtraButtonSignature, n};
        SetControlID(button, &id);
        // Hands the control to the dialog, which from then on lays it out in the custom area.
        NavCustomControl(parms->context, kNavCtlAddControl, button);
    }
    PlaceExtraButtons(parms->window, kExtraButtonStart.left, kExtraButtonStart.top);
}

// Filters count from 1 while menuType carries the position from 0: filter 3 travels as 2, and
// ChoosePopupItem adds the 1 back. Both conversions must change together.
void SelectDefaultFilter(NavDialogState& state, NavCBRecPtr parms) {
    const int16_t index = state.settings->GetDefaultFilter();
    VFileFilter* filter = state.settings->GetFilter(index);
    if (!filter) return;
    NavMenuItemSpec item;
    std::memset(&item, 0, sizeof item);
    item.version = kNavMenuItemSpecVersion;
    item.menuCreator = kPopupFilterCreator;
    item.menuType = static_cast<OSType>(index - 1);
    filter->GetName().ToPString(item.menuItemName, kNameChars, kCharSetMac);
    NavCustomControl(parms->context, kNavCtlSelectCustomType, &item);
}

// Handles two kinds of event: updates of windows behind the dialog, and presses on the extra
// buttons.
void HandleEvent(NavDialogState& state, NavCBRecPtr parms) {
    const EventRecord* event = parms->eventData.eventDataParms.event;
    if (!event) return;
    if (event->what == updateEvt) {
        // The empty update pair clears the window's update region without drawing. Otherwise the
        // same update event would keep being posted for as long as the dialog is up.
        auto window = static_cast<WindowRef>(FromRef32(event->message));
        BeginUpdate(window);
        EndUpdate(window);
        return;
    }
    if (event->what != mouseDown) return;
    WindowRef window = nullptr;
    if (FindWindow(event->where, &window) != inContent || window != parms->window) return;
    Rect content;
    if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return;
    // Event positions are global and control look-ups are local to the window. A press at v 250, h
    // 400 in content whose top is 200 and left 300 becomes v 50, h 100.
    const Point local{static_cast<int16_t>(event->where.v - content.top),
                      static_cast<int16_t>(event->where.h - content.left)};
    ControlPartCode part = kControlNoPart;
    ControlRef control = FindControlUnderMouse(local, window, &part);
    ControlID id{0, 0};
    // The signature keeps the dialog's own controls out; their clicks are left to the system.
    if (!control || GetControlID(control, &id) != noErr || id.signature != kExtraButtonSignature)
        return;
    bool clicked = HandleControlClick(control, local, event->modifiers, nullptr) != kControlNoPart;
    // Older systems do not report the click; a release inside the button still counts.
    if (!clicked && GetSystemVersion() < kSystemVersionTracksClicks) {
        FindControlUnderMouse(local, window, &part);
        clicked = part == kControlButtonPart;
    }
    if (!clicked) return;
    // The number has to be stored before the cancel, since the dialog then ends with
    // userCanceledErr and this field is the remaining trace of which button did it.
    state.settings->SetClickedButton(static_cast<int16_t>(id.id));
    NavCustomControl(parms->context, kNavCtlCancel, nullptr);
}

// Keeps the state's type and creator in step with the popup. On saving, these become the type and
// creator of the VFile that is returned.
void ChoosePopupItem(NavDialogState& state, const NavMenuItemSpec* item) {
    if (!item) return;
    int16_t index = 0;
    if (item->menuCreator == kPopupFilterCreator) {
        // Undoes the shift made in SelectDefaultFilter: menuType 2 is filter 3. The creator tag
        // marks the item as one of the settings' filters.
        index = static_cast<int16_t>(item->menuType + 1);
        if (VFileFilter* filter = state.settings->GetFilter(index)) {
            state.creator = filter->GetCreatorAt(1);
            state.fileType = MacTypeOf(filter->GetKindAt(1));
        } else {
            // An index that matches no filter is recorded as 0, which stands for no chosen filter.
            index = 0;
        }
    } else {
        // An item with another creator tag brings its own type and creator, and no filter counts
        // as chosen.
        state.creator = item->menuCreator;
        state.fileType = item->menuType;
    }
    state.settings->SetChosenFilter(index);
}

// Made on the first call and kept for later dialogs, so it is not disposed after a run.
NavEventUPP EventUPP() {
    static NavEventUPP upp = NewNavEventUPP(NavDialogEventHandler);
    return upp;
}

NavObjectFilterUPP FilterUPP() {
    static NavObjectFilterUPP upp = NewNavObjectFilterUPP(NavDialogObjectFilter);
    return upp;
}

} // namespace

bool FillNavDialogOptions(NavDialogState& state, NavDialogCreationOptions& options, int32_t kind) {
    // The defaults must come first: they fill the whole record, and the code below changes just
    // the fields and flag bits the settings speak for. With no settings the defaults stand and no
    // filter callback is asked for.
    NavGetDefaultDialogCreationOptions(&options);
    VFileDialogFilter* s = state.settings;
    if (!s) return false;
    const bool saving = kind == kNavDialogSave;
    NavDialogOptionFlags& flags = options.optionFlags;
    SetFlag(flags, kNavAllowPreviews, s->fPreviews);
    SetFlag(flags, kNavDontResolveAliases, s->fKeepAliases);
    SetFlag(flags, kNavAllowOpenPackages, s->fOpenPackages);
    SetFlag(flags, kNavSelectAllReadableItem, s->fAllReadable);
    SetFlag(flags, kNavAllowMultipleFiles, s->fMultipleFiles);
    SetFlag(flags, kNavSupportPackages, s->fSupportPackages);
    SetFlag(flags, kNavDontAddTranslateItems, !s->fTranslate);
    // The translate setting maps to a different flag in each dialog: saving offers stationery when
    // it is on, opening turns automatic translation off when it is off.
    if (saving)
        SetFlag(flags, kNavAllowStationery, s->fTranslate);
    else
        SetFlag(flags, kNavDontAutoTranslate, !s->fTranslate);
    const int32_t count = s->CountFilters();
    // One filter gives the user nothing to choose, so the settings may hide the popup; with two or
    // more filters it stays.
    SetFlag(flags, kNavNoTypePopup, s->fNoPopupForOneFilter && count == 1);
    s->GetPosition(options.location.h, options.location.v);
    if (s->GetMessage().GetLength() > 0) options.message = SystemString(s->GetMessage());
    if (s->GetWindowTitle().GetLength() > 0)
        options.windowTitle = SystemString(s->GetWindowTitle());
    options.preferenceKey = s->fPreferenceKey;
    options.parentWindow = static_cast<WindowRef>(s->fParentWindow);
    // A parent window makes the dialog a sheet of that window; without one it blocks the
    // application. The sheet case is the one that needs the polling in WaitForUser.
    options.modality = s->fParentWindow ? kWindowModalityWindowModal : kWindowModalityAppModal;
    if (saving) {
        options.saveFileName = CFStringCreateWithPascalString(nullptr, state.defaultName,
                                                              GetApplicationTextEncoding());
        flags |= kNavPreserveSaveFileExtension;
    }
    options.clientName = ClientName();
    // A popup list is built from two filters up. The array retains each name, so the local
    // reference is released right after the append.
    if (count > 1) {
        CFMutableArrayRef names = CFArrayCreateMutable(nullptr, count, &kCFTypeArrayCallBacks);
        for (int32_t i = 1; names && i <= count; ++i) {
            CFStringRef name = SystemString(s->GetFilter(i)->GetName());
            if (!name) continue;
            CFArrayAppendValue(names, name);
            CFRelease(name);
        }
        options.popupExtension = names;
    }
    // Several filters need the callback because the popup decides between them. A single one needs
    // it just when it names types to test: one filter with no type identifiers answers false, and
    // the open dialog then runs without an object filter.
    return count > 1 || (count == 1 && s->GetFilter(1)->CountTypeIdentifiers() > 0);
}

// Each field is set to null once released, so a second call does nothing. The parent window is not
// touched, since the options merely borrow it. The options must have been through
// FillNavDialogOptions, or the fields hold garbage.
void ReleaseNavDialogOptions(NavDialogCreationOptions& options) {
    for (CFTypeRef* ref : {reinterpret_cast<CFTypeRef*>(&options.message),
                           reinterpret_cast<CFTypeRef*>(&options.windowTitle),
                           reinterpret_cast<CFTypeRef*>(&options.saveFileName),
                           reinterpret_cast<CFTypeRef*>(&options.clientName),
                           reinterpret_cast<CFTypeRef*>(&options.popupExtension)}) {
        if (*ref) CFRelease(*ref);
        *ref = nullptr;
    }
}

namespace {

// Waits while the dialog runs (when it started), takes its reply unless cancelled, and gives
// the dialog and its option strings back. Cancel answers userCanceledErr.
OSStatus FinishDialogRun(NavDialogRef dialog, NavDialogCreationOptions& options, OSStatus err,
                         NavReplyRecord& reply) {
    // The order matters: wait for the user, take the reply, then dispose of the dialog it comes
    // from. The reply is zeroed even when nothing ran, so a failing run leaves no stale fields,
    // and callers return on an error without disposing of it.
    const NavUserAction action = err == noErr ? WaitForUser(dialog) : kNavUserActionNone;
    std::memset(&reply, 0, sizeof reply);
    if (err == noErr && action == kNavUserActionCancel) err = userCanceledErr;
    if (err == noErr) err = NavDialogGetReply(dialog, &reply);
    ReleaseNavDialogOptions(options);
    NavDialogDispose(dialog);
    return err;
}

} // namespace

OSStatus NavRunGetFileDialog(NavDialogState& state) {
    if (!state.settings) return paramErr;
    // Reused settings must not report a button that ended an earlier run.
    state.settings->SetClickedButton(0);
    NavEventUPP events = EventUPP();
    NavObjectFilterUPP filter = FilterUPP();
    NavDialogCreationOptions options;
    // The filter callback is passed to the dialog only when this answers true.
    const bool filtered = FillNavDialogOptions(state, options, kNavDialogOpen);
    NavDialogRef dialog = nullptr;
    OSStatus err = NavCreateGetFileDialog(&options, nullptr, events, nullptr,
                                          filtered ? filter : nullptr, &state, &dialog);
    if (err == noErr && dialog) err = NavDialogRun(dialog);
    // FinishDialogRun is not reached without a dialog, so the option strings have to be released
    // here.
    if (!dialog) {
        ReleaseNavDialogOptions(options);
        return paramErr;
    }
    NavReplyRecord reply;
    err = FinishDialogRun(dialog, options, err, reply);
    if (err != noErr) return err;
    // An accepted dialog still fails with paramErr if its first item cannot be had as an FSRef.
    // This comes before the list is touched, so on that failure the list has gained nothing.
    if (!reply.validRecord || !FirstRef(reply, state.chosen)) {
        NavDisposeReply(&reply);
        return paramErr;
    }
    // The list receives a new VFile for each selected item, the first one included, apart from the
    // separate VFile that AskFileToOpenWithNav returns. Items that cannot be read as an FSRef are
    // skipped, so the list may be shorter than the selection.
    if (state.list) {
        long count = 0;
        AECountItems(&reply.selection, &count);
        for (long i = 1; i <= count; ++i) {
            FSRef ref;
            DescType type = 0;
            Size size = 0;
            AEKeyword keyword = 0;
            if (AEGetNthPtr(&reply.selection, i, typeFSRef, &keyword, &type, &ref, sizeof ref,
                            &size) != noErr)
                continue;
            if (auto* file = new VFile(ref, 0, 0)) state.list->AddTail(file);
        }
    }
    state.stationery = reply.isStationery;
    // GetPackageInfoOfRef zeroes type and creator before it looks, so values left by the popup do
    // not survive. If the item is no bundle and its Finder information cannot be read either, both
    // stay 0.
    if (GetPackageInfoOfRef(&state.chosen, &state.fileType, &state.creator)) {
        state.bundle = true;
    } else {
        FSCatalogInfo info;
        if (FSGetCatalogInfo(&state.chosen, kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                             nullptr) == noErr) {
            FInfo finder;
            // The catalog record holds the Finder information as plain bytes, so it is copied into
            // the typed record rather than read through a cast pointer.
            std::memcpy(&finder, info.finderInfo, sizeof finder);
            state.fileType = finder.fdType;
            state.creator = finder.fdCreator;
        }
    }
    NavDisposeReply(&reply);
    return noErr;
}

OSStatus NavRunPutFileDialog(NavDialogState& state) {
    if (!state.settings) return paramErr;
    state.settings->SetClickedButton(0);
    NavEventUPP events = EventUPP();
    NavDialogCreationOptions options;
    // The answer is ignored because a save dialog takes no object filter.
    FillNavDialogOptions(state, options, kNavDialogSave);
    // With a popup of several filters there is no single creator to look a kind string up by.
    OSType creator = options.popupExtension ? kAnyCreator : state.creator;
    NavDialogRef dialog = nullptr;
    OSStatus err =
        NavCreatePutFileDialog(&options, state.fileType, creator, events, &state, &dialog);
    const uint32_t start = TickCount();
    // Creation is repeated for up to 30 ticks, half a second, while the error is the missing kind
    // string; another error ends the loop at once. The unsigned difference holds when the tick
    // count wraps: from 0xFFFFFFF0 to 0x0000000A it gives 26, still under 30.
    while (err == kNavMissingKindStringErr && TickCount() - start < kPutDialogRetryTicks) {
        creator = kAnyCreator;
        err = NavCreatePutFileDialog(&options, state.fileType, creator, events, &state, &dialog);
    }
    if (err == noErr && dialog) err = NavDialogRun(dialog);
    // Unlike the open case, the system's own error is passed on when there is one.
    if (!dialog) {
        ReleaseNavDialogOptions(options);
        return err != noErr ? err : paramErr;
    }
    NavReplyRecord reply;
    err = FinishDialogRun(dialog, options, err, reply);
    if (err != noErr) return err;
    uint8_t name[kNameChars + 1] = {0};
    // The tests run left to right and the name is allocated last, so a failure in an earlier one
    // leaves chosenName null. For a save, the selection is the folder and the file's name comes
    // separately as saveFileName.
    if (!reply.validRecord || !FirstRef(reply, state.chosen) || !reply.saveFileName ||
        !CFStringGetPascalString(reply.saveFileName, name, sizeof name,
                                 CFStringGetSystemEncoding()) ||
        !(state.chosenName = new VStr<kNameChars>)) {
        NavDisposeReply(&reply);
        return paramErr;
    }
    state.chosenName->FromMacPString(name);
    state.stationery = reply.isStationery;
    state.bundle = false;
    // The reply is needed after the file is written when there is translation or a hidden
    // extension to complete. It then goes to the translator and is not disposed of here; in the
    // other branches this function still holds it and must dispose of it.
    if (reply.translationNeeded || reply.saveFileExtensionHidden) {
        state.translator = new (std::nothrow) VNavTranslator(reply, 0);
        if (!state.translator) NavDisposeReply(&reply);
    } else {
        NavDisposeReply(&reply);
    }
    return noErr;
}

// Null stands for a cancel, an extra button, an error or too little stack alike. The begin and end
// calls must stay paired around the run, and the location descriptor is disposed of after it
// whatever the outcome.
VFile* AskFileToOpenWithNav(VFileDialogFilter* settings, VListOf<VFile*>* list) {
    if (DialogCheckFreeStack(kDialogStackBytes) < kDialogStackBytes) return nullptr;
    NavDialogState state;
    state.settings = settings;
    state.list = list;
    MakeLocation(state);
    DialogBeginSystemDialog();
    const OSStatus err = NavRunGetFileDialog(state);
    DialogEndSystemDialog();
    AEDisposeDesc(&state.location);
    return err == noErr ? new VFile(state.chosen, 0, 0) : nullptr;
}

VFile* AskFileToSaveWithNav(const VString& defaultName, VFileDialogFilter* settings) {
    if (DialogCheckFreeStack(kDialogStackBytes) < kDialogStackBytes) return nullptr;
    // Saving needs a default filter, as its first kind and creator give the file its type; without
    // one no dialog appears.
    VFileFilter* filter = settings ? settings->GetFilter(settings->GetDefaultFilter()) : nullptr;
    if (!filter) return nullptr;
    NavDialogState state;
    state.settings = settings;
    defaultName.ToPString(state.defaultName, kNameChars, kCharSetMac);
    state.fileType = MacTypeOf(filter->GetKindAt(1));
    state.creator = filter->GetCreatorAt(1);
    MakeLocation(state);
    DialogBeginSystemDialog();
    const OSStatus err = NavRunPutFileDialog(state);
    DialogEndSystemDialog();
    AEDisposeDesc(&state.location);
    VFile* file = nullptr;
    if (err == noErr) {
        // The chosen reference is the folder here, not the file, which may not exist yet; the file
        // is named by folder plus chosenName.
        VFolder folder(state.chosen);
        file = new VFile(folder, *state.chosenName, state.fileType, state.creator, 0);
        if (file)
            file->SetNavTranslator(state.translator, true);
        else
            delete state.translator;
    } else {
        delete state.translator;
    }
    // The VFile was built from the name, so the name can go. It is null after a failed run, where
    // the delete does nothing.
    delete state.chosenName;
    return file;
}

// Called by the system for each dialog message, with the NavDialogState that was passed at
// creation. Without settings there is nothing to apply, so it returns at once.
void NavDialogEventHandler(NavEventCallbackMessage selector, NavCBRecPtr parms, void* ud) {
    auto* state = static_cast<NavDialogState*>(ud);
    if (!state || !state->settings || !parms) return;
    VFileDialogFilter& settings = *state->settings;
    switch (selector) {
    case kNavCBEvent:
        HandleEvent(*state, parms);
        break;
    case kNavCBCustomize:
        // Asks for room for the buttons, and just ever enlarges: an area offered as 0 by 0 grows
        // to 236 by 44, while one already 300 wide keeps its width.
        if (settings.HasCustomButton()) {
            Rect& r = parms->customRect;
            r.right =
                std::max<int16_t>(r.right, static_cast<int16_t>(r.left + kCustomAreaMinWidth));
            r.bottom =
                std::max<int16_t>(r.bottom, static_cast<int16_t>(r.top + kCustomAreaMinHeight));
        }
        break;
    case kNavCBStart:
        // The window is ready for controls at this message. The location and the default filter
        // are sent now too, and each is left to the system when the settings give none.
        MakeExtraButtons(*state, parms);
        if (state->location.descriptorType != typeNull)
            NavCustomControl(parms->context, kNavCtlSetLocation, &state->location);
        if (settings.CountFilters() > 0 && settings.GetDefaultFilter() > 0)
            SelectDefaultFilter(*state, parms);
        break;
    case kNavCBAdjustRect:
        // The dialog moves its custom area as it is laid out or resized, so the buttons are set
        // again from the area's corner: a left edge of 20 puts the first at 32.
        PlaceExtraButtons(parms->window,
                          static_cast<int16_t>(parms->customRect.left + kExtraButtonMargin),
                          static_cast<int16_t>(parms->customRect.top + kExtraButtonMargin));
        break;
    case kNavCBPopupMenuSelect:
        ChoosePopupItem(*state,
                        static_cast<const NavMenuItemSpec*>(parms->eventData.eventDataParms.param));
        break;
    default:
        break;
    }
}

// True shows the item. Folders pass so that the user can still move through them, and so does an
// item that cannot be examined, rather than vanishing from the list.
Boolean NavDialogObjectFilter(AEDesc* item, void* info, void* ud, NavFilterModes) {
    auto* state = static_cast<NavDialogState*>(ud);
    const auto* itemInfo = static_cast<const NavFileOrFolderInfo*>(info);
    if (!item || item->descriptorType != typeFSRef || (itemInfo && itemInfo->isFolder) ||
        AEGetDescDataSize(item) == 0 || !state || !state->settings)
        return true;
    FSRef ref;
    if (AEGetDescDataSize(item) != sizeof ref || AEGetDescData(item, &ref, sizeof ref) != noErr)
        return true;
    const VFileDialogFilter& settings = *state->settings;
    // The filter picked in the popup decides alone. With none picked, an item passes if at least
    // one filter accepts it, and with no filters everything passes.
    if (VFileFilter* chosen = settings.GetFilter(settings.GetChosenFilter()))
        return chosen->AcceptsItem(ref, &settings);
    const int32_t count = settings.CountFilters();
    if (count == 0) return true;
    for (int32_t i = 1; i <= count; ++i)
        if (settings.GetFilter(i)->AcceptsItem(ref, &settings)) return true;
    return false;
}
