/*
 * Builds one comparable text for a registry key or value and takes such texts apart again.
 * registryKeyPlace makes the key's part, registryValuePlace adds the marked value name to it, and
 * registryRecordPlace splits a log record and passes it to one of the two. registryParentPlace and
 * isWindowsKey work on the text alone, so they need places built here, already folded. Nothing is
 * kept between calls.
 */
#include "foundation/KeptKeys.h"

#include <string_view>

#include "foundation/StringTokenizer.h"
#include "platform/AsciiCase.h"
#include "platform/Registry.h"

namespace {

// Between a key's place and a value's name: no key name holds it.
const char kValueMark = '\x01';

// Windows' own keys below "SOFTWARE": the shared registrations every product writes into, and
// the keys Windows' own setup makes there.
const char* const kWindowsSoftware[] = {"classes",
                                        "clients",
                                        "microsoft",
                                        "odbc",
                                        "policies",
                                        "program groups",
                                        "registeredapplications",
                                        "secure",
                                        "windows 3.1 migration status"};

void appendFolded(std::string& out, std::string_view name) {
    for (char c : name) out += plat::lowerAscii(c);
}

// The names of a key path, "\\" apart, without empty ones.
template <typename Fn>
void forEachName(std::string_view path, Fn fn) {
    std::size_t start = 0;
    // A start equal to the size only meets an empty name, which is skipped, so an empty path never
    // calls fn.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) fn(path.substr(start, end - start));
        start = end + 1;
    }
}

// The comparison is exact and the list is lower case, so the name must come folded.
bool isWindowsSoftware(std::string_view name) {
    for (const char* own : kWindowsSoftware)
        if (name == own) return true;
    return false;
}

}  // namespace

std::string registryKeyPlace(const CStdString& root, const CStdString& key) {
    CStdString name = root;
    name.TrimLeft().TrimRight();
    plat::RegRoot which;
    if (!plat::regRootFromName(name, which)) return {};
    std::string place;
    switch (which) {
        case plat::RegRoot::LocalMachine: place = "hklm"; break;
        // HKCR "CLSID" becomes "hklm\software\classes\clsid", the text HKLM's own path gives, so
        // isWindowsKey finds "classes" in its list.
        case plat::RegRoot::ClassesRoot: place = "hklm\\software\\classes"; break;
        case plat::RegRoot::CurrentUser: place = "hkcu"; break;
        case plat::RegRoot::Users: place = "hku"; break;
        case plat::RegRoot::CurrentConfig: place = "hkcc"; break;
    }
    forEachName(key, [&](std::string_view part) {
        place += '\\';
        appendFolded(place, part);
    });
    return place;
}

std::string registryValuePlace(const CStdString& root, const CStdString& key, const CStdString& value) {
    std::string place = registryKeyPlace(root, key);
    // An unknown root must stay empty: with the mark added, values of different unknown roots
    // would look like one place.
    if (place.empty()) return place;
    place += kValueMark;
    appendFolded(place, value);
    return place;
}

std::string registryRecordPlace(const CStdString& entry, bool keyRecord) {
    // As the removal of logged items splits it: quoted parts may hold commas.
    StringTokenizer tokens(entry, ',', StringTokenizer::kQuotes | StringTokenizer::kTrim);
    CStdString root, key, value;
    tokens.nextToken(root);
    tokens.nextToken(key);
    tokens.nextToken(value);
    return keyRecord ? registryKeyPlace(root, key) : registryValuePlace(root, key, value);
}

std::string registryParentPlace(const std::string& place) {
    // The mark is looked for first because a value name may hold backslashes: value "a\b" of
    // "hkcu\software\demo" must give that key, not a cut through the name.
    const std::size_t mark = place.find(kValueMark);
    if (mark != std::string::npos) return place.substr(0, mark);
    const std::size_t slash = place.rfind('\\');
    return slash == std::string::npos ? std::string() : place.substr(0, slash);
}

bool isWindowsKey(const std::string& place) {
    const std::string key = place.substr(0, place.find(kValueMark));
    std::string_view names[4];
    std::size_t count = 0;
    forEachName(key, [&](std::string_view part) {
        if (count < 4) names[count] = part;
        ++count;
    });
    // An empty place has no names, so an unknown root counts as Windows' too.
    if (count < 3) return true;  // a root, its "SOFTWARE", its first keys
    std::size_t vendor = 2;
    if (names[0] == "hklm" && names[1] == "software" && names[2] == "wow6432node") {
        if (count < 4) return true;
        vendor = 3;
    } else if (names[1] != "software" || (names[0] != "hklm" && names[0] != "hkcu")) {
        return true;
    }
    // "hklm\software\demo\x" is judged by "demo"; below "wow6432node" the fourth name decides
    // instead.
    return isWindowsSoftware(names[vendor]);
}
