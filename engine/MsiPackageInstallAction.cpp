/*
 * Runs up to two programs one after the other and waits for each: an optional installer, then
 * msiexec on the package. The constructor works out from its two fields whether the first step
 * applies. Perform puts each path through the quoting helper before building a command line, and a
 * failure at either step ends the action, so the package is not tried after a failed installer. A
 * restart is signalled only once the package is installed.
 */
#include "engine/MsiPackageInstallAction.h"

#include "foundation/DebugLog.h"
#include "foundation/Launcher.h"
#include "foundation/PathObject.h"
#include "foundation/RebootReplace.h"
#include "foundation/Registry.h"
#include "platform/Errors.h"

namespace {

constexpr std::uint32_t kRestartRequired = 3010;
constexpr std::uint16_t kShowNoActivate = 8;

// A path in a command line: in double quotes when it holds a blank. False for a path that
// holds a double quote, which would change where the path ends.
bool quoted(const CStdString& path, CStdString& out) {
    if (path.find('"') != std::string::npos) {
        getDebugLog() << "MsiPackageInstallAction::Perform: refused a path holding a double quote: " << path
                      << std::endl;
        return false;
    }
    out = path.find_first_of(" \t") == std::string::npos ? path : CStdString("\"" + path + "\"");
    return true;
}

// Runs and waits; false when it did not start or ended with a code that is no success.
bool runInstaller(const CStdString& commandLine, std::uint32_t& exitCode) {
    exitCode = 0;
    const std::uint32_t startError =
        runProgramAndWait(commandLine, true, exitCode, true, nullptr, kShowNoActivate, kDetachedNewGroup, false);
    // The start error has to be tested as well: exitCode was set to 0 above, so a program that
    // never started could otherwise pass for a success.
    return startError == 0 && (exitCode == 0 || exitCode == kRestartRequired);
}

}  // namespace

MsiPackageInstallAction::MsiPackageInstallAction(std::vector<CStdString> parameters) {
    weight_ = 1;
    // Pads missing fields with empty strings, so a lone "a.msi" leaves the second field empty and
    // is taken as the package, not as the installer.
    parameters.resize(2);
    packageOnly_ = parameters[1].empty();
    if (packageOnly_) {
        package_ = parameters[0];
    } else {
        installer_ = parameters[0];
        package_ = parameters[1];
    }
}

bool MsiPackageInstallAction::Perform() {
    bool restart = false;
    std::uint32_t exitCode = 0;
    if (!packageOnly_) {
        CStdString installer;
        if (!quoted(installer_, installer) || !runInstaller(installer + " /c:\"msiinst /delayrebootq\"", exitCode)) {
            getDebugLog() << "Failed to install Windows Installer (error code " << plat::lastError() << ")" << std::endl;
            return false;
        }
        // Kept apart because the msiexec run below overwrites exitCode; without it the installer's
        // 3010 would be lost when the package then ends with 0.
        restart = exitCode == kRestartRequired;
    }
    const CStdString msiexec =
        Registry().ReadString("HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Installer", "InstallerLocation") +
        "\\msiexec";
    CStdString program, package;
    if (!quoted(msiexec, program) || !quoted(package_, package) ||
        !runInstaller(program + " /i " + package + " /q", exitCode)) {
        getDebugLog() << "Failed to install " << PathObject(package_).getFileName() << " (error code "
                      << plat::lastError() << ")" << std::endl;
        return false;
    }
    if (restart || exitCode == kRestartRequired) {
        getDebugLog() << "! Reboot Required: Due to MSI installation. Inside MsiPackageInstallAction::Perform."
                      << std::endl;
        setRebootRequired(true);
    }
    return true;
}
