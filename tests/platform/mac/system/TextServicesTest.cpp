/*
 * Checks the life of text service documents: creation, activation, the input window setting and
 * deletion. At most one document is active, so activating a second one takes the place of the
 * first, and deleting the active one leaves none. Ids that are deleted, forged, null or forgotten
 * by a reset must be refused with an error. The tests share the active document and the set of
 * known ids, so those that finish normally delete what they made or reset.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>
#include <kzmac/TextServices.h>

namespace {

// A failed creation is reported but doesn't stop the test; the id returned may then be null.
TSMDocumentID NewDocument(OSType type = kUnicodeDocumentInterfaceType) {
    InterfaceTypeList types = {type};
    TSMDocumentID id = nullptr;
    EXPECT_EQ(NewTSMDocument(1, types, &id, 0), noErr);
    return id;
}

TEST(TextServices, ActivationMovesFromDocumentToDocument) {
    TSMDocumentID a = NewDocument();
    TSMDocumentID b = NewDocument();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TSMGetActiveDocument(), nullptr);
    EXPECT_EQ(ActivateTSMDocument(a), noErr);
    EXPECT_EQ(TSMGetActiveDocument(), a);
    EXPECT_EQ(ActivateTSMDocument(b), noErr);
    EXPECT_EQ(TSMGetActiveDocument(), b);
    // The document still exists but lost its active state to b, so the error differs from the one
    // for an invalid id.
    EXPECT_EQ(DeactivateTSMDocument(a), tsmDocNotActiveErr);
    EXPECT_EQ(FixTSMDocument(b), noErr);
    EXPECT_EQ(DeactivateTSMDocument(b), noErr);
    EXPECT_EQ(TSMGetActiveDocument(), nullptr);
    EXPECT_EQ(DeleteTSMDocument(a), noErr);
    EXPECT_EQ(DeleteTSMDocument(b), noErr);
}

TEST(TextServices, DeletedAndForgedIdsAreRefused) {
    TSMDocumentID a = NewDocument();
    ASSERT_EQ(ActivateTSMDocument(a), noErr);
    ASSERT_EQ(DeleteTSMDocument(a), noErr);
    EXPECT_EQ(TSMGetActiveDocument(), nullptr);
    // A local variable's address is not null, yet no creation ever returned it.
    int forged = 0;
    auto* bogus = reinterpret_cast<TSMDocumentID>(&forged);
    for (TSMDocumentID id : {a, bogus, static_cast<TSMDocumentID>(nullptr)}) {
        EXPECT_EQ(ActivateTSMDocument(id), tsmInvalidDocIDErr);
        EXPECT_EQ(DeactivateTSMDocument(id), tsmInvalidDocIDErr);
        EXPECT_EQ(FixTSMDocument(id), tsmInvalidDocIDErr);
        EXPECT_EQ(UseInputWindow(id, true), tsmInvalidDocIDErr);
        EXPECT_EQ(DeleteTSMDocument(id), tsmInvalidDocIDErr);
    }
}

TEST(TextServices, InputWindowSettingAndBadCreations) {
    TSMDocumentID a = NewDocument();
    EXPECT_FALSE(kzplat::TSMDocumentUsesInputWindow(a));
    EXPECT_EQ(UseInputWindow(a, true), noErr);
    EXPECT_TRUE(kzplat::TSMDocumentUsesInputWindow(a));
    InterfaceTypeList types = {0x58585858};
    // Starts as a valid id, so the null afterwards shows that a failed creation clears the output.
    TSMDocumentID id = a;
    EXPECT_EQ(NewTSMDocument(1, types, &id, 0), tsmUnsupportedTypeErr);
    EXPECT_EQ(id, nullptr);
    EXPECT_EQ(NewTSMDocument(0, types, &id, 0), paramErr);
    EXPECT_EQ(NewTSMDocument(1, types, nullptr, 0), paramErr);
    EXPECT_EQ(DeleteTSMDocument(a), noErr);
}

TEST(TextServices, ResetForgetsEveryDocument) {
    TSMDocumentID a = NewDocument();
    ASSERT_EQ(ActivateTSMDocument(a), noErr);
    kzplat::ResetForTest();
    EXPECT_EQ(TSMGetActiveDocument(), nullptr);
    EXPECT_EQ(ActivateTSMDocument(a), tsmInvalidDocIDErr);
}

} // namespace
