// Pointer values: a reference to a table, a field or a language variable, kept as the 42-byte
// block that is copied into handles and handed to other subsystems.
#pragma once

#include <kzmac/MacTypes.h>

#include <KzPluginTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/core/VValue.h"

constexpr int32_t kPointerBlockSize = 42;
constexpr int32_t kPointerNameSize = 32;
constexpr int32_t kPointerMaxSubTables = 5;
// The subtable steps a table or field pointer's 42 bytes hold: past the class, the scope, the
// field, the table and the count, 2 bytes each. The plug-in block names the first five.
constexpr int32_t kPointerRecordSteps = (kPointerBlockSize - 8) / 2;
// Where step 0 lies in the block.
constexpr int32_t kPointerFirstStepOffset = 8;
// fClass of a table or field pointer; any other value names a variable.
constexpr uint8_t kPointerClassTableOrField = 0;
constexpr uint8_t kPointerClassVariable = 1;

// Answers of VPointer::GetPointerKind.
constexpr int32_t kPointerKindNone = 0;
constexpr int32_t kPointerKindVariable = 1;
constexpr int32_t kPointerKindTable = 2;
constexpr int32_t kPointerKindField = 3;

// The block is the one exchanged with plug-ins (KzPluginTypes.h): it holds no address.
static_assert(sizeof(PointerBlock) == kPointerBlockSize, "PointerBlock size");
static_assert(offsetof(PointerBlock, uValue) + offsetof(PointerToTableField, fSubTables) ==
                  kPointerFirstStepOffset,
              "the first subtable step");

// Two pointer blocks naming the same thing; the names of two variables are compared by the
// engine. fTag takes no part.
bool EqualPointerRecords(const PointerBlock& a, const PointerBlock& b);

class VPointer : public VValueSingle {
public:
    // A cleared block.
    VPointer();
    explicit VPointer(const PointerBlock& block);
    VPointer(const VPointer&) = delete;
    VPointer& operator=(const VPointer&) = delete;

    // Always a VPointer, also for the classes built on it.
    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;

    virtual int32_t GetPointerKind() const;

    void ClearBlock();
    void VPointerFromBlock(const PointerBlock& block);
    // A new system handle holding a copy of the block, owned by the caller; null when memory
    // runs out.
    Handle NewBlockHandle() const;
    const PointerBlock& GetBlock() const { return fBlock; }

protected:
    PointerBlock fBlock;
};

// Built by other subsystems from the language's field and variable references.
class VKzPointer : public VPointer {
public:
    VKzPointer() = default;
    explicit VKzPointer(const PointerBlock& block) : VPointer(block) {}
    ~VKzPointer() override = default;
};
