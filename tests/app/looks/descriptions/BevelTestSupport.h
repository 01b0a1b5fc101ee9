// What the bevel tests share: bitmaps that record how they are drawn, and form-object services
// that make them (the application's cached pictures and bitmaps of a picture and mask) and
// record each request.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>

#include <cstdint>
#include <string>
#include <vector>

#include "looks/core/CachedBitmaps.h"
#include "looks/core/LooksServices.h"

namespace kzbeveltest {

inline std::string RectText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A picture of a size that draws nothing but a line in the log ("Draw l,t,r,b mode m" with
// " transparent" when asked). Counts the live ones.
class LoggedBitmap final : public VCachedBitmap {
public:
    LoggedBitmap(int32_t width, int32_t height, std::vector<std::string>* log)
        : fWidth(width), fHeight(height), fLog(log) {
        ++sLive;
    }
    ~LoggedBitmap() override { --sLive; }
    int32_t GetWidth() const override { return fWidth; }
    int32_t GetHeight() const override { return fHeight; }
    void Draw(const Rect& rect, int16_t mode, const RGBColor*, const RGBColor*,
              bool transparent) override {
        if (fLog)
            fLog->push_back("Draw " + RectText(rect) + " mode " + std::to_string(mode) +
                            (transparent ? " transparent" : ""));
    }

    static inline int sLive = 0;

private:
    int32_t fWidth, fHeight;
    std::vector<std::string>* fLog;
};

// One request for a bitmap.
struct BitmapRequest {
    std::string how;     // "application" or "picture"
    int16_t number = 0;  // the application's picture number
    Rect frame{};        // the picture's frame
    bool mask = false;   // a mask came with the picture
    int16_t resFile = 0; // the resource file current at the request
};

// Makes logged bitmaps: the application's picture n is 32 wide and n high (none for n <= 0); a
// picture handed over is as large as its frame.
class BitmapServices : public ILooksFormObjects {
public:
    VCachedBitmap* GetResBitmap(int16_t number) override {
        fRequests.push_back({"application", number, Rect{}, false, CurResFile()});
        return number > 0 ? new LoggedBitmap(32, number, &fDraws) : nullptr;
    }
    VCachedBitmap* NewCachedBitmap(PicHandle picture, Handle mask) override {
        const Rect frame = (*picture)->picFrame;
        fRequests.push_back({"picture", 0, frame, mask != nullptr, CurResFile()});
        return new LoggedBitmap(frame.right - frame.left, frame.bottom - frame.top, &fDraws);
    }
    void DrawTextInRect(const uint8_t* text, int32_t length, const Rect& rect,
                        int16_t justification, VIntlMgr*) override {
        fDraws.push_back("DrawTextInRect \"" +
                         std::string(reinterpret_cast<const char*>(text), size_t(length)) + "\" " +
                         RectText(rect) + " just " + std::to_string(justification));
    }

    std::vector<BitmapRequest> fRequests;
    std::vector<std::string> fDraws;
};

// A picture handle whose frame is (0, 0, width, height), for the resources and variables.
inline Handle NewPictureHandle(int16_t width, int16_t height) {
    Handle h = NewHandleClear(sizeof(Picture));
    if (!h) return nullptr;
    auto* picture = reinterpret_cast<Picture*>(*h);
    picture->picSize = sizeof(Picture);
    picture->picFrame = Rect{0, 0, height, width};
    return h;
}

} // namespace kzbeveltest
