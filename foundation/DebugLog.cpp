#include "foundation/DebugLog.h"

#include "platform/Files.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/Errors.h"

namespace {

std::tm machineLocalTime() { return plat::localTime(); }

std::atomic<LocalTimeSource> g_timeSource{&machineLocalTime};

const char* const kDateFormat = "%A, %B %d, %Y %X";

// The one log file all threads append to.
struct LogFile {
    std::mutex lock;
    std::string name;  // empty while none is set
};

LogFile& logFile() {
    // Never destroyed: threads and static destructors may still log while the process ends.
    static LogFile* file = new LogFile;
    return *file;
}

// Opened and closed for every line, so the file is complete at every moment and another
// writer (the engine library) can append between our lines.
void appendToLogFile(const std::string& bytes) {
    LogFile& file = logFile();
    std::lock_guard<std::mutex> guard(file.lock);
    if (file.name.empty()) return;
    if (std::FILE* f = plat::openFile(file.name, "ab")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Plain pointers stay usable until the thread's very end, also inside other thread-local
// and static destructors; the owner below frees the stream when the thread ends.
thread_local DebugLog* t_log = nullptr;
thread_local bool t_logReleased = false;

struct ThreadLogOwner {
    ~ThreadLogOwner() {
        delete t_log;  // writes the thread's unfinished line
        t_log = nullptr;
        t_logReleased = true;
    }
};

}  // namespace

void setLocalTimeSource(LocalTimeSource source) { g_timeSource = source ? source : &machineLocalTime; }

CStdString formatCurrentTime(const char* format) {
    std::tm now = g_timeSource.load()();
    char buffer[256];
    std::size_t n = std::strftime(buffer, sizeof buffer, format ? format : "", &now);
    return CStdString(buffer, n);
}

CStdString getSystemErrorMessage(std::uint32_t errorCode) {
    CStdString text(plat::errorMessage(errorCode));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

DebugBufLog::~DebugBufLog() { flushLine(); }

DebugBufLog::int_type DebugBufLog::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    const char ch = traits_type::to_char_type(c);
    pending_.push_back(ch);
    if (ch == '\n') flushLine();
    return c;
}

std::streamsize DebugBufLog::xsputn(const char_type* text, std::streamsize count) {
    // Whole runs up to each line end at once, not a call per character.
    std::streamsize done = 0;
    while (done < count) {
        const void* end = std::memchr(text + done, '\n', static_cast<std::size_t>(count - done));
        const std::streamsize run =
            end ? static_cast<const char_type*>(end) - (text + done) + 1 : count - done;
        pending_.append(text + done, static_cast<std::size_t>(run));
        done += run;
        if (end) flushLine();
    }
    return count;
}

int DebugBufLog::sync() {
    flushLine();
    return 0;
}

void DebugBufLog::flushLine() {
    if (pending_.empty()) return;
    std::string bytes;
    bytes.reserve(pending_.size() + 8);
    for (char ch : pending_) {
        if (ch == '\n') bytes.push_back('\r');  // the file has CR LF line ends
        bytes.push_back(ch);
    }
    pending_.clear();  // lines written while no file name is set are dropped, not kept
    ++lines_;
    bytes_ += bytes.size();
    appendToLogFile(bytes);
}

DebugLog::DebugLog() : std::ostream(nullptr) { rdbuf(&buffer_); }

DebugLog::~DebugLog() { flush(); }

void DebugLog::setFileName(const CStdString& name) {
    LogFile& file = logFile();
    std::lock_guard<std::mutex> guard(file.lock);
    file.name = name;
}

CStdString DebugLog::getFileName() const {
    LogFile& file = logFile();
    std::lock_guard<std::mutex> guard(file.lock);
    return file.name;
}

void DebugLog::writeBanner(const CStdString& name, const CStdString& version, const CStdString& line1,
                           const CStdString& line2) {
    const std::string hyphens(71, '-');
    *this << "*" << std::endl;
    *this << "/" << hyphens << "\\" << std::endl;
    *this << "| " << formatCurrentTime(kDateFormat) << std::endl;
    *this << "| " << name << std::endl;
    *this << "| Version: " << version << std::endl;
    *this << "| " << line1 << std::endl;
    *this << "| " << line2 << std::endl;
    *this << "\\" << hyphens << "/" << std::endl;
}

void DebugLog::writeFinished(const CStdString& name) {
    *this << "* Finished " << name << " : " << formatCurrentTime(kDateFormat) << std::endl;
}

DebugLog& getDebugLog() {
    if (!t_log) {
        t_log = new DebugLog();
        if (!t_logReleased) {
            thread_local ThreadLogOwner owner;
        }
        // Otherwise the thread is already ending (a static destructor on the main thread
        // logs): the new stream lives until the process ends.
    }
    return *t_log;
}
