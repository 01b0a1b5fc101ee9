// What the control looks ask of the layers above them: the runtime form objects and their form
// contexts, the form definitions' label references and icons, and the built-in dialogs'
// hierarchical lists and icon references. The looks sit below all of these, so each service is
// an interface the looks declare here and the owning layer installs at start-up.
//
// Defaults (no implementation installed): a form object has an empty rectangle, no record, no
// context, no international manager of its own (the default one is used), the application's
// text encoding, is enabled, has no focus, is not designated, holds the value 0, no extended
// properties, no table field, no events, no display format and draws nothing; there are no
// bitmaps and a text drawn in a rectangle draws nothing; a context has no window, is not in
// the active window and draws nothing; no variable can be read; a label reference stays as it
// is; an icon is the application's 'cicn' of its number plotted into the rectangle; there is no
// live hierarchical list and every icon or picture reference has the size 0 and draws nothing.
//
// Lifetime: an installed implementation must outlive every call made while it is installed;
// installing null puts the defaults back.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

class VFormObject;  // a runtime form object; opaque to the looks
class VFormContext; // the form context that owns a form object; opaque to the looks
class VIntlMgr;
class VI_BevelInfoBlock;
class VCachedBitmap;

// The form objects and their contexts.
class ILooksFormObjects {
public:
    // The object's rectangle in window coordinates.
    virtual void GetBoundsInWindow(VFormObject* object, Rect* bounds);
    // The object's runtime record (its record type chooses the fill), or null.
    virtual FormRecordHandle GetRecord(VFormObject* object);
    virtual VFormContext* GetFormContext(VFormObject* object);
    // The object's international manager with one more reference for the caller, or null.
    virtual VIntlMgr* GetIntlMgr(VFormObject* object);
    // The text encoding of the object's language.
    virtual TextEncoding GetTextEncoding(VFormObject* object);
    // True when the object's data source is disabled (see the form objects for which kinds).
    virtual bool DataSourceExists(VFormObject* object);
    virtual bool HasFocus(VFormObject* object);
    virtual bool IsDesignatedObject(VFormObject* object);
    virtual int32_t GetValueAsLong(VFormObject* object);
    virtual bool GetValueAsBoolean(VFormObject* object);
    // A copy of the object's value into *cell with handles of its own, which the caller gives
    // back through DisposeValueCell; false, *cell of kind undefined, when the object has none
    // or the copy could not be made.
    virtual bool GetValue(VFormObject* object, ValueCell* cell);
    // The object's extended-properties handle (bit 0 of its option byte: a field is enabled),
    // or null.
    virtual Handle GetExtendedProperties(VFormObject* object);
    // For a field object the type byte of its table field (6 boolean); -1 for no field.
    virtual int16_t GetFieldType(VFormObject* object);
    virtual FormEventMask GetEventMask(VFormObject* object);
    virtual void InvalidateIfVisible(VFormObject* object);
    virtual void SetHidden(VFormObject* object, bool hidden, bool redraw);
    // The checked downcasts: a bevel button's description (null for any other object), and
    // whether the object is a combo box (which draws its own text).
    virtual VI_BevelInfoBlock* GetBevelInfoBlock(VFormObject* object);
    virtual bool IsComboBox(VFormObject* object);
    // The object's display-format text into format (empty when it has none).
    virtual void GetDisplayFormat(VFormObject* object, Str255 format);

    // The application's cached bitmap of a picture number with one reference for the caller
    // (a new one from its 'PICT' and 'MASK' resources when none is cached), or null.
    virtual VCachedBitmap* GetResBitmap(int16_t number);
    // A new bitmap of the picture and mask (null for none) with one reference, or null. The
    // handles stay the caller's.
    virtual VCachedBitmap* NewCachedBitmap(PicHandle picture, Handle mask);

    // Text (Mac characters) drawn as styled text in rect with the drawing justification
    // (kJustificationLeft, kJustificationRight, kJustificationCentre, 0 the system default) in
    // the language of intlMgr (null: the default), with the port's font, size, style and
    // colour; nothing for an empty text.
    virtual void DrawTextInRect(const uint8_t* text, int32_t length, const Rect& rect,
                                int16_t justification, VIntlMgr* intlMgr);

    // The window that shows the context, or null.
    virtual WindowRef GetWindow(VFormContext* context);
    virtual bool IsInActiveWindow(VFormContext* context);
    // Draws the area of the context's form into the current port.
    virtual void DrawArea(VFormContext* context, const Rect& area);

    // The variable bound to the record's object into *cell; true when it is an array.
    virtual bool ReadObjectBoundVariable(FormRecordHandle record, ValueCell* cell);
    // The variable named as the object's variable followed by "_" into *cell; true when it is a
    // boolean array.
    virtual bool ReadObjectEnabledArray(FormRecordHandle record, ValueCell* cell);
    // Element of a boolean array cell; true when the cell is no boolean array or is too short.
    virtual bool GetBooleanArrayElement(const ValueCell& cell, int32_t element);
    // The display text of element of the array bound to the record's object (the array read
    // into cell), with its value type and icon reference; false when it cannot be read. The
    // text stays valid until the cell is disposed of.
    virtual bool GetObjectArrayElement(FormRecordHandle record, int32_t element, ValueCell* cell,
                                       ValueKind* type, const uint8_t** text, int32_t* length,
                                       int32_t* icon);
    // Frees what a cell read by the calls above holds and leaves it undefined.
    virtual void DisposeValueCell(ValueCell* cell);

protected:
    ~ILooksFormObjects() = default;
};

// An item of a hierarchical list as the looks read it.
struct LooksHListItem {
    Str255 text;
    bool enabled;
    int32_t icon; // icon or picture reference (see ILooksLists)
};

// Label references, icons, hierarchical lists and icon references.
class ILooksResources {
public:
    // A text that begins with ":" and names a list and item: replaced in place by that item.
    virtual void ResolveIndexedStringReference(uint8_t* text);
    // Draws icon number into rect, dimmed and centred at its natural size when asked.
    virtual void DrawIcon(int16_t icon, const Rect& rect, bool dimmed, bool centred);
    // The same with a QuickDraw transfer mode.
    virtual void DrawIconWithMode(int16_t icon, const Rect& rect, bool centred, int16_t mode);
    // The icon's image bounds; false when there is no such icon.
    virtual bool GetIconBounds(int16_t icon, Rect* bounds);

    // Whether the 32-bit value is a live hierarchical list.
    virtual bool HListIsValid(int32_t list);
    // Brings a changed list's rows up to date.
    virtual void HListUpdateRows(int32_t list);
    // A live list's item count and current item (1-based, 0 none); false for no live list.
    virtual bool HListGetInfo(int32_t list, int32_t* count, int32_t* current);
    // Item (1-based) of a live list; false outside the list.
    virtual bool HListGetItem(int32_t list, int32_t item, LooksHListItem* out);
    // The size of an icon or picture reference: high word 1 an application 'PICT', 2 a
    // structure picture, 0 an icon number; the reference 0 is (0, 0).
    virtual void GetIconOrPictureSize(int32_t reference, int16_t* height, int16_t* width);
    virtual void DrawIconOrPicture(int32_t reference, const Rect& rect, bool enabled, bool inverse);

protected:
    ~ILooksResources() = default;
};

// Null puts the defaults back.
void SetLooksFormObjects(ILooksFormObjects* services);
ILooksFormObjects& LooksFormObjects();
void SetLooksResources(ILooksResources* services);
ILooksResources& LooksResources();
