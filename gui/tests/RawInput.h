#pragma once
// What of a person's input the display delivered to this process's windows, watched before the
// toolkit makes anything of it; and a key, click or close given through the display again only
// where the display lost it, so that a program that drops one never passes.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxWindow;

namespace guitest {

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

// The inputs as a person reads them: "KeyPress F4 with Alt on 0x400004 in the window \"Title\"",
// each window named by the top-level window of this process it is or lies in; "nothing" for none.
std::string describe(const std::vector<RawInput>& inputs);

// The X window of a shown window; 0 for none.
unsigned long xWindowOf(const wxWindow* window);

// Sets the toolkit's double-click time, in milliseconds, over the desktop's settings; returns the
// time before. Two presses of a button at one spot within it make a double click, whose second
// press a control that takes single presses never sees.
int setDoubleClickTime(int milliseconds);

// A press or release of a key or a mouse button.
bool pressOrRelease(const RawInput& input);

// How a line on the error output that tells of an input given again begins.
inline const char* const kGivenAgain = "real input: ";

// A key, click or close a person gives through the display, and what shows that it took.
struct DisplayInput {
    std::string what;              // as a message names it: "the click on \"Next\""
    std::function<void()> prepare;  // before each try, unwatched (the pointer moved there); may be empty
    std::function<void()> give;    // gives it once
    std::function<bool()> took;    // the program took it
    std::string missed = "nothing came of it";  // what a message says where it did not
    // What of it, reaching a window of this process, shows that the display passed it on.
    std::function<bool(const RawInput&)> reached = pressOrRelease;
    int tries = 5;                         // at most, while the display passes none of it on
    std::chrono::milliseconds wait{5000};  // for its effect, each time
};

// An input given through the display until the program took it, try by try. Given again only
// where the display passed none of it to any window of this process (another program's window
// took it, or the window manager dropped it): a person would give it again. Where some reached a
// window of this process and nothing came of it, it is not given again, and the failure says
// what reached which window: a program that drops a key or a click would pass otherwise.
class DisplayTries {
public:
    explicit DisplayTries(DisplayInput input) : input_(std::move(input)) {}

    // Prepares it, then gives it once more, watched.
    void give();
    // After a try the program did not take in its time: whether to give it again (a line
    // beginning with kGivenAgain on the error output says so); else failure() tells why not.
    bool again();
    const std::string& failure() const { return failure_; }
    const DisplayInput& input() const { return input_; }

private:
    DisplayInput input_;
    std::unique_ptr<RawInputLog> raw_;
    int tries_ = 0;
    std::string failure_;
};

// Gives the input until the program took it, waiting in an event loop of its own; empty when
// it did, else why the test fails (DisplayTries).
std::string giveThroughDisplay(const DisplayInput& input);

}  // namespace guitest
