/*
 * Converts text between code pages, UTF-8 and UTF-16 through iconv. The public functions turn a
 * code page number into an iconv name, with 0 replaced by the machine's ANSI code page, and hand
 * the bytes to convert, which loops, replaces and flushes. UTF-16 passes through it as
 * little-endian bytes, so the two UTF-16 functions pack and unpack the units themselves.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "platform/Machine.h"

namespace plat {

namespace {

std::string iconvName(std::uint32_t cp) {
    switch (cp) {
        case 65001: return "UTF-8";
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 20127: return "ASCII";
        default: return "CP" + std::to_string(cp);
    }
}

// Converts with iconv; an input sequence the target cannot hold becomes '?' (or U+003F).
std::string convert(const std::string& in, const std::string& from, const std::string& to, const std::string& question) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // A source that iconv does not know is read as CP1252; if the target is the unknown one, this
    // fails too and the input comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open(to.c_str(), "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    std::vector<char> buffer(4096);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    // UTF-16 units are two bytes, so skipping a single byte after an error would leave the rest of
    // the text misaligned.
    const std::size_t unit = (from == "UTF-16LE") ? 2 : 1;
    while (srcLeft > 0) {
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        if (rc == static_cast<std::size_t>(-1)) {
            // The output buffer was full: iconv has moved src past what it converted, and the loop
            // goes on with an empty buffer.
            if (errno == E2BIG) continue;
            // EILSEQ / EINVAL: replace one input unit and go on.
            out += question;
            std::size_t skip = std::min(unit, srcLeft);
            src += skip;
            srcLeft -= skip;
        }
    }
    // Stateful code pages keep the last character until the converter is flushed.
    for (;;) {
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        std::size_t rc = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
    }
    iconv_close(cd);
    return out;
}

std::uint32_t pick(std::uint32_t cp) { return cp ? cp : ansiCodePage(); }

}  // namespace

std::uint32_t ansiCodePage() {
    Machine* m = Machine::current();
    auto cp = m ? m->settingInt("ansi_codepage", 1252) : 1252;
    return cp > 0 ? static_cast<std::uint32_t>(cp) : 1252;
}

std::u16string ansiToUtf16(const std::string& text, std::uint32_t codePage) {
    // The length is given because the replacement contains a zero byte, at which a plain C string
    // would end.
    std::string bytes = convert(text, iconvName(pick(codePage)), "UTF-16LE", std::string("?\0", 2));
    std::u16string out(bytes.size() / 2, u'\0');
    // Low byte first: the bytes AC 20 become 0x20AC. The unsigned casts keep a byte from 0x80 up
    // from spreading its sign bit over the higher bits.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

std::string utf16ToAnsi(const std::u16string& text, std::uint32_t codePage) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return convert(bytes, "UTF-16LE", iconvName(pick(codePage)), "?");
}

std::string ansiToUtf8(const std::string& text, std::uint32_t codePage) {
    return convert(text, iconvName(pick(codePage)), "UTF-8", "?");
}

std::string utf8ToAnsi(const std::string& text, std::uint32_t codePage) {
    return convert(text, "UTF-8", iconvName(pick(codePage)), "?");
}

}  // namespace plat
