// Groups, member lists and the iterators that walk chains of layout objects depth first.
//
// A group's members form a chain of their own (firstMember, each member's next/previous and
// parentGroup = the group); member lists built with AppendMember also keep lastMember. A group
// owns its members. Chunk 'GRUP': bounds, name, look (long), variant, option byte, layer, row
// display mode, hidden, spare byte; followed by a nested FORM 'OBJG' with the members.
//
// Iterators: pre-order; a group (with enterGroups) or an object with sub-objects (with
// enterSubObjects) is followed by its members, then by what came after it. The objects to come
// back to wait on a stack of kIteratorDepth entries; a group met with the stack full is walked
// as a leaf (its members are not visited) and the iterator notes that it went too deep.
#pragma once

#include <string>

#include "forms/definitions/LayoutObject.h"

class GroupObject : public LayoutObject {
public:
    using LayoutObject::LayoutObject;
    // The base copy and no members; Clone adds the members' clones.
    GroupObject(const GroupObject& source);
    ~GroupObject() override;

    int32_t GetDesignKind() const override { return 10; }
    int32_t GetRuntimeType() const override { return 18; }
    bool IsGroup() const override { return true; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    bool GetFillPattern(uint8_t* pattern, int8_t* flag) const override;
    void SetFillPattern(const uint8_t* pattern, int8_t flag) override;
    void SetFramePattern(const uint8_t* pattern, int8_t flag) override;
    void SetPenSize(int16_t width, int16_t height) override;
    void SetFace(int16_t bits, int16_t mask) override;
    void SetFontNumber(int16_t font) override;
    void SetFontSize(int16_t size) override;
    void SetJustification(int16_t value) override;
    void SetStyleSheet(int16_t id) override;
    // None when memory runs out or a member's clone fails; what was made is freed then.
    LayoutObject* Clone() const override;
    void ScaleByPercent(int16_t percent, bool scaleSize) override;
};

LayoutObject* GetFirstMember(const LayoutObject* object);
void SetFirstMember(LayoutObject* object, LayoutObject* member);
void SetLastMember(LayoutObject* object, LayoutObject* member);
// Links member at the end (parentGroup untouched); nothing for none.
void AppendMember(LayoutObject* object, LayoutObject* member);
// Unlinks and deletes a direct member; nothing when it is none or no member.
void RemoveMember(LayoutObject* object, LayoutObject* member);

// The rules of a chain of layout objects and of every member list below it:
//   K1 each object's previous is the object before it; the first has none.
//   K2 each member's parentGroup is the object whose members it is; page objects have none.
//   K3 a member list's lastMember, when set, is its last member.
//   K4 no object is met twice (the chains are no cycles and share no object).
// Answers true, or false with the broken rule and the object's place ("page object 3, member
// 2: K1") in *problem.
bool CheckLayoutChain(const LayoutObject* first, std::string* problem);

constexpr int32_t kIteratorDepth = 63;

class LayoutObjectIterator : public VObject {
public:
    LayoutObjectIterator(LayoutObject* start, bool selectedOnly, bool enterGroups,
                         bool enterSubObjects);
    // Finds what follows current.
    virtual void Advance();
    LayoutObject* FindNext(LayoutObject* object);
    // Moves to the next object: current = following, then Advance.
    void Step();
    // A group could not be entered because the stack was full.
    bool WentTooDeep() const { return tooDeep; }

    LayoutObject* start = nullptr;
    LayoutObject* current = nullptr;
    LayoutObject* following = nullptr;
    bool selectedOnly = false;
    bool enterGroups = false;
    bool enterSubObjects = false;
    LayoutObject* pending[kIteratorDepth] = {};
    int32_t depth = 0;
    bool tooDeep = false;

protected:
    // For subclasses that set their own fields before the first Advance.
    struct Deferred {};
    LayoutObjectIterator(Deferred, LayoutObject* start, bool selectedOnly, bool enterGroups,
                         bool enterSubObjects);
    void Begin();
};

// Ends when the walk reaches stop.
class LayoutGroupIterator : public LayoutObjectIterator {
public:
    LayoutGroupIterator(LayoutObject* start, LayoutObject* stop, bool selectedOnly,
                        bool enterGroups, bool enterSubObjects);
    void Advance() override;

    LayoutObject* stop = nullptr;
};
