/*
 * Reads and writes text files line by line through one TextFile object, and replaces whole files
 * by way of a temporary. Open fixes mode, encoding and code page; ReadString then takes lines from
 * a buffer that fillBuffer refills, while WriteString converts line ends and encoding and passes
 * the bytes to writeBytes. In write mode the target stays untouched until Close flushes, closes
 * and renames the temporary over it. A failed write is remembered in writeFailed_, so Close must
 * be called and its result checked to know that the text arrived. QuickReadIniString is a small
 * reader built on top of this.
 */
#include "foundation/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>

#include "foundation/DebugLog.h"
#include "foundation/IniFile.h"
#include "foundation/PathObject.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/WorkMeter.h"

namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::size_t kWriteBuffer = 1 << 16;

bool fileExists(const CStdString& path) {
    PathObject object(path);
    return object.hasFileName() && plat::getFileAttributes(path) != plat::kInvalidAttributes;
}

// The folder a path lies in, as a Windows path the file calls accept.
CStdString parentFolder(const CStdString& path) {
    // "notes.txt" gives ".", "C:notes.txt" gives "C:.", and "\notes.txt" gives "\". For
    // "C:\notes.txt" the backslash is put back, because "C:" alone means the current folder of
    // that drive.
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return (path.size() >= 2 && path[1] == ':') ? path.substr(0, 2) + "." : ".";
    if (cut == 0) return "\\";
    CStdString folder = path.substr(0, cut);
    if (folder.back() == ':') folder += '\\';
    return folder;
}

// A name beside the target that directory listings skip (".~" names are temporary).
CStdString temporaryName(const CStdString& path) {
    // For "C:\data\a.ini" this gives a name like "C:\data\.~a.ini.0012ab34". Staying in the
    // target's folder keeps the later rename on one volume. Each thread has its own generator, so
    // no lock is needed.
    thread_local std::mt19937 random{std::random_device{}()};
    const std::size_t cut = path.find_last_of("\\/");
    const std::size_t nameStart = cut == std::string::npos ? ((path.size() >= 2 && path[1] == ':') ? 2 : 0) : cut + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    return path.substr(0, nameStart) + ".~" + path.substr(nameStart) + suffix;
}

// Whether a file name is one of our temporaries for the target: ".~" + name + "." + 8 hex digits.
bool isTemporaryOf(const std::string& file, const std::string& target) {
    constexpr std::size_t kDigits = 8;
    // The exact length is tested first, which makes every index below valid: for the target
    // "a.ini" it is 2 + 5 + 1 + 8 = 16 characters.
    if (file.size() != 2 + target.size() + 1 + kDigits || file.compare(0, 2, ".~") != 0) return false;
    if (!plat::equalsNoCaseAscii(std::string_view(file).substr(2, target.size()), target)) return false;
    if (file[2 + target.size()] != '.') return false;
    for (std::size_t i = file.size() - kDigits; i < file.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(file[i]))) return false;
    }
    return true;
}

// Temporaries of earlier writes of the file that never reached their rename (the writer was
// killed): they would lie beside the file for good otherwise.
void removeLeftoverTemporaries(const CStdString& path) {
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return;
    const std::string name = path.substr(cut + 1);
    const CStdString folder = parentFolder(path);
    for (const auto& file : plat::temporaryFileNames(folder)) {
        if (!isTemporaryOf(file, name)) continue;
        // A root folder such as "C:\" already ends in a backslash; other folders need one added
        // before the name.
        const CStdString leftover = folder + (folder.back() == '\\' ? "" : "\\") + file;
        if (plat::deleteFile(leftover)) {
            getDebugLog() << "TextFile::Close: removed the leftover " << leftover << " of an earlier write." << std::endl;
        }
    }
}

// Only LF is looked for: "a\nb" becomes "a\r\nb". A CR already in the text is copied as it is, so
// "a\r\n" would come out with two CRs; callers pass bare LFs.
void appendWithCrLf(std::string& out, const CStdString& text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string::npos) {
            out.append(text, from, std::string::npos);
            return;
        }
        out.append(text, from, lf - from);
        out += "\r\n";
        from = lf + 1;
    }
}

}  // namespace

// What a create-or-truncate open would refuse: a missing folder, a folder in the file's
// place, a read-only file, a file in use.
bool canReplaceFile(const CStdString& path) {
    const std::uint32_t folder = plat::getFileAttributes(parentFolder(path));
    if (folder == plat::kInvalidAttributes || !(folder & plat::kAttrDirectory)) return false;
    const std::uint32_t target = plat::getFileAttributes(path);
    // A target that does not exist yet has nothing that could refuse the write, so the existing
    // folder is enough.
    if (target == plat::kInvalidAttributes) return true;
    if (target & (plat::kAttrDirectory | plat::kAttrReadOnly)) return false;
    return plat::fileLockError(path) == 0;
}

// An object dropped without Close still commits its file in write mode; a failure then shows up
// only in the log.
TextFile::~TextFile() { Close(); }

int TextFile::DetectEncoding(const CStdString& path) {
    std::FILE* f = plat::openFile(path, "rb");
    if (!f) return kDetect;
    unsigned char head[2] = {0, 0};
    const std::size_t n = std::fread(head, 1, 2, f);
    std::fclose(f);
    // A file of fewer than two bytes, an empty one included, counts as ANSI.
    return (n == 2 && head[0] == 0xFF && head[1] == 0xFE) ? kUtf16Le : kAnsi;
}

bool TextFile::Open(const CStdString& path, int mode, int encoding) {
    if (path.empty()) return false;
    // Finishes the previous file first, so that its rename is done before the new path is
    // examined. An empty path returns earlier and leaves the open file alone.
    Close();
    encoding_ = encoding;
    if (encoding_ == kDetect) encoding_ = DetectEncoding(path);
    // Appending to a missing file turns into a write, so it also gets the temporary file and, for
    // UTF-16, the FF FE prefix.
    if (mode == kAppend && !fileExists(path)) mode = kWrite;
    if (encoding_ == kDetect) return false;
    if (mode != kRead && mode != kWrite && mode != kAppend) {
        getDebugLog() << "TextFile::Open: file " << path << ": attempted to open with an unknown mode: " << mode
                      << std::endl;
        return false;
    }

    mode_ = mode;
    path_ = path;
    // Taken once per Open, so all lines of a file are converted with the same code page.
    codePage_ = plat::ansiCodePage();
    writeFailed_ = false;
    buffer_.clear();
    pos_ = end_ = 0;
    eof_ = false;
    if (mode == kWrite) {
        openReplacement();
    } else {
        file_ = plat::openFile(path, mode == kRead ? "rb" : "ab");
    }
    if (!file_) {
        getDebugLog() << "TextFile::Open: open of " << path << " failed." << std::endl;
        return false;
    }
    if (mode == kRead) {
        // Only what the file holds now is read: a file appended to while it is read (the
        // debug log, when a reader logs what it reads) would otherwise never end.
        long size = -1;
        if (std::fseek(file_, 0, SEEK_END) == 0) size = std::ftell(file_);
        std::rewind(file_);
        // SIZE_MAX stands for an unknown size: fillBuffer then reads until the file yields nothing
        // and does not count down.
        unread_ = size < 0 ? SIZE_MAX : static_cast<std::size_t>(size);
    }
    if (encoding_ == kUtf16Le) {
        if (mode == kRead) {
            // The FF FE prefix, dropped even when the caller named the encoding of a file without it.
            for (int i = 0; i < 2; ++i) {
                if (pos_ == end_ && !fillBuffer()) break;
                ++pos_;
            }
        } else if (mode == kWrite) {
            // A failure here does not fail Open; it sets writeFailed_ and surfaces in Close.
            writeBytes("\xFF\xFE", 2);
        }
    }
    return true;
}

bool TextFile::openReplacement() {
    // Asked before anything is written, so a read-only or locked target is refused at Open and not
    // after all the text has been produced.
    if (!canReplaceFile(path_)) return false;
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        temp_ = temporaryName(path_);
        file_ = plat::openFile(temp_, "wbx");  // never someone else's file of that name
        // Only a name collision is worth another random name; any other error would come back on
        // each of the eight attempts.
        if (!file_ && plat::lastError() != plat::kErrorAlreadyExists) break;
    }
    if (!file_) return false;
    // The buffer size has to be set before the first read or write on the stream.
    std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
    return true;
}

bool TextFile::replaceTarget() { return replaceFile(temp_, path_); }

bool replaceFile(const CStdString& next, const CStdString& target) {
    // Read before the move, because afterwards the target's name belongs to the new file. A hidden
    // target ends up hidden plus archive; failing to set the attributes does not undo the
    // replacement or change the result.
    const std::uint32_t old = plat::getFileAttributes(target);
    if (!plat::moveFile(next, target, true)) return false;
    const std::uint32_t kept = plat::kAttrHidden | plat::kAttrSystem;
    if (old != plat::kInvalidAttributes && (old & kept))
        plat::setFileAttributes(target, (old & kept) | plat::kAttrArchive);
    return true;
}

// Refills the buffer and returns false once no byte comes, after which eof_ keeps it from reading
// again. Callers may leave at most one byte unconsumed: the buffer is one byte larger than a chunk
// to hold it.
bool TextFile::fillBuffer() {
    if (!file_ || eof_) return false;
    if (buffer_.size() < kReadChunk + 1) buffer_.resize(kReadChunk + 1);
    // Keep an unconsumed byte (half of a UTF-16 unit) in front of the new bytes.
    const std::size_t keep = end_ - pos_;
    if (keep) std::memmove(buffer_.data(), buffer_.data() + pos_, keep);
    pos_ = 0;
    end_ = keep;
    // Never asks for more than was left of the size measured at Open, so text appended meanwhile
    // is not read.
    const std::size_t n = unread_ ? std::fread(buffer_.data() + keep, 1, std::min(kReadChunk, unread_), file_) : 0;
    if (unread_ != SIZE_MAX) unread_ -= n;
    plat::threadWorkMeter().bytesRead += n;
    end_ += n;
    if (n == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool TextFile::ReadString(CStdString& line) {
    line.clear();
    lastLineCut_ = false;
    if (!file_ || mode_ != kRead) return false;
    bool lineEnd = false;
    if (encoding_ == kAnsi) {
        for (;;) {
            if (pos_ == end_ && !fillBuffer()) break;
            const char* start = buffer_.data() + pos_;
            const std::size_t available = end_ - pos_;
            const void* lf = std::memchr(start, '\n', available);
            if (lf) {
                const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
                line.append(start, n);
                pos_ += n + 1;
                lineEnd = true;
                break;
            }
            // No LF in the buffer: the piece is kept and the loop refills, so a line may span any
            // number of chunks.
            line.append(start, available);
            pos_ = end_;
        }
    } else if (encoding_ == kUtf16Le) {
        std::u16string units;
        for (;;) {
            if (end_ - pos_ < 2 && !fillBuffer()) break;
            // A refill can bring a single byte, half a unit, so the loop goes round for the other
            // half. An odd byte at the end of the file is dropped.
            if (end_ - pos_ < 2) continue;
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
            while (end_ - pos_ >= 2) {
                // The low byte comes first: 41 00 gives 0x0041, "A".
                const auto unit = static_cast<char16_t>(bytes[pos_] | (bytes[pos_ + 1] << 8));
                pos_ += 2;
                if (unit == u'\n') {
                    lineEnd = true;
                    break;
                }
                units.push_back(unit);
            }
            if (lineEnd) break;
        }
        // The conversion ends at a zero unit, as a C-string conversion would; zero units in
        // front of the text are skipped, so that they do not hide the whole line (a header).
        units.erase(0, units.find_first_not_of(u'\0'));
        const std::size_t zero = units.find(u'\0');
        if (zero != std::u16string::npos) {
            // Blanks and the line's CR behind it are no text.
            lastLineCut_ = units.find_first_not_of(std::u16string_view(u"\0\r\t ", 4), zero) != std::u16string::npos;
            units.erase(zero);
        }
        if (!units.empty()) line = plat::utf16ToAnsi(units, codePage_);
    } else {
        getDebugLog() << "TextFile::ReadString: unsupported encoding type!" << std::endl;
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line that had its LF still counts: "a\n\nb" yields "a", "" and "b", then false. The
    // last line needs no LF.
    return !line.empty() || lineEnd;
}

bool TextFile::writeBytes(const char* data, std::size_t size) {
    // After one failure nothing more is written, since text with a gap must not replace the
    // target.
    if (writeFailed_) return false;
    plat::threadWorkMeter().bytesWritten += size;
    if (std::fwrite(data, 1, size, file_) != size) {
        writeFailed_ = true;
        getDebugLog() << "TextFile::WriteString: write to " << path_ << " failed." << std::endl;
        return false;
    }
    return true;
}

bool TextFile::WriteString(const CStdString& text) {
    if (mode_ == kRead || !file_) return false;
    if (encoding_ != kAnsi && encoding_ != kUtf16Le) {
        getDebugLog() << "TextFile::WriteString: unsupported encoding type!" << std::endl;
        return false;
    }
    if (text.empty()) return false;
    if (encoding_ == kAnsi) {
        std::string bytes;
        bytes.reserve(text.size() + 8);
        appendWithCrLf(bytes, text);
        return writeBytes(bytes.data(), bytes.size());
    }
    std::string narrow;
    narrow.reserve(text.size() + 8);
    // Line ends are expanded before the conversion, so the CRs pass through it with the rest of
    // the text.
    appendWithCrLf(narrow, text);
    const std::u16string units = plat::ansiToUtf16(narrow, codePage_);
    if (units.empty()) return false;
    std::string bytes(units.size() * 2, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Bytes are split by hand, low one first, so the result does not depend on the machine's
        // byte order: 0x20AC is stored as AC 20.
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return writeBytes(bytes.data(), bytes.size());
}

bool TextFile::Close() {
    if (!file_) return true;
    bool ok = true;
    // Buffered bytes can still fail to reach the disk here, so the flush and the close both count
    // towards success. The file is closed even when a write has failed.
    if (mode_ != kRead) ok = !writeFailed_ && std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (mode_ != kRead) ok = ok && closed;
    if (mode_ == kWrite) {
        // The rename comes after fclose, when the temporary is complete and no longer held open,
        // and is skipped after any failure.
        ok = ok && replaceTarget();
        if (ok) {
            // Runs only after the rename, when this write's own temporary no longer exists under
            // its old name.
            removeLeftoverTemporaries(path_);
        } else {
            plat::deleteFile(temp_);
        }
    }
    // Swapping with an empty string gives the memory back; clear() could keep the whole chunk
    // allocated.
    std::string().swap(buffer_);
    pos_ = end_ = 0;
    if (!ok) getDebugLog() << "TextFile::Close: could not write " << path_ << "." << std::endl;
    return ok;
}

bool QuickReadIniString(const CStdString& path, const CStdString& section, const CStdString& name,
                        CStdString& value) {
    if (path.empty() || section.empty() || name.empty()) return false;
    // From here on a failed lookup leaves value empty; with an empty argument it is returned
    // unchanged.
    value.clear();
    TextFile file;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) {
        getDebugLog() << "QuickReadIniString: could not open file " << path << std::endl;
        return false;
    }
    CStdString current;
    CStdString line, lineName, lineValue;
    while (file.ReadString(line)) {
        line.TrimLeft();
        line.TrimRight();
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        // Lines before the first header are skipped too, as current is still empty and section is
        // not. If the section appears twice, both parts are searched in file order.
        if (current.CompareNoCase(section) != 0) continue;
        if (splitNameValue(line, lineName, lineValue) && lineName.CompareNoCase(name) == 0) {
            value = lineValue;
            return true;
        }
    }
    return false;
}
