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

void UninstallLogJournal::setValue(const CStdString& section, const CStdString& name, const CStdString& value) {
    changes_.push_back({Kind::kSetValue, section, name, value, {}});
}

void UninstallLogJournal::removeValue(const CStdString& section, const CStdString& name) {
    changes_.push_back({Kind::kRemoveValue, section, name, {}, {}});
}

void UninstallLogJournal::addSection(const CStdString& name) {
    changes_.push_back({Kind::kAddSection, name, {}, {}, {}});
}

void UninstallLogJournal::appendSection(const IniSection& section) {
    changes_.push_back({Kind::kAppendSection, section.GetName(), {}, {}, pairsOf(section)});
}

void UninstallLogJournal::removeSection(const CStdString& name, bool onlyEmpty) {
    changes_.push_back({onlyEmpty ? Kind::kRemoveEmptySection : Kind::kRemoveSection, name, {}, {}, {}});
}

void UninstallLogJournal::mergeSection(const CStdString& name, const IniSection& from, bool overwrite) {
    changes_.push_back({Kind::kMerge, name, {}, {}, pairsOf(from), overwrite});
}

void UninstallLogJournal::replay(IniFile& ini) const {
    for (const Change& change : changes_) {
        switch (change.kind) {
            case Kind::kSetValue: ini.GetOrAddSection(change.section)->AddValue(change.name, change.value); break;
            case Kind::kRemoveValue:
                if (IniSection* section = ini.GetSection(change.section)) section->RemoveValue(change.name);
                break;
            case Kind::kAddSection: ini.GetOrAddSection(change.section); break;
            case Kind::kAppendSection: ini.AddSection(sectionOf(change.section, change.pairs).release()); break;
            case Kind::kRemoveEmptySection: {
                const IniSection* section = ini.GetSection(change.section);
                if (section && section->GetValueCount() == 0) ini.RemoveSection(change.section, false);
                break;
            }
            case Kind::kRemoveSection: ini.RemoveSection(change.section, false); break;
            case Kind::kMerge:
                ini.GetOrAddSection(change.section)->Merge(*sectionOf(change.section, change.pairs), change.overwrite);
                break;
        }
    }
}
