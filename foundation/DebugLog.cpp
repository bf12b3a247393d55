#include "foundation/DebugLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

std::tm systemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

std::atomic<LocalTimeSource> g_timeSource{&systemLocalTime};

const char* const kDateFormat = "%A, %B %d, %Y %X";

}  // namespace

void setLocalTimeSource(LocalTimeSource source) { g_timeSource = source ? source : &systemLocalTime; }

CStdStr<char> formatCurrentTime(const char* format) {
    std::tm now = g_timeSource.load()();
    char buffer[256];
    std::size_t n = std::strftime(buffer, sizeof buffer, format ? format : "", &now);
    return CStdStr<char>(buffer, n);
}

DebugBufLog::~DebugBufLog() {
    flushLine();
    delete[] fileName_;
}

void DebugBufLog::setFileName(const char* name) {
    std::lock_guard<std::mutex> guard(lock_);
    delete[] fileName_;
    fileName_ = nullptr;
    if (name && *name) {
        const std::size_t n = std::strlen(name);
        fileName_ = new char[n + 1];
        std::memcpy(fileName_, name, n + 1);
    }
}

CStdStr<char>& DebugBufLog::pendingLine() {
    thread_local std::map<const DebugBufLog*, CStdStr<char>> lines;
    return lines[this];
}

DebugBufLog::int_type DebugBufLog::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    const char ch = traits_type::to_char_type(c);
    pendingLine().push_back(ch);
    if (ch == '\n') flushLine();
    return c;
}

int DebugBufLog::sync() {
    flushLine();
    return 0;
}

void DebugBufLog::flushLine() {
    CStdStr<char>& line = pendingLine();
    if (line.empty()) return;
    std::string bytes;
    bytes.reserve(line.size() + 8);
    for (char ch : line) {
        if (ch == '\n') bytes.push_back('\r');  // the file has CR LF line ends
        bytes.push_back(ch);
    }
    line.clear();
    std::lock_guard<std::mutex> guard(lock_);
    if (!fileName_) return;
    if (std::FILE* f = std::fopen(fileName_, "ab")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

DebugLog::DebugLog() : std::ostream(nullptr) { rdbuf(&buffer_); }

DebugLog::~DebugLog() { flush(); }

void DebugLog::setFileName(const CStdStr<char>& name) {
    {
        std::lock_guard<std::mutex> guard(nameLock_);
        fileName_ = name;
    }
    buffer_.setFileName(name.c_str());
}

CStdStr<char> DebugLog::getFileName() const {
    std::lock_guard<std::mutex> guard(nameLock_);
    return fileName_;
}

void DebugLog::writeBanner(const CStdStr<char>& name, const CStdStr<char>& version, const CStdStr<char>& line1,
                           const CStdStr<char>& line2) {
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

void DebugLog::writeFinished(const CStdStr<char>& name) {
    *this << "* Finished " << name << " : " << formatCurrentTime(kDateFormat) << std::endl;
}

DebugLog& getDebugLog() {
    // Never destroyed, so writers in other static destructors still find it; the last
    // unfinished line of the main thread is flushed at exit.
    static DebugLog* log = [] {
        auto* created = new DebugLog();
        std::atexit([] { getDebugLog().flush(); });
        return created;
    }();
    return *log;
}
