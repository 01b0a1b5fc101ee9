// The drags live in this process only. A drag reference is the drag's serial number, so a
// forged or disposed reference is recognised without being dereferenced. Handlers may dispose
// the drag or install and remove handlers while they run: every step looks the drag up again
// and walks a copy of the handler lists.
#include <kzmac/Drag.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "../os/posix/SystemClock.h"
#include "ScrapState.h"
#include "SystemState.h"

namespace {

// The hilite ring's width, and how far the mouse goes before WaitMouseMoved answers true.
constexpr int16_t kHiliteWidth = 3;
constexpr int kMoveThreshold = 3;

// One kind of data offered by an item. The bytes are a copy owned by the drag, so the caller's
// buffer may go once AddDragItemFlavor returns. An empty vector is a legal flavour of size 0.
struct Flavor {
    FlavorType type;
    FlavorFlags flags;
    std::vector<uint8_t> data;
};

// A dragged item under the caller's own reference number. It comes into being with its first
// flavour, and the order of creation is the order GetDragItemReferenceNumber counts in.
struct Item {
    DragItemRef ref;
    Rect bounds{};
    std::vector<Flavor> flavors;
};

// All that is kept for one drag reference. The mouse, modifiers and attributes are rewritten at
// each tracking step, so a handler that asks for them sees the step it is being called for.
struct Drag {
    std::vector<Item> items;
    DragActions action = kDragActionAll;
    DragInputUPP input = nullptr;
    void* inputRefCon = nullptr;
    Point mouse{0, 0};
    // The last step's modifiers; the two below come from the event that began the tracking and
    // from the mouse-up.
    int16_t modifiers = 0;
    int16_t downModifiers = 0;
    int16_t upModifiers = 0;
    DragAttributes attributes = 0;
    // Set while TrackDrag runs, so that a handler can't start tracking the same drag again from
    // inside.
    bool tracking = false;
    // Owned by the drag. It is set together with hilitePort, and ForgetHilite clears both.
    RgnHandle hiliteRing = nullptr; // shown while not null
    GrafPtr hilitePort = nullptr;
};

// A registered procedure. The pair of proc and window identifies it; refCon is only handed back to
// the procedure.
template <typename Proc> struct Handler {
    Proc proc;
    WindowRef window; // null: every window
    void* refCon;
};
using TrackingHandler = Handler<DragTrackingHandlerUPP>;
using ReceiveHandler = Handler<DragReceiveHandlerUPP>;

struct DragState {
    // Starts at 1, so a null reference matches no drag. It only goes up until Reset, so a disposed
    // drag's number isn't given to a later one in between.
    uintptr_t nextSerial = 1;
    // Each Drag has its own allocation and keeps its address while other drags come and go. A
    // pointer from Find holds until that drag is disposed or Reset runs.
    std::map<uintptr_t, std::unique_ptr<Drag>> drags;
    std::vector<TrackingHandler> tracking;
    std::vector<ReceiveHandler> receive;
};

DragState& State() {
    static DragState state;
    return state;
}

// Null for a reference that names no live drag. The number is only compared as a map key. Call
// this again after running any caller's procedure, because the old pointer may then dangle.
Drag* Find(DragRef ref) {
    auto& drags = State().drags;
    const auto it = drags.find(reinterpret_cast<uintptr_t>(ref));
    return it == drags.end() ? nullptr : it->second.get();
}

// Answers a pointer into the items vector, which goes stale when an item is added. References are
// unique, since AddDragItemFlavor adds an item only when this finds none.
Item* FindItem(Drag& drag, DragItemRef ref) {
    for (Item& item : drag.items)
        if (item.ref == ref) return &item;
    return nullptr;
}

const Flavor* FindFlavor(const Item& item, FlavorType type) {
    for (const Flavor& f : item.flavors)
        if (f.type == type) return &f;
    return nullptr;
}

// Looks the item and the flavour up; the error names the first that is missing.
OSErr Lookup(DragRef ref, DragItemRef itemRef, FlavorType type, const Flavor** out) {
    Drag* drag = Find(ref);
    if (!drag) return badDragRefErr;
    const Item* item = FindItem(*drag, itemRef);
    if (!item) return badDragItemErr;
    *out = FindFlavor(*item, type);
    return *out ? OSErr(noErr) : OSErr(badDragFlavorErr);
}

// A null window is served by nobody, not even by handlers installed for every window; that is why
// nothing is sent while the mouse is over the desktop.
template <typename H> bool Serves(const H& h, WindowRef window) {
    return window && (!h.window || h.window == window);
}

// refCon is left out on purpose of identity: installing the same proc and window with another
// refCon is a duplicate, and removal needs no refCon. One proc may still be installed both for
// every window and for a particular one, and then it is called for each entry.
template <typename H> bool Same(const H& a, const H& b) {
    return a.proc == b.proc && a.window == b.window;
}

template <typename H> OSErr Install(std::vector<H>& list, const H& handler) {
    if (!handler.proc) return paramErr;
    for (const H& h : list)
        if (Same(h, handler)) return duplicateHandlerErr;
    // The callers are C entry points, so a failed allocation becomes an error code here instead of
    // an exception leaving through them.
    try {
        list.push_back(handler);
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

template <typename H> OSErr Remove(std::vector<H>& list, const H& handler) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const H& h) { return Same(h, handler); });
    if (it == list.end()) return handlerNotFoundErr;
    list.erase(it);
    return noErr;
}

// The window whose structure holds the global point; null over the desktop or the menu bar.
WindowRef WindowAt(Point where) {
    WindowRef window = nullptr;
    FindWindow(where, &window);
    return window;
}

// Brings the clock to the tick: the virtual clock jumps, the real one is waited for.
void WaitUntil(uint32_t tick) {
    kzplat::events::AdvanceTo(tick);
    // The signed difference survives the wrap of the tick counter: with tick 5 and the count at
    // 0xFFFFFFFB, it is 10 ticks ahead, not far in the past.
    const int32_t ahead = static_cast<int32_t>(tick - TickCount());
    // A tick is a sixtieth of a second: 30 ticks ahead sleep 500000000 ns. Multiplying first in 64
    // bits loses no precision and can't overflow for a positive 32-bit count.
    if (ahead > 0) kzplat::os::SleepNanoseconds(uint64_t(ahead) * 1000000000ull / 60);
}

// One drag being tracked: which window the mouse is over and which tracking handlers have
// had their enter-handler message.
class Tracker {
public:
    Tracker(DragRef ref, WindowRef sender) : fRef(ref), fSender(sender) {}

    // The mouse has come to a point; false when the drag went away meanwhile.
    bool Step(Point where, int16_t modifiers, OSErr* inputError) {
        Drag* drag = Find(fRef);
        if (!drag) return false;
        if (drag->input) {
            // The input procedure may replace the point and the modifiers; everything after this
            // works with what it leaves in them.
            const OSErr err = drag->input(&where, &modifiers, drag->inputRefCon, fRef);
            if (err != noErr) {
                *inputError = err;
                // True here means only that no drag was found missing, so callers must look at
                // inputError as well. A failed step sends no message and leaves the recorded mouse
                // alone.
                return true;
            }
            // The procedure may have disposed of the drag.
            if (!(drag = Find(fRef))) return false;
        }
        // Stored before any message goes out, so GetDragMouse and GetDragModifiers answer for this
        // step when a handler calls them.
        drag->mouse = where;
        drag->modifiers = modifiers;
        const WindowRef window = WindowAt(where);
        // Being inside the sender window comes and goes with the mouse, but having left it stays
        // set for the rest of the tracking. With no sender window, the first step already counts
        // as having left.
        if (window == fSender && fSender)
            drag->attributes |= kDragInsideSenderWindow;
        else
            drag->attributes =
                (drag->attributes & ~kDragInsideSenderWindow) | kDragHasLeftSenderWindow;
        // The second test covers the first step, where fWindow is still null. Over the desktop it
        // is true at every step, which is harmless: MoveToWindow then has nobody to tell.
        if (window != fWindow || !fInWindow) {
            if (!MoveToWindow(window)) return false;
        }
        // Entering a window therefore sends the enter-window message and, in the same step, the
        // in-window message.
        return !fInWindow || Send(kDragTrackingInWindow);
    }

    // Leaves the window and every handler: messages 4 and 5.
    bool Finish() { return MoveToWindow(nullptr); }

    // The window under the mouse at the last step, or null outside any. Finish clears it, so it
    // must be read before.
    WindowRef Window() const { return fInWindow ? fWindow : nullptr; }

private:
    // Moves the tracking from one window to another, null meaning none. The order of messages is:
    // leave window, leave handler, enter handler, enter window. False as soon as a handler has
    // disposed of the drag; no further message may be sent for it.
    bool MoveToWindow(WindowRef window) {
        // Must come before fWindow changes, because Send both picks the handlers by fWindow and
        // passes it to them.
        if (fInWindow && !Send(kDragTrackingLeaveWindow)) return false;
        fInWindow = false;
        fWindow = window;
        // Handlers that do not serve the new window leave; those that do and have not entered
        // enter, in installation order.
        const std::vector<TrackingHandler> leaving = fActive;
        for (const TrackingHandler& h : leaving) {
            if (Serves(h, window)) continue;
            // The entry is sure to be found: the copy was taken from fActive, identities in it are
            // unique, and handlers can't reach this list. It is taken out before the call, so a
            // handler is told only once that it leaves.
            fActive.erase(std::find_if(fActive.begin(), fActive.end(),
                                       [&](const TrackingHandler& a) { return Same(a, h); }));
            if (!Call(h, kDragTrackingLeaveHandler)) return false;
        }
        // The installed list is read only here, so a handler installed during the drag joins in
        // when the mouse next enters another window.
        const std::vector<TrackingHandler> all = State().tracking;
        for (const TrackingHandler& h : all) {
            if (!Serves(h, window)) continue;
            // A handler for every window stays entered when the mouse goes straight from one
            // window to the next: it gets leave-window and enter-window, but no second
            // enter-handler message.
            if (std::any_of(fActive.begin(), fActive.end(),
                            [&](const TrackingHandler& a) { return Same(a, h); }))
                continue;
            fActive.push_back(h);
            if (!Call(h, kDragTrackingEnterHandler)) return false;
        }
        if (!window) return true;
        fInWindow = true;
        return Send(kDragTrackingEnterWindow);
    }

    // The message to every entered handler that serves the window.
    bool Send(DragTrackingMessage message) {
        const std::vector<TrackingHandler> active = fActive;
        for (const TrackingHandler& h : active)
            if (Serves(h, fWindow) && !Call(h, message)) return false;
        return true;
    }

    // The reference is looked up afterwards because the procedure may dispose of the drag; false
    // makes each caller up the chain stop.
    bool Call(const TrackingHandler& h, DragTrackingMessage message) {
        h.proc(message, fWindow, h.refCon, fRef);
        return Find(fRef) != nullptr;
    }

    DragRef fRef;
    WindowRef fSender;
    WindowRef fWindow = nullptr;
    bool fInWindow = false;
    // Handlers that have had enter-handler and not yet leave-handler, in the order they entered.
    std::vector<TrackingHandler> fActive;
};

// Follows the mouse script to the mouse-up; answers the error that ends the drag early
// (badDragRefErr when a handler disposed it, an input procedure's error), else noErr with the
// drop point and modifiers.
OSErr FollowMouse(Tracker& tracker, const EventRecord& start, Point* drop, int16_t* dropMods) {
    OSErr inputError = noErr;
    // The starting point is a step of its own, so the window under the mouse-down gets its enter
    // messages before the mouse has moved.
    if (!tracker.Step(start.where, static_cast<int16_t>(start.modifiers), &inputError))
        return badDragRefErr;
    if (inputError != noErr) return inputError;
    namespace ev = kzplat::events;
    for (;;) {
        EventRecord e;
        if (ev::TakeMouseStep(&e)) {
            if (e.what == mouseUp) {
                *drop = e.where;
                *dropMods = static_cast<int16_t>(e.modifiers);
                break;
            }
            // Only osEvt steps move the drag along.
            if (e.what != osEvt) continue; // a second mouse-down changes nothing
            if (!tracker.Step(e.where, static_cast<int16_t>(e.modifiers), &inputError))
                return badDragRefErr;
            if (inputError != noErr) return inputError;
            continue;
        }
        uint32_t when = 0;
        // With nothing left to wait for, the loop would spin for ever; the present mouse position
        // serves as the drop point instead.
        if (!ev::NextPostedTime(&when)) { // the script is over: the button is up where it is
            *drop = ev::MouseLocation();
            *dropMods = static_cast<int16_t>(ev::KeyModifiers() | btnState);
            break;
        }
        // No step is due yet but one is posted for later, so let the clock reach it and ask again.
        WaitUntil(when);
    }
    // The mouse-up's point is the last step.
    if (!tracker.Step(*drop, *dropMods, &inputError)) return badDragRefErr;
    // An input error in the last step comes back here too, and TrackDrag then offers the drop to
    // no receive handler.
    return inputError;
}

// Offers the drop to the receive handlers that serve the window, in installation order, until one
// accepts. If the first answers dragNotAcceptedErr and the second noErr, the answer is noErr and a
// third isn't asked. If all refuse, the last refusal is the answer.
OSErr Receive(DragRef ref, WindowRef window) {
    if (!window) return dragNotAcceptedErr;
    OSErr answer = dragNotAcceptedErr;
    const std::vector<ReceiveHandler> all = State().receive;
    for (const ReceiveHandler& h : all) {
        if (!Serves(h, window)) continue;
        answer = h.proc(window, h.refCon, ref);
        // A handler that disposed of the drag ends the round, since the reference means nothing to
        // the next one.
        if (answer == noErr || !Find(ref)) break;
    }
    return answer;
}

// Frees the ring without drawing. To take it off the screen as well, it has to be inverted first,
// as HideDragHilite does.
void ForgetHilite(Drag& drag) {
    if (drag.hiliteRing) DisposeRgn(drag.hiliteRing);
    drag.hiliteRing = nullptr;
    drag.hilitePort = nullptr;
}

} // namespace

namespace kzplat::drag {

// The memory manager's reset frees the regions; only the records go.
void Reset() {
    // This drops the drags and both handler lists and starts the serial numbers at 1 again.
    State() = DragState{};
}

} // namespace kzplat::drag

extern "C" {

OSErr NewDrag(DragRef* theDrag) {
    if (!theDrag) return paramErr;
    *theDrag = nullptr;
    auto& state = State();
    try {
        const uintptr_t serial = state.nextSerial;
        state.drags.emplace(serial, std::make_unique<Drag>());
        // Counted up only after the drag is in the map; a failed allocation uses up no number and
        // leaves the caller's reference null.
        ++state.nextSerial;
        *theDrag = reinterpret_cast<DragRef>(serial);
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

OSErr DisposeDrag(DragRef theDrag) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    ForgetHilite(*drag);
    State().drags.erase(reinterpret_cast<uintptr_t>(theDrag));
    return noErr;
}

OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                        const void* dataPtr, Size dataSize, FlavorFlags theFlags) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    // A null pointer is fine with size 0, which promises a flavour without supplying bytes.
    if (theType == 0 || dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    Item* item = FindItem(*drag, theItemRef);
    if (item && FindFlavor(*item, theType)) return duplicateFlavorErr;
    try {
        const auto* bytes = static_cast<const uint8_t*>(dataPtr);
        Flavor flavor{theType, theFlags, {}};
        // The bytes are copied before the item list is touched, so running out of memory here adds
        // no empty item.
        if (dataSize > 0) flavor.data.assign(bytes, bytes + dataSize);
        if (!item) {
            drag->items.push_back(Item{theItemRef, {}, {}});
            // push_back may move the items, so the pointer is taken from the vector afterwards.
            item = &drag->items.back();
        }
        item->flavors.push_back(std::move(flavor));
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

OSErr SetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, const Rect* itemBounds) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!itemBounds) return paramErr;
    // Bounds can be set only once the item exists, that is, after its first flavour was added.
    Item* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    item->bounds = *itemBounds;
    return noErr;
}

OSErr GetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, Rect* itemBounds) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!itemBounds) return paramErr;
    const Item* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    *itemBounds = item->bounds;
    return noErr;
}

OSErr SetDragInputProc(DragRef theDrag, DragInputUPP inputProc, void* dragInputRefCon) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    drag->input = inputProc;
    drag->inputRefCon = dragInputRefCon;
    return noErr;
}

OSErr CountDragItems(DragRef theDrag, uint16_t* numItems) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!numItems) return paramErr;
    *numItems = static_cast<uint16_t>(drag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef theDrag, uint16_t index, DragItemRef* theItemRef) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!theItemRef) return paramErr;
    // Indexes count from 1: index 1 is items[0], and 0 or anything past the count is refused.
    if (index < 1 || index > drag->items.size()) return badDragItemErr;
    *theItemRef = drag->items[index - 1].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, uint16_t* numFlavors) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!numFlavors) return paramErr;
    const Item* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    *numFlavors = static_cast<uint16_t>(item->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, uint16_t index, FlavorType* theType) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!theType) return paramErr;
    const Item* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    // Counts from 1 as well, in the order the flavours were added.
    if (index < 1 || index > item->flavors.size()) return badDragFlavorErr;
    *theType = item->flavors[index - 1].type;
    return noErr;
}

OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                     FlavorFlags* theFlags) {
    // In the functions that go through Lookup, the pointer check comes first: a null result
    // pointer gives paramErr even when the drag reference is bad too.
    if (!theFlags) return paramErr;
    const Flavor* f = nullptr;
    if (const OSErr err = Lookup(theDrag, theItemRef, theType, &f); err != noErr) return err;
    *theFlags = f->flags;
    return noErr;
}

OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                        Size* dataSize) {
    if (!dataSize) return paramErr;
    const Flavor* f = nullptr;
    if (const OSErr err = Lookup(theDrag, theItemRef, theType, &f); err != noErr) return err;
    *dataSize = static_cast<Size>(f->data.size());
    return noErr;
}

OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr,
                    Size* dataSize, uint32_t dataOffset) {
    // dataSize works both ways: the room in the buffer going in, the bytes copied coming out.
    if (!dataSize || *dataSize < 0 || (*dataSize > 0 && !dataPtr)) return paramErr;
    const Flavor* f = nullptr;
    if (const OSErr err = Lookup(theDrag, theItemRef, theType, &f); err != noErr) return err;
    // An offset equal to the size is allowed and yields 0 bytes. Anything larger has to stop here,
    // or the unsigned subtraction below would wrap to a huge count.
    if (dataOffset > f->data.size()) return cantGetFlavorErr;
    // With 10 bytes stored, offset 6 and room for 8, 4 bytes are copied and dataSize comes back as
    // 4.
    const size_t count =
        std::min<size_t>(static_cast<size_t>(*dataSize), f->data.size() - dataOffset);
    if (count > 0) std::memcpy(dataPtr, f->data.data() + dataOffset, count);
    *dataSize = static_cast<Size>(count);
    return noErr;
}

// Both results are optional and receive the same point, the one recorded by the last step.
OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (mouse) *mouse = drag->mouse;
    if (globalPinnedMouse) *globalPinnedMouse = drag->mouse;
    return noErr;
}

// Each result is optional. The mouse-up modifiers read 0 until the mouse has been followed to its
// end.
OSErr GetDragModifiers(DragRef theDrag, int16_t* modifiers, int16_t* mouseDownModifiers,
                       int16_t* mouseUpModifiers) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (modifiers) *modifiers = drag->modifiers;
    if (mouseDownModifiers) *mouseDownModifiers = drag->downModifiers;
    if (mouseUpModifiers) *mouseUpModifiers = drag->upModifiers;
    return noErr;
}

OSErr GetDragAttributes(DragRef theDrag, DragAttributes* flags) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!flags) return paramErr;
    *flags = drag->attributes;
    return noErr;
}

OSErr GetDropLocation(DragRef theDrag, AEDesc* dropLocation) {
    if (!Find(theDrag)) return badDragRefErr;
    if (!dropLocation) return paramErr;
    // A null descriptor holds no handle, so the caller gets a well-formed result that says no
    // location is known.
    dropLocation->descriptorType = typeNull;
    dropLocation->dataHandle = nullptr;
    return noErr;
}

OSErr SetDragDropAction(DragRef theDrag, DragActions inAction) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    drag->action = inAction;
    return noErr;
}

OSErr GetDragDropAction(DragRef theDrag, DragActions* outAction) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!outAction) return paramErr;
    *outAction = drag->action;
    return noErr;
}

OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!theEvent || drag->tracking) return paramErr;
    drag->tracking = true;
    drag->downModifiers = static_cast<int16_t>(theEvent->modifiers);
    drag->upModifiers = 0;
    // Assigned rather than added to, so tracking the same drag again doesn't inherit the
    // left-sender flag from the time before.
    drag->attributes = kDragInsideSenderApplication;
    // The window under the mouse-down counts as the sender; it may be null.
    Tracker tracker(theDrag, WindowAt(theEvent->where));
    Point drop{0, 0};
    int16_t dropModifiers = 0;
    const OSErr followed = FollowMouse(tracker, *theEvent, &drop, &dropModifiers);
    if (!(drag = Find(theDrag))) return badDragRefErr; // a handler disposed of it
    drag->upModifiers = dropModifiers;
    // Read before Finish, which moves the tracker out of the window and would leave nothing to
    // drop on.
    const WindowRef dropWindow = tracker.Window();
    // Runs after an input error too, so that entered handlers get their leave messages and can
    // clean up.
    if (!tracker.Finish()) return badDragRefErr;
    OSErr answer = followed;
    if (answer == noErr) answer = Receive(theDrag, dropWindow);
    // The receive handler may have disposed of the drag; its answer still stands.
    if ((drag = Find(theDrag))) drag->tracking = false;
    return answer;
}

OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow,
                             void* handlerRefCon) {
    return Install(State().tracking, TrackingHandler{trackingHandler, theWindow, handlerRefCon});
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow,
                            void* handlerRefCon) {
    return Install(State().receive, ReceiveHandler{receiveHandler, theWindow, handlerRefCon});
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow) {
    return Remove(State().tracking, TrackingHandler{trackingHandler, theWindow, nullptr});
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow) {
    return Remove(State().receive, ReceiveHandler{receiveHandler, theWindow, nullptr});
}

OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    if (!hiliteFrame) return paramErr;
    // Takes an earlier ring off the screen and frees it, so a drag shows one ring at most. The
    // drag itself stays, so the pointer above is still good.
    HideDragHilite(theDrag);
    GrafPtr port = nullptr;
    // The ring is drawn in the current port, and the port is remembered because another may be
    // current when the ring is hidden.
    GetPort(&port);
    if (!port) return paramErr;
    RgnHandle ring = NewRgn();
    RgnHandle edge = NewRgn();
    if (!ring || !edge) {
        if (ring) DisposeRgn(ring);
        if (edge) DisposeRgn(edge);
        return memFullErr;
    }
    CopyRgn(hiliteFrame, edge);
    if (inside) {
        // A positive inset shrinks the copy: a frame from 0 to 100 becomes 3 to 97, and the
        // difference is a ring 3 wide just inside the edge.
        InsetRgn(edge, kHiliteWidth, kHiliteWidth);
        DiffRgn(hiliteFrame, edge, ring);
    } else {
        // A negative inset grows it instead, from -3 to 103, and the ring lies just outside the
        // frame.
        InsetRgn(edge, -kHiliteWidth, -kHiliteWidth);
        DiffRgn(edge, hiliteFrame, ring);
    }
    DisposeRgn(edge);
    // Inverting the same region a second time restores the pixels, so nothing under the ring has
    // to be saved.
    InvertRgn(ring);
    // From here on the drag owns the ring; ForgetHilite disposes of it.
    drag->hiliteRing = ring;
    drag->hilitePort = port;
    return noErr;
}

OSErr HideDragHilite(DragRef theDrag) {
    Drag* drag = Find(theDrag);
    if (!drag) return badDragRefErr;
    // No ring shown is not an error, which lets ShowDragHilite call this every time.
    if (!drag->hiliteRing) return noErr;
    // The port may have been closed since the ring was drawn. Then nothing is drawn, but the ring
    // is still freed.
    if (IsValidPort(reinterpret_cast<CGrafPtr>(drag->hilitePort))) {
        // The caller's port is put back after drawing in the ring's own.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(drag->hilitePort);
        InvertRgn(drag->hiliteRing);
        SetPort(saved);
    }
    ForgetHilite(*drag);
    return noErr;
}

Boolean WaitMouseMoved(Point initialGlobalMouse) {
    namespace ev = kzplat::events;
    for (;;) {
        const Point now = ev::MouseLocation();
        // The distance must be greater than 3 on either axis: starting at h 10, 13 is not a move
        // yet and 14 is. This comes before the button test, so a mouse that has already gone far
        // enough counts as moved even if the button is up.
        if (std::abs(now.h - initialGlobalMouse.h) > kMoveThreshold ||
            std::abs(now.v - initialGlobalMouse.v) > kMoveThreshold)
            return true;
        if (!Button()) return false;
        uint32_t when = 0;
        if (!ev::NextPostedTime(&when)) return false; // the end of the script lets go
        WaitUntil(when);
    }
}

} // extern "C"
