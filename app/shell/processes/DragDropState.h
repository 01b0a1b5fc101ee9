// The drag-and-drop record that ties a drag's source, its destination, the form runtime and a
// plug-in together: 186 bytes, big-endian and packed. The process that starts a drag from one of
// its form objects fills the source side in its own record (taskuser::dragInfo); a drop copies
// it, completed with the destination, into the destination's record form context.
//
// Its first 78 bytes are the plug-ins' drag-and-drop description; the host keeps its own values
// in that description's reserved bytes. Object records and contexts are 4-byte references
// (Ref32): a reader looks them up among the live ones before it uses them, since the record may
// come from another process whose form is gone.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int32_t kDragDropStateSize = 186;
// The length of the part that describes the drop to plug-ins.
constexpr int32_t kDragDropDescriptionSize = 78;

struct DragDropState {
    uint8_t bytes[kDragDropStateSize] = {0};

    // Byte 0: a drop was recorded.
    bool DropRecorded() const { return bytes[0] != 0; }
    void SetDropRecorded(bool recorded) { bytes[0] = recorded ? 1 : 0; }
    // The destination and source object records (Ref32 of a FormRecordHandle, 0 for none).
    uint32_t DestinationRecord() const { return Load32(kDestinationRecordAt); }
    void SetDestinationRecord(uint32_t record) { Store32(kDestinationRecordAt, record); }
    uint32_t SourceRecord() const { return Load32(kSourceRecordAt); }
    void SetSourceRecord(uint32_t record) { Store32(kSourceRecordAt, record); }
    // The element dropped on (-1 for none) and the element the drag started from.
    int32_t DropElement() const { return int32_t(Load32(kDropElementAt)); }
    void SetDropElement(int32_t element) { Store32(kDropElementAt, uint32_t(element)); }
    int32_t SourceElement() const { return int32_t(Load32(kSourceElementAt)); }
    void SetSourceElement(int32_t element) { Store32(kSourceElementAt, uint32_t(element)); }
    // The number of the process the drag started in.
    int16_t SourceProcess() const {
        return int16_t(uint16_t(bytes[kSourceProcessAt] << 8 | bytes[kSourceProcessAt + 1]));
    }
    void SetSourceProcess(int16_t process) {
        bytes[kSourceProcessAt] = uint8_t(uint16_t(process) >> 8);
        bytes[kSourceProcessAt + 1] = uint8_t(process);
    }
    // The drop point in the destination's window.
    int16_t DropV() const { return Load16(kDropVAt); }
    int16_t DropH() const { return Load16(kDropHAt); }
    void SetDropPoint(int16_t v, int16_t h) {
        Store16(kDropVAt, v);
        Store16(kDropHAt, h);
    }
    // The source's record form context (a Ref32).
    uint32_t SourceContext() const { return Load32(kSourceContextAt); }
    void SetSourceContext(uint32_t context) { Store32(kSourceContextAt, context); }

    static constexpr int32_t kDestinationRecordAt = 2;
    static constexpr int32_t kDropElementAt = 10;
    static constexpr int32_t kSourceRecordAt = 14;
    static constexpr int32_t kSourceElementAt = 22;
    static constexpr int32_t kSourceProcessAt = 26;
    static constexpr int32_t kDropVAt = 32;
    static constexpr int32_t kDropHAt = 34;
    static constexpr int32_t kSourceContextAt = 36;

private:
    int16_t Load16(int32_t at) const { return int16_t(uint16_t(bytes[at] << 8 | bytes[at + 1])); }
    void Store16(int32_t at, int16_t value) {
        bytes[at] = uint8_t(uint16_t(value) >> 8);
        bytes[at + 1] = uint8_t(value);
    }
    uint32_t Load32(int32_t at) const {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
               uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
    }
    void Store32(int32_t at, uint32_t value) {
        for (int32_t i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (24 - 8 * i));
    }
};
static_assert(sizeof(DragDropState) == kDragDropStateSize, "drag-and-drop record size");
