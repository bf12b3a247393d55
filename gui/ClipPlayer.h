#pragma once
// Silent video clips for the animation window: a small player interface (open a clip, go
// back to its first frame, step to the next frame, the picture and the frame period) and
// our own reader of AVI files behind it. The reader takes the first video stream of a RIFF
// "AVI " file whose frames are uncompressed (8-bit with a palette, 16-bit 5-5-5, 24- or
// 32-bit) or RLE8; any other clip is refused, which leaves the window empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;

    // Width and height of the picture in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Time between two frames, in milliseconds (at least 1).
    virtual int periodMs() const = 0;
    virtual int frameCount() const = 0;
    // The frame shown now: -1 before the first step after a rewind.
    virtual int frame() const = 0;
    // Back to before the first frame; the next step shows frame 0.
    virtual void rewind() = 0;
    // Shows the next frame, after the last one the first again.
    virtual void step() = 0;
    // The picture of the frame shown now: width * height RGB triplets, top row first.
    virtual const std::vector<std::uint8_t>& rgb() const = 0;
};

class AviClip : public ClipPlayer {
public:
    // Largest picture side taken; bigger clips are refused rather than allocated.
    static constexpr int kMaxSide = 2048;

    // Reads a clip from the file's bytes; false (and an empty clip) when it is not one the
    // reader plays.
    bool load(std::string bytes);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int periodMs() const override { return periodMs_; }
    int frameCount() const override { return static_cast<int>(frames_.size()); }
    int frame() const override { return frame_; }
    void rewind() override;
    void step() override;
    const std::vector<std::uint8_t>& rgb() const override { return rgb_; }

private:
    void clear();
    void decode(const std::uint8_t* data, std::size_t size);
    void decodeRaw(const std::uint8_t* data, std::size_t size);
    void decodeRle8(const std::uint8_t* data, std::size_t size);
    void putIndex(int x, int row, std::uint8_t index);
    void putRgb(int x, int row, std::uint8_t r, std::uint8_t g, std::uint8_t b);

    std::string bytes_;
    std::vector<std::pair<std::size_t, std::size_t>> frames_;  // offset and size in bytes_
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
    int bitCount_ = 0;
    bool rle_ = false;
    int periodMs_ = 1;
    std::array<std::uint32_t, 256> palette_{};  // 0xRRGGBB
    int frame_ = -1;
    std::vector<std::uint8_t> rgb_;
};
