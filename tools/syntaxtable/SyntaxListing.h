// The listing of the built-in commands' syntax, and the "SYNT" 0 resource it compiles into.
//
// The listing is text. "#" starts a comment that runs to the end of the line; blank lines are
// passed over. "command n" (n from 0 to 2065) opens the block of command n; each line after
// it, up to the next "command", is one state, states numbered from 1 in their order, as seven
// numbers: kind (0 to 31), mismatch state, skippable (0 or 1), mode (0 to 3), delimiter
// required (0 or 1), next state A, next state B. A state reference is -1 (none) or 1 to N, N
// the command's number of states; a command without state lines has N = 0. Following the
// mismatch states from any state never comes back to a state already passed.
//
// The resource is laid out as language/SyntaxTableCheck.h describes, the blocks from 8264 in
// command order with work words of 0; the rules of its states are checked on the bytes written,
// by the check the application runs when it loads the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/SyntaxTableCheck.h"

struct SyntaxState {
    int32_t kind = 0;
    int32_t mismatch = -1;
    int32_t skippable = 0;
    int32_t mode = 0;
    int32_t delimiter = 0;
    int32_t nextA = -1;
    int32_t nextB = -1;
    int32_t line = 0; // of the listing, for the messages
};

struct SyntaxCommand {
    int32_t number = 0;
    int32_t line = 0;    // of the listing, for the messages
    int32_t listing = 0; // which of several listings it came from, for the messages
    std::vector<SyntaxState> states;
};

// What reading or checking found wrong: the line of the listing and why ("" when all is well).
struct SyntaxProblem {
    int32_t line = 0;
    std::string message;
    int32_t listing = 0; // the listing of the command it names (0 for a single listing)
    bool Ok() const { return message.empty(); }
};

// Reads the listing's commands in their order, each marked as coming from listing number
// `listing` (the table may be written from several listings, one per theme of commands).
SyntaxProblem ReadSyntaxListing(const std::string& text, std::vector<SyntaxCommand>* commands,
                                int32_t listing = 0);
// The rules of the header above, over the commands of every listing: command numbers in range
// and listed once, kinds, flags and
// modes in range, state references within the command, no mismatch chain back to a state.
SyntaxProblem CheckSyntaxCommands(const std::vector<SyntaxCommand>& commands);
// The resource's bytes of checked commands.
std::vector<uint8_t> WriteSyntaxTable(const std::vector<SyntaxCommand>& commands);
