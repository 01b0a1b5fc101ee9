// The parameters of a built-in command as the commands that take a variable, a picture, a BLOB
// or an array by reference read and write them, and the process's text-array result.
//
// A command receives its parsed parameters: each a field, a parameter of the running method
// (by number) or a variable (by name, scope and element index). Method parameters are the
// cells the running method was called with (SetCurrentMethodParameters; none while no method
// runs). The process's parameter cell (the first scratch cell of its record) doubles as the
// text-array result: ResizeTextArrayResult makes it the array of the variable named and
// AppendTextArrayResult appends to it; both store it back into that variable, so that the
// variable and the cell always hold the same elements.
//
// Field parameters are resolved by the database access layer (access/CurrentRecords.h) against
// the call's database and table context: a picture or BLOB field gives and takes the handle of
// the current record's buffer. The current record buffer of a table context is access's
// GetTableRecordBuffer.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "access/CurrentRecords.h"
#include "toolbox/core/ValueCell.h"

typedef struct OpaqueWindowPtr* WindowRef;

// The kinds of a parameter record (language/CommandCall.h) that name a storage place.
constexpr int16_t kParameterField = 3;
constexpr int16_t kParameterVariable = 9;
constexpr int16_t kParameterMethod = 13;
constexpr int32_t kParameterRecordSize = 88;

// What a parameter record names, read out of it.
struct ParsedParameter {
    int16_t kind = 0;     // 3 field, 9 variable, 13 method parameter; 0 for anything else
    Str31 name = {0};     // a variable's name
    int16_t number = 0;   // a method parameter's number (its magnitude is used)
    int32_t element = -1; // -1: the whole variable
    uint8_t scope = 1;
    int32_t frame = 0;
    FieldReference field; // a field parameter's field
};

// Reads a parameter record as the command call makes it: a reference record of a variable or
// a field (language/ReferenceReading.h), or a method parameter's token. A value cell, an
// operator or a null record gives kind 0.
ParsedParameter ReadParameterRecord(const void* record);
// The 88-byte record of a variable, field or method parameter, as the command call makes it:
// for callers that hand a command parameters of their own.
void MakeParameterRecord(const ParsedParameter& parameter, uint8_t record[kParameterRecordSize]);

// What these functions read of the command call: its result cell and its parameters (1-based
// through n, parameter n's record at parameters[n - 1]).
struct CommandParameters {
    ValueCell* result = nullptr;
    void* const* parameters = nullptr;
    int16_t count = 0;
    // The database the command runs on, whose tables field parameters name (null: none).
    DataFileContext* database = nullptr;
    // The descriptor of the table that field parameters of table 0 name (null: none).
    Handle tableContext = nullptr;
};

// The result cell takes the text: an inline string (kind 24) up to 80 bytes of it, cut to its
// capacity without splitting a two-byte character; any other result becomes a text with a copy
// of the bytes (an empty handle for no text; no handle when the copy fails).
void StoreTextInResultCell(const CommandParameters& call, Handle text);

// The running method's parameter cells (cell 1 to count at cells[0 .. count - 1]).
void SetCurrentMethodParameters(ValueCell* cells, int16_t count);

// The process's scratch cells: the parameter cell (the text-array result) and the second.
ValueCell& ParameterCell();
ValueCell& SecondParameterCell();

// Parameter n when it is a variable: its value (with its element index) read into the second
// parameter cell, and the parameter into *out (may be null); otherwise error 30 and false.
bool GetParamVariable(const CommandParameters& call, int16_t n, ParsedParameter* out = nullptr);
// The variable's value as a long: a real truncated toward zero, a long or time as it is; false
// for other kinds.
bool GetParamVariableLong(const CommandParameters& call, int16_t n, int32_t* out);
// The kind of parameter n's value (5 when there is none).
ValueKind GetParamValueType(const CommandParameters& call, int16_t n);
// A long method parameter stays long, another becomes a real; a variable as SetLongThroughRef.
void SetParamLong(const CommandParameters& call, int16_t n, int32_t value);
// A method parameter's cell becomes a boolean; a variable as SetBooleanThroughRef.
void SetParamBoolean(const CommandParameters& call, int16_t n, bool value);

// The handle of a picture (kind 10) or BLOB (kind 30) parameter, or of such an element of a
// picture or BLOB array; null otherwise. `cell` receives the value read.
Handle GetParamPictureOrBlob(const CommandParameters& call, int16_t n, ValueKind kind,
                             ValueCell* cell);
// Stores the handle (taken over) into the parameter; a parameter that cannot take it (a
// declared variable of another kind: error 64; a method parameter past the count) disposes it.
void SetParamPictureOrBlob(const CommandParameters& call, int16_t n, Handle handle, ValueKind kind);

// Stores the handle (the caller keeps it when it is not stored): a field of the kind's type
// takes it; otherwise, when the variable is not declared or `cell` holds the kind or nothing,
// `cell` becomes (kind, handle, handle size) and is written to the variable or to the method
// parameter. Answers whether it was stored.
bool SetParamHandle(const CommandParameters& call, int16_t n, Handle handle, ValueKind kind,
                    ValueCell* cell);

// Makes parameter n's variable an empty text array of size + 1 elements (a fixed-width array
// keeps its width); an element parameter raises 52. A negative size or one whose bytes pass the
// memory manager's limit changes nothing and sets the last error to -108. Errors already set stop
// it.
void ResizeTextArrayResult(const CommandParameters& call, int16_t n, int32_t size);
// Appends the text to the text-array result; nothing while an error is set; a growth that
// fails keeps the count and the elements. Answers whether it was appended.
bool AppendTextArrayResult(ConstStr255Param text);
// Makes parameter n's variable a cleared number array of size + 1 elements (a real, integer or
// long array keeps its kind; anything else becomes a real array); an element parameter raises
// 52. Answers true when it failed
// (an error is set, memory ran short, a negative or too large size: nothing changed).
bool ResizeNumberArrayParam(const CommandParameters& call, int16_t n, int32_t size,
                            ValueCell* cell);

// Whether the window is the front-most of the running process's windows (walking the window list
// from the front).
bool IsFirstProcessWindow(WindowRef window);
// Whether another window of the running process (or its default window) comes before its current
// window (its current form window, else its default window) in the window list, or none of them
// is in the list; false while the process is edit-blocked.
bool OtherProcessWindowInFront();

// The animated cursor list: a copy of resource 'acur' 0 (else 'acur' 2), each frame's cursor
// id replaced by the handle of that 'CURS' (the list: a 16-bit frame count, a 16-bit frame
// counter, then per frame 4 bytes, the cursor id in the first two). The previous list is
// released first (the cursors stay the resource map's). False, with no list, when neither
// resource is there, it is shorter than its 4-byte head or memory runs short; a frame whose
// cursor is missing gets none.
constexpr ResType kAnimatedCursorType = 0x61637572; // 'acur'
constexpr int16_t kAnimatedCursorsId = 0;
constexpr int16_t kAnimatedCursorsFallbackId = 2;
bool LoadAnimatedCursors();
// The list loaded (null: none), its frame count and frame i's cursor (0-based; null outside).
Handle AnimatedCursorList();
int16_t AnimatedCursorCount();
Handle AnimatedCursor(int16_t frame);
void ReleaseAnimatedCursors();
