// The picture a port records between OpenPicture and ClosePicture.
#pragma once

#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <memory>
#include <vector>

namespace kzplat::pict {

constexpr uint32_t kPictureResourceType = 0x50494354; // 'PICT'

// A clip in region form, word by word in host order: the size word, the bounds, the data.
using RegionWords = std::vector<int16_t>;
RegionWords RectRegionWords(const Rect& r);

enum class ShapeKind { Rect, Oval };

// The port state a shape or line draws with.
struct DrawState {
    Point penSize{1, 1};
    int16_t penMode = patCopy;
    Pattern penPat{};
    Pattern bkPat{};
    Pattern fillPat{};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
};

class Recorder {
public:
    // The picture's handle holds an empty picture of the frame from the start. Null when there
    // is no room.
    static std::unique_ptr<Recorder> Open(const Rect& frame);

    PicHandle Picture() const { return fPicture; }
    bool Records(const void* picture) const { return picture == fPicture; }

    // Each drawing call first brings the picture's clip and text state up to the port's.
    // Text also brings the fore and back colours and the text mode up to the port's.
    void Text(Point at, const char* text, int16_t count, int16_t font, int16_t size, Style face,
              int16_t textMode, const DrawState& state, const RegionWords& clip);
    void Invert(const Rect& r, bool hilite, const RegionWords& clip);
    // Shapes and lines: first the state the verb draws with (pen for frame and paint,
    // background for erase, fill pattern and colours for fill), then the opcode.
    void Shape(ShapeKind kind, GrafVerb verb, const Rect& r, const DrawState& state,
               const RegionWords& clip);
    void RoundRect(GrafVerb verb, const Rect& r, int16_t ovalWidth, int16_t ovalHeight,
                   const DrawState& state, const RegionWords& clip);
    void Arc(GrafVerb verb, const Rect& r, int16_t startAngle, int16_t arcAngle,
             const DrawState& state, const RegionWords& clip);
    void Polygon(GrafVerb verb, const Rect& bounds, const std::vector<Point>& points,
                 const DrawState& state, const RegionWords& clip);
    void Region(GrafVerb verb, const RegionWords& region, const DrawState& state,
                const RegionWords& clip);
    void Line(Point from, Point to, const DrawState& state, const RegionWords& clip);
    // A CopyBits into the port: the fore and back colours (and the blend weights for blend)
    // first, then the source's pixels of bounds (0x00RRGGBB, row by row), srcRect, dstRect,
    // mode and, with a mask, the mask region.
    void Bits(bool oneBit, const Rect& bounds, const std::vector<uint32_t>& pixels,
              const Rect& srcRect, const Rect& dstRect, int16_t mode, const RegionWords* mask,
              const DrawState& state, const RGBColor& opColor, const RegionWords& clip);
    OSErr Comment(int16_t kind, int16_t dataSize, Handle data);
    // Writes the opcodes into the handle: noErr, memFullErr (the handle keeps the empty
    // picture) or paramErr (the handle was disposed of meanwhile, or no longer holds the empty
    // picture).
    OSErr Close();

private:
    explicit Recorder(PicHandle picture, const Rect& frame)
        : fPicture(picture), fFrame(frame),
          fClip(RectRegionWords(Rect{-32767, -32767, 32767, 32767})) {}

    void Clip(const RegionWords& clip);
    void State(GrafVerb verb, const DrawState& state);
    void PutRect(const Rect& r);
    void PutPattern(uint16_t op, const Pattern& pat, Pattern& recorded);
    void PutColor(uint16_t op, const RGBColor& c, RGBColor& recorded);
    void Word(uint16_t w);
    void Byte(uint8_t b);
    void Align();

    PicHandle fPicture;
    Rect fFrame;
    std::vector<uint8_t> fOps;
    bool fFailed = false;
    // What a picture's player starts from, and what the recording has set since.
    RegionWords fClip;
    int16_t fFont = 0;
    int16_t fSize = 0;
    Style fFace = normal;
    int16_t fTextMode = srcOr;
    // What a player starts from: the normal pen, black on white, white background.
    Point fPenSize{1, 1};
    int16_t fPenMode = patCopy;
    Pattern fPenPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Pattern fBkPat{};
    Pattern fFillPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    RGBColor fFore{0, 0, 0};
    RGBColor fBack{0xFFFF, 0xFFFF, 0xFFFF};
    Point fOvalSize{0, 0};
    RGBColor fOpColor{0, 0, 0};
};

// Plays a version 1 or 2 picture (all of its bytes) into the current port, its frame mapped
// onto dst; the caller saves and restores the port's state around it. Anything the bytes do
// not hold ends the play there.
void Play(const std::vector<uint8_t>& bytes, const Rect& frame, const Rect& dst);

// The bytes of an empty version 2 picture of the frame with these opcodes between its header
// and its end.
std::vector<uint8_t> PictureBytes(const Rect& frame, const std::vector<uint8_t>& ops);

} // namespace kzplat::pict

namespace kzplat::ports {
// The port recording into the picture stops recording.
void AbandonPicture(const void* picture);
} // namespace kzplat::ports
