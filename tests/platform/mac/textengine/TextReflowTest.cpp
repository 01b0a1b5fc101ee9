// An object's lines after each edit, laid out again only where the edit reached, against a
// layout of the whole text, over a seeded random workload of typing, deleting, pasting and
// programmatic replacements.
#include <gtest/gtest.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/Test.h>

#include <random>
#include <string>
#include <vector>

#include "TextObjects.h"

namespace {

// Drives one text object through 3000 random edits and, after each, compares the lines it holds
// with those laid out from scratch. The object is never reset between steps, so a line left wrong
// by one edit shows up at that step. SameLines compares the line counts first, so the index is
// valid in both vectors, and then reports the first line that differs through why.
bool SameLines(const std::vector<kzplat::mlte::Line>& a, const std::vector<kzplat::mlte::Line>& b,
               std::string* why) {
    if (a.size() != b.size()) {
        *why = "count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].start != b[i].start || a[i].end != b[i].end || a[i].top != b[i].top ||
            a[i].width != b[i].width || a[i].visible != b[i].visible ||
            a[i].ascent != b[i].ascent || a[i].descent != b[i].descent) {
            *why = "line " + std::to_string(i);
            return false;
        }
    }
    return true;
}

TEST(TextReflow, EditsLayOutLikeTheWholeText) {
    // The seed is fixed and mt19937 gives a standard sequence, so a reported step number can be
    // reached again by rerunning.
    std::mt19937 random(36);
    const Rect view{0, 0, 200, 96};
    TXNObject ref = nullptr;
    ASSERT_EQ(TXNNewObject(nullptr, nullptr, &view, 0, kTXNTextEditStyleFrameType,
                           kTXNTextensionFile, kTXNUnicodeEncoding, &ref, nullptr, nullptr),
              noErr);
    kzplat::mlte::Object* o = kzplat::mlte::Live(ref);
    ASSERT_NE(o, nullptr);
    const char16_t pieces[] = u"ab cd\r efghijklmnopq ";
    for (int step = 0; step < 3000; ++step) {
        const uint32_t length = o->Length();
        // The start can equal the length, which puts the edit at the end of the text. The end lies
        // at most 29 characters further and never past the length.
        const uint32_t a = length ? random() % (length + 1) : 0;
        const uint32_t b = a + (length > a ? random() % std::min<uint32_t>(length - a + 1, 30) : 0);
        std::u16string text;
        const uint32_t n = random() % 12;
        // The literal is 44 bytes with its terminator, so the index runs from 0 to 20 and never
        // picks the null.
        for (uint32_t i = 0; i < n; ++i)
            text += pieces[random() % (sizeof pieces / 2 - 1)];
        switch (random() % 4) {
        case 0: // typed
            TXNSetSelection(ref, a, b);
            for (char16_t c : text) {
                EventRecord e{};
                e.what = keyDown;
                e.message = c == u'\r' ? 13 : static_cast<uint32_t>(c);
                TXNKeyDown(ref, &e);
            }
            break;
        case 1: { // deleted
            TXNSetSelection(ref, a, b);
            EventRecord e{};
            e.what = keyDown;
            e.message = random() % 2 ? 8 : 127;
            TXNKeyDown(ref, &e);
            break;
        }
        // Draws 2 and 3 both land here, so about half the steps are replacements; an empty text
        // makes one a plain deletion.
        default: // replaced
            TXNSetData(ref, kTXNUnicodeTextData, text.data(), text.size() * 2, a, b);
            break;
        }
        // Copied before Invalidate, so the second layout cannot overwrite the lines it is compared
        // with.
        const std::vector<kzplat::mlte::Line> incremental = kzplat::mlte::Lines(*o);
        kzplat::mlte::Invalidate(*o);
        std::string why;
        ASSERT_TRUE(SameLines(incremental, kzplat::mlte::Lines(*o), &why))
            << "step " << step << ": " << why;
    }
    TXNDeleteObject(ref);
}

} // namespace
