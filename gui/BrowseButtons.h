#pragma once
// Buttons that fill a named edit box from a dialog before their click goes to the page: the
// file dialog, the folder dialog, and our choosers of the machine's computers or printers. The
// dialogs browse the machine's drives; a path outside them is dropped. The edit box is found
// by its registry name when the button is made, so it stands earlier on the page; without
// one the dialog still runs and its answer is dropped. The click is sent also after a cancel.

#include <type_traits>  // before the toolkit's weak references, which use it unannounced

#include <wx/weakref.h>

#include <functional>

#include "foundation/CStdStr.h"
#include "gui/EditBox.h"
#include "gui/ExtButton.h"

class BrowseButtonData;

// What a file or folder dialog is asked, and the machine path it answers (empty: cancelled).
// Tests answer in the dialogs' place.
struct PathDialogRequest {
    bool folder = false;
    wxWindow* parent = nullptr;
    CStdString title;
    CStdString wildcard;  // files only
    long style = 0;          // the toolkit's dialog style
};
using PathDialog = std::function<CStdString(const PathDialogRequest& request)>;
// An empty dialog restores the toolkit's.
void setPathDialogForTests(PathDialog dialog);

// The button's edit box, when the registry names one under the description's edit box name.
class BrowseTarget {
public:
    explicit BrowseTarget(const ControlData* description);
    EditBox* get() const { return box_; }
    // Shows the text in the edit box and stores it as the box's value.
    void Fill(const CStdString& text, bool storeValue) const;

private:
    wxWeakRef<EditBox> box_;
};

class FileBrowse : public ExtButton {
public:
    // The dialog style is the toolkit's; the button itself never has a border.
    FileBrowse(wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title,
               const wxPoint& position, const wxSize& size, long dialogStyle);
    void Click() override;
    EditBox* GetTarget() const { return target_.get(); }
    const CStdString& GetChosenPath() const { return chosenPath_; }

protected:
    FileBrowse(bool folder, wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title,
               const wxPoint& position, const wxSize& size, long dialogStyle);

private:
    bool folder_;
    CStdString chosenPath_;
    long dialogStyle_;
    const BrowseButtonData* browseData_;
    BrowseTarget target_;
    CStdString title_;

    wxDECLARE_ABSTRACT_CLASS(FileBrowse);
};

// The folder dialog in place of the file dialog.
class DirBrowse : public FileBrowse {
public:
    DirBrowse(wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title,
              const wxPoint& position, const wxSize& size, long dialogStyle);

private:
    wxDECLARE_ABSTRACT_CLASS(DirBrowse);
};

class SHBrowse : public ExtButton {
public:
    enum Mode { kPrinters = 0, kComputers = 1 };
    // The style is ignored: the button never has a border.
    SHBrowse(wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title, int mode,
             const wxPoint& position, const wxSize& size, long style);
    // Computers: the chosen computer's name goes to the edit box (its stored value is left to
    // the page's change event). Printers: a printer has no path of the file system, so the
    // edit box keeps its text.
    void Click() override;
    EditBox* GetTarget() const { return target_.get(); }
    int GetMode() const { return mode_; }

private:
    BrowseTarget target_;
    wxWindow* owner_;
    int mode_;
    CStdString title_;

    wxDECLARE_ABSTRACT_CLASS(SHBrowse);
};
