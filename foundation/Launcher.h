#pragma once
// Starts a program or a batch file from a Windows command line, optionally in the
// program's own folder, optionally as a limited user, and optionally waits for it while the
// calling thread's windows stay alive. Batch files run through the machine's command
// interpreter, never a host shell.

#include <cstdint>

#include "foundation/CStdStr.h"

// A user to start a program as. Besides the current user the machine knows one: the
// limited (normal) user. Whoever asks for a token owns it and deletes it.
struct AccessToken {
    bool limitedUser = true;
};

// Creation flags callers pass as they are; DETACHED_PROCESS | NORMAL_PRIORITY_CLASS |
// CREATE_NEW_PROCESS_GROUP is what the program's own starts use.
constexpr std::uint32_t kDetachedProcess = 0x00000008;
constexpr std::uint32_t kNormalPriorityClass = 0x00000020;
constexpr std::uint32_t kCreateNewProcessGroup = 0x00000200;
constexpr std::uint32_t kDetachedNewGroup = kDetachedProcess | kNormalPriorityClass | kCreateNewProcessGroup;

// How a program is started; by default it is started and not waited for.
struct LaunchOptions {
    bool wait = false;          // a batch file is always waited for
    // While waiting, every 1-second time-out hands the thread's pending window events to the
    // message pump (only paint events with paintOnly) and then calls Launcher::onWait().
    bool pumpMessages = false;
    bool paintOnly = false;
    bool changeFolder = false;  // start it in the program's own folder
    const AccessToken* token = nullptr;
    std::uint16_t showCommand = 0;
    std::uint32_t creationFlags = 0;
};

class Launcher {
public:
    Launcher() = default;
    virtual ~Launcher() = default;

    // Starts the command line. startError: 0, or the Windows error that kept it from
    // starting (87 empty command line, 2 no program). exitCode: the program's exit code when
    // waited for, else 0.
    virtual void LaunchProgram(const char* commandLine, const LaunchOptions& options, std::uint32_t& startError,
                               std::uint32_t& exitCode);

    virtual void onWait() {}
};

// Starts without waiting; returns the start error.
std::uint32_t runProgram(const CStdString& commandLine, bool changeFolder, const AccessToken* token,
                         std::uint16_t showCommand, std::uint32_t creationFlags);
// Starts and waits; returns the start error, the exit code through `exitCode`.
std::uint32_t runProgramAndWait(const CStdString& commandLine, bool pumpMessages, std::uint32_t& exitCode,
                                bool changeFolder, const AccessToken* token, std::uint16_t showCommand,
                                std::uint32_t creationFlags, bool paintOnly);

// Opens a help file (the machine's journal records it). Names of 260 characters or more
// do not fit the system's buffer and are refused with a log line.
void showWinHelp(void* window, const CStdString& helpFile, std::uint32_t command, std::uintptr_t data);

// The GUI side handles the calling thread's pending window events during long waits; the
// foundation knows no windows. Without a pump the waits just block.
using MessagePump = void (*)(bool paintOnly);
void setLauncherMessagePump(MessagePump pump);
