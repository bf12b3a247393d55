/*
 * Records edits to an uninstall log as compact entries and can apply them again, in order, to
 * another IniFile. Each public edit goes through add, which stores its texts with keep and queues
 * one Change; appended and merged sections also put their pairs in pairs_. The entries refer to
 * one another by position and offset, so the four containers only grow, until clear empties them
 * together. replay reads everything back through view and leaves the journal as it was, so it can
 * run again.
 */
#include "services/UninstallLogJournal.h"

#include <algorithm>
#include <memory>

namespace {

// Rebuilds a section from its recorded pairs, in their recorded order; the caller owns the result.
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

std::uint64_t UninstallLogJournal::keep(std::string_view first, std::string_view second) {
    constexpr std::size_t kBlock = 64 * 1024;
    const std::size_t size = first.size() + second.size();
    // A text pair is never split across blocks, so a new block starts when the rest of the last
    // one is too small. A pair of 100,000 bytes gets a block of exactly that room, since it
    // exceeds the 65,536 minimum. With no blocks yet, even an empty text makes one, which gives
    // view a block to index.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlock, size));
    }
    std::string& block = blocks_.back();
    // Taken before the append, so the offset is where the new text begins: with three blocks and
    // 10 bytes in the last, the result is 0x20000000A, which view splits into block 2 and offset
    // 10.
    const std::uint64_t at = (static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.size();
    block.append(first).append(second);
    return at;
}

std::string_view UninstallLogJournal::view(std::uint64_t at, std::size_t size) const {
    return std::string_view(blocks_[at >> 32]).substr(at & 0xFFFFFFFFu, size);
}

void UninstallLogJournal::add(Kind kind, const CStdString& section, const CStdString* name, const CStdString* value) {
    // The same section as the change before (byte for byte): its name is kept once.
    if (sections_.empty() || changes_.empty() ||
        view(sections_[changes_.back().section].at, sections_[changes_.back().section].size) != section) {
        sections_.push_back(Text{keep(section), section.size()});
    }
    Change change{kind};
    change.section = static_cast<std::uint32_t>(sections_.size() - 1);
    const std::string_view nameText = name ? std::string_view(*name) : std::string_view();
    const std::string_view valueText = value ? std::string_view(*value) : std::string_view();
    change.nameSize = static_cast<std::uint32_t>(nameText.size());
    change.valueSize = static_cast<std::uint32_t>(valueText.size());
    // Both texts go in with one call, because replay finds the value at text + nameSize and that
    // holds only when they are adjacent in one block.
    change.text = keep(nameText, valueText);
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
    // Set after add, which creates the entry that back() refers to. The size after the push is the
    // place plus one: the first recorded section gets 1 and replay reads pairs_[0], while 0 stays
    // free for changes without pairs.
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
    blocks_.clear();
    sections_.clear();
    pairs_.clear();
}

void UninstallLogJournal::replay(IniFile& ini) const {
    for (const Change& change : changes_) {
        const CStdString section(view(sections_[change.section].at, sections_[change.section].size));
        const CStdString name(view(change.text, change.nameSize));
        switch (change.kind) {
            case Kind::kSetValue: {
                const CStdString value(view(change.text + change.nameSize, change.valueSize));
                ini.GetOrAddSection(section)->AddValue(name, value);
                break;
            }
            case Kind::kRemoveValue:
                // A section that is missing from the target is not created just to remove a value
                // from it.
                if (IniSection* found = ini.GetSection(section)) found->RemoveValue(name);
                break;
            case Kind::kAddSection: ini.GetOrAddSection(section); break;
            // release() gives up ownership here, as the new section has to live on in the model.
            case Kind::kAppendSection: ini.AddSection(sectionOf(section, pairs_[change.pairs - 1]).release()); break;
            case Kind::kRemoveEmptySection: {
                // Emptiness is judged on the target at replay time, so a section that has gained
                // entries there is kept.
                const IniSection* found = ini.GetSection(section);
                if (found && found->GetValueCount() == 0) ini.RemoveSection(section, false);
                break;
            }
            case Kind::kRemoveSection: ini.RemoveSection(section, false); break;
            case Kind::kMerge:
                // The rebuilt section serves only as the source of the merge and is destroyed at
                // the end of this statement.
                ini.GetOrAddSection(section)->Merge(*sectionOf(section, pairs_[change.pairs - 1]), change.overwrite);
                break;
        }
    }
}
