// The field descriptors of a table descriptor (the 'FIKz' resource as loaded, in host order), as
// far as the layers above read them: a 30-byte header whose first signed 16-bit word is the
// field count, then one 66-byte descriptor per field, field n at 30 + 66 × (n - 1), with the
// length-byte name at 0, the type byte at 32 and, for a subtable field, the 4-byte reference of
// the subtable's descriptor at 40 (stored by the loader).
#pragma once

#include <cstdint>

constexpr int32_t kTableDescriptorHeaderSize = 30;
constexpr int32_t kFieldDescriptorSize = 66;
constexpr int32_t kFieldTypeOffset = 32;
constexpr int32_t kFieldSubtableOffset = 40;
constexpr uint8_t kFieldTypeSubtable = 7;
