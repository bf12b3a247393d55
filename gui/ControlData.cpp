/*
 * Holds the parts of the control descriptions that need more than a plain setter: default colours,
 * fallback captions and the taking over of pictures. A description is filled through its setters
 * and then read by the control made from it.
 */
#include "gui/ControlData.h"

#include <wx/bitmap.h>

#include "gui/DisplayMetrics.h"
#include "gui/LangBitmapList.h"

WindowData::WindowData()
    : backgroundColour(getSystemColour(kColourWindow)), foregroundColour(getSystemColour(kColourWindowText)) {}

// Defined here, where wxBitmap is a complete type, because the owning pointer has to delete it.
WindowData::~WindowData() = default;

// The bitmap held before is deleted, so a pointer from an earlier GetBackgroundImage must not be
// used after this call.
void WindowData::SetBackgroundImage(wxBitmap* image) { backgroundImage_.reset(image); }

CStdString ButtonData::GetCaption(int state) const {
    const CStdString* caption = nullptr;
    switch (state) {
        case 1: caption = &captionSelected_; break;
        case 2: caption = &captionClicked_; break;
        case 3: caption = &captionSelectedClicked_; break;
        case 4: caption = &captionDisabled_; break;
        default: break;
    }
    // Fallback goes straight to the text: with state 3 empty, the captions of states 1 and 2 are
    // not tried. State 0 and unknown states also end here.
    if (!caption || caption->empty()) return GetText();
    return *caption;
}

void ButtonData::SetCaption(int state, const CStdString& text) {
    switch (state) {
        case 1: captionSelected_ = text; break;
        case 2: captionClicked_ = text; break;
        case 3: captionSelectedClicked_ = text; break;
        case 4: captionDisabled_ = text; break;
        // Mirrors GetCaption: state 0 or an unknown state writes the text that the empty captions
        // fall back to.
        default: SetText(text); break;
    }
}

void ButtonData::SetColours(const wxColour& face, const wxColour& focus, const wxColour& shadow,
                            const wxColour& outline) {
    faceColour = face;
    focusColour = focus;
    shadowColour = shadow;
    outlineColour = outline;
}

void ButtonData::SetImages(const CStdString& up, const CStdString& down, const CStdString& disabled,
                           const CStdString& focus) {
    if (up != upImage_) upImage_ = up;
    if (down != downImage_) downImage_ = down;
    if (disabled != disabledImage_) disabledImage_ = disabled;
    if (focus != focusImage_) focusImage_ = focus;
}

void ButtonData::GetImages(CStdString& up, CStdString& down, CStdString& disabled,
                           CStdString& focus) const {
    up = upImage_;
    down = downImage_;
    disabled = disabledImage_;
    focus = focusImage_;
}

BrowseButtonData::BrowseButtonData() {
    // The outline colour stays unset here, so users of it have to test IsOk.
    faceColour = getSystemColour(kColourButtonFace);
    focusColour = getSystemColour(kColourHighlight);
    shadowColour = getSystemColour(kColourButtonShadow);
}

void BrowseButtonData::SetWildcard(const CStdString& wildcard) { wildcard_ = wildcard.empty() ? "*.*" : wildcard; }

ImageListData::ImageListData() = default;

ImageListData::~ImageListData() = default;

void ImageListData::SetImageList(LangBitmapList* list) { imageList_.reset(list); }
