// Form references: which form of which table a command or an opener means, as a plain value.
//
// A reference carries a stamp that tells copies apart: every copy draws a fresh 30-bit value
// from QuickDraw's random numbers, every change adds 1 to it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The stamp of a copy keeps this many low bits of the product of two random numbers.
constexpr int32_t kFormRefStampMask = 0x3FFFFFFF;
// A reference's name holds at most this many characters.
constexpr int32_t kFormRefNameMax = 31;

class FormRef {
public:
    FormRef() = default;
    // All fields cleared, the table set.
    explicit FormRef(Handle table) : table(table) {}
    // The copy gets a stamp of its own; table, form id and name are copied.
    FormRef(const FormRef& other);
    FormRef& operator=(const FormRef& other);
    ~FormRef() = default;

    // Stamp, table and form id 0, the name empty.
    void Clear();
    void SetTable(Handle newTable) { table = newTable; }

    int32_t stamp = 0;
    // The table descriptor whose forms are meant.
    Handle table = nullptr;
    // The form's resource id, 0 for none.
    int16_t formId = 0;
    // A length-byte name, possibly empty.
    Str31 name = {0};
};

// n = 0 clears the form id and the name. Otherwise, with a table: an n below 1 or above the
// form count becomes the form count; a table without forms clears id and name; else the form
// id of entry n and the given name (cut to 31 characters; null: empty). The stamp is raised by
// 1 in every case.
void SetFormRefByNumber(FormRef& ref, int16_t n, const unsigned char* name);
// The 1-based position in the table's forms list of the entry with the reference's form id; 0
// without a table, without forms or without a matching entry.
int16_t FormIndexOfRef(const FormRef& ref);
// The number of forms in the table's forms list (0 without a table or a readable list).
int16_t TableFormCount(Handle table);
