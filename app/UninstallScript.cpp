/*
 * Carries out the script commands that belong to the uninstaller. RunScript finds a command by
 * name in one table, checks the argument count and calls the member behind it. The members turn
 * script text into values mostly through resolveString, then leave their results in the
 * application's variables or in its answers file model. StartUninstall hands over to the engine,
 * first checking and adopting an answers file if the script names a control that holds one. The
 * return value steers the host: 1 goes on, 0 drops the remaining lines, and -1 means the name is
 * not in the table.
 */
#include "app/UninstallScript.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/window.h>

#include "app/EngineBridge.h"
#include "app/UninstallApp.h"
#include "engine/Component.h"
#include "engine/CustomFactory.h"
#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/NlsFile.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "gui/GuiEvents.h"
#include "gui/MessageDialog.h"
#include "gui/WindowRegistry.h"
#include "script/ScriptBlock.h"
#include "script/ScriptControl.h"

namespace {

using Arguments = std::vector<CStdString>;

Arguments split(const CStdString& text, char delimiter) {
    Arguments parts;
    StringTokenizer(text, delimiter, 0).getAllTokens(parts);
    return parts;
}

CStdString join(const Arguments& parts, const char* delimiter) {
    CStdString joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += delimiter;
        joined += parts[i];
    }
    return joined;
}

// The text after the last dot (the whole text without one).
CStdString lastPart(const CStdString& text) {
    const std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : CStdString(text.substr(dot + 1));
}

// Lines of the answers file are "key=value" under "[section]": a key with "=" or a section
// name with "]" would be read back as something else.
bool writable(const CStdString& section, const CStdString& key) {
    if (section.find(']') == std::string::npos && key.find('=') == std::string::npos) return true;
    // Callers stop at a refusal, but whatever they wrote before it stays in the model.
    getDebugLog() << "ScriptControl::RunScript:WriteToScript: refused to write [" << section << "] " << key
                  << " into the answers file." << std::endl;
    return false;
}

// Null before the application object exists or while it has no window, so callers that post events
// must test it.
wxWindow* topWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

// Puts the same text in place of each conversion, whatever its letter, so a script value never has
// to match a type. Only the minus flag, width and precision count: "%-6.3s|" with "abcdef" gives
// "abc", padded to "abc   |", while "%03d" with "7" gives "  7", padded with spaces.
CStdString formatWithText(const CStdString& format, const CStdString& text) {
    CStdString out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        std::size_t j = i + 1;
        bool left = false;
        while (j < format.size() && std::strchr("-+ #0", format[j])) left |= format[j++] == '-';
        // The cap keeps a long run of digits from overflowing the number or asking for a huge
        // padded field.
        std::size_t width = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            width = std::min<std::size_t>(width * 10 + (format[j++] - '0'), 4096);
        // npos stands for no precision and lets substr take the whole text; a lone dot means 0 and
        // leaves the field empty.
        std::size_t precision = std::string::npos;
        if (j < format.size() && format[j] == '.') {
            precision = 0;
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                precision = std::min<std::size_t>(precision * 10 + (format[j++] - '0'), 4096);
        }
        while (j < format.size() && std::strchr("hlLqjzt", format[j])) ++j;
        if (j >= format.size() || !std::isalpha(static_cast<unsigned char>(format[j]))) {
            // Not a conversion: the text stays as written.
            out += format.substr(i, j - i);
            // The character at j is looked at afresh because it may start a conversion: in "50%
            // %s" the first percent sign and the space are copied, then "%s" is replaced.
            i = j;
            continue;
        }
        // Precision cuts before width pads, so a shortened text still fills its column.
        std::string field = text.substr(0, precision);
        if (field.size() < width) field.insert(left ? field.size() : 0, width - field.size(), ' ');
        out += field;
        i = j + 1;
    }
    return out;
}

// Gives a reference into the application's map, so the same call serves for reading a variable and
// for assigning it.
CStdString& UninstallScript::variable(const CStdString& name) { return (*app_.variableMap)[name]; }

// The block is handed addresses of the application's reboot flag, variables and removal outcome,
// not copies, so the application has to outlive it. No pointer to the block is kept here.
ScriptBlock* UninstallScript::createBlock(const CGFFileSection* section) {
    auto* block = new ScriptBlock(section, -1, &app_.engineRebootAlert, app_.variableMap.get(), nullptr);
    block->setRemovalOutcome(&app_.removalOutcome);
    return block;
}

// One row per command, as the host's own: the argument counts it accepts and the debug-log line
// written for any other count (the command then does nothing and the run goes on).
struct UninstallScript::Command {
    const char* name;
    // The members index their arguments without checking, so this minimum is their only guard:
    // FormatString reads a[3] and therefore needs 4.
    int minArguments;
    int maxArguments;        // -1: any number
    const char* wrongCount;  // null: a wrong count does nothing silently
    // 1: go on; 0: drop the remaining lines.
    int (*run)(UninstallScript& script, const Arguments& a);
};

namespace {

// A command after which the run always goes on.
template <auto command>
int goOn(UninstallScript& script, const Arguments& a) {
    (script.*command)(a);
    // The command's own early returns are not visible to the host; the script continues even if
    // nothing was done.
    return 1;
}

}  // namespace

// The table is static, so the returned span stays valid after the call. Names are matched from the
// top without regard to case.
std::span<const UninstallScript::Command> UninstallScript::commands() {
    // The newer language calls them by these names.
    static constexpr Command kCommands[] = {
        {"StartUninstall", 2, 6, "ScriptControl::RunScript:StartUninstall: Invalid parameters.",
         [](UninstallScript& script, const Arguments& a) { return script.startUninstall(a); }},
        {"ClearScript", 0, -1, nullptr, goOn<&UninstallScript::clearScript>},
        {"WriteToScript", 1, -1, "ScriptControl::RunScript:WriteToScript: Invalid parameters.",
         goOn<&UninstallScript::writeToScript>},
        {"WriteTreeToScript", 1, 2, nullptr, goOn<&UninstallScript::writeTreeToScript>},
        {"SetVariable", 2, 2, nullptr, goOn<&UninstallScript::setVariable>},
        {"FormatString", 4, 4, nullptr, goOn<&UninstallScript::formatString>},
        {"FormatStringEx", 2, -1, nullptr, goOn<&UninstallScript::formatStringEx>},
        {"ChangeLanguage", 1, 1, nullptr, goOn<&UninstallScript::changeLanguage>},
        {"TreeNodeCount", 3, 3, nullptr, goOn<&UninstallScript::treeNodeCount>},
        {"FormatTreeItems", 5, 5, nullptr, goOn<&UninstallScript::formatTreeItems>},
        {"PrinterBusy", 2, 2, "ScriptControl::RunScript:PrinterBusy: Invalid parameters.",
         goOn<&UninstallScript::printerBusy>},
        {"RunUnInstallAction", 3, -1, nullptr, goOn<&UninstallScript::runUnInstallAction>},
        {"PopulateUninstallTree", 0, 2, nullptr, goOn<&UninstallScript::populateUninstallTree>},
    };
    return kCommands;
}

// Taken from the table RunScript searches, so the names reported and the names that run cannot
// drift apart.
std::vector<CStdString> UninstallScript::commandNames() const {
    std::vector<CStdString> names;
    for (const Command& command : commands()) names.emplace_back(command.name);
    return names;
}

// The first character selects the source: # a control's value, @ an entry of the answers file, ! a
// variable; other text is taken as it is. The output is set even when the result is false, so
// callers that ignore the result work with the reference's own text.
bool UninstallScript::resolveString(const CStdString& input, CStdString& output) {
    const CStdString source = input;  // the output may be the input
    CStdString out = source;
    bool resolved = true;
    // The form is #name:count.suffix, where count is how many dotted parts to drop from the end of
    // the control's value. With the value "A.B.C", "#tree:1.Name" drops "C" and appends ".Name",
    // giving "A.B.Name".
    if (!out.empty() && out[0] == '#') {
        CStdString name = out.Mid(1);
        int count = 0;
        CStdString suffix;
        const std::size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            const std::size_t dot = name.find('.', colon + 1);
            const CStdString digits = name.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
            for (char d : digits) {
                if (!std::isdigit(static_cast<unsigned char>(d))) break;
                // The cap keeps the multiplication within int however many digits are given.
                count = std::min(count * 10 + (d - '0'), 1 << 20);
            }
            if (dot != std::string::npos) suffix = name.substr(dot);
            name = name.Left(static_cast<int>(colon));
        }
        const int id = WindowRegistry::GetIdByName(name);
        if (id >= 0 && WindowRegistry::GetWindowById(id)) {
            out = WindowRegistry::GetValue(id);
            // Stops once nothing is left, so a count larger than the number of parts leaves just
            // the suffix.
            for (int i = 0; i < count && !out.empty(); ++i) {
                const std::size_t dot = out.rfind('.');
                out = dot == std::string::npos ? CStdString() : out.Left(static_cast<int>(dot));
            }
            out += suffix;
        } else {
            out = source;
            resolved = false;
        }
    } else if (!out.empty() && out[0] == '@') {
        // Each part is resolved by itself and may be a reference: if the control tree holds "A.B",
        // "@#tree.Key" becomes "A.B.Key".
        Arguments parts = split(out.Mid(1), '.');
        for (auto& part : parts) resolveString(part, part);
        const CStdString joined = join(parts, ".");
        // Searched for after joining, since a resolved part can bring dots of its own. What
        // follows the last dot is the key; of the text before it only the last part names the
        // section, so "A.B.Key" reads Key from [B].
        const std::size_t dot = joined.rfind('.');
        if (dot == std::string::npos) {
            out = source;
            resolved = false;
        } else {
            CStdString section, name;
            if (resolveString(joined.Left(static_cast<int>(dot)), section) &&
                resolveString(joined.Mid(static_cast<int>(dot) + 1), name))
                out = app_.answersFile.GetValue(lastPart(section), name);
        }
    } else if (!out.empty() && out[0] == '!') {
        // The first part keeps its exclamation mark, so with several parts the recursion looks it
        // up as a single variable: "!a.b" gives the value of a followed by ".b".
        Arguments parts = split(out, '.');
        if (parts.size() == 1) {
            out = variable(parts[0].Mid(1));
        } else {
            for (auto& part : parts) resolveString(part, part);
            out = join(parts, ".");
        }
    }
    // Runs for every kind of source, so variables and text keys inside a control's value or an
    // answers entry are replaced too.
    output = resolveText(replaceVariables(out));
    ScriptControl::chargeResolvedText(output);
    return resolved;
}

int UninstallScript::RunScript(const CStdString& name, std::vector<CStdString>& a) {
    for (const Command& command : commands()) {
        if (!name.EqualsNoCase(command.name)) continue;
        const int given = static_cast<int>(a.size());
        // A wrong count still returns 1: the name was recognised, and -1 would tell the host
        // otherwise.
        if (given < command.minArguments || (command.maxArguments >= 0 && given > command.maxArguments)) {
            if (command.wrongCount) getDebugLog() << command.wrongCount << std::endl;
            return 1;
        }
        return command.run(*this, a);
    }
    return -1;
}

void UninstallScript::clearScript(const Arguments&) {
    // The sections go; the file name stays.
    const CStdString fileName = app_.answersFile.GetFileName();
    app_.answersFile.Clear();
    // showsWindows reads this name too; left empty, it would make a run with an answers file look
    // like one with windows.
    app_.answersFile.SetFileName(fileName);
}

// The variable's name is used as written; only the value is resolved.
void UninstallScript::setVariable(const Arguments& a) {
    CStdString value;
    resolveString(a[1], value);
    variable(a[0]) = value;
}

void UninstallScript::formatString(const Arguments& a) {
    CStdString text;
    resolveString(a[0], text);
    // An empty source text leaves the target variable with its earlier value.
    if (text.empty()) return;
    CStdString replacement;
    resolveString(a[2], replacement);
    // The searched text is taken literally, the replacement is resolved: "Delete N files" with "N"
    // and "3" stores "Delete 3 files".
    text.Replace(a[1].c_str(), replacement.c_str());
    variable(a[3]) = text;
}

void UninstallScript::changeLanguage(const Arguments& a) {
    wxWindow* top = topWindow();
    if (!top) return;
    CStdString language;
    resolveString(a[0], language);
    wxCommandEvent event(kEvtChangeLanguage);
    event.SetString(language.ToWxString());
    // Posting queues a copy of the event, so the language changes only after the running script
    // returns to the event loop.
    wxPostEvent(top, event);
}

void UninstallScript::printerBusy(const Arguments& a) {
    CStdString printer;
    resolveString(a[0], printer);
    // The queue test answers the opposite question, hence the swapped words.
    variable(a[1]) = PrinterComponent::IsQueueEmpty(printer) ? "false" : "true";
}

int UninstallScript::startUninstall(const Arguments& a) {
    const std::size_t n = a.size();
    const CStdString answersControl = n >= 4 ? a[3] : CStdString();
    // The word counts only in a call with exactly five arguments; a call with six names a second
    // bar and does not wait.
    const bool wait = n == 5 && a[4].EqualsNoCase("wait");
    const CStdString secondBar = n == 6 ? a[5] : CStdString();

    if (!answersControl.empty()) {
        const CStdString path = WindowRegistry::GetValue(WindowRegistry::GetIdByName(answersControl));
        if (!acceptAnswersFile(path)) {
            // Recorded before returning so the script's result check can tell a refused file from
            // a removal that ran. Returning 0 then skips the lines that would follow a started
            // run.
            app_.removalOutcome = RemovalOutcome::kRefused;
            if (wxWindow* control = WindowRegistry::GetWindowByName(answersControl)) control->SetFocus();
            return 0;
        }
    }
    // Nothing comes back from the run here, so 1 means only that it was handed over.
    app_.RunEngine(a[0], a[1], a[2], secondBar, wait, true);
    return 1;
}

// The application's answers file is replaced only after both checks pass; a refusal shows a
// message and leaves the earlier selection in place.
bool UninstallScript::acceptAnswersFile(const CStdString& path) {
    const PathObject file(path);
    if (path.empty() || !FileOp::FileExists(file)) {
        MessageDialog box(topWindow(), resolveText("%Script.ScriptInvalid%").ToWxString(),
                          resolveText("%Script.ScriptInvalidTitle%").ToWxString(), kStyleStopOk);
        box.ShowModal();
        return false;
    }
    PathObject enginePath = SystemPath(SystemPath::kProgramFolder);
    enginePath.setFileName("engine.dll");
    // The engine library itself judges the file, so what is accepted here matches what the later
    // run can read.
    InstallEngine engine(enginePath.getFullPath());
    if (!engine.ValidateScriptA(file.getFullPath())) {
        MessageDialog box(topWindow(), NlsFile::GetString("ScriptNoinstalloptions").ToWxString(),
                          NlsFile::GetString("SelectExistingScript").ToWxString(), kStyleStopOk);
        box.ShowModal();
        return false;
    }
    // Also marks the file as not generated, so the engine gets it as it stands on disk instead of
    // a newly written one.
    app_.useAnswersFile(file.getFullPath());
    return true;
}

// Walks a dotted target and links each section to its parent. "Printers.P1.Mode" with "true"
// writes P1=1 under [Printers] and Mode=1 under [P1].
void UninstallScript::writeToScript(const Arguments& a) {
    CStdString target;
    resolveString(a[0], target);
    const CStdString value = a.size() > 1 ? a[1] : CStdString();
    const Arguments parts = split(target, '.');
    // At least one section and a key are needed.
    if (parts.size() < 2) return;

    IniFile& answers = app_.answersFile;
    CStdString current;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        CStdString section;
        if (!resolveString(parts[i], section)) return;
        // A part may resolve to a whole dotted path, of which only the last piece names the
        // section.
        section = lastPart(section);
        if (!current.empty()) {
            if (!writable(current, section)) return;
            answers.GetOrAddSection(current)->AddValue(section, "1");
        }
        if (section.empty()) return;
        if (!writable(section, CStdString())) return;
        // An existing section is reused, so repeated commands add to it.
        if (!answers.GetSection(section)) answers.AddSection(new IniSection(section));
        current = section;
    }

    CStdString written;
    // The sections already exist by now; a value that cannot be resolved leaves them without this
    // key.
    if (!resolveString(value, written)) {
        getDebugLog() << "ScriptControl::RunScript:WriteToScript: Unable to resolve script string : " << value
                      << std::endl;
        return;
    }
    // Answers hold switches as 1 and 0, while commands such as PrinterBusy store words; case does
    // not matter.
    if (written.EqualsNoCase("true")) written = "1";
    else if (written.EqualsNoCase("false")) written = "0";
    CStdString key;
    if (!resolveString(parts.back(), key)) return;
    if (!writable(current, key)) return;
    answers.GetOrAddSection(current)->AddValue(key, resolveText(written));
}

// Cuts the format so that each piece holds one conversion and takes one value. "%s of %s" with "3"
// and "10" is cut at index 6: "%s of " gives "3 of ", then "%s" gives "10". The last argument
// names the variable, and the format itself is not resolved.
void UninstallScript::formatStringEx(const Arguments& a) {
    CStdString format = a[0];
    CStdString result;
    const std::size_t first = format.find('%');
    // Starts past the first percent sign, so the text before it stays in the first piece.
    std::size_t from = first == std::string::npos ? 0 : first + 1;
    for (std::size_t i = 1; i + 1 < a.size(); ++i) {
        const std::size_t next = format.find('%', std::min(from, format.size()));
        CStdString value;
        resolveString(a[i], value);
        result += formatWithText(format.substr(0, next), value);
        format = next == std::string::npos ? CStdString() : CStdString(format.substr(next));
        // The remaining format now begins with its percent sign, so the next search must skip it.
        from = 1;
    }
    variable(a.back()) = result;
}

void UninstallScript::runUnInstallAction(const Arguments& a) {
    Arguments parameters;
    for (std::size_t i = 2; i < a.size(); ++i) {
        CStdString text = a[i];
        // The last argument of this action is a list separated by bars. Its pieces are resolved
        // one by one, because a reference is recognised by its first character, and then joined
        // again.
        if (i + 1 == a.size() && a[1].EqualsNoCase("RunLibFunction")) {
            Arguments parts = split(text, '|');
            for (auto& part : parts) ScriptControl::resolveScriptString(part, part);
            text = join(parts, "|");
        } else {
            ScriptControl::resolveScriptString(text, text);
        }
        parameters.push_back(text);
    }
    // The action's success is reported only through this variable; the script has to test it.
    variable(a[0]) = performAction(a[1], parameters) ? "true" : "false";
}
