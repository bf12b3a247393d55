#pragma once
// The settings that stay when the user keeps them: a component's CIF file lists them in its
// section "<component>_Settings", a line each:
//   File, <path>                         a settings file (a full path)
//   Registry, <root>, <key>[, <value>]   a registry value, or the whole key with its sub-keys
// Kept, they stay recorded as the kept settings of their product: the log's component
// "Kept Settings" below the product's "Uninstaller", which outlives every other component of
// the product. With them go there the records of the folders that hold them, which would go
// whole: such a folder stays while a setting in it stays and goes with the last. The records
// of keys that hold them go to the uninstaller's records, so that every key the kept settings
// record is a setting kept whole: removing a value also removes its key once empty, and such
// a key goes at the latest with the uninstaller. A setting that lies in such a folder or key
// and that nothing records is recorded too: the folder's or key's removal would have taken it.
// Nothing else is ever added. Only what is on the computer is kept: the record of a setting
// the user deleted goes, and so does a folder that then holds no setting (it goes as its
// component would have taken it).

#include <utility>
#include <vector>

#include "foundation/CStdStr.h"

class CifFile;
class UninstallLog;

// The component, below the product's "Uninstaller", that records the product's kept settings.
extern const char* const kKeptSettingsComponent;

class KeptSettings {
public:
    // Adds what the component's CIF file (its defines loaded) lists; a line of another form
    // is logged and skipped.
    void add(const CStdString& component, CifFile& cif);
    // Adds the settings that the component records (what keep put there): its files, its
    // values and its keys, each kept whole.
    void addRecorded(const UninstallLog& log, const CStdString& component);
    // Forgets the settings that are not on the computer (any more).
    void dropMissing();
    bool empty() const { return settings_.empty(); }

    // Takes the records of `from` that are kept settings or hold one out of its records: the
    // settings and the folders holding them into those of `to`, the keys holding them into
    // those of `keysTo` (an empty name: only out). Records in `to` the settings that lie in a
    // folder or key so taken and that it does not record yet. Without `wholeKeys` what lies in
    // a key kept whole is no setting of `from` (the uninstaller's own entry in the list of
    // installed programs goes, whatever key a CIF file keeps). The records that left `from`
    // (type and entry) are appended to `records` when given; how many.
    using Records = std::vector<std::pair<unsigned, CStdString>>;
    int keep(UninstallLog& log, const CStdString& from, const CStdString& to, const CStdString& keysTo,
             bool wholeKeys = true, Records* records = nullptr) const;
    // Moves the records of `from` that are neither a kept setting nor hold one to `to`; how
    // many.
    int release(UninstallLog& log, const CStdString& from, const CStdString& to) const;

private:
    struct Setting {
        bool file = false;
        CStdString root;    // registry
        CStdString path;    // a file's normalised full path, or a registry key
        std::string place;  // a file's place (PlaceKeys), by which records are compared
        CStdString value;   // registry
        bool wholeKey = false;
    };
    enum class Role { kOther, kSetting, kHolder };

    void addFile(const CStdString& path, const CStdString& component, const CStdString& line);
    void addRegistry(Setting setting);
    // What the record is to the kept settings; for a holder, the settings it holds.
    Role roleOf(unsigned type, const CStdString& entry, std::vector<const Setting*>* held, bool wholeKeys = true) const;
    static unsigned typeOf(const Setting& setting);
    static CStdString recordOf(const Setting& setting);

    std::vector<Setting> settings_;
};
