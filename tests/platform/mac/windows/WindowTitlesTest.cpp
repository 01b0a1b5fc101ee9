// Window titles, the window list walk and disposal.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <string>

namespace {

// A Str255 keeps its length in byte 0 and its characters from byte 1, with no terminator, so the
// string is built from both. For "\x05Hello" that is five characters starting at t + 1.
std::string Title(WindowRef w) {
    Str255 t;
    GetWTitle(w, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

TEST(WindowTitles, ANewWindowHasNoTitleUntilOneIsSet) {
    WindowRef w = kzplat::NewTestWindow(Rect{50, 50, 100, 100});
    EXPECT_EQ("", Title(w));
    SetWTitle(w, reinterpret_cast<const unsigned char*>("\x05"
                                                        "Hello"));
    EXPECT_EQ("Hello", Title(w));
    SetWTitle(w, nullptr);
    EXPECT_EQ("", Title(w));
    DisposeWindow(w);
    EXPECT_FALSE(IsValidWindowPtr(w));
    EXPECT_EQ("", Title(w)); // a window that is gone
    // Naming and disposing a window that is already gone must simply return.
    SetWTitle(w, reinterpret_cast<const unsigned char*>("\x01"
                                                        "x"));
    DisposeWindow(w);
}

TEST(WindowTitles, TheListIsWalkedFrontToBack) {
    WindowRef back = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    // A new window comes in front of the older ones, so the second one made heads the list.
    WindowRef front = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    EXPECT_EQ(front, FrontWindow());
    EXPECT_EQ(back, GetNextWindow(front));
    EXPECT_EQ(nullptr, GetNextWindow(back));
    DisposeWindow(front);
    // A disposed window is no longer in the list and has no next one.
    EXPECT_EQ(nullptr, GetNextWindow(front));
    EXPECT_EQ(back, FrontWindow());
    DisposeWindow(back);
    EXPECT_EQ(nullptr, FrontWindow());
}

} // namespace
