// Kind 23: the hierarchical list object. Its variable holds the reference of a hierarchical
// list; the object gives the list its place, font, colours and look, forwards clicks, keys, the
// mouse wheel, focus changes and idle time to it, draws it with its frame, and turns what the
// list reports into form events: 4 click, 13 double click, 20 data change after an item edit,
// 43 expand, 44 collapse, 31 selection change.
//
// The list belongs to the variable: the object only attaches itself as the list's owner and
// lets go at detachment and destruction. The record keeps the list last laid out (its group
// link) and the list's scroll bar (its control), which detachment disposes. The lists are
// reached through forms/definitions/FormHierLists.h; without a live list every operation does
// nothing and answers 0, and drawing still draws the scroll bar and the frame.
#pragma once

#include "forms/objects/VFormObject_Control.h"

struct HListRecord;

class VFormObject_List : public VFormObject_Control {
public:
    VFormObject_List(VFormContext* context, FormRecordHandle record, int32_t page);
    ~VFormObject_List() override;

    void GotoRow(int32_t row) override;
    void GetNavigationKeys(uint8_t set[32]) override;
    void ShowHelpTip(int32_t row) override;
    void SelectAll() override;
    void Draw(VPainter* painter, bool flag) override;
    void SetActive(bool active, bool focused) override;
    void Idle() override;
    void Click(const EventRecord& event) override;
    bool HandleEvent(const EventRecord& event) override;
    bool KeyDown(const EventRecord& event) override;
    void GainFocus(int32_t direction) override;
    bool LoseFocus(bool validate) override;
    void UpdateFromValue(bool applyDefaults) override;
    void AttachToPage(bool flag) override;
    void DetachFromPage(bool flag) override;
    void Offset(const Rect& oldWindowRect, const Rect& newWindowRect) override;
    bool RefreshDynamicContent(bool dirty) override;

    // The border and focus ring through the look.
    virtual void DrawFrame();

    // What the last GotoRow answered: whether an edit of the selected item started.
    bool GotoRowStartedEdit() const { return fGotoRowAnswer != 0; }

private:
    // The list the variable references, attached to this object; null for none.
    HListRecord* List();
    // Gives the list the object's place, font, colours, flags and look, and sets it up in the
    // window: mode 0 or 1 from the entry filter, 2 keeping the list's character set.
    void LayOut(HListRecord* list, int16_t mode, ControlRef scrollBar, bool selectFirst);
    // With standard action 15, the list's current row follows the form's current page.
    void FollowCurrentPage(HListRecord* list);
    // Form events 44, 43 and 31 from the list's report.
    void SendListEvents(HListRecord* list);
    int32_t fGotoRowAnswer = 0;
};
