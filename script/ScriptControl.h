#pragma once
// The script host: loads the script file, knows which language it is written in and runs its
// sections when windows and controls ask. In the block language a section's command lines go
// to the pending list, which RunScript then executes, offering each line to the
// application's extension first; in the newer language the driver runs a section itself.
//
// One state for the whole process, used on the GUI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/WorkMeter.h"
#include "script/ScriptExtension.h"

class CGFFile;
class CGFFileSection;
class GuiApplication;
class PageScript;
class PathObject;
class ScriptBlock;
class wxWindow;

namespace ScriptControl {

// Loads "<config>\<name>" (a name with a folder part is the whole path; an empty name is
// "main.cgf"), the config folder lying beside the program's folder, and reads the language.
// Also makes the host the page windows' script. False when the file is missing or unread.
bool Initialize(GuiApplication* application, ScriptExtension* extension, const CStdString& fileName,
                ScriptDriver* driver, VariableMap& variables);
void initializeDriver(VariableMap& variables);

// The extension's block for the section, else a plain block with no references.
std::unique_ptr<ScriptBlock> createBlock(const CGFFileSection* section);
// The extension's resolution; false, with an empty output, without an extension.
bool resolveScriptString(const CStdString& input, CStdString& output);

// Queues the section: its taken command lines (block language) or hands its lines to the
// driver. False when there is no such section, its work is spent or the block does not
// parse.
bool parseSection(const CStdString& name);
bool runControlEvent(const CStdString& window, const CStdString& control, const CStdString& event);
bool runWindowInit(const CStdString& window);
bool runWindowLoad(const CStdString& window);
bool runEnableControls(const CStdString& window);
// The window's ".Close" section, else "Main.Close".
bool runWindowClose(const CStdString& window);

void takePendingCommands(std::vector<CStdString>& out);
// Executes the pending command lines on behalf of the parent. False only when a Break ran.
bool RunScript(wxWindow* parent);

int scriptVersion();
CGFFile& sectionStore();
std::vector<CStdString>& pendingCommands();
GuiApplication* application();
ScriptExtension* extension();
// In the newer language, the registered window whose section runs (its ".Init" or ".Load",
// a control's event, its close), else none.
wxWindow* sectionWindow();
// The host as the page windows see it.
PageScript& pageScript();

// One event's script work, in steps: a statement or a loop round is a step; a command line
// run, a call of a built-in function, a block-language line read and a section run are
// kCommandWork steps each (they reach windows and files); a line the event writes to the debug
// log is kLogLineWork steps (the file is opened for each line) and a step per
// kLogBytesPerWorkUnit bytes of it (so an event's log stays within a few megabytes); every
// kBytesPerWorkUnit bytes a text operation copies or reads are a step, counted across
// operations, so that many short texts add up as one long one does. The newer language's
// driver also pays for the text it parses. What the event's calls do to files and programs,
// as the thread's work meter (platform/WorkMeter.h) counts it, is its work too: a step per
// kFileBytesPerWorkUnit bytes read or written (a copy reads and writes each byte; the rate
// is that of what costs most per byte, an INI file read and parsed, so that an event reads
// at most about 128 MB), kFileEntryWork for a file or folder made, removed or renamed,
// kListedEntryWork for a folder entry read, kProgramWork for a program started (a program
// of the machine costs tens of milliseconds of processor time; how long it runs is not the
// event's work), kPrintedDocumentWork for a document printed (a test page is drawn at the
// printer's resolution, up to over a hundred milliseconds), a step per kStoreStepsPerWorkUnit
// steps the machine's store walked (the registry, printers, drivers, devices, services and
// programs are in it) and kStoreChangeWork for each change written to it. An INI file read
// costs kIniSectionWork more per section it has: a file of many small sections costs more to
// parse than its bytes say. A row added to a list box costs, for each row the list then shows
// (it is shown again whole, each row's text laid out), kShownRowWork and a step per byte of
// the row added (taken as the size of each row).
// The pauses an action makes as part of its own work (the spooler's pause at each printer it
// pauses and resumes, a port monitor's removal waiting for the spooler, a service's polls by
// its wait hint, the bidirectional support's and a service restart's pauses, a mutex held) are
// its cost, not the event's waiting: kPausedMsWork steps a millisecond, as the machine's clock
// counts them, so that an event pauses for at most about 50 seconds and a loop that stops and
// starts the spooler for ever ends within about a minute. A pause whose length a script gives
// (a restart's pause, a mutex's hold) is not made when the event cannot pay for it; the event
// then ends at its budget.
// The budget lies far above what a real script does in one event; an event that spends it
// stops its script with one log line, so a script that would run for ever leaves the wizard
// responsive within about two seconds of processor time (and its pauses).
constexpr std::int64_t kDefaultWorkLimit = 4000000;
constexpr std::int64_t kCommandWork = 100;
constexpr std::uint64_t kLogLineWork = 100;
constexpr std::uint64_t kLogBytesPerWorkUnit = 4;
constexpr std::size_t kBytesPerWorkUnit = 256;
constexpr std::uint64_t kFileBytesPerWorkUnit = 32;
constexpr std::uint64_t kFileEntryWork = 100;
constexpr std::uint64_t kListedEntryWork = 1;
constexpr std::uint64_t kProgramWork = 200000;
constexpr std::uint64_t kPrintedDocumentWork = 300000;
constexpr std::uint64_t kStoreStepsPerWorkUnit = 1;
constexpr std::uint64_t kStoreChangeWork = 400;
constexpr std::int64_t kIniSectionWork = 8;
constexpr std::int64_t kShownRowWork = 10;
constexpr std::uint64_t kPausedMsWork = 80;

// Whatever the prices miss, an event's script also stops once the event's own processor time
// (the thread's, measured) or the time it spent waiting (sleeps, programs and named objects
// waited for, as the thread's work meter counts them; not an action's own pauses, which are
// priced) goes beyond its ceiling, with one log line that says which. The processor ceiling
// leaves the longest legitimate script room on a machine twice as slow as ours; a pause that
// would take the event beyond its waiting ceiling is not made (platform/WorkMeter.h). A modal window's own events have
// their own time, which the event that opened it does not count. The environment variables UNINSTALLER_EVENT_CPU_MS and
// UNINSTALLER_EVENT_WAIT_MS set other ceilings, in milliseconds.
constexpr std::uint64_t kDefaultCpuCeilingMs = 6000;
constexpr std::uint64_t kDefaultWaitCeilingMs = 5000;
// Held while the host (or a driver called from outside it) does an event's script work: the
// outermost scope starts a new event with the whole budget. A scope opened from an event loop
// other than the one the work started in (a modal window a command opened) is an event of
// its own; the outer event's budget comes back when it ends. While command lines that a
// block-language section queued wait to run (a page reads its sections, then runs the lines
// they queued), an outermost scope goes on with what the event has left of its budget, so
// that the sections' conditions and their commands are one event's work. When a bound stopped
// the event's script, the end of its outermost scope brings back what the event's stops and
// pauses took down (services stopped are started, printers paused resumed, one log line each:
// SpoolerControl::bringBack), so that the event never leaves half its work done.
class EventScope {
public:
    EventScope();
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    bool fresh_;
    struct Saved {
        std::int64_t left;
        std::size_t bytes;
        bool spent;
        const void* loop;
        int depth;
        std::uint64_t cpuUsed;  // microseconds
        std::uint64_t waitedMs;
        std::uint64_t takenDownMark;
    } saved_;
};

// Takes steps of the current event's work, and those of the debug-log lines the calling
// thread wrote and of its work on files and programs since the last charge; false, with one
// log line per event, once the budget is spent.
bool chargeWork(std::int64_t units);
// Pays before a call for the work on files and programs it is about to do, counted as the
// meter will count it, so that an event that cannot afford the call does not make it
// (false). The meter's count of that work is then not charged again; what the call did
// beyond it is charged as usual, and what it did not do stays paid for the event's later work
// of that kind (it is never paid back). Outside an event's work nothing is paid.
bool payAhead(const plat::WorkMeter& work);
bool payForProgram();
// The steps for copying a text of that many bytes (at least one).
std::int64_t workForText(std::size_t bytes);
// Bytes copied or read by a text operation: a step each kBytesPerWorkUnit bytes, the rest
// carried to the next call.
bool chargeBytes(std::size_t bytes);
// Texts a script computes are no longer than this, in either language.
constexpr std::size_t kMaxTextLength = 1 << 20;
// A text a block-language command resolved from the script's variables, which may grow it
// twofold each time: within an event's work, the event pays for its bytes, a step each
// kResolvedBytesPerWorkUnit (the resolution copies a text at each of its stages, into fresh
// memory each time), and a text longer than kMaxTextLength becomes the empty text, with a log
// line. False when it was cut or the work is spent.
constexpr std::size_t kResolvedBytesPerWorkUnit = 8;
bool chargeResolvedText(CStdString& text);
bool workSpent();
// The budget of the events to come (benches and fuzzing; tests keep their events short).
void setWorkLimit(std::int64_t units);
// The ceilings of the events to come, in milliseconds (tests).
void setEventCeilings(std::uint64_t cpuMs, std::uint64_t waitMs);
// The script trace ("cgf.log" in the temporary folder), the folder asked for once an event.
const PathObject& tracePath();

// How many block-language sections the host has read from their lines (each once).
std::size_t sectionsRead();

// Back to the state before Initialize (tests only).
void ResetForTests();

}  // namespace ScriptControl
