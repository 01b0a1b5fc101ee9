/*
 * Checks that a pointer from NewUserItemUPP calls the procedure it was made from with the
 * arguments unchanged, and that a null procedure gives null, which DisposeUserItemUPP accepts.
 */
#include <gtest/gtest.h>
#include <kzmac/Dialogs.h>

namespace {

DialogRef gDialog = nullptr;
DialogItemIndex gItem = 0;
void Record(DialogRef dialog, DialogItemIndex item) {
    gDialog = dialog;
    gItem = item;
}

TEST(UserItems, ProcedurePointerCallsTheProcedure) {
    const UserItemUPP upp = NewUserItemUPP(Record);
    ASSERT_NE(upp, nullptr);
    const auto dialog = reinterpret_cast<DialogRef>(0x1000);
    upp(dialog, 7);
    EXPECT_EQ(gDialog, dialog);
    EXPECT_EQ(gItem, 7);
    DisposeUserItemUPP(upp);
    DisposeUserItemUPP(nullptr);
    EXPECT_EQ(NewUserItemUPP(nullptr), nullptr);
}

} // namespace
