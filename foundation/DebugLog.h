#pragma once
// The process-wide debug log: one line per event, each line appended to the log file (CR LF
// line ends) as soon as it ends. Nothing is written before a file name is set.
//
// The GUI thread, the engine worker and the channel listener all write to it. Each thread
// streams into a stream of its own (pending line and formatting state), and only whole lines
// meet, under a lock, in the one file; so no line is torn and no stream state is shared.

#include <cstdint>
#include <ctime>
#include <ostream>
#include <streambuf>

#include "foundation/CStdStr.h"

// Collects one line and appends it to the log file when it ends. It has no buffer area, so
// every character reaches overflow(), and every run of characters xsputn().
class DebugBufLog : public std::streambuf {
public:
    DebugBufLog() = default;
    ~DebugBufLog() override;  // writes a last unfinished line

    // What this stream handed to the file so far (also while no file name is set).
    std::uint64_t linesWritten() const { return lines_; }
    std::uint64_t bytesWritten() const { return bytes_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;
    int sync() override;

private:
    void flushLine();

    CStdString pending_;
    std::uint64_t lines_ = 0;
    std::uint64_t bytes_ = 0;
};

class DebugLog : public std::ostream {
public:
    DebugLog();
    ~DebugLog() override;

    // The file name belongs to the process, not to the calling thread's stream: setting it
    // redirects every thread; an empty name stops all writing.
    void setFileName(const CStdString& name);
    CStdString getFileName() const;

    void writeBanner(const CStdString& name, const CStdString& version, const CStdString& line1,
                     const CStdString& line2);
    void writeFinished(const CStdString& name);

    // The lines and bytes the calling thread's stream wrote: a caller can tell what its own
    // work cost in logging.
    std::uint64_t linesWritten() const { return buffer_.linesWritten(); }
    std::uint64_t bytesWritten() const { return buffer_.bytesWritten(); }

private:
    DebugBufLog buffer_;
};

// The calling thread's log stream; its unfinished line is written when the thread ends.
// Call it where you log rather than keeping the reference for use on another thread.
DebugLog& getDebugLog();

// Local time used by the banner, the closing line and the date variables; tests fix it.
using LocalTimeSource = std::tm (*)();
void setLocalTimeSource(LocalTimeSource source);

CStdString formatCurrentTime(const char* format);

// The system's message text for an error number, without its final line feed (a carriage
// return before it stays); empty when the system has no text for it. The machine has its
// texts in English only, whatever the user's language.
CStdString getSystemErrorMessage(std::uint32_t errorCode);
