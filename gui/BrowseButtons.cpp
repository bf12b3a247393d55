/*
 * Asks the user for a path or a computer and puts the answer into an edit box before the button's
 * own click is sent. FileBrowse builds a request and askPath routes it to the override or the
 * toolkit's dialogs, whose host path is translated to a machine path. SHBrowse opens a chooser
 * instead. Both write through a BrowseTarget, which looks its edit box up once, at construction,
 * and holds it weakly.
 */
#include "gui/BrowseButtons.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <filesystem>

#include "foundation/DebugLog.h"
#include "gui/ComputerChooser.h"
#include "gui/ControlData.h"
#include "gui/EditBox.h"
#include "gui/PrinterChooser.h"
#include "gui/WindowRegistry.h"
#include "gui/WxText.h"
#include "platform/Paths.h"

wxIMPLEMENT_ABSTRACT_CLASS(FileBrowse, ExtButton);
wxIMPLEMENT_ABSTRACT_CLASS(DirBrowse, FileBrowse);
wxIMPLEMENT_ABSTRACT_CLASS(SHBrowse, ExtButton);

namespace {

// One slot for the process, empty until a test sets it. It is allocated and never freed, so it
// stays usable during static destruction.
PathDialog& pathDialogOverride() {
    static PathDialog* dialog = new PathDialog;
    return *dialog;
}

// The toolkit's dialogs over the host folders of the machine's drives: they open on drive C:
// and a path outside every drive means nothing to the program.
CStdString toolkitPathDialog(const PathDialogRequest& request) {
    std::filesystem::path start;
    plat::toHost("C:\\", start);
    const wxString startFolder = wxString::FromUTF8(start.string());
    wxString chosen;
    if (request.folder) {
        wxDirDialog dialog(request.parent, request.title.ToWxString(), startFolder, request.style);
        if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetPath();
    } else {
        wxFileDialog dialog(request.parent, request.title.ToWxString(), startFolder, "",
                            request.wildcard.ToWxString(), request.style);
        if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetPath();
    }
    // A cancelled dialog leaves the text empty; callers get the same empty answer for a path that
    // cannot be translated.
    if (chosen.empty()) return "";
    std::string machinePath;
    if (!plat::toWindows(std::filesystem::path(chosen.utf8_string()), machinePath)) {
        getDebugLog() << "Browse: \"" << FromWxString(chosen) << "\" is not on a drive of the machine." << std::endl;
        return "";
    }
    return machinePath;
}

CStdString askPath(const PathDialogRequest& request) {
    const PathDialog& dialog = pathDialogOverride();
    return dialog ? dialog(request) : toolkitPathDialog(request);
}

// Gives null for a null description, one that is not BrowseButtonData, an unregistered name, or a
// window of another class.
EditBox* editBoxNamed(const ControlData* description) {
    const auto* browse = dynamic_cast<const BrowseButtonData*>(description);
    if (!browse) return nullptr;
    return dynamic_cast<EditBox*>(WindowRegistry::GetWindowByName(browse->getEditBoxId()));
}

const BrowseButtonData& plainBrowseData() {
    static const BrowseButtonData* plain = new BrowseButtonData;  // lives to the end of the process
    return *plain;
}

}  // namespace

void setPathDialogForTests(PathDialog dialog) { pathDialogOverride() = std::move(dialog); }

BrowseTarget::BrowseTarget(const ControlData* description) : box_(editBoxNamed(description)) {}

void BrowseTarget::Fill(const CStdString& text, bool storeValue) const {
    // The weak reference turns null when the edit box is destroyed, so a button that outlives its
    // box writes nothing.
    EditBox* box = box_.get();
    if (!box) return;
    box->SetText(text);
    // The registry keeps its value by window id, apart from the text shown, so both are set when
    // the caller wants the value stored.
    if (storeValue) WindowRegistry::SetValue(box->GetId(), text);
}

FileBrowse::FileBrowse(wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title,
                       const wxPoint& position, const wxSize& size, long dialogStyle)
    : FileBrowse(false, parent, id, description, title, position, size, dialogStyle) {}

FileBrowse::FileBrowse(bool folder, wxWindow* parent, wxWindowID id, ControlData* description,
                       const CStdString& title, const wxPoint& position, const wxSize& size, long dialogStyle)
    : ExtButton(parent, id, description, position, size, wxNO_BORDER),
      folder_(folder),
      dialogStyle_(dialogStyle),
      target_(description),
      title_(title) {
    const auto* data = dynamic_cast<const BrowseButtonData*>(description);
    // A description of another kind gets the shared default data, so Click can read the wildcard
    // without a null test.
    browseData_ = data ? data : &plainBrowseData();
}

void FileBrowse::Click() {
    PathDialogRequest request;
    request.folder = folder_;
    request.parent = GetParent();
    request.title = title_;
    request.wildcard = browseData_->GetWildcard();
    request.style = dialogStyle_;
    const CStdString chosen = askPath(request);
    // With a target, a cancel clears the remembered path but leaves the edit box's text alone.
    // Without one, the remembered path is not touched.
    if (target_.get()) {
        chosenPath_ = chosen;
        if (!chosenPath_.empty()) target_.Fill(chosenPath_, true);
    }
    // Sent last, so that whoever handles the click already finds the new text in the edit box.
    ExtButton::Click();
}

DirBrowse::DirBrowse(wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title,
                     const wxPoint& position, const wxSize& size, long dialogStyle)
    : FileBrowse(true, parent, id, description, title, position, size, dialogStyle) {}

SHBrowse::SHBrowse(wxWindow* parent, wxWindowID id, ControlData* description, const CStdString& title, int mode,
                   const wxPoint& position, const wxSize& size, long)
    : ExtButton(parent, id, description, position, size, wxNO_BORDER),
      target_(description),
      owner_(parent),
      mode_(mode),
      title_(title) {}

void SHBrowse::Click() {
    // Any mode other than kPrinters opens the computer chooser.
    if (mode_ == kPrinters) {
        // A printer has no path of the file system to give the edit box.
        PrinterChooser chooser(owner_, title_);
        chooser.ShowModal();
    } else {
        ComputerChooser chooser(owner_, title_);
        if (chooser.ShowModal() == wxID_OK) {
            const CStdString computer = chooser.GetChosen();
            // An OK with no computer chosen keeps the old text. The false leaves the registry's
            // value unchanged.
            if (!computer.empty()) target_.Fill(computer, false);
        }
    }
    ExtButton::Click();
}
