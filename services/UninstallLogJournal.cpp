#include "services/UninstallLogJournal.h"

#include <memory>

namespace {

std::unique_ptr<IniSection> sectionOf(const CStdString& name,
                                      const std::vector<std::pair<CStdString, CStdString>>& pairs) {
    auto section = std::make_unique<IniSection>(name);
    for (const auto& [key, value] : pairs) section->AddValue(key, value);
    return section;
}

}  // namespace

UninstallLogJournal::Pairs UninstallLogJournal::pairsOf(const IniSection& section) {
    Pairs pairs;
    for (auto& [name, value] : IniPairs(section)) pairs.emplace_back(std::move(name), std::move(value));
    return pairs;
}

void UninstallLogJournal::add(Kind kind, const CStdString& section, const CStdString* name, const CStdString* value) {
    // The same section as the change before (byte for byte): its name is kept once.
    if (sections_.empty() || changes_.empty() || view(sections_[changes_.back().section]) != section) {
        sections_.push_back(Text{texts_.size(), section.size()});
        texts_.append(section);
    }
    Change change{kind};
    change.section = static_cast<std::uint32_t>(sections_.size() - 1);
    change.text = texts_.size();
    if (name) {
        change.nameSize = static_cast<std::uint32_t>(name->size());
        texts_.append(*name);
    }
    if (value) {
        change.valueSize = static_cast<std::uint32_t>(value->size());
        texts_.append(*value);
    }
    changes_.push_back(change);
}

void UninstallLogJournal::setValue(const CStdString& section, const CStdString& name, const CStdString& value) {
    add(Kind::kSetValue, section, &name, &value);
}

void UninstallLogJournal::removeValue(const CStdString& section, const CStdString& name) {
    add(Kind::kRemoveValue, section, &name);
}

void UninstallLogJournal::addSection(const CStdString& name) { add(Kind::kAddSection, name); }

void UninstallLogJournal::appendSection(const IniSection& section) {
    pairs_.push_back(pairsOf(section));
    add(Kind::kAppendSection, section.GetName());
    changes_.back().pairs = static_cast<std::uint32_t>(pairs_.size());
}

void UninstallLogJournal::removeSection(const CStdString& name, bool onlyEmpty) {
    add(onlyEmpty ? Kind::kRemoveEmptySection : Kind::kRemoveSection, name);
}

void UninstallLogJournal::mergeSection(const CStdString& name, const IniSection& from, bool overwrite) {
    pairs_.push_back(pairsOf(from));
    add(Kind::kMerge, name);
    changes_.back().pairs = static_cast<std::uint32_t>(pairs_.size());
    changes_.back().overwrite = overwrite;
}

void UninstallLogJournal::clear() {
    changes_.clear();
    texts_.clear();
    sections_.clear();
    pairs_.clear();
}

void UninstallLogJournal::replay(IniFile& ini) const {
    for (const Change& change : changes_) {
        const CStdString section(view(sections_[change.section]));
        const CStdString name(std::string_view(texts_).substr(change.text, change.nameSize));
        switch (change.kind) {
            case Kind::kSetValue: {
                const std::string_view value =
                    std::string_view(texts_).substr(change.text + change.nameSize, change.valueSize);
                ini.GetOrAddSection(section)->AddValue(name, CStdString(value));
                break;
            }
            case Kind::kRemoveValue:
                if (IniSection* found = ini.GetSection(section)) found->RemoveValue(name);
                break;
            case Kind::kAddSection: ini.GetOrAddSection(section); break;
            case Kind::kAppendSection: ini.AddSection(sectionOf(section, pairs_[change.pairs - 1]).release()); break;
            case Kind::kRemoveEmptySection: {
                const IniSection* found = ini.GetSection(section);
                if (found && found->GetValueCount() == 0) ini.RemoveSection(section, false);
                break;
            }
            case Kind::kRemoveSection: ini.RemoveSection(section, false); break;
            case Kind::kMerge:
                ini.GetOrAddSection(section)->Merge(*sectionOf(section, pairs_[change.pairs - 1]), change.overwrite);
                break;
        }
    }
}
