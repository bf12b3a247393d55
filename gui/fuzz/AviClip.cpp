// Clips come from outside: the window description names the file the animation window
// plays. The input is the file's bytes; a clip the reader takes is played through twice.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui/ClipPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AviClip clip;
    if (!clip.load(std::string(reinterpret_cast<const char*>(data), size))) {
        if (clip.frameCount() != 0 || !clip.rgb().empty()) std::abort();
        return 0;
    }
    const std::size_t pixels = static_cast<std::size_t>(clip.width()) * clip.height();
    if (clip.width() < 1 || clip.height() < 1 || clip.width() > AviClip::kMaxSide ||
        clip.height() > AviClip::kMaxSide || clip.rgb().size() != pixels * 3 || clip.periodMs() < 1)
        std::abort();
    const int steps = 2 * clip.frameCount();
    for (int i = 0; i < steps && i < 64; ++i) {
        clip.step();
        if (clip.frame() != i % clip.frameCount()) std::abort();
    }
    clip.rewind();
    clip.step();
    if (clip.frame() != 0) std::abort();
    return 0;
}
