#include "gui/ClipPlayer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
// A list inside a list inside ... : real files nest three deep ("movi" > "rec ").
constexpr int kMaxListDepth = 8;

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool isId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// What the headers and the "movi" list say, gathered in one walk over the chunks.
struct Walk {
    const std::uint8_t* base = nullptr;
    std::uint32_t mainPeriodUs = 0;
    int streams = 0;      // "strl" lists seen
    int videoStream = -1;  // the first stream of kind "vids" that has a format
    bool inVideoHeader = false;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::size_t format = 0;  // offset and size of the video stream's "strf"
    std::size_t formatSize = 0;
    struct Chunk {
        std::uint8_t id[4];
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Chunk> movie;

    void list(std::size_t begin, std::size_t end, int depth, bool inMovie, bool inStream);
};

void Walk::list(std::size_t begin, std::size_t end, int depth, bool inMovie, bool inStream) {
    std::size_t at = begin;
    while (at <= end && end - at >= 8) {
        const std::uint8_t* head = base + at;
        // A chunk that runs past its list is cut at the list's end (a truncated file).
        const std::size_t size = std::min<std::size_t>(u32(head + 4), end - at - 8);
        const std::size_t body = at + 8;
        if (isId(head, "LIST")) {
            if (size >= 4 && depth < kMaxListDepth) {
                const std::uint8_t* kind = base + body;
                const bool stream = isId(kind, "strl");
                if (stream) {
                    inVideoHeader = false;
                    ++streams;
                }
                list(body + 4, body + size, depth + 1, inMovie || isId(kind, "movi"), stream);
            }
        } else if (inMovie) {
            Chunk chunk{{head[0], head[1], head[2], head[3]}, body, size};
            movie.push_back(chunk);
        } else if (isId(head, "avih") && size >= 4) {
            mainPeriodUs = u32(base + body);
        } else if (isId(head, "strh") && inStream && size >= 32) {
            inVideoHeader = videoStream < 0 && isId(base + body, "vids");
            if (inVideoHeader) {
                scale = u32(base + body + 20);
                rate = u32(base + body + 24);
            }
        } else if (isId(head, "strf") && inStream && inVideoHeader && size >= 40) {
            videoStream = streams - 1;
            format = body;
            formatSize = size;
            inVideoHeader = false;
        }
        at = body + size + (size & 1);
        if (at > end) break;
    }
}

}  // namespace

void AviClip::clear() {
    bytes_.clear();
    frames_.clear();
    width_ = height_ = bitCount_ = 0;
    topDown_ = rle_ = false;
    periodMs_ = 1;
    palette_.fill(0);
    frame_ = -1;
    rgb_.clear();
}

bool AviClip::load(std::string bytes) {
    clear();
    bytes_ = std::move(bytes);
    const auto* base = reinterpret_cast<const std::uint8_t*>(bytes_.data());
    if (bytes_.size() < 12 || !isId(base, "RIFF") || !isId(base + 8, "AVI ")) {
        clear();
        return false;
    }
    Walk walk;
    walk.base = base;
    const std::size_t end = std::min<std::size_t>(bytes_.size(), std::size_t{u32(base + 4)} + 8);
    walk.list(12, end, 0, false, false);
    if (walk.videoStream < 0 || walk.videoStream > 99) {
        clear();
        return false;
    }

    const std::uint8_t* info = base + walk.format;
    const std::uint32_t infoSize = std::max<std::uint32_t>(40, u32(info));
    const std::int32_t width = static_cast<std::int32_t>(u32(info + 4));
    const std::int32_t height = static_cast<std::int32_t>(u32(info + 8));
    const int bitCount = u16(info + 14);
    const std::uint32_t compression = u32(info + 16);
    const std::uint32_t coloursUsed = u32(info + 32);
    const bool rle = compression == kCompressionRle8 && bitCount == 8;
    const bool raw = compression == kCompressionNone &&
                     (bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32);
    // Top-down pictures (a negative height) exist only uncompressed.
    if (!(rle || raw) || width < 1 || width > kMaxSide || height == 0 || height < -kMaxSide ||
        height > kMaxSide || (rle && height < 0)) {
        clear();
        return false;
    }

    // The main header's period, else the stream's rate; a clip with neither has no speed.
    std::uint64_t periodUs = walk.mainPeriodUs;
    if (periodUs == 0 && walk.scale > 0 && walk.rate > 0)
        periodUs = std::uint64_t{walk.scale} * 1000000u / walk.rate;
    if (periodUs == 0) {
        clear();
        return false;
    }
    periodMs_ = static_cast<int>(std::clamp<std::uint64_t>((periodUs + 500) / 1000, 1, 60000));

    if (bitCount == 8) {
        std::size_t colours = coloursUsed == 0 ? 256 : std::min<std::uint32_t>(coloursUsed, 256);
        const std::size_t available = walk.formatSize > infoSize ? (walk.formatSize - infoSize) / 4 : 0;
        colours = std::min(colours, available);
        for (std::size_t i = 0; i < colours; ++i) {
            const std::uint8_t* quad = info + infoSize + 4 * i;
            palette_[i] = std::uint32_t{quad[2]} << 16 | std::uint32_t{quad[1]} << 8 | quad[0];
        }
    }

    // The video stream's frames are "NNdb" (plain) or "NNdc" (compressed) chunks, NN its number.
    const char tens = static_cast<char>('0' + walk.videoStream / 10);
    const char ones = static_cast<char>('0' + walk.videoStream % 10);
    for (const Walk::Chunk& chunk : walk.movie) {
        if (chunk.id[0] == tens && chunk.id[1] == ones && chunk.id[2] == 'd' &&
            (chunk.id[3] == 'b' || chunk.id[3] == 'c'))
            frames_.emplace_back(chunk.offset, chunk.size);
    }
    if (frames_.empty()) {
        clear();
        return false;
    }
    width_ = width;
    height_ = height < 0 ? -height : height;
    topDown_ = height < 0;
    bitCount_ = bitCount;
    rle_ = rle;
    rgb_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0);
    return true;
}

void AviClip::rewind() { frame_ = -1; }

void AviClip::step() {
    if (frames_.empty()) return;
    const int next = frame_ + 1 >= frameCount() ? 0 : frame_ + 1;
    // Each pass starts from a black picture: a compressed frame may change only some pixels.
    if (next == 0) std::fill(rgb_.begin(), rgb_.end(), 0);
    const auto& [offset, size] = frames_[static_cast<std::size_t>(next)];
    // An empty chunk repeats the picture before it.
    if (size > 0) decode(reinterpret_cast<const std::uint8_t*>(bytes_.data()) + offset, size);
    frame_ = next;
}

void AviClip::decode(const std::uint8_t* data, std::size_t size) {
    if (rle_)
        decodeRle8(data, size);
    else
        decodeRaw(data, size);
}

void AviClip::putRgb(int x, int row, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || x >= width_ || row < 0 || row >= height_) return;
    // Rows are stored from the bottom up unless the picture is top-down.
    const int y = topDown_ ? row : height_ - 1 - row;
    std::uint8_t* pixel = rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
}

void AviClip::putIndex(int x, int row, std::uint8_t index) {
    const std::uint32_t colour = palette_[index];
    putRgb(x, row, static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
           static_cast<std::uint8_t>(colour));
}

void AviClip::decodeRaw(const std::uint8_t* data, std::size_t size) {
    const std::size_t stride = (static_cast<std::size_t>(width_) * bitCount_ + 31) / 32 * 4;
    const int bytesPerPixel = bitCount_ / 8;
    // A short frame fills the rows it has; the others keep the picture before.
    for (int row = 0; row < height_ && static_cast<std::size_t>(row) * stride < size; ++row) {
        const std::uint8_t* line = data + row * stride;
        const std::size_t have = std::min(stride, size - row * stride);
        for (int x = 0; x < width_ && static_cast<std::size_t>(x + 1) * bytesPerPixel <= have; ++x) {
            const std::uint8_t* p = line + x * bytesPerPixel;
            switch (bitCount_) {
            case 8: putIndex(x, row, p[0]); break;
            case 16: {
                const unsigned v = u16(p);
                const auto five = [](unsigned c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
                putRgb(x, row, five(v >> 10 & 31), five(v >> 5 & 31), five(v & 31));
                break;
            }
            default: putRgb(x, row, p[2], p[1], p[0]); break;
            }
        }
    }
}

void AviClip::decodeRle8(const std::uint8_t* data, std::size_t size) {
    int x = 0;
    int row = 0;
    std::size_t i = 0;
    while (i + 1 < size && row < height_) {
        const std::uint8_t count = data[i];
        const std::uint8_t code = data[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k) putIndex(x++, row, code);
        } else if (code == 0) {  // end of line
            x = 0;
            ++row;
        } else if (code == 1) {  // end of picture
            break;
        } else if (code == 2) {  // move right and up, leaving the pixels between as they were
            if (i + 1 >= size) break;
            x += data[i];
            row += data[i + 1];
            i += 2;
        } else {  // that many literal pixels, padded to a whole word
            for (int k = 0; k < code && i < size; ++k) putIndex(x++, row, data[i++]);
            i += code & 1;
        }
        // Past the right edge nothing more shows on the line; keep the count from growing.
        x = std::min(x, width_);
    }
}
