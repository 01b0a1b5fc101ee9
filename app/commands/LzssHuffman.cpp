/*
 * Compresses bytes with LZSS followed by Huffman coding, block by block, and expands the result.
 * The LZSS pass turns the input into literals and matches, which wait in a symbol buffer while
 * their frequencies are counted. When the buffer fills or the input ends, codes are built from
 * those counts, their lengths are written, and the buffered symbols follow in coded form. The
 * expander rebuilds the same codes from the lengths alone and copies literals and earlier output
 * until it has the length asked for. Field widths, run symbols and canonical numbering must
 * therefore change on both sides together.
 */
#include "commands/LzssHuffman.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kLiteralSymbols = 256;
// A match of kLzssMinMatch bytes becomes symbol 256, the first after the literals, and each
// further byte of length adds one.
constexpr int32_t kMatchSymbolBase = kLiteralSymbols - kLzssMinMatch; // symbol - this = length
constexpr int32_t kCodeLengthCountBits = 5;
constexpr int32_t kLiteralLengthCountBits = 9;
constexpr int32_t kDistanceCountBits = 4;
constexpr int32_t kLiteralTableBits = 12;
constexpr int32_t kOtherTableBits = 8;
constexpr int32_t kBlockCountBits = 16;
// The code-length symbol after whose length a 2-bit count of zero lengths follows.
constexpr int32_t kZeroCountAfter = 3;
// A symbol-buffer group: a flag byte and 8 symbols of up to 3 bytes.
constexpr int32_t kGroupRoom = 24;
// Code lengths are checked by summing 2^(kLzssLongestCode - length) over the used symbols; the sum
// equals this value exactly when every bit pattern belongs to some code.
constexpr uint32_t kCompleteCode = 1u << kLzssLongestCode;

// The match finder: chains of earlier positions with the same three leading bytes.
constexpr int32_t kHashSize = 1 << 15;
// Bounds the time spent on inputs where many positions share a hash, at the price of missing a
// longer match further down the chain.
constexpr int32_t kMaxChain = 256;
constexpr int32_t kNoPosition = -1;

// ---- Building codes ----------------------------------------------------------------------

// A binary min-heap of symbols and nodes keyed by frequency, 1-based.
struct Heap {
    int32_t entries[kLzssLiteralLengthSymbols + 1];
    int32_t size = 0;
    const uint32_t* freq;
    // Restores the heap order when only entry i may be larger than its children. The smaller child
    // moves up at each step, and the saved entry is stored once, where it comes to rest.
    void SiftDown(int32_t i) {
        const int32_t k = entries[i];
        int32_t j;
        while ((j = 2 * i) <= size) {
            if (j < size && freq[entries[j]] > freq[entries[j + 1]]) ++j;
            if (freq[k] <= freq[entries[j]]) break;
            entries[i] = entries[j];
            i = j;
        }
        entries[i] = k;
    }
};

// Nodes below n are symbols; those from n up are inner nodes with children in left and right. Only
// the number of leaves at each depth is taken from it, not which leaf sits where.
struct Tree {
    int32_t n;
    int32_t left[2 * kLzssLiteralLengthSymbols];
    int32_t right[2 * kLzssLiteralLengthSymbols];
    uint32_t leavesAtDepth[kLzssLongestCode + 1] = {};
    void HuffCountLengths(int32_t node, int32_t depth) {
        if (node < n) {
            // Leaves deeper than the longest code are counted at that limit, so the counts may
            // describe too many codes until HuffLimitLengths corrects them.
            ++leavesAtDepth[std::min(depth, kLzssLongestCode)];
            return;
        }
        HuffCountLengths(left[node], depth + 1);
        HuffCountLengths(right[node], depth + 1);
    }
};

// Numbers codes by length, then by symbol, so the lengths alone determine them. Lengths 1, 2, 2
// give start[1] = 0 and start[2] = (0 + 1) << 1 = 2, hence the codes 0, 10 and 11. Unused symbols
// also receive a number, but with length 0 it writes no bits.
void AssignCanonicalCodes(HuffmanCode& code) {
    uint32_t count[kLzssLongestCode + 2] = {};
    for (int32_t i = 0; i < code.symbols; ++i)
        ++count[code.lengths[i]];
    uint32_t start[kLzssLongestCode + 2] = {};
    for (int32_t len = 1; len <= kLzssLongestCode; ++len)
        start[len + 1] = (start[len] + count[len]) << 1;
    for (int32_t i = 0; i < code.symbols; ++i)
        code.codes[i] = static_cast<uint16_t>(start[code.lengths[i]]++);
}

// ---- Bit writer and reader ---------------------------------------------------------------

// Writes whole bytes only, within the destination; counts what would pass it.
struct BitWriter {
    std::span<uint8_t> out;
    size_t position = 0;
    uint64_t pending = 0;
    int32_t pendingBits = 0;
    void Put(int32_t bits, uint32_t value) {
        // The only symbol of a one-symbol code has length 0 and takes this way out, costing
        // nothing in the stream.
        if (bits <= 0) return;
        // The mask drops bits of the value above the width; the distance and block count fields
        // rely on this. Fewer than 8 bits are waiting between calls, so older bits shifted upward
        // do no harm.
        pending = (pending << bits) | (value & ((1u << bits) - 1));
        pendingBits += bits;
        while (pendingBits >= 8) {
            pendingBits -= 8;
            const auto byte = static_cast<uint8_t>(pending >> pendingBits);
            if (position < out.size()) out[position] = byte;
            // Advances even when the byte was not stored, so that LzssCompress can see afterwards
            // that the destination was too small.
            ++position;
        }
    }
};

// Reads most significant bit first; past the input's end it yields zero bits.
struct BitReader {
    std::span<const uint8_t> in;
    size_t at = 0;
    uint64_t bits = 0;
    int32_t count = 0;
    void Fill(int32_t need) {
        while (count < need) {
            bits = (bits << 8) | (at < in.size() ? in[at++] : 0u);
            count += 8;
        }
    }
    uint32_t Peek(int32_t n) {
        if (n == 0) return 0;
        Fill(n);
        return static_cast<uint32_t>(bits >> (count - n)) & ((1u << n) - 1);
    }
    void Drop(int32_t n) {
        Fill(n);
        count -= n;
    }
    uint32_t Get(int32_t n) {
        const uint32_t v = Peek(n);
        Drop(n);
        return v;
    }
};

// The number of significant bits: 0 gives 0, 1 gives 1, 5 gives 3.
int32_t BitsOf(uint32_t v) {
    int32_t c = 0;
    for (; v; v >>= 1)
        ++c;
    return c;
}

// ---- Compression -------------------------------------------------------------------------

struct Dictionary {
    int32_t head[kHashSize];
    // A ring indexed by position modulo the window, which must be a power of two for the masking
    // to work. Each slot holds the position that headed the same hash chain before this one was
    // entered.
    int32_t previous[kLzssWindow];
};

struct Encoder {
    std::span<const uint8_t> in;
    BitWriter bits;
    Dictionary* dict = nullptr;
    uint8_t* buffer = nullptr;
    int32_t bufferSize = 0;
    int32_t bufferPos = 0;
    int32_t flagPos = 0;
    // Zero at the start, so the first symbol opens a group.
    uint32_t flagMask = 0;
    // Besides a count for each symbol there is room for the sums HuffBuildTree stores for inner
    // nodes, at most one fewer than the symbols.
    uint32_t cFreq[2 * kLzssLiteralLengthSymbols - 1] = {};
    uint32_t pFreq[2 * kLzssDistanceSymbols - 1] = {};
    HuffmanCode c{kLzssLiteralLengthSymbols};
    // Serves twice in each block: first as the code for the literal/length code's lengths, then as
    // the distance code. The first use must be fully written before the second is built.
    HuffmanCode pt{kLzssCodeLengthSymbols};
    // The current position and its longest earlier match.
    int32_t position = 0;
    int32_t matchLength = 0;
    int32_t matchPosition = 0;

    static uint32_t HashAt(const uint8_t* p) {
        return ((uint32_t{p[0]} << 10) ^ (uint32_t{p[1]} << 5) ^ p[2]) & (kHashSize - 1);
    }
    // Enters the position into the dictionary; with `match`, first finds the longest match
    // there (the most recent of equally long ones).
    void InsertAndMatch(bool match = true) {
        const int32_t n = static_cast<int32_t>(in.size());
        matchLength = 0;
        // Too few bytes remain for a match or for the three-byte hash. The position stays out of
        // the dictionary and matchLength stays 0, which makes the encoder send a literal.
        if (n - position < kLzssMinMatch) return;
        const uint8_t* here = in.data() + position;
        const uint32_t h = HashAt(here);
        if (!match) {
            dict->previous[position & (kLzssWindow - 1)] = dict->head[h];
            dict->head[h] = position;
            return;
        }
        const int32_t limit = std::min(kLzssMaxMatch, n - position);
        int32_t candidate = dict->head[h];
        for (int32_t chain = 0; chain < kMaxChain && candidate != kNoPosition; ++chain) {
            // Beyond this distance the ring slot of the candidate may already hold a newer
            // position. Chains run from newer to older, so nothing later on the chain could be
            // nearer.
            if (position - candidate >= kLzssWindow) break;
            const uint8_t* there = in.data() + candidate;
            // A candidate that differs at this byte cannot beat the best length so far, so the
            // full comparison is skipped. The index stays inside the input because a match of
            // `limit` bytes ends the search.
            if (there[matchLength] == here[matchLength]) {
                int32_t equal = 0;
                // The comparison may run past the current position into the bytes being matched. A
                // run of one byte is thus a match at distance 1, which the expander reproduces by
                // copying byte by byte. Hash collisions can leave a result below kLzssMinMatch,
                // which is later sent as a literal.
                while (equal < limit && there[equal] == here[equal])
                    ++equal;
                if (equal > matchLength) {
                    matchLength = equal;
                    matchPosition = candidate;
                    if (equal == limit) break;
                }
            }
            const int32_t next = dict->previous[candidate & (kLzssWindow - 1)];
            if (next >= candidate) break;
            candidate = next;
        }
        dict->previous[position & (kLzssWindow - 1)] = dict->head[h];
        dict->head[h] = position;
    }
    void Advance(bool match = true) {
        ++position;
        InsertAndMatch(match);
    }
    void LzssOutputSymbol(int32_t symbol, uint32_t codedDistance);
    void LzssSendBlock();
    void WriteCodeLengthCode(int32_t n, int32_t countBits, int32_t zeroCountAfter);
    void WriteLiteralLengthLengths();
    void CountCodeLengthFrequencies(uint32_t* tFreq) const;
    void EncodeSymbol(const HuffmanCode& code, int32_t symbol) {
        bits.Put(code.lengths[symbol], code.codes[symbol]);
    }
};

void Encoder::LzssOutputSymbol(int32_t symbol, uint32_t codedDistance) {
    flagMask >>= 1;
    // Eight symbols have used up the flag byte. Room is checked only here, so a block sent early
    // holds a multiple of 8 symbols and a group is never split.
    if (flagMask == 0) {
        flagMask = 0x80;
        // When the check passes, bufferPos is at most bufferSize - 25, which leaves exactly the 25
        // bytes of a flag byte and eight 3-byte matches.
        if (bufferPos >= bufferSize - kGroupRoom) {
            LzssSendBlock();
            bufferPos = 0;
        }
        flagPos = bufferPos++;
        buffer[flagPos] = 0;
    }
    // A match symbol loses its 256 in this cast; the flag bit set below tells LzssSendBlock to add
    // it back.
    buffer[bufferPos++] = static_cast<uint8_t>(symbol);
    ++cFreq[symbol];
    if (symbol >= kLiteralSymbols) {
        buffer[flagPos] |= static_cast<uint8_t>(flagMask);
        buffer[bufferPos++] = static_cast<uint8_t>(codedDistance >> 8);
        buffer[bufferPos++] = static_cast<uint8_t>(codedDistance);
        // The distance code covers only the number of significant bits; the remaining bits go into
        // the stream uncoded.
        ++pFreq[BitsOf(codedDistance)];
    }
}

// Counts the symbols WriteLiteralLengthLengths will emit, so both must split zero runs alike; a
// symbol emitted but not counted would have no code. Symbol 0 is one zero, 1 is 3 to 18 zeros, 2
// is 20 or more, and k + 2 is a length k.
void Encoder::CountCodeLengthFrequencies(uint32_t* tFreq) const {
    int32_t n = kLzssLiteralLengthSymbols;
    while (n > 0 && c.lengths[n - 1] == 0)
        --n;
    for (int32_t i = 0; i < n;) {
        const int32_t k = c.lengths[i++];
        if (k != 0) {
            ++tFreq[k + 2];
            continue;
        }
        int32_t run = 1;
        while (i < n && c.lengths[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2)
            tFreq[0] += static_cast<uint32_t>(run);
        else if (run <= 18)
            ++tFreq[1];
        else if (run == 19) {
            // A run of 19 falls between the ranges of symbols 1 and 2, so it is split into one
            // zero and a run of 18.
            ++tFreq[0];
            ++tFreq[1];
        } else {
            ++tFreq[2];
        }
    }
}

// Writes the lengths in pt, without trailing zeros. Lengths up to 6 take 3 bits; larger ones are k
// - 4 one bits and a closing zero, so 7 is 1110 and 8 is 11110. The reader sees 111 first and adds
// one for each further one bit.
void Encoder::WriteCodeLengthCode(int32_t n, int32_t countBits, int32_t zeroCountAfter) {
    while (n > 0 && pt.lengths[n - 1] == 0)
        --n;
    bits.Put(countBits, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n;) {
        const int32_t k = pt.lengths[i++];
        if (k <= 6)
            bits.Put(3, static_cast<uint32_t>(k));
        else
            bits.Put(k - 3, (1u << (k - 3)) - 2);
        // After the third length, up to three zero lengths are replaced by their 2-bit count. The
        // distance code passes -1, which i never equals, and so has no such field.
        if (i == zeroCountAfter) {
            while (i < 6 && pt.lengths[i] == 0)
                ++i;
            bits.Put(2, static_cast<uint32_t>(i - 3) & 3);
        }
    }
}

void Encoder::WriteLiteralLengthLengths() {
    int32_t n = kLzssLiteralLengthSymbols;
    while (n > 0 && c.lengths[n - 1] == 0)
        --n;
    bits.Put(kLiteralLengthCountBits, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n;) {
        const int32_t k = c.lengths[i++];
        if (k != 0) {
            EncodeSymbol(pt, k + 2);
            continue;
        }
        int32_t run = 1;
        while (i < n && c.lengths[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            for (int32_t z = 0; z < run; ++z)
                EncodeSymbol(pt, 0);
        } else if (run <= 18) {
            EncodeSymbol(pt, 1);
            // Four bits hold run - 3, so 3 is stored as 0 and 18 as 15.
            bits.Put(4, static_cast<uint32_t>(run - 3));
        } else if (run == 19) {
            EncodeSymbol(pt, 0);
            EncodeSymbol(pt, 1);
            bits.Put(4, 15);
        } else {
            EncodeSymbol(pt, 2);
            bits.Put(kLiteralLengthCountBits, static_cast<uint32_t>(run - 20));
        }
    }
}

// Writes the block in the order the expander needs: symbol count, code for the code lengths,
// literal/length code, distance code, symbols. Then it clears the counts for the next block.
void Encoder::LzssSendBlock() {
    int32_t root = HuffBuildTree(kLzssLiteralLengthSymbols, cFreq, c);
    // The root's frequency is the sum of all leaves, hence the number of buffered symbols. With
    // one distinct symbol the root is that symbol and this is its own count; with empty input it
    // is 0.
    const uint32_t symbols = cFreq[root];
    bits.Put(kBlockCountBits, symbols);
    if (root >= kLzssLiteralLengthSymbols) {
        uint32_t tFreq[2 * kLzssCodeLengthSymbols - 1] = {};
        CountCodeLengthFrequencies(tFreq);
        root = HuffBuildTree(kLzssCodeLengthSymbols, tFreq, pt);
        if (root >= kLzssCodeLengthSymbols) {
            WriteCodeLengthCode(kLzssCodeLengthSymbols, kCodeLengthCountBits, kZeroCountAfter);
        } else {
            bits.Put(kCodeLengthCountBits, 0);
            bits.Put(kCodeLengthCountBits, static_cast<uint32_t>(root));
        }
        WriteLiteralLengthLengths();
    } else {
        // Only one literal/length symbol occurs, so no lengths are sent. A count of 0 announces
        // that form, and the field after it names the symbol; the code for the code lengths is
        // filled in the same way with symbol 0.
        bits.Put(kCodeLengthCountBits, 0);
        bits.Put(kCodeLengthCountBits, 0);
        bits.Put(kLiteralLengthCountBits, 0);
        bits.Put(kLiteralLengthCountBits, static_cast<uint32_t>(root));
    }
    // Replaces the code-length code in pt, which is no longer needed. A block without matches
    // gives root 0 and is written in the one-symbol form.
    root = HuffBuildTree(kLzssDistanceSymbols, pFreq, pt);
    if (root >= kLzssDistanceSymbols) {
        WriteCodeLengthCode(kLzssDistanceSymbols, kDistanceCountBits, -1);
    } else {
        bits.Put(kDistanceCountBits, 0);
        bits.Put(kDistanceCountBits, static_cast<uint32_t>(root));
    }
    uint32_t flags = 0;
    int32_t at = 0;
    for (uint32_t i = 0; i < symbols; ++i) {
        if (i % 8 == 0)
            flags = buffer[at++];
        else
            flags <<= 1;
        if (flags & 0x80) {
            EncodeSymbol(c, buffer[at++] + kLiteralSymbols);
            const uint32_t d = (uint32_t{buffer[at]} << 8) | buffer[at + 1];
            at += 2;
            const int32_t j = BitsOf(d);
            EncodeSymbol(pt, j);
            // The top bit is implied by j and masked off by Put. For d = 5, j is 3 and the two
            // bits 01 follow; the expander computes 4 + 1.
            if (j > 1) bits.Put(j - 1, d);
        } else {
            EncodeSymbol(c, buffer[at++]);
        }
    }
    // Clearing the symbols' part is enough, since HuffBuildTree writes an inner node's sum before
    // reading it.
    std::fill(std::begin(cFreq), std::begin(cFreq) + kLzssLiteralLengthSymbols, 0u);
    std::fill(std::begin(pFreq), std::begin(pFreq) + kLzssDistanceSymbols, 0u);
}

// The LZSS pass over the whole input: each position's longest match is sent unless the next
// position has a longer one.
void LzssEncodeBlock(Encoder& e) {
    const int32_t n = static_cast<int32_t>(e.in.size());
    e.InsertAndMatch();
    while (e.position < n) {
        const int32_t length = e.matchLength;
        const int32_t from = e.matchPosition;
        // Looks one position ahead before deciding. If the match there is longer, the byte passed
        // goes out as a literal and the longer match is judged in the next round.
        e.Advance();
        if (e.matchLength > length || length < kLzssMinMatch) {
            e.LzssOutputSymbol(e.in[e.position - 1], 0);
            continue;
        }
        // The position has already moved one past the match's start, so this is the distance minus
        // 1: a match with the byte just before it gives 0.
        const auto coded = static_cast<uint32_t>((e.position - from - 2) & (kLzssWindow - 1));
        e.LzssOutputSymbol(length + kMatchSymbolBase, coded);
        // Only the match at the last position passed over is looked at.
        for (int32_t k = 1; k < length; ++k)
            e.Advance(k == length - 1);
    }
    // Runs for empty input too: 52 bits of header with a zero count, which the padding below turns
    // into 7 bytes.
    e.LzssSendBlock();
    // Pushes out the last partial byte. If the stream already ends on a byte boundary, these seven
    // bits stay pending and are not written.
    e.bits.Put(7, 0);
}

// ---- Expansion ---------------------------------------------------------------------------

// The decoder's tables; codes longer than a table's width continue through tree nodes
// numbered from the alphabet's size up.
struct DecodeTables {
    uint8_t cLen[kLzssLiteralLengthSymbols];
    uint16_t cTable[1 << kLiteralTableBits];
    uint16_t cLeft[2 * kLzssLiteralLengthSymbols];
    uint16_t cRight[2 * kLzssLiteralLengthSymbols];
    // Like the encoder's pt, this and the tables after it hold the code-length code first and the
    // distance code afterwards.
    uint8_t ptLen[kLzssCodeLengthSymbols];
    uint16_t ptTable[1 << kOtherTableBits];
    uint16_t ptLeft[2 * kLzssCodeLengthSymbols];
    uint16_t ptRight[2 * kLzssCodeLengthSymbols];
};

struct TableView {
    int32_t symbols;
    const uint8_t* lengths;
    int32_t tableBits;
    uint16_t* table;
    uint16_t* left;
    uint16_t* right;
};

// Fills the lookup table and its tree from the lengths; false unless they form a complete code.
bool HuffBuildDecodeTable(const TableView& t) {
    uint32_t count[kLzssLongestCode + 1] = {};
    for (int32_t i = 0; i < t.symbols; ++i)
        ++count[t.lengths[i]];
    uint32_t start[kLzssLongestCode + 2] = {};
    for (int32_t len = 1; len <= kLzssLongestCode; ++len)
        start[len + 1] = start[len] + (count[len] << (kLzssLongestCode - len));
    // Rejects sets with too many or too few codes. Past this check the codes cover the table
    // without gaps or overlaps.
    if (start[kLzssLongestCode + 1] != kCompleteCode) return false;
    const int32_t jut = kLzssLongestCode - t.tableBits;
    uint32_t weight[kLzssLongestCode + 1] = {};
    for (int32_t len = 1; len <= kLzssLongestCode; ++len) {
        // Codes that fit the table have their start scaled to table slots, and each fills all
        // slots beginning with its bits: with 8 table bits, a 3-bit code fills 32. Longer codes
        // stay aligned to the longest length.
        if (len <= t.tableBits) {
            start[len] >>= jut;
            weight[len] = 1u << (t.tableBits - len);
        } else {
            weight[len] = 1u << (kLzssLongestCode - len);
        }
    }
    std::fill(t.table, t.table + (1 << t.tableBits), 0);
    int32_t avail = t.symbols;
    const uint32_t mask = 1u << (15 - t.tableBits);
    for (int32_t ch = 0; ch < t.symbols; ++ch) {
        const int32_t len = t.lengths[ch];
        if (len == 0) continue;
        const uint32_t next = start[len] + weight[len];
        if (len <= t.tableBits) {
            for (uint32_t i = start[len]; i < next; ++i)
                t.table[i] = static_cast<uint16_t>(ch);
        } else {
            uint32_t k = start[len];
            // The leading bits of a long code choose a table slot, and each remaining bit chooses
            // left or right in a tree hanging from it. Codes with the same leading bits share that
            // slot and its upper nodes.
            uint16_t* p = &t.table[k >> jut];
            for (int32_t i = len - t.tableBits; i != 0; --i) {
                if (*p == 0) {
                    // Keeps node numbers within left and right, which have two entries for each
                    // symbol.
                    if (avail >= 2 * t.symbols) return false;
                    t.left[avail] = t.right[avail] = 0;
                    *p = static_cast<uint16_t>(avail++);
                }
                p = (k & mask) ? &t.right[*p] : &t.left[*p];
                k <<= 1;
            }
            *p = static_cast<uint16_t>(ch);
        }
        start[len] = next;
    }
    return true;
}

struct Decoder {
    BitReader bits;
    DecodeTables* t;
    std::span<uint8_t> out;
    size_t produced = 0;
    uint32_t blockLeft = 0;

    TableView LiteralTable() {
        return {
            kLzssLiteralLengthSymbols, t->cLen, kLiteralTableBits, t->cTable, t->cLeft, t->cRight};
    }
    TableView OtherTable(int32_t symbols) {
        return {symbols, t->ptLen, kOtherTableBits, t->ptTable, t->ptLeft, t->ptRight};
    }
    // One symbol through the table and its tree; -1 when the walk leaves the code.
    int32_t LzssDecodeSymbol(const TableView& v) {
        // Looks at as many bits as the longest code has, but only the decoded symbol's length is
        // consumed below. In a one-symbol code that length is 0, so no bits are used up.
        const uint32_t window = bits.Peek(kLzssLongestCode);
        int32_t j = v.table[window >> (kLzssLongestCode - v.tableBits)];
        uint32_t mask = 1u << (kLzssLongestCode - 1 - v.tableBits);
        while (j >= v.symbols) {
            // All bits of the longest code have been followed without reaching a symbol, or the
            // node number lies outside the tree arrays.
            if (mask == 0 || j >= 2 * v.symbols) return -1;
            j = (window & mask) ? v.right[j] : v.left[j];
            mask >>= 1;
        }
        bits.Drop(v.lengths[j]);
        return j;
    }
    bool ReadCodeLengthCode(int32_t symbols, int32_t countBits, int32_t zeroCountAfter);
    bool ReadLiteralLengthCode();
    bool ReadBlockHeader() {
        blockLeft = bits.Get(kBlockCountBits);
        // The order matters: the literal/length lengths are decoded with the first code, and the
        // distance code then overwrites that code's tables.
        return ReadCodeLengthCode(kLzssCodeLengthSymbols, kCodeLengthCountBits, kZeroCountAfter) &&
               ReadLiteralLengthCode() &&
               ReadCodeLengthCode(kLzssDistanceSymbols, kDistanceCountBits, -1);
    }
};

bool Decoder::ReadCodeLengthCode(int32_t symbols, int32_t countBits, int32_t zeroCountAfter) {
    const auto n = static_cast<int32_t>(bits.Get(countBits));
    if (n > symbols) return false;
    std::fill(t->ptLen, t->ptLen + kLzssCodeLengthSymbols, 0);
    if (n == 0) {
        const uint32_t only = bits.Get(countBits);
        if (only >= static_cast<uint32_t>(symbols)) return false;
        // Every slot gives the one symbol, and the lengths cleared above make decoding it take no
        // bits.
        std::fill(t->ptTable, t->ptTable + (1 << kOtherTableBits), static_cast<uint16_t>(only));
        return true;
    }
    for (int32_t i = 0; i < n;) {
        int32_t k = static_cast<int32_t>(bits.Get(3));
        if (k == 7) {
            // The limit keeps the length within the count array of HuffBuildDecodeTable and ends
            // the loop on an endless run of ones.
            while (bits.Get(1) == 1)
                if (++k > kLzssLongestCode) return false;
        }
        t->ptLen[i++] = static_cast<uint8_t>(k);
        // Only the index moves, because the skipped lengths were already cleared. It may step past
        // n, which simply ends the loop.
        if (i == zeroCountAfter) i += static_cast<int32_t>(bits.Get(2));
    }
    return HuffBuildDecodeTable(OtherTable(symbols));
}

bool Decoder::ReadLiteralLengthCode() {
    const auto n = static_cast<int32_t>(bits.Get(kLiteralLengthCountBits));
    if (n > kLzssLiteralLengthSymbols) return false;
    std::fill(t->cLen, t->cLen + kLzssLiteralLengthSymbols, 0);
    if (n == 0) {
        const uint32_t only = bits.Get(kLiteralLengthCountBits);
        if (only >= static_cast<uint32_t>(kLzssLiteralLengthSymbols)) return false;
        std::fill(t->cTable, t->cTable + (1 << kLiteralTableBits), static_cast<uint16_t>(only));
        return true;
    }
    const TableView lengthsCode = OtherTable(kLzssCodeLengthSymbols);
    for (int32_t i = 0; i < n;) {
        const int32_t s = LzssDecodeSymbol(lengthsCode);
        if (s < 0) return false;
        if (s > 2) {
            t->cLen[i++] = static_cast<uint8_t>(s - 2);
            continue;
        }
        const int32_t run = s == 0   ? 1
                            : s == 1 ? static_cast<int32_t>(bits.Get(4)) + 3
                                     : static_cast<int32_t>(bits.Get(kLiteralLengthCountBits)) + 20;
        // A run may not pass the announced number of lengths, which also keeps i inside cLen.
        if (run > n - i) return false;
        i += run;
    }
    return HuffBuildDecodeTable(LiteralTable());
}

// Produces `count` more bytes; false on a stream that is not well formed.
bool LzssDecodeBytes(Decoder& d, size_t count) {
    const size_t end = d.produced + count;
    // The views can be made before a header is read: they point at arrays that each header refills
    // in place.
    const TableView literals = d.LiteralTable();
    const TableView distances = d.OtherTable(kLzssDistanceSymbols);
    while (d.produced < end) {
        if (d.blockLeft == 0 && !d.ReadBlockHeader()) return false;
        // A stored count of 0 means 65536 symbols: taking one wraps to 65535 left. The 16-bit
        // count field writes 65536 as 0 in the same way.
        d.blockLeft = (d.blockLeft - 1) & 0xFFFF;
        const int32_t s = d.LzssDecodeSymbol(literals);
        if (s < 0) return false;
        if (s < kLiteralSymbols) {
            d.out[d.produced++] = static_cast<uint8_t>(s);
            continue;
        }
        int32_t j = d.LzssDecodeSymbol(distances);
        if (j < 0) return false;
        const uint32_t coded = j == 0 ? 0 : (1u << (j - 1)) + d.bits.Get(j - 1);
        // The distance is coded + 1, so this rejects a match that would begin before the first
        // byte of output.
        if (coded >= d.produced) return false;
        size_t from = d.produced - coded - 1;
        // Copies one byte at a time because source and target may overlap; with distance 1 the
        // last byte is repeated. A match reaching past `end` is cut there.
        for (int32_t k = s - kMatchSymbolBase; k > 0 && d.produced < end; --k)
            d.out[d.produced++] = d.out[from++];
    }
    return true;
}

} // namespace

// Turns capped leaf counts into a complete code without changing the number of leaves. The sum
// must not start below kCompleteCode, which holds for counts taken from a full binary tree.
void HuffLimitLengths(uint32_t leavesAtDepth[kLzssLongestCode + 1]) {
    uint32_t sum = 0;
    for (int32_t d = kLzssLongestCode; d > 0; --d)
        sum += leavesAtDepth[d] << (kLzssLongestCode - d);
    while (sum != kCompleteCode) {
        // Each round drops one longest code and splits a shorter one into two that are one bit
        // longer, which lowers the sum by 1. With a limit of 3 for illustration, counts 1, 1, 3
        // sum to 4 + 2 + 3 = 9; one round gives 1, 0, 4 and the sum 8.
        --leavesAtDepth[kLzssLongestCode];
        for (int32_t d = kLzssLongestCode - 1; d > 0; --d) {
            if (leavesAtDepth[d] != 0) {
                --leavesAtDepth[d];
                leavesAtDepth[d + 1] += 2;
                break;
            }
        }
        --sum;
    }
}

// Builds a length-limited code from the frequencies and returns the tree's root. A result below n
// means at most one symbol occurs: it is that symbol, or 0 if there is none, and all lengths are
// 0. The frequencies array needs room for 2n - 1 entries, since inner nodes' sums are stored after
// the symbols.
int32_t HuffBuildTree(int32_t n, uint32_t* frequencies, HuffmanCode& code) {
    code.symbols = n;
    std::fill(code.lengths, code.lengths + n, 0);
    Heap heap;
    heap.freq = frequencies;
    heap.entries[1] = 0;
    for (int32_t i = 0; i < n; ++i)
        if (frequencies[i]) heap.entries[++heap.size] = i;
    if (heap.size < 2) {
        code.codes[heap.entries[1]] = 0;
        return heap.entries[1];
    }
    for (int32_t i = heap.size / 2; i >= 1; --i)
        heap.SiftDown(i);
    Tree tree;
    tree.n = n;
    int32_t leaves[kLzssLiteralLengthSymbols];
    int32_t leafCount = 0;
    int32_t avail = n;
    int32_t k = 0;
    do {
        const int32_t i = heap.entries[1];
        // Symbols are noted in the order they leave the heap, from rarest to most frequent.
        if (i < n) leaves[leafCount++] = i;
        heap.entries[1] = heap.entries[heap.size--];
        heap.SiftDown(1);
        // The second smallest is read but not removed; the new node takes its place, so each round
        // shrinks the heap by one.
        const int32_t j = heap.entries[1];
        if (j < n) leaves[leafCount++] = j;
        k = avail++;
        frequencies[k] = frequencies[i] + frequencies[j];
        heap.entries[1] = k;
        heap.SiftDown(1);
        tree.left[k] = i;
        tree.right[k] = j;
    } while (heap.size > 1);
    tree.HuffCountLengths(k, 0);
    HuffLimitLengths(tree.leavesAtDepth);
    // Hands the longest lengths to the rarest symbols. Only the counts at each depth matter here,
    // so the corrected counts can be used without rearranging the tree.
    int32_t next = 0;
    for (int32_t d = kLzssLongestCode; d > 0; --d)
        for (uint32_t c = 0; c < tree.leavesAtDepth[d]; ++c)
            code.lengths[leaves[next++]] = static_cast<uint8_t>(d);
    AssignCanonicalCodes(code);
    return k;
}

int32_t LzssCompress(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    if (source.size() > static_cast<size_t>(INT32_MAX / 2)) return kCodecFailed;
    auto* dict = reinterpret_cast<Dictionary*>(NewPtr(sizeof(Dictionary)));
    if (!dict) return memFullErr;
    int32_t size = kLzssSymbolBuffer;
    Ptr buffer = NewPtr(size);
    // Tries again with about nine tenths of the size until it falls below the least allowed. A
    // smaller buffer only means more blocks, and the expander needs no notice because each block
    // states its symbol count.
    while (!buffer && (size = size / 10 * 9) >= kLzssLeastSymbolBuffer)
        buffer = NewPtr(size);
    if (!buffer) {
        DisposePtr(reinterpret_cast<Ptr>(dict));
        return memFullErr;
    }
    // Only the heads need a starting value: a slot of `previous` is read only for a position
    // already entered, and entering it wrote the slot.
    std::fill(std::begin(dict->head), std::end(dict->head), kNoPosition);
    Encoder e;
    e.in = source;
    e.bits.out = destination;
    e.dict = dict;
    e.buffer = reinterpret_cast<uint8_t*>(buffer);
    e.bufferSize = size;
    LzssEncodeBlock(e);
    DisposePtr(buffer);
    DisposePtr(reinterpret_cast<Ptr>(dict));
    // The writer kept counting past the end without storing, so this is where a destination that
    // is too small shows up.
    if (e.bits.position > destination.size()) return kCodecFailed;
    return static_cast<int32_t>(e.bits.position);
}

int32_t LzssExpand(std::span<const uint8_t> source, std::span<uint8_t> destination,
                   int32_t length) {
    // The length comes from the caller because the stream does not store it. This check also keeps
    // the decoder's writes inside the destination, since decoding stops at that length.
    if (length < 0 || static_cast<size_t>(length) > destination.size()) return kCodecFailed;
    auto* tables = reinterpret_cast<DecodeTables*>(NewPtrClear(sizeof(DecodeTables)));
    if (!tables) return memFullErr;
    Decoder d{BitReader{source}, tables, destination};
    const bool ok = LzssDecodeBytes(d, static_cast<size_t>(length));
    DisposePtr(reinterpret_cast<Ptr>(tables));
    // After a failure the destination may already hold the bytes produced before the error.
    return ok ? length : kCodecFailed;
}
