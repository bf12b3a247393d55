#pragma once
// What the desktop around the wizard knows, asked of the display on a connection of its own:
// a task bar along the bottom of the screen, and which window the window manager has made the
// active one (the one its keys, such as Alt+F4, act on); and what of a person's input the
// display delivered to this process's windows.

#include <string>
#include <vector>

class wxWindow;

// A panel along the bottom of the screen, as a desktop's task bar: a window that asks the window
// manager to keep the screen's bottom for itself, so the work area (where windows go) is the
// screen less the panel, and to stand there. Its connection to the display holds it.
class ScreenPanel {
public:
    // The panel the given pixels of the screen's tall, waited for (some seconds at most) until
    // the window manager has left the screen above it as the work area and the panel stands
    // at the screen's bottom; nothing without a display.
    explicit ScreenPanel(int height);
    ~ScreenPanel();
    ScreenPanel(const ScreenPanel&) = delete;
    ScreenPanel& operator=(const ScreenPanel&) = delete;

    // Whether the window manager made room for it, with the panel in that room at the
    // screen's bottom.
    bool roomMade() const { return roomMade_; }

private:
    void* display_ = nullptr;  // Display*
    unsigned long window_ = 0;
    bool roomMade_ = false;
};

// Whether the window manager has made the top-level window the active one, as it shows in the
// window's title bar: the window its keys act on.
bool managerMadeActive(const wxWindow* window);

// Which window has the keyboard and which one the window manager made active, for a test
// whose keys went nowhere.
std::string keyboardStory(const wxWindow* window);

// One press or release of a key or a mouse button, or one close request of the window manager,
// as the display delivered it to a window of this process, before the toolkit made anything of
// it.
struct RawInput {
    enum class Kind { kKeyPress, kKeyRelease, kButtonPress, kButtonRelease, kCloseRequest };
    Kind kind;
    unsigned long window;  // the X window it reached
    std::string key;       // the key's name ("F4", "Alt_L"); the button's number
    bool alt = false;      // Alt was held
};

// Watches every event the display delivers to this process. Called before the toolkit opens
// its display: the toolkit's own watch turns a close request into its event and passes it to no
// later watch.
void watchDisplayInput();

// What reached this process's windows while it lives, in order.
class RawInputLog {
public:
    RawInputLog();
    ~RawInputLog();
    RawInputLog(const RawInputLog&) = delete;
    RawInputLog& operator=(const RawInputLog&) = delete;

    void add(const RawInput& input) { inputs_.push_back(input); }
    // Those of the given kinds, with the given key (any key when empty).
    std::vector<RawInput> of(const std::vector<RawInput::Kind>& kinds, const std::string& key = "") const;
    const std::vector<RawInput>& all() const { return inputs_; }

private:
    std::vector<RawInput> inputs_;
};

// The inputs as a person reads them: "KeyPress F4 with Alt on 0x400004 in \"Title\"", each
// window named by the top-level window of this process it is or lies in; "nothing" for none.
std::string describe(const std::vector<RawInput>& inputs);
