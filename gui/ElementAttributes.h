#pragma once
// The settings of the control element being parsed: each setting (a child element whose
// name is the setting and whose text the value) is checked against the description's
// vocabulary, converted and stored here; the element parser then copies what the element's
// kind uses into its template item and its control description. One record serves every
// element of one window: Reset starts each element, and a few fields carry over (see Reset).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "foundation/CStdStr.h"

class ElementAttributes {
public:
    ElementAttributes();

    // The values every element starts from; the flag (the main window) only chooses the
    // default style. File name, function and its parameters, wildcard, image folder, image
    // exceptions and list size are kept from the element before.
    void Reset(bool mainWindow);

    // Stores one setting. False only for a malformed POSITION, an IMAGE that cannot be used
    // and a TEXTFILE that cannot be read; unknown names are ignored.
    bool Apply(const CStdStr<char>& name, const CStdStr<char>& value);

    std::array<int, 2> GetPosition() const { return position; }
    std::array<int, 2> GetSize() const { return size; }
    std::array<int, 2> GetTextPosition() const { return textPosition; }
    std::array<int, 4> GetFocusRect() const { return focusRect; }
    wxColour GetBackgroundColour() const { return backgroundColour; }
    wxColour GetForegroundColour() const { return foregroundColour; }
    wxColour GetButtonFaceColour() const { return buttonFaceColour; }
    wxColour GetButtonFocusColour() const { return buttonFocusColour; }
    wxColour GetButtonShadowColour() const { return buttonShadowColour; }
    wxColour GetButtonOutlineColour() const { return buttonOutlineColour; }
    CStdStr<char> GetTitle() const { return title; }
    CStdStr<char> GetCaption() const { return caption; }
    CStdStr<char> GetCaptionSelected() const { return captionSelected; }
    CStdStr<char> GetCaptionClicked() const { return captionClicked; }
    CStdStr<char> GetCaptionSelectedClicked() const { return captionSelectedClicked; }
    CStdStr<char> GetCaptionDisabled() const { return captionDisabled; }
    CStdStr<char> GetFileName() const { return fileName; }
    CStdStr<char> GetFunction() const { return function; }
    CStdStr<char> GetFunctionParms() const { return functionParms; }
    CStdStr<char> GetWildcard() const { return wildcard; }
    CStdStr<char> GetImageDir() const { return imageDir; }
    CStdStr<char> GetImageException() const { return imageException; }
    CStdStr<char> GetMask() const { return mask; }
    CStdStr<char> GetUpImage() const { return upImage; }
    CStdStr<char> GetDownImage() const { return downImage; }
    CStdStr<char> GetDisabledImage() const { return disabledImage; }
    CStdStr<char> GetFocusImage() const { return focusImage; }
    CStdStr<char> GetImagePathText() const { return imagePath; }
    wxString GetImagePath() const { return imagePath.ToWxString(); }

    CStdStr<char> disabledImage;
    CStdStr<char> downImage;
    CStdStr<char> upImage;
    CStdStr<char> focusImage;
    std::array<int, 2> textPosition{0, 0};
    std::array<int, 4> focusRect{0, 0, 0, 0};
    CStdStr<char> title;
    wxColour backgroundColour;
    wxColour foregroundColour;
    std::array<int, 2> position{0, 0};
    std::array<int, 2> size{0, 0};
    std::int32_t style = 0;
    std::int32_t exStyle = 0;
    CStdStr<char> imagePath;
    CStdStr<char> caption;
    CStdStr<char> captionSelected;
    CStdStr<char> captionClicked;
    CStdStr<char> captionSelectedClicked;
    CStdStr<char> captionDisabled;
    int sash = 0;
    int mode = 0;
    CStdStr<char> fileName;
    CStdStr<char> function;
    CStdStr<char> functionParms;
    CStdStr<char> wildcard;
    bool forceHtml = false;
    bool mouseOverFocus = false;
    int maxSize = 0;
    CStdStr<char> imageDir;
    CStdStr<char> imageException;
    int listSize = 10;
    wxColour buttonFaceColour;
    wxColour buttonFocusColour;
    wxColour buttonShadowColour;
    wxColour buttonOutlineColour;
    CStdStr<char> mask;
    bool focusDotOnly = false;
    bool skipHighlight = false;

private:
    // The colours the reset gives: the four button colours (face, 3-D dark shadow, shadow,
    // highlight, the system's), then background and foreground. Made once per record (one
    // record serves one window's build) and shared by each reset, not made again.
    std::array<wxColour, 6> resetColours_;

    bool applyImage(const CStdStr<char>& value, CStdStr<char>* buttonField);
    bool applyTextFile(const CStdStr<char>& value);
};

// The parts of a value split at the delimiter, each trimmed.
std::vector<CStdStr<char>> splitAttributeValue(const CStdStr<char>& value, char delimiter);
// The same without copies: the first `room` parts go to `parts`; returns how many parts
// the value has.
std::size_t splitAttributeValue(std::string_view value, char delimiter, std::string_view* parts, std::size_t room);
// The leading decimal digits of a text with an optional sign, 0 when there are none; a
// number beyond 32 bits stops at the limit.
int parseAttributeNumber(std::string_view text);
// The folder above the program's folder, whose "Config" holds the window description.
CStdStr<char> descriptionBaseFolder();
