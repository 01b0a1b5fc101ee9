/*
 * Implements a group as a layout object that owns a doubly linked chain of members, together with
 * the chain functions and iterators used on such lists. Reading fills in only the group's own
 * fields, while writing also puts the members into a nested FORM that follows the group's chunk.
 * Setters, scaling, cloning and deletion run down the chain, so its links must be right before any
 * of them is called. The chain check tests those links and reports the first broken rule with its
 * place. The iterators flatten nested chains into one walk and keep the next object looked up in
 * advance.
 */
#include "forms/definitions/GroupObjects.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dbfiles/PseudoResources.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStreamState.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

// No member is cloned here. Clone appends them afterwards, which needs both member links of the
// new group to be null at that point.
GroupObject::GroupObject(const GroupObject& source) : LayoutObject(source) {}

GroupObject::~GroupObject() {
    LayoutObject* member = firstMember;
    while (member) {
        // The link is fetched first because the member's memory is gone after the delete.
        LayoutObject* following = member->next;
        delete member;
        member = following;
    }
    firstMember = lastMember = nullptr;
}

// A chunk may end after the rectangle, after the name, or before any of the last five bytes, and
// the fields not reached keep their values. With two bytes left after the theme variant,
// optionByte and layer are read and the other three stay as they were.
int32_t GroupObject::ReadChunk(FormReadState*, IffContext* reader) {
    int32_t err = ReadRect(reader, &bounds);
    if (err != kIffOk || ChunkBytesLeft(reader) == 0) return err;
    err = ReadPString(reader, name, 31);
    if (err != kIffOk || ChunkBytesLeft(reader) == 0) return err;
    err = ReadLook(reader);
    if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    for (uint8_t* field : {&optionByte, &layer, &rowDisplayMode, &hidden, &spareByte})
        if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, field);
    return err;
}

namespace {

// A member's method as a 'CCKz' chunk, its resource locked and kept from purging meanwhile.
int32_t WriteMemberMethod(LayoutObject* member, FormWriter* writer) {
    if (!writer->embedMethods || !member->IsEditable()) return kIffOk;
    auto* editable = static_cast<EditableObject*>(member);
    if (editable->methodId == 0) return kIffOk;
    Handle method = PseudoGetResource(kMethodResourceType, editable->methodId, false);
    // A method id whose resource cannot be loaded fails the whole write, so the stream never
    // silently lacks a method. When no error code was recorded, resNotFound stands in, since 0
    // would read as success.
    if (!method) {
        return gPseudoLastError != 0 ? gPseudoLastError : int32_t(resNotFound);
    }
    HLock(method);
    HNoPurge(method);
    const int32_t err =
        IffWriteChunk(writer->context, kChunkMethod, int32_t(GetHandleSize(method)), *method);
    HUnlock(method);
    HPurge(method);
    return err;
}

} // namespace

int32_t GroupObject::WriteChunk(FormWriter* writer) {
    IffContext* c = writer->context;
    int32_t err = IffPushChunk(c, kChunkGroup, kIffUnknownSize);
    if (err == kIffOk) err = WriteRect(c, bounds);
    if (err == kIffOk) err = WriteNameLookVariant(c);
    const uint8_t tail[5] = {optionByte, layer, rowDisplayMode, hidden, spareByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 5);
    // The group's own chunk has to be closed before the FORM opens, because the FORM follows it as
    // a sibling and is not part of its data.
    if (err == kIffOk) err = IffPopChunk(c);
    if (err != kIffOk) return err;
    IffContext members;
    err = IffStartGroup(c, kIffForm, kIffUnknownSize, kChunkObjectGroup, &members);
    if (err != kIffOk) return err;
    // Members write through writer->context, so it points at the nested group during the loop. It
    // is put back on failure as well, because members is a local that dies with this call. A
    // nested group does the same one level down.
    writer->context = &members;
    for (LayoutObject* m = firstMember; m && err == kIffOk; m = m->next) {
        err = m->WriteChunk(writer);
        if (err == kIffOk) err = WriteThemesChunk(m->themes, writer);
        if (err == kIffOk) err = WriteMemberMethod(m, writer);
    }
    writer->context = c;
    if (err == kIffOk) err = IffCloseGroupWriter(&members);
    return err;
}

// Members without a pattern are passed over. If two members answer with the same flag but
// different patterns, the result is true with flag -1, and pattern still holds the first one's 8
// bytes. An empty group answers false and leaves both outputs untouched.
bool GroupObject::GetFillPattern(uint8_t* pattern, int8_t* flag) const {
    bool have = false;
    for (LayoutObject* m = firstMember; m; m = m->next) {
        uint8_t p[8];
        int8_t f = 0;
        if (!m->GetFillPattern(p, &f)) continue;
        if (f < 0) {
            *flag = f;
            return have;
        }
        if (!have) {
            std::memcpy(pattern, p, 8);
            *flag = f;
            have = true;
        } else if (f != *flag || std::memcmp(p, pattern, 8) != 0) {
            *flag = -1;
            return true;
        }
    }
    return have;
}

namespace {

// A group's setters pass the setting to each of its members.
template <typename... Args>
void SetEachMember(LayoutObject* first, void (LayoutObject::*set)(Args...),
                   std::type_identity_t<Args>... args) {
    // The parameter types are deduced from the setter alone, and the arguments are then converted
    // to them. Without type_identity_t an argument of a slightly different type would make the
    // deduction fail.
    for (LayoutObject* m = first; m; m = m->next)
        (m->*set)(args...);
}

} // namespace

void GroupObject::SetFillPattern(const uint8_t* pattern, int8_t flag) {
    SetEachMember(firstMember, &LayoutObject::SetFillPattern, pattern, flag);
}
void GroupObject::SetFramePattern(const uint8_t* pattern, int8_t flag) {
    SetEachMember(firstMember, &LayoutObject::SetFramePattern, pattern, flag);
}
void GroupObject::SetPenSize(int16_t width, int16_t height) {
    SetEachMember(firstMember, &LayoutObject::SetPenSize, width, height);
}
void GroupObject::SetFace(int16_t bits, int16_t mask) {
    SetEachMember(firstMember, &LayoutObject::SetFace, bits, mask);
}
void GroupObject::SetFontNumber(int16_t font) {
    SetEachMember(firstMember, &LayoutObject::SetFontNumber, font);
}
void GroupObject::SetFontSize(int16_t size) {
    SetEachMember(firstMember, &LayoutObject::SetFontSize, size);
}
void GroupObject::SetJustification(int16_t value) {
    SetEachMember(firstMember, &LayoutObject::SetJustification, value);
}
void GroupObject::SetStyleSheet(int16_t id) {
    SetEachMember(firstMember, &LayoutObject::SetStyleSheet, id);
}

LayoutObject* GroupObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(GroupObject));
    if (!block) return nullptr;
    auto* copy = new (block) GroupObject(*this);
    // A theme count that differs from the source's means the copy is incomplete, so it is given up
    // whole.
    if (copy->themes.Count() != themes.Count()) {
        delete copy;
        return nullptr;
    }
    for (LayoutObject* m = firstMember; m; m = m->next) {
        LayoutObject* member = m->Clone();
        if (!member) {
            delete copy; // with the members cloned so far
            return nullptr;
        }
        // AppendMember sets only the sibling links. The parent has to be set here, or the copy
        // would break rule K2 of the chain check.
        member->parentGroup = copy;
        AppendMember(copy, member);
    }
    return copy;
}

void GroupObject::ScaleByPercent(int16_t percent, bool scaleSize) {
    LayoutObject::ScaleByPercent(percent, scaleSize);
    for (LayoutObject* m = firstMember; m; m = m->next)
        m->ScaleByPercent(percent, scaleSize);
}

// --- member lists ---

LayoutObject* GetFirstMember(const LayoutObject* object) {
    return object->firstMember;
}

void SetFirstMember(LayoutObject* object, LayoutObject* member) {
    object->firstMember = member;
}

void SetLastMember(LayoutObject* object, LayoutObject* member) {
    object->lastMember = member;
}

// Takes one member, not a chain: its next link is cleared. Emptiness is judged by lastMember, so a
// list with a first member must have its last one set too, or the new member would replace the
// head.
void AppendMember(LayoutObject* object, LayoutObject* member) {
    if (!member) return;
    member->next = nullptr;
    if (object->lastMember) {
        object->lastMember->next = member;
        member->previous = object->lastMember;
    } else {
        member->previous = nullptr;
        object->firstMember = member;
    }
    object->lastMember = member;
}

void RemoveMember(LayoutObject* object, LayoutObject* member) {
    if (!member || !object->firstMember) return;
    bool found = false;
    // The walk stays on this level, so a member of a nested group or of another list is not found
    // and nothing is changed.
    for (LayoutObjectIterator it(object->firstMember, false, false, false); it.current; it.Step())
        if (it.current == member) {
            found = true;
            break;
        }
    if (!found) return;
    // Removing B from A, B, C links A to C and C back to A. At either end the group's own first or
    // last link moves as well. The member is deleted afterwards, so the caller's pointer is no
    // longer usable.
    if (member->previous) member->previous->next = member->next;
    if (member->next) member->next->previous = member->previous;
    if (object->firstMember == member) object->firstMember = member->next;
    if (object->lastMember == member) object->lastMember = member->previous;
    member->next = member->previous = nullptr;
    delete member;
}

// --- the rules of chains ---

namespace {

// K1 is a wrong previous link, K2 a wrong parent, K3 a wrong last member and K4 an object met
// twice. The place is built up on the way down, as in "page object 2, member 1: K2".
bool CheckChainAt(const LayoutObject* first, const LayoutObject* parent, const std::string& where,
                  std::vector<const LayoutObject*>* seen, std::string* problem) {
    const LayoutObject* before = nullptr;
    int32_t index = 0;
    for (const LayoutObject* o = first; o; before = o, o = o->next) {
        const std::string place =
            where + (parent ? "member " : "page object ") + std::to_string(++index);
        auto fail = [&](const char* rule) {
            if (problem) *problem = place + ": " + rule;
            return false;
        };
        // Tested before everything else, with one list for the whole tree, so a chain that loops
        // back ends here instead of running forever.
        if (std::find(seen->begin(), seen->end(), o) != seen->end()) return fail("K4");
        seen->push_back(o);
        if (o->previous != before) return fail("K1");
        if (o->parentGroup != parent) return fail("K2");
        if (o->firstMember) {
            if (!CheckChainAt(o->firstMember, o, place + ", ", seen, problem)) return false;
            const LayoutObject* last = o->firstMember;
            // This loop ends because the recursive check has just shown that the member chain has
            // no repeats.
            while (last->next)
                last = last->next;
            // A missing last link is accepted while there are members, but a last link without a
            // first member is not.
            if (o->lastMember && o->lastMember != last) return fail("K3");
        } else if (o->lastMember) {
            return fail("K3");
        }
    }
    return true;
}

} // namespace

bool CheckLayoutChain(const LayoutObject* first, std::string* problem) {
    std::vector<const LayoutObject*> seen;
    return CheckChainAt(first, nullptr, "", &seen, problem);
}

// --- iterators ---

LayoutObjectIterator::LayoutObjectIterator(LayoutObject* start_, bool selectedOnly_,
                                           bool enterGroups_, bool enterSubObjects_)
    : LayoutObjectIterator(Deferred{}, start_, selectedOnly_, enterGroups_, enterSubObjects_) {
    Begin();
}

// Only stores the settings. A derived iterator must set its own fields before Begin looks ahead,
// and its own Advance cannot be reached while the base is still being constructed.
LayoutObjectIterator::LayoutObjectIterator(Deferred, LayoutObject* start_, bool selectedOnly_,
                                           bool enterGroups_, bool enterSubObjects_)
    : start(start_), current(start_), selectedOnly(selectedOnly_), enterGroups(enterGroups_),
      enterSubObjects(enterSubObjects_) {}

void LayoutObjectIterator::Begin() {
    depth = 0;
    current = start;
    Advance();
    // An unselected start is left out by moving on to the first selected object after it, or to
    // null when there is none.
    if (selectedOnly && start && !start->selected) {
        current = following;
        Advance();
    }
}

void LayoutObjectIterator::Advance() {
    // Since the next object is already known, the loop body may unlink or delete the current one,
    // as long as the object in following survives.
    following = current ? FindNext(current) : nullptr;
}

void LayoutObjectIterator::Step() {
    current = following;
    Advance();
}

// Visits a group before its members and its members before its next sibling. For a group G with
// members a and b, followed by c, c is put on the pending stack and a is returned; after b there
// is no sibling, so c is popped. A group without a next sibling uses no stack entry.
LayoutObject* LayoutObjectIterator::FindNext(LayoutObject* object) {
    for (;;) {
        LayoutObject* candidate = object->GetNext();
        const bool enter =
            (enterGroups && object->IsGroup()) || (enterSubObjects && object->HasSubObjects());
        if (enter && object->firstMember) {
            if (!candidate) {
                candidate = object->firstMember;
            } else if (depth < kIteratorDepth) {
                pending[depth++] = candidate;
                candidate = object->firstMember;
            } else {
                tooDeep = true; // walked as a leaf
            }
        }
        if (candidate) {
            if (!selectedOnly || candidate->selected) return candidate;
            // The search continues from the unselected object itself, so selected members inside
            // an unselected group are still found.
            object = candidate;
            continue;
        }
        if (depth == 0) return nullptr;
        candidate = pending[--depth];
        if (candidate->selected || !selectedOnly) return candidate;
        object = candidate;
    }
}

LayoutGroupIterator::LayoutGroupIterator(LayoutObject* start_, LayoutObject* stop_,
                                         bool selectedOnly_, bool enterGroups_,
                                         bool enterSubObjects_)
    : LayoutObjectIterator(Deferred{}, start_, selectedOnly_, enterGroups_, enterSubObjects_),
      stop(stop_) {
    Begin();
}

void LayoutGroupIterator::Advance() {
    LayoutObjectIterator::Advance();
    // The walk ends before stop, and a null stop lets it run to the end. Only objects the walk
    // would yield are compared, and start itself is not.
    if (following == stop) following = nullptr;
}
