#include "gui/DisplayMetrics.h"

#include <array>

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>

#include "gui/Toolkit.h"

namespace {

constexpr double kBasePixelsPerInch = 96.0;
constexpr int kSystemColourCount = wxSYS_COLOUR_MAX;

int& fixedPixelsPerInch() {
    static int ppi = 0;
    return ppi;
}

double screenScale() {
    // The screen does not change its resolution during a run; asking once spares a device
    // context per control of the description.
    static const double scale = [] {
        if (!Toolkit::isRunning()) return 1.0;
        // The logical pixels per inch, as Windows has them: the description's pixels grow with
        // the screen's text as its fonts do. On a high-density screen the toolkit scales every
        // pixel itself; the screen's own pixels per inch would scale the description twice.
        double ppi = Toolkit::textPixelsPerInch();
        if (ppi <= 0) {
            wxScreenDC dc;
            const double pixels = wxDisplay().GetScaleFactor();
            if (dc.IsOk() && pixels > 0) ppi = dc.GetPPI().x / pixels;
        }
        return (ppi > 0 ? ppi : kBasePixelsPerInch) / kBasePixelsPerInch;
    }();
    return scale;
}

// The classic Windows scheme, by system colour index.
wxColour classicColour(int index) {
    switch (index) {
        case 1: return wxColour(58, 110, 165);
        case 5: return wxColour(255, 255, 255);
        case 8: return wxColour(0, 0, 0);
        case 11: return wxColour(212, 208, 200);
        case 13: return wxColour(10, 36, 106);
        case 14: return wxColour(255, 255, 255);
        case 15: return wxColour(212, 208, 200);
        // NOLINTNEXTLINE(bugprone-branch-clone): neighbours in the table may share a colour
        case 16: return wxColour(128, 128, 128);
        case 17: return wxColour(128, 128, 128);
        case 18: return wxColour(0, 0, 0);
        case 20: return wxColour(255, 255, 255);
        case 21: return wxColour(64, 64, 64);
        case 22: return wxColour(212, 208, 200);
        default: return wxColour(0, 0, 0);
    }
}

}  // namespace

double getDpiScale() {
    if (fixedPixelsPerInch() > 0) return fixedPixelsPerInch() / kBasePixelsPerInch;
    return screenScale();
}

bool dpiScaleOutsideTolerance(double factor) { return factor <= 0.95 || factor >= 1.05; }

int scaleByFactor(int value, double factor) {
    // Truncated toward zero; a product beyond the 32-bit range stops at its end.
    const double scaled = value * factor;
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(scaled);
}

int toScreenPixels(int value) { return scaleByFactor(value, getDpiScale()); }

int scaleOutsideTolerance(int value) {
    const double factor = getDpiScale();
    if (!dpiScaleOutsideTolerance(factor)) return value;
    return scaleByFactor(value, factor);
}

wxColour getSystemColour(int windowsIndex) {
    if (fixedPixelsPerInch() > 0 || !Toolkit::isRunning() || windowsIndex < 0 || windowsIndex >= kSystemColourCount)
        return classicColour(windowsIndex);
    // Asking the toolkit costs a style lookup each time, and the descriptions ask for the
    // same few colours per control: each is asked once a run. The toolkit numbers its
    // system colours as Windows does.
    static std::array<wxColour, kSystemColourCount> known;
    static std::array<bool, kSystemColourCount> asked{};
    const auto index = static_cast<std::size_t>(windowsIndex);
    if (!asked[index]) {
        known[index] = wxSystemSettings::GetColour(static_cast<wxSystemColour>(windowsIndex));
        asked[index] = true;
    }
    return known[index];
}

void setFixedDisplayMetrics(int pixelsPerInch) { fixedPixelsPerInch() = pixelsPerInch; }
