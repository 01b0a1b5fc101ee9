// What the tests of a shown hierarchical list share: a test window whose port is current, the
// application's resources (the disclosure widgets), a look manager for the look colours, and
// lists laid out in it.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "HierListTestSupport.h"
#include "TempFolder.h"
#include "dialogs/HierListDrawing.h"
#include "dialogs/HierLists.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/AIconList.h"
#include "looks/core/VI_Manager.h"
#include "toolbox/system/PortHelpers.h"

namespace kztest {

// Answers right to left for every owner, and records the invalidations.
class TestOwnerView final : public IHListOwnerView {
public:
    bool RightToLeft(const void*) override { return rightToLeft; }
    int16_t LookNumber(const void* owner) override {
        return look >= 0 ? look : IHListOwnerView::LookNumber(owner);
    }
    bool rightToLeft = false;
    int16_t look = -1;
};

class HierListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillStandardColors();
        InitStandardPatterns();
        gLookManager = new VI_Manager;
        CreateLookHandlers();
        fResources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fResources, 0);
        fWindow = kzplat::NewTestWindow(Rect{40, 40, 240, 340});
        ASSERT_NE(fWindow, nullptr);
        GetPort(&fSavedPort);
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(fWindow)));
        SetHListOwnerView(&fOwner);
    }
    void TearDown() override {
        for (HListRef list : fLists)
            HListDispose(list);
        SetHListOwnerView(nullptr);
        gHListCurrent = nullptr;
        SetPort(fSavedPort);
        kzplat::DisposeTestWindow(fWindow);
        SetCurrentIconList(nullptr);
        delete gApplicationIconList;
        gApplicationIconList = nullptr;
        if (fResources > 0) CloseResFile(fResources);
        DisposeLookHandlers();
        delete gLookManager;
        gLookManager = nullptr;
    }
    CGrafPtr Port() const { return GetWindowPort(fWindow); }
    HListRef NewList() {
        HListRef list = HListInit();
        fLists.push_back(list);
        return list;
    }
    // Items under a parent (null: the top level), references from `reference`.
    std::vector<HListItemHandle> Add(HListRef list, HListItemHandle parent,
                                     std::vector<const char*> texts, int32_t reference) {
        std::vector<HListItemHandle> made;
        HListItemHandle first = parent ? (*parent)->firstChild : nullptr;
        HListItemHandle last = first;
        while (last && (*last)->next)
            last = (*last)->next;
        HListItemHandle* head = parent ? &first : &list->firstItem;
        HListItemHandle* tail = parent ? &last : &list->lastItem;
        for (const char* t : texts)
            made.push_back(Append(list, t, reference++, head, tail));
        if (parent) (*parent)->firstChild = first;
        HListMarkDirty(list);
        return made;
    }
    // The list laid out in bounds with its own scroll bar.
    void Show(HListRef list, const Rect& bounds, bool selectFirst = false) {
        list->bounds = bounds;
        HListSetupView(list, fWindow, nullptr, 0, nullptr, selectFirst);
    }
    // The window's pixels compared with the committed golden (KZ_GOLDEN_DIR: written there).
    void ExpectGolden(const std::string& name) {
        TempFolder temp("hierlist");
        const std::string path = temp.Path(name);
        ASSERT_EQ(kzplat::WritePortPNG(Port(), path.c_str()), noErr);
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            WriteFileBytes(std::string(out) + "/" + name, ReadFileBytes(path));
        EXPECT_EQ(ReadFileBytes(path),
                  ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/dialogs/" + name))
            << name;
    }

    WindowRef fWindow = nullptr;
    GrafPtr fSavedPort = nullptr;
    short fResources = -1;
    TestOwnerView fOwner;
    std::vector<HListRef> fLists;
};

} // namespace kztest
