/*
 * Lists, extracts and checks ZIP archives through minizip, which reads either a file on the
 * machine or a string in memory by way of two tables of callbacks. forEachEntry walks the
 * directory and hands over names that currentEntry has converted and tested. For files,
 * ZipListContents opens the archive and walk lists the entries, extracts them through
 * zip_extract_file, or both; ZipCheckBytes reads the entries of an in-memory archive and writes
 * nothing. minizip keeps one current entry per archive, so a visitor must finish with its entry
 * before the walk moves on.
 */
#include "foundation/ZipArchive.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/WorkMeter.h"

namespace {

constexpr std::size_t kWorkBufferSize = 16384;
constexpr std::size_t kNameBufferSize = 260;

// --- archive access through the machine's files, or over memory ---------------------------

voidpf ZCALLBACK machineOpen(voidpf, const void* filename, int mode) {
    // Modes that would write or create are turned down, which is why noWrite can serve both
    // tables.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return plat::openFile(static_cast<const char*>(filename), "rb");
}
uLong ZCALLBACK machineRead(voidpf, voidpf stream, void* buf, uLong size) {
    const std::size_t got = std::fread(buf, 1, size, static_cast<std::FILE*>(stream));
    // Counts the compressed bytes as they come from the disk; zip_extract_file counts the expanded
    // ones it writes.
    plat::threadWorkMeter().bytesRead += got;
    return static_cast<uLong>(got);
}
uLong ZCALLBACK noWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK machineTell(voidpf, voidpf stream) {
    // ftello and fseeko take 64-bit offsets where off_t has that width, as the 64-bit callbacks
    // need for large archives.
    const off_t at = ftello(static_cast<std::FILE*>(stream));
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}
long ZCALLBACK machineSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}
int ZCALLBACK machineClose(voidpf, voidpf stream) { return std::fclose(static_cast<std::FILE*>(stream)); }
int ZCALLBACK machineError(voidpf, voidpf stream) { return std::ferror(static_cast<std::FILE*>(stream)); }

unzFile openOnMachine(const char* path) {
    // The table can be a local because minizip copies it while opening.
    zlib_filefunc64_def functions{machineOpen, machineRead, noWrite, machineTell, machineSeek,
                                  machineClose, machineError, nullptr};
    return unzOpen2_64(path, &functions);
}

// Borrows the string, which has to outlive the open archive and stay unchanged. position never
// passes the size of the string, as memoryRead and memorySeek both keep it within.
struct MemoryStream {
    const std::string* bytes;
    std::size_t position = 0;
};
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int) {
    return new MemoryStream{static_cast<const std::string*>(opaque)};
}
uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    const std::size_t left = s->position < s->bytes->size() ? s->bytes->size() - s->position : 0;
    // A read near the end is cut to what is left: 100 bytes, position 90 and a size of 16 give 10
    // bytes, and the next read gives 0.
    const std::size_t count = std::min<std::size_t>(left, size);
    std::memcpy(buf, s->bytes->data() + s->position, count);
    s->position += count;
    return static_cast<uLong>(count);
}
ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }
long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    const std::size_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? s->position
                             : origin == ZLIB_FILEFUNC_SEEK_END ? s->bytes->size()
                                                                : 0;
    // The subtraction cannot wrap, because base is at most the size. With 100 bytes and position
    // 90, an offset of 10 from the current position reaches the end and 11 is refused. The offset
    // is unsigned, so a negative one arrives as a huge number and is refused as well; from the
    // end, just offset 0 passes.
    if (offset > s->bytes->size() - base) return -1;
    s->position = base + static_cast<std::size_t>(offset);
    return 0;
}
int ZCALLBACK memoryClose(voidpf, voidpf stream) {
    // Ends the life of the stream made in memoryOpen; the string itself stays with its owner.
    delete static_cast<MemoryStream*>(stream);
    return 0;
}
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// --- entries --------------------------------------------------------------------------------

// The current entry's name with "\" for "/"; false for a name that is refused.
bool currentEntry(unzFile archive, CStdString& name, unz_file_info64& info) {
    // The reader terminates only a name shorter than the buffer: the last byte is ours.
    char buffer[kNameBufferSize + 1];
    buffer[kNameBufferSize] = '\0';
    if (unzGetCurrentFileInfo64(archive, &info, buffer, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // A longer name would come back cut; a name with a zero byte would stand for another.
    if (info.size_filename > kNameBufferSize || std::strlen(buffer) != info.size_filename) return false;
    name = buffer;
    for (char& c : name)
        if (c == '/') c = '\\';
    // The test looks for "\" alone as separator, so the slashes have to be converted first. A name
    // of exactly 260 bytes still gets this far.
    return isSafeZipEntryName(name);
}

void logRefused(unzFile archive) {
    // The initializer fills the whole buffer with zeros, so a name that comes back cut is still
    // terminated, and a failed read logs an empty name.
    char buffer[kNameBufferSize + 1] = "";
    unz_file_info64 info;
    unzGetCurrentFileInfo64(archive, &info, buffer, kNameBufferSize, nullptr, 0, nullptr, 0);
    getDebugLog() << "ZipListContents: refused the entry " << buffer
                  << " (outside the target folder or a name too long)" << std::endl;
}

// Stored and deflated entries only: the reader hands out the data of any other method (bzip2,
// LZMA, ...) still compressed, unchecked, as if it were the entry's.
bool decodable(const unz_file_info64& info) {
    return info.compression_method == 0 || info.compression_method == Z_DEFLATED;
}

// SystemTimeToFileTime of the entry's fields, as they are (no time-zone conversion).
bool toFileTime(const tm_unz& date, std::int64_t& fileTime) {
    // minizip counts months from 0 but gives the year in full.
    const int month = static_cast<int>(date.tm_mon) + 1, day = static_cast<int>(date.tm_mday);
    int year = static_cast<int>(date.tm_year);
    // These are the years a Windows file time can be converted from. A field out of range, such as
    // month 0 or day 0 in an entry without a date, gives false.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31 || date.tm_hour > 23 ||
        date.tm_min > 59 || date.tm_sec > 59)
        return false;
    // Days since 1970-01-01 of the civil calendar.
    year -= month <= 2;
    // The year is counted from March, so a leap day falls at its end, and 400-year eras have a
    // fixed 146097 days. For 1980-01-01 the year becomes 1979: era 4, yoe 379, doy 306, hence
    // 584388 + 138335 + 94 - 3 + 306 - 719468 = 3652 days since 1970.
    const int era = year / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    const std::int64_t seconds = days * 86400 + date.tm_hour * 3600 + date.tm_min * 60 + date.tm_sec;
    // Moves the origin from 1970 to 1601 and changes seconds to units of 100 ns. For 1980-01-01
    // this is (315532800 + 11644473600) * 10000000 = 119600064000000000.
    fileTime = (seconds + 11644473600LL) * 10000000LL;
    return true;
}

// Calls visit(name or null for a refused name, info) for every entry the directory leads to,
// in order. False when that is fewer entries than the archive counts: an entry that cannot
// be reached cannot be extracted either, and an archive read as empty is no success.
template <typename Visit>
bool forEachEntry(unzFile archive, Visit visit, ZPOS64_T* reached = nullptr, ZPOS64_T* counted = nullptr) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) return false;
    ZPOS64_T walked = 0;
    for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
        // Counted before the name is judged, so a refused entry still counts as reached and does
        // not by itself turn the result false.
        ++walked;
        CStdString name;
        unz_file_info64 info{};
        visit(currentEntry(archive, name, info) ? &name : nullptr, info);
    }
    if (reached) *reached = walked;
    if (counted) *counted = global.number_entry;
    // An archive whose directory counts no entries gives true.
    return walked >= global.number_entry;
}

bool walk(unzFile archive, const char* path, bool listing, bool extracting, const char* folder,
          std::vector<CStdString>* list, std::vector<CStdString>* written, const ZipEntryJudge& judge) {
    // One buffer serves all entries of the walk. It stays empty when nothing is extracted, as just
    // zip_extract_file uses it.
    std::vector<char> buffer;
    if (extracting) buffer.resize(kWorkBufferSize);
    if (listing) list->clear();
    if (written) written->clear();
    bool allRead = true;
    ZPOS64_T reached = 0, counted = 0;
    const bool whole = forEachEntry(
        archive,
        [&](const CStdString* name, const unz_file_info64& info) {
            if (!name) {
                logRefused(archive);
                return;
            }
            // An entry the judge turns down is neither listed nor extracted; without a judge this
            // test is skipped.
            if (judge && !judge(*name)) return;
            // Listed before the extraction, so the list also holds entries whose extraction fails,
            // while written receives just those reported through wrote.
            if (listing) list->push_back(*name);
            if (extracting) {
                // Folder "C:\Out" and entry "a\b.ttf" give "C:\Out\a\b.ttf". With a null or empty
                // folder the entry name is used as a relative path.
                const CStdString target = folder && *folder ? CStdString(folder) + "\\" + *name : *name;
                bool wrote = false;
                // A failed entry does not stop the walk; the entries after it are still tried, and
                // the failure shows in the final result.
                if (!zip_extract_file(archive, info.tmu_date, target, buffer, &wrote)) allRead = false;
                if (wrote && written) written->push_back(*name);
            }
        },
        &reached, &counted);
    if (!whole)
        getDebugLog() << "ZipListContents: reached " << reached << " of the " << counted << " entries of " << path
                      << std::endl;
    return allRead && whole;
}

}  // namespace

// Expects "\" as separator, as currentEntry delivers it. A leading "\" or a ":" would make the
// name absolute or tie it to a drive, so that joining it to a folder would not keep it below that
// folder.
bool isSafeZipEntryName(const CStdString& name) {
    if (name.empty() || name[0] == '\\' || name.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('\\', start);
        const bool last = end == std::string::npos;
        if (last) end = name.size();
        // Windows drops trailing dots and blanks of a name: "..", ". ." or "... " climb or
        // stand for the folder itself. Only a folder entry ends with an empty part.
        std::string part = name.substr(start, end - start);
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        // "a\..\b" fails because ".." is stripped to nothing, and "a\\b" fails on its empty middle
        // part. "fonts\" passes: its last part starts and ends at 6. "a\.." fails although its
        // empty part is the last, as start and end differ there.
        if (part.empty() && !(last && start == end)) return false;
        if (last) break;
        start = end + 1;
    }
    return true;
}

// Works on the archive's current entry. The buffer must not be empty: a read of 0 bytes returns 0,
// which the loop below takes for the end of the entry.
bool zip_extract_file(unzFile archive, const tm_unz& date, const CStdString& target, std::vector<char>& buffer,
                      bool* wrote) {
    if (wrote) *wrote = false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (!decodable(info)) {
        getDebugLog() << "zip_extract_file: could not extract " << target << ": compression method "
                      << info.compression_method << std::endl;
        return false;
    }
    std::int64_t fileTime = 0;
    // An entry with an unusable date is still extracted; the file then keeps the time of its
    // writing.
    const bool haveTime = toFileTime(date, fileTime);
    if (!haveTime)
        getDebugLog() << "zip_extract_file: unable to call SystemTimeToFileTime for " << target
                      << "(Error: " << plat::kErrorInvalidParameter << ")" << std::endl;
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    // The folder part keeps its final "\", and a target without one needs no folder.
    const std::size_t slash = target.rfind('\\');
    const bool folderMade =
        slash == std::string::npos || FileOp::DirExists(PathObject(target.substr(0, slash + 1)), true);

    // A folder entry only makes its folder.
    if (!target.empty() && target.back() == '\\') {
        unzCloseCurrentFile(archive);
        if (wrote) *wrote = folderMade;
        return true;
    }
    bool result = true;
    std::FILE* file = plat::openFile(target, "wb");
    if (!file) {
        unzCloseCurrentFile(archive);
        return result;
    }
    bool written = true;
    for (;;) {
        const int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got == 0) break;
        if (got < 0) {
            result = false;
            break;
        }
        plat::threadWorkMeter().bytesWritten += static_cast<std::size_t>(got);
        // A short write does not end the loop. Reading goes on to the end of the entry, and the
        // file is removed afterwards.
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), file) != static_cast<std::size_t>(got))
            written = false;
    }
    // Buffered data may reach the disk as late as here, so a full disk can first show up in the
    // result of fclose.
    if (std::fclose(file) != 0) written = false;
    // Read to its end, the entry knows whether its CRC matched.
    if (unzCloseCurrentFile(archive) == UNZ_CRCERROR) result = false;
    if (!result || !written) {
        getDebugLog() << "zip_extract_file: could not extract " << target << " whole; removed it" << std::endl;
        // Comes after fclose, since Windows does not normally delete a file that is still open
        // through the C library.
        plat::deleteFile(target);
        return false;
    }
    if (wrote) *wrote = true;
    // Set after the file is closed, because later writes would replace the time. A failure here is
    // logged and the file still counts as written.
    if (haveTime && !plat::setFileWriteTime(target, fileTime))
        getDebugLog() << "zip_extract_file: unable to call SetFileTime for " << target << " (Error: "
                      << plat::lastError() << ")" << std::endl;
    return result;
}

bool ZipListContents(const char* archive, int mode, const char* folder, std::vector<CStdString>* list,
                     std::vector<CStdString>* written, const ZipEntryJudge& judge) {
    if (!archive || !*archive) return false;
    // A mode that lists still needs a list to fill. When nothing is listed, a list that was passed
    // in is left as it was, not cleared.
    const bool listing = list && (mode == kZipList || mode == kZipExtractAndList);
    const bool extracting = mode == kZipExtract || mode == kZipExtractAndList;
    unzFile zip = openOnMachine(archive);
    if (!zip) {
        getDebugLog() << "ZipListContents: could not open zip file " << archive << std::endl;
        return false;
    }
    const bool result = walk(zip, archive, listing, extracting, folder, list, written, judge);
    unzClose(zip);
    return result;
}

bool ZipExtractAll(const PathObject& archive, const PathObject& target, std::vector<CStdString>* written) {
    // Just the folder of the target is used; a file name in it has no effect.
    return ZipListContents(archive.getFullPath().c_str(), kZipExtract, target.getFolder().c_str(), nullptr, written);
}

bool ZipGetContents(const PathObject& archive, std::vector<CStdString>& list) {
    return ZipListContents(archive.getFullPath().c_str(), kZipList, nullptr, &list);
}

bool ZipExtractAllListed(const PathObject& archive, const PathObject& target, std::vector<CStdString>& list,
                         std::vector<CStdString>* written, const ZipEntryJudge& judge) {
    return ZipListContents(archive.getFullPath().c_str(), kZipExtractAndList, target.getFolder().c_str(), &list,
                           written, judge);
}

bool ZipCheckBytes(const std::string& bytes, std::vector<CStdString>& list) {
    // The string goes in as the opaque pointer that memoryOpen receives. The const_cast does no
    // harm, as the callbacks just read from it.
    zlib_filefunc64_def functions{memoryOpen, memoryRead, noWrite, memoryTell, memorySeek,
                                  memoryClose, memoryError, const_cast<std::string*>(&bytes)};
    // The path is empty because memoryOpen ignores it. If the bytes do not open as an archive, the
    // caller's list is left untouched.
    unzFile zip = unzOpen2_64("", &functions);
    if (!zip) return false;
    list.clear();
    bool allRead = true;
    std::vector<char> buffer(kWorkBufferSize);
    const bool whole = forEachEntry(zip, [&](const CStdString* name, const unz_file_info64& info) {
        if (!name) return;
        list.push_back(*name);
        // An entry that cannot be decoded or opened stays in the list but makes the result false;
        // the remaining entries are still read.
        if (!decodable(info) || unzOpenCurrentFile(zip) != UNZ_OK) {
            allRead = false;
            return;
        }
        int got;
        // The data is thrown away. Reading to the end is what lets the close below compare the
        // CRC.
        while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        }
        // The close stands first in the condition so that it runs after a read error too;
        // otherwise the entry would stay open when the walk moves on.
        if (unzCloseCurrentFile(zip) != UNZ_OK || got < 0) allRead = false;
    });
    unzClose(zip);
    return allRead && whole;
}
