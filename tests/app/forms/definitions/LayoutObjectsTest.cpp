// Layout objects in memory: construction defaults, copies, scaling, the drawing, text, group,
// picture, subform, field and variable operations, member lists and the depth-first iterators.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "FailEachStep.h"
#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "drawing/DrawingServices.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/ShellServices.h"
#include "shell/globals/ShellState.h"

namespace {

using kztest::TestOwner;

// Constructs the object in zeroed storage of its exact size, so a field that the constructor
// leaves alone reads as 0. Without an argument the object has no owner. The tests release these
// objects with a plain delete.
template <typename T> T* Make(LayoutObjectOwner* owner = nullptr) {
    return new (NewZeroedLayoutObject(sizeof(T))) T(owner);
}

// The name is a Pascal string: its length in byte 0, the characters from byte 1, and no terminator
// to rely on.
std::string NameOf(const LayoutObject* o) {
    return std::string(reinterpret_cast<const char*>(o->name + 1), o->name[0]);
}

// Copies without checking the length, so the text must fit the name field and its length one byte.
void SetNameTo(LayoutObject* o, const std::string& n) {
    o->name[0] = uint8_t(n.size());
    std::memcpy(o->name + 1, n.data(), n.size());
}

class LayoutObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shell state and name counters are shared by the whole process. Resetting them makes a
        // generated name such as "Copy1" independent of the tests that ran before.
        ResetShellState();
        ResetLayoutObjectNames();
    }
    void TearDown() override { ResetShellState(); }
};

// --- the base ---

TEST_F(LayoutObjectsTest, NewObjectsAreBlackOnWhiteWithTheOwnersLayer) {
    TestOwner owner({0});
    RectObject* r = Make<RectObject>(&owner);
    OvalObject* o = Make<OvalObject>();
    EXPECT_EQ(r->foreColor, kFormBlack);
    EXPECT_EQ(r->backColor, kFormWhite);
    EXPECT_EQ(r->themeLook, 0);
    EXPECT_EQ(r->themeVariant, 0);
    EXPECT_EQ(r->name[0], 0);
    // The layer is taken from the owner's current layer when the object is made; without an owner
    // it is 0.
    EXPECT_EQ(r->layer, 4);
    EXPECT_EQ(o->layer, 0);
    EXPECT_EQ(r->GetFirstBaseline(), 32000);
    delete r;
    delete o;
}

TEST_F(LayoutObjectsTest, CopiesGetAUniqueNameWithAnOwnerAndKeepTheirsWithout) {
    TestOwner owner({0});
    RoundRectObject* source = Make<RoundRectObject>(&owner);
    SetNameTo(source, "Shape");
    source->penWidth = 3;
    source->fillPattern[2] = 0x55;
    // Links the source to itself, so a copy that took over the links would show them instead of
    // null.
    source->next = source->previous = source;
    // Differs from the source's layer, which was set at construction, so the 7 found in the copy
    // can only come from the owner's present state.
    owner.currentLayer = 7;
    LayoutObject* copy = source->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDesignKind(), 2);
    EXPECT_EQ(NameOf(copy), "Copy1");
    EXPECT_EQ(copy->layer, 7);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->previous, nullptr);
    EXPECT_EQ(copy->parentGroup, nullptr);
    EXPECT_EQ(static_cast<RoundRectObject*>(copy)->penWidth, 3);
    EXPECT_EQ(static_cast<RoundRectObject*>(copy)->fillPattern[2], 0x55);
    // With no owner there is nobody to make the name unique, so the copy keeps "Shape". Its layer
    // is 0 and not the source's 5.
    source->owner = nullptr;
    source->layer = 5;
    LayoutObject* plain = source->Clone();
    EXPECT_EQ(NameOf(plain), "Shape");
    EXPECT_EQ(plain->layer, 0);
    delete source;
    delete copy;
    delete plain;
}

TEST_F(LayoutObjectsTest, ScalingTruncatesTowardZero) {
    struct Case {
        int16_t percent;
        Rect in, out;
    };
    // At 50 percent 11 becomes 5 and -11 becomes -5, where rounding down would give -6. At 150
    // percent 3 becomes 4.5 and is cut to 4.
    const Case cases[] = {{50, {11, -11, 31, 21}, {5, -5, 15, 10}},
                          {150, {1, 1, 3, 3}, {1, 1, 4, 4}}};
    for (const Case& c : cases) {
        RectObject* r = Make<RectObject>();
        r->bounds = c.in;
        r->ScaleByPercent(c.percent, true);
        EXPECT_EQ(r->bounds.top, c.out.top);
        EXPECT_EQ(r->bounds.left, c.out.left);
        EXPECT_EQ(r->bounds.bottom, c.out.bottom);
        EXPECT_EQ(r->bounds.right, c.out.right);
        delete r;
    }
}

TEST_F(LayoutObjectsTest, SetLookResetsANegativeVariantOnlyForAnotherLook) {
    RectObject* r = Make<RectObject>();
    r->themeLook = 2;
    r->themeVariant = -3;
    // Setting the look it already has leaves the variant at -3; only the change from 2 to 5 resets
    // it.
    SetLook(r, 2);
    EXPECT_EQ(r->themeVariant, -3);
    SetLook(r, 5);
    EXPECT_EQ(r->themeVariant, 0);
    EXPECT_EQ(r->themeLook, 5);
    delete r;
}

// --- drawing objects ---

TEST_F(LayoutObjectsTest, PenSizesOfZeroGiveAFineLine) {
    struct Case {
        int16_t w, h, outW, outH;
        uint8_t fine;
    };
    // A zero in either direction makes both sizes 1 and sets the fine flag, so 0 by 3 does not
    // keep its height of 3. Only 2 by 3 stays as given.
    const Case cases[] = {{0, 3, 1, 1, 1}, {2, 3, 2, 3, 0}, {4, 0, 1, 1, 1}};
    for (const Case& c : cases) {
        LineObject* l = Make<LineObject>();
        l->SetPenSize(c.w, c.h);
        EXPECT_EQ(l->penWidth, c.outW);
        EXPECT_EQ(l->penHeight, c.outH);
        EXPECT_EQ(l->fineLine, c.fine);
        delete l;
    }
}

// --- static texts ---

TEST_F(LayoutObjectsTest, TextFontSettersDropTheStyleSheetAndFacesMerge) {
    TextObject* t = Make<TextObject>();
    t->styleSheet = 4;
    t->SetFontNumber(3);
    EXPECT_EQ(t->styleSheet, -1);
    // Put back before the second setter, so that each one is shown to drop the style sheet by
    // itself.
    t->styleSheet = 4;
    t->SetFontSize(12);
    EXPECT_EQ(t->styleSheet, -1);
    t->face = 0x06;
    // The second argument selects the bits to change and the first gives their values: 0x06
    // without 0x03 leaves 0x04, and 0x01 added makes 0x05.
    t->SetFace(0x01, 0x03);
    EXPECT_EQ(t->face, 0x05);
    t->fontSize = 9;
    t->ScaleByPercent(200, true);
    EXPECT_EQ(t->fontSize, 18);
    // A text with a style sheet does not scale its own font size, so it stays 18. The 200 percent
    // before this worked on 9 because the setters had left the style sheet at -1.
    t->styleSheet = 2;
    t->ScaleByPercent(200, true);
    EXPECT_EQ(t->fontSize, 18);
    delete t;
}

TEST_F(LayoutObjectsTest, AClonedTextKeepsItsOwnCopyOfTheText) {
    TextObject* t = Make<TextObject>();
    ASSERT_EQ(t->SetTextFromString(kztest::PStr("Hello")), noErr);
    auto* copy = static_cast<TextObject*>(t->Clone());
    ASSERT_NE(copy, nullptr);
    // Changing the copy after cloning proves that the two do not share one text handle.
    ASSERT_EQ(copy->SetTextFromString(kztest::PStr("Bye")), noErr);
    EXPECT_EQ(kztest::HandleText(t->text), "Hello");
    EXPECT_EQ(kztest::HandleText(copy->text), "Bye");
    delete t;
    delete copy;
}

TEST_F(LayoutObjectsTest, StringListReferences) {
    struct Case {
        const char* text;
        bool ok;
        int16_t list, item;
    };
    // The form is a colon, the list number, a comma and the item number. A missing colon or comma
    // fails, but a missing number counts as 0. In the long case 99999999999 keeps its low 16 bits,
    // 0xE7FF, which is -6145 as a signed number.
    const Case cases[] = {{":15,3", true, 15, 3},
                          {":15", false, 0, 0},
                          {"15,3", false, 0, 0},
                          {":,3", true, 0, 3},
                          // Numbers too long for 32 bits wrap instead of overflowing.
                          {":99999999999,-99999999999", true, -6145, 6145},
                          {"", false, 0, 0}};
    for (const Case& c : cases) {
        // The outputs start at -7, which no case expects as a result, so the checks show that a
        // failed parse leaves both untouched.
        int16_t list = -7, item = -7;
        EXPECT_EQ(ParseStringListReference(kztest::PStr(c.text), &list, &item), c.ok) << c.text;
        EXPECT_EQ(list, c.ok ? c.list : -7) << c.text;
        EXPECT_EQ(item, c.ok ? c.item : -7) << c.text;
    }
}

// --- groups and member lists ---

// The chain A, G(B, C(D), E), F.
struct Chain {
    RectObject *a, *b, *d, *e, *f;
    GroupObject *g, *c;
    Chain() {
        a = Make<RectObject>();
        b = Make<RectObject>();
        d = Make<RectObject>();
        e = Make<RectObject>();
        f = Make<RectObject>();
        g = Make<GroupObject>();
        c = Make<GroupObject>();
        // The names must stand in the same order as the objects below, since the loop pairs them
        // by index.
        const char* names[] = {"A", "B", "D", "E", "F", "G", "C"};
        LayoutObject* objects[] = {a, b, d, e, f, g, c};
        for (int i = 0; i < 7; ++i)
            SetNameTo(objects[i], names[i]);
        // Objects at page level have no group, so their links are set by hand in both directions;
        // AppendMember does the linking for members.
        a->next = g;
        g->previous = a;
        g->next = f;
        f->previous = g;
        AppendMember(g, b);
        AppendMember(g, c);
        AppendMember(g, e);
        AppendMember(c, d);
    }
    // Deletes only the three objects of the page level. Deleting G takes B, C and E with it, and C
    // takes D.
    ~Chain() {
        delete a;
        delete g;
        delete f;
    }
};

// Takes the iterator by reference and leaves it at its end, so the caller can still ask it how
// deep it went.
std::string Walk(LayoutObjectIterator& it) {
    std::string s;
    for (; it.current; it.Step())
        s += NameOf(it.current);
    return s;
}

TEST_F(LayoutObjectsTest, IteratorsWalkDepthFirst) {
    struct Case {
        const char* what;
        bool enterGroups, selectedOnly;
        const char* selected;
        bool withStop;
        const char* walk;
    };
    // A selected-only walk still enters groups that are not selected: D is found although neither
    // G nor C is selected. The last case starts at A, which is not selected, so the iterator must
    // already stand on G before the first step. The stop object itself is not visited.
    const Case cases[] = {
        {"into groups", true, false, "", false, "AGBCDEF"},
        {"over groups", false, false, "", false, "AGF"},
        {"selected only", true, true, "DF", false, "DF"},
        {"stop at F", true, false, "", true, "AGBCDE"},
        {"selected, starting unselected", false, true, "GF", false, "GF"},
    };
    for (const Case& c : cases) {
        Chain chain;
        for (LayoutObject* o : std::vector<LayoutObject*>{chain.a, chain.b, chain.c, chain.d,
                                                          chain.e, chain.f, chain.g})
            o->selected = std::strchr(c.selected, NameOf(o)[0]) != nullptr;
        if (c.withStop) {
            LayoutGroupIterator it(chain.a, chain.f, c.selectedOnly, c.enterGroups, false);
            EXPECT_EQ(Walk(it), c.walk) << c.what;
        } else {
            LayoutObjectIterator it(chain.a, c.selectedOnly, c.enterGroups, false);
            EXPECT_EQ(Walk(it), c.walk) << c.what;
            EXPECT_FALSE(it.WentTooDeep());
        }
    }
}

// 70 groups nested, each followed by a rectangle: the first 63 levels are entered, deeper
// groups are walked as leaves.
TEST_F(LayoutObjectsTest, SeventyNestedGroupsWalkWithoutOverflowAndNoteTheDepth) {
    // More levels than the iterator can remember, so the walk has to meet its limit.
    const int levels = 70;
    GroupObject* top = Make<GroupObject>();
    RectObject* after = Make<RectObject>();
    top->next = after;
    GroupObject* g = top;
    for (int i = 1; i < levels; ++i) {
        GroupObject* inner = Make<GroupObject>();
        AppendMember(g, inner);
        AppendMember(g, Make<RectObject>()); // the follower that must be come back to
        g = inner;
    }
    // The only oval lies in the innermost group, so a count of 0 shows that the walk did not get
    // there.
    AppendMember(g, Make<OvalObject>());
    LayoutObjectIterator it(top, false, true, false);
    int groups = 0, rects = 0, ovals = 0;
    for (; it.current; it.Step()) {
        groups += it.current->IsGroup();
        rects += it.current->GetDesignKind() == 1;
        ovals += it.current->GetDesignKind() == 3;
        // Checked at each step, since the iterator's depth must not pass its limit even for a
        // moment.
        ASSERT_LE(it.depth, kIteratorDepth);
    }
    EXPECT_TRUE(it.WentTooDeep());
    EXPECT_EQ(groups, kIteratorDepth + 1); // the 64th is walked as a leaf
    EXPECT_EQ(rects, kIteratorDepth + 1);  // the followers of entered groups, and after
    EXPECT_EQ(ovals, 0);
    // Frees all 70 groups and their members through the nesting. The rectangle after it is a
    // neighbour, not a member, and needs its own delete.
    delete top;
    delete after;
}

TEST_F(LayoutObjectsTest, RemovingMembers) {
    GroupObject* g = Make<GroupObject>();
    RectObject* only = Make<RectObject>();
    RectObject* stranger = Make<RectObject>();
    AppendMember(g, only);
    // Removing an object that is not a member must leave the list alone.
    RemoveMember(g, stranger);
    EXPECT_EQ(g->firstMember, only);
    RemoveMember(g, only);
    // Taking out the last member has to clear both ends, or a later append would link to an object
    // no longer in the group.
    EXPECT_EQ(g->firstMember, nullptr);
    EXPECT_EQ(g->lastMember, nullptr);
    delete g;
    delete stranger;
}

TEST_F(LayoutObjectsTest, GroupsPassOperationsToTheirMembers) {
    GroupObject* g = Make<GroupObject>();
    RectObject* r = Make<RectObject>();
    GroupObject* h = Make<GroupObject>();
    TextObject* s = Make<TextObject>();
    g->bounds = {10, 10, 20, 20};
    r->bounds = {1, 2, 3, 4};
    h->bounds = {5, 5, 6, 6};
    s->bounds = {7, 7, 8, 8};
    s->fontSize = 9;
    // Builds g(r, h(s)), so an operation on g reaches s only if h passes it on in turn.
    AppendMember(g, r);
    AppendMember(g, h);
    AppendMember(h, s);
    g->ScaleByPercent(200, true);
    // The group scales its own bounds as well as those of its members: 20 becomes 40 here, and the
    // left edge of s two levels down goes from 7 to 14.
    EXPECT_EQ(g->bounds.bottom, 40);
    EXPECT_EQ(r->bounds.right, 8);
    EXPECT_EQ(h->bounds.top, 10);
    EXPECT_EQ(s->bounds.left, 14);
    g->SetFontSize(14);
    EXPECT_EQ(s->fontSize, 14);
    const uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    g->SetFillPattern(pattern, 1);
    uint8_t out[8];
    int8_t flag = 0;
    EXPECT_TRUE(g->GetFillPattern(out, &flag));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(std::memcmp(out, pattern, 8), 0);
    // Once the members differ the group still answers true, but the flag becomes -1 to say that
    // there is no common pattern.
    r->fillPattern[0] = 9;
    EXPECT_TRUE(g->GetFillPattern(out, &flag));
    EXPECT_EQ(flag, -1);
    delete g;
}

// A member whose copy fails makes the whole copy fail, and what was copied is freed.
TEST_F(LayoutObjectsTest, AGroupCloneWhoseMemberCloneFailsAnswersNoneAndFreesItsWork) {
    GroupObject* g = Make<GroupObject>();
    // Each member has a text handle of its own, so a copy makes several allocations and can fail
    // after some members are already done.
    for (int i = 0; i < 3; ++i) {
        TextObject* t = Make<TextObject>();
        ASSERT_EQ(t->SetTextFromString(kztest::PStr("member")), noErr);
        AppendMember(g, t);
    }
    int failures = 0;
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        LayoutObject* copy = g->Clone();
        if (!copy) {
            // A null copy is an accepted outcome of a failing step; returning false tells the
            // driver that the operation did not complete.
            ++failures;
            return false;
        }
        int members = 0;
        for (LayoutObject* m = copy->firstMember; m; m = m->next) {
            ++members;
            // Each copied member must point to the new group, not to the group it was copied from.
            EXPECT_EQ(m->parentGroup, copy);
        }
        EXPECT_EQ(members, 3);
        std::string problem;
        EXPECT_TRUE(CheckLayoutChain(copy, &problem)) << problem;
        delete copy;
        return true;
    };
    kztest::FailEachStep(spec);
    // At least four different steps must have failed, more than the number of members, so the
    // failures are not confined to a single place.
    EXPECT_GT(failures, 3);
    delete g;
}

// Each rule of a chain broken once, and the checker names it and the place.
TEST_F(LayoutObjectsTest, TheChainCheckNamesTheBrokenRule) {
    struct Case {
        const char* what;
        std::function<void(LayoutObject* a, LayoutObject* b, GroupObject* g, LayoutObject* m)>
            breakIt;
        const char* problem;
    };
    // The places count from 1 along the page chain a, b, g, with m as member 1 of g. K1 is a wrong
    // previous link, K2 a wrong parent group, K3 a wrong last member and K4 an object met again.
    // In the cycle case a turns up as the second member, hence "member 2".
    const Case cases[] = {
        {"whole", [](LayoutObject*, LayoutObject*, GroupObject*, LayoutObject*) {}, ""},
        {"a wrong previous",
         [](LayoutObject*, LayoutObject* b, GroupObject*, LayoutObject*) { b->previous = nullptr; },
         "page object 2: K1"},
        {"a member outside its group",
         [](LayoutObject*, LayoutObject*, GroupObject*, LayoutObject* m) {
             // The member stays in the group's list and loses only its pointer back, so the
             // problem is reported at the member and not at the group.
             m->parentGroup = nullptr;
         },
         "page object 3, member 1: K2"},
        {"a wrong last member",
         [](LayoutObject* a, LayoutObject*, GroupObject* g, LayoutObject*) { g->lastMember = a; },
         "page object 3: K3"},
        {"a cycle",
         [](LayoutObject* a, LayoutObject*, GroupObject*, LayoutObject* m) { m->next = a; },
         "page object 3, member 2: K4"},
    };
    for (const Case& c : cases) {
        RectObject* a = Make<RectObject>();
        RectObject* b = Make<RectObject>();
        GroupObject* g = Make<GroupObject>();
        RectObject* m = Make<RectObject>();
        a->next = b;
        b->previous = a;
        b->next = g;
        g->previous = b;
        AppendMember(g, m);
        m->parentGroup = g;
        c.breakIt(a, b, g, m);
        std::string problem;
        EXPECT_EQ(CheckLayoutChain(a, &problem), c.problem[0] == 0) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
        // Undoes the cycle first. Otherwise deleting the group would follow its member's link to
        // a, which is already gone by then.
        m->next = nullptr;
        delete a;
        delete b;
        delete g;
    }
}

// --- pictures and subforms ---

TEST_F(LayoutObjectsTest, PicturesScaleTheirPlaceOrTheirSize) {
    ImageObject* p = Make<ImageObject>();
    p->bounds = {10, 20, 110, 220};
    // With false only the place scales and the size stays: top 10 becomes 5, and the height of 100
    // puts the bottom at 105. With true all four edges scale, so the bottom 110 becomes 55.
    p->ScaleByPercent(50, false);
    EXPECT_EQ(p->bounds.top, 5);
    EXPECT_EQ(p->bounds.left, 10);
    EXPECT_EQ(p->bounds.bottom, 105);
    EXPECT_EQ(p->bounds.right, 210);
    p->bounds = {10, 20, 110, 220};
    p->ScaleByPercent(50, true);
    EXPECT_EQ(p->bounds.bottom, 55);
    EXPECT_EQ(p->bounds.right, 110);
    p->transparent = 1;
    uint8_t pattern[8];
    // Starts at 7 so that the 0 of a transparent picture is seen to be written.
    int8_t flag = 7;
    EXPECT_TRUE(p->GetFillPattern(pattern, &flag));
    EXPECT_EQ(flag, 0);
    delete p;
}

TEST_F(LayoutObjectsTest, OldSubformFlagsConvert) {
    struct Case {
        uint8_t f, flags, modeA, modeB;
        int32_t modeC;
    };
    // The old flags are the high byte of the argument. 0x98 keeps its bits and gains 0x02, while
    // 0x14 loses its own, ends as 0x02 alone and yields modeA 30 and modeC 1.
    const Case cases[] = {{0x98, 0x9A, 12, 14, 0}, {0x14, 0x02, 30, 0, 1}, {0x40, 0x42, 0, 0, 0}};
    for (const Case& c : cases) {
        SubFormObject* s = Make<SubFormObject>();
        // The low byte starts full, and the argument below carries 0x33 in its low byte; neither
        // may be left in the result.
        s->subformFlags = 0x00FF;
        ConvertOldSubformFlags(s, uint16_t(c.f << 8 | 0x33));
        EXPECT_EQ(s->subformFlags, uint16_t(c.flags << 8)) << int(c.f);
        EXPECT_EQ(s->subformModeA, c.modeA);
        EXPECT_EQ(s->subformModeB, c.modeB);
        EXPECT_EQ(s->subformModeC, c.modeC);
        s->bounds = {0, 0, 100, 200};
        Rect r;
        s->GetRect(&r);
        // The rectangle reaches 16 beyond the right edge of the bounds, whichever flags were
        // converted.
        EXPECT_EQ(r.right, 216);
        delete s;
    }
}

TEST_F(LayoutObjectsTest, AClonedLibraryPictureHasNoPictureAndNoLoads) {
    LibraryImageObject* p = Make<LibraryImageObject>();
    p->libraryPictureId = 12;
    p->libraryLoadCount = 2;
    // Any handle will do for a picture here, since it is only compared and never drawn.
    p->picture = NewHandle(4);
    auto* copy = static_cast<LibraryImageObject*>(p->Clone());
    ASSERT_NE(copy, nullptr);
    // The copy keeps the library id but must acquire the picture for itself. Had it taken over the
    // handle and the count, both objects would release the same loads.
    EXPECT_EQ(copy->picture, nullptr);
    EXPECT_EQ(copy->libraryLoadCount, 0);
    EXPECT_EQ(copy->libraryPictureId, 12);
    // The handle did not come from AcquirePicture, so the test disposes of it and clears the
    // pointer and the count, leaving the destructor nothing to release.
    DisposeHandle(p->picture);
    p->picture = nullptr;
    p->libraryLoadCount = 0;
    delete p;
    delete copy;
}

// --- fields and variables ---

TEST_F(LayoutObjectsTest, FieldRectanglesAddTheirScrollBars) {
    FieldObject* f = Make<FieldObject>();
    f->bounds = {0, 0, 20, 100};
    f->verticalScrollBar = 1;
    Rect r;
    f->GetRect(&r);
    // A vertical scroll bar widens the rectangle to the right only; the bottom stays at 20.
    EXPECT_EQ(r.right, 100 + GetScrollBarWidth());
    EXPECT_EQ(r.bottom, 20);
    delete f;
}

// A field number outside its table's fields reads no descriptor past the table.
TEST_F(LayoutObjectsTest, GetValueTypeOutsideTheTableAnswersZero) {
    // Describes a table with three fields, of types 4, 6 and 11, numbered from 1.
    TestOwner owner({4, 6, 11});
    struct Case {
        int16_t table, field;
        int32_t type;
    };
    // Table 0 with field 2 still gives 6, so a zero table number is resolved to the owner's table.
    // Field 4 is the first past the end, and table 2 does not exist; both answer 0.
    const Case cases[] = {{1, 1, 4}, {1, 3, 11},  {0, 2, 6}, {1, 4, 0},
                          {1, 0, 0}, {1, 600, 0}, {2, 1, 0}, {1, -1, 0}};
    for (const Case& c : cases) {
        FieldObject* f = Make<FieldObject>(&owner);
        f->tableNumber = c.table;
        f->fieldNumber = c.field;
        EXPECT_EQ(f->GetValueType(), c.type) << c.table << "," << c.field;
        delete f;
    }
    FieldObject* orphan = Make<FieldObject>();
    orphan->fieldNumber = 1;
    EXPECT_EQ(orphan->GetValueType(), 0);
    delete orphan;
}

TEST_F(LayoutObjectsTest, FormatItemsAndCodes) {
    VarObject* v = Make<VarObject>();
    kztest::SetPascal(v->formatText, "a;b;c");
    EXPECT_EQ(CountFormatItems(v), 3);
    uint8_t out[256];
    struct Case {
        const char* format;
        int32_t n;
        const char* item;
    };
    // Items count from 1. An empty item between two semicolons and an item past the end both come
    // back as an empty string, so the caller cannot tell them apart without CountFormatItems.
    const Case cases[] = {{"a;b;c", 2, "b"}, {"a;;c", 2, ""}, {"a;b;c", 4, ""}, {"a;b;c", 3, "c"}};
    for (const Case& c : cases) {
        kztest::SetPascal(v->formatText, c.format);
        GetFormatItem(v, out, c.n);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.item);
    }
    // A format of a single character can hold a code instead of text. The character 20 gives date
    // code 4, and the time and other lookups refuse it with -1.
    v->formatText[0] = 1;
    v->formatText[1] = 20;
    EXPECT_EQ(v->GetDateFormatCode(), 4);
    EXPECT_EQ(v->GetOtherFormatCode(), -1);
    EXPECT_EQ(v->GetTimeFormatCode(), -1);
    v->formatText[0] = 0;
    EXPECT_EQ(CountFormatItems(v), 0);
    delete v;
}

TEST_F(LayoutObjectsTest, AttachedListOfMinusOneLeavesOnlyDefaultsThatAreDropped) {
    VarObject* v = Make<VarObject>();
    v->SetAttachedList(-1);
    // Asking for no list still creates the property block, although it holds nothing but defaults.
    ASSERT_NE(v->extendedProperties, nullptr);
    EXPECT_EQ((*v->extendedProperties)[2], 0);
    EXPECT_EQ(v->GetAttachedList(), -1);
    Handle block = v->extendedProperties;
    // Given its own block back with true, the variable drops it because only defaults are in it. A
    // later SetAttachedList has to start a new block.
    v->SetExtendedProperties(block, true);
    EXPECT_EQ(v->extendedProperties, nullptr);
    v->SetAttachedList(12);
    EXPECT_EQ(v->GetAttachedList(), 12);
    delete v;
}

TEST_F(LayoutObjectsTest, DefaultVariableNamesCount) {
    kztest::ApplicationResourcesInChain resources;
    VarObject* a = Make<VarObject>();
    VarObject* b = Make<VarObject>();
    MakeDefaultVariableName(a);
    MakeDefaultVariableName(b);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->variableName + 1), a->variableName[0]),
              "Variable1");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->variableName + 1), b->variableName[0]),
              "Variable2");
    delete a;
    delete b;
}

TEST_F(LayoutObjectsTest, ClonedVariablesHaveNoMethodAndTheirOwnLists) {
    VarObject* v = Make<VarObject>();
    // The method and the display kind are set to values other than 0, so the zeros in the copy
    // show that they were reset.
    v->methodId = 9;
    v->displayKind = 15;
    v->valueList = NewHandle(6);
    v->SetAttachedList(3);
    auto* copy = static_cast<VarObject*>(v->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->methodId, 0);
    EXPECT_EQ(copy->displayKind, 0);
    ASSERT_NE(copy->valueList, nullptr);
    // Both handles must be new ones, since each variable is deleted separately and frees its own.
    EXPECT_NE(copy->valueList, v->valueList);
    ASSERT_NE(copy->extendedProperties, nullptr);
    EXPECT_NE(copy->extendedProperties, v->extendedProperties);
    EXPECT_EQ(copy->GetAttachedList(), 3);
    delete v;
    delete copy;
}

TEST_F(LayoutObjectsTest, VariablesOfOldStreamsLoseFocusUnlessTheyEnterText) {
    VarObject* button = Make<VarObject>();
    // Kind 2 stands for the button and kind 0 for the entry variable. The upgrade from version 1
    // takes focusable from the first and gives it to the second, and sets keyboardFocusable on
    // both.
    button->displayKind = 2;
    button->focusable = 1;
    button->keyboardFocusable = 0;
    button->UpgradeFromVersion(1);
    EXPECT_EQ(button->focusable, 0);
    EXPECT_EQ(button->keyboardFocusable, 1);
    VarObject* entry = Make<VarObject>();
    entry->displayKind = 0;
    entry->keyboardFocusable = 0;
    entry->UpgradeFromVersion(1);
    EXPECT_EQ(entry->focusable, 1);
    EXPECT_EQ(entry->keyboardFocusable, 1);
    delete button;
    delete entry;
}

} // namespace

namespace {

class CountingPictures final : public IDrawingFormObjects {
public:
    PicHandle GetCachedPicture(int16_t, ConstStr255Param) override {
        ++gets;
        // Hands out the same handle at each call, so the test can recognise it by its address.
        return reinterpret_cast<PicHandle>(picture);
    }
    void ReleaseCachedPicture(int16_t, PicHandle) override { ++releases; }
    Handle picture = NewHandle(10);
    int gets = 0, releases = 0;
};

TEST_F(LayoutObjectsTest, ALibraryPictureKeepsItsPictureWhileAcquired) {
    CountingPictures pictures;
    SetDrawingFormObjects(&pictures);
    LibraryImageObject* p = Make<LibraryImageObject>();
    p->AcquirePicture();
    // Each acquire asks the cache again and raises the count, so after two of them one release
    // leaves a count of 1 and the picture in place. Only the second release clears the pointer,
    // with two gets matched by two releases.
    p->AcquirePicture();
    p->ReleasePicture();
    EXPECT_EQ(p->picture, pictures.picture);
    EXPECT_EQ(p->libraryLoadCount, 1);
    p->ReleasePicture();
    EXPECT_EQ(p->picture, nullptr);
    EXPECT_EQ(pictures.gets, 2);
    EXPECT_EQ(pictures.releases, 2);
    delete p;
    // The services keep a pointer to an object on this test's stack, so it is taken back before
    // that object goes.
    SetDrawingFormObjects(nullptr);
    DisposeHandle(pictures.picture);
}

class DrivingADialog final : public IShellDialogs {
public:
    bool IsDrivingBuiltInDialog() override { return true; }
};

TEST_F(LayoutObjectsTest, AButtonOfAnOldStreamKeepsItsFocusInABuiltInDialog) {
    DrivingADialog dialogs;
    SetShellDialogs(&dialogs);
    VarObject* button = Make<VarObject>();
    button->displayKind = 2;
    button->keyboardFocusable = 0;
    // The same upgrade takes the focus from a button of this kind in an ordinary form; here the
    // dialog service answers true and focusable ends as 1.
    button->UpgradeFromVersion(1);
    EXPECT_EQ(button->focusable, 1);
    EXPECT_EQ(button->keyboardFocusable, 1);
    delete button;
    // Withdraws the pointer to the local object before it goes out of scope.
    SetShellDialogs(nullptr);
}

} // namespace
