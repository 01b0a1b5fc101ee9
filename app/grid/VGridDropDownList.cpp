/*
 * Runs the pop-up list of choices for a grid cell, from opening it to handing the picked text to
 * the command and the parent. OpenPopup makes the element that matches the command's value
 * current, tracks the pop-up, then either restores that element or commits the one now current.
 * FillPopupWindow and EmptyPopupWindow build and remove the scroller and its text list, and
 * HandleKey divides keys between this list, the text list and the parent. Handlers run while
 * tracking or in the parent's key handling can delete the list, so both paths compare the saved
 * window through StillIn before they use members again.
 */
#include "grid/VGridDropDownList.h"

#include <algorithm>

#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VUniString.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"
#include "ui/VDropWindow.h"
#include "ui/VKeySwitch.h"
#include "ui/VTextDropDownList.h"
#include "ui/VViewScroller.h"
#include "ui/VWindow.h"

namespace {

// Framework key codes the list acts on besides Tab and Return.
constexpr int16_t kKeyEnter = 152;
constexpr int16_t kKeyEscape = 153;
constexpr int16_t kKeyHome = 138;
constexpr int16_t kKeyPageDown = 141;
constexpr int16_t kKeyUp = 144;
constexpr int16_t kKeyDown = 145;

// Codes 138 to 141 count as one range, plus the two arrows: 140 passes, 142 does not, 144 does.
bool IsListNavigationKey(int16_t code) {
    return (code >= kKeyHome && code <= kKeyPageDown) || code == kKeyUp || code == kKeyDown;
}

} // namespace

VGridDropDownList::VGridDropDownList(VView* parent) : VDropDown(parent, kGridDropDownCommand) {}

// The owner is told while this object is still a VGridDropDownList. The virtual call that follows
// runs this class's own version, as calls from a destructor do.
VGridDropDownList::~VGridDropDownList() {
    if (fOwnerControl) fOwnerControl->ForgetList(this);
    // The scroller lives in the pop-up window: it goes before the window does.
    EmptyPopupWindow();
}

// Once this has emptied the pop-up, the destructor's call finds no scroller and does nothing.
void VGridDropDownList::PrepareToDie() {
    EmptyPopupWindow();
    VDropDown::PrepareToDie();
}

OSType VGridDropDownList::GetSignature() const {
    return kGridDropListKind;
}

void VGridDropDownList::DrawBackground(VPainter&) {}

void VGridDropDownList::DrawContent(VPainter&, const VRect&) {}

void VGridDropDownList::MouseWheel(VClic& click) {
    if (fScroller) fScroller->MouseWheel(click);
}

// A target of another class gives null through the cast, just as a missing command does.
VArrayString* VGridDropDownList::ChoicesOf(const VCommand* command) {
    return command ? dynamic_cast<VArrayString*>(command->GetTarget()) : nullptr;
}

VArrayString* VGridDropDownList::GetChoices() const {
    return ChoicesOf(fCommand);
}

bool VGridDropDownList::HasItems() {
    VArrayString* choices = GetChoices();
    return choices && choices->GetCount() >= 1;
}

// Works in 64 bits so that a large element count times the row height cannot overflow. Without a
// maximum, 20 choices give 7 * 14 = 98 and 3 choices give 42.
int32_t VGridDropDownList::GetListHeight(int32_t) {
    VArrayString* choices = GetChoices();
    const int64_t n = choices ? std::max(0, choices->GetCount()) : 0;
    const int64_t rows = n * fRowHeight;
    // With a maximum of 60 the limit is 57: 5 rows need 70 and get 57, while 4 rows need 56 and
    // pass on to the row count below.
    if (fMaximumHeight >= 0 && int64_t{fMaximumHeight} - kGridDropListMaxSlack < rows)
        return std::max(0, fMaximumHeight - kGridDropListMaxSlack);
    return static_cast<int32_t>(std::min<int64_t>(n, kGridDropListVisibleRows) * fRowHeight);
}

int32_t VGridDropDownList::GetListWidth(int32_t) {
    return fWidth;
}

void VGridDropDownList::GetArrowRect(VRect& rect) {
    rect = VRect();
}

void VGridDropDownList::GetContentRect(VRect& rect) {
    rect = VRect();
}

void VGridDropDownList::FillPopupWindow(VDropWindow* window) {
    VArrayString* choices = GetChoices();
    // A scroller that is already there is kept: building a second one would lose the pointer to
    // the first.
    if (!window || !choices || fScroller) return;
    fScroller = new VViewScroller(window, true, false, false);
    if (!fScroller) return;
    fScroller->SetPosition(0, 0, false);
    fScroller->SetSize(window->GetWidth(), window->GetHeight(), false);
    fTextList = new VTextDropDownList(fScroller, choices, false);
    if (!fTextList) return;
    fScroller->SetScrolledView(fTextList, true);
    fTextList->Refresh(true);
}

void VGridDropDownList::EmptyPopupWindow() {
    // Both members are cleared before the teardown, so a wheel or key event that arrives during it
    // finds null and not a half-dead view.
    VViewScroller* scroller = fScroller;
    fScroller = nullptr;
    fTextList = nullptr;
    if (!scroller) return;
    // The text list is the scroller's child and goes with it.
    scroller->PrepareToDie();
    delete scroller;
}

// The window is looked up by its reference first; only a live window that is also the remembered
// one is asked about the frame. A null reference answers false.
bool VGridDropDownList::StillIn(const VFrame* frame, WindowRef ownerRef,
                                const VWindow* ownerWindow) {
    VWindow* found = ownerRef ? VWindow::FindWindowByRef(ownerRef) : nullptr;
    return found && found == ownerWindow && found->TreeHolds(frame);
}

// The caller must pass non-null choices. The result 0 is kept apart from 1 so that an unknown
// value leaves nothing current, and closing without a pick then commits nothing.
int32_t VGridDropDownList::FindValueElement(VArrayString* choices) const {
    const VValue* value = fCommand ? fCommand->GetValue() : nullptr;
    if (!value) return 1;
    const int32_t found = choices->Find(value, 1, true, kFindEqual);
    return found >= 1 ? found : 0;
}

void VGridDropDownList::OpenPopup(VClic& click) {
    VArrayString* choices = GetChoices();
    if (!choices) return;
    const int32_t found = FindValueElement(choices);
    choices->SetCurrentElement(found);
    // A handler inside the loop may close the window and so delete the list.
    const WindowRef ownerRef = GetWindowRef();
    const VWindow* ownerWindow = GetWindow();
    TrackPopup(click);
    if (!StillIn(this, ownerRef, ownerWindow)) return;
    // The choices may have been replaced while the loop ran.
    choices = GetChoices();
    if (!choices) return;
    // Cancelling restores the element found before tracking, since moving through the list may
    // have changed it.
    if (IsPopupCancelled()) {
        choices->SetCurrentElement(found);
        return;
    }
    // A choice applied during the loop has already reached the command and the parent; committing
    // again would announce it twice.
    if (IsChoiceApplied()) return;
    CommitCurrentChoice(choices);
}

// Expects choices that came from GetChoices, which also proves that fCommand is not null.
void VGridDropDownList::CommitCurrentChoice(VArrayString* choices) {
    const int32_t current = choices->GetCurrentElement();
    const VString* text = current >= 1 ? choices->GetStringPtr(current) : nullptr;
    // Nothing is current when the value was not among the choices and none was picked.
    if (current < 1 || current > choices->GetCount()) return;
    // Marked before the value is set and the parent told, so code that runs from either call
    // already sees the choice as applied.
    SetChoiceApplied(true);
    auto* value = new VStr<255>;
    if (!value) return;
    if (text) value->FromString(text, 0);
    fCommand->SetValue(nullptr, value, true, false);
    if (fParent) fParent->SendMessage(this, kGridDropDownCommand, nullptr);
}

int16_t VGridDropDownList::HandleKey(VKeySwitch& key) {
    if (!IsVisible() || IsDying()) return kKeyNotHandled;
    SetChoiceApplied(false);
    const int16_t code = key.GetKeyCode();
    switch (code) {
    // Tab closes the pop-up as Return does but is reported as not handled, which leaves the caller
    // free to act on it too.
    case kKeyTab:
        ClosePopup(false);
        return kKeyNotHandled;
    case kKeyReturn:
    case kKeyEnter:
        ClosePopup(false);
        return kKeyHandled;
    case kKeyEscape:
        ClosePopup(true);
        return kKeyHandled;
    default:
        break;
    }
    // Navigation keys stay here: the parent does not get them, and they count as handled even when
    // the pop-up is closed.
    if (IsListNavigationKey(code)) {
        if (fTextList && IsPopupOpen()) fTextList->HandleKey(key);
        return kKeyHandled;
    }
    if (fParent) {
        // The parent's handling may close the window and so delete the list.
        const WindowRef ownerRef = GetWindowRef();
        const VWindow* ownerWindow = GetWindow();
        fParent->HandleKey(key);
        if (ownerRef && !StillIn(this, ownerRef, ownerWindow)) return kKeyHandled;
    }
    // The pop-up and the text list are tested after the parent's turn because its handling may
    // have closed the pop-up and emptied it.
    if (IsPopupOpen() && fTextList) return fTextList->HandleKey(key);
    return kKeyHandled;
}

int32_t VGridDropDownList::SendMessage(VFrame* sender, int32_t message, void* param) {
    // Stopped here so that merely moving the selection is not passed on; the parent hears of a
    // choice from CommitCurrentChoice.
    if (message == kMsgListSelectionChanged) return 0;
    return VDropDown::SendMessage(sender, message, param);
}

VFrame* VGridDropDownList::CreateEditor() {
    return nullptr;
}

void VGridDropDownList::SelectionChanged() {}
