#pragma once
// The debug log of a file-operation test, caught in a file on the test machine's drive.

#include <string>

#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"

class MachineLog {
public:
    explicit MachineLog(const plat::TestMachine& tm) : tm_(tm) { getDebugLog().setFileName(kPath); }
    ~MachineLog() { getDebugLog().setFileName(""); }
    MachineLog(const MachineLog&) = delete;
    MachineLog& operator=(const MachineLog&) = delete;

    // Everything logged so far, with the log's CR LF line ends.
    std::string text() const { return tm_.readFile(kPath); }
    bool has(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    static constexpr const char* kPath = "C:\\debug.log";
    const plat::TestMachine& tm_;
};
