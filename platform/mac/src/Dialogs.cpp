// Dialog Manager. A dialog is a block of the low arena behind a live registry; its window is
// one of the stand-in windows. Procedure pointers are the procedures themselves, as in every
// native build. The modal loop takes its events from the dialog script.
#include <kzmac/Controls.h>
#include <kzmac/Dialogs.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Modal.h"
#include "WindowPorts.h"
#include "WindowState.h"

namespace kzplat::dialogs {
namespace {

constexpr ResType kDialogType = 0x444C4F47;   // 'DLOG'
constexpr ResType kAlertType = 0x414C5254;    // 'ALRT'
constexpr ResType kItemListType = 0x4449544C; // 'DITL'
// Box 8 bytes, window definition at 8, visibility at 10, item list id at 18; the title's length
// byte follows at 20.
constexpr Size kDialogFixedSize = 20;         // up to the title
// Box 8 bytes, item list id at 8, stages at 10; a position word may follow at 12.
constexpr Size kAlertFixedSize = 12;
constexpr Size kItemFixedSize = 14; // placeholder, box, type, length
constexpr int16_t kScreenWidth = 1024;
constexpr int16_t kScreenHeight = 768;

// Characters and key codes of the keys the modal loop knows.
constexpr char kReturnChar = 0x0D;
constexpr char kEnterChar = 0x03;
constexpr char kEscapeChar = 0x1B;
constexpr char kBackspaceChar = 0x08;
constexpr uint8_t kReturnKey = 0x24;
constexpr uint8_t kEscapeKey = 0x35;
constexpr uint8_t kEnterKey = 0x4C;

// One dialog item. The handle holds a control, a text, a picture or a user item's procedure,
// depending on the type, and is null where nothing was made for it.
struct Item {
    DialogItemType type = userItem;
    Rect box{};
    Handle handle = nullptr;
    bool ownsHandle = false; // a text handle made here
    int16_t resourceID = 0;
    std::string text; // the template's text of buttons and texts (Mac Roman)
};

// Items are numbered from 1, so 0 in defaultItem, cancelItem or focus means none. The selection
// counts bytes in the text of the focus item, and an equal start and end is a caret.
struct Dialog {
    WindowRef window = nullptr;
    int16_t resourceID = 0;
    bool alert = false;
    std::string title;
    std::vector<Item> items;
    DialogItemIndex defaultItem = 1;
    DialogItemIndex cancelItem = 0;
    DialogItemIndex focus = 0;
    int16_t selStart = 0;
    int16_t selEnd = 0;
};

// The live set decides which references are valid. Script steps are consumed from the front across
// dialogs, runs collects the finished modal runs, and params holds the ParamText texts.
struct State {
    std::set<Dialog*> live;
    std::deque<DialogStep> script;
    std::vector<DialogRun> runs;
    std::string params[4];
};

// Created at first use and not destroyed, so it can be reached from static constructors and
// destructors elsewhere.
State& S() {
    static State* state = new State();
    return *state;
}

// Looks the pointer up without reading through it, so a reference to a disposed dialog gives null
// instead of touching freed memory.
Dialog* Live(DialogRef ref) {
    auto* d = reinterpret_cast<Dialog*>(ref);
    return S().live.count(d) ? d : nullptr;
}

DialogRef AsRef(Dialog* d) {
    return reinterpret_cast<DialogRef>(d);
}

// Accepts a null dialog, which lets callers pass the result of Live straight in.
Item* ItemOf(Dialog* d, DialogItemIndex n) {
    if (!d || n < 1 || n > static_cast<int>(d->items.size())) return nullptr;
    return &d->items[n - 1];
}

// The type without its disable bit, for use in comparisons and switches.
int16_t BaseType(DialogItemType t) {
    return static_cast<int16_t>(t & ~itemDisable);
}

bool Enabled(const Item& item) {
    return !(item.type & itemDisable);
}

std::string PString(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Cut to 255 bytes, the most a Pascal string can hold; a dead or empty handle gives an empty text.
std::string HandleText(Handle h) {
    if (!h || !IsLiveHandle(h) || !*h) return {};
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    return std::string(*h, static_cast<size_t>(n));
}

// ^0 … ^3 replaced by the ParamText texts.
std::string Substitute(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            // The inserted text isn't scanned again, so a "^1" inside a parameter stays as it is.
            // A caret before another character, or at the end, is copied unchanged.
            out += S().params[text[i + 1] - '0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out.size() > 255 ? out.substr(0, 255) : out;
}

// Static text is substituted when it is read, not when the dialog is built, so a later ParamText
// call shows up in dialogs that are already open.
std::string ItemText(const Item& item) {
    switch (BaseType(item.type)) {
    case statText:
        return Substitute(HandleText(item.handle));
    case editText:
        return HandleText(item.handle);
    default:
        return item.text;
    }
}

// What a report of an unscripted run says about the dialog.
std::string Describe(const Dialog& d) {
    // Gives for instance: alert 128: Disk full / Try again, with the static texts joined in item
    // order and a title, if there is one, in quotes after the number.
    char head[48];
    std::snprintf(head, sizeof head, "%s %d", d.alert ? "alert" : "dialog", d.resourceID);
    std::string text = head;
    if (!d.title.empty()) text += " \"" + d.title + "\"";
    std::string body;
    for (const Item& item : d.items) {
        if (BaseType(item.type) != statText) continue;
        if (!body.empty()) body += " / ";
        body += ItemText(item);
    }
    return body.empty() ? text : text + ": " + body;
}

// Disposes of the text handles the dialog made, then of its window. Button controls and pictures
// aren't marked as owned and aren't disposed of here. The object was constructed inside a
// low-arena block, so it needs an explicit destructor call and KzLowFree in place of delete.
void FreeDialog(Dialog* d) {
    for (Item& item : d->items)
        if (item.ownsHandle && item.handle) DisposeHandle(item.handle);
    // The window is still null when Build fails to get one.
    if (d->window) windows::DisposeWindow(d->window);
    S().live.erase(d);
    d->~Dialog();
    KzLowFree(d);
}

// The item list of 'DITL' id; false when missing or malformed.
bool ReadItems(int16_t id, std::vector<Item>& items) {
    Handle h = GetResource(kItemListType, id);
    if (!h || !*h) return false;
    const Size size = GetHandleSize(h);
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    if (size < 2) return false;
    // The list stores its count less one: 0xFFFF reads as -1 and gives an empty list, while 0x7FFF
    // would give 0x8000 and is refused below.
    const int count = static_cast<int16_t>(LoadU16BE(p)) + 1;
    if (count < 0 || count > 0x7FFF) return false;
    Size at = 2;
    for (int i = 0; i < count; ++i) {
        // The fixed part must fit before it is read, and the variable data is checked again once
        // its length is known.
        if (at + kItemFixedSize > size) return false;
        Item item;
        const uint8_t* e = p + at;
        item.box = Rect{LoadS16BE(e + 4), LoadS16BE(e + 6), LoadS16BE(e + 8), LoadS16BE(e + 10)};
        // The type byte still carries the disable bit; BaseType removes it where needed.
        item.type = e[12];
        const Size length = e[13];
        at += kItemFixedSize;
        if (at + length > size) return false;
        const uint8_t* data = p + at;
        switch (BaseType(item.type)) {
        // These kinds carry a resource id as their data, so it must have at least two bytes.
        case ctrlItem + resCtrl:
        case iconItem:
        case picItem:
            if (length < 2) return false;
            item.resourceID = LoadS16BE(data);
            break;
        case userItem:
            break;
        case ctrlItem + btnCtrl:
        case ctrlItem + chkCtrl:
        case ctrlItem + radCtrl:
        case statText:
        case editText:
            item.text.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
            break;
        // One unknown type makes the whole list fail. Items read before it stay in the vector,
        // which the callers then drop.
        default:
            return false;
        }
        // Data is padded to an even length: 5 bytes of text take up 6.
        at += length + (length & 1);
        items.push_back(std::move(item));
    }
    return true;
}

// The content's top-left for a position word (the screen less the menu bar).
Point Place(uint16_t position, const Rect& bounds) {
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // The height left below the menu bar. Horizontally, a box 300 wide starts at (1024 - 300) / 2
    // = 362.
    const int free = kScreenHeight - kMenuBarHeight - height;
    switch (position) {
    case kWindowNoPosition:
        // Without a position code, the template's own coordinates are used.
        return Point{bounds.top, bounds.left};
    case kWindowCenterMainScreen:
        return Point{static_cast<int16_t>(kMenuBarHeight + free / 2),
                     static_cast<int16_t>((kScreenWidth - width) / 2)};
    default: // the alert position: centred, a third of the way down
        return Point{static_cast<int16_t>(kMenuBarHeight + free / 3),
                     static_cast<int16_t>((kScreenWidth - width) / 2)};
    }
}

// The window class of a template's window definition.
WindowClass ClassOfProc(int16_t procID) {
    switch (procID) {
    case 1: // the plain dialog box
        return kModalWindowClass;
    case 2: // a plain box without a frame
        return kPlainWindowClass;
    case 3: // the shadowed box
        return kAltPlainWindowClass;
    case 5: // the movable dialog box
        return kMovableModalWindowClass;
    default:
        return kDocumentWindowClass;
    }
}

// Builds the dialog's window and items; null (everything given back) on failure.
Dialog* Build(int16_t resourceID, bool alert, const Rect& bounds, uint16_t position, bool visible,
              std::string title, std::vector<Item> items, WindowRef behind,
              WindowClass windowClass) {
    // Inverted boxes are refused; an empty one is allowed.
    if (bounds.right < bounds.left || bounds.bottom < bounds.top) return nullptr;
    void* block = KzLowAlloc(sizeof(Dialog));
    if (!block) return nullptr;
    Dialog* d = new (block) Dialog();
    // Registering the dialog and moving its parts in may throw. No window exists yet, so the
    // clean-up is done by hand; erasing an entry that was not inserted does nothing.
    try {
        S().live.insert(d);
        d->resourceID = resourceID;
        d->alert = alert;
        d->title = std::move(title);
        d->items = std::move(items);
    } catch (...) {
        S().live.erase(d);
        d->~Dialog();
        KzLowFree(d);
        return nullptr;
    }
    const Point at = Place(position, bounds);
    // The position moves the box, and its width and height stay those of the template.
    const Rect content{at.v, at.h, static_cast<int16_t>(at.v + bounds.bottom - bounds.top),
                       static_cast<int16_t>(at.h + bounds.right - bounds.left)};
    d->window = windows::NewWindow(content);
    if (!d->window) {
        // From here on FreeDialog undoes everything, including handles already made for earlier
        // items.
        FreeDialog(d);
        return nullptr;
    }
    SetWindowKind(d->window, kDialogWindowKind);
    windows::SetClass(d->window, windowClass);
    windows::PlaceBehind(d->window, behind);
    if (!visible) HideWindow(d->window);
    for (Item& item : d->items) {
        switch (BaseType(item.type)) {
        // Push buttons get a real control. Check boxes, radio buttons and resource controls fall
        // to the default branch and keep a null handle.
        case ctrlItem + btnCtrl: {
            Str255 t;
            // The length fits its byte, because ReadItems took the text from a field with a
            // one-byte length.
            t[0] = static_cast<uint8_t>(item.text.size());
            std::memcpy(t + 1, item.text.data(), item.text.size());
            item.handle = reinterpret_cast<Handle>(
                NewControl(d->window, &item.box, t, true, 0, 0, 1, pushButProc, 0));
            if (!item.handle) {
                FreeDialog(d);
                return nullptr;
            }
            break;
        }
        case statText:
        case editText:
            // The handle holds the bare characters; its size is the length of the text, with no
            // length byte.
            item.handle = NewHandle(static_cast<Size>(item.text.size()));
            if (!item.handle) {
                FreeDialog(d);
                return nullptr;
            }
            item.ownsHandle = true;
            std::memcpy(*item.handle, item.text.data(), item.text.size());
            // The first edit text gets the focus with its whole text selected, so the first typed
            // character replaces it.
            if (BaseType(item.type) == editText && !d->focus) {
                d->focus = static_cast<DialogItemIndex>(&item - d->items.data() + 1);
                d->selEnd = static_cast<int16_t>(item.text.size());
            }
            break;
        case picItem:
            // A missing picture isn't a failure; the item just keeps a null handle.
            item.handle = reinterpret_cast<Handle>(GetPicture(item.resourceID));
            break;
        default:
            break;
        }
    }
    return d;
}

bool PopStep(DialogStep* step) {
    if (S().script.empty()) return false;
    *step = S().script.front();
    S().script.pop_front();
    return true;
}

// The character goes in the low byte of the message and the key code in the next one: Return gives
// 0x240D. Characters without a known key have code 0.
EventRecord KeyEvent(char key, EventModifiers modifiers) {
    EventRecord e{};
    e.what = keyDown;
    uint8_t code = 0;
    if (key == kReturnChar) code = kReturnKey;
    if (key == kEscapeChar) code = kEscapeKey;
    if (key == kEnterChar) code = kEnterKey;
    e.message = static_cast<uint8_t>(key) | (uint32_t{code} << 8);
    e.when = TickCount();
    e.modifiers = modifiers;
    return e;
}

// Global point at the centre of the item's box.
Point ItemCentre(const Dialog& d, const Item& item) {
    Rect content{};
    GetWindowBounds(d.window, kWindowContentRgn, &content);
    // Item boxes are relative to the content area: with the content's top at 100, a box from 10 to
    // 30 has its centre at 120.
    return Point{static_cast<int16_t>(content.top + (item.box.top + item.box.bottom) / 2),
                 static_cast<int16_t>(content.left + (item.box.left + item.box.right) / 2)};
}

// Reports an item as hit if it exists and is enabled; otherwise the output stays untouched and the
// run goes on. Number 0, meaning no such button, fails here as well.
bool Hit(Dialog& d, DialogItemIndex n, DialogItemIndex* out) {
    Item* item = ItemOf(&d, n);
    if (!item || !Enabled(*item)) return false;
    *out = n;
    return true;
}

void EditFocus(Dialog& d, char key) {
    Item* item = ItemOf(&d, d.focus);
    if (!item || !item->handle || !IsLiveHandle(item->handle)) return;
    std::string text = HandleText(item->handle);
    const int len = static_cast<int>(text.size());
    // The selection is clamped first, because the text may have been shortened through its handle
    // since the selection was set.
    int start = std::clamp<int>(d.selStart, 0, len), end = std::clamp<int>(d.selEnd, start, len);
    if (key == kBackspaceChar) {
        // With just a caret, Backspace takes the character before it: "abc" with the caret at 3
        // becomes "ab" with the caret at 2. At the start of the text nothing is removed.
        if (start == end && start > 0) --start;
        text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    } else {
        // A full text of 255 bytes takes no further character unless a selection makes room for
        // it.
        if (len - (end - start) >= 255) return;
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, key);
        ++start;
    }
    // Resizing may move the block, so the handle is dereferenced again afterwards. If it fails,
    // the old text and selection are kept.
    SetHandleSize(item->handle, static_cast<Size>(text.size()));
    if (MemError() != noErr) return;
    std::memcpy(*item->handle, text.data(), text.size());
    d.selStart = d.selEnd = static_cast<int16_t>(start);
}

// The standard handling of an event the filter left; true when an item was hit.
bool Standard(Dialog& d, const EventRecord& e, DialogItemIndex* out) {
    if (e.what == mouseDown) {
        Point local = e.where;
        Rect content{};
        GetWindowBounds(d.window, kWindowContentRgn, &content);
        // Events carry global coordinates, item boxes local ones.
        local.h = static_cast<int16_t>(local.h - content.left);
        local.v = static_cast<int16_t>(local.v - content.top);
        for (size_t i = 0; i < d.items.size(); ++i) {
            const Item& item = d.items[i];
            if (!PtInRect(local, &item.box)) continue;
            // The first item containing the point decides, so a disabled item hides a later one
            // that overlaps it.
            if (!Enabled(item)) return false;
            if (BaseType(item.type) == editText) {
                d.focus = static_cast<DialogItemIndex>(i + 1);
                // A click doesn't place the caret by position; it always goes to the end of the
                // text.
                d.selStart = d.selEnd = static_cast<int16_t>(HandleText(item.handle).size());
            }
            *out = static_cast<DialogItemIndex>(i + 1);
            return true;
        }
        return false;
    }
    if (e.what != keyDown && e.what != autoKey) return false;
    const char key = static_cast<char>(e.message & charCodeMask);
    if (key == kReturnChar || key == kEnterChar) return Hit(d, d.defaultItem, out);
    // Command-period cancels just as Escape does. Without a cancel item neither hits anything.
    if (key == kEscapeChar || (key == '.' && (e.modifiers & cmdKey)))
        return Hit(d, d.cancelItem, out);
    // Other command keys aren't typed into the text.
    if (e.modifiers & cmdKey) return false;
    Item* item = ItemOf(&d, d.focus);
    if (!item) return false;
    EditFocus(d, key);
    // Typing counts as a hit on the edit text, so the caller's loop sees each keystroke. If the
    // item is disabled, the text still changes but the run continues.
    return Hit(d, d.focus, out);
}

// Passes one event to the filter, then to the standard handling.
bool Offer(Dialog& d, ModalFilterUPP filter, EventRecord e, DialogItemIndex* out) {
    // The event is this function's own copy. A filter that declines may have altered it, and the
    // standard handling then gets the altered version.
    if (filter) {
        DialogItemIndex item = 0;
        if (filter(AsRef(&d), &e, &item)) {
            *out = item;
            return true;
        }
        // Here the reference to the dialog no longer refers to a live object, so it must not be
        // passed on.
        if (!Live(AsRef(&d))) return false; // the filter disposed of it
    }
    return Standard(d, e, out);
}

void DrawItems(Dialog& d);

void DrawIfPending(Dialog& d) {
    // A hidden window keeps its pending update until it is shown.
    if (!IsWindowVisible(d.window) || !windows::UpdatePending(d.window)) return;
    BeginUpdate(d.window);
    DrawItems(d);
    EndUpdate(d.window);
}

// One modal run: the script's events until an item is hit.
DialogItemIndex Run(Dialog& d, ModalFilterUPP filter) {
    // Kept so that later checks for disposal compare the pointer without reading the dialog.
    DialogRef ref = AsRef(&d);
    DrawIfPending(d);
    DialogRun record;
    record.resourceID = d.resourceID;
    record.alert = d.alert;
    // Taken before the first event, as a filter may change the items or dispose of the dialog.
    record.text = Describe(d);
    DialogItemIndex hit = 0;
    bool done = false;
    DialogStep step;
    // The dialog is checked before a step is taken, so when a filter disposes of it, the remaining
    // steps stay for the next dialog.
    while (!done && Live(ref) && PopStep(&step)) {
        record.scripted = true;
        switch (step.kind) {
        case DialogStep::Kind::Click: {
            const Item* item = ItemOf(&d, step.item);
            if (!item) {
                char why[80];
                std::snprintf(why, sizeof why, ": the script clicks item %d, which it lacks",
                              step.item);
                // A step that doesn't fit the dialog is reported and skipped, and the next one is
                // tried.
                modal::ReportUnscripted(Describe(d) + why);
                break;
            }
            EventRecord e{};
            e.what = mouseDown;
            e.when = TickCount();
            e.where = ItemCentre(d, *item);
            e.modifiers = step.modifiers;
            // The click goes by position like a real one: the filter may take it, and an earlier
            // item overlapping the centre gets the hit instead of the scripted one.
            done = Offer(d, filter, e, &hit);
            break;
        }
        case DialogStep::Kind::Key:
            done = Offer(d, filter, KeyEvent(step.key, step.modifiers), &hit);
            break;
        case DialogStep::Kind::Text: {
            Item* item = ItemOf(&d, step.item);
            if (!item || BaseType(item->type) != editText || !IsLiveHandle(item->handle)) {
                char why[80];
                std::snprintf(why, sizeof why, ": the script types into item %d, no edit text",
                              step.item);
                modal::ReportUnscripted(Describe(d) + why);
                break;
            }
            // Replaces the whole text directly. The filter doesn't see it and it isn't a hit, so a
            // later step has to end the run.
            const std::string text = step.text.substr(0, 255);
            SetHandleSize(item->handle, static_cast<Size>(text.size()));
            if (MemError() == noErr) std::memcpy(*item->handle, text.data(), text.size());
            d.focus = step.item;
            d.selStart = d.selEnd = static_cast<int16_t>(text.size());
            break;
        }
        case DialogStep::Kind::Event:
            done = Offer(d, filter, step.event, &hit);
            break;
        case DialogStep::Kind::Null: {
            EventRecord e{};
            e.what = nullEvent;
            e.when = TickCount();
            // Idle events interest the filter alone; without one the step does nothing.
            if (filter) {
                DialogItemIndex item = 0;
                if (filter(ref, &e, &item)) {
                    hit = item;
                    done = true;
                }
            }
            break;
        }
        }
    }
    // The script ran out before an item was hit. The run is reported and then answered with the
    // Return key, which the filter may still handle.
    if (!done && Live(ref)) {
        modal::ReportUnscripted(record.text);
        if (!Offer(d, filter, KeyEvent(kReturnChar, 0), &hit) && Live(ref)) {
            // If Return hits nothing, an answer is forced so that the run ends: the default item,
            // else the cancel item, else 1. Whether the item is enabled doesn't matter here.
            hit = ItemOf(&d, d.defaultItem)  ? d.defaultItem
                  : ItemOf(&d, d.cancelItem) ? d.cancelItem
                                             : DialogItemIndex{1};
        }
    }
    // The answer is 0 when a filter disposed of the dialog without reporting a hit.
    record.answer = hit;
    // Recorded at the end, so a modal run started from inside a filter is listed before the one
    // around it.
    S().runs.push_back(std::move(record));
    return hit;
}

std::string RectText(const Rect& r) {
    char buf[64];
    // Written as left, top, right, bottom, while the templates store the top first.
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

// Draws by writing one line per item to the window's port log. User items are drawn by their own
// procedure and get no line.
void DrawItems(Dialog& d) {
    DialogRef ref = AsRef(&d);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CGrafPtr port = GetWindowPort(d.window);
    for (size_t i = 0; i < d.items.size() && Live(ref); ++i) {
        // Set again for each item, because a user item's procedure may leave another port current.
        SetPort(port);
        const Item item = d.items[i]; // a user item may change the list
        const auto n = static_cast<DialogItemIndex>(i + 1);
        std::string what;
        switch (BaseType(item.type)) {
        case userItem:
            // For user items the handle field holds the procedure pointer itself, as SetDialogItem
            // stored it.
            if (item.handle) reinterpret_cast<UserItemUPP>(item.handle)(ref, n);
            continue;
        case ctrlItem + btnCtrl:
            what = "button \"" + item.text + "\"";
            break;
        case ctrlItem + chkCtrl:
            what = "checkbox \"" + item.text + "\"";
            break;
        case ctrlItem + radCtrl:
            what = "radio \"" + item.text + "\"";
            break;
        case ctrlItem + resCtrl:
            what = "control " + std::to_string(item.resourceID);
            break;
        case statText:
            what = "text \"" + ItemText(item) + "\"";
            break;
        case editText:
            what = "edit \"" + ItemText(item) + "\"";
            break;
        case iconItem:
            what = "icon " + std::to_string(item.resourceID);
            break;
        case picItem:
            what = "picture " + std::to_string(item.resourceID);
            break;
        default:
            what = "item";
            break;
        }
        kzplat::ports::LogDrawing(port, "DrawDialogItem " + std::to_string(n) + " " + what + " " +
                                            RectText(item.box));
    }
    SetPort(saved);
}

// Builds a visible alert, runs it and takes it down again. A missing or malformed template or item
// list, or a failed build, returns kAlertFailed without using up script steps.
DialogItemIndex RunAlert(int16_t alertID, ModalFilterUPP filter) {
    Handle h = GetResource(kAlertType, alertID);
    if (!h || !*h || GetHandleSize(h) < kAlertFixedSize) return kAlertFailed;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const Rect bounds{LoadS16BE(p), LoadS16BE(p + 2), LoadS16BE(p + 4), LoadS16BE(p + 6)};
    const int16_t itemsID = LoadS16BE(p + 8);
    const uint16_t stages = LoadU16BE(p + 10);
    // Older-style records end after the stages; the position word is read when the record is at
    // least 14 bytes long.
    const uint16_t position =
        GetHandleSize(h) >= kAlertFixedSize + 2 ? LoadU16BE(p + 12) : uint16_t{kWindowNoPosition};
    std::vector<Item> items;
    if (!ReadItems(itemsID, items)) return kAlertFailed;
    Dialog* d = Build(alertID, true, bounds, position, true, std::string(), std::move(items),
                      kFirstWindowOfClass, kAlertWindowClass);
    if (!d) return kAlertFailed;
    // One stage bit picks the default button: stages ending in 0xD choose item 2, those ending in
    // 0x5 item 1.
    d->defaultItem = (stages & 0x8) ? 2 : 1;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const DialogItemIndex hit = Run(*d, filter);
    // The filter may already have disposed of the alert.
    if (Live(AsRef(d))) FreeDialog(d);
    SetPort(saved);
    return hit;
}

} // namespace

void Reset() {
    // The memory and window resets have already taken back the handles and windows.
    for (Dialog* d : S().live) {
        for (Item& item : d->items)
            if (item.ownsHandle && IsLiveHandle(item.handle)) DisposeHandle(item.handle);
        // Unlike FreeDialog, this neither touches the window nor erases from the set, which would
        // upset the loop running over it. The set is emptied in one go afterwards.
        d->~Dialog();
        KzLowFree(d);
    }
    S().live.clear();
    S().script.clear();
    S().runs.clear();
    for (std::string& p : S().params)
        p.clear();
}

} // namespace kzplat::dialogs

namespace kzplat {

// Steps are added behind those still waiting, so several calls build up one script.
void ScriptDialog(const std::vector<DialogStep>& steps) {
    for (const DialogStep& s : steps)
        dialogs::S().script.push_back(s);
}

// Short form for the common script of one click on an item.
void ScriptDialog(DialogItemIndex item) {
    DialogStep step;
    step.kind = DialogStep::Kind::Click;
    step.item = item;
    dialogs::S().script.push_back(step);
}

bool IsLiveDialog(DialogRef dialog) {
    return dialogs::Live(dialog) != nullptr;
}

size_t DialogStepsLeft() {
    return dialogs::S().script.size();
}

// Refers to the live list, which grows with later runs and is emptied by Reset.
const std::vector<DialogRun>& DialogRuns() {
    return dialogs::S().runs;
}

// Output pointers may be null for values that aren't wanted. The item is 0 when no edit text has
// the focus.
bool DialogTextSelection(DialogRef dialog, DialogItemIndex* item, int16_t* start, int16_t* end) {
    dialogs::Dialog* d = dialogs::Live(dialog);
    if (!d) return false;
    if (item) *item = d->focus;
    if (start) *start = d->selStart;
    if (end) *end = d->selEnd;
    return true;
}

DialogItemIndex DialogDefaultItem(DialogRef dialog) {
    dialogs::Dialog* d = dialogs::Live(dialog);
    return d ? d->defaultItem : 0;
}

DialogItemIndex DialogCancelItem(DialogRef dialog) {
    dialogs::Dialog* d = dialogs::Live(dialog);
    return d ? d->cancelItem : 0;
}

} // namespace kzplat

using namespace kzplat::dialogs;

extern "C" {

// The procedure pointer is passed through unchanged, so there is nothing for the matching dispose
// call to free.
UserItemUPP NewUserItemUPP(UserItemProcPtr userRoutine) {
    return userRoutine;
}

void DisposeUserItemUPP(UserItemUPP) {}

ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr userRoutine) {
    return userRoutine;
}

void DisposeModalFilterUPP(ModalFilterUPP) {}

DialogRef GetNewDialog(int16_t dialogID, void* dStorage, WindowRef behind) {
    // Caller-provided storage isn't supported; the dialog always lives in a block of its own.
    if (dStorage) return nullptr;
    Handle h = GetResource(kDialogType, dialogID);
    // One byte more than the fixed part, so that the title's length byte can be read.
    if (!h || !*h || GetHandleSize(h) < kDialogFixedSize + 1) return nullptr;
    const Size size = GetHandleSize(h);
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const Rect bounds{LoadS16BE(p), LoadS16BE(p + 2), LoadS16BE(p + 4), LoadS16BE(p + 6)};
    const bool visible = p[10] != 0;
    const int16_t itemsID = LoadS16BE(p + 18);
    const Size titleLength = p[kDialogFixedSize];
    if (kDialogFixedSize + 1 + titleLength > size) return nullptr;
    std::string title(reinterpret_cast<const char*>(p + kDialogFixedSize + 1),
                      static_cast<size_t>(titleLength));
    Size at = kDialogFixedSize + 1 + titleLength;
    // The position word sits at the next even offset: a title of 4 bytes ends at 25, so the word
    // is at 26. It is optional.
    at += at & 1;
    const uint16_t position = at + 2 <= size ? LoadU16BE(p + at) : uint16_t{kWindowNoPosition};
    std::vector<Item> items;
    if (!ReadItems(itemsID, items)) return nullptr;
    return AsRef(Build(dialogID, false, bounds, position, visible, std::move(title),
                       std::move(items), behind, ClassOfProc(LoadS16BE(p + 8))));
}

void DisposeDialog(DialogRef theDialog) {
    // A null or already disposed reference is ignored, so disposing twice does nothing.
    if (Dialog* d = Live(theDialog)) FreeDialog(d);
}

WindowRef GetDialogWindow(DialogRef dialog) {
    Dialog* d = Live(dialog);
    return d ? d->window : nullptr;
}

CGrafPtr GetDialogPort(DialogRef dialog) {
    Dialog* d = Live(dialog);
    return d ? GetWindowPort(d->window) : nullptr;
}

DialogRef GetDialogFromWindow(WindowRef window) {
    if (!window) return nullptr;
    for (Dialog* d : S().live)
        if (d->window == window) return AsRef(d);
    return nullptr;
}

DialogItemIndex CountDITL(DialogRef theDialog) {
    Dialog* d = Live(theDialog);
    return d ? static_cast<DialogItemIndex>(d->items.size()) : 0;
}

void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType,
                   Handle* item, Rect* box) {
    Item* it = ItemOf(Live(theDialog), itemNo);
    // For a bad dialog or item number the outputs are left as they were, so callers should set
    // them beforehand.
    if (!it) return;
    if (itemType) *itemType = it->type;
    if (item) *item = it->handle;
    if (box) *box = it->box;
}

void SetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType itemType,
                   Handle item, const Rect* box) {
    Dialog* d = Live(theDialog);
    Item* it = ItemOf(d, itemNo);
    if (!it) return;
    // Storing back the handle that GetDialogItem returned keeps the ownership unchanged.
    if (it->handle != item) it->ownsHandle = false; // the caller's handle stays the caller's
    it->type = itemType;
    it->handle = item;
    if (box) it->box = *box;
}

void GetDialogItemText(Handle item, Str255 text) {
    if (!text) return;
    const std::string t = HandleText(item);
    text[0] = static_cast<uint8_t>(t.size());
    std::memcpy(text + 1, t.data(), t.size());
}

// Takes just the text handle, so the dialogs showing it are found by searching the live items for
// that handle.
void SetDialogItemText(Handle item, ConstStr255Param text) {
    if (!item || !text || !kzplat::IsLiveHandle(item)) return;
    SetHandleSize(item, text[0]);
    if (MemError() != noErr) return;
    std::memcpy(*item, text + 1, text[0]);
    for (Dialog* d : S().live)
        for (Item& it : d->items)
            if (it.handle == item) {
                kzplat::windows::Invalidate(d->window);
                // The selection collapses to a caret no further than the new end: a selection
                // ending at 8 becomes a caret at 3 in a text of 3 bytes.
                if (d->focus == &it - d->items.data() + 1)
                    d->selStart = d->selEnd = std::min<int16_t>(d->selEnd, text[0]);
            }
}

void SelectDialogItemText(DialogRef theDialog, DialogItemIndex itemNo, int16_t strtSel,
                          int16_t endSel) {
    Dialog* d = Live(theDialog);
    Item* it = ItemOf(d, itemNo);
    if (!it || BaseType(it->type) != editText) return;
    const int16_t len = static_cast<int16_t>(HandleText(it->handle).size());
    d->focus = itemNo;
    // Out-of-range ends are clamped, so 0 to 32767 selects the whole text; an end before the start
    // leaves a caret at the start.
    d->selStart = std::clamp<int16_t>(strtSel, 0, len);
    d->selEnd = std::clamp<int16_t>(endSel, d->selStart, len);
}

OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem) {
    Dialog* d = Live(theDialog);
    // 0 is accepted and means no default item; other numbers must name an existing item.
    if (!d || (newItem != 0 && !ItemOf(d, newItem))) return paramErr;
    d->defaultItem = newItem;
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem) {
    Dialog* d = Live(theDialog);
    if (!d || (newItem != 0 && !ItemOf(d, newItem))) return paramErr;
    d->cancelItem = newItem;
    return noErr;
}

void DrawDialog(DialogRef theDialog) {
    if (Dialog* d = Live(theDialog)) DrawItems(*d);
}

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3) {
    ConstStr255Param params[4] = {param0, param1, param2, param3};
    for (int i = 0; i < 4; ++i)
        S().params[i] = PString(params[i]);
}

void ModalDialog(ModalFilterUPP filterProc, DialogItemIndex* itemHit) {
    DialogItemIndex hit = 0;
    // Works on the front window. If that isn't a dialog, the call returns at once with item 0 and
    // uses no script step.
    Dialog* d = Live(GetDialogFromWindow(FrontWindow()));
    if (d) hit = Run(*d, filterProc);
    if (itemHit) *itemHit = hit;
}

DialogItemIndex Alert(int16_t alertID, ModalFilterUPP filterProc) {
    return RunAlert(alertID, filterProc);
}

// The alert kinds share one path, and neither the result nor the recorded run tells them apart.
DialogItemIndex StopAlert(int16_t alertID, ModalFilterUPP filterProc) {
    return RunAlert(alertID, filterProc);
}

DialogItemIndex NoteAlert(int16_t alertID, ModalFilterUPP filterProc) {
    return RunAlert(alertID, filterProc);
}

DialogItemIndex CautionAlert(int16_t alertID, ModalFilterUPP filterProc) {
    return RunAlert(alertID, filterProc);
}

} // extern "C"
