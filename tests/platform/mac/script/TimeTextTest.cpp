// Time texts over 'itl0' resources written byte by byte, and the system file's U.S. one.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <string>

#include "Bytes.h"

namespace {

using kztest::Bytes;

// 2004-04-07 at midnight, seconds since 1904 counted by hand.
constexpr uint32_t kApril7 = 3164140800u;

// An 'itl0' with the given time cycle and form, ":" between the parts, "am" and "pm" (with a
// space) and the suffix "h".
Bytes Itl0(uint8_t cycle, uint8_t form) {
    Bytes b(32, 0);
    b[10] = cycle;
    b[11] = form;
    b[12] = ' ', b[13] = 'a', b[14] = 'm';
    b[16] = ' ', b[17] = 'p', b[18] = 'm';
    b[20] = ':';
    b[21] = 'h';
    return b;
}

struct Owned {
    Handle h;
    explicit Owned(const Bytes& b) : h(kztest::NewHandleWith(b)) {}
    ~Owned() { DisposeHandle(h); }
};

std::string Time(uint32_t seconds, bool wantSeconds, Handle itl0) {
    Str255 s;
    s[0] = 99;
    TimeString(static_cast<int32_t>(seconds), wantSeconds, s, itl0);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST(TimeString, CyclesFormsAndParts) {
    struct Case {
        uint8_t cycle, form;
        uint32_t second; // of the day
        bool wantSeconds;
        const char* text;
    } const cases[] = {
        {255, 0xC0, 16 * 3600 + 6 * 60, true, "4:06:00 pm"},
        {255, 0xC0, 16 * 3600 + 6 * 60, false, "4:06 pm"},
        {255, 0xE0, 9 * 3600 + 5 * 60 + 7, true, "09:05:07 am"},
        {255, 0x00, 9 * 3600 + 5 * 60 + 7, true, "9:5:7 am"},
        {255, 0xC0, 0, true, "12:00:00 am"},
        {255, 0xC0, 12 * 3600, true, "12:00:00 pm"},
        {1, 0xC0, 0, true, "0:00:00 am"},
        {1, 0xC0, 12 * 3600 + 30, true, "0:00:30 pm"},
        {0, 0xC0, 16 * 3600 + 6 * 60, true, "16:06:00h"},
        {0, 0xE0, 3600, false, "01:00h"},
        {0, 0xC0, 23 * 3600 + 59 * 60 + 59, true, "23:59:59h"},
    };
    for (const Case& c : cases) {
        Owned itl0(Itl0(c.cycle, c.form));
        EXPECT_EQ(Time(kApril7 + c.second, c.wantSeconds, itl0.h), c.text)
            << int(c.cycle) << " " << int(c.form) << " " << c.second;
    }
}

TEST(TimeString, TheSystemFilesUSTimes) {
    EXPECT_EQ(Time(kApril7 + 16 * 3600 + 6 * 60, true, nullptr), "4:06:00 PM");
    EXPECT_EQ(Time(kApril7 + 8 * 3600 + 30 * 60 + 5, false, nullptr), "8:30 AM");
}

TEST(TimeString, AShortResourceGivesTheEmptyText) {
    Owned itl0(Bytes(31, 0));
    EXPECT_EQ(Time(kApril7, true, itl0.h), "");
    TimeString(0, true, nullptr, itl0.h); // no result: nothing happens
}

} // namespace
