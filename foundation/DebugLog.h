#pragma once
// The process-wide debug log: one stream, one line per event, each line appended to the
// log file (CR LF line ends) as soon as it ends. Nothing is written before a file name is set.

#include <ctime>
#include <mutex>
#include <ostream>
#include <streambuf>

#include "foundation/CStdStr.h"

class DebugBufLog : public std::streambuf {
public:
    DebugBufLog() = default;
    ~DebugBufLog() override;

    void setFileName(const char* name);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Each thread collects its own pending line, so lines from several threads never mix;
    // whole lines are appended under the lock.
    CStdStr<char>& pendingLine();
    void flushLine();

    std::mutex lock_;
    char* fileName_ = nullptr;  // owned heap copy, null while none is set
};

class DebugLog : public std::ostream {
public:
    DebugLog();
    ~DebugLog() override;

    void setFileName(const CStdStr<char>& name);
    CStdStr<char> getFileName() const;

    void writeBanner(const CStdStr<char>& name, const CStdStr<char>& version, const CStdStr<char>& line1,
                     const CStdStr<char>& line2);
    void writeFinished(const CStdStr<char>& name);

private:
    mutable std::mutex nameLock_;
    CStdStr<char> fileName_;
    DebugBufLog buffer_;
};

DebugLog& getDebugLog();

// Local time used by the banner, the closing line and the date variables; tests fix it.
using LocalTimeSource = std::tm (*)();
void setLocalTimeSource(LocalTimeSource source);

CStdStr<char> formatCurrentTime(const char* format);
