#include "gui/StyleTranslation.h"

#include <wx/defs.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

namespace {

// Bits of the older interface that mean something else here or nothing at all.
constexpr std::uint32_t kOldNo3d = 0x00800000;               // here: always show scroll bars
constexpr std::uint32_t kOldNoFullRepaint = 0x00010000;      // here: the opposite, full repaint
constexpr std::uint32_t kOldTextAutoScroll = 0x0008;         // here: unused
constexpr std::uint32_t kOldSplitterFullSash = 0x0400;       // here: no themed sash
constexpr std::uint32_t kOldSplitterBorder = 0x0020;         // here: the 3-D border bit
constexpr std::uint32_t kOldSplitModes = 0x0003;             // split modes kept in the same list
constexpr std::uint32_t kOldFileHideReadOnly = 0x0008;       // here: do not follow links
constexpr std::uint32_t kOldFileChangeDir = 0x0040;          // here: unused
constexpr std::uint32_t kOldDirNewFolderButton = 0x0080;     // here: the default
constexpr std::uint32_t kOldSystemMenu = 0x0800;

}  // namespace

long translateStyle(StyleClass styleClass, std::int32_t style) {
    std::uint32_t bits = static_cast<std::uint32_t>(style);
    // Bits shared by every window class.
    bits &= ~(kOldNo3d | kOldNoFullRepaint);
    switch (styleClass) {
    case StyleClass::kWindow:
        break;
    case StyleClass::kFrame:
        // A frame without a close box cannot be closed from its title bar here.
        if (bits & kOldSystemMenu) bits |= wxCLOSE_BOX;
        break;
    case StyleClass::kText:
        bits &= ~(static_cast<std::uint32_t>(kStyleDigitsOnly) | kOldTextAutoScroll);
        break;
    case StyleClass::kSplitter: {
        const bool border = bits & kOldSplitterBorder;
        bits &= ~(kOldSplitterFullSash | kOldSplitterBorder | kOldSplitModes);
        if (border) bits |= wxSP_3DBORDER;
        break;
    }
    case StyleClass::kFileDialog: {
        const bool changeDir = bits & kOldFileChangeDir;
        bits &= ~(kOldFileHideReadOnly | kOldFileChangeDir);
        if (changeDir) bits |= wxFD_CHANGE_DIR;
        break;
    }
    case StyleClass::kDirDialog:
        bits &= ~kOldDirNewFolderButton;
        break;
    }
    return static_cast<long>(bits);
}
