// How the tests over the sample show the value cells they get: texts as their bytes, and any
// cell as its kind and value (numbers in decimal, dates as d/m/y, pictures and BLOBs as their
// size), with the forms of a real and of a date to compare with.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "language/Integer64.h"
#include "language/ValueCells.h"

namespace kztest {

inline std::string TextOf(const ValueCell& c) {
    switch (c.fType) {
    case ValueKind::kText: {
        if (c.uValue.fText.fSize < 0)
            return "<length " + std::to_string(c.uValue.fText.fSize) + ">";
        Handle h = c.uValue.fText.fHandle.get();
        return h ? std::string(*h, size_t(c.uValue.fText.fSize)) : std::string();
    }
    case ValueKind::kString:
        return std::string(reinterpret_cast<const char*>(c.uValue.fString.fString + 1),
                           c.uValue.fString.fString[0]);
    case ValueKind::kStringField:
        return std::string(reinterpret_cast<const char*>(c.uValue.fStringField.fString + 1),
                           c.uValue.fStringField.fString[0]);
    default:
        return "<" + std::to_string(int(c.fType)) + ">";
    }
}

// What a read of a field gives: its kind and the value as text (numbers in decimal, dates as
// d/m/y, pictures and BLOBs as their size).
inline std::string Shown(const ValueCell& c) {
    char s[64];
    switch (c.fType) {
    case ValueKind::kReal:
        std::snprintf(s, sizeof s, "real %g", c.uValue.fReal);
        return s;
    case ValueKind::kLongint:
        return "long " + std::to_string(c.uValue.fLongint);
    case ValueKind::kInteger:
        return "integer " + std::to_string(c.uValue.fInteger);
    case ValueKind::kInteger64:
        return "int64 " + std::to_string(Int64Value(c.uValue.fInteger64));
    case ValueKind::kTime:
        return "time " + std::to_string(c.uValue.fTime);
    case ValueKind::kBoolean:
        return std::string("boolean ") + (c.uValue.fBoolean ? "true" : "false");
    case ValueKind::kDate:
        std::snprintf(s, sizeof s, "date %d/%d/%d", c.uValue.fDate.fDay, c.uValue.fDate.fMonth,
                      c.uValue.fDate.fYear);
        return s;
    case ValueKind::kPicture:
    case ValueKind::kBlob:
        return std::string(c.fType == ValueKind::kPicture ? "picture " : "blob ") +
               std::to_string(c.uValue.fPicture.fSize) +
               (c.uValue.fPicture.fHandle.get() ? "" : " none");
    case ValueKind::kText:
        return "text '" + TextOf(c) + "'" + (c.uValue.fText.fHandle.get() ? "" : " none");
    case ValueKind::kString:
        return "string '" + TextOf(c) + "'";
    case ValueKind::kStringField:
        return "alpha '" + TextOf(c) + "'";
    case ValueKind::kUndefined:
        return "undefined";
    default:
        return "kind " + std::to_string(int(c.fType));
    }
}

inline std::string Real(double x) {
    char s[64];
    std::snprintf(s, sizeof s, "real %g", x);
    return s;
}

inline std::string Date(int d, int m, int y) {
    return "date " + std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// The date n days after d/m/y.
inline std::string DateAfter(int d, int m, int y, int n) {
    using namespace std::chrono;
    const year_month_day later{sys_days{year{y} / month{unsigned(m)} / day{unsigned(d)}} + days{n}};
    return Date(int(unsigned(later.day())), int(unsigned(later.month())), int(later.year()));
}

} // namespace kztest
