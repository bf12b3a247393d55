/*
 * Loads the uninstall records of earlier releases into an in-memory INI model, reshapes them to
 * the current layout and merges them section by section into an UninstallLog. A load, loadAll or
 * loadFile, reads the sources and ends in restructure; convertAll then hands the result over, and
 * Remove, which deletes the sources, belongs last. The mapping tables are shared by the whole
 * process and are loaded at the first rename or restructuring. The owner goes into section names
 * and flags during the load, so setOwner has to come before it.
 */
#include "services/OldUnstLog.h"

#include <cstdlib>
#include <set>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/Errors.h"
#include "services/UninstallLog.h"

namespace {

const char* const kRegistryLog = "Software\\Quenbar\\UnstLog";
const char* const kDefaultOwner = "No_OEM";
const char* const kDriverList = "DriverList_Special";
const char* const kTablesFile = "OldLogTables.ini";
// The registry log was read with fixed buffers; a name or data that did not fit them was
// never part of a log.
constexpr std::size_t kRegistryBuffer = 1024;

// The group that collects the tools, and where it hangs.
const char* const kGroupSection = "Tools";
const char* const kGroupParent = "Install";
const char* const kGroupValue = "1";

struct Rename {
    const char* oldName;
    const char* newName;
};
const Rename kSchedulerNames[] = {
    {"schedulerscheduletaskname", "SchedulerTaskName"},
    {"scheduler_type", "SchedulerType"},
    {"_dir", "BaseDir"},
};

// "%s" stands for the owner. The tables come from a file, so they are filled by literal
// substitution, never used as a format.
CStdString withOwner(const CStdString& text, const CStdString& owner) {
    CStdString out(text);
    out.Replace("%s", owner.c_str());
    return out;
}

// A section name with the owner after a comma; no comma at all without an owner.
CStdString ownedName(const char* name, const CStdString& owner) {
    CStdString out(name);
    if (!owner.empty()) out += "," + owner;
    return out;
}

// Copies the pairs, so that callers can add and remove values of the model while they loop instead
// of walking a section that changes under them.
void entriesOf(IniSection* section, std::vector<std::pair<CStdString, CStdString>>& out) {
    out.clear();
    for (const auto& [name, value] : IniPairs(section)) out.emplace_back(name, value);
}

// ready records that a load was tried, not that it succeeded: with a missing or unreadable file
// the tables stay empty and the file is not looked for again.
struct TablesHolder {
    OldLogTables tables;
    bool ready = false;
};

TablesHolder& tablesHolder() {
    static TablesHolder holder;
    return holder;
}

}  // namespace

// ---- tables -------------------------------------------------------------------------------

void OldLogTables::clear() {
    sectionRenames.clear();
    ownerPrefixes.clear();
    entryMoves.clear();
    startMenuEntries.clear();
    toolStartSections.clear();
}

bool OldLogTables::Read(const CStdString& path) {
    clear();
    TextFile file;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) {
        getDebugLog() << "OldLogTables::Read: could not read " << path << std::endl;
        return false;
    }
    CStdString line, table;
    while (file.ReadString(line)) {
        line.TrimLeft();
        line.TrimRight();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            table = line.Mid(1, static_cast<int>(line.size()) - 2);
            table.TrimLeft();
            table.TrimRight();
            continue;
        }
        std::vector<CStdString> columns;
        std::size_t start = 0;
        // Splits at each bar and keeps empty columns, since a column's position gives its meaning:
        // "A||B" yields "A", "" and "B".
        for (;;) {
            const std::size_t bar = line.find('|', start);
            CStdString column = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            column.TrimLeft();
            column.TrimRight();
            columns.push_back(column);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // Pads short rows with empty columns and drops surplus ones, so the indexes below exist
        // for any row. An EntryMoves row "A|B" thus has an empty new section, which restructure
        // takes as an order to drop the component.
        columns.resize(4);
        if (table.EqualsNoCase("SectionRenames")) {
            sectionRenames.push_back({columns[0], columns[1]});
        } else if (table.EqualsNoCase("OwnerPrefixes")) {
            ownerPrefixes.push_back(columns[0]);
        } else if (table.EqualsNoCase("EntryMoves")) {
            entryMoves.push_back({columns[0], columns[1], columns[2], columns[3]});
        } else if (table.EqualsNoCase("StartMenuEntries")) {
            startMenuEntries.push_back({columns[0], columns[1], columns[2]});
        } else if (table.EqualsNoCase("ToolStartSections")) {
            toolStartSections.push_back(columns[0]);
        } else {
            getDebugLog() << "OldLogTables::Read: row outside a known table: " << line << std::endl;
        }
    }
    file.Close();
    return true;
}

OldLogTables& oldLogTables() {
    TablesHolder& holder = tablesHolder();
    if (!holder.ready) {
        holder.ready = true;
        SystemPath path(SystemPath::kProgramFolder);
        path.setFileName(kTablesFile);
        if (FileOp::FileExists(path)) holder.tables.Read(path.getFullPath());
    }
    return holder.tables;
}

// ---- OldUnstLog ---------------------------------------------------------------------------

OldUnstLog::OldUnstLog() : IniFile(0), owner_(kDefaultOwner), source_(SystemPath(SystemPath::kSystem)) {
    source_.setFileName("Qenfiles.log");
}

OldUnstLog::OldUnstLog(const PathObject& source) : IniFile(0), owner_(kDefaultOwner), source_(source) {}

OldUnstLog::~OldUnstLog() = default;

// A name with a comma already carries an owner, so a second call leaves it alone. convert depends
// on this, since registry sections pass through renameSection twice.
void OldUnstLog::appendOwner(CStdString& name) const {
    if (name.find(',') == std::string::npos && !owner_.empty()) name += "," + owner_;
}

// The first matching rename row replaces the name, then the first matching prefix adds the owner.
// Prefixes are tested against the renamed text: with the row "Old|New_Special" and the prefix
// "New", the section "Old" becomes "New_Special,No_OEM" under the default owner.
void OldUnstLog::renameSection(CStdString& name) const {
    const OldLogTables& tables = oldLogTables();
    for (const auto& row : tables.sectionRenames) {
        if (!row.oldName.empty() && name.EqualsNoCase(row.oldName)) {
            name = row.newName;
            break;
        }
    }
    for (const auto& prefix : tables.ownerPrefixes) {
        if (prefix.empty() || name.size() < prefix.size()) continue;
        if (CStdString(name.substr(0, prefix.size())).EqualsNoCase(prefix)) {
            appendOwner(name);
            break;
        }
    }
}

// Turns each readable subkey into a section, renamed as it comes in. A missing key counts as an
// empty log, not as a failure: the result is true on every path, and loadAll does not look at it.
bool OldUnstLog::ReadFromRegistry() {
    plat::RegKey machine, log;
    if (!plat::regConnect("", plat::RegRoot::LocalMachine, machine)) return true;
    if (!plat::regOpenKey(machine, kRegistryLog, plat::kRegRead, log)) return true;
    std::string name;
    for (std::uint32_t index = 0; plat::regEnumKey(log, index, name); ++index) {
        plat::RegKey subkey;
        // A name this long is logged with 234, the Windows code for "more data is available", and
        // skipped; later subkeys are still read.
        if (name.size() >= kRegistryBuffer) {
            getDebugLog() << "OldUnstLog::ReadFromRegistry: RegOpenKeyEx of subkey " << name.substr(0, kRegistryBuffer - 1)
                          << " failed with code 234" << std::endl;
            continue;
        }
        if (!plat::regOpenKey(log, name, plat::kRegRead, subkey)) {
            getDebugLog() << "OldUnstLog::ReadFromRegistry: RegOpenKeyEx of subkey " << name << " failed with code "
                          << plat::lastError() << std::endl;
            continue;
        }
        CStdString sectionName(name);
        renameSection(sectionName);
        readRegistryValues(GetOrAddSection(sectionName), subkey);
    }
    return true;
}

bool OldUnstLog::readRegistryValues(IniSection* section, const plat::RegKey& key) {
    if (!section || !key.valid()) return false;
    std::string name;
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    for (std::uint32_t index = 0; plat::regEnumValue(key, index, name, &type, &data); ++index) {
        // Ends the read of this key, unlike the skip below: values already added stay, later ones
        // are not read. Data of exactly 1024 bytes still fits, a name of 1024 characters does not.
        if (name.size() >= kRegistryBuffer || data.size() > kRegistryBuffer) break;
        CStdString valueName(name);
        valueName.TrimLeft();
        valueName.TrimRight();
        if (type != plat::kRegSz || valueName.empty()) continue;
        std::string text(data.begin(), data.end());
        // Registry string data normally includes its terminator: the bytes of "ab" plus a NUL
        // become "ab". Data without a NUL is kept whole.
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        section->AddValue(valueName, text);
    }
    return true;
}

// restructure comes last because it works on what both sources left in the model. Registry
// sections were renamed on the way in, whereas file sections keep their old names until convert.
void OldUnstLog::loadAll() {
    ReadFromRegistry();
    Read(source_.getFullPath());
    restructure();
}

void OldUnstLog::loadFile() {
    Read(source_.getFullPath());
    restructure();
}

// The order of the steps matters: step 1 can add "Tools" with the value "1" to "Install", and step
// 2 then finds it there and flags it as shared.
void OldUnstLog::restructure() {
    const OldLogTables& tables = oldLogTables();
    CStdString value;

    // 1. Entries of old groups move to where the current layout keeps them.
    for (const auto& row : tables.entryMoves) {
        if (row.section.empty()) continue;
        const CStdString s0 = withOwner(row.section, owner_);
        const CStdString s1 = withOwner(row.entry, owner_);
        const CStdString s2 = withOwner(row.newSection, owner_);
        const CStdString s3 = withOwner(row.newEntry, owner_);
        IniSection* from = GetSection(s0);
        if (!from || !from->GetValue(s1, value)) continue;
        // Without a new section the entry names a component to be dropped: the entry and the
        // section named after it are both removed.
        if (s2.empty()) {
            from->RemoveValue(s1);
            RemoveSection(s1, false);
            continue;
        }
        SetValue(s2, s3, value);
        from->RemoveValue(s1);
        if (s2.EqualsNoCase(kGroupSection)) SetValue(kGroupParent, kGroupSection, kGroupValue);
    }

    // 2. What the root lists without an owner was shared by every product.
    flagSharedTree("Install");

    // 3. Start-menu entries become items of their components.
    if (IniSection* startMenu = GetSection("StartMenu")) {
        for (const auto& row : tables.startMenuEntries) {
            if (row.name.empty() || !startMenu->GetValue(row.name, value)) continue;
            startMenu->RemoveValue(row.name);
            if (!value.empty()) SetValue(row.newSection, value, row.kind);
        }
        if (startMenu->GetValue("quenbar", value)) {
            SetValue(ownedName("Uninstaller_Special", owner_), "BaseGroup", value);
            startMenu->RemoveValue("quenbar");
        }
        // What the table and the base group did not take out goes to the uninstaller's own
        // section. This must follow the removals above, or those entries would be filed twice.
        std::vector<std::pair<CStdString, CStdString>> rest;
        entriesOf(startMenu, rest);
        const CStdString uninstallerStart = ownedName("Uninstaller_Start", owner_);
        for (const auto& [name, link] : rest) {
            if (!link.empty()) SetValue(uninstallerStart, name, link);
        }
        RemoveSection("StartMenu", false);
    }

    // 4. The scheduler's settings.
    if (IniSection* scheduler = GetSection("Scheduler_DIR")) {
        for (const Rename& pair : kSchedulerNames) {
            if (!scheduler->GetValue(pair.oldName, value)) continue;
            scheduler->RemoveValue(pair.oldName);
            if (!value.empty()) SetValue("Scheduler_Special", pair.newName, value);
        }
        RemoveSection("Scheduler_DIR", false);
    }

    // 5. The tools' Start-menu folders are no longer removed with them; their links are.
    for (const auto& name : tables.toolStartSections) {
        IniSection* section = name.empty() ? nullptr : GetSection(name);
        if (!section) continue;
        std::vector<std::pair<CStdString, CStdString>> entries;
        entriesOf(section, entries);
        for (const auto& [entry, kind] : entries) {
            if (std::strtol(kind.c_str(), nullptr, 10) == 2) section->RemoveValue(entry);
        }
    }
}

// Follows entries that have the value "1" and no comma in their name, and flags each in its
// "_Special" section. If the section holds A=1 and "B,X"=1, "A_Special" gets Shared=1 and
// InstalledBy set to the owner, the walk goes on into section A, and "B,X" is passed over.
void OldUnstLog::flagSharedTree(const CStdString& section) {
    // Depth first; a section already on the path closes a cycle and is not walked again,
    // nor is one walked before (flagging twice changes nothing).
    std::vector<CStdString> path;
    std::set<CStdString, NoCaseKeyOrder> done;
    auto walk = [&](auto& self, const CStdString& name) -> void {
        // The done set alone would end the recursion. The path is kept to tell a cycle, which is
        // logged, from a component listed under two parents, which is passed over silently.
        for (const auto& on : path) {
            if (on.EqualsNoCase(name)) {
                getDebugLog() << "OldUnstLog::flagSharedTree: component links form a cycle at " << name << std::endl;
                return;
            }
        }
        if (!done.insert(name).second) return;
        std::vector<std::pair<CStdString, CStdString>> entries;
        entriesOf(GetSection(name), entries);
        path.push_back(name);
        for (const auto& [entry, value] : entries) {
            if (entry.find(',') != std::string::npos || !value.EqualsNoCase("1")) continue;
            SetValue(entry + "_Special", "Shared", "1");
            SetValue(entry + "_Special", "InstalledBy", owner_);
            self(self, entry);
        }
        path.pop_back();
    };
    walk(walk, section);
}

void OldUnstLog::convertAll(UninstallLog& log) {
    for (std::size_t i = 0; i < GetSectionCount(); ++i) convert(GetSectionAt(i), log);
}

// Merges a section under its final name, except the driver list, which is split by source: the
// entry Foo=Generic becomes Foo=1 in "DriverList_Special,OEM_HostCD". The test is on the bare
// name, so a driver list that carries an owner is merged like other sections.
void OldUnstLog::convert(IniSection* section, UninstallLog& log) {
    if (!section) return;
    CStdString name = section->GetName();
    renameSection(name);
    if (!name.EqualsNoCase(kDriverList)) {
        log.mergeSection(name, *section, false);
        return;
    }
    std::vector<std::pair<CStdString, CStdString>> entries;
    entriesOf(section, entries);
    for (auto& [driver, source] : entries) {
        if (source.EqualsNoCase("Generic")) source = "OEM";
        const CStdString targetName = "DriverList_Special," + source + "_HostCD";
        IniSection listed(targetName);
        listed.AddValue(driver, "1");
        log.mergeSection(targetName, listed, true);
    }
}

// Deletes the registry log also for an object built on a file of its own, so anything still needed
// from there must be converted first. Neither deletion reports its result.
void OldUnstLog::Remove() {
    Registry registry;
    registry.DeleteKey("HKLM", kRegistryLog);
    if (FileOp::FileExists(source_)) FileOp::Remove(source_, 0);
}
