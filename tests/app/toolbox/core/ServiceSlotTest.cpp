/*
 * Installs two objects and null in turn into one slot and asks it for an answer after every
 * change. The slot must reply through the object put in last, or through its own default while
 * nothing is installed.
 */
#include <gtest/gtest.h>

#include "toolbox/core/ServiceSlot.h"

namespace {

class Answers {
public:
    virtual int Answer() { return 0; }

protected:
    ~Answers() = default;
};

class DefaultAnswers final : public Answers {};

class Installed final : public Answers {
public:
    explicit Installed(int answer) : fAnswer(answer) {}
    int Answer() override { return fAnswer; }

private:
    int fAnswer;
};

TEST(ServiceSlot, AnswersWithWhatIsInstalledElseItsDefault) {
    // 1 and 2 differ from the default's 0, so the number alone tells which object replied.
    Installed first(1);
    Installed second(2);
    struct Step {
        const char* name;
        Installed* install; // null: the default back
        int answer;
    } const steps[] = {
        {"installed", &first, 1},
        {"another installed after it", &second, 2},
        {"null installed", nullptr, 0},
        {"installed again", &first, 1},
    };
    ServiceSlot<Answers, DefaultAnswers> slot;
    EXPECT_EQ(slot.Get().Answer(), 0);
    EXPECT_FALSE(slot.IsInstalled());
    for (const Step& step : steps) {
        slot.Install(step.install);
        EXPECT_EQ(slot.Get().Answer(), step.answer) << step.name;
        EXPECT_EQ(slot.IsInstalled(), step.install != nullptr) << step.name;
    }
}

} // namespace
