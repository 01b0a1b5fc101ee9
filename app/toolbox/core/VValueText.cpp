// The value protocol's default text form. Apart from VValue.cpp because it stands on the
// strings, which are values themselves.
#include "toolbox/core/VString.h"
#include "toolbox/core/VValue.h"

// A value without a text form formats as an empty string.
void VValue::GetFormattedString(VString* target, const VString*, int32_t) const {
    if (target) target->Clear(kCurrentElement);
}
