/*
 * The string type's edits, formatting and comparisons are built here on std::string, together with
 * free functions that compare and hash raw character ranges. Pointer arguments pass through
 * isText, so null and small resource ids act as empty text in the members. There are two families
 * of comparison: the Compare functions stop at a NUL and treat bytes as signed, while the Collate
 * functions go by length, treat bytes as unsigned and return the opposite sign. The word-wise
 * helpers must agree with the byte-wise folding of toCLower.
 */
#include "foundation/CStdStr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/AsciiBlock.h"

namespace {

// Pointer values up to 0xFFFF are resource ids, not text.
bool isText(const char* s) { return reinterpret_cast<std::uintptr_t>(s) > 0xFFFF; }

int clampNonNegative(int v) { return v < 0 ? 0 : v; }

// The word-wise helpers take the first byte of a text as the lowest byte of a word.
static_assert(std::endian::native == std::endian::little);

// The copy through memcpy allows any address; reading a word through a cast pointer would need
// alignment and break the aliasing rules.
std::uint64_t load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;  // 0x01 in each byte of a word
constexpr std::uint64_t kHigh = 0x8080808080808080ull;  // the top bit of each byte

// Eight bytes folded to ASCII lower case at once: 0x20 is added to each byte from 'A' to 'Z'.
std::uint64_t foldWord(std::uint64_t word) {
    // With the top bits cleared, the additions below cannot carry into the next byte: the largest
    // sum is 0x7F + 0x3F = 0xBE.
    const std::uint64_t seven = word & ~kHigh;                // each byte below 0x80
    const std::uint64_t atLeastA = seven + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = seven + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = atLeastA & ~aboveZ & ~word & kHigh;  // 'A'..'Z', ASCII only
    // For 'G' (0x47), adding 0x3F gives 0x86 with the top bit set, and adding 0x25 gives 0x6C with
    // it clear, so the byte is marked 0x80. Shifted by two that is 0x20, and 0x47 becomes 0x67,
    // 'g'. A byte above 0x7F is ruled out by ~word.
    return word | (upper >> 2);
}

}  // namespace

// The word loop finds the block with the first difference, and the byte loop then finds the exact
// place in it, or finishes the last bytes when fewer than eight remain.
std::size_t identicalPrefix(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (load64(a + i) != load64(b + i)) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

int compareNoCaseTexts(const char* a, std::size_t aLen, const char* b, std::size_t bLen) {
    const std::size_t n = std::min(aLen, bLen);
    std::size_t i = 0;
    // Words are read only while both texts have eight bytes left, so no read passes the shorter
    // one.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = load64(a + i), y = load64(b + i);
        // Equal words need no folding. The NUL test below works either way, since folding neither
        // makes nor removes a zero byte.
        if (x != y) {
            x = foldWord(x);
            y = foldWord(y);
        }
        // Only the lowest mark is reliable: the borrow from a NUL can also mark a 0x01 byte just
        // above it. That is enough, as the lowest one is all that is used.
        const std::uint64_t zero = (x - kOnes) & ~x & kHigh;  // its lowest bit marks the first NUL
        const std::uint64_t differ = x ^ y;
        if (!zero && !differ) continue;
        // The first NUL or difference of the folded bytes decides, as the byte-wise compare does.
        const int zeroAt = zero ? __builtin_ctzll(zero) / 8 : 8;
        const int differAt = differ ? __builtin_ctzll(differ) / 8 : 8;
        // A NUL in `x` before the first difference is in `y` too, so both texts end there and are
        // equal. If just one text ends at this place, that itself is the difference, and the
        // subtraction below handles it.
        if (zeroAt < differAt) return 0;
        const auto fa = static_cast<signed char>(x >> (8 * differAt));
        const auto fb = static_cast<signed char>(y >> (8 * differAt));
        return fa - fb;
    }
    // Fewer than eight bytes remain in the shorter text. The byte-wise compare needs the
    // terminating NUL to stop, which is why both texts must have one.
    return CompareNoCaseChars(a + i, b + i);
}

std::size_t hashNoCase(const char* text, std::size_t size) {
    // The size goes into the start value because the tail is padded with zeros; without it, a text
    // and the same text with a NUL appended could hash alike.
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    auto mix = [&](std::uint64_t word) {
        hash ^= word;
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    };
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes folded at once, mixed as the two words they are: the same hash, in fewer steps.
    for (; i + 16 <= size; i += 16) {
        // The low half is mixed before the high half, in the order the eight-byte loop would take
        // them. lowerBlock has to fold the same bytes as foldWord, or the hash would depend on the
        // build.
        const __m128i folded = lowerBlock(loadBlock(text + i));
        mix(static_cast<std::uint64_t>(_mm_cvtsi128_si64(folded)));
        mix(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(folded, folded))));
    }
#endif
    for (; i + 8 <= size; i += 8) mix(foldWord(load64(text + i)));
    if (i < size) {
        // The zeroed buffer avoids a read past the end and gives the unused bytes a fixed value.
        // Of 21 bytes, the last 5 come here.
        char tail[8] = {};
        std::memcpy(tail, text + i, size - i);
        mix(foldWord(load64(tail)));
    }
    return static_cast<std::size_t>(hash);
}

bool equalNoCase(const char* a, std::size_t aLen, const char* b, std::size_t bLen) {
    // Texts of different length are never equal here, and a NUL inside counts as an ordinary byte;
    // no terminator is needed.
    if (aLen != bLen) return false;
    std::size_t i = 0;
    for (; i + 8 <= aLen; i += 8) {
        const std::uint64_t x = load64(a + i), y = load64(b + i);
        if (x != y && foldWord(x) != foldWord(y)) return false;
    }
    for (; i < aLen; ++i) {
        if (toCLower(a[i]) != toCLower(b[i])) return false;
    }
    return true;
}

int CompareNoCaseChars(const char* a, const char* b) {
    if (!isText(a)) a = "";
    if (!isText(b)) b = "";
    for (;; ++a, ++b) {
        // As signed values, bytes from 0x80 up are negative and sort before the ASCII letters:
        // 0xE4 counts as -28.
        auto fa = static_cast<signed char>(toCLower(*a));
        auto fb = static_cast<signed char>(toCLower(*b));
        if (fa != fb || fa == 0) return fa - fb;
    }
}

int CollateNoCaseChars(const char* a, std::size_t aLen, const char* b, std::size_t bLen) {
    // With a null pointer the common length is 0, so neither text is read.
    if (!a) aLen = 0;
    if (!b) bLen = 0;
    const std::size_t n = std::min(aLen, bLen);
    for (std::size_t i = identicalPrefix(a, b, n); i < n; ++i) {
        auto fa = static_cast<unsigned char>(toCLower(a[i]));
        auto fb = static_cast<unsigned char>(toCLower(b[i]));
        // "a" against "b" gives 1, the reverse of strcmp. NoCaseKeyOrder is built on this sign, so
        // turning it round would reverse the order of the containers that use it.
        if (fa != fb) return fb < fa ? -1 : 1;  // collation of b against a
    }
    if (aLen == bLen) return 0;
    // When one text is the start of the other the sign is reversed as well: "ab" against "abc"
    // gives 1.
    return bLen < aLen ? -1 : 1;
}

CStdString::CStdStr(const char* s) {
    if (isText(s)) std::string::assign(s);
}

CStdString& CStdString::operator=(const CStdStr& other) {
    if (this != &other && data() != other.data()) std::string::assign(other);
    return *this;
}

CStdString& CStdString::operator=(const std::string& other) {
    if (data() != other.data()) std::string::assign(other);
    return *this;
}

CStdString& CStdString::operator=(char c) {
    std::string::assign(1, c);
    return *this;
}

CStdString& CStdString::assignCString(const char* s) {
    if (!isText(s)) {
        clear();
        return *this;
    }
    const char* begin = data();
    // The pointer may lead into this very string, its terminator included. With "abcdef" and `s`
    // at the 'c', erasing the first two characters leaves "cdef".
    if (s >= begin && s <= begin + size()) {
        erase(0, static_cast<std::size_t>(s - begin));  // keep the tail that starts at s
        return *this;
    }
    std::string::assign(s);
    return *this;
}

CStdString& CStdString::appendCString(const char* s) {
    if (!isText(s)) return *this;
    const char* begin = data();
    // The pointer comes from this string's own buffer, so its text is taken out before the buffer
    // can move.
    if (s >= begin && s <= begin + size()) {
        std::string copy(s);  // the append may reallocate under s
        std::string::append(copy);
        return *this;
    }
    std::string::append(s);
    return *this;
}

CStdString& CStdString::operator+=(const CStdStr& other) {
    std::string::append(other);
    return *this;
}

CStdString& CStdString::operator+=(const std::string& other) {
    std::string::append(other);
    return *this;
}

CStdString& CStdString::operator+=(char c) {
    push_back(c);
    return *this;
}

int CStdString::CompareNoCase(const char* s) const { return CompareNoCaseChars(c_str(), s); }

int CStdString::CollateNoCase(const char* s) const {
    // strlen must not see a null pointer or a resource id; such a pointer compares as an empty
    // text.
    const std::size_t n = isText(s) ? std::strlen(s) : 0;
    return CollateNoCaseChars(data(), size(), isText(s) ? s : "", n);
}

int CStdString::CollateNoCase(const std::string& s) const {
    return CollateNoCaseChars(data(), size(), s.data(), s.size());
}

// The length counts here: a string with "abc", a NUL and more is not equal to "abc", although
// CompareNoCase gives 0 for the two.
bool CStdString::EqualsNoCase(const char* s) const { return CollateNoCase(s) == 0; }

CStdString& CStdString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
    return *this;
}

CStdString& CStdString::FormatV(const char* format, va_list args) {
    // Stack buffers only: 2,049 characters, then each attempt adds 2,048 more per attempt
    // already made, up to 43,009; longer output is cut at 43,008 characters.
    constexpr int kAttempts = 6;
    constexpr std::size_t kLargest = 43009;
    // The result is built here and assigned afterwards, so arguments may point into the string
    // being formatted. The buffer takes about 43 KB of stack on each call.
    char buffer[kLargest];
    std::size_t size = 2049;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The sizes are 2049, 6145, 12289, 20481, 30721 and 43009; the last equals kLargest, so a
        // change to the steps or to kAttempts must keep within the buffer.
        if (attempt > 0) size += 2048 + 2048 * static_cast<std::size_t>(attempt);
        // vsnprintf uses up its argument list, so each attempt needs a fresh copy.
        va_list copy;
        va_copy(copy, args);
        const std::size_t allowed = size - 1;
        int n = std::vsnprintf(buffer, allowed + 1, format ? format : "", copy);
        va_end(copy);
        if (n < 0) break;
        // vsnprintf returns the length the full text needs: 5000 does not fit the first limit of
        // 2048 but fits the second, 6144.
        if (static_cast<std::size_t>(n) <= allowed) {
            std::string::assign(buffer, static_cast<std::size_t>(n));
            return *this;
        }
        if (attempt == kAttempts - 1) {
            std::string::assign(buffer, allowed);
            return *this;
        }
    }
    // Reached on a formatting error: the string ends up empty and does not keep its old text.
    clear();
    return *this;
}

CStdString& CStdString::FormatWithString(const char* format, const CStdStr& value) {
    return Format(format, value.c_str());  // NOLINT: the caller's format takes one text
}

CStdString& CStdString::FormatNumber(const char* format, int value) {
    return Format(format, value);
}

CStdString CStdString::Mid(int first, int count) const {
    first = clampNonNegative(first);
    count = clampNonNegative(count);
    const auto len = static_cast<int>(size());
    // substr throws when the start lies past the end. A start equal to the length is allowed and
    // gives an empty text; a count that is too long is cut, so Mid(4, 10) of "abcdef" is "ef".
    if (first > len) return CStdStr();
    return CStdStr(substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

// A start past the end makes the count negative, which the other Mid turns into 0.
CStdString CStdString::Mid(int first) const { return Mid(first, static_cast<int>(size()) - first); }

CStdString CStdString::Left(int n) const {
    n = std::clamp(n, 0, static_cast<int>(size()));
    return CStdStr(substr(0, static_cast<std::size_t>(n)));
}

CStdString CStdString::Right(int n) const {
    n = std::clamp(n, 0, static_cast<int>(size()));
    return CStdStr(substr(size() - static_cast<std::size_t>(n)));
}

int CStdString::Replace(const char* oldText, const char* newText) {
    // An empty search text would match at each position without end.
    if (!isText(oldText) || *oldText == '\0') return 0;
    if (!isText(newText)) newText = "";
    // Both texts are copied because they may point into this string, which changes during the
    // loop.
    const std::string from(oldText);
    const std::string to(newText);
    int count = 0;
    std::size_t pos = 0;
    while ((pos = find(from, pos)) != npos) {
        replace(pos, from.size(), to);
        // The search goes on behind the inserted text, so "%" to "%%" ends: "a%b" becomes "a%%b"
        // and the next search starts at the 'b'.
        pos += to.size();
        ++count;
    }
    return count;
}

int CStdString::Replace(char oldChar, char newChar) {
    int count = 0;
    for (char& c : *this) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

CStdString& CStdString::TrimLeft() {
    std::size_t i = 0;
    while (i < size() && isCSpace(static_cast<unsigned char>((*this)[i]))) ++i;
    erase(0, i);
    return *this;
}

CStdString& CStdString::TrimRight() {
    std::size_t n = size();
    while (n > 0 && isCSpace(static_cast<unsigned char>((*this)[n - 1]))) --n;
    erase(n);
    return *this;
}

// The case rules come from the given locale, so bytes beyond ASCII may change too; MakeUpper
// changes just 'a' to 'z'.
CStdString& CStdString::ToUpper(const std::locale& loc) {
    const auto& ct = std::use_facet<std::ctype<char>>(loc);
    for (char& c : *this) c = ct.toupper(c);
    return *this;
}

CStdString& CStdString::MakeUpper() {
    for (char& c : *this) c = toCUpper(c);
    return *this;
}

CStdString& CStdString::MakeLower() {
    for (char& c : *this) c = toCLower(c);
    return *this;
}

int CStdString::ReverseFind(const char* text, int position) const {
    if (!isText(text)) text = "";
    // A negative position searches from the end. Otherwise it is the last index at which a match
    // may start: "\" in "a\b\c" with position 2 is found at 1.
    const std::size_t pos = position < 0 ? npos : static_cast<std::size_t>(position);
    const std::size_t found = rfind(text, pos);
    return found == npos ? -1 : static_cast<int>(found);
}

char* CStdString::GetBuffer(int n) {
    // The string grows to `n` characters padded with NULs and is never shortened to what the
    // caller writes; size() counts the padding. The pointer lasts until the string next
    // reallocates.
    if (n > 0 && size() < static_cast<std::size_t>(n)) resize(static_cast<std::size_t>(n), '\0');
    return data();
}

int CStdString::EraseAt(int index, int count) {
    index = clampNonNegative(index);
    count = clampNonNegative(count);
    // A start at or past the end erases nothing, where std::string::erase would throw for one past
    // it. The new length is returned either way.
    if (static_cast<std::size_t>(index) < size()) erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return static_cast<int>(size());
}

CStdString operator+(const CStdString& a, const CStdString& b) {
    CStdString r(a);
    r += b;
    return r;
}

CStdString operator+(const CStdString& a, const char* b) {
    CStdString r(a);
    r.appendCString(b);
    return r;
}

CStdString operator+(const char* a, const CStdString& b) {
    CStdString r;
    const std::size_t n = isText(a) ? std::strlen(a) : 0;
    // One reservation for both parts avoids a second allocation while appending.
    r.reserve(n + b.size());
    r.appendCString(a);
    r += b;
    return r;
}

CStdString operator+(const CStdString& a, char b) {
    CStdString r(a);
    r += b;
    return r;
}

CStdString operator+(char a, const CStdString& b) {
    // This is the inherited constructor that takes a count and a character: one copy of `a`.
    CStdString r(1, a);
    r += b;
    return r;
}

CStdString operator+(const CStdString& a, const std::string& b) {
    CStdString r(a);
    r += b;
    return r;
}

CStdString operator+(const CStdString& a, std::string&& b) {
    // The temporary's own buffer is reused for the sum and then moved into the result.
    b.insert(0, a);
    return CStdString(std::move(b));
}

CStdString operator+(const std::string& a, const CStdString& b) {
    CStdString r(a);
    r += b;
    return r;
}

CStdString operator+(std::string&& a, const CStdString& b) {
    a.append(b);
    return CStdString(std::move(a));
}
