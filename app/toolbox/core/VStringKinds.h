// The buffer and text kinds, written once over the character set: Set is the set's string
// class, Unit its character unit. The bodies that are not trivial are in VStringKindsImpl.h,
// instantiated by the set's own source file.
#pragma once

#include <cstdint>

#include "toolbox/core/VString.h"
#include "toolbox/core/VTextStore.h"

// A caller's buffer: a length unit, the characters, then a 0 unit.
template <class Unit> class VUnitBuffer {
public:
    // A null buffer holds nothing.
    explicit VUnitBuffer(Unit* buffer) : fBuffer(buffer ? buffer : sNoBuffer) {}

    // The length unit, read as at most the maximum.
    int32_t GetLength(int32_t maxLength) const {
        return fBuffer[0] < maxLength ? fBuffer[0] : maxLength;
    }
    void Clear() {
        fBuffer[0] = 0;
        fBuffer[1] = 0;
    }
    void Terminate(int32_t maxLength) { fBuffer[GetLength(maxLength) + 1] = 0; }
    Unit* Chars() const { return fBuffer + 1; }
    Unit* GetBuffer() const { return fBuffer; }
    bool SetLength(int32_t length, int32_t maxLength) {
        if (length < 0 || length > maxLength) return false;
        fBuffer[0] = static_cast<Unit>(length);
        fBuffer[length + 1] = 0;
        return true;
    }

private:
    // Stands in for a null caller buffer; with a maximum of 0 only zeros are ever written to it.
    static inline Unit sNoBuffer[2] = {};

    Unit* fBuffer;
};

// The maximum of a caller's buffer: between 0 and kMax, and 0 without a buffer.
template <int32_t kMax, class Unit>
inline int32_t UnitBufferMaxLength(const Unit* buffer, int32_t maxLength) {
    if (!buffer) return 0;
    return maxLength > kMax ? kMax : maxLength;
}

// A string in a caller's buffer; Clone makes a Self on the same buffer.
template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
class VStrInMemOf : public Set {
public:
    VStrInMemOf(Unit* buffer, int32_t maxLength);

    VValue* Clone() const override;
    StringKind GetStringKind() const override;
    void ClearChars(bool release) override;
    int32_t GetLength() const override;
    void Terminate() override;
    void* LockBuffer() override;
    void UnlockBuffer() override;
    bool SetLength(int32_t length) override;

protected:
    const void* PeekChars() const override;

    VUnitBuffer<Unit> fBuffer;
};

// A string of at most N units in a buffer inside the object.
template <class InMem, class Unit, int32_t kMaxBuffer, int32_t N> class VFixedStrOf : public InMem {
    static_assert(N >= 0 && N <= kMaxBuffer, "a length unit");

public:
    VFixedStrOf() : InMem(fStorage, N) { this->Clear(kCurrentElement); }
    VFixedStrOf(const VFixedStrOf& other) : VFixedStrOf() { this->FromString(other); }
    VFixedStrOf& operator=(const VFixedStrOf& other) {
        this->FromString(other);
        return *this;
    }

    VValue* Clone() const override {
        auto* copy = new VFixedStrOf;
        if (copy) copy->FromString(*this);
        return copy;
    }

private:
    Unit fStorage[N + 2] = {};
};

// A string of any length in a handle; Clone makes a Self.
template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
class VTextOf : public Set {
public:
    VTextOf();
    explicit VTextOf(const VString& source);
    VTextOf(const VTextOf& other);
    // Takes a duplicate of the other's characters; the null flag and the manager stay. When
    // the duplicate cannot be made the text is as it was.
    VTextOf& operator=(const VTextOf& other);

    VValue* Clone() const override;
    bool IsText() const override;
    StringKind GetStringKind() const override;
    void ClearChars(bool release) override;
    int32_t GetLength() const override;
    void Terminate() override;
    void* LockBuffer() override;
    void UnlockBuffer() override;
    bool SetLength(int32_t length) override;

protected:
    const void* PeekChars() const override;

    // Bytes of the handle of an empty text.
    static constexpr int32_t kEmptyHandleSize = kEmpty;
    VTextStore<kUnit, kEmptyHandleSize> fText;
};
