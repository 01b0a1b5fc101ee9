// The parameters of the BLOB commands (commands/BlobBytes.h, BlobRecords.h, DocumentBlobs.h) as
// they all read them: number parameters and results, the bare operator `*`, offset variables,
// the process's OK flag and the BLOB a parameter holds.
//
// Parameter n is the call's slot n - 1: a value cell (its byte 1 is 0), or an 88-byte
// reference or operator record (byte 1 is 1). `*` is the operator record whose token kind is
// 0 and whose operator code (byte 2) is 3.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"
#include "commands/TextCells.h"
#include "language/ParameterAccess.h"
#include "toolbox/core/ValueCell.h"

// The most bytes a BLOB may hold: every size and offset sum is checked against it in 64 bits.
constexpr int64_t kBlobSizeMax = INT32_MAX;

// The parameter access view of the call: field parameters name the open database's tables,
// table 0 the running method's default table.
CommandParameters ParametersOf(const CommandCall* call);
// Whether parameter n was given.
bool HasParameter(const CommandCall* call, int16_t n);
// Whether parameter n is the bare operator `*`.
bool IsStarParameter(const CommandCall* call, int16_t n);
// Parameter n's value cell (ValueParameter) is the commands' one, in commands/TextCells.h.
// A number parameter: a long or time as it is, a real rounded to a long; `absent` when the
// parameter is missing or holds no number.
int32_t NumberParameter(const CommandCall* call, int16_t n, int32_t absent);
// A real parameter: a long or time converted; 0 when it holds no number.
double RealParameter(const CommandCall* call, int16_t n);
// The number result: a long when the result cell is of the long kind, otherwise a real.
void SetNumberResult(const CommandCall* call, double value);
// A real cut toward zero, held to the long range (a NaN gives 0).
int32_t TruncateToLong(double x);

// The running process's OK flag, and its copy into the OK variable.
void SetCommandOK(int16_t ok);
int16_t CommandOK();
void StoreCommandOK();

// The BLOB that parameter n holds: its handle (null for none) and the cell it was read into.
struct BlobParameter {
    Handle handle = nullptr;
    ValueCell cell{};
};
BlobParameter GetBlobParameter(const CommandCall* call, int16_t n);
// Stores the BLOB's changed handle back into parameter n; a handle the command made itself
// goes in with `made`. A parameter that cannot take a new handle disposes it. An element of a
// BLOB array keeps the handle it was changed in.
void StoreBlobParameter(const CommandCall* call, int16_t n, BlobParameter& blob, bool made);
