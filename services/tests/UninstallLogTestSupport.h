#pragma once
// Helpers of the uninstall-log tests: the model as text, files of the system folder and the
// debug log caught in a file of the test machine.

#include <filesystem>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/IniFile.h"
#include "foundation/SystemPath.h"
#include "platform/TestMachine.h"

// The model as text, sections in file order: "[s] a=1 b=2\n"; of an IniFile or an UninstallLog.
template <typename Model>
std::string dumpIni(const Model& ini) {
    std::string out;
    for (std::size_t i = 0; i < ini.GetSectionCount(); ++i) {
        // The walk's cursor is not part of the section's content.
        auto* section = const_cast<IniSection*>(ini.GetSectionAt(i));
        out += "[" + section->GetName() + "]";
        CStdString name, value;
        for (bool more = section->First(); more && section->GetCurrentValue(name, value); section->Next()) {
            out += " " + name + "=" + value;
        }
        out += "\n";
    }
    return out;
}

// The Windows path of a file in the system folder.
inline std::string systemFilePath(const char* name) {
    SystemPath path(SystemPath::kSystem);
    path.setFileName(name);
    return path.getFullPath();
}

class DebugLogCatcher {
public:
    explicit DebugLogCatcher(const plat::TestMachine& tm) : tm_(tm) { getDebugLog().setFileName(kPath); }
    ~DebugLogCatcher() { getDebugLog().setFileName(""); }
    DebugLogCatcher(const DebugLogCatcher&) = delete;
    DebugLogCatcher& operator=(const DebugLogCatcher&) = delete;

    bool has(const std::string& line) const {
        if (!std::filesystem::exists(tm_.host(kPath))) return false;
        return tm_.readFile(kPath).find(line + "\r\n") != std::string::npos;
    }

private:
    static constexpr const char* kPath = "C:\\debug.log";
    const plat::TestMachine& tm_;
};
