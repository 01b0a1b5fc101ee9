/*
 * Packs bytes into literals and copies of earlier bytes, and expands them again. A copy names a
 * slot in a table of recent positions, not a distance, and the table is not stored in the block.
 * The expander rebuilds it as it writes, so for as long as copies can follow, both directions must
 * fill the same slots in the same order: a change to Literal or Copy on one side needs its mirror
 * on the other. Input whose packed form would be longer is stored unchanged behind a flag.
 */
#include "commands/Lzrw3a.h"

#include <kzmac/MacMemory.h>

#include <cstddef>

namespace {

// 512 partitions of 8 slots; an index of 0 to 4095 exactly fills the 12 bits a copy item has for
// it.
constexpr int32_t kSlots = 4096;
constexpr int32_t kSlotsPerPartition = 8;
constexpr int32_t kMinCopy = 3;
// The item holds the length less 3 in 4 bits, so 3 to 18 is its whole range.
constexpr int32_t kMaxCopy = 18;
constexpr int32_t kGroupItems = 16;
// Below this many input bytes a compression round handles one item (a round of 16 items
// takes at most 16 * 18 bytes); below this many block bytes an expansion round does.
constexpr size_t kFullRoundInput = kGroupItems * kMaxCopy;
// A literal takes 1 byte and a copy 2, so 16 items never need more than 32.
constexpr size_t kFullRoundBlock = 2 * kGroupItems;
// Each item shifts the control word right by one, so the upper half becomes 0 after exactly 16
// items.
constexpr uint32_t kFreeItemMarks = 0xFFFF0000u;
// Fills the slots not yet written. It is as long as the longest copy, and both directions need the
// same text because a copy may refer to it.
constexpr uint8_t kStartString[kMaxCopy + 1] = "123456789012345678";
constexpr int32_t kNoPartition = -1;

// Hashes three bytes to a partition from 0 to 511. For "abc" the mix is 0x6743 (26435), and the
// result is partition 189, slots 1512 to 1519.
int32_t PartitionOf(const uint8_t* p) {
    const uint32_t mixed = (uint32_t{p[0]} << 8) ^ (uint32_t{p[1]} << 4) ^ uint32_t { p[2] };
    return static_cast<int32_t>(((40543u * mixed) >> 4) & 511u);
}

void ResetTable(const uint8_t** table) {
    for (int32_t i = 0; i < kSlots; ++i)
        table[i] = kStartString;
}

// The table and its replacement counter.
struct SlotTable {
    const uint8_t** slots;
    uint32_t counter = 0;
    // One counter serves all partitions, so a single extra or missing write shifts every later
    // one. Partition 189 with counter 2 fills slot 1514.
    void Write(int32_t partition, const uint8_t* position) {
        slots[partition * kSlotsPerPartition + static_cast<int32_t>(counter)] = position;
        counter = (counter + 1) % kSlotsPerPartition;
    }
};

// An output that counts every byte and stores only those within the destination.
struct BoundedOutput {
    std::span<uint8_t> bytes;
    size_t position = 0;
    void Put(uint8_t b) {
        if (position < bytes.size()) bytes[position] = b;
        ++position;
    }
    void PutAt(size_t at, uint16_t word) {
        if (at < bytes.size()) bytes[at] = static_cast<uint8_t>(word & 0xFF);
        if (at + 1 < bytes.size()) bytes[at + 1] = static_cast<uint8_t>(word >> 8);
    }
};

// The compressor's state between items.
struct Compression {
    std::span<const uint8_t> in;
    BoundedOutput out;
    SlotTable table;
    size_t x = 0;
    size_t controlAt = 0;
    uint32_t control = kFreeItemMarks;
    int32_t p1 = kNoPartition; // the youngest literal's partition
    int32_t p2 = kNoPartition; // the second youngest

    void Literal(int32_t p0) {
        out.Put(in[x]);
        control &= ~0x10000u;
        // A literal's position enters the table two literals late, because the expander can hash
        // it only once it has all three bytes.
        if (p2 != kNoPartition) table.Write(p2, in.data() + x - 2);
        p2 = p1;
        p1 = p0;
        ++x;
    }
    // Slot 1514 (0x5EA) with length 5 becomes the bytes 0x52 and 0xEA: the slot's high 4 bits, the
    // length less 3, then the slot's low 8 bits.
    void Copy(int32_t p0, int32_t slot, int32_t length) {
        out.Put(static_cast<uint8_t>(((slot >> 8) << 4) | (length - kMinCopy)));
        out.Put(static_cast<uint8_t>(slot & 0xFF));
        const uint8_t* start = in.data() + x;
        x += static_cast<size_t>(length);
        if (p1 != kNoPartition) {
            if (p2 != kNoPartition) table.Write(p2, start - 2);
            table.Write(p1, start - 1);
            p1 = p2 = kNoPartition;
        }
        table.Write(p0, start);
    }
    // One item at x, when at least kMaxCopy bytes remain.
    void SearchedItem() {
        const uint8_t* here = in.data() + x;
        const int32_t p0 = PartitionOf(here);
        const uint8_t** slots = table.slots + p0 * kSlotsPerPartition;
        int32_t best = 0;
        int32_t bestSlot = 0;
        for (int32_t s = 0; s < kSlotsPerPartition && best < kMaxCopy; ++s) {
            const uint8_t* q = slots[s];
            // A slot can beat the best match only if it also agrees at index best, so one
            // comparison rules the others out.
            if (q[best] != here[best]) continue;
            int32_t equal = 0;
            while (equal < kMaxCopy && q[equal] == here[equal])
                ++equal;
            if (equal > best) {
                best = equal;
                bestSlot = s;
            }
        }
        if (best >= kMinCopy)
            Copy(p0, p0 * kSlotsPerPartition + bestSlot, best);
        else
            Literal(p0);
    }
    // False when the input is done.
    bool Item() {
        const size_t left = in.size() - x;
        if (left < static_cast<size_t>(kMaxCopy)) {
            if (left == 0) return false;
            // Partition 0 is a mere filler: fewer than 18 bytes remain, so no later item searches
            // the table.
            Literal(0);
        } else {
            SearchedItem();
        }
        control >>= 1;
        return true;
    }
    void CloseGroupWhenFull() {
        if ((control & kFreeItemMarks) != 0) return;
        out.PutAt(controlAt, static_cast<uint16_t>(control));
        controlAt = out.position;
        out.position += 2;
        control = kFreeItemMarks;
    }
    void Finish() {
        // Moves the bits of a part-filled group into place. After three literals the word ends as
        // 0xFFF8; the expander stops at the block's end before it reads the unused ones.
        while ((control & kFreeItemMarks) != 0)
            control >>= 1;
        out.PutAt(controlAt, static_cast<uint16_t>(control));
        // The last group received no item, so its reserved control word is dropped.
        if (out.position == controlAt + 2) out.position = controlAt;
    }
};

int32_t CopiedBlock(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    const size_t length = source.size() + kLzrw3aFlagBytes;
    if (length > destination.size()) return kCodecFailed;
    destination[0] = 1;
    destination[1] = destination[2] = destination[3] = 0;
    for (size_t i = 0; i < source.size(); ++i)
        destination[kLzrw3aFlagBytes + i] = source[i];
    return static_cast<int32_t>(length);
}

// The expander's state; every read and write is checked against the block and destination.
struct Expansion {
    std::span<const uint8_t> block;
    std::span<uint8_t> out;
    SlotTable table;
    size_t read = kLzrw3aFlagBytes;
    size_t written = 0;
    uint32_t control = 1;
    int32_t literals = 0;

    void Hash(size_t position) {
        table.Write(PartitionOf(out.data() + position), out.data() + position);
    }
    bool Copy() {
        if (block.size() - read < 2) return false;
        const uint8_t b0 = block[read];
        const uint8_t b1 = block[read + 1];
        read += 2;
        const int32_t slot = ((b0 >> 4) << 8) | b1;
        const size_t length = static_cast<size_t>((b0 & 0x0F) + kMinCopy);
        if (out.size() - written < length) return false;
        const uint8_t* from = table.slots[slot];
        const size_t x = written;
        // Must run byte by byte, since source and target may overlap. After three literals "aaa",
        // a copy of 18 from position 0 reads bytes this same loop has just written.
        for (size_t i = 0; i < length; ++i)
            out[written++] = from[i];
        // Waiting literals are hashed only after the copy, whose bytes complete their three, and
        // oldest first as in the compressor.
        if (literals > 0) {
            Hash(x - static_cast<size_t>(literals));
            if (literals == 2) Hash(x - 1);
            literals = 0;
        }
        table.Write(slot / kSlotsPerPartition, out.data() + x);
        return true;
    }
    bool Literal() {
        if (read >= block.size() || written >= out.size()) return false;
        out[written++] = block[read++];
        if (++literals == 3) {
            Hash(written - 3);
            literals = 2;
        }
        return true;
    }
    bool Item() {
        const bool ok = (control & 1) ? Copy() : Literal();
        control >>= 1;
        return ok;
    }
    bool Run() {
        while (read != block.size()) {
            // The bit set at 0x10000 reaches bit 0 after 16 items, so a value of 1 means the group
            // is used up.
            if (control == 1) {
                if (block.size() - read < 2) return false;
                control = 0x10000u | block[read] | (uint32_t{block[read + 1]} << 8);
                read += 2;
            }
            // Once single items begin they continue to the end, so a round of 16 starts only on a
            // fresh control word.
            const int32_t items = block.size() - read < kFullRoundBlock ? 1 : kGroupItems;
            for (int32_t i = 0; i < items; ++i)
                if (!Item()) return false;
        }
        return true;
    }
};

// The table, allocated and freed around one call; null when memory refuses it.
struct TableArea {
    const uint8_t** slots =
        reinterpret_cast<const uint8_t**>(NewPtrClear(kSlots * Size(sizeof(const uint8_t*))));
    ~TableArea() {
        if (slots) DisposePtr(reinterpret_cast<Ptr>(slots));
    }
};

int32_t NoTableCode() {
    const OSErr error = MemError();
    // A code of 0 would read as a successful length of 0, so it is replaced by memFullErr.
    return error < 0 ? int32_t{error} : int32_t{memFullErr};
}

} // namespace

// Source and destination must not overlap, because matches are read from the source while output
// is written.
int32_t LZRW3ACompressBlock(std::span<const uint8_t> source, std::span<uint8_t> destination,
                            const uint8_t** table) {
    Compression c{source, BoundedOutput{destination}, SlotTable{table}};
    for (int i = 0; i < kLzrw3aFlagBytes; ++i)
        c.out.Put(0);
    c.controlAt = c.out.position;
    c.out.position += 2;
    ResetTable(table);
    const size_t n = source.size();
    for (;;) {
        // Tested before each round, so a packed block is never longer than its source.
        if (c.out.position > n) return CopiedBlock(source, destination);
        const int32_t items = n - c.x < kFullRoundInput ? 1 : kGroupItems;
        bool more = true;
        for (int32_t i = 0; i < items && more; ++i)
            more = c.Item();
        if (!more) break;
        c.CloseGroupWhenFull();
    }
    c.Finish();
    if (c.out.position > destination.size()) return kCodecFailed;
    return static_cast<int32_t>(c.out.position);
}

int32_t LZRW3AExpandBlock(std::span<const uint8_t> block, std::span<uint8_t> destination,
                          const uint8_t** table) {
    if (block.size() < static_cast<size_t>(kLzrw3aFlagBytes)) return kCodecFailed;
    if (block[0] == 1) {
        const size_t length = block.size() - kLzrw3aFlagBytes;
        if (length > destination.size()) return kCodecFailed;
        for (size_t i = 0; i < length; ++i)
            destination[i] = block[kLzrw3aFlagBytes + i];
        return static_cast<int32_t>(length);
    }
    // Slots must hold the start string before the first item, since a copy may name one that was
    // never written.
    ResetTable(table);
    Expansion e{block, destination, SlotTable{table}};
    if (!e.Run()) return kCodecFailed;
    return static_cast<int32_t>(e.written);
}

int32_t CompressLZRW3A(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    if (source.size() > static_cast<size_t>(INT32_MAX - kLzrw3aOverrun)) return kCodecFailed;
    TableArea area;
    if (!area.slots) return NoTableCode();
    return LZRW3ACompressBlock(source, destination, area.slots);
}

int32_t ExpandLZRW3A(std::span<const uint8_t> block, std::span<uint8_t> destination) {
    // Keeps the expanded length within the signed 32-bit result.
    if (destination.size() > static_cast<size_t>(INT32_MAX)) return kCodecFailed;
    TableArea area;
    if (!area.slots) return NoTableCode();
    return LZRW3AExpandBlock(block, destination, area.slots);
}
