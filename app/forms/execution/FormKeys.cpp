#include "forms/execution/FormKeys.h"

#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>

#include <algorithm>
#include <cstring>

#include "forms/execution/FormEventMasks.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "shell/globals/AppSettings.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "textedit/VFrameTextEdit.h"

namespace {

class DefaultHelpKeys final : public IFormHelpKeys {};
DefaultHelpKeys gDefaultHelpKeys;
IFormHelpKeys* gHelpKeys = &gDefaultHelpKeys;

// The character the help system hears for a key.
uint8_t HelpCharacterOf(const EventRecord& event) {
    const uint8_t c = uint8_t(event.message & charCodeMask);
    if (c != kFunctionKeyCharacter) return c;
    const uint8_t key = uint8_t((event.message & keyCodeMask) >> 8);
    return key == kHelpFunctionKeyCode ? kFunctionKeyCharacter : 0;
}

constexpr uint16_t kInputMethodKind = FormMessage::KeyStroke;
constexpr uint8_t kActiveObjectType = 9;
constexpr uint8_t kPluginAreaKind = 11;
constexpr uint8_t kButtonKind = 28;
constexpr uint16_t kAnyModifier = cmdKey | shiftKey | optionKey | controlKey;

uint8_t CharacterOf(const EventRecord& event) {
    return uint8_t(event.message & charCodeMask);
}

bool HasKey(const uint8_t set[32], uint8_t c) {
    return (set[c >> 3] & (1u << (c & 7))) != 0;
}

void PutKey(uint8_t set[32], uint8_t c) {
    set[c >> 3] |= uint8_t(1u << (c & 7));
}

// Whether the event is one of the application's key assignments (words `word` and `word`+1 of
// the settings block: key code × 256 + character, then the modifiers).
bool MatchesApplicationKey(const EventRecord& event, int32_t word) {
    const uint16_t key = uint16_t(GetAppSettingsWord(word));
    const uint16_t modifiers = uint16_t(GetAppSettingsWord(word + 1));
    return EventMatchesShortcut(event, key, modifiers);
}

bool IsPluginArea(VFormObject* object) {
    return dynamic_cast<VFormObject_Plugin*>(object) != nullptr;
}

// The display kind of an active object's record, or -1 for other records.
int32_t ActiveKindOf(VFormObject* object) {
    if (!object) return -1;
    FormRecordHandle r = object->GetRecord();
    if (!r || !*r || (*r)->type != kActiveObjectType) return -1;
    return RecordAs<ActiveObjectRecord>(r)->displayKind;
}

// Whether the focused object is a text that keeps Return: a classic entry record at least two
// lines high, or a multi-line view.
bool KeepsReturn(VFormObject* object) {
    auto* control = dynamic_cast<VFormObject_Control*>(object);
    if (!control) return false;
    if (TEHandle record = control->GetTextRecord(); record && *record) {
        const Rect view = (*record)->viewRect;
        const int16_t line = std::max<int16_t>(1, (*record)->lineHeight);
        return view.bottom - view.top >= 2 * line;
    }
    if (VFrameTextEdit* view = control->GetTextView())
        return view->GetOption(kTextEditMultiLine) != 0;
    return false;
}

// The form's window is the front modal one (a windowless form always is).
bool FormWindowInFront(saisierec* context) {
    if (!context->window) return true;
    WindowRef front = GetModalFocusWindow();
    if (!front) front = FrontNonFloatingWindow();
    return !front || front == context->window;
}

// The end of an entry by the accept or cancel key: the methods hear the click event and may
// reject it; an accepted entry is validated unless the form only displays or queries.
void EndEntryByKey(saisierec* context, bool cancel) {
    context->entryDone = 1;
    context->entryCancelled = cancel ? 1 : 0;
    context->action = cancel ? kStandardActionCancel : kStandardActionAccept;
    if (!context->queryMode) {
        if (!context->GetDialogRecord())
            ClearFormChangeMarks(context->GetTable(), nullptr, context);
        context->entryRejected = 0;
        RunFormEventMethods(context, kFormEventClick, 0, nullptr, nullptr, false);
        if (context->entryRejected) context->entryDone = 0;
    }
    if (cancel || !context->entryDone) return;
    if (context->displayOnly || context->IsListMode() || context->queryMode) return;
    // The validation answers true when it refuses the entry.
    if (ValidateRecordEntry(context)) context->entryDone = 0;
}

// Whether the focused object takes text (its Command keys below 32 are its own).
bool FocusTakesText(saisierec* context) {
    VFormObject* object = FocusedObject(context);
    return object && object->IsTextKind();
}

} // namespace

bool IFormHelpKeys::TakeHelpKey(uint8_t) {
    return false;
}

void SetFormHelpKeys(IFormHelpKeys* help) {
    gHelpKeys = help ? help : &gDefaultHelpKeys;
}

IFormHelpKeys& FormHelpKeys() {
    return *gHelpKeys;
}

void GetEntryKeys(saisierec* context, uint8_t set[32]) {
    std::memset(set, 0, 32);
    if (VFormObject* object = FocusedObject(context)) {
        object->GetNavigationKeys(set);
        return;
    }
    PutKey(set, kEntryKeyTab);
    PutKey(set, kEntryKeyReturn);
    PutKey(set, kEntryKeyEnter);
}

bool RunMenuChoice(saisierec* context, uint32_t choice) {
    const auto menu = MenuID(int16_t(choice >> 16));
    const auto item = MenuItemIndex(choice & 0xFFFF);
    if (item == 0) return false;
    MenuCommand command = 0;
    if (MenuRef ref = GetMenuHandle(menu)) GetMenuItemCommandID(ref, item, &command);
    const int action = StandardActionOfItem(menu, item, command);
    if (action > 0 && action < kStandardActionCount)
        PerformStandardAction(uint8_t(action), nullptr, context);
    return true;
}

bool MenuBarTakesKey(saisierec* context, const EventRecord& event) {
    return RunMenuChoice(context, MenuEvent(&event));
}

bool ObjectShortcutKey(saisierec* context, EventRecord* event) {
    if (!context || !event) return false;
    if (event->what != keyDown && event->what != autoKey) return false;
    const uint8_t c = CharacterOf(*event);
    bool plain =
        (c == kEntryKeyReturn || c == kEntryKeyEnter) && !(event->modifiers & kAnyModifier);
    VFormObject* target = nullptr;
    VFormObject* const focused = FocusedObject(context);
    if (plain && focused) {
        const int32_t kind = ActiveKindOf(focused);
        if (kind == kPluginAreaKind)
            plain = false;
        else if (kind == kButtonKind)
            target = focused;
    }
    if (c == kEntryKeyReturn && plain && !target && KeepsReturn(focused)) plain = false;
    // List subforms hold no objects of their own yet: the context's page is the one searched.
    if (!target) target = FindShortcutObject(context, *event, false);
    if (!target && plain) target = FindShortcutObject(context, *event, true);
    if (!target) return false;
    if (FormContextSetFocusObject(context, target, kFocusByEntryOrder) || target->HasFocus())
        target->PressClipped();
    return true;
}

void HandleKey(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (!context || !state.event) return;
    const bool command = (state.event->modifiers & cmdKey) != 0;
    // Help hears the key first, also while a field is being edited; a key it took is all.
    if (!context->GetDialogRecord() && FormHelpKeys().TakeHelpKey(HelpCharacterOf(*state.event)))
        return;
    if (!(FormWindowInFront(context) && ObjectShortcutKey(context, state.event))) {
        // A focused plug-in area's reply may turn the key into Tab; later steps see that key.
        EventRecord key = *state.event;
        EventRecord* const event = &key;
        uint8_t c = CharacterOf(*event);
        VFormObject* const focused = FocusedObject(context);
        if (context->enterable && IsPluginArea(focused)) {
            switch (static_cast<VFormObject_Plugin*>(focused)->AreaKeyReply(*event)) {
            case kAreaKeyAsTab:
                event->message = kEntryKeyTab;
                event->modifiers = 0;
                c = kEntryKeyTab;
                break;
            case kAreaKeyAsShiftTab:
                event->message = kEntryKeyTab;
                event->modifiers = shiftKey;
                c = kEntryKeyTab;
                break;
            case kAreaKeyNotTaken:
                break;
            default:
                c = 0;
                break;
            }
        }
        if (c != 0 || event->what == kInputMethodKind) {
            const bool dialogVariables = FormEventDialogs().IsUsingDialogVariables();
            const bool commandDown = (event->modifiers & cmdKey) != 0;
            if (!dialogVariables && MatchesApplicationKey(*event, kSettingsWordAcceptKey)) {
                if (ValidateLeaveCurrentObject(context, true)) EndEntryByKey(context, false);
            } else if (MatchesApplicationKey(*event, kSettingsWordThirdKey)) {
                EndEntryByKey(context, true);
            } else if (context->enterable) {
                VFormListContext* const rows = NavigationListContext(context);
                const bool addKey = rows && MatchesApplicationKey(*event, kSettingsWordFirstKey);
                const bool textCommand = commandDown && c <= 31 && FocusTakesText(context);
                uint8_t entryKeys[32];
                GetEntryKeys(context, entryKeys);
                if (!addKey && !textCommand && commandDown) {
                    MenuBarTakesKey(context, *event);
                } else if (addKey) {
                    rows->AddRecordInList();
                } else if (HasKey(entryKeys, c) && event->what != kInputMethodKind) {
                    MoveFocusInEntryOrder(context, (event->modifiers & shiftKey) == 0);
                } else if (focused && !IsPluginArea(focused)) {
                    if (!commandDown || !MenuBarTakesKey(context, *event))
                        focused->KeyDownClipped(*event);
                }
            } else if (commandDown) {
                MenuBarTakesKey(context, *event);
            }
        }
    }
    if (command) HiliteMenu(0);
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 1;
}
