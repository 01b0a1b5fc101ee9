// The button strip of a record form: buttons drawn and clicked at the window's left edge,
// outside the form area. The strip occupies the window from its left edge to the form's
// horizontal origin (the context's originH), over the window's full height. The record form
// context owns its strip (buttonStrip, deleted by DeleteButtonStrip); the strip owns its items.
// What each item draws, where it takes clicks and which action a click answers is the item's
// own; the strip only walks over them.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class saisierec;

// One button of the strip. A disabled item is still updated and drawn but takes no click.
class ButtonStripItem : public VObject {
public:
    ButtonStripItem() = default;
    ~ButtonStripItem() override = default;
    ButtonStripItem(const ButtonStripItem&) = delete;
    ButtonStripItem& operator=(const ButtonStripItem&) = delete;

    // Brings the item up to date with the record context; true when it changed and must be
    // drawn again.
    virtual bool Update(saisierec* context) = 0;
    // Draws the item into the current port (the form window's, clipped to the strip).
    virtual void Draw() = 0;
    // The point (window coordinates) lies on the item.
    virtual bool HitTest(Point point) = 0;
    // Handles a click at the point; answers the item's result code (the strip action).
    virtual int32_t Click(Point point) = 0;

    uint8_t enabled = 1;
};

class ButtonStrip : public VObject {
public:
    explicit ButtonStrip(saisierec* context);
    // Deletes every item.
    ~ButtonStrip() override;
    ButtonStrip(const ButtonStrip&) = delete;
    ButtonStrip& operator=(const ButtonStrip&) = delete;

    saisierec* GetRecordContext() const { return fContext; }
    int16_t CountItems() const { return fCount; }
    // The item at a 0-based index, null outside the array.
    ButtonStripItem* GetItem(int16_t index) const;
    // Takes the item (the strip owns it from now on) and puts it last. False when the array
    // cannot grow or the item is null: the item is deleted and the strip stays as it was.
    bool AppendItem(ButtonStripItem* item);

    // The strip's own background, drawn before the items into the rectangle (window
    // coordinates, the current port): the look's window background.
    virtual void DrawBackground(const Rect& rect);

private:
    saisierec* fContext = nullptr;
    int16_t fCount = 0;
    ButtonStripItem** fItems = nullptr;
};

// With the form window's port current, every item updates itself for the record context; with
// invalidate set and any item changed, the strip rectangle joins the window's pending update
// region. The previous port is restored.
void UpdateButtonStrip(ButtonStrip* strip, bool invalidate);
// Top 0, left 0, bottom the window port's bottom, right the form's horizontal origin; empty
// when the strip has no window.
void ButtonStripRect(ButtonStrip* strip, Rect* rect);
// Clipped to the strip rectangle within the current clip, with the port's colours kept: the
// background, then every item in array order.
void DrawButtonStrip(ButtonStrip* strip);
// Clipped to the window's port bounds: the first enabled item whose hit test holds the point
// (window coordinates) takes the click and its result is answered; 0 when no item takes it.
int32_t ClickButtonStrip(ButtonStrip* strip, Point point);
// Deletes the context's button strip and clears the field.
void DeleteButtonStrip(saisierec* context);
