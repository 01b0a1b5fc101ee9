// Whether a structure carries compiled code: the compiled code's variable table ('VART' 0)
// with or without method resources ('CCKz') and native code ('MPPC').
#pragma once

#include <cstdint>

// Answers of DetectCompiledStructure.
constexpr int16_t kStructureInterpreted = 0;
// Compiled code and no method resources left.
constexpr int16_t kStructureCompiledOnly = 1;
// Compiled code, its native code, and the method resources.
constexpr int16_t kStructureCompiledWithMethods = 2;

// 1 when the pseudo resource file holds ('VART', 0) and no 'CCKz' resource; 2 when it holds
// ('VART', 0), at least one 'CCKz' and at least one 'MPPC' resource; else 0 (also for a number
// that names no file). The file is asked directly, hidden resources included, so the current
// file stays as it is; no resource data is read.
int16_t DetectCompiledStructure(int16_t fileRef);
// DetectCompiledStructure of the current pseudo resource file is 1.
bool IsCompiledStructure();

// The structure's counter that marks a change of its compiled state: 4 bytes, big-endian.
constexpr uint32_t kCompileCounterType = 0x636F6D70; // 'comp'
constexpr int16_t kCompileCounterId = 0;
// Adds one to the counter of the pseudo resource file (made at 0 when missing or shorter than 4
// bytes) and writes the file's map at once; false when it cannot be stored or written. Nothing
// changes for a number that names no file or a file open for reading only.
bool IncrementCompileCounter(int16_t fileRef);
