#include "services/UninstallLog.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "services/OldUnstLog.h"

namespace {

const char* const kLogFile = "QenFiles.ulf";
const char* const kOldFormatFile = "QenFiles.usr";
const char* const kRoot = "Install";
const char* const kSpecialSuffix = "_Special";
const char* const kShared = "Shared";
const char* const kInstalledBy = "InstalledBy";
const char* const kRequiredBy = "RequiredBy";

const char* const kSuffix[kUnstItemTypeCount] = {"",       "_Files",  "_Files",   "_Reg",    "_Reg",
                                                 "_Start", "_Start",  "_Special", "_Service"};
const int kEntryKind[kUnstItemTypeCount] = {0, 1, 2, 1, 2, 1, 2, 0, 1};

// Item types that share a section suffix form one family; weights are kept per family.
constexpr std::size_t kFamilyCount = 6;
const std::size_t kFamily[kUnstItemTypeCount] = {0, 1, 1, 2, 2, 3, 3, 4, 5};
const char* const kFamilySuffix[kFamilyCount] = {"", "_Files", "_Reg", "_Start", "_Special", "_Service"};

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

bool endsWithNoCase(const CStdStr<char>& text, const CStdStr<char>& suffix) {
    return text.size() >= suffix.size() &&
           equalNoCase(text.data() + text.size() - suffix.size(), suffix.size(), suffix.data(), suffix.size());
}

// Section and entry names compare ignoring ASCII case.
struct NameHash {
    std::size_t operator()(const std::string& text) const noexcept { return hashNoCase(text.data(), text.size()); }
};

struct NameEqual {
    bool operator()(const std::string& a, const std::string& b) const noexcept {
        return equalNoCase(a.data(), a.size(), b.data(), b.size());
    }
};

// The sections that hold one entry: nearly always one or two, kept without an allocation.
class SectionIds {
public:
    void add(std::uint32_t id) {
        if (count_ < kInline) {
            inline_[count_] = id;
        } else {
            more_.push_back(id);
        }
        ++count_;
    }
    void remove(std::uint32_t id) {
        for (std::uint32_t i = 0; i < count_; ++i) {
            if (at(i) != id) continue;
            const std::uint32_t last = at(count_ - 1);
            if (i < kInline) {
                inline_[i] = last;
            } else {
                more_[i - kInline] = last;
            }
            if (count_ > kInline) more_.pop_back();
            --count_;
            return;
        }
    }
    bool empty() const { return count_ == 0; }
    std::uint32_t size() const { return count_; }
    std::uint32_t at(std::uint32_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

private:
    static constexpr std::uint32_t kInline = 2;
    std::uint32_t count_ = 0;
    std::uint32_t inline_[kInline] = {};
    std::vector<std::uint32_t> more_;
};

std::int64_t addSaturated(std::int64_t a, std::int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

void commaElements(const CStdStr<char>& list, std::vector<CStdStr<char>>& elements) {
    StringTokenizer tokens(list, ',', StringTokenizer::kTrim);
    tokens.getAllTokens(elements);
}

// Calls fn(name, value) for every entry of the section in entry order.
template <typename Fn>
void forEachEntry(const IniSection* section, Fn fn) {
    if (!section) return;
    // The walk cursor is bookkeeping of the section, not part of its content.
    auto* walk = const_cast<IniSection*>(section);
    CStdStr<char> name, value;
    for (bool more = walk->First(); more && walk->GetCurrentValue(name, value); walk->Next()) fn(name, value);
}

PathObject systemFile(const char* name) {
    SystemPath path(SystemPath::kSystem);
    path.setFileName(name);
    return path;
}

// Depth-first over links from a root: the number of distinct paths from the root to each
// node reached. A link that leads back onto the current path closes a cycle; it is dropped
// with a log line, so a damaged file never makes a walk run forever.
class PathCounter {
public:
    using Children = std::vector<CStdStr<char>>;

    template <typename ChildrenFn>
    void run(const CStdStr<char>& root, ChildrenFn children, const char* who) {
        struct Frame {
            std::string key;
            std::size_t next;
        };
        const std::string rootKey = root;
        nodes_[rootKey].name = root;
        nodes_[rootKey].state = 1;
        children(root, nodes_[rootKey].links);
        std::vector<Frame> stack{{rootKey, 0}};
        std::vector<std::string> postorder;
        while (!stack.empty()) {
            Frame& top = stack.back();
            Node& node = nodes_[top.key];
            if (top.next == node.links.size()) {
                node.state = 2;
                postorder.push_back(top.key);
                stack.pop_back();
                continue;
            }
            const CStdStr<char> child = node.links[top.next++];
            const std::string& key = child;
            Node& target = nodes_[key];
            if (target.state == 1) {
                getDebugLog() << who << ": component links form a cycle at " << child << std::endl;
                node.dropped.insert(top.next - 1);
                continue;
            }
            if (target.state == 2) continue;
            target.name = child;
            target.state = 1;
            children(child, target.links);
            stack.push_back({key, 0});
        }
        nodes_[rootKey].paths = 1;
        for (auto it = postorder.rbegin(); it != postorder.rend(); ++it) {
            Node& node = nodes_[*it];
            for (std::size_t i = 0; i < node.links.size(); ++i) {
                if (node.dropped.count(i)) continue;
                Node& target = nodes_[node.links[i]];
                target.paths = addSaturated(target.paths, node.paths);
            }
        }
    }

    template <typename Fn>
    void forEachReached(Fn fn) const {
        for (const auto& [key, node] : nodes_) {
            if (node.paths > 0) fn(node.name, node.paths);
        }
    }

private:
    struct Node {
        CStdStr<char> name;
        int state = 0;  // 0 not seen, 1 on the current path, 2 done
        std::int64_t paths = 0;
        Children links;
        std::set<std::size_t> dropped;
    };
    std::unordered_map<std::string, Node, NameHash, NameEqual> nodes_;
};

}  // namespace

// Which sections hold each entry, and how much each section weighs in a reference count:
// the number of ways the owners' component walks reach a component whose section it is.
// With it, counting the references of one item is a look-up instead of a walk of the tree.
// Entries are tracked as the log's own operations change them; the weights are recomputed
// when a section they were derived from (links, shared flags, owner lists) changes.
class UninstallLog::ReferenceIndex {
public:
    struct Weight {
        std::int64_t tree = 0;   // reached by the owners' walks (as components list their children)
        std::int64_t links = 0;  // reached by following every link, whatever its owner
    };

    bool built = false;
    bool weightsValid = false;
    std::unordered_map<std::string, std::uint32_t, NameHash, NameEqual> ids;  // section names
    std::unordered_map<std::string, SectionIds, NameHash, NameEqual> holders;  // entry -> sections
    std::unordered_set<std::uint32_t> dependsOn;
    std::array<std::unordered_map<std::uint32_t, Weight>, kFamilyCount> weights;

    std::uint32_t id(const std::string& sectionName) {
        auto [it, added] = ids.try_emplace(sectionName, static_cast<std::uint32_t>(ids.size()));
        return it->second;
    }

    void entryAdded(const CStdStr<char>& section, const CStdStr<char>& entry) {
        const std::uint32_t sid = id(section);
        holders[entry].add(sid);
        touched(sid);
    }

    void entryRemoved(const CStdStr<char>& section, const CStdStr<char>& entry) {
        const std::uint32_t sid = id(section);
        auto it = holders.find(entry);
        if (it != holders.end()) {
            it->second.remove(sid);
            if (it->second.empty()) holders.erase(it);
        }
        touched(sid);
    }

    void touched(std::uint32_t sid) {
        if (dependsOn.count(sid)) weightsValid = false;
    }

    void reset() {
        built = false;
        weightsValid = false;
        ids.clear();
        holders.clear();
        dependsOn.clear();
        for (auto& family : weights) family.clear();
    }
};

// For each component, the sections getSection names for its settings: "<name>_Special" and
// "<name>_Special,<owner>", the first of each name as FindSection finds it. The tree of a
// large product asks every component for its requirements; with this, that is one look-up
// instead of building and finding two section names per component.
class UninstallLog::SettingsIndex {
public:
    struct Sections {
        const IniSection* plain = nullptr;  // no owner: a shared component's, and where Shared is
        const IniSection* owned = nullptr;  // with the owner's tag
    };

    bool built = false;
    CStdStr<char> owner;  // the owner it was built for
    std::unordered_map<std::string, Sections, NameHash, NameEqual> byComponent;

    void build(const UninstallLog& log, const CStdStr<char>& forOwner) {
        byComponent.clear();
        owner = forOwner;
        const CStdStr<char> plainSuffix = kSpecialSuffix;
        const CStdStr<char> ownedSuffix = plainSuffix + "," + owner;
        for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
            const IniSection* section = log.GetSectionAt(i);
            const CStdStr<char>& name = section->GetName();
            // One name can end in both ways (an owner whose own name ends in "_Special").
            if (endsWithNoCase(name, plainSuffix)) {
                Sections& sections = byComponent[name.substr(0, name.size() - plainSuffix.size())];
                if (!sections.plain) sections.plain = section;
            }
            if (!owner.empty() && endsWithNoCase(name, ownedSuffix)) {
                Sections& sections = byComponent[name.substr(0, name.size() - ownedSuffix.size())];
                if (!sections.owned) sections.owned = section;
            }
        }
        built = true;
    }
};

namespace {

using ReferenceIndex = UninstallLog::ReferenceIndex;

// A component's section for a family suffix as `owner` writes it: shared components' sections
// carry no owner tag.
CStdStr<char> ownerSection(const UninstallLog& log, const CStdStr<char>& component, const char* suffix,
                           const CStdStr<char>& owner) {
    CStdStr<char> name = component + suffix;
    if (!owner.empty() && !log.isShared(component)) name += "," + owner;
    return name;
}

// Which sections hold each entry; only the first section of a repeated name counts, as the
// model's look-ups see only that one.
void indexEntries(const UninstallLog& log, ReferenceIndex& index) {
    index.reset();
    std::size_t entries = 0;
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) entries += log.GetSectionAt(i)->GetValueCount();
    index.holders.reserve(entries);
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        const IniSection* section = log.GetSectionAt(i);
        if (log.FindSection(section->GetName()) != section) continue;  // hidden behind an earlier one
        const std::uint32_t sid = index.id(section->GetName());
        forEachEntry(section, [&](const CStdStr<char>& entry, const CStdStr<char>&) { index.holders[entry].add(sid); });
    }
    index.built = true;
}

// One owner's walk from "Install": each component lists the children this owner has (shared
// ones it installed, others with its tag); every section reached weighs the number of paths.
void addOwnerWalk(const UninstallLog& log, const CStdStr<char>& owner, ReferenceIndex& index) {
    auto depend = [&](const CStdStr<char>& sectionName) { index.dependsOn.insert(index.id(sectionName)); };
    PathCounter walk;
    walk.run(kRoot,
             [&](const CStdStr<char>& component, PathCounter::Children& out) {
                 const CStdStr<char> own = ownerSection(log, component, "", owner);
                 depend(own);
                 depend(component + kSpecialSuffix);
                 CStdStr<char> name, tag;
                 forEachEntry(log.FindSection(own), [&](const CStdStr<char>& entry, const CStdStr<char>&) {
                     depend(entry + kSpecialSuffix);
                     if (log.isShared(entry)) {
                         if (log.isInList(entry, kInstalledBy, owner)) out.push_back(entry);
                     } else {
                         UninstallLog::splitSectionName(entry, name, tag);
                         if (tag.EqualsNoCase(owner)) out.push_back(name);
                     }
                 });
             },
             "UninstallLog::countItemReferences");
    walk.forEachReached([&](const CStdStr<char>& component, std::int64_t paths) {
        for (std::size_t family = 0; family < kFamilyCount; ++family) {
            auto& weight = index.weights[family][index.id(ownerSection(log, component, kFamilySuffix[family], owner))];
            weight.tree = addSaturated(weight.tree, paths);
        }
    });
}

// Every link, whoever made it: a link "C,tag" names the sections "C,tag", "C_Files,tag" and
// so on; a shared component's sections carry no tag. Components the owners' walks miss (a
// shared one whose owners have no link of their own in "Install", a link one owner made
// below another's component) are still seen here.
void addLinkWalk(const UninstallLog& log, ReferenceIndex& index) {
    auto depend = [&](const CStdStr<char>& sectionName) { index.dependsOn.insert(index.id(sectionName)); };
    auto linkSection = [&](const CStdStr<char>& link, std::size_t family) {
        const std::size_t comma = link.find(',');
        const CStdStr<char> base = comma == std::string::npos ? link : CStdStr<char>(link.substr(0, comma));
        depend(base + kSpecialSuffix);
        if (log.isShared(base)) return base + kFamilySuffix[family];
        const CStdStr<char> tag = comma == std::string::npos ? CStdStr<char>() : CStdStr<char>(link.substr(comma));
        return base + kFamilySuffix[family] + tag;
    };
    PathCounter links;
    links.run(kRoot,
              [&](const CStdStr<char>& link, PathCounter::Children& out) {
                  const CStdStr<char> section = linkSection(link, 0);
                  depend(section);
                  forEachEntry(log.FindSection(section),
                               [&](const CStdStr<char>& entry, const CStdStr<char>&) { out.push_back(entry); });
              },
              "UninstallLog::countItemReferences");
    links.forEachReached([&](const CStdStr<char>& link, std::int64_t paths) {
        for (std::size_t family = 0; family < kFamilyCount; ++family) {
            auto& weight = index.weights[family][index.id(linkSection(link, family))];
            weight.links = addSaturated(weight.links, paths);
        }
    });
}

// The larger of the two walks' weights summed over the sections holding the item.
std::int64_t referenceCount(const ReferenceIndex& index, std::size_t family, const CStdStr<char>& item) {
    std::int64_t tree = 0, links = 0;
    auto holders = index.holders.find(item);
    if (holders == index.holders.end()) return 0;
    const auto& weights = index.weights[family];
    for (std::uint32_t i = 0; i < holders->second.size(); ++i) {
        auto weight = weights.find(holders->second.at(i));
        if (weight == weights.end()) continue;
        tree = addSaturated(tree, weight->second.tree);
        links = addSaturated(links, weight->second.links);
    }
    return tree > links ? tree : links;
}

}  // namespace

UninstallLog::UninstallLog(int loadMode)
    : IniFile(0), index_(std::make_unique<ReferenceIndex>()), settings_(std::make_unique<SettingsIndex>()) {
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
    return hasSharedFlag(FindSection(component + kSpecialSuffix));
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
    IniSection* section = GetSection(name);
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
}

void UninstallLog::removeEntry(IniSection& section, const CStdStr<char>& name) {
    CStdStr<char> old;
    if (!section.GetValue(name, old)) return;
    section.RemoveValue(name);
    if (index_->built) index_->entryRemoved(section.GetName(), name);
}

void UninstallLog::deleteSection(CStdStr<char> name) {
    IniSection* section = GetSection(name);
    if (!section) return;
    if (index_->built) {
        const std::uint32_t sid = index_->id(name);
        forEachEntry(section, [&](const CStdStr<char>& entry, const CStdStr<char>&) { index_->entryRemoved(name, entry); });
        index_->touched(sid);
    }
    IniFile::RemoveSection(name, false);
    sectionsChanged();
    // A second section of the same name now stands in its place; the index does not know it.
    if (index_->built && FindSection(name)) index_->reset();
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
    const IniSection* section = FindSection(name);
    CStdStr<char> value;
    return section && section->GetValue(item, value);
}

void UninstallLog::getItems(unsigned type, CStdStr<char> component, SortedList<CStdStr<char>>& list) const {
    component = resolve(component);
    const CStdStr<char> name = getSection(type, component);
    if (name.empty()) return;
    const int kind = kEntryKind[type];
    std::vector<CStdStr<char>> entries;
    forEachEntry(FindSection(name), [&](const CStdStr<char>& entry, const CStdStr<char>& value) {
        if (kind == 0 || decimalValue(value) == kind) entries.push_back(entry);
    });
    list.insertEach(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

CStdStr<char> UninstallLog::getSpecial(CStdStr<char> component, const CStdStr<char>& name) const {
    component = resolve(component);
    CStdStr<char> value;
    if (const IniSection* section = FindSection(getSection(kUnstSpecial, component))) section->GetValue(name, value);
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

    IniSection* root = GetSection(kRoot);
    if (!root) return false;
    const bool shared = isShared(component);
    CStdStr<char> link = component;
    if (!shared) appendOwner(link);

    // Breadth first from the root, each section once.
    std::vector<IniSection*> queue{root};
    std::unordered_set<std::string, NameHash, NameEqual> seen{kRoot};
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
            IniSection* child = GetSection(entry);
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
                           forEachEntry(FindSection(name), [&](const CStdStr<char>& entry, const CStdStr<char>&) {
                               if (FindSection(entry)) out.push_back(entry);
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
    IniSection* oldSection = GetSection(oldName);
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
    std::unordered_set<std::string, NameHash, NameEqual> onPath, done;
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
    const IniSection* root = FindSection(kRoot);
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
    forEachEntry(FindSection(kRoot), [&](const CStdStr<char>& entry, const CStdStr<char>&) {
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
    if (!index.built) indexEntries(*this, index);
    if (!index.weightsValid) {
        for (auto& family : index.weights) family.clear();
        index.dependsOn.clear();
        CStdStringList owners(CStdStringList::kRejectDuplicates);
        getOwners(owners);
        index.dependsOn.insert(index.id(kRoot));
        for (const auto& owner : owners) addOwnerWalk(*this, owner, index);
        addLinkWalk(*this, index);
        index.weightsValid = true;
    }
    const std::int64_t count = referenceCount(index, kFamily[type], item);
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
    resetIndexes();  // the conversion merged sections behind the indexes' back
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
        fileState_ = present && (!read || !FindSection(kRoot)) ? FileState::kUnreadable : FileState::kLoaded;
    return read;
}

bool UninstallLog::writeTo(const PathObject& path) {
    if (deleteOnSave_) {
        if (FileOp::FileExists(path)) FileOp::Remove(path, 0);
        return true;
    }
    return IniFile::Write(path.getFullPath());
}

// ---- the model's editing calls --------------------------------------------------------------

bool UninstallLog::Read(const CStdStr<char>& path) {
    resetIndexes();
    fileState_ = FileState::kNotLoaded;
    return IniFile::Read(path);
}

void UninstallLog::Clear() {
    resetIndexes();
    fileState_ = FileState::kNotLoaded;
    IniFile::Clear();
}

void UninstallLog::SetValue(const CStdStr<char>& section, const CStdStr<char>& name, const CStdStr<char>& value) {
    resetIndexes();
    IniFile::SetValue(section, name, value);
}

void UninstallLog::AddSection(IniSection* section) {
    resetIndexes();
    IniFile::AddSection(section);
}

IniSection* UninstallLog::RemoveSection(const CStdStr<char>& name, bool detach) {
    resetIndexes();
    return IniFile::RemoveSection(name, detach);
}

IniSection* UninstallLog::GetOrAddSection(const CStdStr<char>& name) {
    const std::size_t before = GetSectionCount();
    IniSection* section = IniFile::GetOrAddSection(name);
    if (GetSectionCount() != before) sectionsChanged();
    return section;
}
