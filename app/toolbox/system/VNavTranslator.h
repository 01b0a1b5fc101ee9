// The save completion of a file chosen in a save dialog: the dialog's reply, kept until the
// written file is closed.
#pragma once

#include <kzmac/Navigation.h>

#include "toolbox/system/VFileTranslator.h"

constexpr int32_t kNavTranslatorKind = 0x4E41;

class VNavTranslator : public VFileTranslator {
public:
    // Copies the reply, which the translator disposes of. Mode 0 translates in place.
    VNavTranslator(const NavReplyRecord& reply, int32_t mode);
    ~VNavTranslator() override;
    VNavTranslator(const VNavTranslator&) = delete;
    VNavTranslator& operator=(const VNavTranslator&) = delete;

    int32_t GetKind() const override { return kNavTranslatorKind; }
    void SetFirstValue(int32_t value) override { fFirst = value; }
    void SetSecondValue(int32_t value) override { fSecond = value; }
    bool CompleteSave() override;
    void SetTranslateCopy(bool copy) override { fMode = copy ? 1 : 0; }
    int32_t GetMode() const { return fMode; }

private:
    int32_t fFirst = 0;
    int32_t fSecond = 0;
    int32_t fMode;
    NavReplyRecord fReply;
};
