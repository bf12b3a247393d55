#pragma once
// Helpers of the service and spooler tests: the debug-log lines written while a helper lives.

#include <string>
#include <vector>

#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"

class LogLines {
public:
    explicit LogLines(const plat::TestMachine& tm) : tm_(tm) { getDebugLog().setFileName(kPath); }
    ~LogLines() { getDebugLog().setFileName(""); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lines written so far (without line ends); each call returns only the new ones.
    std::vector<std::string> take() {
        std::string text;
        try {
            text = tm_.readFile(kPath);
        } catch (...) {
            return {};
        }
        std::vector<std::string> lines;
        for (std::size_t at = seen_; at < text.size();) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) break;
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
            seen_ = at;
        }
        return lines;
    }

private:
    static constexpr const char* kPath = "C:\\debug.log";
    const plat::TestMachine& tm_;
    std::size_t seen_ = 0;
};
