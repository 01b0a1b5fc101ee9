// What a window made by class keeps: its attributes and the variant they give, its hiliting
// and its activation scope.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

namespace {

// Windows are created by class and then queried, without being shown, for their attributes,
// variant, highlight and activation scope. Handles that name no window, one disposed and one made
// up, check that the calls answer with an error or a neutral value. Disposing w before its last
// two queries is therefore part of the test.
TEST(WindowAttributes, AWindowKeepsTheAttributesItWasMadeWith) {
    const Rect bounds{100, 100, 200, 300};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass,
                              kWindowCloseBoxAttribute | kWindowResizableAttribute |
                                  kWindowFullZoomAttribute,
                              &bounds, &w),
              noErr);
    WindowAttributes attributes = 0;
    EXPECT_EQ(GetWindowAttributes(w, &attributes), noErr);
    EXPECT_EQ(attributes,
              kWindowCloseBoxAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute);
    EXPECT_EQ(GetWVariant(w), 2 | 4);
    EXPECT_EQ(GetWindowAttributes(w, nullptr), paramErr);
    WindowRef plain = nullptr;
    // The variant follows from the attributes: the side title bar alone gives 8, where the three
    // attributes of the first window gave 6.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowSideTitlebarAttribute, &bounds, &plain),
              noErr);
    EXPECT_EQ(GetWVariant(plain), 8);
    DisposeWindow(plain);
    DisposeWindow(w);
    EXPECT_EQ(GetWindowAttributes(w, &attributes), -5600);
    // GetWVariant has no error result, so a disposed window answers 0.
    EXPECT_EQ(GetWVariant(w), 0);
}

TEST(WindowAttributes, HilitingAndTheActivationScope) {
    const Rect bounds{100, 100, 200, 300};
    WindowRef document = nullptr;
    WindowRef floating = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &document), noErr);
    ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, 0, &bounds, &floating), noErr);
    EXPECT_FALSE(IsWindowHilited(document));
    HiliteWindow(document, true);
    EXPECT_TRUE(IsWindowHilited(document));
    HiliteWindow(document, false);
    EXPECT_FALSE(IsWindowHilited(document));
    // Starts at a value that is no scope, so the check below passes only if the call really wrote
    // one.
    WindowActivationScope scope = 99;
    EXPECT_EQ(GetWindowActivationScope(document, &scope), noErr);
    EXPECT_EQ(scope, kWindowActivationScopeAll);
    EXPECT_EQ(GetWindowActivationScope(floating, &scope), noErr);
    EXPECT_EQ(scope, kWindowActivationScopeIndependent);
    // The scope given by the class is just a starting value: a document window can take the one a
    // floating window begins with.
    EXPECT_EQ(SetWindowActivationScope(document, kWindowActivationScopeIndependent), noErr);
    EXPECT_EQ(GetWindowActivationScope(document, &scope), noErr);
    EXPECT_EQ(scope, kWindowActivationScopeIndependent);
    WindowRef forged = reinterpret_cast<WindowRef>(uintptr_t{0x4000});
    EXPECT_EQ(SetWindowActivationScope(forged, kWindowActivationScopeAll), -5600);
    EXPECT_FALSE(IsWindowHilited(forged));
    // Returns nothing to check; the test only needs the call to come back.
    HiliteWindow(forged, true);
    DisposeWindow(document);
    DisposeWindow(floating);
}

} // namespace
