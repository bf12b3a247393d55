/*
 * Sets and shows a machine's file locks, attributes and version entries, restarts it, and runs its
 * command interpreter. Each changing verb checks its whole command line before it touches the
 * machine, then makes one platform call and turns the result into an exit code. Bad usage gives 2
 * and a failed call 1, both through the two helpers below; the interpreter's verb instead passes
 * on the code of the command it ran.
 */
#include "platform/tool/FileVerbs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/CommandInterpreter.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Restart.h"
#include "platform/fixtures/FileState.h"
#include "platform/tool/Options.h"

namespace plat {

namespace {

// Prints lastError() as it stands now, so call it directly after the operation that failed, with
// no other platform call between.
int failed(const char* verb, const std::string& path) {
    std::fprintf(stderr, "machine %s: %s: error %u\n", verb, path.c_str(), lastError());
    return 1;
}

// Returns the exit code so that a caller can print the usage and leave in one statement.
int usage(const char* text) {
    std::fprintf(stderr, "usage: machine %s\n", text);
    return 2;
}

}  // namespace

// lock DIR PATH [32|33] [--no-rename]
int lockVerb(Machine&, const std::vector<std::string>& args) {
    const char* text = "lock DIR PATH [32|33] [--no-rename]";
    VerbOptions a;
    // The order of the tests matters: words() is meaningful only once parse() has succeeded. One
    // word is the path alone, two are the path and the error.
    if (!a.parse("lock", args, {{"no-rename", false}}) || a.words().empty() || a.words().size() > 2) return usage(text);
    std::uint32_t error = kErrorLockViolation;
    // parseNumber() writes straight into error, replacing the default of 33, and the value is then
    // held against the two allowed ones. The number may be in any base the parser takes, so "0x20"
    // means 32.
    if (a.words().size() == 2 &&
        (!parseNumber(a.words()[1], error) || (error != kErrorSharingViolation && error != kErrorLockViolation))) {
        std::fprintf(stderr, "machine lock: the error is 32 (sharing) or 33 (lock), not \"%s\"\n", a.words()[1].c_str());
        return usage(text);
    }
    const std::string& path = a.words()[0];
    return setFileLock(path, error, !a.has("no-rename")) ? 0 : failed("lock", path);
}

int unlockVerb(Machine&, const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("unlock DIR PATH");
    return clearFileLock(args[0]) ? 0 : failed("unlock", args[0]);
}

// attrib DIR PATH [+R|-R|+H|-H|+S|-S|+A|-A ...]; without changes it prints the attributes.
int attribVerb(Machine&, const std::vector<std::string>& args) {
    if (args.empty()) return usage("attrib DIR PATH [+R|-R|+H|-H|+S|-S|+A|-A ...]");
    // The present attributes are the starting point, so the bits that no change names keep their
    // state.
    std::uint32_t attributes = getFileAttributes(args[0]);
    if (attributes == kInvalidAttributes) return failed("attrib", args[0]);
    if (args.size() == 1) {
        std::printf("%s%s%s%s%s %s\n", attributes & kAttrArchive ? "A" : "-", attributes & kAttrSystem ? "S" : "-",
                    attributes & kAttrHidden ? "H" : "-", attributes & kAttrReadOnly ? "R" : "-",
                    attributes & kAttrDirectory ? "D" : "-", args[0].c_str());
        return 0;
    }
    // Changes are gathered in memory and written once after the loop, so a malformed one leaves
    // the file as it was. They apply from left to right: "+R -R" ends with the bit cleared.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& change = args[i];
        std::uint32_t bit = 0;
        if (change.size() == 2) {
            // Setting bit 0x20 turns an ASCII capital into its small letter ('R' 0x52 becomes 'r'
            // 0x72), so both cases are accepted.
            switch (change[1] | 0x20) {
                case 'r': bit = kAttrReadOnly; break;
                case 'h': bit = kAttrHidden; break;
                case 's': bit = kAttrSystem; break;
                case 'a': bit = kAttrArchive; break;
                default: break;
            }
        }
        // bit is still 0 after a wrong length or an unknown letter, so this one test covers both.
        if (!bit || (change[0] != '+' && change[0] != '-')) return usage("attrib DIR PATH [+R|-R|+H|-H|+S|-S|+A|-A ...]");
        attributes = change[0] == '+' ? (attributes | bit) : (attributes & ~bit);
    }
    // On Windows the "normal" attribute is valid only by itself, so it is taken out before the
    // other bits are written back.
    return setFileAttributes(args[0], attributes & ~static_cast<std::uint32_t>(kAttrNormal)) ? 0
                                                                                           : failed("attrib", args[0]);
}

// version DIR PATH TEXT [--lang 0x0409] [--codepage 0x04B0]
int versionVerb(Machine&, const std::vector<std::string>& args) {
    const char* text = "version DIR PATH TEXT [--lang 0x0409] [--codepage 0x04B0]";
    VerbOptions a;
    if (!a.parse("version", args, {{"lang", true}, {"codepage", true}}) || a.words().size() != 2) return usage(text);
    std::uint32_t language = 0, codePage = 0;
    if (!a.number("lang", language, 0x0409) || !a.number("codepage", codePage, 0x04B0)) return usage(text);
    // Checked before the casts below, which would silently cut 0x10409 down to 0x0409.
    if (language > 0xFFFF || codePage > 0xFFFF) {
        std::fprintf(stderr, "machine version: --lang and --codepage are 16-bit numbers\n");
        return usage(text);
    }
    const std::string& path = a.words()[0];
    return setFileVersionEntry(path, a.words()[1], static_cast<std::uint16_t>(language),
                               static_cast<std::uint16_t>(codePage))
               ? 0
               : failed("version", path);
}

int restartVerb(Machine&, const std::vector<std::string>&) {
    std::vector<std::string> report;
    // The report is printed only after a successful restart; on failure the exit code alone tells.
    if (!restartMachine(&report)) return 1;
    for (const auto& line : report) std::printf("%s\n", line.c_str());
    return 0;
}

// cmd DIR /C COMMAND...: the machine's command interpreter; its exit code.
int commandInterpreterVerb(Machine&, const std::vector<std::string>& args) {
    // The arguments go through unparsed, "/C" included, so options meant for the command are not
    // taken for the tool's own. The output is collected first and printed once the command has
    // ended.
    std::string output;
    const int code = runCommandInterpreter(args, &output);
    std::fputs(output.c_str(), stdout);
    return code;
}

int showLocks(Machine&) {
    for (const auto& lock : fileLocks())
        std::printf("%u%s %s\n", lock.error, lock.allowRename ? "" : " no-rename", lock.path.c_str());
    return 0;
}

int showPendingMoves(Machine&) {
    // An empty target stands for a deletion, shown as "(delete)".
    for (const auto& move : pendingMoves())
        std::printf("%s -> %s\n", move.source.c_str(), move.target.empty() ? "(delete)" : move.target.c_str());
    return 0;
}

}  // namespace plat
