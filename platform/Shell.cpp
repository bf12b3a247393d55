/*
 * Keeps shell links as small text files, deletes files and trees, and answers requests to open
 * things without starting anything. Saving and loading a link share one line format, so a key
 * changed in one must change in the other. Open and help requests and folder notices end as
 * journal entries of the current machine, after whatever checks decide the answer. Deletions and
 * started programs are also counted in the thread's work meter.
 */
#include "platform/Shell.h"

#include <cstdio>
#include <filesystem>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/WorkMeter.h"
#include "platform/fixtures/FileState.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Saving writes this first and loading demands it at byte 0, so changing it makes existing link
// files unreadable.
const char* const kHeader = "[ShellLink]";

// Link files and journal entries hold one item per line, so a line break inside a value would
// begin a false one. Each CR and each LF becomes its own blank: "a\r\nb" comes out with two blanks
// between the letters.
std::string oneLine(const std::string& value) {
    std::string out;
    for (char c : value) out.push_back((c == '\r' || c == '\n') ? ' ' : c);
    return out;
}

// "http://...", "mailto:...": a scheme of two or more letters before the colon (one letter
// is a drive).
bool isAddress(const std::string& target) {
    const std::size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    // Every character before the colon must fit a scheme, so a path with a colon further in, such
    // as "\\?\C:\x", fails at its first backslash.
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '+' || c == '-' || c == '.';
        if (!schemeChar) return false;
    }
    return true;
}

// Whether "open" knows what to do with the file: programs run, other types need a class.
bool hasAssociation(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    const std::size_t dot = path.rfind('.');
    // A dot before the last backslash belongs to a folder name: in "C:\a.b\readme" the dot is at 4
    // and the backslash at 6, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = path.substr(dot);
    for (const char* program : {".exe", ".com", ".bat", ".cmd", ".pif"})
        if (equalsNoCaseAscii(extension, program)) return true;
    RegKey root, key;
    if (!regConnect("", RegRoot::ClassesRoot, root) || !regOpenKey(root, extension, kRegRead, key)) return false;
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (!regGetValue(key, "", type, data)) return false;
    // A default value holding just its terminating zero counts as empty, so such a class does not
    // make the file openable.
    return !data.empty() && data[0] != 0;
}

}  // namespace

bool setShellLinkProperty(ShellLink& link, LinkProperty property, const std::string& value, int iconIndex) {
    // Pairs each property with the name the machine setting uses and the link field it fills, so
    // one loop serves all of them. A new property needs a row here, or it falls through to the
    // failure at the end.
    static const struct {
        LinkProperty property;
        const char* name;
        std::string ShellLink::*field;
    } kProperties[] = {
        {LinkProperty::Path, "path", &ShellLink::target},
        {LinkProperty::Arguments, "arguments", &ShellLink::arguments},
        {LinkProperty::WorkingDirectory, "workingdirectory", &ShellLink::workingDirectory},
        {LinkProperty::Description, "description", &ShellLink::description},
        {LinkProperty::Icon, "icon", &ShellLink::iconPath},
    };
    for (const auto& p : kProperties) {
        if (p.property != property) continue;
        // The refusal is tested before the field is written, which leaves a refused link
        // untouched. Without a current machine nothing is refused.
        if (Machine* m = Machine::current(); m && m->settingLists("shell_link_refuses", p.name))
            return fail(kErrorInvalidParameter);
        link.*p.field = value;
        if (property == LinkProperty::Icon) link.iconIndex = iconIndex;
        return succeed();
    }
    return fail(kErrorInvalidParameter);
}

bool saveShellLink(const std::string& linkPath, const ShellLink& link) {
    // Values go through oneLine so that none can add a key line of its own; a value with line
    // breaks therefore loads back with blanks in their place.
    std::string text = std::string(kHeader) + "\r\n";
    text += "Target=" + oneLine(link.target) + "\r\n";
    text += "Arguments=" + oneLine(link.arguments) + "\r\n";
    text += "WorkingDirectory=" + oneLine(link.workingDirectory) + "\r\n";
    text += "IconPath=" + oneLine(link.iconPath) + "\r\n";
    text += "IconIndex=" + std::to_string(link.iconIndex) + "\r\n";
    text += "Description=" + oneLine(link.description) + "\r\n";
    return writeFileAtomic(linkPath, text);
}

bool loadShellLink(const std::string& linkPath, ShellLink& link) {
    std::string bytes;
    if (!readFile(linkPath, bytes)) return false;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (bytes.rfind(kHeader, 0) != 0) {
        setLastError(kErrorInvalidData);
        return false;
    }
    // The reset comes after the read and header checks, so a failed load leaves the caller's link
    // as it was, and keys absent from the file get their defaults rather than old values.
    link = ShellLink{};
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        // The last line may lack its newline; it then runs to the end of the text and the next
        // position ends the loop.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        // The header line has no equals sign and is skipped here, like blank lines.
        if (eq == std::string::npos) continue;
        // Only the first equals sign divides the line, so "Arguments=/mode=1" gives the value
        // "/mode=1".
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "Target") link.target = value;
        else if (key == "Arguments") link.arguments = value;
        else if (key == "WorkingDirectory") link.workingDirectory = value;
        else if (key == "IconPath") link.iconPath = value;
        else if (key == "IconIndex") link.iconIndex = std::atoi(value.c_str());
        else if (key == "Description") link.description = value;
    }
    return true;
}

void notifyFolderChanged(const std::string& folder) {
    if (Machine* m = Machine::current()) m->journal("shell-notify", fullWindowsPath(folder));
}

std::uint32_t shellDelete(const std::string& path) {
    ResolvedPath resolved;
    if (!resolvePath(path, resolved)) return lastError();
    const fs::path host = resolved.host;
    std::error_code ec;
    // The status is that of the entry itself, not of a link's target, so a link whose target is
    // gone still counts as existing and can be deleted.
    auto st = fs::symlink_status(host, ec);
    if (!fs::exists(st)) return kErrorFileNotFound;
    // Never a drive root.
    for (const auto& d : drives()) {
        // Compares the entries on disk rather than their spelling, so a root reached by another
        // path is refused too.
        if (fs::equivalent(d.host, host, ec)) return kErrorAccessDenied;
    }
    // Links inside go themselves, and none on the way is followed.
    std::uint64_t removed = 0;
    const int done = removeTreeResolved(resolved, removed);
    // Counted before the result is looked at, so entries removed by a deletion that failed partway
    // are still metered.
    threadWorkMeter().entriesChanged += removed;
    // After a partial deletion the store keeps its state for the whole tree, since some of the
    // entries still exist.
    if (done != 0) return kErrorAccessDenied;
    // What the store kept of the entry and of everything below it goes with it.
    if (!resolved.key.empty()) filestate::forget(resolved.key);
    return kErrorSuccess;
}

std::uint32_t shellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                           const std::string& folder) {
    Machine* m = Machine::current();
    if (!m) return kShellOutOfResources;
    const bool open = equalsNoCaseAscii(verb, "open");
    if (!open && !equalsNoCaseAscii(verb, "openas")) return kShellNoAssociation;
    // An address skips the file checks altogether. For everything else the order matters: a
    // missing file answers 2 before the association is considered, and folders and "openas" need
    // no association.
    if (!isAddress(file)) {
        const std::string full = fullWindowsPath(file);
        const std::uint32_t attributes = full.empty() ? kInvalidAttributes : getFileAttributes(full);
        if (attributes == kInvalidAttributes) return kShellFileNotFound;
        if (open && !(attributes & kAttrDirectory) && !hasAssociation(full)) return kShellNoAssociation;
    }
    m->journal("shell-execute", oneLine(verb) + "\t" + oneLine(file) + "\t" + oneLine(parameters) + "\t" +
                                    oneLine(folder));
    ++threadWorkMeter().programsStarted;  // what the shell opens a file with
    return kShellStarted;
}

bool winHelp(const std::string& helpFile, std::uint32_t command, std::uintptr_t data) {
    Machine* m = Machine::current();
    if (!m) return false;
    char numbers[48];
    // The longest text, with a 32-bit command and a 64-bit data value, takes 32 characters and a
    // terminator, so it fits. File "a.hlp", command 3 and data 5 give "a.hlp|3|5".
    std::snprintf(numbers, sizeof numbers, "|%u|%lu", command, static_cast<unsigned long>(data));
    ++threadWorkMeter().programsStarted;  // the help viewer
    return m->journal("winhelp", helpFile + numbers);
}

}  // namespace plat
