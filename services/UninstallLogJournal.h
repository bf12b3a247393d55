#pragma once
// An uninstall log object's own changes since it was last loaded from its file or saved, in
// order. A model that does not hold the file's content (never loaded, cleared, read from
// elsewhere) saves by making these changes again on the file as it is at the save, so that
// what another writer put there or took away meanwhile stays as that writer left it.
// Only UninstallLog.cpp and UninstallLogJournal.cpp include this file.

#include <string>
#include <utility>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"

class UninstallLogJournal {
public:
    void setValue(const CStdString& section, const CStdString& name, const CStdString& value);
    void removeValue(const CStdString& section, const CStdString& name);
    // The section of that name, made (empty) when missing.
    void addSection(const CStdString& name);
    // A further section, even where one of its name is there already, with its pairs.
    void appendSection(const IniSection& section);
    // The first section of that name; with onlyEmpty only when it holds nothing there either
    // (it went because its last entry did).
    void removeSection(const CStdString& name, bool onlyEmpty);
    // IniSection::Merge of those pairs into the section of that name, made when missing.
    void mergeSection(const CStdString& name, const IniSection& from, bool overwrite);

    void clear() { changes_.clear(); }
    bool empty() const { return changes_.empty(); }
    // Makes the changes again on the model, in order.
    void replay(IniFile& ini) const;

private:
    enum class Kind {
        kSetValue,
        kRemoveValue,
        kAddSection,
        kAppendSection,
        kRemoveSection,
        kRemoveEmptySection,
        kMerge
    };
    using Pairs = std::vector<std::pair<CStdString, CStdString>>;
    struct Change {
        Kind kind;
        CStdString section;
        CStdString name;
        CStdString value;
        Pairs pairs;  // of an appended or merged section
        bool overwrite = false;
    };
    static Pairs pairsOf(const IniSection& section);

    std::vector<Change> changes_;
};
