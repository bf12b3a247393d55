#pragma once
// Window styles of the window description and of the script command that sets a style are
// numbers of the older toolkit interface the templates were written for. The same bit can
// mean different things per control class there and here (0x10 is read-only for a text,
// no sash for a splitter, read-only for a combo box, a progress bar for a gauge), so a
// style is translated for the class it is given to, just before that class is created.

#include <cstdint>

enum class StyleClass {
    kWindow,      // panels, scrolled windows and the controls whose bits did not move
    kFrame,       // top-level frames and dialogs
    kText,        // text controls
    kSplitter,
    kFileDialog,  // the file dialog's own style
    kDirDialog,   // the folder dialog's own style
};

// The toolkit style for a template style given to a window of the class.
long translateStyle(StyleClass styleClass, std::int32_t style);

// Bits the templates give and the program reads itself; never handed to the toolkit.
inline constexpr std::int32_t kStyleDigitsOnly = 0x1;  // an edit box that takes digits only
