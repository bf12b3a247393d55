/*
 * Keeps masked text in step with its template by computing, for each key, the new text and caret,
 * or by passing the key on to the control. Text enters through shownText and leaves through
 * readText, which both parse addresses with readFourNumbers, while onKey edits what is shown in
 * between and calls completeOctet when the caret leaves an octet. Nothing here touches the
 * control: the caller applies the KeyResult.
 */
#include "gui/EditMask.h"

#include <wx/defs.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kIpMask = "###.###.###.###";
constexpr const char* kBlankIp = "   .   .   .   ";
constexpr const char* kBlankIpName = "Blank_IP";
constexpr const char* kInputPositions = "#7aNXC";

bool isInputPosition(char c) { return c != '\0' && std::string_view(kInputPositions).find(c) != std::string_view::npos; }

bool isSpaceC(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%d" of the C library at pos: blanks, a sign, digits; false when no digit follows.
bool readNumber(const CStdString& text, std::size_t& pos, int& number) {
    while (pos < text.size() && isSpaceC(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // Once past INT_MAX the value stops growing but the digits are still consumed, so a long
        // run cannot overflow and pos ends behind it.
        if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
    }
    if (negative) value = -value;
    number = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

}  // namespace

bool isBlankIpName(const CStdString& text) { return text.CompareNoCase(kBlankIpName) == 0; }

int readFourNumbers(const CStdString& text, int numbers[4]) {
    for (int i = 0; i < 4; ++i) numbers[i] = 0;
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // Blanks may stand before a number but not before a dot: "1 .2" stops here with one
            // number read.
            if (pos >= text.size() || text[pos] != '.') return i;
            ++pos;
        }
        if (!readNumber(text, pos, numbers[i])) return i;
    }
    return 4;
}

EditMask::EditMask(const CStdString& mask) : mask_(mask) {
    if (mask_.CompareNoCase("IPADDRESS") == 0) mask_ = kIpMask;
    ipAddress_ = mask_ == kIpMask;
    template_ = mask_;
    for (char& c : template_) {
        if (isInputPosition(c)) c = ' ';
    }
}

bool EditMask::isBlankAt(long position) const {
    return position >= 0 && position < static_cast<long>(template_.size()) && template_[position] == ' ';
}

void EditMask::completeOctet(CStdString& text, long caret) {
    // Carets 0 to 3 belong to the octet ending at 2, 4 to 7 to the one ending at 6, and so on; the
    // position just behind an octet still counts as its own.
    const long end = caret <= 3 ? 2 : caret <= 7 ? 6 : caret <= 11 ? 10 : 14;
    if (static_cast<long>(text.size()) <= end) return;
    const std::size_t first = static_cast<std::size_t>(end - 2);
    std::string octet = text.substr(first, 3);
    if (octet.find(' ') == std::string::npos) {
        if (std::atoi(octet.c_str()) >= 256) octet = "255";
    } else {
        // At most two characters are left here, so no limit check is needed: "1 2" becomes " 12".
        std::string kept;
        for (char c : octet)
            if (c != ' ') kept += c;
        octet = std::string(3 - kept.size(), ' ') + kept;
    }
    text.replace(first, 3, octet);
}

EditMask::KeyResult EditMask::onKey(int key, const CStdString& text, long caret) const {
    KeyResult result{text, caret, false};
    const long length = static_cast<long>(mask_.size());
    // Tab moves the focus in every state.
    if (key == WXK_TAB) {
        result.passOn = true;
        return result;
    }
    if (caret >= length) {
        if (key == WXK_LEFT) result.passOn = true;
        // At the end the control deletes the last character itself, which leaves the text one
        // shorter than the mask; putAt appends when a digit is typed there again.
        if (key == WXK_BACK && caret == length && isBlankAt(length - 1)) result.passOn = true;
        return result;
    }
    auto putAt = [&](long position, char c) {
        if (position < static_cast<long>(result.text.size()))
            result.text[static_cast<std::size_t>(position)] = c;
        else if (position == static_cast<long>(result.text.size()))
            result.text += c;
    };
    switch (key) {
        case WXK_RIGHT:
            if (ipAddress_ && (caret == 3 || caret == 7 || caret == 11)) completeOctet(result.text, caret);
            result.passOn = true;
            return result;
        case WXK_LEFT:
            if (ipAddress_ && (caret == 4 || caret == 8 || caret == 12)) completeOctet(result.text, caret);
            result.passOn = true;
            return result;
        case WXK_BACK:
            if (caret == 0) return result;
            if (isBlankAt(caret - 1)) putAt(caret - 1, ' ');
            result.caret = caret - 1;
            return result;
        case WXK_DELETE:
            if (isBlankAt(caret)) putAt(caret, ' ');
            return result;
        default:
            break;
    }
    if (key < '0' || key > '9' || mask_[static_cast<std::size_t>(caret)] != '#') return result;
    putAt(caret, static_cast<char>(key));
    result.caret = caret + 1;
    // Skip the literals that follow, so the caret lands on the next input position.
    long next = caret;
    // In IP-address mode a digit at caret 2 moves next over the dot to 3, so the caret lands on 4
    // and the first octet is completed.
    while (next + 1 < static_cast<long>(template_.size()) && template_[static_cast<std::size_t>(next + 1)] != ' ')
        ++next;
    // A literal space looks like an input blank in the template, so the mask tells them apart:
    // with "### ###" a digit at 2 puts the caret on 4.
    if (next + 1 < length && mask_[static_cast<std::size_t>(next + 1)] == ' ') ++next;
    // The last octet has no literal behind it, so reaching the end of the template completes it.
    if (ipAddress_ && (next > caret || next + 1 == static_cast<long>(template_.size())))
        completeOctet(result.text, caret);
    if (next > caret) result.caret = next + 1;
    // A text shorter than its template (a box given one that does not fit the mask) has no
    // literals to skip: the caret stays at its end.
    if (result.caret > static_cast<long>(result.text.size())) result.caret = static_cast<long>(result.text.size());
    return result;
}

CStdString EditMask::shownText(const CStdString& text) const {
    if (text == kBlankIp || isBlankIpName(text)) return kBlankIp;
    if (!ipAddress_) return text;
    int numbers[4];
    readFourNumbers(text, numbers);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%03d.%03d.%03d.%03d", numbers[0], numbers[1], numbers[2], numbers[3]);
    return shown;
}

CStdString EditMask::readText(const CStdString& shown) const {
    int numbers[4];
    if (!ipAddress_ || shown.empty() || readFourNumbers(shown, numbers) != 4) return shown;
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
    return text;
}
