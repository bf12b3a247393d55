#pragma once
// What an edit box with an edit mask does with its text, apart from the control: the fixed
// template it shows, what each typed key makes of the text and the caret, and the texts of
// the IP-address mode (four octets "###.###.###.###", shown padded, read back plain).
//
// Mask characters "#", "7", "a", "N", "X" and "C" are input positions, blanks in the
// template; only "#" takes input (a digit). Every other character is a literal.

#include "foundation/CStdStr.h"

class EditMask {
public:
    // The mask "IPADDRESS" (any case) stands for "###.###.###.###", which is the IP-address mode.
    explicit EditMask(const CStdString& mask = "");

    bool empty() const { return mask_.empty(); }
    const CStdString& mask() const { return mask_; }
    // The mask with every input position blank.
    const CStdString& blankTemplate() const { return template_; }
    bool isIpAddress() const { return ipAddress_; }

    // What a key does: the text and caret afterwards, and whether the control then handles
    // the key as usual (moving the caret, or editing past the mask).
    struct KeyResult {
        CStdString text;
        long caret = 0;
        bool passOn = false;
    };
    // The key is a toolkit key code (WXK_LEFT, WXK_BACK, ...) or a character.
    KeyResult onKey(int key, const CStdString& text, long caret) const;

    // The text a box shows for a text it is given: the blank IP template for that template or
    // "Blank_IP"; four padded octets in IP-address mode; else the text itself.
    CStdString shownText(const CStdString& text) const;
    // The text a box gives for what it shows: in IP-address mode the four numbers unpadded
    // when four can be read, else the shown text.
    CStdString readText(const CStdString& shown) const;

    // In IP-address mode, the octet of the caret position: three digits of 256 or more become
    // "255"; blanks move to its front.
    static void completeOctet(CStdString& text, long caret);

private:
    bool isBlankAt(long position) const;

    CStdString mask_;
    CStdString template_;
    bool ipAddress_ = false;
};

// Whether the text names the blank IP address ("Blank_IP", any case).
bool isBlankIpName(const CStdString& text);

// Reads "%d.%d.%d.%d" as the C library would, without its overflow: numbers beyond the
// 32-bit range stop at its ends. Returns how many numbers were read (the others are 0).
int readFourNumbers(const CStdString& text, int numbers[4]);
