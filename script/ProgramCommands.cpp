/*
 * Carries out the script commands that start programs, print test pages, set the default printer,
 * open help and delete folders. Each handler resolves its arguments to plain text, acts, and
 * returns kContinue whatever the outcome, so a failure never ends the script from here. Starting a
 * program, opening a target or help file and printing the Windows test page first ask
 * ScriptControl::payForProgram and are skipped when it declines. Apart from the two run-program
 * commands, the handlers read their required arguments without checking the count, so the caller
 * must have done so.
 */
#include "script/ProgramCommands.h"

#include <wx/msgdlg.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/OwnFiles.h"
#include "foundation/BatchLine.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/Launcher.h"
#include "foundation/Resolver.h"
#include "gui/MessageDialog.h"
#include "gui/TestPagePrintout.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "script/ScriptControl.h"
#include "services/LimitedUserToken.h"
#include "services/PrinterFunctions.h"
#include "services/PrinterOp.h"

namespace {

using Arguments = std::vector<CStdString>;

constexpr std::uint16_t kShowDefault = 10;
constexpr std::uint16_t kShowNoActivate = 8;
constexpr long long kShellStartFailed = -1;

const char* const kRunProgramLine = "ScriptControl::RunScript:RunProgram-RunProgramAsUser: ";

CStdString resolved(const CStdString& argument) {
    CStdString text;
    ScriptControl::resolveScriptString(argument, text);
    return text;
}

// "shell": the program file itself through the shell; "open with" when no program is
// associated with its type. 0 when the shell took it, else -1.
long long startThroughShell(const CStdString& program, const CStdString& commandLine) {
    const std::uint32_t answer = plat::shellExecute("open", program, "", "");
    getDebugLog() << "ScriptControl::RunScript:RunProgramShell: Real Error code '" << answer << "' was returned by "
                  << commandLine << std::endl;
    if (answer == plat::kShellNoAssociation) {
        std::string shortPath;
        // Without a short form the full path is used as it is.
        if (!plat::getShortPathName(program, shortPath)) shortPath = program;
        plat::shellExecute("openas", shortPath, "", "");
    }
    // Judged by the first call alone; what "openas" answers does not change the result. An answer
    // of 2 gives -1, and 42 gives 0.
    return answer < 32 ? kShellStartFailed : 0;
}

// The arguments are the program, the mode, the parameters and two texts for an error box. The
// checks run from the path to the parameters, and each one that fails ends the command before
// anything is started.
CommandResult runProgramCommand(Arguments& a, bool asUser) {
    if (a.size() < 1 || a.size() > 5) return CommandResult::kContinue;
    // Held until the function returns, so the raw pointer passed on below stays valid throughout
    // the start.
    std::unique_ptr<AccessToken> token = asUser ? getLimitedUserToken() : nullptr;
    const CStdString program = resolved(a[0]);
    // A quote would end the quoted path early and hand the rest to the program as arguments.
    if (program.find('"') != std::string::npos) {
        getDebugLog() << kRunProgramLine << "Refusing a program path holding a double quote '" << program << "'"
                      << std::endl;
        return CommandResult::kContinue;
    }
    const std::string full = plat::fullWindowsPath(program);
    // An empty full path counts as not found without asking the file system; a folder is refused
    // like a missing file.
    const std::uint32_t attributes = full.empty() ? plat::kInvalidAttributes : plat::getFileAttributes(full);
    if (attributes == plat::kInvalidAttributes || (attributes & plat::kAttrDirectory)) {
        getDebugLog() << kRunProgramLine << "Invalid Command Path '" << (full.empty() ? std::string(program) : full)
                      << "'" << std::endl;
        return CommandResult::kContinue;
    }
    // The quotes keep a path with spaces together: C:\My Tools\a.exe with the parameters /s
    // becomes "C:\My Tools\a.exe" /s.
    CStdString commandLine = "\"" + full + "\"";
    if (a.size() == 3) {
        const CStdString parameters = resolved(a[2]);
        // Batch files run through the command interpreter, which would run what follows an
        // "&" (or a redirection) as commands of their own.
        if (batchParametersRunCommands(full, parameters)) {
            getDebugLog() << kRunProgramLine << "Refusing parameters '" << parameters << "' for the batch program '"
                          << full << "'" << std::endl;
            return CommandResult::kContinue;
        }
        commandLine += " " + parameters;
    }

    // Taken as written, not resolved like the other arguments; a missing mode is the same as an
    // empty one.
    const CStdString mode = a.size() >= 2 ? a[1] : CStdString();
    // Asked only after the checks, so a refused path or refused parameters never get this far.
    // When it declines, no error box appears.
    if (!ScriptControl::payForProgram()) return CommandResult::kContinue;
    long long code = 0;
    if (mode.empty()) {
        code = runProgram(commandLine, true, token.get(), kShowDefault, kDetachedNewGroup);
    } else if (mode.EqualsNoCase("wait")) {
        // Filled by the call but not looked at; code alone decides whether a failure is reported.
        std::uint32_t exitCode = 0;
        code = runProgramAndWait(commandLine, true, exitCode, true, token.get(), kShowNoActivate, kDetachedNewGroup,
                                 true);
    } else if (mode.EqualsNoCase("shell")) {
        code = startThroughShell(full, commandLine);
    } else {
        code = runProgram(commandLine, true, nullptr, kShowDefault, kDetachedNewGroup);
    }
    // Every mode reports success as 0, which is why startThroughShell converts the shell's answer
    // instead of returning it.
    if (code == 0) return CommandResult::kContinue;
    getDebugLog() << kRunProgramLine << "Error code '" << code << "' was returned when running the program "
                  << commandLine << std::endl;
    // The box needs both of its texts, the fourth and fifth arguments; with fewer, the log line is
    // the only sign of the failure. It is modal, so the script goes on only after the user closes
    // it.
    if (a.size() == 5) {
        MessageDialog box(nullptr, resolveText(a[3]).ToWxString(), resolveText(a[4]).ToWxString(), wxICON_HAND);
        box.ShowModal();
    }
    return CommandResult::kContinue;
}

}  // namespace

CommandResult runSetDefaultPrinter(wxWindow*, Arguments& a) {
    setWindowsDefaultPrinter(resolved(a[0]));
    return CommandResult::kContinue;
}

// One argument prints the Windows test page, a second one names the image to print instead, and
// more than two print nothing.
CommandResult runPrintTestPage(wxWindow*, Arguments& a) {
    const CStdString printer = resolved(a[0]);
    if (a.size() == 1) {
        if (ScriptControl::payForProgram()) PrinterOp::PrintWindowsTestPage(printer);
        return CommandResult::kContinue;
    }
    if (a.size() != 2) return CommandResult::kContinue;
    installTestPagePrinter();
    // Only a printer error is logged; other outcomes pass without a word.
    if (printImageTestPage(printer, resolved(a[1])) == PrintOutcome::kPrinterError)
        getDebugLog() << "ScriptControl::RunScript:PrintImageTestPage: Printer not setup properly" << std::endl;
    return CommandResult::kContinue;
}

CommandResult runOpenHelpFile(wxWindow*, Arguments& a) {
    const CStdString file = resolved(a[0]);
    // Text that does not start with a number gives 0, and "11x" gives 11, so bad input is passed
    // on as a number and not rejected.
    const auto command = static_cast<std::uint32_t>(std::strtoul(a[1].c_str(), nullptr, 10));
    const auto data = static_cast<std::uintptr_t>(std::strtoul(a[2].c_str(), nullptr, 10));
    if (ScriptControl::payForProgram()) showWinHelp(nullptr, file, command, data);
    return CommandResult::kContinue;
}

CommandResult runRunShell(wxWindow*, Arguments& a) {
    const CStdString target = resolved(a[0]);
    // The empty test comes first, so payForProgram is not asked for a target that cannot be
    // opened.
    if (!target.empty() && ScriptControl::payForProgram()) plat::shellExecute("open", target, "", "");
    return CommandResult::kContinue;
}

CommandResult runDeleteDir(wxWindow*, Arguments& a) {
    const CStdString folder = resolved(a[0]);
    // Used only for the log; the check and the wipe both get the resolved folder as it stands.
    const std::string full = normalFolderPath(folder);
    // A root is refused where every wipe refuses it.
    const KeptFolders::Reason reason = KeptFolders().reasonFor(folder);
    // There is no return here, unlike in the next case: the folder still goes to wipe, which
    // limits what is removed.
    if (reason == KeptFolders::kNeeded)
        getDebugLog() << "ScriptControl::RunScript:DeleteDir: Refusing to delete " << full
                      << " (a folder Windows or the users' profiles need)" << std::endl;
    if (reason == KeptFolders::kControlCharacter) {
        // The path goes through printablePath because its control characters would otherwise end
        // up in the log.
        getDebugLog() << "ScriptControl::RunScript:DeleteDir: Refusing to delete " << printablePath(folder) << " ("
                      << KeptFolders::explain(reason) << ")" << std::endl;
        return CommandResult::kContinue;
    }
    // In a kept folder only the product's own files go; another product's folder stays whole.
    OwnFiles().wipe(folder, "ScriptControl::RunScript:DeleteDir");
    return CommandResult::kContinue;
}

// Shares all its steps with the command below; the flag only decides whether a limited user token
// is fetched.
CommandResult runRunProgram(wxWindow*, Arguments& a) { return runProgramCommand(a, false); }

CommandResult runRunProgramAsUser(wxWindow*, Arguments& a) { return runProgramCommand(a, true); }
