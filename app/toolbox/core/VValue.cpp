#include "toolbox/core/VValue.h"

bool VValue::IsArray() const {
    return false;
}
bool VValue::IsNumeric() const {
    return false;
}
void VValue::SetModified(bool, int32_t) {}
bool VValue::IsModified(int32_t) const {
    return false;
}

void VValue::SetNull(bool flag, int32_t index) {
    fNull = flag;
    SetModified(true, index);
}

bool VValue::IsNull(int32_t) const {
    return fNull;
}
void VValue::Clear(int32_t) {}

bool VValue::GetBoolean(int32_t) const {
    return false;
}
int16_t VValue::GetWord(int32_t) const {
    return 0;
}
int32_t VValue::GetLong(int32_t) const {
    return 0;
}
int64_t VValue::GetLong8(int32_t) const {
    return 0;
}
int32_t VValue::GetHour(int32_t) const {
    return 0;
}
double VValue::GetReal(int32_t) const {
    return 0.0;
}

void VValue::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromValueSameKind(this, kCurrentElement);
}

void VValue::GetDate(DateRecord& date, int32_t) const {
    date = DateRecord{0, 0, 0};
}

void VValue::GetValue(VValue* target, int32_t) const {
    if (target) target->Clear(kCurrentElement);
}

void VValue::FromBoolean(bool, int32_t) {}
void VValue::FromWord(int16_t, int32_t) {}
void VValue::FromLong(int32_t, int32_t) {}
void VValue::FromLong8(int64_t, int32_t) {}
void VValue::FromHour(int32_t, int32_t) {}
void VValue::FromReal(double, int32_t) {}
void VValue::FromValue(const VValue*, int32_t) {}
void VValue::FromDate(const DateRecord&, int32_t) {}
void VValue::FromString(const VString*, int32_t) {}
void VValue::FromValueSameKind(const VValue*, int32_t) {}

const char* VValue::LoadRaw(const char* source, int32_t) {
    return source;
}
char* VValue::SaveRaw(char* destination, int32_t) const {
    return destination;
}
int32_t VValue::GetRawSize() const {
    return 0;
}
