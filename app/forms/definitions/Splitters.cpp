/*
 * Decides from a record's type, display kind and standard action whether it is a splitter, and
 * reads the bar's direction from its bounds.
 */
#include "forms/definitions/Splitters.h"

namespace {

constexpr uint8_t kSplitterKind = 29;
constexpr uint8_t kSplitterAction = 16;

bool IsButtonLikeKind(uint8_t kind) {
    return kind == 2 || kind == 7 || kind == 8 || kind == 18 || kind == 27 || kind == 28;
}

} // namespace

bool IsSplitterObject(FormRecordHandle record, int16_t* orientation) {
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return false;
    const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
    const bool splitter =
        active->displayKind == kSplitterKind ||
        (IsButtonLikeKind(active->displayKind) && active->displayOption == kSplitterAction);
    if (!splitter) return false;
    if (orientation) {
        // A square object counts as horizontal: 10 high by 10 wide fails the strict comparison,
        // while 40 high by 5 wide passes it.
        const Rect r = (*record)->bounds;
        *orientation =
            r.bottom - r.top > r.right - r.left ? kSplitterVerticalBar : kSplitterHorizontalBar;
    }
    return true;
}
