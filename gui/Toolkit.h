#pragma once
// Whether the GUI toolkit runs in this process. A run that can show no window never starts
// it, so it needs no display and pays nothing for the toolkit's start; what would reach the
// screen then goes elsewhere, and nothing may dispatch the toolkit's events.

#include <functional>

class wxGraphicsContext;
class wxSize;
class wxWindow;

namespace Toolkit {

// Starts the toolkit for the application object already made current (wxApp::SetInstance).
// False when it cannot start (no display); the toolkit has then deleted that object.
// The toolkit's assertions go to the debug log from then on (tests set a handler of their own).
bool start(int& argc, char** argv);
// Ends what start began; the toolkit deletes the current application object.
void stop();
// Sends the toolkit's assertions to the debug log (start does it).
void logAssertions();
// Sends the toolkit's log messages to the debug log instead of the terminal (start does it).
void logMessages();
bool isRunning();

// The scroll bars of a window the toolkit scrolls stand beside its contents, as the system's
// do: the toolkit's overlay bars show only while the pointer moves over the window, so what
// lies below what fits went unnoticed. Nothing for a window the toolkit does not scroll.
void keepScrollBarsBeside(wxWindow* window);
// Keeps the given pixels clear between the text of a window whose text the toolkit lays out in
// a text view of its own (a plain multi-line text) and each of the view's edges; where the view
// scrolls, the top and bottom ones are above its first line and below its last. Nothing for
// any other window.
void setTextMargins(wxWindow* window, int pixels);
// Calls `draw` each time the toolkit has drawn the window's native control, with a graphics
// context over what it drew and the size of that area: how the program adds to a control
// the toolkit draws itself (a frame over a plain text). Nothing where the toolkit cannot.
void drawOverNative(wxWindow* window, std::function<void(wxGraphicsContext& context, const wxSize& size)> draw);
// The pixels per inch the toolkit lays its text out at, in its own pixels: 96 made larger or
// smaller by the screen's text scaling, but not by a high-density screen's scaling of every
// pixel, which the toolkit makes itself. 0 when the toolkit cannot say.
double textPixelsPerInch();
// Lays the toolkit's text out at those pixels per inch from now on (windows made afterwards).
void setTextPixelsPerInch(double ppi);

}  // namespace Toolkit
