// The bodies of the buffer and text kinds; only the sources that instantiate them include this.
#pragma once

#include "toolbox/core/VStringKinds.h"

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::VStrInMemOf(Unit* buffer, int32_t maxLength)
    : Set(UnitBufferMaxLength<kMaxBuffer>(buffer, maxLength)), fBuffer(buffer) {}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
VValue* VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::Clone() const {
    return new Self(fBuffer.GetBuffer(), this->fMaxLength);
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
StringKind VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::GetStringKind() const {
    return kKind;
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
void VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::ClearChars(bool) {
    fBuffer.Clear();
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
int32_t VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::GetLength() const {
    return fBuffer.GetLength(this->fMaxLength);
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
void VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::Terminate() {
    fBuffer.Terminate(this->fMaxLength);
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
void* VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::LockBuffer() {
    return fBuffer.Chars();
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
void VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::UnlockBuffer() {}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
const void* VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::PeekChars() const {
    return fBuffer.Chars();
}

template <class Self, class Set, class Unit, StringKind kKind, int32_t kMaxBuffer>
bool VStrInMemOf<Self, Set, Unit, kKind, kMaxBuffer>::SetLength(int32_t length) {
    return fBuffer.SetLength(length, this->fMaxLength);
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
VTextOf<Self, Set, kKind, kUnit, kEmpty>::VTextOf() : Set(kMaxTextLength) {}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
VTextOf<Self, Set, kKind, kUnit, kEmpty>::VTextOf(const VString& source) : VTextOf() {
    this->FromString(source);
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
VTextOf<Self, Set, kKind, kUnit, kEmpty>::VTextOf(const VTextOf& other)
    : Set(other), fText(other.fText) {
    this->SetNull(false, kCurrentElement);
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
VTextOf<Self, Set, kKind, kUnit, kEmpty>&
VTextOf<Self, Set, kKind, kUnit, kEmpty>::operator=(const VTextOf& other) {
    fText.Assign(other.fText);
    return *this;
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
VValue* VTextOf<Self, Set, kKind, kUnit, kEmpty>::Clone() const {
    auto* copy = new Self(static_cast<const Self&>(*this));
    if (copy && !copy->fText.GetHandle()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
bool VTextOf<Self, Set, kKind, kUnit, kEmpty>::IsText() const {
    return true;
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
StringKind VTextOf<Self, Set, kKind, kUnit, kEmpty>::GetStringKind() const {
    return kKind;
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
void VTextOf<Self, Set, kKind, kUnit, kEmpty>::ClearChars(bool release) {
    fText.Clear(release);
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
int32_t VTextOf<Self, Set, kKind, kUnit, kEmpty>::GetLength() const {
    return fText.GetLength();
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
void VTextOf<Self, Set, kKind, kUnit, kEmpty>::Terminate() {
    fText.Terminate();
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
void* VTextOf<Self, Set, kKind, kUnit, kEmpty>::LockBuffer() {
    return fText.Lock();
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
void VTextOf<Self, Set, kKind, kUnit, kEmpty>::UnlockBuffer() {
    fText.Unlock();
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
const void* VTextOf<Self, Set, kKind, kUnit, kEmpty>::PeekChars() const {
    return fText.Peek();
}

template <class Self, class Set, StringKind kKind, int32_t kUnit, int32_t kEmpty>
bool VTextOf<Self, Set, kKind, kUnit, kEmpty>::SetLength(int32_t length) {
    return length <= this->fMaxLength && fText.SetLength(length);
}
