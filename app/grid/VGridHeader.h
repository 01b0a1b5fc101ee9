// The header cell of a list-box column: the title above the column, an optional picture and the
// sort state, bound at run time to a numeric variable (the header variable, whose value 1 or 2
// is the sort indicator) and to a picture variable. The column owns its header; the grid view
// sets and reads the members below directly.
//
// "GHDR" chunk body, big-endian as written, read in both orders; texts are form-chunk texts (a
// 32-bit length n, then for n > 0 n UTF-16 units and a 0), each cut to 63 characters when read:
//   name, variable name, scope (1, its low byte), title, reserved (1, 0), picture position (1),
//   [picture kind (1), picture name, picture scope (1)], [tip number, tip list id, tip item
//   (2 each)]
// A bracketed group is read only when the chunk still has bytes. A scope byte other than 1 or 2
// reads as 1; the picture scope is taken as stored.
//
// Stream record: name, variable name (untagged strings), scope (1), title, a byte 1 or 0 for the
// font that follows in its stream form, picture kind (1), picture name, picture scope (1),
// picture position (1), tip number, tip list id, tip item (16-bit each).
//
// Both readers release the font and the picture first, keep what they read before a failure,
// and leave the picture to be loaded again at the next drawing.
#pragma once

#include <cstdint>

#include "grid/VCell.h"
#include "grid/VGridData.h"
#include "toolbox/core/VUniString.h"

struct IffContext;
class IGridHeaderView;
class VGridColumn;
class VGridFont;
class VPainter;
class VPictData;
class VPicture;
class VRect;
class VStream;

constexpr int32_t kChunkGridHeader = 0x47484452; // 'GHDR'

// Picture kinds and positions.
constexpr uint8_t kHeaderPictureVariable = 1;
constexpr uint8_t kHeaderPictureLibrary = 2;
constexpr uint8_t kHeaderPictureResource = 3;
constexpr uint8_t kHeaderPictureLeft = 1;
constexpr uint8_t kHeaderPictureRight = 2;

// Values of the header variable that are sort indicators.
constexpr int32_t kHeaderSortAscending = 1;
constexpr int32_t kHeaderSortDescending = 2;

class VGridHeader : public VCell, public VGridVarObject {
public:
    // title may be null.
    VGridHeader(VGridColumn* column, const VString* title);
    ~VGridHeader() override;
    VGridHeader(const VGridHeader&) = delete;
    VGridHeader& operator=(const VGridHeader&) = delete;

    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;
    void ReleaseContents(VView* view, int32_t column, int32_t row) override;

    // Gives an undefined header variable the long integer 0 and an undefined picture variable
    // an empty picture, unless compiled code runs.
    void SyncVariable() override;
    // reference: 32 bytes.
    void BindVariable(const uint8_t* reference, int32_t scope) override;

    // Writes the sort indicator into the header variable; with resync its own write is not
    // reported by the next Refresh.
    void SetValue(int32_t value, bool resync);
    // Takes a changed value of the header variable; true when its stamp changed.
    bool Refresh();
    // A new picture by the picture kind, the caller's; null when there is none.
    VPictData* GetPicture();
    // Takes the other's settings; the variable name becomes the other's object name, and this
    // header's own object name stays.
    void CopyFrom(const VGridHeader& other);
    void Draw(IGridHeaderView* view, VPainter* painter, int32_t columnNumber, int32_t left,
              int32_t top, int32_t width, int32_t height, bool pressed, bool showSort,
              int32_t option);
    // Both answer the chunk layer's first error, 0 on success; the reader stands on a "GHDR".
    int32_t WriteChunk(IffContext* writer);
    int32_t ReadChunk(IffContext* reader);
    // Deletes the font and the picture.
    void Release();

    // The header's font, or the shared default header font (null before the grid's start-up).
    const VGridFont* EffectiveFont() const;

    VGridColumn* column;
    VStr<63> name;
    VStr<63> variableName;
    int32_t scope = kGridScopeUnbound;
    uint8_t variableReference[kGridVariableReferenceSize] = {};
    uint8_t pictureReference[kGridVariableReferenceSize] = {};
    VStr<63> title;
    VGridFont* font = nullptr;
    uint8_t pictureKind = kHeaderPictureVariable;
    VStr<63> pictureName;
    int32_t pictureScope = kGridScopeUnbound;
    uint8_t picturePosition = kHeaderPictureLeft;
    VPicture* picture = nullptr;
    int16_t tipNumber = 0;
    int16_t tipListId = 0;
    int16_t tipItem = 0;
    int32_t reloadCount = 0;
    int32_t value = 0;
    int32_t changeStamp = -1;
    // What the list box's activation gives the header's drawing: 0 active, 3 inactive.
    int16_t drawState = 0;

private:
    void DrawPicture(VPainter* painter, const VRect& content, int32_t* pictureLeft,
                     int32_t* pictureWidth);
    void DrawTitle(IGridHeaderView* view, VPainter* painter, const VRect& content,
                   int32_t pictureLeft, int32_t pictureWidth, int32_t option);
    int32_t ReadOptionalFields(IffContext* reader);
};
