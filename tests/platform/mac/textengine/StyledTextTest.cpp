// The attribute runs of styled text against a model that keeps one attribute per character,
// over a seeded random workload of replacements, slices and restyles; the run rules are
// checked after every step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TextLayout.h"

namespace {

using kzplat::mlte::StyledText;
using kzplat::mlte::TextAttr;

struct Model {
    std::u16string text;
    std::vector<TextAttr> attrs; // one a character
    TextAttr empty;              // what an empty text keeps
};

TextAttr Attr(int n) {
    TextAttr a;
    a.face = static_cast<uint8_t>(n & 7);
    a.size = (9 + n % 3) << 16;
    return a;
}

// The run rules: the first starts at 0, starts increase and stay inside the text, and
// neighbours differ. Answers the broken rule, or an empty string.
std::string Broken(const StyledText& s) {
    const auto& runs = s.Runs();
    if (runs.empty()) return "no run";
    if (runs[0].start != 0) return "first run not at 0";
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].start <= runs[i - 1].start)
            return "starts not increasing at " + std::to_string(i);
        if (runs[i].start >= s.Length()) return "run past the end at " + std::to_string(i);
        if (runs[i].attr == runs[i - 1].attr) return "equal neighbours at " + std::to_string(i);
    }
    return {};
}

void ExpectSame(const StyledText& s, const Model& m, int step) {
    ASSERT_EQ(Broken(s), "") << "step " << step;
    ASSERT_EQ(s.Text(), m.text) << "step " << step;
    for (uint32_t i = 0; i < s.Length(); ++i)
        ASSERT_TRUE(s.AttrAt(i) == m.attrs[i]) << "step " << step << " offset " << i;
    if (s.Length() == 0) {
        ASSERT_TRUE(s.AttrAt(0) == m.empty) << "step " << step;
    }
}

TEST(StyledText, RunsFollowAPerCharacterModel) {
    std::mt19937 random(20261228);
    StyledText s(Attr(0));
    Model m;
    m.empty = Attr(0);
    for (int step = 0; step < 4000; ++step) {
        const uint32_t length = s.Length();
        const uint32_t a = length ? random() % (length + 1) : 0;
        const uint32_t b = a + (length > a ? random() % (length - a + 1) : 0);
        switch (random() % 3) {
        case 0: { // replace with a piece of one or two styles
            const uint32_t n = random() % 6;
            const TextAttr first = Attr(int(random() % 5)), second = Attr(int(random() % 5));
            StyledText piece(first);
            std::u16string chars;
            for (uint32_t i = 0; i < n; ++i)
                chars += static_cast<char16_t>(u'a' + random() % 26);
            piece.Replace(0, 0, chars.substr(0, n / 2), first);
            piece.Replace(n / 2, n / 2, chars.substr(n / 2), second);
            s.Replace(a, b, piece);
            std::vector<TextAttr> added;
            for (uint32_t i = 0; i < n; ++i)
                added.push_back(i < n / 2 ? first : second);
            if (n == 0 && a == 0 && b == length) m.empty = n / 2 ? first : second;
            if (n > 0 && a == 0 && b == length && n / 2 == 0) m.empty = second;
            m.text.replace(a, b - a, chars);
            m.attrs.erase(m.attrs.begin() + a, m.attrs.begin() + b);
            m.attrs.insert(m.attrs.begin() + a, added.begin(), added.end());
            if (!m.attrs.empty()) m.empty = m.attrs.back();
            break;
        }
        case 1: { // restyle
            const uint8_t face = static_cast<uint8_t>(random() % 8);
            s.Restyle(a, b, [&](TextAttr& t) { t.face = face; });
            for (uint32_t i = a; i < b; ++i)
                m.attrs[i].face = face;
            if (length == 0) m.empty.face = face;
            if (!m.attrs.empty()) m.empty = m.attrs.back();
            break;
        }
        default: { // a slice keeps its characters' attributes
            const StyledText slice = s.Slice(a, b);
            ASSERT_EQ(Broken(slice), "") << "slice at step " << step;
            ASSERT_EQ(slice.Length(), b - a);
            for (uint32_t i = 0; i < slice.Length(); ++i)
                ASSERT_TRUE(slice.AttrAt(i) == m.attrs[a + i]) << "slice at step " << step;
            break;
        }
        }
        ExpectSame(s, m, step);
    }
}

} // namespace
