#include "peers/engine/KeptSettings.h"

#include <algorithm>

#include "engine/CifFile.h"
#include "engine/Killer.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/StringTokenizer.h"
#include "services/UninstallLog.h"

namespace {

const char* const kSettingsSuffix = "_Settings";

bool sameName(const CStdString& a, const CStdString& b) { return a.CompareNoCase(b) == 0; }

// Whether `inner` lies below `outer` ("C:\A" holds "C:\A\b.ini"; "SOFTWARE\X" holds "SOFTWARE\X\Y").
bool below(const CStdString& inner, const CStdString& outer) {
    return !outer.empty() && inner.size() > outer.size() + 1 && inner[outer.size()] == '\\' &&
           sameName(CStdString(inner.substr(0, outer.size())), outer);
}

CStdString withoutTrailingBackslashes(CStdString text) {
    text.TrimLeft().TrimRight();
    while (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
}

}  // namespace

void KeptSettings::add(const CStdString& component, CifFile& cif) {
    std::vector<CStdString> lines;
    cif.GetActions(component, kSettingsSuffix, lines, true);
    for (const auto& line : lines) {
        StringTokenizer tokens(line, ',', StringTokenizer::kTrim);
        CStdString kind;
        tokens.nextToken(kind);
        if (sameName(kind, "File")) {
            // The rest of the line is the path, commas and all.
            const CStdString path = withoutTrailingBackslashes(tokens);
            if (!path.empty()) {
                files_.push_back(path);
                continue;
            }
        } else if (sameName(kind, "Registry")) {
            RegistryItem item;
            tokens.nextToken(item.root);
            tokens.nextToken(item.key);
            tokens.nextToken(item.value);
            item.key = withoutTrailingBackslashes(item.key);
            if (!item.root.empty() && !item.key.empty() && !tokens.hasMoreTokens()) {
                registry_.push_back(item);
                continue;
            }
        }
        getDebugLog() << "KeptSettings::add: " << component << ": not a setting: " << line << std::endl;
    }
}

bool KeptSettings::keepsFile(const CStdString& path) const {
    const CStdString file = withoutTrailingBackslashes(path);
    return std::any_of(files_.begin(), files_.end(), [&](const CStdString& kept) { return sameName(kept, file); });
}

bool KeptSettings::keepsValue(const CStdString& root, const CStdString& key, const CStdString& value) const {
    return std::any_of(registry_.begin(), registry_.end(), [&](const RegistryItem& kept) {
        if (!sameName(kept.root, root)) return false;
        if (kept.value.empty()) return sameName(kept.key, key) || below(key, kept.key);
        return sameName(kept.key, key) && sameName(kept.value, value);
    });
}

bool KeptSettings::folderHoldsKept(const CStdString& folder) const {
    const CStdString outer = withoutTrailingBackslashes(folder);
    return std::any_of(files_.begin(), files_.end(), [&](const CStdString& kept) { return below(kept, outer); });
}

bool KeptSettings::keyHoldsKept(const CStdString& root, const CStdString& key) const {
    const CStdString outer = withoutTrailingBackslashes(key);
    return std::any_of(registry_.begin(), registry_.end(), [&](const RegistryItem& kept) {
        if (!sameName(kept.root, root)) return false;
        // A key inside a key kept whole is kept too.
        return sameName(kept.key, outer) || below(kept.key, outer) || (kept.value.empty() && below(outer, kept.key));
    });
}

int KeptSettings::unrecord(UninstallLog& log, const CStdString& component) const {
    int taken = 0;
    const auto take = [&](unsigned type, const CStdString& entry, const char* why) {
        if (!log.removeItem(type, component, entry)) return;
        ++taken;
        getDebugLog() << "KeptSettings::unrecord: keeping " << entry << ": " << why << std::endl;
    };
    CStdString root, key, value;
    for (unsigned type : {kUnstFile, kUnstFolder, kUnstRegValue, kUnstRegKey}) {
        CStdStringList entries(1);
        log.getItems(type, component, entries);
        for (const auto& entry : entries) {
            switch (type) {
                case kUnstFile:
                    if (keepsFile(entry)) take(type, entry, "a setting.");
                    break;
                case kUnstFolder:
                    if (folderHoldsKept(entry)) take(type, entry, "it holds settings.");
                    break;
                case kUnstRegValue:
                    splitRegistryEntry(entry, root, key, value);
                    if (keepsValue(root, key, value)) take(type, entry, "a setting.");
                    break;
                default:
                    splitRegistryEntry(entry, root, key, value);
                    if (keyHoldsKept(root, key)) take(type, entry, "it holds settings.");
                    break;
            }
        }
    }
    return taken;
}
