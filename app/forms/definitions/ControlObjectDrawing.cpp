#include "forms/definitions/ControlObjectDrawing.h"

#include "looks/core/VI_Manager.h"

namespace {

constexpr uint8_t kDropDownListKind = 21;
constexpr uint8_t kLookPopupKind = 26;

} // namespace

bool IsTextEntryObject(FormRecordHandle record) {
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return false;
    const ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(record);
    if (object->displayKind == kDropDownListKind) return true;
    if (object->displayKind != kLookPopupKind) return false;
    const int16_t look = GetLookNumber(FromRef32As<VI_Handler>(object->lookHandler));
    return look != kClassicLook && look != kPlatinumLook && look != kThemeLook;
}
