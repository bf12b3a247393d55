#pragma once
// An uninstall log object's own changes since it was last loaded from its file or saved, in
// order. A model that does not hold the file's content (never loaded, cleared, read from
// elsewhere) saves by making these changes again on the file as it is at the save, so that
// what another writer put there or took away meanwhile stays as that writer left it.
// Only UninstallLog.cpp and UninstallLogJournal.cpp include this file.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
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

    void clear();
    bool empty() const { return changes_.empty(); }
    // Makes the changes again on the model, in order.
    void replay(IniFile& ini) const;

private:
    enum class Kind : std::uint8_t {
        kSetValue,
        kRemoveValue,
        kAddSection,
        kAppendSection,
        kRemoveSection,
        kRemoveEmptySection,
        kMerge
    };
    using Pairs = std::vector<std::pair<CStdString, CStdString>>;
    // A text of the journal: where it lies (its block in the high half, its offset there in the
    // low half) and its size.
    struct Text {
        std::uint64_t at = 0;
        std::size_t size = 0;
    };
    // A removal of every record of a large product is one change per record: a change holds no
    // text of its own (its name and value lie one after the other in a block), and a run of
    // changes in one section names it once.
    struct Change {
        Kind kind;
        bool overwrite = false;
        std::uint32_t section = 0;  // its place in sections_
        std::uint32_t nameSize = 0;
        std::uint32_t valueSize = 0;
        std::uint32_t pairs = 0;  // of an appended or merged section: 1 + its place in pairs_
        std::uint64_t text = 0;   // where its name starts (Text::at)
    };
    static Pairs pairsOf(const IniSection& section);
    void add(Kind kind, const CStdString& section, const CStdString* name = nullptr, const CStdString* value = nullptr);
    // Keeps the texts one after the other in one block; where the first starts.
    std::uint64_t keep(std::string_view first, std::string_view second = {});
    std::string_view view(std::uint64_t at, std::size_t size) const;

    // The texts, in blocks that are never moved nor grown past their room: megabytes of names
    // are written once, not copied again each time they double.
    std::vector<std::string> blocks_;
    std::vector<Text> sections_;
    // Grown a block at a time: the changes already there are never moved.
    std::deque<Change> changes_;
    std::vector<Pairs> pairs_;
};
