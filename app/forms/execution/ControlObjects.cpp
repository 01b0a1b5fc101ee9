/*
 * Resolves a form record to its runtime object and converts global points to window coordinates.
 */
#include "forms/execution/ControlObjects.h"

#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "toolbox/core/Ref32.h"

namespace controltrackers {

VFormObject* ActiveObjectOf(FormRecordHandle record) {
    if (!ActiveObjectRecordOf(record)) return nullptr;
    auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    // The object has to point back at this same record; a reference leading to another record's
    // object counts as none.
    if (!object || object->GetRecord() != record) return nullptr;
    return object;
}

Point ToLocal(VFormObject* object, Point global) {
    GrafPtr port = object ? FormObjectContexts().GetWindowPort(object->GetFormContext()) : nullptr;
    if (!port) return global;
    // GlobalToLocal works in the current port.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

} // namespace controltrackers
