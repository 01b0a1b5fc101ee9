// Reference-counted event objects, first-in first-out event queues and their masked iterators.
#pragma once

#include "toolbox/core/VObject.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>

// The mask that selects every kind, the high-level one and any other included.
constexpr uint16_t kKzEveryEventMask = 0xFFFF;
// The mask bit of the high-level event kind.
constexpr uint16_t kKzHighLevelEventMaskBit = 0x0400;
constexpr uint16_t kKzHighLevelEventKind = 23;

// True when the event mask selects the kind.
bool KzEventMaskMatches(uint16_t mask, uint16_t kind);

class VKzEvent : public VObject {
public:
    VKzEvent();
    explicit VKzEvent(const EventRecord& record);
    explicit VKzEvent(const EventRecord* record);
    // Holds a retain on the Carbon event; without a record the Carbon event is converted.
    VKzEvent(EventRef carbonEvent, const EventRecord* record);
    ~VKzEvent() override;
    VKzEvent(const VKzEvent&) = delete;
    VKzEvent& operator=(const VKzEvent&) = delete;

    // Both answer the new count; null gives 0. Release deletes the event at 0.
    int32_t Retain();
    int32_t Release();
    static int32_t Retain(VKzEvent* event) { return event ? event->Retain() : 0; }
    static int32_t Release(VKzEvent* event) { return event ? event->Release() : 0; }
    // The event at the address when one lives there (every event object is known from its
    // construction to its destruction), else null: an address that comes from outside is never
    // followed unless it names one.
    static VKzEvent* FromLiveAddress(const void* address);

    // The event's work; subclasses override it.
    virtual int32_t Process(int32_t param);
    // Process, then marks the event handled.
    int32_t Dispatch(int32_t param);

    const EventRecord& GetEventRecord() const { return fRecord; }
    EventRef GetCarbonEvent() const { return fCarbonEvent; }
    VKzEvent* GetNext() const { return fNext; }
    int32_t GetRefCount() const { return fRefCount; }
    bool IsHandled() const { return fHandled; }
    int32_t GetSerialNumber() const { return fSerialNumber; }

private:
    friend class VKzEventQueue;
    void Finish();

    EventRecord fRecord;
    VKzEvent* fNext = nullptr; // counted
    int32_t fRefCount = 1;
    bool fHandled = false;
    int32_t fSerialNumber = 0;
    EventRef fCarbonEvent = nullptr;
};

class VKzEventQueue : public VObject {
public:
    VKzEventQueue() = default;
    ~VKzEventQueue() override;
    VKzEventQueue(const VKzEventQueue&) = delete;
    VKzEventQueue& operator=(const VKzEventQueue&) = delete;

    // The queue takes a reference of its own. An event already linked into a queue is refused.
    void Append(VKzEvent* event);
    // The caller gets the head's reference.
    VKzEvent* RemoveHead();
    // Drops the link's reference: a caller that keeps the event retains it first.
    void RemoveAfter(VKzEvent* event, VKzEvent* predecessor);
    int32_t GetCount() const;

    VKzEvent* GetHead() const { return fHead; }
    VKzEvent* GetTail() const { return fTail; }

private:
    VKzEvent* fHead = nullptr; // counted
    VKzEvent* fTail = nullptr;
};

class VKzEventIterator : public VObject {
public:
    VKzEventIterator(VKzEventQueue* queue, uint16_t eventMask);

    void Next();
    // Takes the current event out of the queue; the caller gets one reference.
    VKzEvent* Remove();
    VKzEvent* GetCurrent() const { return fRemovedAt ? nullptr : fCurrent; }

private:
    void PositionFrom(VKzEvent* event);

    VKzEventQueue* fQueue;
    VKzEvent* fCurrent = nullptr;
    VKzEvent* fPrevious = nullptr;
    uint16_t fMask;
    // After a removal from the middle the iterator rests on the removed event's predecessor,
    // which it has not matched: there is no current event until Next.
    bool fRemovedAt = false;
};
