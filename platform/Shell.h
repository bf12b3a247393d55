#pragma once
// The shell's part of the machine: link files (a small format of our own: an INI-like text
// with the target, arguments, working folder, icon and description), folder-change
// notifications, the shell's file deletion and verbs, and the help viewer.

#include <cstdint>
#include <string>

namespace plat {

struct ShellLink {
    std::string target;
    std::string arguments;
    std::string workingDirectory;
    std::string iconPath;
    int iconIndex = 0;
    std::string description;
};

// The shell's link object takes each property on its own: the path, the arguments, the
// working folder, the description, and the icon with its number. The machine setting
// "shell_link_refuses" names properties it refuses ("path", "arguments", "workingdirectory",
// "description", "icon"), as a shell whose link object fails on them; a refused property is
// left as it was, with the last error 87.
enum class LinkProperty { Path, Arguments, WorkingDirectory, Description, Icon };
bool setShellLinkProperty(ShellLink& link, LinkProperty property, const std::string& value, int iconIndex = 0);

// Writes a link file at a Windows path (its folder must exist). False with the last error.
bool saveShellLink(const std::string& linkPath, const ShellLink& link);
bool loadShellLink(const std::string& linkPath, ShellLink& link);

// WinHelp: opens a help file at a command and its data. Nothing is shown: the request is the
// journal entry "winhelp" with file, command and data separated by "|". False without a machine.
bool winHelp(const std::string& helpFile, std::uint32_t command, std::uintptr_t data);

// "The contents of this folder changed", as the shell is told; recorded in the journal.
void notifyFolderChanged(const std::string& folder);

// Deletes a file, or a folder with everything in it, permanently and without asking.
// Symbolic links are removed, never followed. Returns 0, or a Windows error number.
std::uint32_t shellDelete(const std::string& path);

// ShellExecute's answers besides success (any value above 32).
enum : std::uint32_t {
    kShellOutOfResources = 0,   // no machine to ask
    kShellFileNotFound = 2,
    kShellNoAssociation = 31,   // also: a verb the shell does not know
    kShellStarted = 42,
};

// Opens a document, a program, a folder or an address with the shell's verb. "open" takes an
// address (scheme:...), a folder, a program (.exe .com .bat .cmd .pif) or a file whose
// extension has a type under HKEY_CLASSES_ROOT (".ext" with a non-empty default value);
// "openas" (the "open with" choice) takes any file that exists. Nothing is started: a taken
// request is the journal entry "shell-execute" with verb, file, parameters and folder
// separated by tabs. Returns kShellStarted, or the shell's error (a missing file 2, no
// association 31, no machine 0).
std::uint32_t shellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                           const std::string& folder);

}  // namespace plat
