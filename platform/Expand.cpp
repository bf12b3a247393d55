/*
 * Runs the expand command: it parses the arguments, reads the source whole and picks one of two
 * paths by the type probeCompressed finds. Cabinets are decoded file by file into a private folder
 * and then copied out; other input goes through setupDecompressOrCopyFile to a single target.
 * Progress and errors are appended to the caller's output string, and the return value is the exit
 * code.
 */
#include "platform/Expand.h"

#include <unistd.h>

#include "platform/Decompress.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace plat {

namespace {

// The invalid-attributes value has to be ruled out first, since the directory bit may be tested
// only on real attributes. A missing path is therefore not a folder.
bool isFolder(const std::string& path) {
    const std::uint32_t attributes = getFileAttributes(path);
    return attributes != kInvalidAttributes && (attributes & kAttrDirectory);
}

// Adds a separator only when the folder lacks one: "C:\" and "a" give "C:\a", not "C:\\a".
std::string joined(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// An empty name is refused as well, and ".." counts anywhere in the name, so "a..b" is refused
// too.
bool unsafeName(const std::string& name) {
    return name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos;
}

// A private folder beside the destination; its ".~" name keeps it out of listings.
struct PrivateFolder {
    // The process id keeps two processes expanding into the same destination apart: for "C:\out"
    // and process 42 it is "C:\out\.~expand42".
    std::string path;
    explicit PrivateFolder(const std::string& destination)
        : path(joined(destination, ".~expand" + std::to_string(::getpid()))) {}
    // A folder already there under this name is used as it stands.
    bool make() { return isFolder(path) || createDirectory(path); }
    ~PrivateFolder() {
        // The files go first because a directory must be empty before it can be removed.
        for (const auto& entry : findFiles(joined(path, "*")))
            if (!(entry.attributes & kAttrDirectory)) deleteFile(joined(path, entry.name));
        removeDirectory(path);
    }
};

int expandCabinet(const std::string& source, const std::string& bytes, const std::string& pattern,
                  const std::string& destination, std::string& output) {
    std::vector<std::string> names;
    if (!listCabinet(bytes, names)) {
        output += "Can't read cabinet: " + source + ".\n";
        return 1;
    }
    if (!isFolder(destination)) {
        output += "Destination is not a folder: " + destination + ".\n";
        return 1;
    }
    // From here on each return runs the destructor, which clears the decoded copies on success and
    // on failure alike.
    PrivateFolder temp(destination);
    if (!temp.make()) {
        output += "Can't create a temporary folder in " + destination + ".\n";
        return 1;
    }
    // A bad file sets the flag but doesn't end the loop, so the output names each file that
    // failed, not just the first.
    bool failed = false;
    std::vector<std::string> decoded;
    for (const auto& name : names) {
        if (!matchWildcard(pattern, name)) continue;
        if (unsafeName(name)) {
            output += "Refused: " + name + "\n";
            failed = true;
            continue;
        }
        std::string data;
        if (!extractCabinetFile(bytes, name, data) || !writeFileAtomic(joined(temp.path, name), data)) {
            output += "Can't expand " + name + ".\n";
            failed = true;
            continue;
        }
        decoded.push_back(name);
    }
    if (failed) return 1;
    if (decoded.empty()) {
        output += "No files in " + source + " match " + pattern + ".\n";
        return 1;
    }
    for (const auto& name : decoded) {
        const std::string target = joined(destination, name);
        output += "Expanding " + source + " to " + target + ".\n";
        if (!copyFile(joined(temp.path, name), target, false)) {
            output += "Can't write " + target + " (error " + std::to_string(lastError()) + ").\n";
            failed = true;
        }
    }
    if (failed) return 1;
    output += std::to_string(decoded.size()) + " file(s) total.\n";
    return 0;
}

}  // namespace

int runStandInExpand(const std::vector<std::string>& args, std::string& output) {
    std::string pattern;
    std::vector<std::string> paths;
    for (const auto& arg : args) {
        if (arg.size() > 1 && (arg[0] == '-' || arg[0] == '/')) {
            // "-F:*.inf" gives the pattern "*.inf". A bare "-F:" is too short and leaves the
            // pattern as it was; a later -F replaces an earlier one.
            if (arg.size() > 3 && (arg[1] == 'F' || arg[1] == 'f') && arg[2] == ':') pattern = arg.substr(3);
            continue;  // -r and -d change nothing the callers rely on
        }
        paths.push_back(arg);
    }
    if (paths.size() != 2) {
        output += "usage: expand SOURCE [-F:FILES] DESTINATION\n";
        return 1;
    }
    const std::string& source = paths[0];
    const std::string& destination = paths[1];
    std::string bytes;
    if (!readFile(source, bytes)) {
        output += "Can't open input file: " + source + ".\n";
        return 1;
    }
    CompressedInfo info;
    if (!probeCompressed(bytes, info)) {
        output += "Can't read " + source + ".\n";
        return 1;
    }
    // Only this path uses the pattern, and without one it takes each file. For a single compressed
    // file -F is ignored.
    if (info.type == kCompressionMszip || info.type == kCompressionCabinet)
        return expandCabinet(source, bytes, pattern.empty() ? "*" : pattern, destination, output);
    std::string target = destination;
    if (isFolder(destination)) {
        std::string expanded;
        getExpandedName(source, expanded);
        // Keeps the part after the last backslash. Without a backslash npos + 1 wraps to 0 and the
        // whole name is kept.
        target = joined(destination, expanded.substr(expanded.find_last_of('\\') + 1));
    }
    if (const std::uint32_t error = setupDecompressOrCopyFile(source, target, nullptr)) {
        output += "Can't write " + target + " (error " + std::to_string(error) + ").\n";
        return 1;
    }
    output += "Expanding " + source + " to " + target + ".\n";
    return 0;
}

}  // namespace plat
