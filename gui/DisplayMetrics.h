#pragma once
// What the window description reads of the screen: the display-scale factor for pixel
// values given at 96 pixels per inch, and the system colours by their Windows index
// (1 desktop, 5 window, 8 window text, 11 inactive border, 13 highlight, 15 button face,
// 16 button shadow, 17 grey text, 18 button text, 20 button highlight, 21 3-D dark shadow,
// 22 3-D light, ...).

#include <wx/colour.h>

// The screen's logical pixels per inch (those its text is laid out at, in the toolkit's own
// pixels) divided by 96; 1.0 when no screen can be asked (the toolkit does not run).
double getDpiScale();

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
