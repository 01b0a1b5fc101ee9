// Text dropped into a control object's view: the drop is not inserted where it lands but sent
// as a message to the process that owns the form's window, which gives the object the focus,
// inserts the text and runs the object's method for it (pluginhost/TextViewDrops.h).
#include "textedit/VFrameTextEdit.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "pluginhost/TextViewDrops.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/VUniString.h"

int32_t VFormObject_Control::OnTextViewDrop(VFrameTextEdit* view, VFrameTextEditDropInfo* drop,
                                            void* data) {
    auto* object = static_cast<VFormObject_Control*>(data);
    if (!object || !view || !drop || view != object->fTextView) return 0;
    WindowRef window = FormObjectContexts().GetWindowRef(object->fContext);
    const int16_t process = window ? GetWindowProcess(window) : 0;
    if (process <= 0) return 0;
    VText text;
    drop->GetText(text);
    const uint8_t options[4] = {uint8_t(drop->IsSameFrame() ? 1 : 0), drop->GetFlag(0),
                                drop->GetFlag(1), drop->GetFlag(2)};
    auto* message = new FrameTextEditDropEvent(window, object->fRecord, object, text,
                                               drop->GetOffset(), options);
    if (!message) return 0;
    PostMessageNodeToProcess(message, process);
    message->Release();
    return 1;
}
