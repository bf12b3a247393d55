/*
 * Recognises SZDD files and cabinets by their first eight bytes and decodes them in memory with
 * libmspack, whose file callbacks are served from strings. The setup calls and LZ calls read a
 * whole source through readSource, probe or expand it, and write the result in one go through
 * writeExpanded. LZ handles live in one process-wide table guarded by a mutex; a handle holds a
 * path and, for reading, the file's bytes, not an open file.
 */
#include "platform/Decompress.h"

#include <mspack.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"

namespace plat {

namespace {

// libmspack reads and writes through a "system" of our own over memory: a file name it is
// given is the address of a MemoryName, which says what the name stands for.
struct MemoryName {
    // One of the two pointers is set and the other stays null; memoryOpen uses that to refuse a
    // read of an output or a write to an input.
    const std::string* input = nullptr;  // read from these bytes
    std::string* output = nullptr;       // or write into this text
};

// One open handle with its own position, so the library can open the same name more than once. It
// borrows the MemoryName, which must outlive any read, write or seek.
struct MemoryFile {
    const MemoryName* name;
    std::size_t position = 0;
};

mspack_file* memoryOpen(mspack_system*, const char* filename, int mode) {
    const auto* name = reinterpret_cast<const MemoryName*>(filename);
    if (!name) return nullptr;
    if (mode == MSPACK_SYS_OPEN_READ ? !name->input : !name->output) return nullptr;
    // Opening for write starts from empty, as truncating a real file would, so no earlier text is
    // left in front of the decoded data.
    if (mode == MSPACK_SYS_OPEN_WRITE) name->output->clear();
    return reinterpret_cast<mspack_file*>(new MemoryFile{name});
}

// Deletes the handle without touching its name: a MemoryName declared after its CabDecoder is
// already destroyed when the decoder's destructor closes the cabinet.
void memoryClose(mspack_file* file) { delete reinterpret_cast<MemoryFile*>(file); }

int memoryRead(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    const std::string* input = file->name->input;
    if (!input || bytes < 0) return -1;
    // Comparing before subtracting keeps the unsigned difference from wrapping. With 10 bytes of
    // input and position 8, a request for 4 returns 2 and the next one returns 0, which means end
    // of file.
    const std::size_t left = file->position < input->size() ? input->size() - file->position : 0;
    const std::size_t count = std::min(left, static_cast<std::size_t>(bytes));
    std::memcpy(buffer, input->data() + file->position, count);
    file->position += count;
    return static_cast<int>(count);
}

int memoryWrite(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    std::string* output = file->name->output;
    if (!output || bytes < 0) return -1;
    // Data goes at the end of the text whatever the position was, and the position then follows
    // the new end.
    output->append(static_cast<const char*>(buffer), static_cast<std::size_t>(bytes));
    file->position = output->size();
    return bytes;
}

int memorySeek(mspack_file* handle, off_t offset, int mode) {
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    const std::size_t size = file->name->input ? file->name->input->size() : file->name->output->size();
    off_t base = 0;
    if (mode == MSPACK_SYS_SEEK_CUR) base = static_cast<off_t>(file->position);
    else if (mode == MSPACK_SYS_SEEK_END) base = static_cast<off_t>(size);
    else if (mode != MSPACK_SYS_SEEK_START) return -1;
    const off_t target = base + offset;
    // The end itself is a valid position, but nothing beyond it is. For 100 bytes, SEEK_END with
    // -10 lands on 90 and with 1 is refused, leaving the position as it was.
    if (target < 0 || target > static_cast<off_t>(size)) return -1;
    file->position = static_cast<std::size_t>(target);
    return 0;
}

off_t memoryTell(mspack_file* handle) { return static_cast<off_t>(reinterpret_cast<MemoryFile*>(handle)->position); }

// Library messages are dropped; callers learn of a failure from null pointers and return codes.
void memoryMessage(mspack_file*, const char*, ...) {}
void* memoryAlloc(mspack_system*, std::size_t bytes) { return std::malloc(bytes); }
void memoryFree(void* p) { std::free(p); }
// libmspack passes the source first and memmove takes the destination first, so the arguments are
// swapped.
void memoryCopy(void* src, void* dest, std::size_t bytes) { std::memmove(dest, src, bytes); }

mspack_system* memorySystem() {
    // The initialisers are positional and must stay in the order of mspack_system's members,
    // ending with its null pointer member. One static instance is enough because all state sits in
    // the MemoryFile handles.
    static mspack_system system = {memoryOpen, memoryClose, memoryRead,  memoryWrite, memorySeek, memoryTell,
                                   memoryMessage, memoryAlloc, memoryFree, memoryCopy, nullptr};
    return &system;
}

// Passes the address itself as the file name; the library hands it back to memoryOpen unread. The
// MemoryName must stay alive through extract, because a cabinet's data is opened again by this
// name.
const char* asName(const MemoryName& name) { return reinterpret_cast<const char*>(&name); }

// The length is passed in because a signature may contain zero bytes, where a string comparison
// would stop. Input shorter than the signature does not match, so the callers treat it as plain
// data.
bool hasSignature(const std::string& bytes, const char* signature, std::size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
}

bool isSzdd(const std::string& bytes) { return hasSignature(bytes, "SZDD\x88\xF0\x27\x33", 8); }
bool isCabinet(const std::string& bytes) { return hasSignature(bytes, "MSCF\0\0\0\0", 8); }

// Owns the decompressor but not a header opened with it, which must be closed before this object
// goes. The pointer is null when creation failed, so users test it before opening.
struct SzddDecoder {
    msszdd_decompressor* d = mspack_create_szdd_decompressor(memorySystem());
    ~SzddDecoder() { mspack_destroy_szdd_decompressor(d); }
};

// Owns both the decompressor and the opened cabinet, and closes the cabinet first because that
// needs the decompressor. The early returns in the callers therefore need no cleanup.
struct CabDecoder {
    mscab_decompressor* d = mspack_create_cab_decompressor(memorySystem());
    mscabd_cabinet* cab = nullptr;
    ~CabDecoder() {
        if (cab) d->close(d, cab);
        mspack_destroy_cab_decompressor(d);
    }
};

bool readSource(const std::string& path, std::string& bytes) { return readFile(path, bytes); }

// Writes the expanded data over the target, which keeps the compressed file's last-write
// time as an expanded setup file does.
bool writeExpanded(const std::string& source, const std::string& target, const std::string& data) {
    if (!writeFileAtomic(target, data)) return false;
    std::int64_t time = 0;
    // Carrying the time over is best effort: the data is already in place, so a failure here does
    // not fail the write.
    if (getFileWriteTime(source, time)) setFileWriteTime(target, time);
    return true;
}

}  // namespace

// Reads headers without decoding any data, so the size reported for a compressed file is the one
// its header claims. Bytes with neither signature succeed as uncompressed, with their own length
// as the expanded size.
bool probeCompressed(const std::string& bytes, CompressedInfo& out) {
    out = {};
    if (isSzdd(bytes)) {
        SzddDecoder szdd;
        MemoryName name{&bytes, nullptr};
        msszddd_header* header = szdd.d ? szdd.d->open(szdd.d, asName(name)) : nullptr;
        if (!header) return false;
        out.type = kCompressionLz;
        out.expandedSize = static_cast<std::uint64_t>(header->length);
        out.missingChar = header->missing_char;
        szdd.d->close(szdd.d, header);
        return true;
    }
    if (isCabinet(bytes)) {
        CabDecoder cab;
        MemoryName name{&bytes, nullptr};
        cab.cab = cab.d ? cab.d->open(cab.d, asName(name)) : nullptr;
        if (!cab.cab || !cab.cab->folders) return false;
        // The folder's compression field also carries parameters of the method, so the macro takes
        // out the method before the comparison. Later folders have no influence on the type.
        out.type = MSCABD_COMP_METHOD(cab.cab->folders->comp_type) == MSCAB_COMP_MSZIP ? kCompressionMszip
                                                                                     : kCompressionCabinet;
        // Only the first file is described, matching what expandCompressed extracts. A cabinet
        // with folders but no files still succeeds here, with size 0 and no name.
        if (cab.cab->files) {
            out.expandedSize = cab.cab->files->length;
            out.firstName = cab.cab->files->filename ? cab.cab->files->filename : "";
        }
        return true;
    }
    out.expandedSize = bytes.size();
    return true;
}

bool expandCompressed(const std::string& bytes, std::string& out) {
    // Clearing comes before the input is looked at, so bytes and out must be different strings.
    // After a failed decode, out may hold partial data.
    out.clear();
    MemoryName input{&bytes, nullptr};
    MemoryName output{nullptr, &out};
    if (isSzdd(bytes)) {
        SzddDecoder szdd;
        msszddd_header* header = szdd.d ? szdd.d->open(szdd.d, asName(input)) : nullptr;
        if (!header) return false;
        const int rc = szdd.d->extract(szdd.d, header, asName(output));
        // The length is copied out now because close frees the header.
        const auto expected = static_cast<std::uint64_t>(header->length);
        szdd.d->close(szdd.d, header);
        // The decoder stops quietly where the data ends: a cut file comes out short.
        return rc == MSPACK_ERR_OK && out.size() == expected;
    }
    if (isCabinet(bytes)) {
        CabDecoder cab;
        cab.cab = cab.d ? cab.d->open(cab.d, asName(input)) : nullptr;
        if (!cab.cab || !cab.cab->files) return false;
        // Extracts the head of the file list only; extractCabinetFile reaches the others by name.
        return cab.d->extract(cab.d, cab.cab->files, asName(output)) == MSPACK_ERR_OK;
    }
    out = bytes;
    return true;
}

bool listCabinet(const std::string& bytes, std::vector<std::string>& names) {
    names.clear();
    if (!isCabinet(bytes)) return false;
    CabDecoder cab;
    MemoryName input{&bytes, nullptr};
    cab.cab = cab.d ? cab.d->open(cab.d, asName(input)) : nullptr;
    if (!cab.cab) return false;
    // The library keeps the files as a linked list. A file without a name still adds an empty
    // entry, so positions in the result match positions in the cabinet.
    for (const mscabd_file* file = cab.cab->files; file; file = file->next)
        names.emplace_back(file->filename ? file->filename : "");
    return true;
}

bool extractCabinetFile(const std::string& bytes, const std::string& name, std::string& out) {
    out.clear();
    if (!isCabinet(bytes)) return false;
    CabDecoder cab;
    MemoryName input{&bytes, nullptr};
    MemoryName output{nullptr, &out};
    cab.cab = cab.d ? cab.d->open(cab.d, asName(input)) : nullptr;
    if (!cab.cab) return false;
    for (mscabd_file* file = cab.cab->files; file; file = file->next) {
        // The comparison is exact, including letter case, and the loop ends at the first match
        // even if its extraction fails.
        if (file->filename && name == file->filename)
            return cab.d->extract(cab.d, file, asName(output)) == MSPACK_ERR_OK;
    }
    return false;
}

// Turns the error number returned by setupGetFileCompressionInfo into a false result plus the last
// error; the actual name is dropped.
bool setupGetFileCompressionInfoEx(const std::string& source, std::uint32_t& sourceSize, std::uint32_t& targetSize,
                                   std::uint32_t& type) {
    std::string name;
    const std::uint32_t error = setupGetFileCompressionInfo(source, name, sourceSize, targetSize, type);
    if (error) {
        setLastError(error);
        return false;
    }
    return true;
}

std::uint32_t setupGetFileCompressionInfo(const std::string& source, std::string& actualName,
                                          std::uint32_t& sourceSize, std::uint32_t& targetSize, std::uint32_t& type) {
    std::string bytes;
    if (!readSource(source, bytes)) return lastError();
    CompressedInfo info;
    // The outputs are assigned only after this check, so a failed call leaves the caller's
    // variables as they were.
    if (!probeCompressed(bytes, info)) return kErrorInvalidData;
    actualName = source;
    sourceSize = static_cast<std::uint32_t>(bytes.size());
    targetSize = static_cast<std::uint32_t>(info.expandedSize);
    type = info.type;
    return 0;
}

std::uint32_t setupDecompressOrCopyFile(const std::string& source, const std::string& target, std::uint32_t* type) {
    std::string bytes, expanded;
    if (!readSource(source, bytes)) return lastError();
    CompressedInfo info;
    // Both steps finish before anything is written, so a source that cannot be decoded leaves the
    // target untouched.
    if (!probeCompressed(bytes, info) || !expandCompressed(bytes, expanded)) return kErrorInvalidData;
    // Set before the write, so the caller has the type even when writing the target fails.
    if (type) *type = info.type;
    return writeExpanded(source, target, expanded) ? 0 : lastError();
}

// --- LZ handles --------------------------------------------------------------------------------

namespace {

// A snapshot rather than an open file: later changes to a source on disk do not affect a handle
// that has already read it.
struct LzHandle {
    bool write = false;
    std::string path;
    std::string bytes;  // a read handle's file as it is
};

// The lock guards both the map and the counter. Numbers start at 0, which is a valid handle, and
// negative values are left for LzError.
struct LzTable {
    std::mutex lock;
    std::map<int, std::unique_ptr<LzHandle>> open;
    int next = 0;
};

LzTable& lzTable() {
    static LzTable table;
    return table;
}

}  // namespace

int lzOpenFile(const std::string& path, std::uint32_t style) {
    auto handle = std::make_unique<LzHandle>();
    handle->path = path;
    if (style & kLzOpenCreate) {
        handle->write = true;
        // Creates or empties the file at once, so a target that cannot be written is reported on
        // opening. The stream is closed again, and lzCopy later replaces the file by its path.
        std::FILE* f = openFile(path, "wb");
        if (!f) return kLzBadOutHandle;
        if (std::fclose(f) != 0) return kLzWrite;
    } else {
        if (!readSource(path, handle->bytes)) return kLzBadInHandle;
    }
    LzTable& table = lzTable();
    // Taken only after the file work, so a slow read does not hold up other handles.
    std::lock_guard<std::mutex> guard(table.lock);
    const int id = table.next++;
    if (table.next < 0) table.next = 0;
    table.open[id] = std::move(handle);
    return id;
}

std::int64_t lzCopy(int source, int target) {
    LzTable& table = lzTable();
    // Held for the whole copy, so another thread cannot close either handle while its bytes or
    // path are in use.
    std::lock_guard<std::mutex> guard(table.lock);
    auto in = table.open.find(source);
    if (in == table.open.end() || in->second->write) return kLzBadInHandle;
    auto out = table.open.find(target);
    if (out == table.open.end() || !out->second->write) return kLzBadOutHandle;
    // The LZ functions know SZDD only; any other file is copied as it is.
    std::string expanded;
    // Tested here because expandCompressed alone would also unpack a cabinet.
    if (!isSzdd(in->second->bytes)) {
        expanded = in->second->bytes;
    } else if (!expandCompressed(in->second->bytes, expanded)) {
        // The decoder reports only true or false, so the last error has to be set here.
        setLastError(kErrorInvalidData);
        return kLzRead;
    }
    // The whole file is replaced on each copy: copying two sources to one target handle leaves the
    // second one's data, not both.
    if (!writeExpanded(in->second->path, out->second->path, expanded)) return kLzWrite;
    return static_cast<std::int64_t>(expanded.size());
}

void lzClose(int handle) {
    LzTable& table = lzTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // Erasing a number that is not in the table does nothing, so closing a handle twice is
    // harmless unless the number has been given out again.
    table.open.erase(handle);
}

int getExpandedName(const std::string& path, std::string& out) {
    std::string bytes;
    if (!readSource(path, bytes)) return kLzBadInHandle;
    out = path;
    CompressedInfo info;
    // For "setup.ex_" with a kept "e" the result is "setup.exe". If the header cannot be read, no
    // character was kept or the name does not end in "_", the path stays as given and the call
    // still returns 1.
    if (isSzdd(bytes) && probeCompressed(bytes, info) && info.missingChar && !out.empty() && out.back() == '_')
        out.back() = info.missingChar;
    return 1;
}

}  // namespace plat
