#pragma once
// Small AVI files made in the test: one video stream whose frames are given as the bytes of
// their chunks, with helpers for whole frames of one colour.

#include <cstdint>
#include <string>
#include <vector>

namespace guitest {

struct ClipFile {
    int width = 4;
    int height = 2;  // negative: rows top-down
    int bitCount = 8;
    std::uint32_t compression = 0;  // 0 plain, 1 RLE8, or a four-character code
    std::uint32_t periodUs = 20000;  // the main header's; the stream's rate says the same
    std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::string> frames;
};

inline std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
inline std::string le16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

inline std::string riffChunk(const std::string& id, const std::string& body) {
    std::string chunk = id + le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2) chunk += '\0';
    return chunk;
}
inline std::string riffList(const std::string& kind, const std::string& body) {
    return riffChunk("LIST", kind + body);
}

inline std::string aviFile(const ClipFile& clip) {
    const auto frames = static_cast<std::uint32_t>(clip.frames.size());
    const auto width = static_cast<std::uint32_t>(clip.width);
    const auto height = static_cast<std::uint32_t>(clip.height < 0 ? -clip.height : clip.height);
    std::string main = le32(clip.periodUs) + le32(0) + le32(0) + le32(0x10) + le32(frames) + le32(0) + le32(1) +
                       le32(0) + le32(width) + le32(height) + std::string(16, '\0');
    const bool compressed = clip.compression != 0;
    std::string stream = std::string("vids") + (compressed ? "mrle" : "DIB ") + le32(0) + le16(0) + le16(0) + le32(0) +
                         le32(clip.periodUs) + le32(1000000) + le32(0) + le32(frames) + le32(0) +
                         le32(0xFFFFFFFF) + le32(0) + le16(0) + le16(0) + le16(width) + le16(height);
    std::string format = le32(40) + le32(width) + le32(static_cast<std::uint32_t>(clip.height)) + le16(1) +
                         le16(static_cast<std::uint32_t>(clip.bitCount)) + le32(clip.compression) + le32(0) +
                         le32(0) + le32(0) + le32(clip.bitCount == 8 ? static_cast<std::uint32_t>(clip.palette.size()) : 0) +
                         le32(0);
    if (clip.bitCount == 8)
        for (std::uint32_t colour : clip.palette) format += le32(colour);
    std::string movie;
    for (const std::string& frame : clip.frames) movie += riffChunk(compressed ? "00dc" : "00db", frame);
    const std::string body = "AVI " +
                             riffList("hdrl", riffChunk("avih", main) +
                                                  riffList("strl", riffChunk("strh", stream) + riffChunk("strf", format))) +
                             riffChunk("JUNK", std::string(6, '\0')) + riffList("movi", movie);
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// A plain 8-bit frame of one palette colour, rows padded to four bytes.
inline std::string solidFrame(int width, int height, std::uint8_t index) {
    const int stride = (width + 3) / 4 * 4;
    return std::string(static_cast<std::size_t>(stride * height), static_cast<char>(index));
}

// An RLE8 frame of one palette colour: a run for each line, then the end of the picture.
inline std::string solidRleFrame(int width, int height, std::uint8_t index) {
    std::string frame;
    for (int row = 0; row < height; ++row) frame += {static_cast<char>(width), static_cast<char>(index), 0, 0};
    return frame + std::string{0, 1};
}

}  // namespace guitest
