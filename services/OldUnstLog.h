#pragma once
// Uninstall records of earlier releases, read and converted into the current UninstallLog so
// that what an older release installed can still be removed. Three sources:
//   - the registry log HKLM "Software\Quenbar\UnstLog", one subkey per section, one string
//     value per entry, followed by the file "Qenfiles.log" of the system folder (loadAll);
//   - the file "QenFiles.usr" of the system folder, alone (loadFile).
// A conversion reads (renaming registry sections), restructures within this model, then
// copies every section into the new log with a final renaming. The sources are never
// changed; only Remove deletes them.
//
// Which old sections map to which new ones is product-family data of the earlier releases:
// it comes from a table file (OldLogTables::Read), not from the code.

#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"
#include "foundation/PathObject.h"
#include "platform/Registry.h"

class UninstallLog;

// The conversion tables. "%s" in an entry move stands for the owner.
struct OldLogTables {
    struct Rename {
        CStdString oldName;
        CStdString newName;
    };
    struct EntryMove {
        CStdString section;
        CStdString entry;
        CStdString newSection;  // empty: the entry's component is dropped
        CStdString newEntry;
    };
    struct StartMenuEntry {
        CStdString name;        // entry of the old "StartMenu" section
        CStdString newSection;  // a component's Start-menu section ("..._START")
        CStdString kind;        // "1" link, "2" folder
    };

    std::vector<Rename> sectionRenames;
    std::vector<CStdString> ownerPrefixes;
    std::vector<EntryMove> entryMoves;
    std::vector<StartMenuEntry> startMenuEntries;
    std::vector<CStdString> toolStartSections;

    // Reads a table file: sections [SectionRenames], [OwnerPrefixes], [EntryMoves],
    // [StartMenuEntries] and [ToolStartSections], one row per line, columns separated by
    // "|", lines beginning with ";" are comments. Replaces the tables; false (tables empty)
    // when the file cannot be read.
    bool Read(const CStdString& path);
    void clear();
};

// The process-wide tables, read on first use from "OldLogTables.ini" in the program folder;
// empty when that file is missing.
OldLogTables& oldLogTables();

class OldUnstLog : public IniFile {
public:
    // The registry log and "Qenfiles.log" of the system folder.
    OldUnstLog();
    // A file of its own ("QenFiles.usr").
    explicit OldUnstLog(const PathObject& source);
    ~OldUnstLog() override;

    void setOwner(const CStdString& owner) { owner_ = owner; }
    CStdString getOwner() const { return owner_; }
    // Appends "," and the owner when the name holds no "," and there is an owner.
    void appendOwner(CStdString& name) const;
    void renameSection(CStdString& name) const;

    bool ReadFromRegistry();
    bool readRegistryValues(IniSection* section, const plat::RegKey& key);
    void loadAll();
    void loadFile();
    void restructure();
    void flagSharedTree(const CStdString& section);
    void convertAll(UninstallLog& log);
    void convert(IniSection* section, UninstallLog& log);
    // Deletes the registry log and the source file.
    void Remove();

private:
    CStdString owner_;
    PathObject source_;
};
