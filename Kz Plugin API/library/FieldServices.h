// The host's field and variable services and the block helpers that both generations of the
// field functions share.
#pragma once

#include <cstring>

#include "LibraryState.h"

namespace kzpa::fields {

enum FieldService : int32_t {
    kGetField = 17,
    kSetField = 18,
    kGetVariable = 19,
    kSetVariable = 20,
    kGetInterprocessVariable = 125,
    kSetInterprocessVariable = 126,
    kClearVariable = 410,
};

template <class Block> Block FieldBlock(int16_t table, int16_t field) {
    Block block = kzpa::NewBlockOf<Block>();
    kzpa::Older(block).fTable = table;
    kzpa::Older(block).fField = field;
    return block;
}

// Reads a field; the block as the host answered it, the last error set.
template <class Block> Block GetField(int16_t table, int16_t field) {
    Block block = FieldBlock<Block>(table, field);
    kzpa::SendKeepError(kGetField, block);
    return block;
}

template <class Block> void SetField(Block& block) {
    kzpa::Older(block).fHandle = nullptr;
    kzpa::Older(block).fError = 0;
    kzpa::SendKeepError(kSetField, block);
}

// Reads (`set` false) or assigns the variable the block names; `variable` is where the host
// reads or writes its value.
template <class Block>
void SendVariable(Block& block, bool set, bool interprocess, PA_Variable* variable) {
    kzpa::Older(block).fHandle = reinterpret_cast<PA_Handle>(variable);
    kzpa::Older(block).fError = 0;
    const FieldService service = set ? (interprocess ? kSetInterprocessVariable : kSetVariable)
                                     : (interprocess ? kGetInterprocessVariable : kGetVariable);
    kzpa::SendKeepError(service, block);
}

// What a variable read answers when the host fills nothing.
inline PA_Variable UndefinedVariable() {
    PA_Variable result;
    std::memset(&result, 0, sizeof result);
    result.fType = eVK_Undefined;
    return result;
}

} // namespace kzpa::fields
