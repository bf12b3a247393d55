#include "gui/LangBitmapList.h"

#include <wx/log.h>

#include <algorithm>
#include <filesystem>

#include "platform/Paths.h"

bool loadMachineImage(const CStdStr<char>& path, wxImage& image, wxBitmapType type) {
    std::filesystem::path host;
    if (!plat::toHost(path, host) || !std::filesystem::is_regular_file(host)) return false;
    // The toolkit would report a broken file in a message box of its own.
    wxLogNull quiet;
    return image.LoadFile(wxString::FromUTF8(host.string()), type) && image.IsOk();
}

bool LangBitmapList::Load(const CStdStr<char>& folder, const std::vector<CStdStr<char>>& codes) {
    folder_ = folder;
    names_.clear();
    pictures_.assign(codes.size(), wxImage());
    widest_ = -1;
    tallest_ = -1;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        wxImage& picture = pictures_[names_.size()];
        if (!loadMachineImage(folder + "\\" + codes[i] + ".bmp", picture, wxBITMAP_TYPE_BMP)) return false;
        widest_ = std::max(widest_, picture.GetWidth());
        tallest_ = std::max(tallest_, picture.GetHeight());
        names_.push_back(codes[i]);
    }
    return true;
}

int LangBitmapList::IndexOf(const CStdStr<char>& code) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].CompareNoCase(code) == 0) return static_cast<int>(i);
    }
    return -1;
}

CStdStr<char> LangBitmapList::GetName(int index) const {
    if (index < 0 || index >= GetCount()) return CStdStr<char>();
    return names_[static_cast<std::size_t>(index)];
}
