/*
 * Turns the text listing of command syntax into the bytes of the resource, in three steps that
 * share a vector of commands. Reading splits the text into commands and states and stops at the
 * first malformed line. Checking refuses what the layout cannot hold, then writes a trial table
 * and runs the table's own check on those bytes, mapping a fault back to its listing line. Writing
 * does no checks of its own, so callers check first. An empty message in the returned problem
 * means success.
 */
#include "SyntaxListing.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

constexpr int32_t kStateFields = 7;

// High byte first, whatever the host's byte order: 300 is stored as 01 2C and -1 as FF FF. The
// vector must already reach past the last byte written.
void PutS16(std::vector<uint8_t>& out, size_t at, int32_t v) {
    out[at] = uint8_t(uint16_t(v) >> 8);
    out[at + 1] = uint8_t(v);
}

void PutS32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

SyntaxProblem Problem(int32_t line, const std::string& message, int32_t listing = 0) {
    return SyntaxProblem{line, message, listing};
}

// Reads through a wider type so that a value beyond 32 bits is refused, not cut. Extraction stops
// at the first character that is not part of the number: "3x" gives 3 and leaves "x", which the
// caller's next read refuses. On failure the target is left as it was.
bool ReadNumber(std::istringstream& in, int32_t* value) {
    long long v = 0;
    if (!(in >> v) || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

bool InRange(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

// The values fit the bytes and words of the layout (their rules are the table's check), and the
// flags are 0 or 1.
SyntaxProblem CheckWidths(const SyntaxCommand& c, size_t index) {
    const SyntaxState& s = c.states[index];
    const std::string where =
        "command " + std::to_string(c.number) + " state " + std::to_string(index + 1) + ": ";
    // The writer narrows these to one byte, so without this test a kind of 256 would be stored as
    // 0 and the check on the bytes would see a valid kind.
    if (!InRange(s.kind, 0, UINT8_MAX) || !InRange(s.mode, 0, UINT8_MAX))
        return Problem(s.line, where + "the kind and the mode each fit a byte", c.listing);
    if (!InRange(s.skippable, 0, 1) || !InRange(s.delimiter, 0, 1))
        return Problem(s.line, where + "skippable and delimiter are 0 or 1", c.listing);
    for (int32_t ref : {s.mismatch, s.nextA, s.nextB})
        if (!InRange(ref, INT16_MIN, INT16_MAX))
            return Problem(s.line, where + "state " + std::to_string(ref) + " does not fit 16 bits",
                           c.listing);
    return {};
}

// The problem a fault of the table names, at the listing and line of its command and state.
SyntaxProblem ProblemAt(const std::vector<SyntaxCommand>& commands, const SyntaxTableFault& fault,
                        const std::string& message) {
    for (const SyntaxCommand& c : commands) {
        if (c.number != fault.command) continue;
        // Fault states count from 1. A state of 0, or one past the end, falls back to the line of
        // the command itself.
        if (fault.state >= 1 && size_t(fault.state) <= c.states.size())
            return Problem(c.states[size_t(fault.state - 1)].line, message, c.listing);
        return Problem(c.line, message, c.listing);
    }
    return Problem(0, message);
}

} // namespace

SyntaxProblem ReadSyntaxListing(const std::string& text, std::vector<SyntaxCommand>* commands,
                                int32_t listing) {
    commands->clear();
    std::istringstream lines(text);
    std::string raw;
    int32_t lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // Without a "#", find gives npos and the whole line is kept.
        const std::string content = raw.substr(0, raw.find('#'));
        std::istringstream in(content);
        std::string first;
        if (!(in >> first)) continue;
        if (first == "command") {
            SyntaxCommand c;
            c.line = lineNumber;
            c.listing = listing;
            std::string rest;
            if (!ReadNumber(in, &c.number) || (in >> rest))
                return Problem(lineNumber, "\"command\" takes one number", listing);
            commands->push_back(c);
            continue;
        }
        if (commands->empty())
            return Problem(lineNumber, "a state before the first \"command\"", listing);
        // The word test above consumed the first number, so the state is read again from the start
        // of the line.
        std::istringstream state(content);
        int32_t v[kStateFields];
        for (int32_t& x : v)
            if (!ReadNumber(state, &x))
                return Problem(lineNumber,
                               "a state is seven numbers: kind, mismatch, skippable, mode, "
                               "delimiter, next A, next B",
                               listing);
        std::string rest;
        if (state >> rest)
            return Problem(lineNumber, "more than seven numbers in a state", listing);
        commands->back().states.push_back(
            SyntaxState{v[0], v[1], v[2], v[3], v[4], v[5], v[6], lineNumber});
    }
    return {};
}

SyntaxProblem CheckSyntaxCommands(const std::vector<SyntaxCommand>& commands) {
    std::set<int32_t> numbers;
    for (const SyntaxCommand& c : commands) {
        if (!InRange(c.number, 0, kSyntaxLastCommand))
            return Problem(c.line, "command " + std::to_string(c.number) + " outside 0 to 2065",
                           c.listing);
        // Duplicates must go before the write: both blocks would be emitted, but the single offset
        // slot would keep only the later one.
        if (!numbers.insert(c.number).second)
            return Problem(c.line, "command " + std::to_string(c.number) + " listed twice",
                           c.listing);
        // The count is stored as a signed 16-bit word.
        if (c.states.size() > size_t(INT16_MAX))
            return Problem(c.line, "command " + std::to_string(c.number) + " has too many states",
                           c.listing);
        for (size_t i = 0; i < c.states.size(); ++i)
            if (SyntaxProblem p = CheckWidths(c, i); !p.Ok()) return p;
    }
    // The number check above keeps the offset write inside the table, so this must come after the
    // loop.
    const std::vector<uint8_t> bytes = WriteSyntaxTable(commands);
    SyntaxTableFault fault;
    if (CheckSyntaxTable(bytes.data(), bytes.size(), &fault)) return {};
    std::string where = "command " + std::to_string(fault.command);
    where += fault.state > 0 ? " state " + std::to_string(fault.state) + ": " : ": ";
    return ProblemAt(commands, fault, where + fault.reason);
}

std::vector<uint8_t> WriteSyntaxTable(const std::vector<SyntaxCommand>& commands) {
    std::vector<const SyntaxCommand*> ordered;
    for (const SyntaxCommand& c : commands)
        ordered.push_back(&c);
    // Sorts pointers, leaving the caller's commands in their listing order.
    std::sort(ordered.begin(), ordered.end(),
              [](const SyntaxCommand* a, const SyntaxCommand* b) { return a->number < b->number; });
    std::vector<uint8_t> out(size_t(kSyntaxOffsetTableSize), 0);
    for (const SyntaxCommand* c : ordered) {
        const size_t block = out.size();
        // Slots are 4 bytes, indexed by number: if command 3 comes first, bytes 12 to 15 receive
        // 8264, as 00 00 20 48. A number that is not listed keeps offset 0.
        PutS32(out, size_t(4 * c->number), int32_t(block));
        out.resize(block + size_t(kSyntaxBlockHeaderSize) +
                       c->states.size() * size_t(kSyntaxStateSize),
                   0);
        PutS16(out, block, int32_t(c->states.size()));
        for (size_t i = 0; i < c->states.size(); ++i) {
            const SyntaxState& s = c->states[i];
            const size_t at = block + size_t(kSyntaxBlockHeaderSize) + i * size_t(kSyntaxStateSize);
            out[at] = uint8_t(s.kind);
            PutS16(out, at + 2, s.mismatch);
            out[at + 4] = uint8_t(s.skippable);
            out[at + 5] = uint8_t(s.mode);
            out[at + 6] = uint8_t(s.delimiter);
            PutS16(out, at + 8, s.nextA);
            PutS16(out, at + 10, s.nextB);
        }
    }
    return out;
}
