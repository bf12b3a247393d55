/*
 * Keeps the uninstall log, an ini file in the system folder, as a model in memory that links
 * components into a tree and lists their items in sections named by component, item type and
 * owner. Edits made through addEntry, removeEntry and deleteSection change the model, note the
 * change in the journal and keep the lazily built indexes in step; the raw editing calls further
 * down drop the indexes instead. Load starts from the file and merges older formats into the
 * model. Saving compares the file with the fingerprint taken when it was read: an unchanged file
 * gets the whole model, a changed one gets the journal replayed on it, and a log that did not load
 * is never written.
 */
#include "services/UninstallLog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "services/OldUnstLog.h"
#include "services/UninstallLogIndex.h"
#include "services/UninstallLogJournal.h"

using namespace unstlog;

namespace {

const char* const kLogFile = "QenFiles.ulf";
const char* const kOldFormatFile = "QenFiles.usr";
const char* const kShared = "Shared";
const char* const kRequiredBy = "RequiredBy";

// Indexed by item type. Two types may share a section, as types 1 and 2 share "_Files"; kEntryKind
// then tells their entries apart.
const char* const kSuffix[kUnstItemTypeCount] = {"",       "_Files",  "_Files",   "_Reg",    "_Reg",
                                                 "_Start", "_Start",  "_Special", "_Service"};
// The number stored as an entry's value, by item type: in "_Files" an entry of type 1 holds "1"
// and one of type 2 holds "2". With 0 the value stays empty and itemViews does not filter by it.
const int kEntryKind[kUnstItemTypeCount] = {0, 1, 2, 1, 2, 1, 2, 0, 1};

// Built-in corrections of the tree: component, old parent, new parent, remove-empty flag.
struct ComponentMove {
    const char* component;
    const char* oldParent;
    const char* newParent;
    const char* removeEmpty;
};
// Load applies this each time. Once the link under the old parent is gone, ChangeComponent finds
// nothing and returns false, so repeating it changes nothing.
const ComponentMove kComponentMoves[] = {{"Glyphmere", "Tools", "Install", "1"}};

// Text without leading digits reads as 0, and what follows the digits is ignored, so "1x" reads as
// 1.
long decimalValue(const CStdString& text) { return std::strtol(text.c_str(), nullptr, 10); }

// A component is shared when its settings section without owner has Shared read as the number 1.
bool hasSharedFlag(const IniSection* special) {
    CStdString value;
    return special && special->GetValue(kShared, value) && decimalValue(value) == 1;
}

void commaElements(const CStdString& list, std::vector<CStdString>& elements) {
    StringTokenizer tokens(list, ',', StringTokenizer::kTrim);
    tokens.getAllTokens(elements);
}

PathObject systemFile(const char* name) {
    SystemPath path(SystemPath::kSystem);
    path.setFileName(name);
    return path;
}

// What a file holds, as a number: its lines' text hashed (0 when it is absent or cannot be read).
std::size_t fileFingerprint(const PathObject& path) {
    TextFile file;
    if (!FileOp::FileExists(path) || !file.Open(path.getFullPath(), 0, 0)) return 0;
    // Line by line: a log of a large product is megabytes, never copied whole for this.
    LineHash hash;
    CStdString line;
    while (file.ReadString(line)) hash.add(line);
    file.Close();
    return hash.value();
}

}  // namespace

bool isUninstallLogFile(const CStdString& path) { return UninstallLogReach().isLog(path); }

// The log's path is turned into its key once here, so a caller with many paths to test does better
// to keep one object than to call the free functions for each.
UninstallLogReach::UninstallLogReach() : log_(keys_.key(UninstallLog::getFilePath())) {}

bool UninstallLogReach::operator()(const CStdString& path) {
    if (log_.empty()) return false;
    const std::string key = keys_.key(path);
    // The key must equal the log's or go on with a '/' right after it: "<log>/a" matches, "<log>2"
    // does not. An equal prefix means the key is at least as long as the log's, so the index stays
    // in range.
    return key.compare(0, log_.size(), log_) == 0 && (key.size() == log_.size() || key[log_.size()] == '/');
}

bool UninstallLogReach::isLog(const CStdString& path) { return !log_.empty() && keys_.key(path) == log_; }

bool reachesUninstallLog(const CStdString& path) { return UninstallLogReach()(path); }

UninstallLog::UninstallLog(int loadMode)
    : index_(std::make_unique<ReferenceIndex>()),
      settings_(std::make_unique<SettingsIndex>()),
      others_(std::make_unique<OthersIndex>()),
      logged_(std::make_unique<LoggedIndex>()),
      journal_(std::make_unique<UninstallLogJournal>()) {
    // Mode 2 leaves the model empty and unloaded; any other mode reads the file at once, without
    // converting the older log and without saving.
    if (loadMode != 2) Load(false, false);
}

// Defined here, where the index and journal types are complete, as unique_ptr needs in order to
// delete them.
UninstallLog::~UninstallLog() = default;

UninstallLog& getUninstallLog() {
    // Created empty on the first call. A caller that needs the file's content must call Load
    // first.
    static UninstallLog log(2);
    return log;
}

// ---- sections, items and settings --------------------------------------------------------

CStdString UninstallLog::resolve(const CStdString& component) const {
    return component.empty() ? currentComponent_ : component;
}

bool UninstallLog::isShared(CStdString component) const {
    component = resolve(component);
    // The root counts as shared without any setting, so its section name never carries an owner.
    if (component.EqualsNoCase(kRoot)) return true;
    return hasSharedFlag(GetSection(component + kSpecialSuffix));
}

void UninstallLog::appendOwner(CStdString& name) const {
    if (!owner_.empty()) name += "," + owner_;
}

CStdString UninstallLog::getSection(unsigned type, const CStdString& component) const {
    return sectionName(type, component);
}

// With owner P and suffix "_Files", a private component C gives "C_Files,P" and a shared one
// "C_Files". The result refers to the one name kept in lastSection_ and is overwritten by the next
// call for another type, component or owner, so a caller that goes on working copies it. An
// invalid type gives an empty name.
const CStdString& UninstallLog::sectionName(unsigned type, const CStdString& component) const {
    static const CStdString none;
    if (type >= kUnstItemTypeCount) {
        getDebugLog() << "UninstallLog::getSection: invalid item type " << type << std::endl;
        return none;
    }
    // A removal asks for the same component's section once per item.
    SectionName& last = lastSection_;
    // Whether the component is shared also shapes the name but is not compared here. That is why
    // an edit of a settings section must clear `valid`.
    if (last.valid && last.type == type && last.component == component && last.owner == owner_) return last.name;
    CStdString name = component + kSuffix[type];
    if (!isShared(component)) appendOwner(name);
    last = SectionName{type, component, owner_, std::move(name), true, false, nullptr};
    return last.name;
}

// Null for an invalid type, and for a section that does not exist when `create` is false.
IniSection* UninstallLog::findSection(unsigned type, const CStdString& component, bool create) {
    // Read before anything can change the name kept.
    const CStdString& name = sectionName(type, component);
    if (name.empty()) return nullptr;
    // getSection has just named it: the section of that name is kept beside the name, while the
    // log's sections stay.
    SectionName& last = lastSection_;
    if (!last.found) {
        last.section = ini_.GetSection(name);
        // A look-up that found nothing is remembered too. It does not go stale, because
        // GetOrAddSection invalidates the kept name whenever it adds a section.
        last.found = true;
    }
    IniSection* section = last.section;
    if (!section && create) section = GetOrAddSection(CStdString(name));  // a copy: adding a section may change the name kept
    return section;
}

// Sets one entry and carries the change through the journal, the kept section name and the
// indexes. The old value must be read before it is overwritten, because the indexes have to take
// out exactly what they once counted for it.
void UninstallLog::addEntry(IniSection& section, const CStdString& name, const CStdString& value) {
    CStdString old;
    const bool known = section.GetValue(name, old);
    section.AddValue(name, value);
    const CStdString& sectionName = section.GetName();
    journal_->setValue(sectionName, name, value);
    const Places places = placesOf(sectionName);
    // A settings section says whether its component is shared, which names its sections.
    if (places == Places::kTexts) lastSection_.valid = false;
    // A registry record that changes kind (value or key) names another place; a path record that
    // does (file or folder) names the same place, but a folder keeps what lies in it.
    const bool sameKind = known && isKeyRecord(old) == isKeyRecord(value);
    const bool samePlace = known && (places != Places::kRegistry || sameKind);
    // A new entry has no old kind, so `sameKind` is false and it is only added. An entry that
    // turns from file to folder is taken out with -1 and put back with +1, although its place
    // stays the same.
    if (othersTracked() && places == Places::kTexts) {
        others_->textsChanged(*this, sectionName);
    } else if (othersTracked() && !sameKind) {
        if (known) others_->entry(*this, places, sectionName, name, old, -1);
        others_->entry(*this, places, sectionName, name, value, 1);
    }
    // The place is counted already, so its section is only marked as touched. For a new entry, or
    // a registry record that changes kind, the old place goes out before the new one comes in.
    if (index_->built && samePlace) {
        index_->touched(index_->id(sectionName));
    } else if (index_->built) {
        if (known) index_->entryRemoved(sectionName, name, old);
        index_->entryAdded(sectionName, name, value);
    }
    treeTouched(sectionName);
    changed();
}

void UninstallLog::removeEntry(IniSection& section, const CStdString& name) {
    CStdString old;
    // A name that is not there changes nothing, neither journal nor indexes. An emptied section
    // stays; removeItem is the one to delete it.
    if (!section.RemoveValue(name, old)) return;
    const CStdString& sectionName = section.GetName();
    journal_->removeValue(sectionName, name);
    const Places places = placesOf(sectionName);
    if (places == Places::kTexts) lastSection_.valid = false;
    if (othersTracked() && places == Places::kTexts) {
        others_->textsChanged(*this, sectionName);
    } else if (othersTracked()) {
        others_->entry(*this, places, sectionName, name, old, -1);
    }
    if (index_->built) index_->entryRemoved(places, sectionName, name, old);
    treeTouched(sectionName);
    changed();
}

// The name is taken by value because callers pass the section's own name, which would vanish with
// the section halfway through.
void UninstallLog::deleteSection(CStdString name, bool emptied) {
    IniSection* section = ini_.GetSection(name);
    if (!section) return;
    journal_->removeSection(name, emptied);
    const bool others = othersTracked();
    // The indexes need each entry's name and value to take it out, so this must happen while the
    // section still exists.
    if (index_->built || others) {
        forEachEntry(section, [&](const CStdString& entry, const CStdString& value) {
            if (index_->built) index_->entryRemoved(name, entry, value);
            if (others) others_->entry(*this, name, entry, value, -1);
        });
        if (index_->built) index_->touched(index_->id(name));
    }
    ini_.RemoveSection(name, false);
    // This drops the kept pointers to the removed section before the GetSection below or a later
    // call could use them.
    sectionsChanged();
    treeTouched(name);
    if (others) others_->sectionGone(*this, name);
    // A second section of the same name now stands in its place; the indexes do not know it.
    if (GetSection(name)) {
        if (index_->built) index_->reset();
        others_->built = false;
    }
    changed();
}

bool UninstallLog::addItem(unsigned type, CStdString component, const CStdString& item) {
    component = resolve(component);
    IniSection* section = findSection(type, component, true);
    if (!section) return false;
    CStdString value;
    // Types of kind 0 store an empty value; the others store "1" or "2", by which itemViews finds
    // them again.
    if (kEntryKind[type] != 0) value.Format("%d", kEntryKind[type]);
    addEntry(*section, item, value);
    return true;
}

// True means that the section existed, not that the item was in it. A section left without entries
// is deleted, and the journal is told that it went because it was empty.
bool UninstallLog::removeItem(unsigned type, CStdString component, const CStdString& item) {
    component = resolve(component);
    IniSection* section = findSection(type, component, false);
    if (!section) return false;
    removeEntry(*section, item);
    if (section->GetValueCount() == 0) deleteSection(section->GetName(), true);
    return true;
}

// Looks at the entry's name alone, not at its stored kind: two types that share a section get the
// same answer. itemViews, by contrast, filters by kind.
bool UninstallLog::hasItem(unsigned type, CStdString component, const CStdString& item) const {
    component = resolve(component);
    const CStdString name = getSection(type, component);
    if (name.empty()) return false;
    const IniSection* section = GetSection(name);
    CStdString value;
    return section && section->GetValue(item, value);
}

void UninstallLog::getItems(unsigned type, CStdString component, SortedList<CStdString>& list) const {
    std::vector<CStdString> entries;
    appendItems(type, std::move(component), entries);
    // Inserted in one batch, so the sorted list need not make room for the items one at a time.
    list.insertEach(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

void UninstallLog::appendItems(unsigned type, CStdString component, std::vector<CStdString>& items) const {
    std::vector<std::string_view> views;
    itemViews(type, std::move(component), views);
    items.reserve(items.size() + views.size());
    // The views point into the section's own storage, so they are copied before anything can
    // change the section.
    for (const std::string_view item : views) items.emplace_back(item);
}

// Appends views that hold only while the section stays unchanged. A missing section or an invalid
// type adds nothing.
void UninstallLog::itemViews(unsigned type, CStdString component, std::vector<std::string_view>& items) const {
    component = resolve(component);
    const CStdString name = getSection(type, component);
    if (name.empty()) return;
    const IniSection* section = GetSection(name);
    if (!section) return;
    const long kind = kEntryKind[type];
    items.reserve(items.size() + section->GetValueCount());
    section->forEachPair([&](std::string_view entry, std::string_view value) {
        // For a type of kind 2, an entry with value "2" is kept and one with "1" belongs to the
        // other type of the section. Kind 0 takes every entry.
        if (kind == 0 || decimalOf(value) == kind) items.push_back(entry);
    });
}

// A missing section, a missing entry and an empty value all give an empty text, so callers cannot
// tell them apart.
CStdString UninstallLog::getSpecial(CStdString component, const CStdString& name) const {
    component = resolve(component);
    CStdString value;
    if (const IniSection* section = GetSection(getSection(kUnstSpecial, component))) section->GetValue(name, value);
    return value;
}

void UninstallLog::setSpecial(CStdString component, const CStdString& name, const CStdString& value) {
    component = resolve(component);
    if (IniSection* section = findSection(kUnstSpecial, component, true)) addEntry(*section, name, value);
}

// Adds the item once, ignoring case, and leaves the text already there as it is written: "A, B"
// with C becomes "A, B,C", and "A," becomes "A,C" without a second comma.
void UninstallLog::addToList(CStdString component, const CStdString& name, const CStdString& item) {
    component = resolve(component);
    CStdString value = getSpecial(component, name);
    if (value.empty()) {
        value = item;
    } else {
        std::vector<CStdString> elements;
        commaElements(value, elements);
        for (const auto& element : elements) {
            if (element.EqualsNoCase(item)) return;
        }
        if (value.back() != ',') value += ',';
        value += item;
    }
    setSpecial(component, name, value);
}

// Drops each element equal to the item, ignoring case: "A,B,C" without b becomes "A,C". When the
// last element goes, the entry stays with an empty value.
void UninstallLog::removeFromList(CStdString component, const CStdString& name, const CStdString& item) {
    component = resolve(component);
    const CStdString value = getSpecial(component, name);
    if (value.empty()) return;
    std::vector<CStdString> elements;
    commaElements(value, elements);
    CStdString kept;
    bool first = true;
    for (const auto& element : elements) {
        if (element.EqualsNoCase(item)) continue;
        if (!first) kept += ',';
        kept += element;
        first = false;
    }
    // The setting is written, and so journaled, only when the rebuilt text differs by more than
    // case.
    if (!kept.EqualsNoCase(value)) setSpecial(component, name, kept);
}

bool UninstallLog::isInList(const CStdString& component, const CStdString& name,
                            const CStdString& item) const {
    std::vector<CStdString> elements;
    commaElements(getSpecial(resolve(component), name), elements);
    for (const auto& element : elements) {
        if (element.EqualsNoCase(item)) return true;
    }
    return false;
}

// Both caches hold pointers to sections, which become stale when sections are added or removed.
void UninstallLog::sectionsChanged() {
    settings_->built = false;
    lastSection_.valid = false;
}

// For changes that do not report their single entries to the indexes. Each index is built again
// when it is next read.
void UninstallLog::resetIndexes() {
    filePlace_.clear();
    index_->reset();
    others_->built = false;
    logged_->built = false;
    sectionsChanged();
}

void UninstallLog::treeTouched(const CStdString& section) {
    // The index lists the sections it was built from. A change elsewhere, such as an added file
    // item, leaves it standing.
    if (logged_->built && logged_->dependsOn.count(section)) logged_->built = false;
}

// Finds the settings section by a map from component to its plain and owned sections, without
// composing a name. A shared component, or any component while no owner is set, uses "C_Special";
// a private one of owner P uses "C_Special,P". The result may be null.
const IniSection* UninstallLog::settingsSection(const CStdString& component) const {
    SettingsIndex& index = *settings_;
    if (!index.built || index.owner != owner_) index.build(*this, owner_);
    const auto found = index.byComponent.find(component);
    if (found == index.byComponent.end()) return nullptr;
    const SettingsIndex::Sections& sections = found->second;
    const bool shared = component.EqualsNoCase(kRoot) || hasSharedFlag(sections.plain);
    return shared || owner_.empty() ? sections.plain : sections.owned;
}

// Appends to the list without clearing it, and leaves out empty elements such as the one a
// trailing comma gives.
void UninstallLog::getRequiredBy(const CStdString& component, std::vector<CStdString>& list) const {
    CStdString value;
    const IniSection* section = settingsSection(resolve(component));
    if (!section || !section->GetValue(kRequiredBy, value)) return;
    std::vector<CStdString> elements;
    commaElements(value, elements);
    for (auto& element : elements) {
        if (!element.empty()) list.push_back(std::move(element));
    }
}

bool UninstallLog::isInstalledByOthers(const CStdString& component) const {
    const CStdString installedBy = getSpecial(resolve(component), kInstalledBy);
    // The whole list is compared with the owner: for owner P, "P" gives false and "P,Q" or "Q"
    // gives true. An empty list gives false, as nobody is recorded.
    return !installedBy.empty() && !installedBy.EqualsNoCase(owner_);
}

// ---- the component tree -------------------------------------------------------------------

bool UninstallLog::AddComponent(CStdString component, const CStdString& parent, bool shared) {
    component = resolve(component);
    if (component.EqualsNoCase(parent)) {
        getDebugLog() << "UninstallLog::AddComponent: " << component << ": cannot be the same as its parent"
                      << std::endl;
        return false;
    }
    // Without a parent there is nothing to link, and that counts as success.
    if (parent.empty()) return true;
    CStdString parentName = parent;
    if (!isShared(parent)) appendOwner(parentName);
    IniSection* parentSection = GetOrAddSection(parentName);
    if (!parentSection) {
        getDebugLog() << "UninstallLog::AddComponent: could not load or create parent section " << parent << std::endl;
        return false;
    }
    CStdString link = component;
    if (shared) {
        if (IniSection* special = GetOrAddSection(component + kSpecialSuffix)) {
            // The flag must be set before addToList runs. That call finds the settings section
            // through isShared, and without the flag it would write InstalledBy to the section
            // with the owner in its name.
            addEntry(*special, kShared, "1");
            addToList(component, kInstalledBy, owner_);
        }
    } else {
        // The link is named like the child's own section: "C,P" for a private component of owner
        // P, plain "C" for a shared one. RemoveComponent and getChildren rely on this.
        appendOwner(link);
    }
    addEntry(*parentSection, link, "1");
    return true;
}

bool UninstallLog::RemoveComponent(CStdString component, bool ownerOnly) {
    getDebugLog() << "- Component: " << component << std::endl;
    component = resolve(component);
    // Withdraws only this owner from the component's InstalledBy list; its link and its sections
    // stay for the other owners.
    if (ownerOnly) {
        removeFromList(component, kInstalledBy, owner_);
        return true;
    }

    IniSection* root = ini_.GetSection(kRoot);
    if (!root) return false;
    // Must be read before the sections go, because the flag that decides the link's name stands in
    // one of them.
    const bool shared = isShared(component);
    CStdString link = component;
    if (!shared) appendOwner(link);

    // Breadth first from the root, each section once.
    std::vector<IniSection*> queue{root};
    NameSet seen{kRoot};
    bool metAgain = false;
    IniSection* holder = nullptr;
    CStdString value;
    for (std::size_t next = 0; next < queue.size() && !holder; ++next) {
        IniSection* section = queue[next];
        if (section->GetValue(link, value)) {
            holder = section;
            break;
        }
        forEachEntry(section, [&](const CStdString& entry, const CStdString&) {
            // An entry names its child's section directly, so "C,P" is looked up as it stands. An
            // entry without such a section is a leaf.
            IniSection* child = ini_.GetSection(entry);
            if (!child) return;
            if (seen.insert(entry).second) {
                queue.push_back(child);
            } else {
                metAgain = true;
            }
        });
    }
    if (!holder) {
        if (metAgain) {
            // Only a cycle is worth a line; a component linked under two parents is normal.
            PathCounter cycles;
            cycles.run(kRoot,
                       [&](const CStdString& name, PathCounter::Children& out) {
                           forEachEntry(GetSection(name), [&](const CStdString& entry, const CStdString&) {
                               if (GetSection(entry)) out.push_back(entry);
                           });
                       },
                       "UninstallLog::RemoveComponent");
        }
        return false;
    }
    removeEntry(*holder, link);

    // Exactly the component's own sections: its name, each known suffix and the owner rule
    // by which they were written. Another component whose name merely begins with this
    // one's (C and C_X) keeps its sections.
    // Names first: deleting "<name>_Special" ends the component's shared state.
    std::vector<CStdString> own;
    std::set<CStdString, NoCaseKeyOrder> seenNames;
    // Types that share a suffix give the same name twice; the set, which ignores case, keeps one
    // of them.
    for (unsigned type = 0; type < kUnstItemTypeCount; ++type) {
        CStdString name = getSection(type, component);
        if (seenNames.insert(name).second) own.push_back(std::move(name));
    }
    for (const auto& name : own) deleteSection(name);
    return true;
}

bool UninstallLog::ChangeComponent(CStdString component, const CStdString& oldParent,
                                   const CStdString& newParent, bool removeEmpty) {
    component = resolve(component);
    const CStdString oldName = getSection(kUnstComponent, oldParent);
    // Read before the old parent may be removed, then handed to AddComponent, so that the
    // component stays shared or private as it was.
    const bool shared = isShared(component);
    IniSection* oldSection = ini_.GetSection(oldName);
    CStdString link = component;
    if (!shared) appendOwner(link);
    CStdString value;
    // A component that is not linked under the old parent is left alone, which makes a repeated
    // move harmless.
    if (!oldSection || !oldSection->GetValue(link, value)) return false;
    removeEntry(*oldSection, link);

    std::vector<CStdString> children;
    // Children of all owners count here, so a parent that another product still uses is not
    // removed as empty.
    getChildren(oldParent, children, true);
    if (children.empty() && removeEmpty) {
        getDebugLog() << "UninstallLog::ChangeComponent: need to remove " << oldParent << std::endl;
        RemoveComponent(oldParent, false);
    }
    return AddComponent(component, newParent, shared);
}

void UninstallLog::getChildren(CStdString component, std::vector<CStdString>& list, bool all) const {
    component = resolve(component);
    CStdStringList entries(CStdStringList::kRejectDuplicates);
    getItems(kUnstComponent, component, entries);
    CStdString name, tag;
    for (const auto& entry : entries) {
        // A shared child is listed when this owner is in its InstalledBy list, a private one when
        // the owner in its link matches: for owner P, "C,P" gives "C" and "C,Q" is passed over.
        // With `all`, both of those links are listed, each as "C".
        if (isShared(entry)) {
            if (all || isInList(entry, kInstalledBy, owner_)) list.push_back(entry);
        } else {
            splitSectionName(entry, name, tag);
            if (all || tag.EqualsNoCase(owner_)) list.push_back(name);
        }
    }
}

void UninstallLog::getChildren(CStdString component, CStdStringList& list, bool all) const {
    std::vector<CStdString> children;
    getChildren(std::move(component), children, all);
    // The children come sorted: inserted one by one, each would walk the whole list.
    list.insertEach(std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
}

// The ancestor itself is not tested, only the children met below it; it counts as its own
// descendant only when a link leads back to it.
bool UninstallLog::isDescendant(const CStdString& ancestor, const CStdString& component, bool ownerOnly) const {
    return walkChildren(ancestor, !ownerOnly, [&](const CStdString&, const std::vector<CStdString>& children) {
        return std::any_of(children.begin(), children.end(),
                           [&](const CStdString& child) { return child.EqualsNoCase(component); });
    });
}

// Walks the tree depth first with its own stack, so deep trees do not use up the call stack.
// `walked` gets each component reached, with its children, and ends the walk by returning true;
// the result tells whether it did.
bool UninstallLog::walkChildren(
    const CStdString& ancestor, bool all,
    const std::function<bool(const CStdString&, const std::vector<CStdString>&)>& walked) const {
    // Children in their order; a component met again is not walked twice.
    struct Frame {
        std::vector<CStdString> children;
        std::size_t next = 0;
        std::string key;
    };
    // `onPath` holds the components between the ancestor and the current one, `done` those walked
    // to the end. Meeting one on the path again is a cycle and is logged; meeting a finished one
    // means two parents share it, which is normal.
    NameSet onPath, done;
    std::vector<Frame> stack(1);
    stack.back().key = ancestor;
    onPath.insert(stack.back().key);
    getChildren(ancestor, stack.back().children, all);
    if (walked(ancestor, stack.back().children)) return true;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children.size()) {
            onPath.erase(top.key);
            done.insert(top.key);
            stack.pop_back();
            continue;
        }
        // Copied, because pushing the new frame may move the stack's storage and with it the list
        // that `top` refers to.
        const CStdString child = top.children[top.next++];
        const std::string& key = child;
        if (onPath.count(key)) {
            getDebugLog() << "UninstallLog::isDescendant: component links form a cycle at " << child << std::endl;
            continue;
        }
        if (done.count(key)) continue;
        Frame frame;
        frame.key = key;
        getChildren(child, frame.children, all);
        if (walked(child, frame.children)) return true;
        onPath.insert(key);
        stack.push_back(std::move(frame));
    }
    return false;
}

bool UninstallLog::isLogged(const CStdString& component, bool ownerOnly) const {
    // The question over all owners walks the tree anew each time. The one for the current owner is
    // answered from a set of reached components, built once per owner and dropped when a section
    // it depends on changes.
    if (!ownerOnly) return isDescendant(kRoot, resolve(component), false);
    LoggedIndex& logged = *logged_;
    if (!logged.built || logged.owner != owner_) logged.build(*this);
    return logged.reached.count(resolve(component)) != 0;
}

bool UninstallLog::hasComponents() const {
    const IniSection* root = GetSection(kRoot);
    return root && root->GetValueCount() > 0;
}

// "C_Files,P" gives "C_Files" and "P"; a name without a comma leaves `second` empty.
void UninstallLog::splitSectionName(const CStdString& name, CStdString& first, CStdString& second) {
    first.clear();
    second.clear();
    StringTokenizer tokens(name, ',', 0);
    tokens.nextToken(first);
    tokens.nextToken(second);
}

void UninstallLog::getOwners(CStdStringList& list) const {
    list = CStdStringList(CStdStringList::kRejectDuplicates);
    // Sorted at once: one insertion at a time would move the list's tail for every owner.
    std::vector<CStdString> tags;
    CStdString name, tag;
    // Looks at the root's direct entries only. A shared component's link has no owner and adds an
    // empty tag.
    forEachEntry(GetSection(kRoot), [&](const CStdString& entry, const CStdString&) {
        splitSectionName(entry, name, tag);
        tags.push_back(tag);
    });
    list.insertEach(tags.begin(), tags.end());
}

// Tells how often the log refers to the item. The index is built in two stages, first the entries
// and then the weights computed from them, so the order of the two calls matters; edits may leave
// only the weights to be computed again.
int UninstallLog::countItemReferences(unsigned type, const CStdString& item) {
    if (type >= kUnstItemTypeCount) {
        getSection(type, item);  // logs the invalid type
        return 0;
    }
    ReferenceIndex& index = *index_;
    const bool building = !index.built || !index.weightsValid;
    if (!index.built) index.indexEntries(*this);
    if (!index.weightsValid) index.computeWeights(*this);
    if (building) changed();
    const std::int64_t count = index.count(type, item);
    // The count is kept in 64 bits and capped, so it cannot turn negative in an int.
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

std::string UninstallLog::placeOf(unsigned type, const CStdString& item) const { return index_->itemKey(type, item); }

const std::string& UninstallLog::filePlace() const {
    // The place is kept until resetIndexes clears it, since it depends on the index's way of
    // making keys.
    if (filePlace_.empty()) filePlace_ = placeOf(kUnstFile, getFilePath());
    return filePlace_;
}

// Gives the index with its entries alone. Callers that only ask which sections hold an item are
// spared the weights.
UninstallLog::ReferenceIndex& UninstallLog::referenceEntries() const {
    if (!index_->built) index_->indexEntries(*this);
    return *index_;
}

bool UninstallLog::othersTracked() {
    // Built for another owner: built again when it is next read.
    if (others_->built && others_->owner != owner_) others_->built = false;
    return others_->built;
}

// Built at the first question for the current owner and then kept up to date by addEntry,
// removeEntry and deleteSection. A change of owner makes the next question build it again.
UninstallLog::OthersIndex& UninstallLog::othersIndex() const {
    if (!others_->built || others_->owner != owner_) others_->build(*this);
    return *others_;
}

bool UninstallLog::othersName(const std::string& place) const { return othersIndex().named.count(place) != 0; }

bool UninstallLog::othersNameWithin(const std::string& place) const { return othersIndex().within.count(place) != 0; }

bool UninstallLog::othersNameAnything() const { return !othersIndex().named.empty(); }

bool UninstallLog::othersNameAbove(unsigned type, const std::string& place) const {
    return othersIndex().above(placesOf(type), place);
}

void UninstallLog::sectionsNaming(const std::string& place, std::vector<CStdString>& sections) const {
    const ReferenceIndex& index = referenceEntries();
    const SectionIds* found = index.holders.find(place);
    if (!found) return;
    for (std::uint32_t i = 0; i < found->size(); ++i) {
        const CStdString name = index.names[found->at(i)];
        if (placesOf(name) == Places::kTexts) continue;
        bool known = false;
        // Compared with the names already in the list as well, so calling this for several places
        // gathers each section once.
        for (const auto& section : sections) known = known || section.EqualsNoCase(name);
        if (!known) sections.push_back(name);
    }
}

// A tag decides by itself. Without one, the component is the part before the last underscore,
// "C_X" for "C_X_Files", and the section is another's when that component is not shared or others
// are recorded as its installers. Without an owner set, or without an underscore in the name, an
// untagged section is never another's.
bool UninstallLog::isOthersSection(const CStdString& section) const {
    CStdString first, tag;
    splitSectionName(section, first, tag);
    if (!tag.empty()) return !tag.EqualsNoCase(owner_);
    const std::size_t underscore = first.rfind('_');
    const CStdString component =
        underscore == std::string::npos ? CStdString() : CStdString(first.substr(0, underscore));
    return !owner_.empty() && !component.empty() && (!isShared(component) || isInstalledByOthers(component));
}

bool UninstallLog::recordsText(unsigned type, const CStdString& component, const CStdString& item,
                               bool others) const {
    if (type >= kUnstItemTypeCount || type == kUnstComponent) return false;
    // The sections that hold the item, from the index (a removal asks once per service or port):
    // only the first section of a name, as the model's look-ups see only that one.
    const ReferenceIndex& index = referenceEntries();
    const SectionIds* found = index.holders.find(index.itemKey(type, item));
    if (!found) return false;
    const CStdString suffix = kSuffix[type];
    CStdString first, tag;
    for (std::uint32_t i = 0; i < found->size(); ++i) {
        const CStdString name = index.names[found->at(i)];
        splitSectionName(name, first, tag);
        // With a component, the name before the comma must be exactly component and suffix.
        // Without one, any component's section of this type will do, but a bare suffix such as
        // "_Service" names no component and does not count.
        const bool named = component.empty() ? first.size() > suffix.size() &&
                                                   first.Right(static_cast<int>(suffix.size())).EqualsNoCase(suffix)
                                             : first.EqualsNoCase(component + suffix);
        if (named && isOthersSection(name) == others) return true;
    }
    return false;
}

void UninstallLog::applyComponentMoves() {
    for (const ComponentMove& move : kComponentMoves) {
        ChangeComponent(move.component, move.oldParent, move.newParent, CStdString(move.removeEmpty).EqualsNoCase("1"));
    }
}

// ---- files ------------------------------------------------------------------------------------

bool UninstallLog::Load(bool convertOlderLog, bool finish) {
    // The file is the truth: what the model held before (for example entries another
    // program removed from the file meanwhile) must not come back.
    Clear();
    const PathObject file = systemFile(kLogFile);
    readFrom(file);
    const bool unreadable = loadFailed();
    if (unreadable && doubtfulLine_) {
        getDebugLog() << "UninstallLog::Load: " << file.getFullPath() << " line " << doubtfulLine_
                      << " may hide a section header; it will not be written." << std::endl;
    } else if (unreadable) {
        getDebugLog() << "UninstallLog::Load: " << file.getFullPath()
                      << " could not be read or holds no \"Install\" section; it will not be written." << std::endl;
    }

    // The older records are merged after readFrom has emptied the journal, so they count as this
    // object's changes and are not lost if the save has to replay them on a changed file.
    const PathObject oldFormat = systemFile(kOldFormatFile);
    {
        OldUnstLog old(oldFormat);
        old.setOwner(owner_);
        old.loadFile();
        old.convertAll(*this);
    }
    if (convertOlderLog) {
        OldUnstLog old;
        old.setOwner(owner_);
        old.loadAll();
        old.convertAll(*this);
        if (finish) old.Remove();
    }
    // After the conversions, so that components which came from an older log are moved as well.
    applyComponentMoves();
    // The old file goes only once its records are saved; after a failed save it is there to be
    // converted again.
    if (finish && Save()) FileOp::Remove(oldFormat, 0);
    return !unreadable;
}

bool UninstallLog::Save() { return save(deleteOnSave_, CStdString()); }

// Never deletes the log, even when deletion on save is set: it writes the staging file and puts
// that in the log's place.
bool UninstallLog::SaveThrough(const CStdString& staging) { return save(false, staging); }

bool UninstallLog::save(bool mayDelete, const CStdString& staging) {
    const PathObject file = systemFile(kLogFile);
    const CStdString full = file.getFullPath();
    if (loadFailed()) {
        getDebugLog() << "UninstallLog::Save: not touching " << full << ": it did not load." << std::endl;
        return false;
    }
    // The model itself, while it holds the file as this object read or wrote it; else the file as
    // it is now with this object's changes made to it, so that another writer's (the engine
    // library during a wizard run, another installer) stay.
    IniFile current(0);
    IniFile* next = &ini_;
    // Suppose this object recorded C and another installer has since added D to the file. The
    // fingerprints differ, so the file with D is read into `current`, the journal adds C, and the
    // result holds both. A model that was never loaded takes the same path.
    if (!isLoaded() || fileFingerprint(file) != fingerprint_) {
        const bool present = FileOp::FileExists(file);
        if (present && (!current.Read(full) || current.GetDoubtfulLine() != 0)) {
            getDebugLog() << "UninstallLog::Save: not touching " << full
                          << ": it could not be read, or a line of it may hide a section header." << std::endl;
            return false;
        }
        const bool tree = current.FindSection(kRoot) != nullptr;
        // A fingerprint other than 0 says that there was a readable file when this model was
        // loaded. `next` still points at the model here, so the whole of it is written.
        if (isLoaded() && fingerprint_ != 0 && !tree) {
            // Replaying this object's changes there would leave a stub that records no product,
            // and every product's items unrecorded: this model is their last record.
            getDebugLog() << "UninstallLog::Save: " << full
                          << " is gone or holds no \"Install\" section since it was read; this log is written whole."
                          << std::endl;
        } else if (present && !tree) {
            getDebugLog() << "UninstallLog::Save: not touching " << full
                          << ": it could not be read or holds no \"Install\" section." << std::endl;
            return false;
        } else {
            if (isLoaded()) {
                getDebugLog() << "UninstallLog::Save: " << full
                              << " changed since it was read; this log's own changes are made to it." << std::endl;
            }
            if (journal_->empty()) {
                // Nothing of its own to make: it holds the file as it is.
                Clear();
                readFrom(file);
                return true;
            }
            journal_->replay(current);
            next = &current;
        }
    }
    // On failure the journal stays as it was, so a later save can still make these changes.
    if (!writeFile(*next, mayDelete, staging)) return false;
    if (next == &ini_) {
        fingerprint_ = fileFingerprint(file);
        // The file now holds these changes; the next replay must start from this state.
        journal_->clear();
    } else {
        // From now on this object holds the file.
        Clear();
        readFrom(file);
    }
    return true;
}

bool UninstallLog::writeFile(IniFile& next, bool mayDelete, const CStdString& staging) {
    const PathObject file = systemFile(kLogFile);
    const CStdString full = file.getFullPath();
    const IniSection* root = next.FindSection(kRoot);
    const bool componentsLeft = root && root->GetValueCount() > 0;
    // The log is deleted only when no component is left under the root. A file that is already
    // gone counts as deleted.
    if (mayDelete && !componentsLeft) return !FileOp::FileExists(file) || FileOp::Remove(file, 0);
    if (mayDelete) {
        getDebugLog() << "UninstallLog::Save: " << full << " still lists components; it is written, not deleted."
                      << std::endl;
    }
    if (!root) {
        // A log without its tree records no product, and every later reader refuses it.
        if (next.GetSectionCount() == 0 && !FileOp::FileExists(file)) return true;
        getDebugLog() << "UninstallLog::Save: not writing " << full << ": it would hold no \"Install\" section."
                      << std::endl;
        return false;
    }
    // A line the reader doubts would keep the log from being written ever after (Load), and
    // Windows' reader may take it for a header: such a record is not written.
    CStdString doubtful;
    if (next.WritesDoubtfulLine(doubtful)) {
        getDebugLog() << "UninstallLog::Save: not writing " << full << ": the line \"" << doubtful
                      << "\" may hide a section header." << std::endl;
        return false;
    }
    // IniFile::Write replaces a file whole; through a staging file the log changes when that
    // file is renamed over it.
    if (staging.empty()) return next.Write(full);
    // The log itself is untouched until the staging file is completely written.
    if (!next.Write(staging)) return false;
    if (!replaceFile(staging, full)) {
        getDebugLog() << "UninstallLog::Save: could not put " << staging << " in the place of " << full << " (error "
                      << plat::lastError() << ")." << std::endl;
        return false;
    }
    return true;
}

bool UninstallLog::isWritable() const {
    const PathObject file = systemFile(kLogFile);
    return !loadFailed() && canReplaceFile(file.getFullPath());
}

CStdString UninstallLog::getFilePath() { return systemFile(kLogFile).getFullPath(); }

bool UninstallLog::readFrom(const PathObject& path) {
    const CStdString full = path.getFullPath();
    // Another file goes through Read, which adds its content as this object's own changes and
    // leaves the model not loaded.
    if (!isUninstallLogFile(full)) return Read(full);
    // Reading the log's own file loads it (a missing one is a new, empty log). A file that gave
    // no tree (unreadable, or not a log at all) is kept as it is: writing the model back, or
    // deleting it as empty, would destroy what it holds.
    const bool present = FileOp::FileExists(path);
    // Before the read, because the indexes hold pointers into the model that is about to change.
    resetIndexes();
    const bool read = ini_.Read(full);
    doubtfulLine_ = present && read ? ini_.GetDoubtfulLine() : 0;
    // A missing file gives kLoaded with fingerprint 0, so a first save may create the log. A
    // present one must be readable, have the root section and hold no doubtful line.
    fileState_ =
        present && (!read || !GetSection(kRoot) || doubtfulLine_) ? FileState::kUnreadable : FileState::kLoaded;
    // What the read itself saw: the file is not read a second time for it.
    fingerprint_ = present && read ? ini_.GetReadHash() : fileFingerprint(path);
    journal_->clear();
    return read;
}

bool UninstallLog::Write(const CStdString& path) {
    // Any other path gets a plain copy of the model. The log's own path goes through save, which
    // guards against other writers' changes.
    if (!isUninstallLogFile(path)) return ini_.Write(path);
    if (!isLoaded()) {
        getDebugLog() << "UninstallLog::Write: not touching " << path << ": this log was not loaded from it."
                      << std::endl;
        return false;
    }
    return save(false, CStdString());
}

// ---- the model's editing calls --------------------------------------------------------------

bool UninstallLog::Read(const CStdString& path) {
    resetIndexes();
    // The model no longer mirrors the log file, so a later save replays the journal on the file as
    // it then is.
    fileState_ = FileState::kNotLoaded;
    if (!ini_.Read(path)) return false;
    // What the file added is this object's change of the log like any other.
    IniFile added(0);
    // Read a second time into an empty model, because `ini_` may hold more than this file brought
    // and only the file's part belongs in the journal.
    added.Read(path);
    for (std::size_t i = 0; i < added.GetSectionCount(); ++i) {
        const IniSection& section = *added.GetSectionAt(i);
        // Added by name first, so that a section without entries is journaled too.
        journal_->addSection(section.GetName());
        for (const auto& [name, value] : IniPairs(section)) journal_->setValue(section.GetName(), name, value);
    }
    return true;
}

void UninstallLog::Clear() {
    resetIndexes();
    fileState_ = FileState::kNotLoaded;
    ini_.Clear();
    // A model started afresh: clearing it takes nothing out of the file.
    journal_->clear();
}

void UninstallLog::SetValue(const CStdString& section, const CStdString& name, const CStdString& value) {
    resetIndexes();
    ini_.SetValue(section, name, value);
    if (!section.empty() && !name.empty()) journal_->setValue(section, name, value);
}

void UninstallLog::AddSection(IniSection* section) {
    resetIndexes();
    // Journaled before the section is handed to the model, while its content is still as the
    // caller gave it.
    if (section) journal_->appendSection(*section);
    ini_.AddSection(section);
}

IniSection* UninstallLog::RemoveSection(const CStdString& name, bool detach) {
    resetIndexes();
    // A section that does not exist is not journaled, so the replay will not remove one that
    // another writer has added since.
    if (GetSection(name)) journal_->removeSection(name, false);
    return ini_.RemoveSection(name, detach);
}

void UninstallLog::mergeSection(const CStdString& name, const IniSection& from, bool overwrite) {
    // A merge can change many entries at once without reporting them singly, so the indexes are
    // dropped rather than adjusted.
    resetIndexes();
    journal_->mergeSection(name, from, overwrite);
    ini_.GetOrAddSection(name)->Merge(from, overwrite);
}

IniSection* UninstallLog::GetOrAddSection(const CStdString& name) {
    const std::size_t before = GetSectionCount();
    IniSection* section = ini_.GetOrAddSection(name);
    // The count grows only when a section was really added. One that existed already leaves
    // journal, pointers and indexes as they are.
    if (GetSectionCount() != before) {
        journal_->addSection(name);
        sectionsChanged();
        treeTouched(name);
        changed();
    }
    return section;
}

// ---- the indexes ------------------------------------------------------------------------------

std::string UninstallLog::checkIndexes() const {
    // Each index reports where it differs from the model, and the reports are joined into one text
    // for the check in changed().
    return index_->differences(*this) + settings_->differences(*this) + others_->differences(*this) +
           logged_->differences(*this);
}

void UninstallLog::changed() {
#if UNINSTALLER_CHECKS
    // With no index built there is nothing to compare. Otherwise the pacer decides when a check is
    // due and is told the size of what was checked, so that large logs are not compared in full
    // after every edit.
    if (!index_->built && !settings_->built && !others_->built && !logged_->built) return;
    if (!index_->pacer.due()) return;
    UNINSTALLER_CHECK(checkIndexes());
    index_->pacer.ran(GetSectionCount() + index_->holders.size());
#endif
}
