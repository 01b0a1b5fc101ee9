// The runtime objects of fields and active objects: VFormObject_Control and the classes on it.
// These are the least the form factory needs: each class exists under its name and behaves as
// the base VFormObject (no entry text, system controls, tracking or drawing of its own yet).
#pragma once

#include "forms/objects/VFormObject.h"

class VFormObject_Control : public VFormObject {
public:
    VFormObject_Control(VFormContext* context, FormRecordHandle record, int32_t page)
        : VFormObject(context, record, page) {}
};

// Kinds 18 to 20: three-dimensional buttons.
class VFormObject_BevelButton : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
};

// The common base of picture pop-up menus and picture buttons.
class VFormObject_PictureMenuButtonBase : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
};

// Kind 17: picture pop-up menu.
class VFormObject_PictureMenu : public VFormObject_PictureMenuButtonBase {
public:
    using VFormObject_PictureMenuButtonBase::VFormObject_PictureMenuButtonBase;
};

// Kind 27: picture button.
class VFormObject_PictureButton : public VFormObject_PictureMenuButtonBase {
public:
    using VFormObject_PictureMenuButtonBase::VFormObject_PictureMenuButtonBase;
};

// Kind 6: scrollable area of an array.
class VFormObject_Array : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
};

// Kind 23: hierarchical list.
class VFormObject_List : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
};

// Kind 25: combo box.
class VFormObject_ComboBox : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
};
