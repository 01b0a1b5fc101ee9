// Result codes of one family. Several families reuse numbers with other meanings (-2 is "not
// supported" for objects and "bad permission" for files; 200 is the end of a toolbox stream
// and the end of a record stream), so each family's named codes have their own type: a code
// of one family neither converts to another family's type nor compares with another family's
// code, and a function that expects a file code refuses a stream code at compile time.
//
// A code still reads as its number wherever a plain number is wanted: it widens to int32_t
// for the functions that answer int32_t, for comparisons with a number (result == 0), for
// switch labels, and for the blocks and records that store or exchange the number. Nothing
// about a stored or exchanged layout changes. A number becomes a code only explicitly.
#pragma once

#include <cstdint>
#include <type_traits>

template <class Family> class ResultCode {
public:
    constexpr ResultCode() = default;
    constexpr explicit ResultCode(int32_t value) : fValue(value) {}
    // Not even explicitly from another family's code: only its number, taken on purpose.
    template <class Other>
    requires(!std::is_same_v<Other, Family>) ResultCode(ResultCode<Other>)
    = delete;

    constexpr int32_t value() const { return fValue; }
    constexpr operator int32_t() const { return fValue; }

    friend constexpr bool operator==(ResultCode, ResultCode) = default;

private:
    int32_t fValue = 0;
};

// Codes of two families never compare, even through their numbers.
template <class F, class G>
requires(!std::is_same_v<F, G>) bool operator==(ResultCode<F>, ResultCode<G>) = delete;
