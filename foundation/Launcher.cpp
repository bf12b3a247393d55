#include "foundation/Launcher.h"

#include <atomic>
#include <string>
#include <vector>

#include "foundation/BatchLine.h"
#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Shell.h"

namespace {

constexpr std::uint32_t kWaitSlice = 1000;
constexpr std::uint32_t kInfiniteWait = 0xFFFFFFFFu;
// What the C runtime's system() gives when the interpreter cannot run at all.
constexpr std::uint32_t kInterpreterFailed = 0xFFFFFFFFu;
constexpr std::size_t kMaxPathChars = 260;

std::atomic<MessagePump>& messagePump() {
    static std::atomic<MessagePump> pump{nullptr};
    return pump;
}

bool isBatchFile(const CStdString& program) {
    return program.size() >= 4 && program.Right(4).CompareNoCase(".BAT") == 0;
}

// The command interpreter of the system: Command.com in the Windows folder on the 9x family,
// cmd.exe in the system folder elsewhere.
CStdString interpreterPath() {
    const bool is9x = OSInfo().Is9x();
    SystemPath path(is9x ? SystemPath::kWindows : SystemPath::kSystem);
    path.setFileName(is9x ? "Command.com" : "cmd.exe");
    return path.getFullPath();
}

// Runs a batch file through the interpreter and waits for it, as system() would. The command
// line goes over as one argument after "/C", so quoted paths inside it survive intact.
std::uint32_t runBatch(const CStdString& commandLine, const AccessToken* token) {
    const std::string command =
        plat::joinCommandLine({interpreterPath(), "/C", commandLine});
    plat::ProcessOptions options;
    // A caller that asked for a limited user gets one for its batch file too.
    options.limitedUser = token && token->limitedUser;
    plat::Process process;
    if (!plat::createProcess(command, options, process)) return kInterpreterFailed;
    std::uint32_t exitCode = 0;
    if (!plat::waitProcess(process, kInfiniteWait, exitCode)) return kInterpreterFailed;
    return exitCode;
}

// The folder part of a program path: the text before its last backslash; a bare drive
// ("C:") means that drive's root.
CStdString programFolder(const CStdString& program) {
    const std::size_t slash = program.rfind('\\');
    if (slash == std::string::npos) return CStdString();
    CStdString folder = program.Left(static_cast<int>(slash));
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}

}  // namespace

void setLauncherMessagePump(MessagePump pump) { messagePump().store(pump); }

void Launcher::LaunchProgram(const char* commandLine, const LaunchOptions& launch, std::uint32_t& startError,
                             std::uint32_t& exitCode) {
    // The machine has no windows to show or priorities to set: the show command and the
    // flags other than "detached" have no effect here.
    startError = 0;
    exitCode = 0;
    if (!commandLine || !*commandLine) {
        startError = plat::kErrorInvalidParameter;
        return;
    }
    const CStdString line(commandLine);
    // Whoever asks, a batch program's parameters never reach the interpreter as commands.
    if (batchCommandLineRunsCommands(line)) {
        getDebugLog() << "Launch:LaunchProgram: refusing parameters the command interpreter would run as commands: "
                      << line << std::endl;
        startError = plat::kErrorInvalidParameter;
        return;
    }
    StringTokenizer tokenizer(line, ' ', StringTokenizer::kQuotes);
    CStdString program;
    if (!tokenizer.nextToken(program)) {
        startError = plat::kErrorFileNotFound;
        return;
    }

    std::string previousFolder;
    if (launch.changeFolder) {
        previousFolder = plat::currentDirectory();
        const CStdString folder = programFolder(program);
        if (!folder.empty() && !plat::setCurrentDirectory(folder)) {
            getDebugLog() << "Launch:LaunchProgram: could not change dirs to " << folder << std::endl;
            getDebugLog() << "\tError code " << plat::lastError() << std::endl;
        }
    }

    if (isBatchFile(program)) {
        exitCode = runBatch(line, launch.token);
    } else {
        plat::ProcessOptions options;
        options.limitedUser = launch.token && launch.token->limitedUser;
        // A program not waited for runs on by itself, as every Windows process does once its
        // handles are closed.
        options.detached = !launch.wait;
        plat::Process process;
        if (!plat::createProcess(line, options, process)) {
            startError = plat::lastError();
        } else if (launch.wait) {
            std::uint32_t code = 0;
            if (launch.pumpMessages) {
                while (!plat::waitProcess(process, kWaitSlice, code)) {
                    if (plat::lastError() != plat::kErrorWaitTimeout) break;
                    if (MessagePump pump = messagePump().load()) pump(launch.paintOnly);
                    onWait();
                }
            } else {
                plat::waitProcess(process, kInfiniteWait, code);
            }
            exitCode = code;
        }
    }

    if (launch.changeFolder && !previousFolder.empty()) plat::setCurrentDirectory(previousFolder);
}

std::uint32_t runProgram(const CStdString& commandLine, bool changeFolder, const AccessToken* token,
                         std::uint16_t showCommand, std::uint32_t creationFlags) {
    Launcher launcher;
    std::uint32_t startError = 0;
    std::uint32_t exitCode = 0;
    launcher.LaunchProgram(commandLine.c_str(),
                           {.changeFolder = changeFolder, .token = token, .showCommand = showCommand,
                            .creationFlags = creationFlags},
                           startError, exitCode);
    return startError;
}

std::uint32_t runProgramAndWait(const CStdString& commandLine, bool pumpMessages, std::uint32_t& exitCode,
                                bool changeFolder, const AccessToken* token, std::uint16_t showCommand,
                                std::uint32_t creationFlags, bool paintOnly) {
    Launcher launcher;
    std::uint32_t startError = 0;
    launcher.LaunchProgram(commandLine.c_str(),
                           {.wait = true, .pumpMessages = pumpMessages, .paintOnly = paintOnly,
                            .changeFolder = changeFolder, .token = token, .showCommand = showCommand,
                            .creationFlags = creationFlags},
                           startError, exitCode);
    return startError;
}

void showWinHelp(void* window, const CStdString& helpFile, std::uint32_t command, std::uintptr_t data) {
    (void)window;
    if (helpFile.size() >= kMaxPathChars) {
        getDebugLog() << "showWinHelp: help file name too long: " << helpFile << std::endl;
        return;
    }
    plat::winHelp(helpFile.c_str(), command, data);
}
