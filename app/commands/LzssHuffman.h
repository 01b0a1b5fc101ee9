// The compact block compression method: LZSS over an 8192-byte window, its literals, match
// lengths and match distances coded with static Huffman codes built per block and sent in the
// block's header (commands/BlockCodecs.h gives the contract of the entry points).
//
// Bit stream: every field and every code is written most significant bit first, bytes filled
// from their most significant bit. Blocks follow each other directly; after the last one the
// writer pushes out its partial byte with zero bits. One block:
//   16 bits  S: the literal/length symbols in the block
//   code-length code (19 symbols): 5 bits n. n = 0: 5 bits, the only symbol (every lookup
//            yields it and reads no bits). Otherwise n lengths for symbols 0..n-1, each 3 bits
//            for 0..6, and k >= 7 as 111, k - 7 one bits and a zero bit; after symbol 2's
//            length, 2 bits count the zero lengths that follow from symbol 3 on (not written).
//   literal/length code (510 symbols; 0..255 literals, 256..509 match lengths 3..256): 9 bits
//            n. n = 0: 9 bits, the only symbol. Otherwise n lengths as code-length symbols: 0 one
//            zero length, 1 then 4 bits z: z + 3 zeros, 2 then 9 bits z: z + 20 zeros, t of 3..18
//            the length t - 2 (1..16).
//   distance code (14 symbols): 4 bits n, as the code-length code but without the 2-bit count.
//   S symbols: a literal byte, or a match length followed by a distance symbol j; the coded
//            distance d is 0 for j = 0, else 2^(j-1) plus the next j - 1 bits; the match copies
//            from d + 1 bytes back in the output, overlapping what it produces.
// Codes are canonical (the symbols of one length take consecutive codes in symbol order) and a
// set of lengths must form a complete code: the sum of 2^(16 - length) is 2^16.
//
// A call keeps nothing: each compression starts with an empty window and each expansion's
// distances reach back only into what it produced.
#pragma once

#include <cstdint>
#include <span>

#include "commands/BlockCodecs.h"

constexpr int32_t kLzssWindow = 8192;
constexpr int32_t kLzssMinMatch = 3;
constexpr int32_t kLzssMaxMatch = 256;
constexpr int32_t kLzssLiteralLengthSymbols = 510;
constexpr int32_t kLzssDistanceSymbols = 14;
constexpr int32_t kLzssCodeLengthSymbols = 19;
constexpr int32_t kLzssLongestCode = 16;
// The symbol buffer the compressor asks for first, and the least it runs with.
constexpr int32_t kLzssSymbolBuffer = 16384;
constexpr int32_t kLzssLeastSymbolBuffer = 4096;

// Compresses the source; the bytes written.
int32_t LzssCompress(std::span<const uint8_t> source, std::span<uint8_t> destination);
// Produces exactly `length` bytes from the stream in `source`, whose end is the input limit:
// past it the bit reader yields zero bits. The length produced.
int32_t LzssExpand(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t length);

// A Huffman code over n symbols: the lengths (0 for an unused symbol) and canonical codes.
struct HuffmanCode {
    int32_t symbols = 0;
    uint8_t lengths[kLzssLiteralLengthSymbols] = {};
    uint16_t codes[kLzssLiteralLengthSymbols] = {};
};
// Builds the code of the frequencies (n of them; `frequencies` has room for 2n - 1, the tree's
// nodes); answers the root: a node of n or more, or the only symbol used (0 when none), whose
// code then has no lengths.
int32_t HuffBuildTree(int32_t n, uint32_t* frequencies, HuffmanCode& code);
// Limits the leaves counted per depth (depths past 16 counted at 16) so that they form a
// complete code of at most 16 bits.
void HuffLimitLengths(uint32_t leavesAtDepth[kLzssLongestCode + 1]);
