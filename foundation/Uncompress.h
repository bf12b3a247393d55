#pragma once
// Setup files shipped compressed (a name ending in "_", packed with the LZ method or as a
// one-file MSZIP cabinet) expanded under their uncompressed name, through the machine's
// setup library and LZ functions, with the version checks and in-use handling of FileOp.

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

class Uncompress {
public:
    // Compression types as the setup library reports them; -1 when the type cannot be learned.
    enum Type { kUnknown = -1, kNone = 0, kLz = 1, kMszip = 2, kCabinet = 3 };

    // The file name has more than one character and its last one is "_".
    static bool IsCompressedName(const PathObject& path);
    // Loads "setupapi.dll" unless it is loaded; it stays loaded for the rest of the run.
    static bool LoadSetupApi();
    static int GetCompressionType(const CStdString& path);
    // 1 when the uncompressed name was found (out: the full path under that name), else a
    // negative code.
    static int GetExpandedName(const CStdString& path, CStdString& out);
    // An LZ handle for the path (negative on failure); style: the LZ open style.
    static int LzOpenFile(PathObject& path, unsigned style);
    // Gives the target the name the expansion of the source writes (UncompressFile); false when
    // the uncompressed name could not be learned (the target keeps its own name, its last
    // letter in the case of the one before it).
    static bool NameExpanded(const PathObject& source, PathObject& target);
    // Expands the source to the target, whose file name becomes the uncompressed name; out
    // receives the path written. With checkVersion an installed target that is newer (by
    // version, then by time) is left alone and the result is true.
    static bool UncompressFile(const PathObject& source, PathObject& target, CStdString& out, bool checkVersion);
};

// Replaces the folder of a path longer than 126 characters by its short form; true when the
// path is then at most 126 characters long.
bool shortenLongPath(PathObject& path);
