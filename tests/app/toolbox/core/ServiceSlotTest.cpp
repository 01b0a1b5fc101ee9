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
    Installed first(1);
    Installed second(2);
    struct Step {
        const char* name;
        void (*act)(ServiceSlot<Answers, DefaultAnswers>&, Installed&, Installed&);
        int answer;
        bool atDefault;
        bool holdsFirst;
    } const steps[] = {
        {"nothing installed", [](auto&, Installed&, Installed&) {}, 0, true, false},
        {"installed", [](auto& s, Installed& a, Installed&) { s.Install(&a); }, 1, false, true},
        {"another installed after it", [](auto& s, Installed&, Installed& b) { s.Install(&b); }, 2,
         false, false},
        {"the first removed: the later one stays",
         [](auto& s, Installed& a, Installed&) { s.Remove(&a); }, 2, false, false},
        {"the installed one removed", [](auto& s, Installed&, Installed& b) { s.Remove(&b); }, 0,
         true, false},
        {"installed again", [](auto& s, Installed& a, Installed&) { s.Install(&a); }, 1, false,
         true},
        {"null installed", [](auto& s, Installed&, Installed&) { s.Install(nullptr); }, 0, true,
         false},
    };
    ServiceSlot<Answers, DefaultAnswers> slot;
    for (const Step& step : steps) {
        step.act(slot, first, second);
        EXPECT_EQ(slot.Get().Answer(), step.answer) << step.name;
        EXPECT_EQ(slot.AtDefault(), step.atDefault) << step.name;
        EXPECT_EQ(slot.Holds(&first), step.holdsFirst) << step.name;
    }
}

} // namespace
