#include "services/UninstallLog.h"

#include <climits>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <unordered_set>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "services/OldUnstLog.h"
#include "services/UninstallLogIndex.h"

using namespace unstlog;

namespace {

const char* const kLogFile = "QenFiles.ulf";
const char* const kOldFormatFile = "QenFiles.usr";
const char* const kShared = "Shared";
const char* const kRequiredBy = "RequiredBy";

const char* const kSuffix[kUnstItemTypeCount] = {"",       "_Files",  "_Files",   "_Reg",    "_Reg",
                                                 "_Start", "_Start",  "_Special", "_Service"};
const int kEntryKind[kUnstItemTypeCount] = {0, 1, 2, 1, 2, 1, 2, 0, 1};

// Built-in corrections of the tree: component, old parent, new parent, remove-empty flag.
struct ComponentMove {
    const char* component;
    const char* oldParent;
    const char* newParent;
    const char* removeEmpty;
};
const ComponentMove kComponentMoves[] = {{"Glyphmere", "Tools", "Install", "1"}};

long decimalValue(const CStdStr<char>& text) { return std::strtol(text.c_str(), nullptr, 10); }

// A component is shared when its settings section without owner has Shared read as the number 1.
bool hasSharedFlag(const IniSection* special) {
    CStdStr<char> value;
    return special && special->GetValue(kShared, value) && decimalValue(value) == 1;
}

void commaElements(const CStdStr<char>& list, std::vector<CStdStr<char>>& elements) {
    StringTokenizer tokens(list, ',', StringTokenizer::kTrim);
    tokens.getAllTokens(elements);
}

PathObject systemFile(const char* name) {
    SystemPath path(SystemPath::kSystem);
    path.setFileName(name);
    return path;
}

}  // namespace

UninstallLog::UninstallLog(int loadMode)
    : index_(std::make_unique<ReferenceIndex>()), settings_(std::make_unique<SettingsIndex>()) {
    if (loadMode != 2) Load(false, false);
}

UninstallLog::~UninstallLog() = default;

UninstallLog& getUninstallLog() {
    static UninstallLog log(2);
    return log;
}

// ---- sections, items and settings --------------------------------------------------------

CStdStr<char> UninstallLog::resolve(const CStdStr<char>& component) const {
    return component.empty() ? currentComponent_ : component;
}

bool UninstallLog::isShared(CStdStr<char> component) const {
    component = resolve(component);
    if (component.EqualsNoCase(kRoot)) return true;
    return hasSharedFlag(GetSection(component + kSpecialSuffix));
}

void UninstallLog::appendOwner(CStdStr<char>& name) const {
    if (!owner_.empty()) name += "," + owner_;
}

CStdStr<char> UninstallLog::getSection(unsigned type, const CStdStr<char>& component) const {
    if (type >= kUnstItemTypeCount) {
        getDebugLog() << "UninstallLog::getSection: invalid item type " << type << std::endl;
        return CStdStr<char>();
    }
    CStdStr<char> name = component + kSuffix[type];
    if (!isShared(component)) appendOwner(name);
    return name;
}

IniSection* UninstallLog::findSection(unsigned type, const CStdStr<char>& component, bool create) {
    const CStdStr<char> name = getSection(type, component);
    if (name.empty()) return nullptr;
    IniSection* section = ini_.GetSection(name);
    if (!section && create) section = GetOrAddSection(name);
    return section;
}

void UninstallLog::addEntry(IniSection& section, const CStdStr<char>& name, const CStdStr<char>& value) {
    CStdStr<char> old;
    const bool known = section.GetValue(name, old);
    section.AddValue(name, value);
    if (!index_->built) return;
    if (known) {
        index_->touched(index_->id(section.GetName()));
    } else {
        index_->entryAdded(section.GetName(), name);
    }
    changed();
}

void UninstallLog::removeEntry(IniSection& section, const CStdStr<char>& name) {
    CStdStr<char> old;
    if (!section.GetValue(name, old)) return;
    section.RemoveValue(name);
    if (index_->built) index_->entryRemoved(section.GetName(), name);
    changed();
}

void UninstallLog::deleteSection(CStdStr<char> name) {
    IniSection* section = ini_.GetSection(name);
    if (!section) return;
    if (index_->built) {
        const std::uint32_t sid = index_->id(name);
        forEachEntry(section, [&](const CStdStr<char>& entry, const CStdStr<char>&) { index_->entryRemoved(name, entry); });
        index_->touched(sid);
    }
    ini_.RemoveSection(name, false);
    sectionsChanged();
    // A second section of the same name now stands in its place; the index does not know it.
    if (index_->built && GetSection(name)) index_->reset();
    changed();
}

bool UninstallLog::addItem(unsigned type, CStdStr<char> component, const CStdStr<char>& item) {
    component = resolve(component);
    IniSection* section = findSection(type, component, true);
    if (!section) return false;
    CStdStr<char> value;
    if (kEntryKind[type] != 0) value.Format("%d", kEntryKind[type]);
    addEntry(*section, item, value);
    return true;
}

bool UninstallLog::removeItem(unsigned type, CStdStr<char> component, const CStdStr<char>& item) {
    component = resolve(component);
    IniSection* section = findSection(type, component, false);
    if (!section) return false;
    removeEntry(*section, item);
    if (section->GetValueCount() == 0) deleteSection(section->GetName());
    return true;
}

bool UninstallLog::hasItem(unsigned type, CStdStr<char> component, const CStdStr<char>& item) const {
    component = resolve(component);
    const CStdStr<char> name = getSection(type, component);
    if (name.empty()) return false;
    const IniSection* section = GetSection(name);
    CStdStr<char> value;
    return section && section->GetValue(item, value);
}

void UninstallLog::getItems(unsigned type, CStdStr<char> component, SortedList<CStdStr<char>>& list) const {
    component = resolve(component);
    const CStdStr<char> name = getSection(type, component);
    if (name.empty()) return;
    const int kind = kEntryKind[type];
    std::vector<CStdStr<char>> entries;
    forEachEntry(GetSection(name), [&](const CStdStr<char>& entry, const CStdStr<char>& value) {
        if (kind == 0 || decimalValue(value) == kind) entries.push_back(entry);
    });
    list.insertEach(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

CStdStr<char> UninstallLog::getSpecial(CStdStr<char> component, const CStdStr<char>& name) const {
    component = resolve(component);
    CStdStr<char> value;
    if (const IniSection* section = GetSection(getSection(kUnstSpecial, component))) section->GetValue(name, value);
    return value;
}

void UninstallLog::setSpecial(CStdStr<char> component, const CStdStr<char>& name, const CStdStr<char>& value) {
    component = resolve(component);
    if (IniSection* section = findSection(kUnstSpecial, component, true)) addEntry(*section, name, value);
}

void UninstallLog::addToList(CStdStr<char> component, const CStdStr<char>& name, const CStdStr<char>& item) {
    component = resolve(component);
    CStdStr<char> value = getSpecial(component, name);
    if (value.empty()) {
        value = item;
    } else {
        std::vector<CStdStr<char>> elements;
        commaElements(value, elements);
        for (const auto& element : elements) {
            if (element.EqualsNoCase(item)) return;
        }
        if (value.back() != ',') value += ',';
        value += item;
    }
    setSpecial(component, name, value);
}

void UninstallLog::removeFromList(CStdStr<char> component, const CStdStr<char>& name, const CStdStr<char>& item) {
    component = resolve(component);
    const CStdStr<char> value = getSpecial(component, name);
    if (value.empty()) return;
    std::vector<CStdStr<char>> elements;
    commaElements(value, elements);
    CStdStr<char> kept;
    bool first = true;
    for (const auto& element : elements) {
        if (element.EqualsNoCase(item)) continue;
        if (!first) kept += ',';
        kept += element;
        first = false;
    }
    if (!kept.EqualsNoCase(value)) setSpecial(component, name, kept);
}

bool UninstallLog::isInList(const CStdStr<char>& component, const CStdStr<char>& name,
                            const CStdStr<char>& item) const {
    std::vector<CStdStr<char>> elements;
    commaElements(getSpecial(resolve(component), name), elements);
    for (const auto& element : elements) {
        if (element.EqualsNoCase(item)) return true;
    }
    return false;
}

void UninstallLog::sectionsChanged() { settings_->built = false; }

void UninstallLog::resetIndexes() {
    index_->reset();
    sectionsChanged();
}

const IniSection* UninstallLog::settingsSection(const CStdStr<char>& component) const {
    SettingsIndex& index = *settings_;
    if (!index.built || index.owner != owner_) index.build(*this, owner_);
    const auto found = index.byComponent.find(component);
    if (found == index.byComponent.end()) return nullptr;
    const SettingsIndex::Sections& sections = found->second;
    const bool shared = component.EqualsNoCase(kRoot) || hasSharedFlag(sections.plain);
    return shared || owner_.empty() ? sections.plain : sections.owned;
}

void UninstallLog::getRequiredBy(const CStdStr<char>& component, std::vector<CStdStr<char>>& list) const {
    CStdStr<char> value;
    const IniSection* section = settingsSection(resolve(component));
    if (!section || !section->GetValue(kRequiredBy, value)) return;
    std::vector<CStdStr<char>> elements;
    commaElements(value, elements);
    for (auto& element : elements) {
        if (!element.empty()) list.push_back(std::move(element));
    }
}

bool UninstallLog::isInstalledByOthers(const CStdStr<char>& component) const {
    const CStdStr<char> installedBy = getSpecial(resolve(component), kInstalledBy);
    return !installedBy.empty() && !installedBy.EqualsNoCase(owner_);
}

// ---- the component tree -------------------------------------------------------------------

bool UninstallLog::AddComponent(CStdStr<char> component, const CStdStr<char>& parent, bool shared) {
    component = resolve(component);
    if (component.EqualsNoCase(parent)) {
        getDebugLog() << "UninstallLog::AddComponent: " << component << ": cannot be the same as its parent"
                      << std::endl;
        return false;
    }
    if (parent.empty()) return true;
    CStdStr<char> parentName = parent;
    if (!isShared(parent)) appendOwner(parentName);
    IniSection* parentSection = GetOrAddSection(parentName);
    if (!parentSection) {
        getDebugLog() << "UninstallLog::AddComponent: could not load or create parent section " << parent << std::endl;
        return false;
    }
    CStdStr<char> link = component;
    if (shared) {
        if (IniSection* special = GetOrAddSection(component + kSpecialSuffix)) {
            addEntry(*special, kShared, "1");
            addToList(component, kInstalledBy, owner_);
        }
    } else {
        appendOwner(link);
    }
    addEntry(*parentSection, link, "1");
    return true;
}

bool UninstallLog::RemoveComponent(CStdStr<char> component, bool ownerOnly) {
    getDebugLog() << "- Component: " << component << std::endl;
    component = resolve(component);
    if (ownerOnly) {
        removeFromList(component, kInstalledBy, owner_);
        return true;
    }

    IniSection* root = ini_.GetSection(kRoot);
    if (!root) return false;
    const bool shared = isShared(component);
    CStdStr<char> link = component;
    if (!shared) appendOwner(link);

    // Breadth first from the root, each section once.
    std::vector<IniSection*> queue{root};
    NameSet seen{kRoot};
    bool metAgain = false;
    IniSection* holder = nullptr;
    CStdStr<char> value;
    for (std::size_t next = 0; next < queue.size() && !holder; ++next) {
        IniSection* section = queue[next];
        if (section->GetValue(link, value)) {
            holder = section;
            break;
        }
        forEachEntry(section, [&](const CStdStr<char>& entry, const CStdStr<char>&) {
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
                       [&](const CStdStr<char>& name, PathCounter::Children& out) {
                           forEachEntry(GetSection(name), [&](const CStdStr<char>& entry, const CStdStr<char>&) {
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
    std::vector<CStdStr<char>> own;
    std::set<CStdStr<char>, NoCaseKeyOrder> seenNames;
    for (unsigned type = 0; type < kUnstItemTypeCount; ++type) {
        CStdStr<char> name = getSection(type, component);
        if (seenNames.insert(name).second) own.push_back(std::move(name));
    }
    for (const auto& name : own) deleteSection(name);
    return true;
}

bool UninstallLog::ChangeComponent(CStdStr<char> component, const CStdStr<char>& oldParent,
                                   const CStdStr<char>& newParent, bool removeEmpty) {
    component = resolve(component);
    const CStdStr<char> oldName = getSection(kUnstComponent, oldParent);
    const bool shared = isShared(component);
    IniSection* oldSection = ini_.GetSection(oldName);
    CStdStr<char> link = component;
    if (!shared) appendOwner(link);
    CStdStr<char> value;
    if (!oldSection || !oldSection->GetValue(link, value)) return false;
    removeEntry(*oldSection, link);

    std::vector<CStdStr<char>> children;
    getChildren(oldParent, children, true);
    if (children.empty() && removeEmpty) {
        getDebugLog() << "UninstallLog::ChangeComponent: need to remove " << oldParent << std::endl;
        RemoveComponent(oldParent, false);
    }
    return AddComponent(component, newParent, shared);
}

void UninstallLog::getChildren(CStdStr<char> component, std::vector<CStdStr<char>>& list, bool all) const {
    component = resolve(component);
    CStdStringList entries(CStdStringList::kRejectDuplicates);
    getItems(kUnstComponent, component, entries);
    CStdStr<char> name, tag;
    for (const auto& entry : entries) {
        if (isShared(entry)) {
            if (all || isInList(entry, kInstalledBy, owner_)) list.push_back(entry);
        } else {
            splitSectionName(entry, name, tag);
            if (all || tag.EqualsNoCase(owner_)) list.push_back(name);
        }
    }
}

void UninstallLog::getChildren(CStdStr<char> component, CStdStringList& list, bool all) const {
    std::vector<CStdStr<char>> children;
    getChildren(std::move(component), children, all);
    // The children come sorted: inserted one by one, each would walk the whole list.
    list.insertEach(std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
}

bool UninstallLog::isDescendant(const CStdStr<char>& ancestor, const CStdStr<char>& component, bool ownerOnly) const {
    // Depth first, children in their order; a component met again is not walked twice, and
    // one met again on the current path is a cycle.
    struct Frame {
        std::vector<CStdStr<char>> children;
        std::size_t next = 0;
        std::string key;
    };
    NameSet onPath, done;
    std::vector<Frame> stack(1);
    stack.back().key = ancestor;
    onPath.insert(stack.back().key);
    getChildren(ancestor, stack.back().children, !ownerOnly);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == 0) {
            for (const auto& child : top.children) {
                if (child.EqualsNoCase(component)) return true;
            }
        }
        if (top.next == top.children.size()) {
            onPath.erase(top.key);
            done.insert(top.key);
            stack.pop_back();
            continue;
        }
        const CStdStr<char> child = top.children[top.next++];
        const std::string& key = child;
        if (onPath.count(key)) {
            getDebugLog() << "UninstallLog::isDescendant: component links form a cycle at " << child << std::endl;
            continue;
        }
        if (done.count(key)) continue;
        Frame frame;
        frame.key = key;
        getChildren(child, frame.children, !ownerOnly);
        onPath.insert(key);
        stack.push_back(std::move(frame));
    }
    return false;
}

bool UninstallLog::isLogged(const CStdStr<char>& component, bool ownerOnly) const {
    return isDescendant(kRoot, resolve(component), ownerOnly);
}

bool UninstallLog::hasComponents() const {
    const IniSection* root = GetSection(kRoot);
    return root && root->GetValueCount() > 0;
}

void UninstallLog::splitSectionName(const CStdStr<char>& name, CStdStr<char>& first, CStdStr<char>& second) {
    first.clear();
    second.clear();
    StringTokenizer tokens(name, ',', 0);
    tokens.nextToken(first);
    tokens.nextToken(second);
}

void UninstallLog::getOwners(CStdStringList& list) const {
    list = CStdStringList(CStdStringList::kRejectDuplicates);
    CStdStr<char> name, tag;
    forEachEntry(GetSection(kRoot), [&](const CStdStr<char>& entry, const CStdStr<char>&) {
        splitSectionName(entry, name, tag);
        list.insert(tag);
    });
}

int UninstallLog::countItemReferences(unsigned type, const CStdStr<char>& item) {
    if (type >= kUnstItemTypeCount) {
        getSection(type, item);  // logs the invalid type
        return 0;
    }
    ReferenceIndex& index = *index_;
    const bool building = !index.built || !index.weightsValid;
    if (!index.built) index.indexEntries(*this);
    if (!index.weightsValid) index.computeWeights(*this);
    if (building) changed();
    const std::int64_t count = index.count(kFamily[type], item);
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

void UninstallLog::applyComponentMoves() {
    for (const ComponentMove& move : kComponentMoves) {
        ChangeComponent(move.component, move.oldParent, move.newParent, CStdStr<char>(move.removeEmpty).EqualsNoCase("1"));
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
    if (unreadable) {
        getDebugLog() << "UninstallLog::Load: " << file.getFullPath()
                      << " could not be read or holds no \"Install\" section; it will not be written." << std::endl;
    }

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
    applyComponentMoves();
    if (finish && Save()) FileOp::Remove(oldFormat, 0);
    return !unreadable;
}

bool UninstallLog::Save() {
    const PathObject file = systemFile(kLogFile);
    if (isLoaded()) return writeTo(file);
    getDebugLog() << "UninstallLog::Save: not touching " << file.getFullPath()
                  << (loadFailed() ? ": it did not load." : ": this log was not loaded from it.") << std::endl;
    return false;
}

bool UninstallLog::isWritable() const {
    const PathObject file = systemFile(kLogFile);
    return isLoaded() && canReplaceFile(file.getFullPath());
}

CStdStr<char> UninstallLog::getFilePath() { return systemFile(kLogFile).getFullPath(); }

bool UninstallLog::readFrom(const PathObject& path) {
    const bool present = FileOp::FileExists(path);
    const bool read = Read(path.getFullPath());
    // Reading the log's own file loads it (a missing one is a new, empty log). A file that gave
    // no tree (unreadable, or not a log at all) is kept as it is: writing the model back, or
    // deleting it as empty, would destroy what it holds.
    if (path.getFullPath().EqualsNoCase(getFilePath()))
        fileState_ = present && (!read || !GetSection(kRoot)) ? FileState::kUnreadable : FileState::kLoaded;
    return read;
}

bool UninstallLog::Write(const CStdStr<char>& path) {
    if (path.EqualsNoCase(getFilePath()) && !isLoaded()) {
        getDebugLog() << "UninstallLog::Write: not touching " << path << ": this log was not loaded from it."
                      << std::endl;
        return false;
    }
    return ini_.Write(path);
}

bool UninstallLog::writeTo(const PathObject& path) {
    if (deleteOnSave_) {
        if (FileOp::FileExists(path)) FileOp::Remove(path, 0);
        return true;
    }
    return ini_.Write(path.getFullPath());
}

// ---- the model's editing calls --------------------------------------------------------------

bool UninstallLog::Read(const CStdStr<char>& path) {
    resetIndexes();
    fileState_ = FileState::kNotLoaded;
    return ini_.Read(path);
}

void UninstallLog::Clear() {
    resetIndexes();
    fileState_ = FileState::kNotLoaded;
    ini_.Clear();
}

void UninstallLog::SetValue(const CStdStr<char>& section, const CStdStr<char>& name, const CStdStr<char>& value) {
    resetIndexes();
    ini_.SetValue(section, name, value);
}

void UninstallLog::AddSection(IniSection* section) {
    resetIndexes();
    ini_.AddSection(section);
}

IniSection* UninstallLog::RemoveSection(const CStdStr<char>& name, bool detach) {
    resetIndexes();
    return ini_.RemoveSection(name, detach);
}

void UninstallLog::mergeSection(const CStdStr<char>& name, const IniSection& from, bool overwrite) {
    resetIndexes();
    ini_.GetOrAddSection(name)->Merge(from, overwrite);
}

IniSection* UninstallLog::GetOrAddSection(const CStdStr<char>& name) {
    const std::size_t before = GetSectionCount();
    IniSection* section = ini_.GetOrAddSection(name);
    if (GetSectionCount() != before) {
        sectionsChanged();
        changed();
    }
    return section;
}

// ---- the indexes ------------------------------------------------------------------------------

std::string UninstallLog::checkIndexes() const { return index_->differences(*this) + settings_->differences(*this); }

void UninstallLog::changed() {
#if UNINSTALLER_CHECKS
    if (!index_->built && !settings_->built) return;
    if (!index_->pacer.due()) return;
    UNINSTALLER_CHECK(checkIndexes());
    index_->pacer.ran(GetSectionCount() + index_->holders.size());
#endif
}
