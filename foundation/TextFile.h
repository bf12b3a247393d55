#pragma once
// Line-by-line text files in the machine's ANSI code page or in UTF-16LE (which starts with
// the bytes FF FE). Lines are written with CR LF; on reading, LF ends a line and one CR just
// before it is dropped.
//
// A file opened for writing (mode 1) is written to a temporary file next to it and only
// renamed over the target by a Close in which every write succeeded, so a failed write never
// leaves a half-written file where the old one was. That Close also removes what earlier
// writes of the file left of their temporary files (a writer killed before its rename).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/CStdStr.h"

// A number for a text's lines as TextFile::ReadString gives them, taken line by line: the same
// lines give the same number, a changed one (nearly always) another. Never 0.
class LineHash {
public:
    void add(std::string_view line) {
        hash_ = (hash_ ^ std::hash<std::string_view>{}(line)) * 0x100000001b3ULL + line.size();
    }
    std::size_t value() const { return hash_ == 0 ? 1 : hash_; }

private:
    std::size_t hash_ = std::hash<std::string_view>{}("present");
};

class TextFile {
public:
    enum Encoding { kDetect = 0, kAnsi = 1, kUtf16Le = 2 };
    enum Mode { kRead = 0, kWrite = 1, kAppend = 2 };

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // 0 when the file cannot be opened, 2 when it begins with FF FE, 1 otherwise.
    static int DetectEncoding(const CStdString& path);

    // Mode 0 read, 1 write (replace), 2 append (a missing file is written new). Encoding 0
    // detects it from the file, so a missing file needs an explicit encoding to be written.
    bool Open(const CStdString& path, int mode, int encoding);
    // The next line without its line end; false after the last line.
    bool ReadString(CStdString& line);
    // Whether the last line read (UTF-16) had text (more than blanks) after a zero unit, which
    // its conversion dropped as a C-string conversion does.
    bool LastLineCut() const { return lastLineCut_; }
    // Writes the text with each "\n" as CR LF; false for an empty text or a failed write.
    bool WriteString(const CStdString& text);
    // Closes the file. For a written file: true when every write, the flush and the close
    // succeeded and (mode 1) the new file replaced the target; otherwise the target is left
    // as it was and the result is false.
    bool Close();

    int GetEncoding() const { return encoding_; }

private:
    bool fillBuffer();
    bool writeBytes(const char* data, std::size_t size);
    bool openReplacement();
    bool replaceTarget();

    int encoding_ = kDetect;
    int mode_ = kRead;
    std::FILE* file_ = nullptr;
    std::uint32_t codePage_ = 0;
    CStdString path_;
    CStdString temp_;  // mode 1: the file being written, renamed over path_ by Close
    bool writeFailed_ = false;
    // Read buffer: bytes [pos_, end_) of buffer_ are not consumed yet.
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool lastLineCut_ = false;
    std::size_t unread_ = 0;  // bytes of the file not read yet, counted from its size at Open
};

// Puts the file `next` in the target's place in one step, keeping the target's hidden and
// system attributes as a rewrite in place would; false, nothing changed, when it cannot.
bool replaceFile(const CStdString& next, const CStdString& target);

// Whether a write of the file (mode 1) can replace it: its folder is there, and it is not a
// folder, read-only or in use.
bool canReplaceFile(const CStdString& path);

// Reads one value of an INI file without building the model: the first line of the section
// (header text compared ignoring case, not trimmed) whose name matches, ignoring case.
bool QuickReadIniString(const CStdString& path, const CStdString& section, const CStdString& name,
                        CStdString& value);
