#pragma once
// The shell's part of the machine: link files (a small format of our own: an INI-like text
// with the target, arguments, working folder, icon and description), folder-change
// notifications and the shell's file deletion.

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

// Writes a link file at a Windows path (its folder must exist). False with the last error.
bool saveShellLink(const std::string& linkPath, const ShellLink& link);
bool loadShellLink(const std::string& linkPath, ShellLink& link);

// "The contents of this folder changed", as the shell is told; recorded in the journal.
void notifyFolderChanged(const std::string& folder);

// Deletes a file, or a folder with everything in it, permanently and without asking.
// Symbolic links are removed, never followed. Returns 0, or a Windows error number.
std::uint32_t shellDelete(const std::string& path);

// Opens a document, a program or an address with the shell's verb ("open", "openas"). Nothing
// is started: journal entry "shell-execute" with verb, file, parameters and folder separated
// by tabs. False without a machine.
bool shellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                  const std::string& folder);

}  // namespace plat
