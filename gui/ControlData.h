#pragma once
// Control descriptions: what the window description says of one control beyond its
// geometry and styles (texts, captions per state, colours, images, limits and the kind's
// own settings). The element parser makes them, the application owns them until the end
// of the run, and the controls only read them; the factory and the controls find the
// concrete class with a run-time type test.

#include <array>
#include <memory>

#include <wx/colour.h>

#include "foundation/CStdStr.h"

class LangBitmapList;
class wxBitmap;

class ControlData {
public:
    ControlData() = default;
    virtual ~ControlData() = default;
    ControlData& operator=(const ControlData&) = delete;

    virtual CStdString GetCaption() const { return caption_; }
    virtual void SetText(const CStdString& text) {
        if (&text != &text_) text_ = text;
    }
    virtual void SetMaxSize(int maxSize) { maxSize_ = maxSize; }
    virtual CStdString GetText() const { return text_; }
    virtual int GetMaxSize() const { return maxSize_; }

protected:
    // Copied whole only by a kind that gives each control its own (list data).
    ControlData(const ControlData&) = default;

    CStdString caption_;  // the heading a list shows while it loads (list data only)

private:
    CStdString text_;
    int maxSize_ = 0;
};

// A static text.
class TextData : public ControlData {
public:
    bool forceHtml = false;
};

class TreeControlData : public ControlData {
public:
    CStdString getRootName() const { return rootName_; }
    void SetRootName(const CStdString& name) { rootName_ = name; }

private:
    CStdString rootName_;
};

// A page window or the frame; the title is the text.
class WindowData : public ControlData {
public:
    WindowData();
    ~WindowData() override;

    void SetName(const CStdString& name) { name_ = name; }
    CStdString GetName() const { return name_; }
    // Takes the bitmap over (null for none).
    void SetBackgroundImage(wxBitmap* image);
    wxBitmap* GetBackgroundImage() const { return backgroundImage_.get(); }

    wxColour backgroundColour;
    wxColour foregroundColour;

private:
    CStdString name_;
    std::unique_ptr<wxBitmap> backgroundImage_;
};

class AviData : public WindowData {
public:
    void SetFile(const CStdString& file) { file_ = file; }
    CStdString GetFile() const { return file_; }

private:
    CStdString file_;
};

class SplitterData : public WindowData {
public:
    int sash = 0;   // pixels, already scaled
    int mode = -1;  // 1 horizontal, 2 vertical
};

// Captions by state: 0 normal (the text), 1 focused, 2 pressed, 3 focused and pressed,
// 4 disabled; an empty one falls back to the normal caption.
class ButtonData : public ControlData {
public:
    using ControlData::GetCaption;
    CStdString GetCaption(int state) const;
    void SetCaption(int state, const CStdString& text);
    void SetColours(const wxColour& face, const wxColour& focus, const wxColour& shadow, const wxColour& outline);
    void SetImages(const CStdString& up, const CStdString& down, const CStdString& disabled,
                   const CStdString& focus);
    void GetImages(CStdString& up, CStdString& down, CStdString& disabled, CStdString& focus) const;
    void SetTextPosition(int x, int y) { textPosition = {x, y}; }
    void SetFocusRect(int left, int top, int right, int bottom) { focusRect = {left, top, right, bottom}; }

    bool simple = true;
    bool mouseOverFocus = false;
    bool isDefault = false;
    bool focusDotOnly = false;
    std::array<int, 2> textPosition{0, 0};
    std::array<int, 4> focusRect{0, 0, 0, 0};
    wxColour faceColour;  // not set until given
    wxColour focusColour;
    wxColour shadowColour;
    wxColour outlineColour;

private:
    CStdString captionClicked_;
    CStdString captionSelected_;
    CStdString captionSelectedClicked_;
    CStdString captionDisabled_;
    CStdString upImage_;
    CStdString downImage_;
    CStdString focusImage_;
    CStdString disabledImage_;
};

// The file, folder, printer and computer browse buttons.
class BrowseButtonData : public ButtonData {
public:
    BrowseButtonData();

    void SetEditBoxId(const CStdString& name) { editBoxId_ = name; }
    CStdString getEditBoxId() const { return editBoxId_; }
    // An empty filter stands for "*.*".
    void SetWildcard(const CStdString& wildcard);
    CStdString GetWildcard() const { return wildcard_; }

private:
    CStdString editBoxId_;
    CStdString wildcard_;
};

// The pictures of the interface languages.
class ImageListData : public ControlData {
public:
    ImageListData();
    ~ImageListData() override;

    // Takes the list over.
    void SetImageList(LangBitmapList* list);
    LangBitmapList* GetImageList() const { return imageList_.get(); }

    int listSize = 10;

private:
    std::unique_ptr<LangBitmapList> imageList_;
};
