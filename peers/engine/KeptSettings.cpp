/*
 * Gathers settings from a CIF file (add) or from the log (addRecorded) into one normalised list,
 * and then sorts log records against that list. roleOf is the shared judge: a record is a setting,
 * holds settings, or has nothing to do with them; keep moves the first two sorts out of a
 * component and release moves the third. dropMissing belongs between the gathering and the moving,
 * because keep and release take each setting in the list as present on the computer. Paths are
 * normalised on the way in, so the comparisons work only with entries normalised the same way.
 */
#include "peers/engine/KeptSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/CifFile.h"
#include "engine/Killer.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/KeptFolders.h"
#include "foundation/Registry.h"
#include "foundation/StringTokenizer.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "services/UninstallLog.h"

const char* const kKeptSettingsComponent = "Kept Settings";

namespace {

const char* const kSettingsSuffix = "_Settings";
// The record types that keep and release walk; records of other types stay in their component
// untouched.
const unsigned kItemTypes[] = {kUnstFile, kUnstFolder, kUnstRegValue, kUnstRegKey};

bool sameName(const CStdString& a, const CStdString& b) { return a.CompareNoCase(b) == 0; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Whether `inner` lies below `outer` ("C:\A" holds "C:\A\b.ini", "C:\" holds "C:\b.ini";
// "SOFTWARE\X" holds "SOFTWARE\X\Y"), both in their normal form.
bool below(const CStdString& inner, const CStdString& outer) {
    // The early return also guards back(), which is undefined on an empty string.
    if (outer.empty()) return false;
    const bool rooted = outer.back() == '\\';
    // With outer "C:\A" the character at index 4 of inner must be a backslash, so "C:\A\b.ini" is
    // below it but "C:\AB\b.ini" is not. "C:\" already ends in its separator, so there the shared
    // prefix is enough. The size test keeps a path from lying below itself, with or without a
    // trailing backslash.
    return inner.size() > outer.size() + (rooted ? 0 : 1) && (rooted || inner[outer.size()] == '\\') &&
           sameName(CStdString(inner.substr(0, outer.size())), outer);
}

// Whether the place `inner` lies below the place `outer` (PlaceKeys).
bool placeBelow(const std::string& inner, const std::string& outer) {
    // The comparison is exact, letter case included: both sides must be keys made by PlaceKeys,
    // not raw paths.
    return !outer.empty() && inner.size() > outer.size() && inner[outer.size()] == '/' &&
           inner.compare(0, outer.size(), outer) == 0;
}

// A full path as Windows compares it ("." and ".." resolved, trailing dots and blanks
// dropped); empty for a path that is not a full one or that names no one file (wildcards,
// control characters), which could only match by accident.
CStdString fullPath(const CStdString& text) {
    // The separator after the colon is required: "C:b.ini" depends on the current folder of the
    // drive and so names no fixed file.
    const bool drive =
        text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && isSeparator(text[2]);
    const bool share = text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]);
    if ((!drive && !share) || hasWildcard(text) || hasControlCharacter(text)) return CStdString();
    return normalFolderPath(text);
}

CStdString keyPath(CStdString key) {
    key.TrimLeft().TrimRight();
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

bool valueExists(Registry& registry, const CStdString& root, const CStdString& key, const CStdString& value) {
    plat::RegKey handle;
    std::uint32_t type = 0, size = 0;
    // Passing no data buffer asks only for type and size, so a value of any length or type can be
    // tested without reading it.
    return registry.KeyExists(root, key) && registry.openKey(root, key, plat::kRegRead, handle) &&
           plat::regQueryValue(handle, value, &type, nullptr, &size);
}

}  // namespace

void KeptSettings::addFile(const CStdString& path, const CStdString& component, const CStdString& line) {
    Setting setting;
    setting.file = true;
    setting.path = fullPath(path);
    if (setting.path.empty()) {
        getDebugLog() << "KeptSettings::add: " << component << ": not a setting: " << printablePath(line) << std::endl;
        return;
    }
    // Computed once per setting, since roleOf compares it with the place of each file and folder
    // record it judges.
    setting.place = PlaceKeys().key(setting.path);
    settings_.push_back(setting);
}

void KeptSettings::addRegistry(Setting setting) {
    // Root and key are stored trimmed because roleOf and keep compare them directly with what they
    // split from log entries.
    setting.root.TrimLeft().TrimRight();
    setting.path = keyPath(setting.path);
    settings_.push_back(setting);
}

void KeptSettings::add(const CStdString& component, CifFile& cif) {
    std::vector<CStdString> lines;
    cif.GetActions(component, kSettingsSuffix, lines, true);
    for (const auto& line : lines) {
        StringTokenizer tokens(line, ',', StringTokenizer::kTrim);
        CStdString kind;
        tokens.nextToken(kind);
        if (sameName(kind, "File")) {
            // The rest of the line is the path, commas and all.
            CStdString path = tokens;
            path.TrimLeft().TrimRight();
            addFile(path, component, line);
            continue;
        }
        if (sameName(kind, "Registry")) {
            Setting setting;
            tokens.nextToken(setting.root);
            tokens.nextToken(setting.path);
            tokens.nextToken(setting.value);
            // "Registry, HKLM, SOFTWARE\X" names no value and so keeps the whole key; "Registry,
            // HKLM, SOFTWARE\X, Y" keeps only the value Y.
            setting.wholeKey = setting.value.empty();
            // An empty key is refused, as it would stand for the root itself. A fifth field is
            // refused too, so a value name containing a comma cannot be listed; such lines fall
            // through to the log message below.
            if (!setting.root.empty() && !keyPath(setting.path).empty() && !tokens.hasMoreTokens()) {
                addRegistry(setting);
                continue;
            }
        }
        getDebugLog() << "KeptSettings::add: " << component << ": not a setting: " << printablePath(line) << std::endl;
    }
}

void KeptSettings::addRecorded(const UninstallLog& log, const CStdString& component) {
    CStdStringList files(1);
    log.getItems(kUnstFile, component, files);
    for (const auto& file : files) addFile(file, component, file);

    // Its keys are kept whole: the keys that hold settings are recorded elsewhere.
    for (unsigned type : {kUnstRegValue, kUnstRegKey}) {
        CStdStringList entries(1);
        log.getItems(type, component, entries);
        for (const auto& entry : entries) {
            Setting setting;
            splitRegistryEntry(entry, setting.root, setting.path, setting.value);
            // Here the record's type decides, not an empty value name as in add: a value record
            // without a name remains a single value and does not widen to its whole key.
            setting.wholeKey = type == kUnstRegKey;
            if (!setting.root.empty() && !keyPath(setting.path).empty()) addRegistry(setting);
        }
    }
}

void KeptSettings::dropMissing() {
    Registry registry;
    settings_.erase(std::remove_if(settings_.begin(), settings_.end(),
                                   [&](const Setting& setting) {
                                       bool there = false;
                                       if (setting.file) {
                                           const std::uint32_t attributes = plat::getFileAttributes(setting.path);
                                           // A folder that now has the file's name does not count
                                           // as the file.
                                           there = attributes != plat::kInvalidAttributes &&
                                                   !(attributes & plat::kAttrDirectory);
                                       } else if (setting.wholeKey) {
                                           there = registry.KeyExists(setting.root, setting.path);
                                       } else {
                                           there = valueExists(registry, setting.root, setting.path, setting.value);
                                       }
                                       if (!there)
                                           getDebugLog() << "KeptSettings::dropMissing: " << recordOf(setting)
                                                         << " is not there; nothing to keep." << std::endl;
                                       return !there;
                                   }),
                    settings_.end());
}

unsigned KeptSettings::typeOf(const Setting& setting) {
    if (setting.file) return kUnstFile;
    return setting.wholeKey ? kUnstRegKey : kUnstRegValue;
}

// Builds the log's own form of an entry, "root,key" or "root,key,value", which splitRegistryEntry
// takes apart again when keep looks for duplicates.
CStdString KeptSettings::recordOf(const Setting& setting) {
    if (setting.file) return setting.path;
    return setting.root + "," + setting.path + (setting.wholeKey ? CStdString() : "," + setting.value);
}

// A match as a setting returns at once, while holding is decided only after all settings are seen,
// so that `held` gets each one inside. When kSetting is returned, `held` may already contain some
// settings from earlier rounds; callers should use it only for kHolder.
KeptSettings::Role KeptSettings::roleOf(unsigned type, const CStdString& entry, std::vector<const Setting*>* held,
                                        bool wholeKeys) const {
    CStdString path, root, value;
    std::string place;
    if (type == kUnstFile || type == kUnstFolder) {
        path = fullPath(entry);
        place = PlaceKeys().key(path);
    } else {
        splitRegistryEntry(entry, root, path, value);
        path = keyPath(path);
    }
    // An entry that cannot be normalised matches nothing: keep leaves it in its component and
    // release moves it on.
    if (path.empty()) return Role::kOther;
    Role role = Role::kOther;
    for (const auto& setting : settings_) {
        bool holds = false;
        switch (type) {
            case kUnstFile:
                if (setting.file && setting.place == place) return Role::kSetting;
                break;
            case kUnstFolder: holds = setting.file && placeBelow(setting.place, place); break;
            case kUnstRegValue:
                if (!setting.file && sameName(setting.root, root) &&
                    (setting.wholeKey ? wholeKeys && (sameName(setting.path, path) || below(path, setting.path))
                                      : sameName(setting.path, path) && sameName(setting.value, value)))
                    return Role::kSetting;
                break;
            default:
                if (setting.file || !sameName(setting.root, root)) break;
                // A key inside a key kept whole is kept whole too.
                if (wholeKeys && setting.wholeKey && (sameName(setting.path, path) || below(path, setting.path)))
                    return Role::kSetting;
                // For a kept value in "SOFTWARE\X\Y", the records of "SOFTWARE\X\Y" and
                // "SOFTWARE\X" are both holders, since removing either key would take the value.
                // Without `wholeKeys`, the record of a key kept whole also ends up here as a
                // holder, while a key below it is kOther.
                holds = sameName(setting.path, path) || below(setting.path, path);
                break;
        }
        if (holds) {
            role = Role::kHolder;
            if (held) held->push_back(&setting);
        }
    }
    return role;
}

int KeptSettings::keep(UninstallLog& log, const CStdString& from, const CStdString& to, const CStdString& keysTo,
                       bool wholeKeys, Records* records) const {
    int taken = 0;
    std::vector<const Setting*> held;
    const KeptFolders keptFolders;
    for (unsigned type : kItemTypes) {
        CStdStringList entries(1);
        log.getItems(type, from, entries);
        for (const auto& entry : entries) {
            std::vector<const Setting*> inside;
            const Role role = roleOf(type, entry, &inside, wholeKeys);
            if (role == Role::kOther) continue;
            // No wipe takes a folder that Windows or other products need: what lies in it was
            // never the component's to take.
            if (role == Role::kHolder && !(type == kUnstFolder && keptFolders.keeps(fullPath(entry))))
                held.insert(held.end(), inside.begin(), inside.end());
            // Only holder keys are sent elsewhere; a key that is itself a setting goes to `to`
            // with the files, folders and values.
            const CStdString& target = role == Role::kHolder && type == kUnstRegKey ? keysTo : to;
            log.removeItem(type, from, entry);
            if (!target.empty()) log.addItem(type, target, entry);
            if (records) records->emplace_back(type, entry);
            ++taken;
            getDebugLog() << "KeptSettings::keep: keeping " << entry
                          << (role == Role::kSetting ? ": a setting." : ": it holds settings.") << std::endl;
        }
    }
    // Without a target there is nowhere to record the settings held, so only the records taken are
    // reported.
    if (to.empty()) return taken;
    // What the folders and keys taken hold: their removal would have taken it.
    for (const Setting* setting : held) {
        const unsigned type = typeOf(*setting);
        const CStdString record = recordOf(*setting);
        CStdStringList recorded(1);
        // Read again for each setting, because the loop adds to these records. A setting inside
        // both "C:\A" and "C:\A\B" is in `held` twice when both folders are taken; the second time
        // it is found here and not added again.
        log.getItems(type, to, recorded);
        const bool known = std::any_of(recorded.begin(), recorded.end(), [&](const CStdString& entry) {
            // The entry is normalised before comparing, so another spelling of the same path, such
            // as one with "." in it, counts as already recorded.
            if (setting->file) return sameName(fullPath(entry), setting->path);
            CStdString root, key, value;
            splitRegistryEntry(entry, root, key, value);
            return sameName(root, setting->root) && sameName(keyPath(key), setting->path) &&
                   (setting->wholeKey || sameName(value, setting->value));
        });
        if (known) continue;
        log.addItem(type, to, record);
        getDebugLog() << "KeptSettings::keep: recording " << record << ": a setting in what " << from << " recorded."
                      << std::endl;
    }
    return taken;
}

// Whatever the list does not cover is moved, so the list must be filled and pruned first: with an
// empty list all records of the four types leave `from`. If "C:\A\b.ini" was dropped as missing,
// its record goes, and that of "C:\A" goes too unless another setting lies in that folder.
int KeptSettings::release(UninstallLog& log, const CStdString& from, const CStdString& to) const {
    int moved = 0;
    for (unsigned type : kItemTypes) {
        CStdStringList entries(1);
        log.getItems(type, from, entries);
        for (const auto& entry : entries) {
            if (roleOf(type, entry, nullptr) != Role::kOther) continue;
            log.removeItem(type, from, entry);
            log.addItem(type, to, entry);
            ++moved;
            getDebugLog() << "KeptSettings::release: " << entry << ": no kept setting is there any more." << std::endl;
        }
    }
    return moved;
}
