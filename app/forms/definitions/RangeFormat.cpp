#include "forms/definitions/RangeFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What a kept item keeps of itself.
constexpr size_t kKeptItemLength = 40;

// Item i (from 1) of the text; empty past its items.
std::string SettingsItem(const uint8_t* text, int32_t i) {
    int32_t item = 1;
    int32_t start = 1;
    for (int32_t at = 1; at <= text[0] + 1; ++at) {
        if (at == text[0] + 1 || text[at] == ';') {
            if (item == i)
                return std::string(reinterpret_cast<const char*>(text + start), size_t(at - start));
            ++item;
            start = at + 1;
        }
    }
    return {};
}

std::string FromPascal(ConstStr255Param text) {
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

} // namespace

int32_t CountSettingsItems(const uint8_t* text) {
    if (!text || text[0] == 0) return 0;
    int32_t count = 1;
    for (int32_t i = 1; i <= text[0]; ++i)
        if (text[i] == ';') ++count;
    return count;
}

void SetDisplayFormatItem(StringPtr format, ConstStr255Param item, int32_t n, int32_t limit,
                          ConstStr255Param emptyItem) {
    if (!format || n < 1) return;
    const uint8_t* current = format;
    const int32_t count = CountSettingsItems(current);
    const int32_t total = std::max(std::min(limit, count), n);
    const std::string empty = FromPascal(emptyItem);
    std::string out;
    for (int32_t i = 1; i <= total; ++i) {
        std::string piece;
        if (i == n)
            piece = FromPascal(item);
        else if (i <= count)
            piece = SettingsItem(current, i).substr(0, kKeptItemLength);
        if (piece.empty()) piece = empty;
        if (i > 1) out += ';';
        out += piece;
        if (out.size() > 255) break;
    }
    const size_t length = std::min<size_t>(out.size(), 255);
    format[0] = uint8_t(length);
    std::memcpy(format + 1, out.data(), length);
}

void SetDisplayFormatItemNumber(StringPtr format, int32_t value, int32_t n, int32_t limit) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", int(value));
    Str255 item = {0};
    item[0] = uint8_t(length);
    std::memcpy(item + 1, digits, size_t(length));
    const Str255 zero = {1, '0'};
    SetDisplayFormatItem(format, item, n, limit, zero);
}
