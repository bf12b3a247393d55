#pragma once
// The settings that stay when the user keeps them: a component's CIF file lists them in its
// section "<component>_Settings", a line each:
//   File, <path>                         a settings file
//   Registry, <root>, <key>[, <value>]   a registry value, or every value under the key and its
//                                        sub-keys
// Kept, they are taken out of the log's records of the components the run removes, before
// any of those goes; so are the records of the folders and keys that hold them, which would
// go whole: such a folder or key stays while anything is left in it.

#include <vector>

#include "foundation/CStdStr.h"

class CifFile;
class UninstallLog;

class KeptSettings {
public:
    // Adds what the component's CIF file (its defines loaded) lists; a line of another form
    // is logged and skipped.
    void add(const CStdString& component, CifFile& cif);
    bool empty() const { return files_.empty() && registry_.empty(); }

    // Takes the kept items, and the folders and keys that hold them, out of the component's
    // records; how many records went.
    int unrecord(UninstallLog& log, const CStdString& component) const;

private:
    struct RegistryItem {
        CStdString root;
        CStdString key;
        CStdString value;  // empty: the whole key
    };

    bool keepsFile(const CStdString& path) const;
    bool keepsValue(const CStdString& root, const CStdString& key, const CStdString& value) const;
    bool folderHoldsKept(const CStdString& folder) const;
    bool keyHoldsKept(const CStdString& root, const CStdString& key) const;

    std::vector<CStdString> files_;
    std::vector<RegistryItem> registry_;
};
