// The control looks' side of drawing's looks interface: a look's background fill, the progress
// thermometer of the built-in dialogs and the emboss colours of the current form's look, drawn
// through the look manager's handlers.
//
// The looks' installation into drawing derives from it and adds the look manager's life.
#pragma once

#include "drawing/DrawingServices.h"

class VI_Handler;

// What the looks ask of the form execution about the current form. Default: there is no
// current form context. Installed by the form execution; null puts the default back. What is
// installed must outlive every call made while it is installed.
class ILooksCurrentForm {
public:
    // True when the current process has a current form context with a window record; *handler
    // is then that record's own look handler (null when it has none).
    virtual bool GetCurrentFormLook(VI_Handler** handler);

protected:
    ~ILooksCurrentForm() = default;
};
void SetLooksCurrentForm(ILooksCurrentForm* form);
ILooksCurrentForm& LooksCurrentForm();

class VI_DrawingLooks : public IDrawingLooks {
public:
    // A kind-0 descriptor over the rectangle drawn by the handler: on the print job's port the
    // classic look's, else the one given, else the look manager's default. Without a manager,
    // drawing's default fill.
    void DrawLookBackgroundInRect(const Rect* rect, VI_Handler* handler, WindowRef window) override;
    // Enabled, real-valued, kind 11 with automatic colours over the rectangle.
    void PrepareThermometerDescriptor(const Rect* rect, VIObj* descriptor) override;
    // The descriptor at the value in the range (the title: at most 31 characters of format),
    // drawn by the current look. The descriptor's range record is put back afterwards.
    void DrawThermometer(VIObj* descriptor, double minimum, double maximum, double step,
                         double value, int16_t option, ConstStr255Param title) override;
    // With a current form: the automatic colours of its look (its own handler, else the
    // manager's default) for codes -3 and -2, read back as shadow and face; the port's colours
    // are put back. Without one, drawing's default.
    void GetEmbossColors(RGBColor* face, RGBColor* shadow) override;

protected:
    ~VI_DrawingLooks() = default;
};
