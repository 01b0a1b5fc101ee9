// What the callback's selectors ask of the form runtime and the drawing above the plug-in host:
// the area navigation of 306, the redraws of 511 and 512, whether a form runs (65), the
// printing-port question of 550 and the print session of 556 to 558. The form runtime installs its
// implementation at start-up; until then (and in the tests of the layers below it) the defaults do
// nothing and answer false.
//
// Each call works on the running process's form window: the form context that the window
// carries (nothing without one). Names are length-byte strings of at most 31 characters.
#pragma once

#include <cstdint>

class IPluginFormServices {
public:
    // Makes the object named `name` (an object name, or with byVariable the name of the
    // variable it shows) the current object of the process's form and has its form window
    // carry that out (form event 33). Default: nothing.
    virtual void GotoArea(const uint8_t* name, bool byVariable);
    // Invalidates the visible active objects named `name` of the process's form window (the
    // whole window when its form draws as a whole). Default: nothing.
    virtual void RedrawNamedObjects(const uint8_t* name);
    // The same for the visible objects that show field `field` of table `table`.
    virtual void RedrawFieldObjects(int16_t table, int16_t field);
    // Whether the running process runs a form in a live form window (the window carries a form
    // context). Default: false.
    virtual bool RunsForm();
    // Whether the running process prints and the current port is its print job's. Default:
    // false.
    virtual bool IsPrintingPort();
    // The current page number of the process's form. Default: 0 (no form).
    virtual int32_t CurrentPage();

protected:
    ~IPluginFormServices() = default;
};

// Null puts the default back. The object stays the caller's and must outlive every call made
// while it is installed.
void SetPluginFormServices(IPluginFormServices* services);
IPluginFormServices& PluginFormServices();
