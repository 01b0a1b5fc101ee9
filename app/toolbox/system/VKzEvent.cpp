#include "toolbox/system/VKzEvent.h"

#include <new>
#include <unordered_set>

#include "toolbox/system/SystemProcessState.h"

namespace {} // namespace

bool KzEventMaskMatches(uint16_t mask, uint16_t kind) {
    if (mask == kKzEveryEventMask) return true;
    if (kind <= 15) return (mask >> kind) & 1;
    return kind == kKzHighLevelEventKind && (mask & kKzHighLevelEventMaskBit);
}

VKzEvent::VKzEvent() : fRecord{} {
    Finish();
}

VKzEvent::VKzEvent(const EventRecord& record) : fRecord{} {
    fRecord.what = record.what;
    fRecord.message = record.message;
    fRecord.when = record.when;
    fRecord.where = record.where;
    fRecord.modifiers = record.modifiers;
    Finish();
}

VKzEvent::VKzEvent(const EventRecord* record) : VKzEvent(record ? *record : EventRecord{}) {}

VKzEvent::VKzEvent(EventRef carbonEvent, const EventRecord* record) : fRecord{} {
    if (carbonEvent) fCarbonEvent = RetainEvent(carbonEvent);
    if (record)
        fRecord = *record;
    else if (!ConvertEventRefToEventRecord(carbonEvent, &fRecord))
        fRecord = EventRecord{};
    Finish();
}

void VKzEvent::Finish() {
    try {
        LiveEvents().insert(this);
    } catch (const std::bad_alloc&) {
        // Unregistered, the event is refused wherever it is handed over as an address.
    }
    fSerialNumber = ++SystemState().lastEventSerial;
    fRefCount = 1;
    fNext = nullptr;
    fHandled = false;
}

VKzEvent::~VKzEvent() {
    LiveEvents().erase(this);
    if (fCarbonEvent) ReleaseEvent(fCarbonEvent);
}

VKzEvent* VKzEvent::FromLiveAddress(const void* address) {
    if (!address || !LiveEvents().count(address)) return nullptr;
    return static_cast<VKzEvent*>(const_cast<void*>(address));
}

int32_t VKzEvent::Retain() {
    return ++fRefCount;
}

int32_t VKzEvent::Release() {
    const int32_t count = fRefCount - 1;
    if (count > 0) {
        fRefCount = count;
        return count;
    }
    // The destructor runs with the count the event had.
    delete this;
    return count;
}

int32_t VKzEvent::Process(int32_t) {
    return 0;
}

int32_t VKzEvent::Dispatch(int32_t param) {
    const int32_t result = Process(param);
    fHandled = true;
    return result;
}

VKzEventQueue::~VKzEventQueue() {
    while (VKzEvent* event = RemoveHead())
        event->Release();
}

void VKzEventQueue::Append(VKzEvent* event) {
    // A linked event, or this queue's tail, appended again would close the chain into a loop.
    if (!event || event->fNext || event == fTail) return;
    if (!fHead) {
        event->Retain();
        fHead = fTail = event;
        return;
    }
    AssignCountedReference(&fTail->fNext, event);
    fTail = event;
}

VKzEvent* VKzEventQueue::RemoveHead() {
    VKzEvent* event = fHead;
    if (!event) return nullptr;
    // The head takes over the reference of the event's own link.
    fHead = event->fNext;
    event->fNext = nullptr;
    if (fTail == event) fTail = nullptr;
    return event;
}

void VKzEventQueue::RemoveAfter(VKzEvent* event, VKzEvent* predecessor) {
    if (!event || !predecessor || predecessor->fNext != event) return;
    // The predecessor's link takes over the reference of the event's own link.
    predecessor->fNext = event->fNext;
    event->fNext = nullptr;
    if (fTail == event) fTail = predecessor;
    event->Release(); // the reference of the dropped link
}

int32_t VKzEventQueue::GetCount() const {
    int32_t count = 0;
    for (const VKzEvent* e = fHead; e; e = e->GetNext())
        ++count;
    return count;
}

VKzEventIterator::VKzEventIterator(VKzEventQueue* queue, uint16_t eventMask)
    : fQueue(queue), fMask(eventMask) {
    PositionFrom(queue ? queue->GetHead() : nullptr);
}

void VKzEventIterator::PositionFrom(VKzEvent* event) {
    fCurrent = event;
    if (fMask == kKzEveryEventMask) return;
    while (fCurrent && !KzEventMaskMatches(fMask, fCurrent->GetEventRecord().what)) {
        fPrevious = fCurrent;
        fCurrent = fCurrent->GetNext();
    }
}

void VKzEventIterator::Next() {
    fRemovedAt = false;
    if (fCurrent) {
        fPrevious = fCurrent;
        PositionFrom(fCurrent->GetNext());
    } else if (fQueue) {
        fPrevious = nullptr;
        PositionFrom(fQueue->GetHead());
    }
    if (!fCurrent) fQueue = nullptr;
}

VKzEvent* VKzEventIterator::Remove() {
    if (!fCurrent || !fQueue || fRemovedAt) return nullptr;
    VKzEvent* event = fCurrent;
    if (fPrevious) {
        event->Retain();
        fQueue->RemoveAfter(event, fPrevious);
        fCurrent = fPrevious;
        fPrevious = nullptr;
        fRemovedAt = true;
        return event;
    }
    if (fQueue->GetHead() != event) return nullptr;
    fCurrent = nullptr;
    return fQueue->RemoveHead();
}
