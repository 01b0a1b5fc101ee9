// Per-type conversion of the data of structure resources between the byte orders.
//
// A resource's data is held in memory in the structure's own order, big-endian; a swapped
// (little-endian) file keeps each resource converted by its type. SwapResourceToNative runs
// right after the data of a swapped file is read, SwapResourceToFile right before it is
// written (and SwapResourceToNative again afterwards gives the caller back its image).
//
// The type decides the rule: nothing; the whole resource as 16-bit or 32-bit words; only its
// first long; fixed fields; a numbered swap template (storage/DataFile.h) over
// the whole resource or per record; or a routine of its own that walks counted and length-prefixed
// structures. A count that governs a walk is read in memory order: after its own bytes are
// reversed when converting to memory order, before when converting to file order, so that both
// directions walk alike and a conversion there and back gives the bytes it started from.
//
// Rules of the walks:
//   W1 no byte at or past the resource's length is read or written; a layout that needs more
//      than is there sets the swap error flag (gSwapOverrun) and the walk stops, what was
//      converted so far staying converted;
//   W2 counts that are negative, or that would reach past the end, stop the walk (W1);
//   W3 nested form items are walked one after another, never by recursion, so that no depth of
//      nesting can exhaust the stack.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Templates that the conversions apply (storage/DataFile.h; the template file
// defines them). Header, map entry and type list of the file itself are converted field by field by
// the file object; their templates are there for tools that walk a file without it.
constexpr int32_t kSwapTemplatePseudoHeader = 1;
constexpr int32_t kSwapTemplatePseudoMapEntry = 2;
constexpr int32_t kSwapTemplatePseudoTypeList = 4;
constexpr int32_t kSwapTemplateFormItemHeader = 28;
constexpr int32_t kSwapTemplateFormStringItem = 29;
constexpr int32_t kSwapTemplateFormButton = 32;
constexpr int32_t kSwapTemplateFormField = 25;
constexpr int32_t kSwapTemplateFormTail = 27;
constexpr int32_t kSwapTemplateFormPicture = 30;
constexpr int32_t kSwapTemplateFormLine = 24;
constexpr int32_t kSwapTemplateMethodLine = 31;
constexpr int32_t kSwapTemplateHelpListRecord = 17;
constexpr int32_t kSwapTemplateTablePositions = 16;
constexpr int32_t kSwapTemplateFormFields = 33;
constexpr int32_t kSwapTemplateUserRecord = 38;
constexpr int32_t kSwapTemplateGroupRecord = 40;
constexpr int32_t kSwapTemplateOldUserRecord = 107;

// The password tables' first word in their current form.
constexpr uint16_t kPasswordTableMarker = 0xA0A0;

// Convert length bytes of data in place; nothing when doIt is false (a native file). Both clear
// the swap error flag first and set it when the data is shorter than its layout needs.
void SwapResourceToNative(bool doIt, ResType type, int32_t length, void* data);
void SwapResourceToFile(bool doIt, ResType type, int32_t length, void* data);

// How a type is converted: the rule's kind and, for templates and fixed layouts, its number.
enum class ResourceSwapAction : uint8_t {
    kNothing,
    kWords,
    kLongs,
    kFirstLong,
    kFirst10BytesAsWords,
    kFixedFields,
    kTemplate,
    kTemplatePerRecord,
    kOwnRoutine,
};
// The rule for a type of a resource of length bytes (types outside the table go by their
// characters and length).
ResourceSwapAction GetResourceSwapAction(ResType type, int32_t length);
