#include "foundation/RebootReplace.h"

#include <algorithm>

#include "foundation/BatchLine.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"

namespace {

const char* const kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const kRunOnceValue = "QenTmpDelBat";

bool& rebootFlag() {
    static bool flag = false;
    return flag;
}

std::vector<CStdString>& renameList() {
    static std::vector<CStdString> lines;
    return lines;
}

PathObject inWindowsFolder(const char* name) {
    PathObject path = SystemPath(SystemPath::kWindows);
    path.setFileName(name);
    return path;
}

bool readLines(const CStdString& path, std::vector<CStdString>& lines) {
    TextFile file;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) return false;
    CStdString line;
    while (file.ReadString(line)) lines.push_back(line);
    file.Close();
    return true;
}

bool writeLines(const CStdString& path, const std::vector<CStdString>& lines) {
    TextFile file;
    if (!file.Open(path, TextFile::kWrite, TextFile::kAnsi)) return false;
    bool ok = true;
    for (const auto& line : lines) ok = file.WriteString(line + "\n") && ok;
    return file.Close() && ok;
}

bool isSectionHeader(CStdString line) {
    line.TrimLeft();
    line.TrimRight();
    return !line.empty() && line[0] == '[';
}

// Appends the line to the [rename] section of wininit.ini as it is: the section may hold
// several "NUL=" lines, which an INI model would fold into one.
bool appendRenameLine(const CStdString& line) {
    const CStdString path = inWindowsFolder("wininit.ini").getFullPath();
    std::vector<CStdString> lines;
    if (plat::getFileAttributes(path) != plat::kInvalidAttributes) readLines(path, lines);
    std::size_t insertAt = lines.size();
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CStdString trimmed = lines[i];
        trimmed.TrimLeft();
        trimmed.TrimRight();
        if (!found && trimmed.EqualsNoCase("[rename]")) {
            found = true;
            insertAt = i + 1;
            continue;
        }
        if (found) {
            if (isSectionHeader(lines[i])) break;
            if (!trimmed.empty()) insertAt = i + 1;
        }
    }
    if (!found) {
        lines.push_back("[rename]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    if (writeLines(path, lines)) return true;
    getDebugLog() << "addToWininitList: file " << path << " could not be saved!" << std::endl;
    return false;
}

// A place waits at most once to be deleted at the next start, however it is spelt (places are
// compared, not texts). Asked for again, its deletion keeps its turn, unless something inside it
// was scheduled since: then it goes last, and with it the deletions of the folders holding it
// that were scheduled since, so that each folder still goes after what it holds. A move onto or
// away from the place since its deletion makes the new one a deletion of its own.
struct Scheduled {
    std::string place;   // what goes or moves
    std::string target;  // where it moves; empty for a deletion
};

bool isBelow(const std::string& place, const std::string& folder) {
    return place.size() > folder.size() && place[folder.size()] == '/' && place.compare(0, folder.size(), folder) == 0;
}

enum class Repeat {
    kNew,       // not waiting to be deleted: schedule it
    kWaiting,   // its deletion waits already, in a right turn: nothing to do
    kGoesLast,  // its deletion at `earlier` and those of the folders holding it after that go last
};

Repeat repeatOf(const std::vector<Scheduled>& list, const std::string& place, std::size_t& earlier) {
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].place != place && list[i].target != place) continue;
        if (list[i].place != place || !list[i].target.empty()) return Repeat::kNew;
        earlier = i;
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (isBelow(list[j].place, place) || isBelow(list[j].target, place)) return Repeat::kGoesLast;
        return Repeat::kWaiting;
    }
    return Repeat::kNew;
}

// The deletions, from `earlier` on, that go last with the place's: its own and those of the
// folders holding it.
std::vector<std::size_t> goingLast(const std::vector<Scheduled>& list, const std::string& place, std::size_t earlier) {
    std::vector<std::size_t> last = {earlier};
    for (std::size_t j = earlier + 1; j < list.size(); ++j)
        if (list[j].target.empty() && isBelow(place, list[j].place)) last.push_back(j);
    return last;
}

// The delayed moves as places, and the place of the source among them.
struct DelayedMoves {
    explicit DelayedMoves(const CStdString& source) : moves(plat::pendingMoves()) {
        if (moves.empty()) return;
        PlaceKeys keys;
        place = keys.key(source);
        for (const auto& move : moves)
            list.push_back({keys.key(move.source), move.target.empty() ? std::string() : keys.key(move.target)});
    }
    Repeat repeat(std::size_t& earlier) const {
        return place.empty() ? Repeat::kNew : repeatOf(list, place, earlier);
    }

    std::vector<plat::PendingMove> moves;
    std::string place;
    std::vector<Scheduled> list;
};

// The delayed moves: true when the deletion waits already (in its turn, or moved to the end).
bool deletionWaits(const CStdString& source) {
    const DelayedMoves delayed(source);
    std::size_t earlier = 0;
    const Repeat repeat = delayed.repeat(earlier);
    if (repeat == Repeat::kNew) return false;
    if (repeat == Repeat::kWaiting) return true;
    const auto& moves = delayed.moves;
    for (std::size_t i : goingLast(delayed.list, delayed.place, earlier)) {
        if (!plat::withdrawDelayedMove(moves[i].source, moves[i].target) ||
            !plat::moveFileDelayed(moves[i].source, moves[i].target, moves[i].replaceExisting))
            return false;
    }
    return true;
}

// A rename line's two sides, "target=source".
bool renameSides(CStdString line, std::string& target, std::string& source) {
    line.TrimLeft();
    line.TrimRight();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    target = line.substr(0, equals);
    source = line.substr(equals + 1);
    return true;
}

// The rename lines: whether the file's deletion waits already in wininit.ini's [rename] section.
// (The 9x family runs these lines before anything else at its start.)
bool deletionListed(const CStdString& source) {
    const CStdString path = inWindowsFolder("wininit.ini").getFullPath();
    std::vector<CStdString> lines;
    if (plat::getFileAttributes(path) == plat::kInvalidAttributes || !readLines(path, lines)) return false;
    PlaceKeys keys;
    const std::string place = keys.key(source);
    std::vector<Scheduled> list;
    bool inRename = false;
    std::string target, from;
    for (const auto& line : lines) {
        if (isSectionHeader(line)) {
            CStdString header = line;
            header.TrimLeft();
            header.TrimRight();
            inRename = header.EqualsNoCase("[rename]");
        } else if (inRename && renameSides(line, target, from)) {
            list.push_back({keys.key(from), plat::equalsNoCaseAscii(target, "NUL") ? std::string() : keys.key(target)});
        }
    }
    std::size_t earlier = 0;
    return !place.empty() && repeatOf(list, place, earlier) != Repeat::kNew;
}

CStdString shortForm(const CStdString& path) {
    std::string shortPath;
    if (!plat::getShortPathName(path, shortPath) || shortPath.size() >= 250) return path;
    return shortPath;
}

}  // namespace

bool deletionScheduled(const CStdString& path) {
    std::size_t earlier = 0;
    return DelayedMoves(path).repeat(earlier) != Repeat::kNew || deletionListed(path);
}

bool isRebootRequired() { return rebootFlag(); }

void setRebootRequired(bool required) { rebootFlag() = required; }

const std::vector<CStdString>& getWininitList() { return renameList(); }

bool addToWininitList(const CStdString& line) {
    for (const auto& held : renameList()) {
        if (held.EqualsNoCase(line)) return true;
    }
    if (!appendRenameLine(line)) return false;
    renameList().push_back(line);
    return true;
}

bool addToRebootBatFile(const CStdString& folder) {
    const char* const who = "addToRebootBatFile";
    PathObject batch = SystemPath(SystemPath::kTemp);
    batch.setFileName("unsttmp0.bat");
    const CStdString batchPath = batch.getFullPath();
    const KeptFolders kept;
    const CStdString line = batchLinePath(folder, BatchEntry::kFolder, kept, who);
    const CStdString ownPath = batchLinePath(batchPath, BatchEntry::kPlace, kept, who);
    const std::vector<CStdString> preamble = batchPreamble(batch.getFolder(), who);
    if (line.empty() || ownPath.empty() || preamble.empty()) return false;
    const CStdString selfDelete = "del " + batchQuoted(ownPath);

    std::vector<CStdString> lines;
    readLines(batchPath, lines);
    // The preamble goes first once; only the exact self-delete line moves to the end (a folder
    // line that merely contains "del" stays).
    std::vector<CStdString> held;
    for (const auto& text : lines) {
        if (text != selfDelete && std::find(preamble.begin(), preamble.end(), text) == preamble.end())
            held.push_back(text);
    }
    // A folder removed already keeps its line, or it goes last (as the delayed moves do).
    const CStdString start = "rmdir \"";
    PlaceKeys keys;
    std::vector<Scheduled> list;
    for (const auto& text : held) {
        CStdString folder;
        if (text.size() > start.size() + 1 && text.compare(0, start.size(), start) == 0 && text.back() == '"') {
            folder = text.substr(start.size(), text.size() - start.size() - 1);
            folder.Replace("%%", "%");
        }
        list.push_back({folder.empty() ? std::string() : keys.key(folder), std::string()});
    }
    const std::string place = keys.key(line);
    std::size_t earlier = 0;
    const Repeat repeat = place.empty() ? Repeat::kNew : repeatOf(list, place, earlier);
    std::vector<CStdString> next = preamble, last;
    const std::vector<std::size_t> going =
        repeat == Repeat::kGoesLast ? goingLast(list, place, earlier) : std::vector<std::size_t>();
    for (std::size_t i = 0; i < held.size(); ++i)
        (std::find(going.begin(), going.end(), i) == going.end() ? next : last).push_back(held[i]);
    next.insert(next.end(), last.begin(), last.end());
    if (repeat == Repeat::kNew) next.push_back("rmdir " + batchQuoted(line));
    next.push_back(selfDelete);
    if (!writeLines(batchPath, next)) {
        getDebugLog() << "addToRebootBatFile: file " << batchPath << " could not be saved!" << std::endl;
        return false;
    }
    RegistryValue command;
    command.kind = RegistryValue::kText;
    command.text = inWindowsFolder("command.com").getFullPath() + " /C \"" + batchPath + "\"";
    Registry registry;
    return registry.WriteValue("HKLM", kRunOnceKey, kRunOnceValue, command);
}

bool FileOp::replaceOnReboot(const CStdString& source, const char* target) {
    if (source.empty()) return false;
    getDebugLog() << "Attempting to move " << source << " to " << (target ? target : "NULL") << " on reboot."
                  << std::endl;
    if ((!target && deletionWaits(source)) || plat::moveFileDelayed(source, target ? target : "", true)) {
        getDebugLog() << "! Reboot Required: To replace locked file. Inside FileOp::replaceOnReboot; MoveFileEx call."
                      << std::endl;
        setRebootRequired(true);
        return true;
    }
    PathObject path;
    path.setFullPath(source);
    bool scheduled;
    if (!path.hasFolder() || path.hasFileName()) {
        // The rename lines run at the next start as they stand: only full paths go there.
        const char* const who = "FileOp::replaceOnReboot";
        const KeptFolders kept;
        const CStdString from = batchLinePath(source, BatchEntry::kPlace, kept, who);
        const CStdString to = target ? batchLinePath(target, BatchEntry::kPlace, kept, who) : CStdString("NUL");
        scheduled = !from.empty() && !to.empty() &&
                    ((!target && deletionListed(from)) ||
                     addToWininitList((target ? shortForm(to) : to) + "=" + shortForm(from)));
    } else {
        scheduled = addToRebootBatFile(path.getFolder());
    }
    // Nothing was scheduled: no restart would help, so the flag stays as it was.
    if (!scheduled) return false;
    getDebugLog() << "! Reboot Required: To replace file on reboot. Inside FileOp::replaceOnReboot; wininit.ini change."
                  << std::endl;
    setRebootRequired(true);
    return true;
}
