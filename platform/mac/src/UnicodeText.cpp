/*
 * Wraps ICU normalization and case-folded comparison for callers that hold UTF-16 as uint16_t
 * units, and encodes single code points as UTF-8. Normalize gets its normalizer from Instance; the
 * other two functions stand alone, and no state is kept between calls.
 */
#include "UnicodeText.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace kzplat::unicode {

namespace {

const UNormalizer2* Instance(Form form) {
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* n = nullptr;
    switch (form) {
    case Form::D:
        n = unorm2_getNFDInstance(&err);
        break;
    case Form::KD:
        n = unorm2_getNFKDInstance(&err);
        break;
    case Form::C:
        n = unorm2_getNFCInstance(&err);
        break;
    case Form::KC:
        n = unorm2_getNFKCInstance(&err);
        break;
    }
    return U_SUCCESS(err) ? n : nullptr;
}

} // namespace

// The input must not lie inside out, which is cleared first and then used as the work buffer.
// After false, out holds no usable text. The count limit keeps count * 3 + 16 within int32_t.
bool Normalize(Form form, const uint16_t* units, size_t count, std::vector<uint16_t>& out) {
    out.clear();
    const UNormalizer2* n = Instance(form);
    if (!n || count > INT32_MAX / 4) return false;
    if (count == 0) return true;
    const auto* src = reinterpret_cast<const UChar*>(units);
    int32_t capacity = static_cast<int32_t>(count) * 3 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.assign(static_cast<size_t>(capacity), 0);
        UErrorCode err = U_ZERO_ERROR;
        int32_t len = unorm2_normalize(n, src, static_cast<int32_t>(count),
                                       reinterpret_cast<UChar*>(out.data()), capacity, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            // ICU reports the full length needed, so the second pass fits. Ten units start with
            // room for 46, yet ten U+FDFA need 180 in form KD.
            capacity = len;
            continue;
        }
        if (U_FAILURE(err)) return false;
        out.resize(static_cast<size_t>(len));
        return true;
    }
    return false;
}

// Example: 0x3042 takes the three-byte branch and gives E3 81 82.
void AppendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int CompareFolded(const uint16_t* a, size_t aCount, const uint16_t* b, size_t bCount) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t r = u_strCaseCompare(reinterpret_cast<const UChar*>(a), static_cast<int32_t>(aCount),
                                 reinterpret_cast<const UChar*>(b), static_cast<int32_t>(bCount),
                                 U_FOLD_CASE_DEFAULT, &err);
    // ICU promises only the sign of the result, so it is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace kzplat::unicode
