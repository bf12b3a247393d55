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
    bool Apply(const CStdString& name, const CStdString& value);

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
    CStdString GetTitle() const { return title; }
    CStdString GetCaption() const { return caption; }
    CStdString GetCaptionSelected() const { return captionSelected; }
    CStdString GetCaptionClicked() const { return captionClicked; }
    CStdString GetCaptionSelectedClicked() const { return captionSelectedClicked; }
    CStdString GetCaptionDisabled() const { return captionDisabled; }
    CStdString GetFileName() const { return fileName; }
    CStdString GetFunction() const { return function; }
    CStdString GetFunctionParms() const { return functionParms; }
    CStdString GetWildcard() const { return wildcard; }
    CStdString GetImageDir() const { return imageDir; }
    CStdString GetImageException() const { return imageException; }
    CStdString GetMask() const { return mask; }
    CStdString GetUpImage() const { return upImage; }
    CStdString GetDownImage() const { return downImage; }
    CStdString GetDisabledImage() const { return disabledImage; }
    CStdString GetFocusImage() const { return focusImage; }
    CStdString GetImagePathText() const { return imagePath; }
    wxString GetImagePath() const { return imagePath.ToWxString(); }

    CStdString disabledImage;
    CStdString downImage;
    CStdString upImage;
    CStdString focusImage;
    std::array<int, 2> textPosition{0, 0};
    std::array<int, 4> focusRect{0, 0, 0, 0};
    CStdString title;
    wxColour backgroundColour;
    wxColour foregroundColour;
    std::array<int, 2> position{0, 0};
    std::array<int, 2> size{0, 0};
    std::int32_t style = 0;
    std::int32_t exStyle = 0;
    CStdString imagePath;
    CStdString caption;
    CStdString captionSelected;
    CStdString captionClicked;
    CStdString captionSelectedClicked;
    CStdString captionDisabled;
    int sash = 0;
    int mode = 0;
    CStdString fileName;
    CStdString function;
    CStdString functionParms;
    CStdString wildcard;
    bool forceHtml = false;
    bool mouseOverFocus = false;
    int maxSize = 0;
    CStdString imageDir;
    CStdString imageException;
    int listSize = 10;
    wxColour buttonFaceColour;
    wxColour buttonFocusColour;
    wxColour buttonShadowColour;
    wxColour buttonOutlineColour;
    CStdString mask;
    bool focusDotOnly = false;
    bool skipHighlight = false;

private:
    // The colours the reset gives: the four button colours (face, 3-D dark shadow, shadow,
    // highlight, the system's), then background and foreground. Made once per record (one
    // record serves one window's build) and shared by each reset, not made again.
    std::array<wxColour, 6> resetColours_;

    bool applyImage(const CStdString& value, CStdString* buttonField);
    bool applyTextFile(const CStdString& value);
};

// The parts of a value split at the delimiter, each trimmed.
std::vector<CStdString> splitAttributeValue(const CStdString& value, char delimiter);
// The same without copies: the first `room` parts go to `parts`; returns how many parts
// the value has.
std::size_t splitAttributeValue(std::string_view value, char delimiter, std::string_view* parts, std::size_t room);
// The leading decimal digits of a text with an optional sign, 0 when there are none; a
// number beyond 32 bits stops at the limit.
int parseAttributeNumber(std::string_view text);
// The folder above the program's folder, whose "Config" holds the window description.
CStdString descriptionBaseFolder();
