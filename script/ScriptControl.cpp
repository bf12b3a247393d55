#include "script/ScriptControl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include <wx/evtloop.h>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/SystemPath.h"
#include "gui/PageScript.h"
#include "gui/WindowRegistry.h"
#include "script/CGFFile.h"
#include "script/ScriptBlock.h"
#include "script/ScriptNames.h"
#include "services/SpoolerControl.h"

namespace {

struct HostState {
    GuiApplication* application = nullptr;
    ScriptExtension* extension = nullptr;
    ScriptDriver* driver = nullptr;
    int version = 0;
    CGFFile store;
    std::vector<CStdString> pending;
    // The window whose section the driver runs (newer language only).
    wxWindow* sectionWindow = nullptr;
    // Block-language sections as read from their lines, kept to run them again; they go
    // with the store's sections.
    std::unordered_map<const CGFFileSection*, std::shared_ptr<const ParsedBlocks>> parsedBlocks;
    std::size_t sectionsRead = 0;
};

HostState& state() {
    static HostState* host = new HostState;  // lives to the end of the process
    return *host;
}

// The current event's script work (EventScope).
struct WorkState {
    std::int64_t limit = ScriptControl::kDefaultWorkLimit;
    std::int64_t left = ScriptControl::kDefaultWorkLimit;
    std::size_t bytes = 0;  // bytes charged that make no whole step yet
    bool spent = false;
    const void* loop = nullptr;  // the event loop the event's work started in
    int depth = 0;
    // The debug log's count of the GUI thread's lines and bytes, and the thread's work meter,
    // as far as they are charged (the meter also as far as it is paid ahead).
    std::uint64_t logLines = 0;
    std::uint64_t logBytes = 0;
    plat::WorkMeter meter;
    std::uint64_t fileBytes = 0;   // file bytes charged that make no whole step yet
    std::uint64_t storeSteps = 0;  // store steps charged that make no whole step yet
    // The event's clocks: its processor time and waiting counted from these, the thread's
    // processor time and its meter's waiting when the event started (less what the event had
    // used before, when it goes on), and its pauses refused since refusedAt.
    std::uint64_t cpuLimitMs = ScriptControl::kDefaultCpuCeilingMs;
    std::uint64_t waitLimitMs = ScriptControl::kDefaultWaitCeilingMs;
    std::uint64_t cpuStart = 0;
    std::uint64_t waitedStart = 0;
    std::uint64_t refusedAt = 0;
    // The thread's own pauses refused (as more than the event can pay for) before this.
    std::uint64_t pausesRefusedAt = 0;
    // Steps charged since the clocks were last looked at.
    std::int64_t sinceClocks = 0;
    // What an event left of its budget when it ended with command lines queued, which the
    // page runs next, maybe after it read more sections (EventScope).
    struct Carried {
        bool held = false;
        std::int64_t left = 0;
        std::size_t bytes = 0;
        bool spent = false;
        const void* loop = nullptr;
        std::uint64_t cpuUsed = 0;
        std::uint64_t waitedMs = 0;
        std::uint64_t takenDownMark = 0;
    } carried;
    // What the event's stops and pauses take down is recorded from this mark on, so that the
    // event brings it back when a bound stops it (SpoolerControl::bringBack).
    std::uint64_t takenDownMark = 0;
    std::uint64_t event = 0;  // counts events, so that what an event asked for once is known
    std::uint64_t traceEvent = 0;
    PathObject tracePath;  // asked for in event traceEvent
};

// A ceiling from the environment, else the default.
std::uint64_t ceilingFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

WorkState& work() {
    static WorkState* current = [] {
        auto* made = new WorkState;  // lives to the end of the process
        made->cpuLimitMs = ceilingFromEnvironment("UNINSTALLER_EVENT_CPU_MS", ScriptControl::kDefaultCpuCeilingMs);
        made->waitLimitMs = ceilingFromEnvironment("UNINSTALLER_EVENT_WAIT_MS", ScriptControl::kDefaultWaitCeilingMs);
        return made;
    }();
    return *current;
}

// The event's processor time (microseconds) and waiting (milliseconds) so far.
std::uint64_t cpuUsed(const WorkState& current) {
    const std::uint64_t now = plat::threadCpuMicros();
    return now > current.cpuStart ? now - current.cpuStart : 0;
}
std::uint64_t waitedMs(const WorkState& current) {
    const std::uint64_t now = plat::threadWorkMeter().waitedMs;
    return now > current.waitedStart ? now - current.waitedStart : 0;
}

// Bounds the own pauses the thread's operations may leave out (a service's restart pause, a
// mutex held) by what the event can still pay for; outside an event they are free.
void boundPauses(const WorkState& current, bool inEvent) {
    const std::uint64_t affordable = current.left > 0 && !current.spent
                                         ? static_cast<std::uint64_t>(current.left) / ScriptControl::kPausedMsWork
                                         : 0;
    plat::threadWorkMeter().pauseLimitMs =
        inEvent ? current.meter.pausedMs + affordable : std::numeric_limits<std::uint64_t>::max();
}

// Starts the event's clocks with what it used before (nothing for a new event), and bounds
// the thread's waits by what the event may still wait and its own pauses by what the event
// can still pay for; outside an event they are free.
void startClocks(WorkState& current, bool inEvent, std::uint64_t cpuBefore, std::uint64_t waitedBefore) {
    plat::WorkMeter& meter = plat::threadWorkMeter();
    const std::uint64_t cpuNow = plat::threadCpuMicros();
    current.cpuStart = cpuNow > cpuBefore ? cpuNow - cpuBefore : 0;
    current.waitedStart = meter.waitedMs > waitedBefore ? meter.waitedMs - waitedBefore : 0;
    current.refusedAt = meter.waitsRefused;
    current.pausesRefusedAt = meter.pausesRefused;
    current.sinceClocks = 0;
    meter.waitLimitMs = inEvent ? current.waitedStart + current.waitLimitMs : std::numeric_limits<std::uint64_t>::max();
    boundPauses(current, inEvent);
}

// Whether an own pause was refused since the event's clocks started: the event could not pay
// for it.
bool pauseRefused(const WorkState& current) { return plat::threadWorkMeter().pausesRefused != current.pausesRefusedAt; }

// Stops the event's script at the bound, with its one log line.
bool stopEvent(WorkState& current, const char* bound, std::uint64_t limit, const char* unit) {
    current.spent = true;
    getDebugLog() << "ScriptControl: Script stopped: the " << bound << " of one event went beyond " << limit << unit
                  << std::endl;
    return false;
}

// The processor clock is a system call: it is looked at once this many steps were charged
// (a call of the script's, a command, costs more on its own).
constexpr std::int64_t kStepsBetweenClocks = 64;

// Whether the event is within its ceilings: its waiting (a pause refused goes beyond it) and,
// once enough steps were charged since the last look, its processor time.
bool withinCeilings(WorkState& current, std::int64_t steps) {
    if (current.depth == 0) return true;  // no event's work
    if (plat::threadWorkMeter().waitsRefused != current.refusedAt || waitedMs(current) > current.waitLimitMs)
        return stopEvent(current, "waiting", current.waitLimitMs, " ms.");
    current.sinceClocks += steps;
    if (current.sinceClocks < kStepsBetweenClocks) return true;
    current.sinceClocks = 0;
    if (cpuUsed(current) > current.cpuLimitMs * 1000)
        return stopEvent(current, "processor time", current.cpuLimitMs, " ms.");
    return true;
}

// From here on, the calling thread's log lines and its work on files and programs are the
// current event's.
void startCounts(WorkState& current) {
    const DebugLog& log = getDebugLog();
    current.logLines = log.linesWritten();
    current.logBytes = log.bytesWritten();
    current.meter = plat::threadWorkMeter();
    current.fileBytes = 0;
    current.storeSteps = 0;
}

// The steps of the bytes, with those carried from before; keeps what makes no whole step.
std::int64_t stepsForBytes(WorkState& current, std::uint64_t bytes) {
    const std::uint64_t total = current.bytes + bytes;
    current.bytes = static_cast<std::size_t>(total % ScriptControl::kBytesPerWorkUnit);
    return static_cast<std::int64_t>(total / ScriptControl::kBytesPerWorkUnit);
}

// The steps of the log lines written since the last look.
std::int64_t logWork(WorkState& current) {
    const DebugLog& log = getDebugLog();
    const std::uint64_t lines = log.linesWritten() - current.logLines;
    if (lines == 0) return 0;
    const std::uint64_t bytes = log.bytesWritten() - current.logBytes;
    current.logLines = log.linesWritten();
    current.logBytes = log.bytesWritten();
    return static_cast<std::int64_t>(lines * ScriptControl::kLogLineWork + bytes / ScriptControl::kLogBytesPerWorkUnit);
}

// What a count grew by beyond what was charged or paid ahead; what was paid ahead and not
// done yet stays paid for the event's work to come (it is never paid back).
std::uint64_t takeGrowth(std::uint64_t now, std::uint64_t& charged) {
    if (now <= charged) return 0;
    const std::uint64_t growth = now - charged;
    charged = now;
    return growth;
}

// The steps of work on files and programs, from the counts that grew by so much.
std::int64_t stepsForMachineWork(WorkState& current, const plat::WorkMeter& grown) {
    const std::uint64_t bytes = current.fileBytes + grown.bytesRead + grown.bytesWritten;
    current.fileBytes = bytes % ScriptControl::kFileBytesPerWorkUnit;
    const std::uint64_t storeSteps = current.storeSteps + grown.storeSteps;
    current.storeSteps = storeSteps % ScriptControl::kStoreStepsPerWorkUnit;
    const std::uint64_t steps =
        bytes / ScriptControl::kFileBytesPerWorkUnit + grown.entriesChanged * ScriptControl::kFileEntryWork +
        grown.entriesListed * ScriptControl::kListedEntryWork + grown.programsStarted * ScriptControl::kProgramWork +
        grown.documentsPrinted * ScriptControl::kPrintedDocumentWork +
        storeSteps / ScriptControl::kStoreStepsPerWorkUnit + grown.storeChanges * ScriptControl::kStoreChangeWork +
        grown.pausedMs * ScriptControl::kPausedMsWork;
    return static_cast<std::int64_t>(std::min<std::uint64_t>(steps, INT64_MAX / 2));
}

// The steps of what the calling thread's calls did to files and programs since the last look.
std::int64_t machineWork(WorkState& current) {
    const plat::WorkMeter& now = plat::threadWorkMeter();
    plat::WorkMeter grown;
    grown.bytesRead = takeGrowth(now.bytesRead, current.meter.bytesRead);
    grown.bytesWritten = takeGrowth(now.bytesWritten, current.meter.bytesWritten);
    grown.entriesChanged = takeGrowth(now.entriesChanged, current.meter.entriesChanged);
    grown.entriesListed = takeGrowth(now.entriesListed, current.meter.entriesListed);
    grown.programsStarted = takeGrowth(now.programsStarted, current.meter.programsStarted);
    grown.documentsPrinted = takeGrowth(now.documentsPrinted, current.meter.documentsPrinted);
    grown.storeSteps = takeGrowth(now.storeSteps, current.meter.storeSteps);
    grown.storeChanges = takeGrowth(now.storeChanges, current.meter.storeChanges);
    grown.pausedMs = takeGrowth(now.pausedMs, current.meter.pausedMs);
    return stepsForMachineWork(current, grown);
}

// What page windows call; every call goes to the host's functions.
class HostPageScript : public PageScript {
public:
    bool runWindowInit(const CStdString& window) override { return ScriptControl::runWindowInit(window); }
    bool runWindowLoad(const CStdString& window) override { return ScriptControl::runWindowLoad(window); }
    bool runEnableControls(const CStdString& window) override {
        return ScriptControl::runEnableControls(window);
    }
    bool runWindowClose(const CStdString& window) override { return ScriptControl::runWindowClose(window); }
    bool runControlEvent(const CStdString& window, const CStdString& control,
                         const CStdString& event) override {
        return ScriptControl::runControlEvent(window, control, event);
    }
    bool runPending(wxWindow* parent) override { return ScriptControl::RunScript(parent); }
    bool resolveString(const CStdString& input, CStdString& output) override {
        return ScriptControl::resolveScriptString(input, output);
    }
};

// The major number of "major.minor"; a value without "." is no version.
int versionOf(const CStdString& value) {
    const std::size_t dot = value.find('.');
    if (value.empty() || dot == CStdString::npos) return 0;
    return static_cast<int>(std::strtol(value.substr(0, dot).c_str(), nullptr, 10));
}

CStdString scriptPath(const CStdString& fileName) {
    if (fileName.find('\\') != CStdString::npos || fileName.find('/') != CStdString::npos) return fileName;
    PathObject path = SystemPath(SystemPath::kProgramFolder).getParent();
    path.appendFolder(kConfigFolder);
    path.setFileName(fileName.empty() ? CStdString(kDefaultScriptFile) : fileName);
    return path.getFullPath();
}

// While a window's section runs in the newer language, its commands act on behalf of that
// window, as the block language's do on behalf of the window that runs its pending lines.
class SectionWindow {
public:
    explicit SectionWindow(const CStdString& window) : outer_(state().sectionWindow) {
        if (state().version > 0) state().sectionWindow = WindowRegistry::GetWindowByName(window);
    }
    ~SectionWindow() { state().sectionWindow = outer_; }
    SectionWindow(const SectionWindow&) = delete;
    SectionWindow& operator=(const SectionWindow&) = delete;

private:
    wxWindow* outer_;
};

bool runWindowSection(const CStdString& window, const char* suffix) {
    if (window.empty()) return false;
    SectionWindow running(window);
    return ScriptControl::parseSection(window + suffix);
}

}  // namespace

namespace ScriptControl {

bool Initialize(GuiApplication* application, ScriptExtension* extension, const CStdString& fileName,
                ScriptDriver* driver, VariableMap& variables) {
    HostState& host = state();
    host.application = application;
    host.extension = extension;
    host.driver = driver;
    setPageScript(&pageScript());

    const CStdString path = scriptPath(fileName);
    if (!FileOp::FileExists(PathObject(path))) {
        getDebugLog() << "ScriptControl::Initialize: Script file does not exist:" << path << std::endl;
        return false;
    }
    host.store.Clear();
    host.parsedBlocks.clear();
    if (!host.store.Load(path)) return false;

    CStdString version;
    host.store.GetValue(kSectionScriptVersion, kKeyVersion, version);
    host.version = versionOf(version);
    if (host.version > 0) initializeDriver(variables);
    return true;
}

void initializeDriver(VariableMap& variables) {
    if (state().driver) state().driver->Initialize(variables);
}

std::unique_ptr<ScriptBlock> createBlock(const CGFFileSection* section) {
    if (ScriptExtension* extension = state().extension) {
        if (ScriptBlock* block = extension->createBlock(section)) return std::unique_ptr<ScriptBlock>(block);
    }
    return std::make_unique<ScriptBlock>(section, -1, nullptr, nullptr, nullptr);
}

bool resolveScriptString(const CStdString& input, CStdString& output) {
    if (ScriptExtension* extension = state().extension) return extension->resolveString(input, output);
    output.clear();
    return false;
}

bool parseSection(const CStdString& name) {
    HostState& host = state();
    const CGFFileSection* section = host.store.FindSection(name);
    if (!section) return false;
    EventScope event;
    // A block-language section evaluates its conditions now: each line is paid for like a
    // command. The newer language's driver pays for what it reads and runs.
    std::size_t bytes = 0;
    for (const CStdString& line : section->GetLines()) bytes += line.size();
    const std::int64_t blockLines = host.version <= 0 ? static_cast<std::int64_t>(section->GetLines().size()) : 0;
    if (!chargeWork(kCommandWork * (1 + blockLines) + workForText(bytes))) return false;
    if (host.version <= 0) {
        std::unique_ptr<ScriptBlock> block = createBlock(section);
        int parsed;
        if (block->section() == section) {
            // Read once from its lines; every run evaluates its conditions afresh.
            std::shared_ptr<const ParsedBlocks>& kept = host.parsedBlocks[section];
            if (!kept) {
                kept = ScriptBlock::read(*section, -1);
                ++host.sectionsRead;
            }
            const std::shared_ptr<const ParsedBlocks> reading = kept;
            parsed = block->Parse(*reading);
        } else {
            parsed = block->Parse();  // the extension's block for something else, or for nothing
        }
        if (parsed == -1) {
            getDebugLog() << "ScriptControl::parseSection: Block parsing failed." << std::endl;
            return false;
        }
        block->Execute(host.pending);
        return true;
    }
    host.pending.insert(host.pending.end(), section->GetLines().begin(), section->GetLines().end());
    // Emptied before the hand-over: a section that runs another one (RunSection) must hand
    // over only that section's lines.
    std::vector<CStdString> lines;
    lines.swap(host.pending);
    if (!lines.empty() && host.driver) host.driver->Parse(lines);
    // The section ran, as a block's does: a window's close section then decides alone, and
    // "Main.Close" does not ask a second time.
    return true;
}

bool runControlEvent(const CStdString& window, const CStdString& control, const CStdString& event) {
    SectionWindow running(window);
    return parseSection(window + "." + control + "." + event);
}

bool runWindowInit(const CStdString& window) { return runWindowSection(window, kSuffixInit); }
bool runWindowLoad(const CStdString& window) { return runWindowSection(window, kSuffixLoad); }
bool runEnableControls(const CStdString& window) { return runWindowSection(window, kSuffixEnableControls); }

bool runWindowClose(const CStdString& window) {
    if (window.empty()) return false;
    SectionWindow running(window);
    if (runWindowSection(window, kSuffixClose)) return true;
    return parseSection(kSectionMainClose);
}

void takePendingCommands(std::vector<CStdString>& out) {
    std::vector<CStdString>& pending = state().pending;
    out.insert(out.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    pending.clear();
}

EventScope::EventScope() {
    WorkState& current = work();
    const void* loop = wxEventLoopBase::GetActive();
    fresh_ = current.depth == 0 || loop != current.loop;
    const bool inEvent = current.depth > 0;
    saved_ = {current.left,
              current.bytes,
              current.spent,
              current.loop,
              current.depth,
              inEvent ? cpuUsed(current) : 0,
              inEvent ? waitedMs(current) : 0,
              current.takenDownMark};
    if (fresh_) {
        const WorkState::Carried carried = current.carried;
        current.carried.held = false;
        // Lines a section queued still wait to run: this is the event that read it.
        const bool goesOn = carried.held && carried.loop == loop && !state().pending.empty();
        current.left = goesOn ? carried.left : current.limit;
        current.bytes = goesOn ? carried.bytes : 0;
        current.spent = goesOn && carried.spent;
        current.takenDownMark = goesOn ? carried.takenDownMark : ServiceControl::takenDownMark();
        startCounts(current);
        startClocks(current, true, goesOn ? carried.cpuUsed : 0, goesOn ? carried.waitedMs : 0);
        current.loop = loop;
        current.depth = 0;
        ++current.event;
    }
    ++current.depth;
}

EventScope::~EventScope() {
    WorkState& current = work();
    if (fresh_) {
        // A pause its last call was refused did not happen: the event ended at its bound.
        if (!current.spent && plat::threadWorkMeter().waitsRefused != current.refusedAt)
            stopEvent(current, "waiting", current.waitLimitMs, " ms.");
        if (!current.spent && pauseRefused(current))
            stopEvent(current, "work", static_cast<std::uint64_t>(current.limit), " steps.");
        // A bound stopped the event: what it took down comes back, not half of its work.
        if (current.spent) SpoolerControl::bringBack(current.takenDownMark);
        // Lines were queued for the page to run next, maybe after it read more sections.
        if (!state().pending.empty())
            current.carried = {true,         current.left,     current.bytes,     current.spent,
                               current.loop, cpuUsed(current), waitedMs(current), current.takenDownMark};
        current.left = saved_.left;
        current.bytes = saved_.bytes;
        current.spent = saved_.spent;
        // The event that ended had its own lines, work and time.
        startCounts(current);
        current.loop = saved_.loop;
        current.depth = saved_.depth;
        current.takenDownMark = saved_.takenDownMark;
        startClocks(current, current.depth > 0, saved_.cpuUsed, saved_.waitedMs);
    } else {
        --current.depth;
    }
}

bool chargeWork(std::int64_t units) {
    WorkState& current = work();
    if (current.spent) return false;
    const std::int64_t steps = units + logWork(current) + machineWork(current);
    current.left -= steps;
    // An own pause the event could not pay for was not made: the event is at its budget.
    if (current.left < 0 || (current.depth > 0 && pauseRefused(current)))
        return stopEvent(current, "work", static_cast<std::uint64_t>(current.limit), " steps.");
    if (!withinCeilings(current, steps)) return false;
    boundPauses(current, current.depth > 0);
    return true;
}

std::int64_t workForText(std::size_t bytes) { return 1 + static_cast<std::int64_t>(bytes / kBytesPerWorkUnit); }

bool chargeBytes(std::size_t bytes) {
    WorkState& current = work();
    return chargeWork(stepsForBytes(current, bytes));
}

bool chargeResolvedText(CStdString& text) {
    if (work().depth == 0) return true;  // no script's work: a window's own texts
    if (text.size() > kMaxTextLength) {
        getDebugLog() << "ScriptControl: Text longer than " << kMaxTextLength << " characters; taken as empty."
                      << std::endl;
        text.clear();
        return false;
    }
    return chargeWork(static_cast<std::int64_t>(text.size() / kResolvedBytesPerWorkUnit));
}

bool payAhead(const plat::WorkMeter& work) {
    WorkState& current = ::work();
    if (current.depth == 0) return true;  // no script's work
    // What was done before is charged first, so that what is paid now stands for the call to come.
    if (!chargeWork(0)) return false;
    const std::int64_t steps = stepsForMachineWork(current, work);
    plat::WorkMeter& paid = current.meter;
    paid.bytesRead += work.bytesRead;
    paid.bytesWritten += work.bytesWritten;
    paid.entriesChanged += work.entriesChanged;
    paid.entriesListed += work.entriesListed;
    paid.programsStarted += work.programsStarted;
    paid.documentsPrinted += work.documentsPrinted;
    paid.storeSteps += work.storeSteps;
    paid.storeChanges += work.storeChanges;
    paid.pausedMs += work.pausedMs;
    return chargeWork(steps);
}

bool payForProgram() {
    plat::WorkMeter program;
    program.programsStarted = 1;
    return payAhead(program);
}

bool workSpent() { return work().spent; }

void setWorkLimit(std::int64_t units) {
    work().limit = units;
    if (work().depth == 0) work().left = units;
}

void setEventCeilings(std::uint64_t cpuMs, std::uint64_t waitMs) {
    work().cpuLimitMs = cpuMs;
    work().waitLimitMs = waitMs;
}

const PathObject& tracePath() {
    WorkState& current = work();
    // Outside an event it is asked for each time.
    if (current.depth == 0 || current.traceEvent != current.event) {
        current.tracePath = SystemPath(SystemPath::kTemp);
        current.tracePath.setFileName(kTraceFile);
        current.traceEvent = current.event;
    }
    return current.tracePath;
}

std::size_t sectionsRead() { return state().sectionsRead; }

int scriptVersion() { return state().version; }
CGFFile& sectionStore() { return state().store; }
std::vector<CStdString>& pendingCommands() { return state().pending; }
GuiApplication* application() { return state().application; }
ScriptExtension* extension() { return state().extension; }
wxWindow* sectionWindow() { return state().sectionWindow; }

PageScript& pageScript() {
    static HostPageScript* script = new HostPageScript;
    return *script;
}

void ResetForTests() {
    HostState& host = state();
    host.application = nullptr;
    host.extension = nullptr;
    host.driver = nullptr;
    host.version = 0;
    host.store.Clear();
    host.pending.clear();
    host.sectionWindow = nullptr;
    host.parsedBlocks.clear();
    host.sectionsRead = 0;
    setWorkLimit(kDefaultWorkLimit);
    setEventCeilings(kDefaultCpuCeilingMs, kDefaultWaitCeilingMs);
    work().traceEvent = 0;
    if (getPageScript() == &pageScript()) setPageScript(nullptr);
}

}  // namespace ScriptControl
