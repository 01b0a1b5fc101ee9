// Forms built in memory for the form context tests: a header whose pages hold the records given,
// and a context that exposes its scroll and content fields and counts its scrolls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/execution/VFormContext.h"
#include "shell/windows/FormRecords.h"

namespace formcontexts {

// A form header whose page p chains the records of pages[p], in order.
inline FormRecordHandle BuildForm(const std::vector<std::vector<FormRecordHandle>>& pages) {
    FormRecordHandle header = NewFormHeaderRecord();
    if (!header) return nullptr;
    if (!SetFormHeaderPageCount(header, int16_t(pages.size()) - 1)) {
        DisposeFormRecords(&header, true);
        return nullptr;
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto& chain = pages[p];
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            (*chain[i])->next = FormRecordRef(chain[i + 1]);
        FormPageEntry entry{0, 0};
        if (!chain.empty()) entry = {FormRecordRef(chain.front()), FormRecordRef(chain.back())};
        RecordAs<FormHeaderRecord>(header)->pages[p] = entry;
    }
    return header;
}

inline FormRecordHandle Active(uint8_t kind, Rect bounds = Rect{0, 0, 20, 20}) {
    FormRecordHandle r = NewActiveObjectRecord();
    if (!r) return nullptr;
    RecordAs<ActiveObjectRecord>(r)->displayKind = kind;
    (*r)->bounds = bounds;
    return r;
}

inline FormRecordHandle Shape(Rect bounds = Rect{0, 0, 20, 20}) {
    FormRecordHandle r = NewRectRecord();
    if (r) (*r)->bounds = bounds;
    return r;
}

// A root context whose fields the tests set, counting the scrolls it is asked to make.
class TestContext : public VFormContext {
public:
    TestContext() : VFormContext() {}
    void SetContent(int32_t width, int32_t height) {
        fContentWidth = width;
        fContentHeight = height;
    }
    void SetScroll(int32_t h, int32_t v) {
        fScrollH = h;
        fScrollV = v;
    }
    void TakeForm(FormRecordHandle form) {
        fFormHeader = form;
        fCurrentPage = 0;
        SetCurrentPage(1);
    }
    void ScrollBy(int32_t dx, int32_t dy, bool redraw) override {
        ++scrolls;
        VFormContext::ScrollBy(dx, dy, redraw);
    }
    int32_t scrolls = 0;
};

} // namespace formcontexts
