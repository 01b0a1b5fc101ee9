#include "forms/execution/ControlTrackers.h"

bool TrackButton(FormRecordHandle, Point) {
    return false;
}
bool TrackRadioButton(FormRecordHandle, Point) {
    return false;
}
bool TrackCheckBox(FormRecordHandle, Point) {
    return false;
}
bool TrackHighlightButton(FormRecordHandle, Point) {
    return false;
}
bool TrackHighlightRadio(FormRecordHandle, Point) {
    return false;
}
bool TrackPopUpMenu(FormRecordHandle, Point) {
    return false;
}
bool TrackDropDownList(FormRecordHandle) {
    return false;
}
bool SelectDropDownItemByKey(FormRecordHandle, const EventRecord&) {
    return false;
}
bool TrackTabControl(FormRecordHandle, const EventRecord&) {
    return false;
}
bool TrackRangeIndicator(FormRecordHandle, Point) {
    return false;
}
bool TrackLookPart(FormRecordHandle, Point) {
    return false;
}
bool PopUpPictureMenu(FormRecordHandle, Point) {
    return false;
}
bool TrackPictureButton(FormRecordHandle, Point) {
    return false;
}
bool TrackBevelButton(FormRecordHandle, Point) {
    return false;
}
bool HandleBooleanField(FormRecordHandle, const EventRecord&) {
    return false;
}
bool TrackPictureClick(FormRecordHandle, Point) {
    return false;
}
