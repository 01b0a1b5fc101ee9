// What the tests of typing into a running record form share: the fixture's record form context
// on its window, made the application's active one, with the page services its objects attach
// and draw with, and an engine bridge through which the objects' text views read the key being
// sent as the application's current event.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "FormEventFixture.h"
#include "FormPageTestSupport.h"

class VEngine;

namespace kztest {

class FormEntryFixture : public FormEventFixture {
protected:
    void SetUp() override;
    // Takes the text views off the page's objects before the form goes.
    void TearDown() override;

    // A key down through the form's event handler, as the application's current event; the
    // event as the handler left it goes to fLast.
    void Key(uint8_t c, uint16_t modifiers = 0, uint32_t keyCode = 0);

    FormPageServices fPage;
    VEngine* fBridge = nullptr;
};

} // namespace kztest
