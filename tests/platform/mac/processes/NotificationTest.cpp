// The Notification Manager stand-in: the checks of a request, the default sound as one beep, the
// record of every installation, and the response procedures run when the user answers.
#include <gtest/gtest.h>
#include <kzmac/Notification.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <vector>

namespace {

class NotificationTest : public testing::Test {
protected:
    void SetUp() override { kzplat::ResetForTest(); }
    void TearDown() override { kzplat::ResetForTest(); }
};

// Requests in the order their responses ran. It is global because a response procedure receives
// nothing but the request.
std::vector<NMRecPtr> gAnswered;

void Answered(NMRecPtr request) {
    gAnswered.push_back(request);
}

// Takes its own request out while AnswerNotifications is still going through them, so that walk
// must survive losing the entry it is on.
void RemoveItself(NMRecPtr request) {
    gAnswered.push_back(request);
    EXPECT_EQ(NMRemove(request), noErr);
}

NMRec Request(StringPtr text, bool sound, NMUPP response) {
    NMRec r{};
    r.qType = nmType;
    r.nmMark = 1;
    r.nmStr = text;
    // A sound handle of -1 asks for the default sound, and null asks for none.
    r.nmSound = sound ? reinterpret_cast<Handle>(intptr_t{-1}) : nullptr;
    r.nmResp = response;
    return r;
}

TEST_F(NotificationTest, ARequestIsCheckedRecordedAndBeepsForTheDefaultSound) {
    unsigned char text[] = "\x05Hello";
    NMRec loud = Request(text, true, nullptr);
    NMRec quiet = Request(nullptr, false, Answered);
    NMRec wrong = Request(text, true, nullptr);
    wrong.qType = 2;
    EXPECT_EQ(NMInstall(nullptr), paramErr);
    EXPECT_EQ(NMInstall(&wrong), nmTypErr);
    EXPECT_EQ(NMInstall(&loud), noErr);
    EXPECT_EQ(NMInstall(&quiet), noErr);
    EXPECT_EQ(NMInstall(&loud), noErr); // already installed: once
    // One beep in total: the wrong type was refused, quiet has no sound, and installing loud again
    // neither beeps nor adds a record.
    EXPECT_EQ(kzplat::Beeps(), 1);
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 2);
    const auto& seen = kzplat::Notifications();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Hello");
    EXPECT_EQ(seen[0].mark, 1);
    EXPECT_TRUE(seen[0].sound);
    EXPECT_FALSE(seen[0].response);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_FALSE(seen[1].sound);
    EXPECT_TRUE(seen[1].response);
    EXPECT_EQ(NMRemove(&loud), noErr);
    EXPECT_EQ(NMRemove(&loud), qErr);
    EXPECT_EQ(NMRemove(nullptr), qErr);
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 1);
}

TEST_F(NotificationTest, TheAnswerRunsEachInstalledResponseOnce) {
    gAnswered.clear();
    NMRec first = Request(nullptr, false, RemoveItself);
    NMRec second = Request(nullptr, false, Answered);
    NMRec none = Request(nullptr, false, nullptr);
    ASSERT_EQ(NMInstall(&first), noErr);
    ASSERT_EQ(NMInstall(&none), noErr);
    ASSERT_EQ(NMInstall(&second), noErr);
    kzplat::AnswerNotifications();
    // The request without a response is passed over, and second still runs after first has removed
    // itself. Answering removes nothing by itself, so none and second remain, which makes two.
    EXPECT_EQ(gAnswered, (std::vector<NMRecPtr>{&first, &second}));
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 2);
    kzplat::ResetForTest();
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 0);
    EXPECT_TRUE(kzplat::Notifications().empty());
}

} // namespace
