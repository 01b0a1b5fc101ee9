// Item references: one item of a list that may hold child lists under its items, as a chain of
// positions, one per level.
#pragma once

#include <cstdint>

#include "toolbox/core/VValue.h"

// Move modes of VItemRef::Move.
enum : int32_t {
    kMoveFlatPosition = 0,
    kMovePosition = 1,
    kMoveDeepFlatPosition = 2,
    kMoveDeepPosition = 3,
    kMoveNextRow = 4,
    kMovePreviousRow = 5,
    kMoveNextSibling = 6,
    kMovePreviousSibling = 7,
    kMoveNextAtDepth = 8,
    kMovePreviousAtDepth = 9,
    kMoveFirstChild = 10,
    kMoveLastDescendant = 11,
    kMoveUp = 12,
    kMoveTopFirst = 13,
    kMoveFirstAtDepth = 14,
    kMoveLastAtDepth = 15,
};

class VItemRef : public VObject {
public:
    VItemRef() = default;
    ~VItemRef() override;
    VItemRef(const VItemRef&) = delete;
    VItemRef& operator=(const VItemRef&) = delete;

    // Of the deepest reference of the chain.
    virtual int16_t GetLevel() const;
    virtual bool HasChildList() const;

    virtual VValueMultiple* GetList() const = 0;
    virtual int16_t GetListKind() const = 0;
    // A copy of the whole chain; null when memory runs out.
    virtual VItemRef* Clone() const = 0;
    // By this reference's own position; sub-references are not consulted.
    virtual bool IsLast() const = 0;
    virtual bool IsFirst() const = 0;

    bool IsOutOfRange() const;
    void Init(int32_t position, int32_t mode);
    VItemRef* Move(int32_t position, int32_t mode);

    int32_t GetPosition() const { return fPosition; }
    const VItemRef* GetSubRef() const { return fSubRef; }

protected:
    const VItemRef* Deepest() const;
    int16_t DeepestListKind() const;
    VItemRef* CloneChain() const;
    bool IsLastInList() const;
    bool IsFirstInList() const;

private:
    int32_t Count() const;
    void DropSubRef();
    // The list hung under the item at this position, or null.
    VValueMultiple* ChildListAt(int32_t position) const;
    void MoveFlat(int32_t row);
    void Descend(bool toLast);
    // The moves of Move, by mode.
    void MoveToPosition(int32_t position);
    void MoveToNextRow(int32_t position);
    void MoveToPreviousRow(int32_t position);
    void MoveToNextSibling(int32_t position);
    void MoveToPreviousSibling(int32_t position);
    void MoveAtDepth(int32_t position, int32_t mode);

    int16_t fLevel = 1;
    VItemRef* fSubRef = nullptr; // owned
    int32_t fPosition = 0;
    bool fOutOfRange = false;
};

template <typename T> class VListOf;

template <typename T> class VItemRefOf : public VItemRef {
public:
    explicit VItemRefOf(VListOf<T>* list) : fList(list) {}

    VValueMultiple* GetList() const override { return fList; }
    int16_t GetListKind() const override { return DeepestListKind(); }
    VItemRef* Clone() const override { return CloneChain(); }
    bool IsLast() const override { return IsLastInList(); }
    bool IsFirst() const override { return IsFirstInList(); }

private:
    VListOf<T>* fList;
};
