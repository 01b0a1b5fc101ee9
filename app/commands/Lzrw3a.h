// The fast block compression method: an LZ77 coder whose copy items name a slot of a table of
// recent positions instead of an offset, so that the expander rebuilds the same table as it
// goes and a copy item means the same to both (commands/BlockCodecs.h gives the contract of
// the entry points).
//
// Block layout (what one compression writes):
//   offset 0  1 byte   flag: 0 compressed, 1 copied (the input follows unchanged)
//   offset 1  3 bytes  zero
//   offset 4  ...      copied: the input bytes; compressed: groups
// A group is a 16-bit control word stored low byte first, then up to 16 items; bit i (bit 0
// first) describes item i: 0 a literal (one byte, the data byte), 1 a copy item of two bytes:
//   byte 0  high nibble: bits 11..8 of the slot index; low nibble: length - 3 (3 to 18)
//   byte 1  bits 7..0 of the slot index
// Every group but the last has 16 items; the last control word's bits of missing items are 1.
// When the input ends exactly after a full group, the block ends after that group's items.
//
// Table: 4096 slots of positions, in 512 partitions of 8 consecutive slots; every slot starts
// at the start string "123456789012345678", so a copy naming a slot nobody wrote copies it.
// The partition of the three bytes b0 b1 b2 at a position is
//   ((40543 * ((b0 << 8) ^ (b1 << 4) ^ b2)) >> 4) & 511
// and one counter 0..7, shared by all partitions, picks the slot an update overwrites (the
// partition's base + counter, then the counter advances modulo 8). The compressor hashes a
// literal's position two items late, because the expander knows its three bytes only then.
#pragma once

#include <cstdint>
#include <span>

#include "commands/BlockCodecs.h"

constexpr int32_t kLzrw3aFlagBytes = 4;
// The most a compressed block runs past the input's length before the switch to a copied
// block is noticed: the destination that holds length + this never stops a compression.
constexpr int32_t kLzrw3aOverrun = 34;

// Compresses the source; the block's length (source length + 4 for a copied block).
int32_t CompressLZRW3A(std::span<const uint8_t> source, std::span<uint8_t> destination);
// Expands the block that fills `block`; the bytes produced.
int32_t ExpandLZRW3A(std::span<const uint8_t> block, std::span<uint8_t> destination);

// The cores the two entry points run over a table of 4096 slots they allocated.
int32_t LZRW3ACompressBlock(std::span<const uint8_t> source, std::span<uint8_t> destination,
                            const uint8_t** table);
int32_t LZRW3AExpandBlock(std::span<const uint8_t> block, std::span<uint8_t> destination,
                          const uint8_t** table);
