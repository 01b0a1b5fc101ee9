// Values of active objects bound to language variables: reading the bound variable and its
// selection array, the display text of one element of an array under the object's display
// format, copying an element into element 0, the type-ahead search over the elements and the
// text typed into a combo box stored back into element 0 of its array.
//
// Arrays here are those of kinds 14 real, 15 integer, 16 long, 17 date, 18 text and 21
// fixed-width string; a boolean array (22) is a selection array, not a list of choices.
// Element texts are written into one shared buffer (a length byte and up to 255 characters)
// or point into the element's own text: either stays valid until the next call, or until the
// source array is released.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

// The one-character display format that switches formatting off.
constexpr uint8_t kPlainDisplayFormat = '!';

// The bound variable (interprocess when the record says so, else process) into *cell, a copy
// that shares the variable's handles; an undefined cell when there is none. True when it is an
// array of kind 14, 15, 16, 17, 18 or 21.
bool ReadObjectBoundVariable(FormRecordHandle record, ValueCell* cell);
// The variable named as the bound one followed by "_" (the name cut to 35 characters), read the
// same way; true when it is a boolean array.
bool ReadObjectSelectionArray(FormRecordHandle record, ValueCell* cell);
// The bit of element n of a boolean array when n is not above its count; true otherwise.
bool IsArrayElementSelected(const ValueCell& cell, int32_t n);
// Element n (1 to the count, the caller checks) copied over element 0 of an array of one of the
// six kinds; a text array's element 0 gets its own copy of the text, its old one freed. False
// when nothing was copied.
bool CopyElementToSlotZero(ValueCell& cell, int32_t n);

// The display text of element n of the source value: *text and *length (into the shared buffer
// or into the element's text, read into the work cell that shares the source's handles), the
// out reference 0. False with an empty text for a negative n, an n past the count, a source that
// is no array, and an element of a kind that has no text.
bool GetObjectArrayElement(FormRecordHandle record, int32_t n, ValueCell* work,
                           const ValueCell& source, const uint8_t** text, int32_t* length,
                           int32_t* reference);
// False only for the display format "!".
bool UsesDisplayFormat(FormRecordHandle record);
// The record's display format (empty for records without one) into out.
void GetObjectDisplayFormat(FormRecordHandle record, Str255 out);

// The characters typed into every array object of the application: a key more than 45 ticks
// after the previous one empties it first; it holds at most 10 characters.
class TypeAheadBuffer {
public:
    static constexpr uint32_t kPauseTicks = 45;
    static constexpr int32_t kCapacity = 10;

    void AddKey(uint8_t character, uint32_t when);
    void Clear();
    // A length-byte string.
    const uint8_t* Text() const { return fText; }

private:
    uint8_t fText[kCapacity + 1] = {0};
    uint32_t fLastKey = 0;
};
TypeAheadBuffer& SharedTypeAheadBuffer();

// The element whose text sorts first among those not smaller than the buffer (the first of
// equal ones), 0 for none; a source that is no array or a hierarchical list gives 0.
int32_t FindElementByTypedText(FormRecordHandle record, const ValueCell& source,
                               const TypeAheadBuffer& buffer = SharedTypeAheadBuffer());

// Into out (a length-byte string, at most 255 characters): under a template the characters of
// the text that lie in its slot runs, in order; without one the text itself.
void ExtractEnteredCharacters(const uint8_t* text, int32_t length, Str255 out, Handle filter);
// What was typed into a combo box (kind 25) stored in element 0 of its array, the object marked
// modified when the element changed, and the array stored back through the object. Nothing for
// a variable that is no array of the six kinds.
void StoreTypedTextInArray(const uint8_t* text, int32_t length, FormRecordHandle record,
                           Handle filter);
