#include "gui/MachineImage.h"

#include <wx/log.h>

#include <filesystem>

#include "platform/Paths.h"

bool loadMachineImage(const CStdString& path, wxImage& image, wxBitmapType type) {
    std::filesystem::path host;
    if (!plat::toHost(path, host) || !std::filesystem::is_regular_file(host)) return false;
    // The toolkit would report a broken file in a message box of its own.
    wxLogNull quiet;
    return image.LoadFile(wxString::FromUTF8(host.string()), type) && image.IsOk();
}
