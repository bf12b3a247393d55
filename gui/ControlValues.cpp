#include "gui/ControlValues.h"

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "foundation/FileOp.h"
#include "foundation/PathObject.h"
#include "foundation/TextFile.h"
#include "gui/WindowRegistry.h"

int getControlSize(const CStdStr<char>& name) {
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (!window) return 0;
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) return static_cast<int>(combo->GetCount());
    if (auto* list = dynamic_cast<wxListCtrl*>(window)) return list->GetItemCount();
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) return static_cast<int>(tree->GetCount());
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text->GetLineLength(0);
    return 0;
}

bool findFileInFolders(PathObject& path, const std::vector<CStdStr<char>>& folders) {
    for (const CStdStr<char>& folder : folders) {
        path.setFolder(folder);
        if (FileOp::FileExists(path)) return true;
    }
    return false;
}

bool appendTextFile(const PathObject& path, CStdStr<char>& text) {
    if (!FileOp::FileExists(path)) return false;
    TextFile file;
    if (!file.Open(path.getFullPath(), TextFile::kRead, TextFile::kDetect)) return false;
    CStdStr<char> line;
    while (file.ReadString(line)) {
        text += line;
        text += '\n';
    }
    file.Close();
    return true;
}
