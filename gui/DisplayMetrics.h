#pragma once
// What the window description reads of the screen: the display-scale factor for pixel
// values given at 96 pixels per inch, and the system colours by their Windows index
// (1 desktop, 5 window, 8 window text, 11 inactive border, 13 highlight, 15 button face,
// 16 button shadow, 17 grey text, 18 button text, 20 button highlight, 21 3-D dark shadow,
// 22 3-D light, ...).

#include <functional>

#include <wx/colour.h>

// The screen's logical pixels per inch (those its text is laid out at, in the toolkit's own
// pixels) divided by 96, or less where the description was fitted to the screen; 1.0 when no
// screen can be asked (the toolkit does not run).
double getDpiScale();

// Fits the window description to the screen before its templates are built: where a window
// of the given size in the description's pixels (at 96 pixels per inch), in its window
// manager's frame, would not stand whole on the work area of the screen (the screen less its
// panels), the scale of the description's pixels is capped so that it does, and the toolkit's
// text shrinks with it, so every text keeps its room. A size of 0 leaves the scale the
// screen's.
void fitDescriptionToScreen(int width, int height);
// Once the templates of a description fitted so are built: the text steps down from the
// description's scale, a whole pixel per inch at a time, to the largest size at which `fits`
// holds (a text's width does not shrink as evenly as the description's pixels). The
// description's scale stays; where none of those sizes holds it, the text stays at that scale.
// Nothing where the description was not made smaller.
void fitTextToRoom(const std::function<bool()>& fits);

// What the window manager adds around a top-level window (its borders and title bar), in the
// toolkit's pixels; all 0 where there is no window manager or it cannot say.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
FrameExtents windowManagerFrame();

// value x factor, truncated toward zero (kept within 32 bits).
int scaleByFactor(int value, double factor);

// A pixel value given at 96 pixels per inch (the window description's geometry, and the
// script's, which places and sizes controls among those of the description) on this screen.
int toScreenPixels(int value);

// value x factor, truncated toward zero, only when the factor is at most 0.95 or at least 1.05;
// for the values that are left alone near 96 pixels per inch (sash positions, backgrounds).
int scaleOutsideTolerance(int value);
bool dpiScaleOutsideTolerance(double factor);

wxColour getSystemColour(int windowsIndex);

// The Windows system colour indices the descriptions use.
inline constexpr int kColourDesktop = 1;
inline constexpr int kColourWindow = 5;
inline constexpr int kColourWindowText = 8;
inline constexpr int kColourInactiveBorder = 11;
inline constexpr int kColourHighlight = 13;
inline constexpr int kColourButtonFace = 15;
inline constexpr int kColourButtonShadow = 16;
inline constexpr int kColourGrayText = 17;
inline constexpr int kColourButtonText = 18;
inline constexpr int kColourButtonHighlight = 20;
inline constexpr int kColour3dDarkShadow = 21;
inline constexpr int kColour3dLight = 22;

// Fixed figures in place of the screen's, for tests and for runs without a display: the
// given pixels per inch and the classic Windows colours. Zero pixels per inch asks the
// screen again.
void setFixedDisplayMetrics(int pixelsPerInch);
