#pragma once
// Helpers shared by the text-file and INI tests: the debug log caught in a file of the test
// machine, and a file-size limit that makes larger writes fail as on a full disk.

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "foundation/tests/FileOpTestSupport.h"

// The debug log caught in a file of the test machine.
using LogCapture = MachineLog;

// The bytes of a UTF-16 file (with its byte-order mark) of an ASCII or Latin-1 text.
inline std::string utf16File(const std::string& text) {
    std::string bytes("\xFF\xFE");
    for (unsigned char c : text) {
        bytes.push_back(static_cast<char>(c));
        bytes.push_back('\0');
    }
    return bytes;
}

// While alive, no file of this process can grow beyond `bytes`: writes past it fail (EFBIG)
// instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
