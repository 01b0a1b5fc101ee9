#include "dialogs/DialKzDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "dialogs/HierLists.h"
#include "shell/processes/ProcessRecords.h"

struct DialKzDialog {
    struct Variable {
        std::string text;
        bool enterable = true;
        bool visible = true;
        HListRef list = nullptr;
        int32_t selected = -1;
        int32_t value = 0;
        std::vector<std::string> texts;
        std::vector<int32_t> longs;
        bool enabled = true;
    };
    std::string form;
    bool open = false;
    bool validated = false;
    // Keyed by the name in lower case.
    std::map<std::string, Variable> variables;
    std::string focus;
};

namespace {

DialKzResponder gResponder = nullptr;

std::set<const void*>& LiveDialogs() {
    static std::set<const void*> live;
    return live;
}

std::string Key(const unsigned char* name) {
    std::string key;
    if (!name) return key;
    for (int i = 1; i <= name[0]; ++i) {
        char c = static_cast<char>(name[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        key.push_back(c);
    }
    return key;
}

void ToPString(const std::string& text, unsigned char* out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

DialKzDialog::Variable* Find(DialKzDialog* dialog, const unsigned char* variable) {
    if (!dialog || !variable) return nullptr;
    auto it = dialog->variables.find(Key(variable));
    return it == dialog->variables.end() ? nullptr : &it->second;
}

const DialKzDialog::Variable* Find(const DialKzDialog* dialog, const unsigned char* variable) {
    return Find(const_cast<DialKzDialog*>(dialog), variable);
}

// The variable, made when the dialog does not have it yet; null when memory fails.
DialKzDialog::Variable* Make(DialKzDialog* dialog, const unsigned char* variable) {
    if (!dialog || !variable) return nullptr;
    try {
        return &dialog->variables[Key(variable)];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void SetDialKzResponder(DialKzResponder responder) {
    gResponder = responder;
}

DialKzDialog* DialKzNewDialog() {
    auto* dialog = new (std::nothrow) DialKzDialog;
    if (!dialog) return nullptr;
    try {
        LiveDialogs().insert(dialog);
    } catch (const std::bad_alloc&) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

bool DialKzOpenDialog(DialKzDialog* dialog, const unsigned char* form) {
    if (!dialog || dialog->open || !form || form[0] == 0) return false;
    dialog->form.assign(reinterpret_cast<const char*>(form + 1), form[0]);
    dialog->open = true;
    return true;
}

bool DialKzModalDialog(DialKzDialog* dialog, unsigned char* hit, bool* cancelled) {
    DialKzAnswer answer;
    answer.hit[0] = 0;
    answer.validated = false;
    answer.cancelled = true;
    const bool aborting = gCurrentProcessRecord && gCurrentProcessRecord->abort;
    if (dialog && dialog->open && !aborting) {
        if (gResponder) {
            answer.cancelled = false;
            unsigned char form[256];
            ToPString(dialog->form, form);
            gResponder(dialog, form, &answer);
        } else {
            std::fprintf(stderr, "%s: cancelled\n", dialog->form.c_str());
        }
    }
    if (dialog) dialog->validated = answer.validated && !answer.cancelled;
    if (hit) std::memcpy(hit, answer.hit, size_t{answer.hit[0]} + 1);
    if (cancelled) *cancelled = answer.cancelled;
    return answer.cancelled || answer.validated;
}

void DialKzClearValidated(DialKzDialog* dialog) {
    if (dialog) dialog->validated = false;
}

bool DialKzIsValidated(const DialKzDialog* dialog) {
    return dialog && dialog->validated;
}

void DialKzCloseDialog(DialKzDialog* dialog) {
    if (!dialog) return;
    LiveDialogs().erase(dialog);
    delete dialog;
}

bool DialKzIsLive(const void* dialog) {
    return dialog && LiveDialogs().count(dialog) != 0;
}

void DialKzSetString(DialKzDialog* dialog, const unsigned char* variable,
                     const unsigned char* text) {
    DialKzDialog::Variable* v = Make(dialog, variable);
    if (!v) return;
    if (text)
        v->text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    else
        v->text.clear();
}

bool DialKzGetString(const DialKzDialog* dialog, const unsigned char* variable,
                     unsigned char* out) {
    if (out) out[0] = 0;
    const DialKzDialog::Variable* v = Find(dialog, variable);
    if (!v) return false;
    if (out) ToPString(v->text, out);
    return true;
}

void DialKzSetEnterable(DialKzDialog* dialog, const unsigned char* variable, bool enterable) {
    if (DialKzDialog::Variable* v = Make(dialog, variable)) v->enterable = enterable;
}

bool DialKzIsEnterable(const DialKzDialog* dialog, const unsigned char* variable) {
    const DialKzDialog::Variable* v = Find(dialog, variable);
    return v && v->enterable;
}

void DialKzShowHideVariable(DialKzDialog* dialog, const unsigned char* variable, bool show) {
    if (DialKzDialog::Variable* v = Make(dialog, variable)) v->visible = show;
}

bool DialKzIsVisible(const DialKzDialog* dialog, const unsigned char* variable) {
    const DialKzDialog::Variable* v = Find(dialog, variable);
    return v && v->visible;
}

void DialKzGotoVariable(DialKzDialog* dialog, const unsigned char* variable) {
    if (!dialog || !variable) return;
    try {
        dialog->focus.assign(reinterpret_cast<const char*>(variable + 1), variable[0]);
    } catch (const std::bad_alloc&) {
    }
}

void DialKzGetFocus(const DialKzDialog* dialog, unsigned char* out) {
    if (!out) return;
    out[0] = 0;
    if (dialog) ToPString(dialog->focus, out);
}

bool DialKzNameEquals(const unsigned char* name, const unsigned char* other) {
    return name && other && Key(name) == Key(other);
}

void DialKzSetHList(DialKzDialog* dialog, const unsigned char* variable, HListRef list) {
    DialKzDialog::Variable* v = Make(dialog, variable);
    if (!v) return;
    v->list = list;
    v->selected = -1;
}

bool DialKzSelectHListItem(DialKzDialog* dialog, const unsigned char* variable, int32_t reference) {
    DialKzDialog::Variable* v = Find(dialog, variable);
    if (!v || !v->list) return false;
    for (int32_t i = 0; i < HListCountAllItems(v->list); ++i) {
        int32_t itemReference = 0;
        if (HListGetItem(v->list, i, nullptr, &itemReference, nullptr) &&
            itemReference == reference) {
            v->selected = i;
            return true;
        }
    }
    return false;
}

bool DialKzGetListCurrentItem(const DialKzDialog* dialog, const unsigned char* variable,
                              int32_t* reference, unsigned char* text) {
    if (reference) *reference = 0;
    if (text) text[0] = 0;
    const DialKzDialog::Variable* v = Find(dialog, variable);
    if (!v || !v->list || v->selected < 0) return false;
    return HListGetItem(v->list, v->selected, text, reference, nullptr);
}

void DialKzSetLong(DialKzDialog* dialog, const unsigned char* variable, int32_t value) {
    if (DialKzDialog::Variable* v = Make(dialog, variable)) v->value = value;
}

int32_t DialKzGetLong(const DialKzDialog* dialog, const unsigned char* variable) {
    const DialKzDialog::Variable* v = Find(dialog, variable);
    return v ? v->value : 0;
}

void DialKzSetTextArray(DialKzDialog* dialog, const unsigned char* variable,
                        const unsigned char* const* items, int32_t count) {
    DialKzDialog::Variable* v = Make(dialog, variable);
    if (!v) return;
    try {
        std::vector<std::string> texts;
        for (int32_t i = 0; items && i < count; ++i)
            texts.emplace_back(items[i] ? reinterpret_cast<const char*>(items[i] + 1) : "",
                               items[i] ? items[i][0] : 0);
        v->texts.swap(texts);
    } catch (const std::bad_alloc&) {
        v->texts.clear();
    }
}

void DialKzSetLongArray(DialKzDialog* dialog, const unsigned char* variable, const int32_t* items,
                        int32_t count) {
    DialKzDialog::Variable* v = Make(dialog, variable);
    if (!v) return;
    try {
        v->longs.assign(items, items && count > 0 ? items + count : items);
    } catch (const std::bad_alloc&) {
        v->longs.clear();
    }
}

int32_t DialKzCountArray(const DialKzDialog* dialog, const unsigned char* variable) {
    const DialKzDialog::Variable* v = Find(dialog, variable);
    if (!v) return 0;
    return static_cast<int32_t>(std::max(v->texts.size(), v->longs.size()));
}

bool DialKzGetArrayText(const DialKzDialog* dialog, const unsigned char* variable, int32_t element,
                        unsigned char* out) {
    if (out) out[0] = 0;
    const DialKzDialog::Variable* v = Find(dialog, variable);
    if (!v || element < 1 || size_t(element) > v->texts.size()) return false;
    if (out) ToPString(v->texts[size_t(element - 1)], out);
    return true;
}

int32_t DialKzGetArrayLong(const DialKzDialog* dialog, const unsigned char* variable,
                           int32_t element) {
    const DialKzDialog::Variable* v = Find(dialog, variable);
    if (!v || element < 1 || size_t(element) > v->longs.size()) return 0;
    return v->longs[size_t(element - 1)];
}

void DialKzSetEnable(DialKzDialog* dialog, const unsigned char* variable, bool enabled) {
    if (DialKzDialog::Variable* v = Make(dialog, variable)) v->enabled = enabled;
}

bool DialKzIsEnabled(const DialKzDialog* dialog, const unsigned char* variable) {
    const DialKzDialog::Variable* v = Find(dialog, variable);
    return !v || v->enabled;
}
