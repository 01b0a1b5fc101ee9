// The language words of the application's resources name every built-in command, and nothing
// else: item n of STR# 8 is the name of command n, empty where no command has the number. The
// processes that commands start without a name given take theirs from STR# 170.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "ApplicationResources.h"
#include "PascalStrings.h"
#include "commands/CommandTable.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr ResType kStringListType = 0x53545223; // 'STR#'
constexpr int16_t kLanguageWords = 8;
constexpr int16_t kProcessNames = 170;

TEST(CommandNames, EveryCommandHasItsOwnName) {
    kztest::ApplicationResourcesInChain resources;
    Handle list = Get1Resource(kStringListType, kLanguageWords);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(kLastCommandNumber, LoadS16BE(reinterpret_cast<const uint8_t*>(*list)));
    std::set<std::string> names;
    for (int16_t n = 1; n <= kLastCommandNumber; ++n) {
        Str255 item;
        GetIndString(item, kLanguageWords, n);
        const std::string name = kztest::PascalText(item);
        if (CommandOwner(n) == CommandTheme::kNone) {
            EXPECT_EQ("", name) << n;
            continue;
        }
        ASSERT_FALSE(name.empty()) << "command " << n << " has no name";
        EXPECT_LE(name.size(), 31u) << n;
        EXPECT_NE('@', name[0]) << n;
        std::string folded = name;
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_TRUE(names.insert(folded).second) << "two commands are named " << name;
    }
    EXPECT_EQ(size_t(kCommandCount), names.size());
    Str255 word;
    GetIndString(word, kLanguageWords, 214);
    EXPECT_EQ("True", kztest::PascalText(word));
    GetIndString(word, kLanguageWords, 215);
    EXPECT_EQ("False", kztest::PascalText(word));
}

TEST(CommandNames, TheProcessesCommandsStartHaveDefaultNames) {
    kztest::ApplicationResourcesInChain resources;
    // 4: the event-call process, 5: the compiled-code process; a process keeps 31 characters.
    std::set<std::string> names;
    for (int16_t item : {1, 2, 4, 5, 6}) {
        Str255 text;
        GetIndString(text, kProcessNames, item);
        const std::string name = kztest::PascalText(text);
        EXPECT_FALSE(name.empty()) << item;
        EXPECT_LE(name.size(), 31u) << item;
        EXPECT_TRUE(names.insert(name).second) << "two processes are named " << name;
    }
}

} // namespace
