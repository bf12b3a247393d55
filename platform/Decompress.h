#pragma once
// The compressed single-file forms of Windows setup, as the machine's setup library and LZ
// functions handle them: SZDD ("LZ") files and cabinets, decoded with libmspack.
//
// The byte-level calls work on memory, so anything can probe them; the calls on Windows
// paths read the whole source (setup files are small), decode it and write the result
// through the file calls of Files.h: a target in use or read-only is refused as any write
// is, and a target is replaced only once the whole result is written.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// As the setup library reports it.
enum CompressionType : std::uint32_t {
    kCompressionNone = 0,
    kCompressionLz = 1,       // SZDD
    kCompressionMszip = 2,    // a cabinet whose first folder is MSZIP
    kCompressionCabinet = 3,  // any other cabinet
};

struct CompressedInfo {
    std::uint32_t type = kCompressionNone;
    std::uint64_t expandedSize = 0;
    char missingChar = 0;   // SZDD: the last character of the expanded name, 0 when not kept
    std::string firstName;  // cabinet: the name of its first file
};

// What the bytes are. False for a cabinet or SZDD file whose header cannot be read.
bool probeCompressed(const std::string& bytes, CompressedInfo& out);
// The expanded bytes: an SZDD file's data, a cabinet's first file, other bytes as they are.
// False when the data cannot be decoded.
bool expandCompressed(const std::string& bytes, std::string& out);

// The names of a cabinet's files, in the cabinet's order; false when it cannot be read.
bool listCabinet(const std::string& bytes, std::vector<std::string>& names);
// The bytes of the cabinet's first file of that name (exactly as stored); false when there
// is none or it cannot be decoded.
bool extractCabinetFile(const std::string& bytes, const std::string& name, std::string& out);

// --- The setup library ("setupapi.dll"), looked up by name (SystemLibrary.h) ------------------
// SetupGetFileCompressionInfoEx: false with the last error (2 missing, 13 bad data).
using SetupGetFileCompressionInfoExProc = bool (*)(const std::string& source, std::uint32_t& sourceSize,
                                                    std::uint32_t& targetSize, std::uint32_t& type);
// SetupGetFileCompressionInfo: 0 or a Windows error number; the source's name as found.
using SetupGetFileCompressionInfoProc = std::uint32_t (*)(const std::string& source, std::string& actualName,
                                                          std::uint32_t& sourceSize, std::uint32_t& targetSize,
                                                          std::uint32_t& type);
// SetupDecompressOrCopyFile: expands (or copies) the source to the target, replacing it;
// 0 or a Windows error number. The type, when given, receives the source's compression.
using SetupDecompressOrCopyFileProc = std::uint32_t (*)(const std::string& source, const std::string& target,
                                                        std::uint32_t* type);

bool setupGetFileCompressionInfoEx(const std::string& source, std::uint32_t& sourceSize, std::uint32_t& targetSize,
                                   std::uint32_t& type);
std::uint32_t setupGetFileCompressionInfo(const std::string& source, std::string& actualName,
                                          std::uint32_t& sourceSize, std::uint32_t& targetSize, std::uint32_t& type);
std::uint32_t setupDecompressOrCopyFile(const std::string& source, const std::string& target, std::uint32_t* type);

// --- The LZ functions ------------------------------------------------------------------------
// Their negative results.
enum LzError : int {
    kLzBadInHandle = -1,
    kLzBadOutHandle = -2,
    kLzRead = -3,
    kLzWrite = -4,
    kLzGlobalAlloc = -5,
    kLzBadValue = -7,
    kLzUnknownAlgorithm = -8,
};
enum LzOpenStyle : std::uint32_t { kLzOpenRead = 0x0000, kLzOpenCreate = 0x1000 };

// LZOpenFile: a handle (>= 0) that reads a file (read), or that writes a new, empty file
// (create); a negative LzError on failure, with the last error set.
int lzOpenFile(const std::string& path, std::uint32_t style);
// LZCopy: writes the source handle's file to the target handle's file, expanded when it is
// an SZDD file (other files, cabinets too, are copied as they are); the number of bytes
// written or a negative LzError.
std::int64_t lzCopy(int source, int target);
void lzClose(int handle);
// GetExpandedName: the path with an SZDD file's kept last character in place of its final
// "_"; any other file's path unchanged. 1, or a negative LzError when the file cannot be read.
int getExpandedName(const std::string& path, std::string& out);

}  // namespace plat
