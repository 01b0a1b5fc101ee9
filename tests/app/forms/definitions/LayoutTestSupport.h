// Helpers of the form definition tests: chunk streams put together from hand-written chunk
// bodies, a reader's sink that keeps pages of layout objects as the form holder does, and an
// owner with a table of its own.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LayoutObject.h"

namespace kztest {

// The high byte goes first unless le is set: 0x0102 is written as 01 02, or as 02 01 with le. Bits
// above the low 16 are dropped.
inline void Put16(Bytes& b, uint32_t v, bool le = false) {
    if (le) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    } else {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
}
inline void Put32(Bytes& b, uint32_t v, bool le = false) {
    if (le) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    } else {
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
}
// The first character is packed into the high byte, so a big-endian tag reads in order, while with
// le it comes out reversed: PAGE is written as EGAP.
inline void PutTag(Bytes& b, const char* tag, bool le = false) {
    const uint32_t v = uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                       uint32_t(uint8_t(tag[2])) << 8 | uint8_t(tag[3]);
    Put32(b, v, le);
}

// A chunk: its id, its size and the body, padded to even.
inline Bytes Chunk(const char* tag, const Bytes& body, bool le = false) {
    Bytes b;
    PutTag(b, tag, le);
    // The stated size leaves out the pad byte: a body of 5 bytes states 5 and takes 8 + 5 + 1 = 14
    // bytes in the stream.
    Put32(b, uint32_t(body.size()), le);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}
inline Bytes Group(const char* subtype, const std::vector<Bytes>& chunks, bool le = false) {
    Bytes body;
    // The subtype is part of the body, so the outer size counts its 4 bytes as well as the chunks
    // with their padding.
    PutTag(body, subtype, le);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("FORM", body, le);
}
// A FORM 'LAYO' with 'PAG#' 0 first unless the chunks bring their own.
inline Bytes Layout(std::vector<Bytes> chunks, bool withPages = true) {
    if (withPages) chunks.insert(chunks.begin(), Chunk("PAG#", Hex("00 00")));
    return Group("LAYO", chunks);
}

// Pages as the form holder keeps them; objects are owned here.
class DesignSink : public FormReadSink {
public:
    ~DesignSink() { Clear(); }
    // next is fetched before its object is deleted. last and lastListOwner keep their values, so
    // they must not be followed after this call.
    void Clear() {
        for (DesignPage& p : pages) {
            LayoutObject* o = p.first;
            while (o) {
                LayoutObject* n = o->next;
                delete o;
                o = n;
            }
        }
        pages.clear();
        for (Handle h : valueLists)
            DisposeHandle(h);
        valueLists.clear();
    }
    int32_t BeginPages(int16_t lastPage) override {
        // lastPage is an index and not a count: 2 makes pages 0, 1 and 2. assign overwrites
        // entries without deleting the objects they point to, so a sink that already holds pages
        // needs Clear first.
        pages.assign(size_t(lastPage) + 1, DesignPage{});
        current = 0;
        return 0;
    }
    int32_t EndPage() override {
        ++current;
        return 0;
    }
    // Takes over the object. A member of a group goes to that group's list and not into the page
    // chain. Past the last page no chain can hold the object, so it is deleted before the error is
    // answered and the caller must not touch it again.
    int32_t AddObject(LayoutObject* object, GroupObject* group) override {
        ++added;
        if (group) {
            object->parentGroup = group;
            AppendMember(group, object);
            last = object;
            return 0;
        }
        if (current >= int32_t(pages.size())) {
            delete object;
            return -36;
        }
        DesignPage& p = pages[size_t(current)];
        object->previous = p.last;
        object->next = nullptr;
        if (p.last)
            p.last->next = object;
        else
            p.first = object;
        p.last = object;
        last = object;
        return 0;
    }
    int32_t AddValueList(Handle list) override {
        valueLists.push_back(list);
        // Notes the object added just before the list, which may be a group member, so the pairing
        // rests on the order of the reader's calls.
        lastListOwner = last;
        return 0;
    }
    bool KeepsObjects() const override { return true; }
    bool ReadsObjectSets() const override { return true; }

    DesignPages Pages() {
        DesignPages d;
        // count is the index of the last page, so loops must include it; before BeginPages it is
        // -1. The array stays the sink's and holds until the vector changes.
        d.count = int32_t(pages.size()) - 1;
        d.pages = pages.data();
        return d;
    }
    LayoutObject* First(int32_t page = 0) const {
        return page < int32_t(pages.size()) ? pages[size_t(page)].first : nullptr;
    }

    std::vector<DesignPage> pages;
    std::vector<Handle> valueLists;
    LayoutObject* last = nullptr;
    LayoutObject* lastListOwner = nullptr;
    int32_t current = 0;
    int32_t added = 0;
};

// Reads a stream into a design sink; answers the reader's code.
inline int32_t ReadDesign(const Bytes& bytes, DesignSink* sink, FormReadState* state,
                          bool runtime = false) {
    Handle h = NewHandleWith(bytes);
    state->sink = sink;
    state->runtime = runtime;
    const int32_t result = ReadFormDefinition(h, state);
    // The stream's handle goes before the caller looks at the sink, so what the sink keeps must
    // not depend on it.
    DisposeHandle(h);
    return result;
}

// An owner with one table of the given field types.
class TestOwner : public LayoutObjectOwner {
public:
    explicit TestOwner(std::vector<uint8_t> types, int16_t formTable = 1, int32_t tables = 1);
    ~TestOwner();
    uint8_t GetCurrentLayer() const override { return currentLayer; }
    void MakeUniqueObjectName(LayoutObject* object) override;
    int16_t GetFormTableNumber() const override { return formTable; }
    int32_t GetDatabaseTableCount() const override { return tables; }
    Handle GetTableDescriptor(int16_t table) const override {
        // Other table numbers have no descriptor, even when tables is set higher than 1.
        return table == 1 ? descriptor : nullptr;
    }
    Handle GetMethodResource(int16_t, int32_t* error) override {
        *error = -192;
        return nullptr;
    }

    uint8_t currentLayer = 4;
    int16_t formTable;
    int32_t tables;
    Handle descriptor = nullptr;
    int32_t uniqueNames = 0;
};

// Design-time objects for hand-built forms: zeroed layout objects linked onto a page.
template <typename T> T* Make() {
    return new (NewZeroedLayoutObject(sizeof(T))) T(nullptr);
}

// Appends at the tail. o->next is not written, so it must already be null, as in a newly made
// object; a stale value would lengthen the chain.
inline void Link(DesignPage* page, LayoutObject* o) {
    o->previous = page->last;
    if (page->last)
        page->last->next = o;
    else
        page->first = o;
    page->last = o;
}

inline RectObject* NewRect(const char* name, Rect bounds) {
    auto* r = Make<RectObject>();
    r->bounds = bounds;
    SetPascal(r->name, name);
    return r;
}

inline VarObject* NewVar(const char* name, int32_t kind, Rect bounds, int16_t size = 9) {
    auto* v = Make<VarObject>();
    v->bounds = bounds;
    v->fontNumber = 3;
    v->fontSize = size;
    v->displayKind = kind;
    v->foreColor = kFormBlack;
    v->backColor = kFormWhite;
    SetPascal(v->name, name);
    SetPascal(v->variableName, name);
    return v;
}

} // namespace kztest
