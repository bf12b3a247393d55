// Edit masks and the texts given to masked edit boxes come from outside: the mask from the
// window description, the texts from scripts and answers files. The input is a mask line, a
// text line, then pairs of bytes, each a caret position and a key typed there (0 to 4 stand
// for the left and right arrows, back-space, delete and Tab).

#include <wx/defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui/EditMask.h"

namespace {

int keyOf(std::uint8_t byte) {
    static constexpr int kSpecial[] = {WXK_LEFT, WXK_RIGHT, WXK_BACK, WXK_DELETE, WXK_TAB};
    return byte < 5 ? kSpecial[byte] : byte;
}

std::string line(const std::string& input, std::size_t& pos) {
    const std::size_t end = input.find('\n', pos);
    const std::string text = input.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? input.size() : end + 1;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    const EditMask mask(line(input, pos));
    CStdString text = mask.shownText(line(input, pos));
    (void)mask.readText(text);
    for (; pos + 1 < input.size(); pos += 2) {
        // The caret of a text control stands within its text.
        const long caret = static_cast<std::uint8_t>(input[pos]) % (text.size() + 1);
        const EditMask::KeyResult result = mask.onKey(keyOf(static_cast<std::uint8_t>(input[pos + 1])), text, caret);
        // A key replaces characters or adds one at the end; it never loses any, and the
        // caret stays within the text.
        if (result.text.size() < text.size() || result.caret < 0 ||
            result.caret > static_cast<long>(result.text.size()))
            std::abort();
        text = result.text;
        (void)mask.readText(text);
    }
    return 0;
}
