// Byte swapping of stored records by swap template.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

// Reads the template file from the extensions folder and replaces the loaded set: 0, the file
// error, -108, or kErrSwapTemplateFile for a file that breaks a rule (the line is logged and
// kept by LastSwapTemplateFailure). On failure no templates are loaded.
[[nodiscard]] OSErr LoadSwapTemplates();
// The same from text in memory (the keyword texts come from the application's resources).
[[nodiscard]] OSErr LoadSwapTemplatesFromText(const char* text, size_t length);
// Frees the loaded set.
void DisposeSwapTemplates();
// True when template number is loaded.
bool IsSwapTemplateDefined(int32_t number);

// Converts a record in place, file order to host order, or host order to file order. Nothing
// (0, consumed 0) for template 0, an undefined template, or enabled 0. consumed, when given,
// receives the bytes walked.
[[nodiscard]] OSErr SwapRecordToNative(int32_t templateNumber, void* record, int32_t enabled,
                                       int32_t* consumed, int32_t limit);
[[nodiscard]] OSErr SwapRecordToFile(int32_t templateNumber, void* record, int32_t enabled,
                                     int32_t* consumed, int32_t limit);

// Set by a conversion that overran its limit.
extern bool gSwapOverrun;

// Plain reversals in place.
void SwapLong(void* p);
void SwapShort(void* p);
// length / 2 (or / 4) words; trailing bytes stay.
void SwapShortArray(void* p, int32_t byteLength);
void SwapLongArray(void* p, int32_t byteLength);
