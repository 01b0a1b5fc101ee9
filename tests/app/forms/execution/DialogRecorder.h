// The dialogs a test's forms show, recorded in order: each one's message (the last of its texts),
// with its form's name before it ("attention:…") when the recorder is made to keep names; each
// dialog is answered as `answer` says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"

namespace kztest {

class DialogRecorder : public IShellDialogs {
public:
    explicit DialogRecorder(bool keepFormNames = false) : fKeepFormNames(keepFormNames) {}

    bool RunFormDialogWithTexts(const unsigned char* form, WindowRef, const FormDialogText* texts,
                                int32_t count, FormDialogExchange*) override {
        std::string message;
        for (int32_t i = 0; i < count; ++i)
            if (texts[i].text) message = PascalText(texts[i].text);
        shown.push_back(fKeepFormNames ? PascalText(form) + ":" + message : message);
        return answer;
    }

    bool answer = true;
    std::vector<std::string> shown;

private:
    bool fKeepFormNames;
};

// An item of a string list, read through the string cache.
inline std::string IndexedString(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    return PascalText(text);
}

} // namespace kztest
