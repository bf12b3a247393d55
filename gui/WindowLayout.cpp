/*
 * Turns extended-style bits and the interface language into a window's layout direction, and
 * rounds a control's height down to whole lines.
 */
#include "gui/WindowLayout.h"

#include <wx/window.h>

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"

void applyExtendedStyle(wxWindow* window, std::int32_t exStyle) {
    if (!window || exStyle == 0) return;
    if (exStyle & (kExStyleLayoutRtl | kExStyleRtlReading | kExStyleRight))
        window->SetLayoutDirection(wxLayout_RightToLeft);
    window->Refresh();
}

void applyRightToLeftLayout(wxWindow* window) {
    if (!window) return;
    // The older systems' reading order and the newer systems' mirrored layout are one
    // direction here.
    window->SetLayoutDirection(wxLayout_RightToLeft);
    window->Refresh();
}

CStdString interfaceLanguage() { return NlsFile::GetLanguage(); }

bool isRightToLeftInterface() { return IsRightToLeftLanguage(interfaceLanguage()); }

int wholeLinesHeight(int room, int besideLines, int lineHeight) {
    if (lineHeight <= 0 || room - besideLines < lineHeight) return room;
    // The integer division drops the part line: room 100 with 6 beside and lines of 20 gives 6 +
    // 94 / 20 * 20 = 86.
    return besideLines + (room - besideLines) / lineHeight * lineHeight;
}
