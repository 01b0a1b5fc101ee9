// What the form object property commands ask of the form objects, which are built above them
// (forms/objects, forms/execution): the running method's form and its data-entry and list
// state, and the objects' own operations of fonts, colours, texts, states and focus. Objects
// are those the form object walk (language/FormObjectsByName.h) hands to a callback; references
// are the walk's own.
//
// The form engine installs its answers when it starts. Until then, and for a pointer that is no
// live form context, there is no running form, no object has any attribute and every setter
// does nothing.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class IFormObjectOperations {
public:
    // The form the running method runs in (else the process's current form), null for none.
    virtual void* RunningForm();
    // The form's data-entry context, null when records are not being entered in it.
    virtual void* EntryContext(void* formContext);
    // Whether the form is a list form context; then its own field (table and field).
    virtual bool ListOwnField(void* formContext, int16_t* table, int16_t* field);
    // The list form context's enterable-in-list flag.
    virtual void SetListEnterable(void* formContext, bool enterable);

    // The object's record type, and its display kind (0 for an object that is no active object).
    virtual uint8_t ObjectType(void* object);
    virtual uint8_t DisplayKind(void* object);
    // The one-byte state flag of an active object (0 for other objects), and its replacement.
    virtual uint8_t StateFlag(void* object);
    virtual void SetStateFlag(void* object, uint8_t flag);

    virtual void SetFontNumber(void* object, int16_t number);
    virtual void SetFontSize(void* object, int16_t size);
    virtual void SetFontStyle(void* object, uint8_t face);
    // Colours as 0xRRGGBB: the foreground, the alternate foreground, the background and the
    // alternate background; the objects apply the first foreground and the first background.
    virtual void SetColors(void* object, int32_t fore, int32_t alternateFore, int32_t back,
                           int32_t alternateBack);
    virtual void SetEntryFilter(void* object, ConstStr255Param text);
    virtual void SetFormat(void* object, ConstStr255Param text);
    // As SetFormat, except that a bevel button keeps its title's part from the separator on.
    virtual void SetTitle(void* object, ConstStr255Param text);
    // A list resource id, -1 for none.
    virtual void SetChoiceList(void* object, int32_t listId);
    virtual void SetEnterable(void* object, bool enterable);
    // Shown or hidden at once.
    virtual void SetHidden(void* object, bool hidden, void* reference);
    // A justification code: 0 the default, 8, 9 or 11.
    virtual void SetJustification(void* object, int16_t code);

    // The control sub-kind of an object backed by a system control (0 to 34), -1 for an object
    // that no system control backs.
    virtual int32_t ControlSubKind(void* object);
    // The disabled bit of the variable that the object shows.
    virtual void StoreDisabledInVariable(void* object, bool disabled);

    // The data-entry context's next focus object: a new reference to the object, or the walk's
    // reference itself.
    virtual void SetNextFocusObject(void* entryContext, void* object);
    virtual void SetNextFocusReference(void* entryContext, void* reference);

protected:
    ~IFormObjectOperations() = default;
};

// Null puts the defaults back; what is installed must outlive its installation.
void SetFormObjectOperations(IFormObjectOperations* operations);
IFormObjectOperations& FormObjectOperations();
