#pragma once
// The uninstall log's indexes, kept beside its INI model so that the questions a removal asks
// of every item (how many components still record it, what a component requires) are look-ups
// instead of walks. Only UninstallLog.cpp and UninstallLogIndex.cpp include this file.
//
// Each index can be built from the model alone; UninstallLog::checkIndexes compares a kept
// index with one built afresh.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"
#include "foundation/KeptFolders.h"
#include "platform/Assert.h"
#include "services/UninstallLog.h"

namespace unstlog {

inline const char* const kRoot = "Install";
inline const char* const kSpecialSuffix = "_Special";
inline const char* const kInstalledBy = "InstalledBy";

// Item types that share a section suffix form one family; weights are kept per family.
constexpr std::size_t kFamilyCount = 6;
inline const std::size_t kFamily[kUnstItemTypeCount] = {0, 1, 1, 2, 2, 3, 3, 4, 5};
inline const char* const kFamilySuffix[kFamilyCount] = {"", "_Files", "_Reg", "_Start", "_Special", "_Service"};

// Section and entry names compare ignoring ASCII case.
struct NameHash {
    // Not noexcept: the standard library then keeps each key's hash beside it, so that a look-up
    // or an erase hashes the one key asked for, not every key it passes on its way.
    std::size_t operator()(const std::string& text) const { return hashNoCase(text.data(), text.size()); }
};

struct NameEqual {
    bool operator()(const std::string& a, const std::string& b) const noexcept {
        return equalNoCase(a.data(), a.size(), b.data(), b.size());
    }
};

using NameSet = std::unordered_set<std::string, NameHash, NameEqual>;

std::int64_t addSaturated(std::int64_t a, std::int64_t b);

// What the records of a section name: paths ("_Files", "_Start": files, folders, links and link
// folders), registry values and keys ("_Reg"), or texts of their own (every other section).
enum class Places { kTexts, kPaths, kRegistry };
Places placesOf(std::string_view section);
Places placesOf(unsigned type);
// The places of paths as PlaceKeys gives them, with each drive's root asked once: a plain full
// path ("C:\\Dir\\name.ext", names Windows takes as they stand) needs no walk through its pieces.
struct PathPlaces {
    PlaceKeys keys;
    std::array<std::string, 26> roots;  // by drive letter, once asked ("" for one that names no place)
    std::array<bool, 26> asked{};
};

// The place a record names, one text for every spelling of it: a path's place key
// (PlaceKeys), a registry value's or key's place (by the entry's kind, KeptKeys.h), else the
// entry itself (also for a path or key that names no place).
std::string recordKey(PathPlaces& paths, Places places, std::string_view entry, bool keyRecord);
// The same into `key`, whose room it reuses.
void recordKey(PathPlaces& paths, Places places, std::string_view entry, bool keyRecord, std::string& key);
// The number a text reads as, as strtol reads it in base 10 (blanks, a sign, digits; 0 for none).
long decimalOf(std::string_view text);
// A record whose value reads as 2: a folder, a registry key, a link folder.
inline bool isKeyRecord(std::string_view value) { return decimalOf(value) == 2; }
// The place that holds a place of those records (a path's folder, a value's key, a key's parent);
// empty above a root.
std::string containerKey(Places places, const std::string& key);

// Calls fn(name, value) for every entry of the section in entry order.
template <typename Fn>
void forEachEntry(const IniSection* section, Fn fn) {
    // A walk of its own: a check after a change may run inside a caller's walk of the section.
    for (const auto& [name, value] : IniPairs(section)) fn(name, value);
}

// The sections that hold one entry: nearly always one or two, kept without an allocation.
class SectionIds {
public:
    void add(std::uint32_t id);
    void remove(std::uint32_t id);
    bool empty() const { return count_ == 0; }
    std::uint32_t size() const { return count_; }
    std::uint32_t at(std::uint32_t i) const { return i < kInline ? inline_[i] : (*more_)[i - kInline]; }

private:
    static constexpr std::uint32_t kInline = 2;
    std::uint32_t count_ = 0;
    std::uint32_t inline_[kInline] = {};
    std::unique_ptr<std::vector<std::uint32_t>> more_;  // made for a third holder
};

// Which sections hold each place a record names (its key, compared ignoring case). A log of a
// large product has a key per record: the keys' texts lie in one buffer and the table holds
// places in it, so neither a key nor its holders costs an allocation of its own. A key taken out
// leaves its text behind until the table next grows; its slot is closed at once, so a removal
// of every record leaves the searches as short as they were.
class PlaceHolders {
public:
    // The holders of the key, made (none yet) when it has none.
    SectionIds& at(std::string_view key);
    // Null when no section holds the key.
    const SectionIds* find(std::string_view key) const;
    SectionIds* find(std::string_view key);
    // Takes the key and its holders out.
    void erase(std::string_view key);
    // The slot of the key, npos when no section holds it: a removal finds the key once, takes a
    // holder out and the key too when none is left.
    std::size_t locate(std::string_view key) const;
    SectionIds& idsAt(std::size_t slot) { return entries_[slots_[slot].entry - 1].ids; }
    void eraseAt(std::size_t slot);
    std::size_t size() const { return live_; }
    void clear();
    // Room for that many keys of that many characters together.
    void reserve(std::size_t keys, std::size_t characters);
    // Calls fn(key, holders) for every key.
    template <typename Fn>
    void forEach(Fn fn) const {
        for (const Entry& entry : entries_)
            if (entry.live) fn(textOf(entry), entry.ids);
    }

private:
    struct Entry {
        std::uint32_t size = 0;
        bool live = true;
        std::size_t at = 0;  // the key's text in texts_
        SectionIds ids;
    };
    // Open addressing with linear probing: the key's hash, and its entry's index + 1 (0: empty).
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;
    };

    std::string_view textOf(const Entry& entry) const { return std::string_view(texts_).substr(entry.at, entry.size); }
    static std::uint32_t hashOf(std::string_view key);
    // The slot of the key, or the empty slot where it would go.
    std::size_t slotOf(std::string_view key, std::uint32_t hash) const;
    // Makes the table anew with room for `keys` keys, leaving out the texts of keys taken out.
    void rebuild(std::size_t keys);

    std::string texts_;
    std::vector<Entry> entries_;  // live and taken out, in the order they came
    std::vector<Slot> slots_;     // a power-of-two size, at most three quarters used
    std::size_t live_ = 0;
};

// Depth-first over links from a root: the number of distinct paths from the root to each
// node reached. A link that leads back onto the current path closes a cycle; it is dropped
// with a log line, so a damaged file never makes a walk run forever.
class PathCounter {
public:
    using Children = std::vector<CStdString>;

    template <typename ChildrenFn>
    void run(const CStdString& root, ChildrenFn children, const char* who);

    template <typename Fn>
    void forEachReached(Fn fn) const {
        for (const auto& [key, node] : nodes_) {
            if (node.paths > 0) fn(node.name, node.paths);
        }
    }

private:
    struct Node {
        CStdString name;
        int state = 0;  // 0 not seen, 1 on the current path, 2 done
        std::int64_t paths = 0;
        Children links;
        std::set<std::size_t> dropped;
    };
    void cycleAt(const char* who, const CStdString& child);
    std::unordered_map<std::string, Node, NameHash, NameEqual> nodes_;
};

template <typename ChildrenFn>
void PathCounter::run(const CStdString& root, ChildrenFn children, const char* who) {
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
        const CStdString child = node.links[top.next++];
        const std::string& key = child;
        Node& target = nodes_[key];
        if (target.state == 1) {
            cycleAt(who, child);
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

}  // namespace unstlog

// Which sections hold each entry, and how much each section weighs in a reference count:
// the number of ways the owners' component walks reach a component whose section it is.
// With it, counting the references of one item is a look-up instead of a walk of the tree.
// A "_Files" section's entries are held by the places they name (PlaceKeys), so every spelling
// of one file or folder counts as the same item.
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
    std::unordered_map<std::string, std::uint32_t, unstlog::NameHash, unstlog::NameEqual> ids;  // section names
    std::vector<std::string> names;                                                             // by id
    unstlog::PlaceHolders holders;                                                              // entry -> sections
    std::unordered_set<std::uint32_t> dependsOn;
    std::array<std::unordered_map<std::uint32_t, Weight>, unstlog::kFamilyCount> weights;
    // Spaces out the checks after changes (Debug builds).
    plat::CheckPacer pacer;

    std::uint32_t id(const std::string& sectionName) {
        // A removal asks for the same section's id once per item.
        if (lastId_ && lastIdName_ == sectionName) return *lastId_;
        auto [it, added] = ids.try_emplace(sectionName, static_cast<std::uint32_t>(ids.size()));
        if (added) names.push_back(sectionName);
        lastIdName_ = sectionName;
        lastId_ = it->second;
        return it->second;
    }

    void entryAdded(const CStdString& section, const CStdString& entry, const CStdString& value) {
        left_ = Left();
        const std::uint32_t sid = id(section);
        holders.at(holderKey(unstlog::placesOf(section), entry, value)).add(sid);
        touched(sid);
    }

    void entryRemoved(const CStdString& section, const CStdString& entry, const CStdString& value) {
        entryRemoved(unstlog::placesOf(section), section, entry, value);
    }
    // The same, with what the section's records name (placesOf) known.
    void entryRemoved(unstlog::Places places, const std::string& section, const std::string& entry,
                      const std::string& value) {
        const std::uint32_t sid = id(section);
        const std::string& key = holderKey(places, entry, value);
        const std::size_t slot = holders.locate(key);
        const unstlog::SectionIds* left = nullptr;
        if (slot != std::string::npos) {
            unstlog::SectionIds& sections = holders.idsAt(slot);
            sections.remove(sid);
            if (sections.empty()) {
                holders.eraseAt(slot);
            } else {
                left = &sections;
            }
        }
        left_ = Left{&key == &last_.key, left};
        touched(sid);
    }

    void touched(std::uint32_t sid) {
        if (dependsOn.count(sid)) weightsValid = false;
    }

    void reset();

    // What holds the entry of the section (with its value, which tells a registry value from a
    // key): the place it names (recordKey).
    const std::string& holderKey(unstlog::Places places, const std::string& entry, const std::string& value) const;

    // Which sections hold each entry; only the first section of a repeated name counts, as
    // the model's look-ups see only that one.
    void indexEntries(const UninstallLog& log);
    // The weights and what they depend on, from the owners' walks and the walk of every link.
    void computeWeights(const UninstallLog& log);
    // The larger of the two walks' weights summed over the sections holding the item.
    std::int64_t count(unsigned type, const CStdString& item) const;
    // The place an item of the type names (recordKey).
    const std::string& itemKey(unsigned type, const std::string& item) const;
    // What differs from an index built afresh from the log (the parts this one has built).
    std::string differences(const UninstallLog& log) const;

private:
    // What the owners' walks read of each section they reach, read once for all owners.
    struct OwnersChildren {
        using ByOwner = std::unordered_map<std::string, std::vector<CStdString>, unstlog::NameHash, unstlog::NameEqual>;
        unstlog::NameSet owners;
        std::unordered_map<std::string, ByOwner, unstlog::NameHash, unstlog::NameEqual> bySection;
    };
    void addOwnerWalk(const UninstallLog& log, const CStdString& owner, OwnersChildren& children);

    // The place of a record, the last one asked kept: a removal asks the same item's place when
    // it takes the record out and when it counts the item's references.
    const std::string& placeKey(unstlog::Places places, const std::string& text, bool keyRecord) const;

    mutable unstlog::PathPlaces places_;
    struct LastPlace {
        unstlog::Places places = unstlog::Places::kTexts;
        bool keyRecord = false;
        std::string text, key;
        bool known = false;
    };
    mutable LastPlace last_;
    // What the last removal left of the holders of the place last_ names (null: none), while that
    // place and the table stay: counting the item's references right after is no search.
    struct Left {
        bool known = false;
        const unstlog::SectionIds* holders = nullptr;
    };
    mutable Left left_;
    // The section id asked last, by the name as spelt.
    std::string lastIdName_;
    std::optional<std::uint32_t> lastId_;
    void addLinkWalk(const UninstallLog& log);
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
    CStdString owner;  // the owner it was built for
    std::unordered_map<std::string, Sections, unstlog::NameHash, unstlog::NameEqual> byComponent;

    void build(const UninstallLog& log, const CStdString& forOwner);
    // What differs from an index built afresh for the same owner.
    std::string differences(const UninstallLog& log) const;
};

// What the records of other products than the owner name, by place: every place such a record
// names, every place (folder or key) that holds one, and the folders, keys and link folders they
// name, which keep what lies in them. Another product's records are those of
// its sections in the path and registry families: tagged with another owner, or untagged of a
// component that is not shared (a product without a name wrote them) or that another product
// installed too. Kept in step with the model like the reference index; a component's untagged
// sections change sides when its settings section without a tag does (Shared, InstalledBy).
class UninstallLog::OthersIndex {
public:
    bool built = false;
    CStdString owner;  // the owner it was built for
    // Per place, how many of the other products' records name it, lie below it, and name it as a
    // folder, key or link folder (a record whose value reads as 2).
    std::unordered_map<std::string, std::int64_t> named, within, folders;

    void build(const UninstallLog& log);
    // An entry of a section of places came (+1) or went (-1), with the value it had.
    void entry(const UninstallLog& log, const std::string& section, const std::string& name, const std::string& value,
               int sign);
    // The same, with what the section's records name (placesOf) known.
    void entry(const UninstallLog& log, unstlog::Places places, const std::string& section, const std::string& name,
               const std::string& value, int sign);
    // A section of texts changed: when it is a component's settings section without a tag, the
    // component's untagged sections may have changed sides.
    void textsChanged(const UninstallLog& log, const std::string& section);
    // The section went (after its entries did).
    void sectionGone(const UninstallLog& log, const std::string& section);
    // What differs from an index built afresh for the same owner.
    std::string differences(const UninstallLog& log) const;
    // Whether one of `folders` holds the place (a place of those records), at any depth above it.
    // A removal asks it for file after file of one folder: the answer for the folder asked last is
    // kept while `folders` stays as it is.
    bool above(unstlog::Places places, const std::string& place);

private:
    // Whether the section's records are another product's; cached per section.
    bool othersSide(const UninstallLog& log, const std::string& section);
    bool classify(const UninstallLog& log, const std::string& section) const;
    // Counts the section's entries on the side they are on now (+1) or leave (-1).
    void countSection(const UninstallLog& log, const std::string& section, int sign);
    void count(unstlog::Places places, const std::string& name, const std::string& value, int sign);
    void settingsChanged(const UninstallLog& log, const std::string& component);

    unstlog::PathPlaces places_;
    std::unordered_map<std::string, bool, unstlog::NameHash, unstlog::NameEqual> sides_;
    // The side asked last: the section as spelt, and its entry in sides_ (null when none is kept).
    std::string lastSideName_;
    const bool* lastSide_ = nullptr;
    // The answer of `above` for the folder (or key) asked last.
    struct LastAbove {
        bool known = false;
        unstlog::Places places = unstlog::Places::kTexts;
        std::string folder;
        bool answer = false;
    };
    LastAbove lastAbove_;
};

// The components the owner's walk from "Install" reaches (isLogged with ownerOnly): a judge asks it
// of every record it finds in a kept folder, so it is one walk, kept until a section the walk
// read (or looked for) changes, comes or goes, or the owner changes.
class UninstallLog::LoggedIndex {
public:
    bool built = false;
    CStdString owner;  // the owner it was built for
    unstlog::NameSet reached;
    unstlog::NameSet dependsOn;  // the sections the walk read or looked for

    void build(const UninstallLog& log);
    // What differs from an index built afresh for the same owner.
    std::string differences(const UninstallLog& log) const;
};
