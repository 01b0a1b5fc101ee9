#include "SyntaxListing.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

constexpr int32_t kStateFields = 7;

void PutS16(std::vector<uint8_t>& out, size_t at, int32_t v) {
    out[at] = uint8_t(uint16_t(v) >> 8);
    out[at + 1] = uint8_t(v);
}

void PutS32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

SyntaxProblem Problem(int32_t line, const std::string& message) {
    return SyntaxProblem{line, message};
}

bool ReadNumber(std::istringstream& in, int32_t* value) {
    long long v = 0;
    if (!(in >> v) || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

bool InRange(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

bool IsStateReference(int32_t v, int32_t n) {
    return v == -1 || InRange(v, 1, n);
}

SyntaxProblem CheckState(const SyntaxCommand& c, size_t index) {
    const SyntaxState& s = c.states[index];
    const auto n = int32_t(c.states.size());
    const int32_t line = s.line;
    const std::string where =
        "command " + std::to_string(c.number) + " state " + std::to_string(index + 1) + ": ";
    if (!InRange(s.kind, 0, kSyntaxLastKind)) return Problem(line, where + "kind outside 0 to 31");
    if (!InRange(s.skippable, 0, 1) || !InRange(s.delimiter, 0, 1))
        return Problem(line, where + "skippable and delimiter are 0 or 1");
    if (!InRange(s.mode, 0, kSyntaxLastMode)) return Problem(line, where + "mode outside 0 to 3");
    for (int32_t ref : {s.mismatch, s.nextA, s.nextB})
        if (!IsStateReference(ref, n))
            return Problem(line, where + "state " + std::to_string(ref) + " is not -1 or 1 to " +
                                     std::to_string(n));
    return {};
}

// Following the mismatch states from every state never comes back to one already passed.
SyntaxProblem CheckMismatchChains(const SyntaxCommand& c) {
    const auto n = int32_t(c.states.size());
    for (int32_t first = 1; first <= n; ++first) {
        std::vector<bool> seen(size_t(n) + 1, false);
        for (int32_t s = first; s != -1; s = c.states[size_t(s - 1)].mismatch) {
            if (seen[size_t(s)])
                return Problem(c.line, "command " + std::to_string(c.number) +
                                           ": the mismatch states from state " +
                                           std::to_string(first) + " come back to state " +
                                           std::to_string(s));
            seen[size_t(s)] = true;
        }
    }
    return {};
}

} // namespace

SyntaxProblem ReadSyntaxListing(const std::string& text, std::vector<SyntaxCommand>* commands) {
    commands->clear();
    std::istringstream lines(text);
    std::string raw;
    int32_t lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        const std::string content = raw.substr(0, raw.find('#'));
        std::istringstream in(content);
        std::string first;
        if (!(in >> first)) continue;
        if (first == "command") {
            SyntaxCommand c;
            c.line = lineNumber;
            std::string rest;
            if (!ReadNumber(in, &c.number) || (in >> rest))
                return Problem(lineNumber, "\"command\" takes one number");
            commands->push_back(c);
            continue;
        }
        if (commands->empty()) return Problem(lineNumber, "a state before the first \"command\"");
        std::istringstream state(content);
        int32_t v[kStateFields];
        for (int32_t& x : v)
            if (!ReadNumber(state, &x))
                return Problem(lineNumber, "a state is seven numbers: kind, mismatch, skippable, "
                                           "mode, delimiter, next A, next B");
        std::string rest;
        if (state >> rest) return Problem(lineNumber, "more than seven numbers in a state");
        commands->back().states.push_back(
            SyntaxState{v[0], v[1], v[2], v[3], v[4], v[5], v[6], lineNumber});
    }
    return {};
}

SyntaxProblem CheckSyntaxCommands(const std::vector<SyntaxCommand>& commands) {
    std::set<int32_t> numbers;
    for (const SyntaxCommand& c : commands) {
        if (!InRange(c.number, 0, kSyntaxLastCommand))
            return Problem(c.line, "command " + std::to_string(c.number) + " outside 0 to 2065");
        if (!numbers.insert(c.number).second)
            return Problem(c.line, "command " + std::to_string(c.number) + " listed twice");
        if (c.states.size() > size_t(INT16_MAX))
            return Problem(c.line, "command " + std::to_string(c.number) + " has too many states");
        for (size_t i = 0; i < c.states.size(); ++i)
            if (SyntaxProblem p = CheckState(c, i); !p.Ok()) return p;
        if (SyntaxProblem p = CheckMismatchChains(c); !p.Ok()) return p;
    }
    return {};
}

std::vector<uint8_t> WriteSyntaxTable(const std::vector<SyntaxCommand>& commands) {
    std::vector<const SyntaxCommand*> ordered;
    for (const SyntaxCommand& c : commands)
        ordered.push_back(&c);
    std::sort(ordered.begin(), ordered.end(),
              [](const SyntaxCommand* a, const SyntaxCommand* b) { return a->number < b->number; });
    std::vector<uint8_t> out(size_t(kSyntaxOffsetTableSize), 0);
    for (const SyntaxCommand* c : ordered) {
        const size_t block = out.size();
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
