/*
 * Runs batch files and /C command lines against the machine's files, folders and environment. A
 * batch file is split into lines held by a Batch, whose run saves the current folder, loops in
 * runLines and puts the folder back. Each line passes through execute, which drops "@" and labels
 * and expands "%", to perform, which picks the command. Commands steer the loop through shared
 * fields: goto moves next, exit sets ended and exitCode, others set errorLevel. A /C line is cut
 * into chained commands, each run as a batch file or a one-line Batch.
 */
#include "platform/CommandInterpreter.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace plat {

namespace {

// Counts lines run, not lines in the file: blank lines, labels and repeats in a loop all use it
// up.
constexpr long kMaxExecutedLines = 10000;
// Left in errorLevel by an unknown command, so a following "if errorlevel 1" is true.
constexpr int kNotRecognized = 9009;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

std::string trim(const std::string& s) {
    std::string out = trimLeft(s);
    while (!out.empty() && (isBlank(out.back()) || out.back() == '\r')) out.pop_back();
    return out;
}

// Cuts the next word off `rest`: a quoted run (quotes removed) or text up to a blank.
std::string nextWord(std::string& rest) {
    rest = trimLeft(rest);
    std::string word;
    std::size_t i = 0;
    bool quoted = false;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        // Quotes toggle anywhere in a word and are not kept, so a"b c"d gives ab cd as one word;
        // without a closing quote the word takes the rest of the line.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && isBlank(c)) break;
        word.push_back(c);
    }
    rest = rest.substr(i);
    return word;
}

std::vector<std::string> words(std::string rest) {
    // nextWord takes at least one character while a non-blank is left, so this ends. An empty pair
    // of quotes still yields an empty word.
    std::vector<std::string> out;
    while (!trimLeft(rest).empty()) out.push_back(nextWord(rest));
    return out;
}

bool endsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && equalsNoCaseAscii(text.substr(text.size() - tail.size()), tail);
}

// The operands of a command without its switches ("/F"); `found` tells whether `wanted` was one.
std::vector<std::string> withoutSwitches(const std::vector<std::string>& operands, const char* wanted, bool& found) {
    std::vector<std::string> out;
    found = false;
    for (const auto& w : operands) {
        // A word starting with "/" is a switch even when it was quoted, and those other than
        // `wanted` are dropped without a message.
        if (w.empty() || w[0] != '/') {
            out.push_back(w);
        } else if (equalsNoCaseAscii(w, wanted)) {
            found = true;
        }
    }
    return out;
}

// The name as Windows runs it ("x.bat\\.", "x.bat. " are x.bat).
bool isBatchName(const std::string& path) {
    std::string full = fullWindowsPath(path);
    if (full.empty()) full = path;
    return endsWithNoCase(full, ".bat") || endsWithNoCase(full, ".cmd");
}

// The machine is of the 9x family: its interpreter is command.com, which knows neither the NT
// interpreter's commands and switches nor its chaining of commands.
bool isCommandCom() {
    Machine* machine = Machine::current();
    OsProfile profile;
    // Without a machine, or with an os setting that has no profile, the answer is false and the NT
    // rules apply.
    return machine && osProfile(machine->setting("os"), profile) && !profile.nt;
}

// The commands of a /C line, split where the NT interpreter runs one after the other: "&",
// "&&" (when the one before succeeded) and "||" (when it failed), never inside quotes or after
// "^" (which the interpreter then drops). command.com runs the line as one command.
struct Chained {
    std::string text;
    char condition = 0;  // 0: always, '&': after a success, '|': after a failure
};

std::vector<Chained> chainedCommands(const std::string& line) {
    std::vector<Chained> out(1);
    if (isCommandCom()) {
        out.back().text = line;
        return out;
    }
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        // Outside quotes "^" makes the next character plain text, so "a^&b" stays one command,
        // a&b. A "^" at the very end has nothing to protect and is kept.
        if (!quoted && c == '^' && i + 1 < line.size()) {
            out.back().text.push_back(line[++i]);
            continue;
        }
        const bool orElse = c == '|' && i + 1 < line.size() && line[i + 1] == '|';
        if (quoted || (c != '&' && !orElse)) {
            out.back().text.push_back(c);
            continue;
        }
        Chained next;
        // A doubled sign sets the condition: "a && b || c" gives a with 0, b with '&' and c with
        // '|'. A single "&" leaves 0, and a single "|" does not get here because it was kept as
        // text.
        if (i + 1 < line.size() && line[i + 1] == c) {
            next.condition = c;
            ++i;
        }
        out.push_back(next);
    }
    return out;
}

// The state of one run. While a line executes, next already points at the line after it, so goto
// can simply overwrite it. exitCode counts only once ended is set; otherwise errorLevel is the
// result.
struct Batch {
    std::string path;  // empty for a single command
    std::vector<std::string> args;
    std::vector<std::string> lines;
    std::string* output = nullptr;
    int errorLevel = 0;
    bool ended = false;
    int exitCode = 0;
    std::size_t next = 0;

    void print(const std::string& text) {
        if (output) *output += text + "\r\n";
    }

    // %% -> %, %0..%9 -> arguments, %NAME% -> the variable (empty when not set).
    std::string expand(const std::string& line) const {
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '%') {
                out.push_back(line[i]);
                continue;
            }
            // Tested before the digits, so "%%1" gives the text %1 and not the first argument.
            if (i + 1 < line.size() && line[i + 1] == '%') {
                out.push_back('%');
                ++i;
            } else if (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
                const std::size_t n = static_cast<std::size_t>(line[i + 1] - '0');
                // %0 is the batch path, empty for a single command; an argument beyond those given
                // expands to nothing.
                if (n == 0) out += path;
                else if (n <= args.size()) out += args[n - 1];
                ++i;
            } else {
                const std::size_t close = line.find('%', i + 1);
                if (close == std::string::npos) continue;  // a lone "%" is dropped
                std::string value;
                if (getEnvironmentVariable(line.substr(i + 1, close - i - 1), value)) out += value;
                i = close;
            }
        }
        return out;
    }

    void gotoLabel(std::string label) {
        if (!label.empty() && label[0] == ':') label = label.substr(1);
        if (equalsNoCaseAscii(label, "eof")) {
            ended = true;
            return;
        }
        // The search starts at the top, so the first of two equal labels wins, and only the
        // label's first word counts: "goto done" finds ":done now".
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string l = trim(lines[i]);
            if (l.size() < 2 || l[0] != ':' || l[1] == ':') continue;
            std::string rest = l.substr(1);
            if (equalsNoCaseAscii(nextWord(rest), label)) {
                next = i + 1;
                return;
            }
        }
        print("The system cannot find the batch label specified - " + label);
        errorLevel = exitCode = 1;
        ended = true;
    }

    // command.com refuses a switch its command does not have, and the command does nothing.
    bool unknownSwitch(const std::vector<std::string>& operands, std::initializer_list<const char*> known) {
        // Callers return at once on true, before they delete or change anything. On the NT
        // interpreter the answer is false and the command deals with its switches itself.
        if (!isCommandCom()) return false;
        for (const auto& w : operands) {
            if (w.empty() || w[0] != '/') continue;
            bool listed = false;
            for (const char* k : known) listed = listed || equalsNoCaseAscii(w, k);
            if (listed) continue;
            std::string shown = w;
            for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            print("Invalid switch - " + shown);
            errorLevel = 1;
            return true;
        }
        return false;
    }

    // command.com's DELTREE: files and folders with everything in them, whatever their
    // attributes; /Y answers its question. Links are removed, never entered.
    static void deleteTree(const std::string& path) {
        const std::uint32_t attributes = getFileAttributes(path);
        if (attributes == kInvalidAttributes) return;
        // Contents go first, because a folder that still holds something cannot be removed. A link
        // to a folder fails this test and is handled below like a file.
        if ((attributes & kAttrDirectory) && !(attributes & kAttrReparsePoint)) {
            for (const auto& e : findFiles(path + "\\*")) {
                if (e.name != "." && e.name != "..") deleteTree(path + "\\" + e.name);
            }
            removeDirectory(path);
            return;
        }
        // Read-only is cleared first so that it cannot keep the file from being deleted; the other
        // attributes stay as they are.
        setFileAttributes(path, attributes & ~static_cast<std::uint32_t>(kAttrReadOnly));
        deleteFile(path);
    }

    void deltree(const std::vector<std::string>& operands) {
        bool yes = false;
        // /Y is only taken out of the operands; the trees are deleted with or without it.
        for (const auto& p : withoutSwitches(operands, "/y", yes)) deleteTree(p);
    }

    void del(const std::vector<std::string>& operands) {
        if (unknownSwitch(operands, {"/p"})) return;
        bool force = false;
        const std::vector<std::string> paths = withoutSwitches(operands, "/f", force);
        for (const auto& p : paths) {
            std::vector<std::string> targets;
            if (p.find_first_of("*?") != std::string::npos) {
                // findFiles gives bare names, so the folder part of the pattern is put back in
                // front: C:\T\*.tmp and a match a.tmp make C:\T\a.tmp.
                const auto cut = p.find_last_of("\\/");
                const std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
                for (const auto& e : findFiles(p)) {
                    if (!(e.attributes & kAttrDirectory)) targets.push_back(folder + e.name);
                }
            } else {
                targets.push_back(p);
            }
            // A pattern without matches and a plain name that does not exist end up here alike.
            // errorLevel is left as it was, here and when a deletion below fails.
            if (targets.empty() || getFileAttributes(targets[0]) == kInvalidAttributes) {
                print("Could Not Find " + fullWindowsPath(p));
                continue;
            }
            for (const auto& t : targets) {
                const std::uint32_t attributes = getFileAttributes(t);
                if (force && attributes != kInvalidAttributes && (attributes & kAttrReadOnly))
                    setFileAttributes(t, attributes & ~static_cast<std::uint32_t>(kAttrReadOnly));
                if (!deleteFile(t)) print(lastError() == kErrorAccessDenied ? "Access is denied."
                                                                            : "The process cannot access the file "
                                                                              "because it is being used by another "
                                                                              "process.");
            }
        }
    }

    // rd /s: the tree below the folder; links are removed, never entered.
    bool removeTree(const std::string& folder) {
        std::string base = folder;
        if (!base.empty() && base.back() != '\\') base += '\\';
        for (const auto& e : findFiles(base + "*")) {
            if (e.name == "." || e.name == "..") continue;
            const std::string child = base + e.name;
            const bool realFolder = (e.attributes & kAttrDirectory) && !(e.attributes & kAttrReparsePoint);
            if (realFolder) {
                // The first failure ends the whole removal, which keeps its lastError for the
                // message rmdir prints; what was deleted before stays deleted.
                if (!removeTree(child)) return false;
            } else if (!deleteFile(child)) {
                return false;
            }
        }
        return removeDirectory(folder);
    }

    void rmdir(const std::vector<std::string>& operands) {
        // No switch is listed, so command.com refuses even /S and the tree branch is reached only
        // on the NT interpreter.
        if (unknownSwitch(operands, {})) return;
        bool tree = false;
        const std::vector<std::string> paths = withoutSwitches(operands, "/s", tree);
        for (const auto& p : paths) {
            const bool ok = tree ? removeTree(p) : removeDirectory(p);
            errorLevel = ok ? 0 : 1;
            if (!ok) {
                const std::uint32_t code = lastError();
                print(code == kErrorDirNotEmpty                                   ? "The directory is not empty."
                      : code == kErrorFileNotFound || code == kErrorPathNotFound ? "The system cannot find the file specified."
                                                                                  : "Access is denied.");
            }
        }
    }

    void execute(const std::string& rawLine) {
        std::string line = trimLeft(rawLine);
        while (!line.empty() && line[0] == '@') line = trimLeft(line.substr(1));
        line = trim(line);
        if (line.empty() || line[0] == ':') return;  // a label or a "::" comment
        // Expansion happens once, before the command is split into words. perform calls itself for
        // the body of an "if" without expanding again, so a "%%" that became "%" stays as it is.
        perform(expand(line));
    }

    // One command of an expanded line.
    void perform(const std::string& line) {
        std::string rest = line;
        std::string command = lowerCaseAscii(nextWord(rest));
        if (command == "rem") return;
        if (command.rfind("echo", 0) == 0 && (command.size() == 4 || command[4] == '.')) {
            // In "echo.text" the word runs on past the dot, so the text is cut from the whole line
            // after the first "."; "echo." alone prints an empty line. Taking it from the line and
            // not from the word keeps its quotes and blanks.
            std::string text = command.size() > 4 ? line.substr(line.find('.') + 1) : trimLeft(rest);
            if (equalsNoCaseAscii(text, "off") || equalsNoCaseAscii(text, "on")) return;
            print(text);
            return;
        }
        if (command == "goto") {
            gotoLabel(nextWord(rest));
            return;
        }
        if (command == "if") {
            std::string word = nextWord(rest);
            bool negate = false;
            if (equalsNoCaseAscii(word, "not")) {
                negate = true;
                word = nextWord(rest);
            }
            bool condition;
            if (equalsNoCaseAscii(word, "exist")) {
                condition = getFileAttributes(nextWord(rest)) != kInvalidAttributes;
            } else if (equalsNoCaseAscii(word, "errorlevel")) {
                // True from the given number upward: with errorLevel 2, both "if errorlevel 1" and
                // "if errorlevel 2" hold. Text that is no number counts as 0.
                condition = errorLevel >= std::atoi(nextWord(rest).c_str());
            } else {
                print("The syntax of the command is incorrect.");
                errorLevel = 1;
                return;
            }
            // With "not" the two differ when the test failed, so the body runs then. The body is a
            // full command and may be another "if".
            if (condition != negate) perform(trim(rest));
            return;
        }
        if (command == "del" || command == "erase") {
            del(words(rest));
            return;
        }
        if (command == "rmdir" || command == "rd") {
            rmdir(words(rest));
            return;
        }
        // The interpreter has no delayed expansion: a "!" is always itself.
        if ((command == "setlocal" || command == "endlocal") && !isCommandCom()) return;
        if (command == "deltree" && isCommandCom()) {
            deltree(words(rest));
            return;
        }
        if (command == "cd" || command == "chdir") {
            std::vector<std::string> operands = words(rest);
            if (unknownSwitch(operands, {})) return;
            if (!operands.empty() && equalsNoCaseAscii(operands[0], "/d")) operands.erase(operands.begin());
            if (operands.empty()) {
                print(currentDirectory());
            } else {
                changeFolder(operands[0]);
            }
            return;
        }
        if (command.size() == 2 && command[1] == ':' && std::isalpha(static_cast<unsigned char>(command[0]))) {
            // Another drive: its root (the interpreter keeps no folder per drive).
            const std::string here = currentDirectory();
            // Compares the drive only: in C:\T, "c:" stays put, while "d:" goes to D:\.
            if (!(here.size() >= 2 && equalsNoCaseAscii(here.substr(0, 2), command))) changeFolder(command + "\\");
            return;
        }
        if (command == "exit") {
            std::vector<std::string> operands = words(rest);
            if (!operands.empty() && equalsNoCaseAscii(operands[0], "/b")) operands.erase(operands.begin());
            exitCode = operands.empty() ? errorLevel : std::atoi(operands[0].c_str());
            ended = true;
            return;
        }
        if (isCommandCom()) {
            print("Bad command or file name");
        } else {
            print("'" + command + "' is not recognized as an internal or external command,");
            print("operable program or batch file.");
        }
        errorLevel = kNotRecognized;
    }

    void changeFolder(const std::string& folder) {
        const bool ok = setCurrentDirectory(folder);
        errorLevel = ok ? 0 : 1;
        if (!ok) print("The system cannot find the path specified.");
    }

    // A batch's "cd" is its own: the interpreter is a process of its own on Windows, and the
    // caller's folder is back when it ends.
    int run() {
        const std::string callersFolder = currentDirectory();
        const int code = runLines();
        setCurrentDirectory(callersFolder);
        return code;
    }

    int runLines() {
        long executed = 0;
        while (!ended && next < lines.size()) {
            // Counted before the line runs: the 10001st is not executed, and a batch that waits in
            // a goto loop for a file ends with code 1.
            if (++executed > kMaxExecutedLines) {
                print("The batch file was stopped: it kept running in a loop.");
                return 1;
            }
            execute(lines[next++]);
            // The batch file deleted itself: the interpreter cannot read on.
            if (!path.empty() && getFileAttributes(path) == kInvalidAttributes) break;
        }
        // ended is set by exit and by goto; a batch that runs off its end or deletes itself
        // reports errorLevel.
        return ended ? exitCode : errorLevel;
    }
};

}  // namespace

int runBatchFile(const std::string& winPath, const std::vector<std::string>& args, std::string* output) {
    Batch batch;
    batch.path = winPath;
    batch.args = args;
    batch.output = output;
    std::string bytes;
    if (!readFile(winPath, bytes)) {
        batch.print("The batch file cannot be found.");
        return 1;
    }
    std::size_t start = 0;
    // The whole file is held in memory before the first line runs. A last line without a newline
    // still counts, and a final newline adds no empty line.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        batch.lines.push_back(line);
        start = end + 1;
    }
    return batch.run();
}

int runCommandInterpreter(const std::vector<std::string>& args, std::string* output) {
    std::size_t i = 0;
    while (i < args.size() && !equalsNoCaseAscii(args[i], "/c") && !equalsNoCaseAscii(args[i], "/k")) ++i;
    if (++i >= args.size()) return 0;  // no command: an interactive interpreter has nothing to do here
    if (isBatchName(args[i])) {
        return runBatchFile(args[i], std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()),
                            output);
    }
    // A single argument after /C is the command line itself, quotes and all (as the
    // program launcher passes it); several are joined again.
    std::string line = args.size() == i + 1 ? args[i] : std::string();
    for (std::size_t j = i; args.size() > i + 1 && j < args.size(); ++j) {
        if (!line.empty()) line += ' ';
        line += args[j].find_first_of(" \t") == std::string::npos ? args[j] : "\"" + args[j] + "\"";
    }
    // Each command of the line in turn: a batch file named on the command line runs, and
    // what follows it on the line runs after it.
    int code = 0;
    for (const Chained& command : chainedCommands(line)) {
        // A skipped command leaves code unchanged, so in "a && b || c" a failing a skips b and
        // still lets c run.
        if ((command.condition == '&' && code != 0) || (command.condition == '|' && code == 0)) continue;
        std::string first = command.text;
        first = nextWord(first);
        if (isBatchName(first)) {
            std::string rest = command.text;
            nextWord(rest);
            code = runBatchFile(first, words(rest), output);
            continue;
        }
        Batch single;
        single.output = output;
        single.lines.push_back(command.text);
        code = single.run();
    }
    return code;
}

bool isBatchProgram(const std::string& program) { return isBatchName(program); }

bool isCommandInterpreter(const std::string& program) {
    std::string name = program;
    const auto cut = name.find_last_of("\\/");
    // Without a separator the whole name is compared; C:\WINDOWS\COMMAND.COM is reduced to its
    // file name and matches in lower case.
    if (cut != std::string::npos) name = name.substr(cut + 1);
    name = lowerCaseAscii(name);
    return name == "command.com" || name == "command" || name == "cmd.exe" || name == "cmd";
}

}  // namespace plat
