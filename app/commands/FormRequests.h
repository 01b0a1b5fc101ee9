// What the commands ask of the form a method runs in, which is built above them
// (forms/execution): a page to show, the end of the form accepted or cancelled, and the
// keystroke being typed. The form context is the one the running method's context names; the
// form engine acts on the requests once the method returns. The form engine installs its
// answers when it starts; until then, and for a pointer that is no live form context, nothing
// is a form: nothing changes and the keystroke reads 0.
#pragma once

#include <cstdint>

class IFormRequests {
public:
    // Whether the pointer is a live form context that takes these requests.
    virtual bool IsForm(void* formContext);
    // The number of pages of the form the context shows (0 without one).
    virtual int16_t PageCount(void* formContext);
    virtual void RequestPage(void* formContext, int16_t page);
    virtual void RequestEnd(void* formContext, bool accepted);
    // The character being typed (a character code, 0 for none).
    virtual void SetKeystroke(void* formContext, int32_t character);
    virtual int32_t Keystroke(void* formContext);

protected:
    ~IFormRequests() = default;
};

// Null puts the defaults back; what is installed must outlive its installation.
void SetFormRequests(IFormRequests* requests);
IFormRequests& FormRequests();
