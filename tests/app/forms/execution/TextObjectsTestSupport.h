// Record forms built in memory for the tests that type into or drop text on their objects: a
// form context that takes a built form and shows its first page, and the records of text
// objects with a variable name, focusable by click and by keyboard.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FormContextTestSupport.h"
#include "forms/execution/saisierec.h"
#include "toolbox/core/Ref32.h"

namespace formcontexts {

class TextObjectForm final : public saisierec {
public:
    TextObjectForm() : VFormContext(), saisierec(nullptr, Handle(nullptr)) {}
    void Take(FormRecordHandle form) {
        fFormHeader = form;
        fCurrentPage = 0;
        SetCurrentPage(1);
    }
};

inline FormRecordHandle TextObject(const char* name, Rect bounds) {
    FormRecordHandle r = Active(0, bounds);
    if (!r) return nullptr;
    auto* a = RecordAs<ActiveObjectRecord>(r);
    std::memset(a->variableName, 0, sizeof a->variableName);
    a->variableName[0] = uint8_t(std::strlen(name));
    std::memcpy(a->variableName + 1, name, std::strlen(name));
    a->focusable = 1;
    a->keyboardFocusable = 1;
    return r;
}

// Makes the text objects "a" and "b", one under the other, each the runtime object of its
// record (`make(record)` makes it), gives the form the page that chains them and attaches them
// with their text views. Call under ASSERT_NO_FATAL_FAILURE.
template <class Object, class Make>
void AttachTwoTextObjects(TextObjectForm& form, std::vector<Object*>& objects,
                          std::vector<FormRecordHandle>& records, Make make) {
    std::vector<FormRecordHandle> chain;
    const char* names[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        FormRecordHandle r =
            TextObject(names[i], Rect{int16_t(10 + 30 * i), 10, int16_t(30 + 30 * i), 110});
        ASSERT_NE(nullptr, r);
        Object* object = make(r);
        (*r)->runtimeObject = ToRef32(object);
        objects.push_back(object);
        records.push_back(r);
        chain.push_back(r);
    }
    form.Take(BuildForm({{}, chain}));
    for (Object* object : objects) {
        object->AttachToPage(false);
        ASSERT_NE(nullptr, object->GetTextView());
    }
}

} // namespace formcontexts
