// What may be dragged from a frame and dropped on it: named entries marked offered (the frame
// can be the source of data of that name) and accepted (it takes data of that name), the kinds
// of drop it takes and the margins of its drop rectangle.
//
// The properties are one fixed block, in the host's byte order (little-endian on this build),
// packed; plug-ins set an area's properties as this very block:
//
//   offset  size         field
//        0     2         version, 1
//        2    16         four longs: the margins by which the frame's drop rectangle extends
//                        left, up, right and down
//       18     4         attribute bits: the kinds of drop accepted
//       22     2         entry capacity (1 in a new block)
//       24     2         entry count
//       26    70 × cap.  entries
//
// Entry (70 bytes): byte 0 offered flag, byte 1 accepted flag, then the name as a 16-bit length
// and up to 32 UTF-16 units, then a 0 unit. A new block is 96 bytes: the header and room for
// one entry.
//
// Rules that hold between calls:
//  1. 0 <= count <= capacity and the block holds 26 + 70 × capacity bytes.
//  2. Every entry's name length is at most 32; AddEntry never makes a second entry of a name.
// Names compare exactly (case-sensitive). "__SCRAP__" names data carried as system flavours,
// as in a drag from another application.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VDragDropDragger;
class VDragger;
class VString;

constexpr int32_t kDragDropBlockHeaderSize = 26;
constexpr int32_t kDragDropEntrySize = 70;
constexpr int32_t kDragDropNewBlockSize = kDragDropBlockHeaderSize + kDragDropEntrySize; // 96
constexpr int32_t kDragDropNameMax = 32;
constexpr uint16_t kDragDropVersion = 1;
// The entry name of data carried as system flavours, "__SCRAP__", zero-terminated.
constexpr UniChar kDragDropScrapName[] = {'_', '_', 'S', 'C', 'R', 'A', 'P', '_', '_', 0};

class VDragDropProperties : public VObject {
public:
    // A new block with no entry; without memory the properties stay empty and every change
    // answers false or does nothing.
    VDragDropProperties();
    ~VDragDropProperties() override;
    VDragDropProperties(const VDragDropProperties&) = delete;
    VDragDropProperties& operator=(const VDragDropProperties&) = delete;

    void AddAttributes(uint32_t bits);
    // True when the attributes share a bit with bits.
    bool HasAttributes(uint32_t bits) const;
    void ClearAttributes();
    uint32_t GetAttributes() const;

    // A name met again gets the OR of its flags; a new one is appended, cut to 32 units.
    // False only when the block cannot grow (it is then unchanged).
    bool AddEntry(bool offered, bool accepted, const VString& name);
    // The entry's one-based index, 0 when there is none.
    int32_t FindEntry(const VString& name) const;
    // 0 when there is no such entry.
    uint8_t GetOfferFlag(const VString& name) const;
    uint8_t GetAcceptFlag(const VString& name) const;
    // The entries that carry every flag asked for (with neither asked, all of them).
    int32_t CountEntries(bool offered, bool accepted) const;
    // One-based; the entries behind move up. Nothing happens outside 1..count.
    void DeleteEntry(int32_t n);
    // Entries both offered and accepted lose the offer; entries only offered go.
    void ClearOffers();
    // Entries both offered and accepted lose the acceptance; entries only accepted go.
    void ClearAccepts();
    // left, up, right, down.
    void GetMargins(int32_t margins[4]) const;

    // Whether this block (a target's) takes what the dragger carries: the dragger's kind bits
    // share a bit with the attributes, and an accepted entry here has an offered namesake in
    // the source's block (the dragger's own properties, else its source frame's).
    // (Defined with the dragger, VDragDropDragger.cpp.)
    bool Accepts(const VDragDropDragger* dragger) const;
    // The same for any drag: a drag that is not one of data (a VDragDropDragger) is refused.
    bool AcceptsDrag(const VDragger* drag) const;
    // The same for the kind bits and the source's block (null: nothing is accepted).
    bool AcceptsOffer(uint32_t kindBits, const VDragDropProperties* source) const;

    // Replaces the block by a copy of a block of size bytes, its capacity set to its count.
    // False, and nothing changes, for a block that is too short for its count, has a count
    // below 0, an unknown version or a name longer than 32 units, or when memory runs out.
    bool SetFromBlock(const void* block, int32_t size);
    // The block and its size (26 + 70 × capacity); null and 0 without memory.
    const uint8_t* GetBlock() const { return fBlock; }
    int32_t GetBlockSize() const;

private:
    uint8_t* Entry(int32_t index) const; // one-based
    int32_t Count() const;
    int32_t Capacity() const;
    int32_t FindUnits(const uint16_t* units, int32_t length) const;
    bool Grow();

    uint8_t* fBlock = nullptr;
};
