#include "platform/Fonts.h"

#include <cstdio>
#include <memory>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/fixtures/Fonts.h"

namespace plat {

namespace {

constexpr const char* kJournalKind = "font";
constexpr const char* kAdded = "added ";
// What the machine's restart notes in the journal (Restart.h).
constexpr const char* kRestartKind = "restart";
constexpr const char* kRestarted = "machine restarted";

std::uint32_t be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// How many fonts the file's header announces: 1 for a TrueType or OpenType font, the count
// of a collection; 0 for anything else.
int fontsInHeader(const unsigned char* header, std::size_t size) {
    if (size < 12) return 0;
    const std::uint32_t tag = be32(header);
    if (tag == 0x00010000u || tag == 0x74727565u /* true */ || tag == 0x4F54544Fu /* OTTO */)
        return (header[4] | header[5]) ? 1 : 0;  // a font with no tables is none
    if (tag == 0x74746366u /* ttcf */) {
        const std::uint32_t count = be32(header + 8);
        return count > 0 && count < 0x10000 ? static_cast<int>(count) : 0;
    }
    return 0;
}

}  // namespace

int addFontResource(const std::string& path) {
    Machine* m = Machine::current();
    if (!m) {
        setLastError(kErrorInvalidHandle);
        return 0;
    }
    const std::string full = fullWindowsPath(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openFile(path, "rb"), &std::fclose);
    if (!file) return 0;
    unsigned char header[12];
    const std::size_t got = std::fread(header, 1, sizeof header, file.get());
    const int fonts = fontsInHeader(header, got);
    if (fonts == 0) {
        setLastError(kErrorInvalidData);
        return 0;
    }
    if (!m->journal(kJournalKind, kAdded + full)) {
        setLastError(kErrorNotEnoughMemory);
        return 0;
    }
    setLastError(kErrorSuccess);
    return fonts;
}

std::vector<std::string> loadedFontResources(Machine& machine) {
    std::vector<std::string> out;
    const std::string added = kAdded;
    for (const auto& [kind, text] : machine.journalEntries()) {
        if (kind == kRestartKind && text == kRestarted) out.clear();  // a restart ends the session
        if (kind == kJournalKind && text.compare(0, added.size(), added) == 0) out.push_back(text.substr(added.size()));
    }
    return out;
}

}  // namespace plat
