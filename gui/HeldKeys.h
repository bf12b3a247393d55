#pragma once
// Keys held down while the keyboard passes to another window: a question box comes up over
// the page, or goes when it was answered. The rest of such a press (the key's repeats, its
// character and its release) is no window's: a key that answered a box never reaches the
// page behind it, and a key held on the page never answers the box that came up meanwhile.
// One key press is one action, taken where the press began.

namespace HeldKeys {

// The keys down now are kept from every window until each is released (or the program no
// longer has the keyboard). Nothing where the display cannot tell which keys are down.
void holdBack();

// Whether a key is being kept back.
bool any();

}  // namespace HeldKeys
