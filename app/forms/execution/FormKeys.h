// Keyboard entry in record forms: a key that reached the form goes in turn to the object whose
// shortcut it is (Return and Enter also to the default button), to a focused plug-in area, to
// the application's accept and cancel keys, to the menu bar (Command keys), to the focus move
// (the focused object's entry keys: Tab, Return and Enter unless it keeps them) and last to the
// focused object, which types it.
//
// The help system hears every key of a form that serves no dialog first, through
// IFormHelpKeys (default: it takes none). The application's add-subrecord key adds a record
// in the navigation list; list forms do not exist, so no list form gets a key; the menu bar
// takes a Command key through the menu item's standard action, which runs on the form.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "forms/execution/FormFocus.h"

class saisierec;
struct FormHandlerState;

// The character bits that a form without a focused object moves the focus with.
constexpr uint8_t kEntryKeyTab = 9;
constexpr uint8_t kEntryKeyReturn = 13;
constexpr uint8_t kEntryKeyEnter = 3;

// F1: the function-key character (FormFocus.h) with this key code; help hears it as 16.
constexpr uint8_t kHelpFunctionKeyCode = 122;

// The help system, which the shell above installs: offered every key (F1 as 16, another
// function key as 0, any other key as its character); true when it took the key. Default: it
// takes none.
class IFormHelpKeys {
public:
    virtual bool TakeHelpKey(uint8_t character);

protected:
    ~IFormHelpKeys() = default;
};
// Installs the help system (null: the default).
void SetFormHelpKeys(IFormHelpKeys* help);
IFormHelpKeys& FormHelpKeys();

// Kinds 3, 5 and 44 that passed the front-window check.
void HandleKey(FormHandlerState& state);
// Routes a key to the object whose shortcut it is, which gets the focus and then the key as a
// press; true when an object was found. Plain Return and Enter (no modifiers) press a focused
// button, else the page's default button, unless the focused object is a text that keeps
// Return (a multi-line text).
bool ObjectShortcutKey(saisierec* context, EventRecord* event);
// The set of characters that move the focus for the context: the focused object's own, else
// Tab, Return and Enter.
void GetEntryKeys(saisierec* context, uint8_t set[32]);
// Gives a Command key to the menu bar; with a menu item answering, the item's standard action
// runs on the form. True when an item answered.
bool MenuBarTakesKey(saisierec* context, const EventRecord& event);
// Runs a menu choice (menu id << 16 | item) on the form: the item's standard action, found by
// its menu and number or by its command. False for no choice (0 or item 0).
bool RunMenuChoice(saisierec* context, uint32_t choice);
