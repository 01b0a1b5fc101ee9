// Growable last-in-first-out stacks of fixed-size elements, kept in one locked handle.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

// Elements added each time a stack runs out of room.
constexpr int32_t kStackGrowStep = 10;

class VStack : public VObject {
public:
    ~VStack() override;
    VStack(const VStack&) = delete;
    VStack& operator=(const VStack&) = delete;

    bool IsEmpty() const { return fTop == 0; }
    // Forgets the elements; the block stays for later pushes.
    void Clear() { fTop = 0; }

protected:
    explicit VStack(int32_t elementSize) : fElementSize(elementSize) {}

    // 0, or the memory manager's error when the block could not grow (nothing is stored then).
    int32_t PushElement(const void* element);
    // False on an empty stack.
    bool PopElement(void* element);

    Handle fBlock = nullptr;
    char* fData = nullptr;
    int32_t fElementSize;
    int32_t fTop = 0;
    int32_t fCapacity = 0;
};

class VByteStack : public VStack {
public:
    VByteStack() : VStack(1) {}
    int32_t Push(uint8_t value) { return PushElement(&value); }
    uint8_t Pop();
};

class VWordStack : public VStack {
public:
    VWordStack() : VStack(2) {}
    int32_t Push(int16_t value) { return PushElement(&value); }
    int16_t Pop();
};

class VLongStack : public VStack {
public:
    VLongStack() : VStack(4) {}
    int32_t Push(int32_t value) { return PushElement(&value); }
    int32_t Pop();
};

class VRealStack : public VStack {
public:
    VRealStack() : VStack(8) {}
    int32_t Push(double value) { return PushElement(&value); }
    double Pop();
};
