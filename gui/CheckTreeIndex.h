#pragma once
// The check-box tree's name index (CheckTreeIndex.cpp keeps it): only the tree's own source
// files include this file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "gui/CheckTree.h"
#include "platform/Assert.h"


// The name index. Below a parent with many children, the children by their names, built when
// the parent is first searched and kept up to date from then on; over the whole tree, the
// items by their stored paths, built at the first search by stored path. Each name or path
// counts its items and knows the item while it is the only one; several items of one name
// are told apart by walking, which gives the first in the tree's order as before.
struct Tree::Index {
    struct Entry {
        void* item = nullptr;  // while count is 1; null when not yet known
        std::uint32_t count = 0;
    };
    using Names = std::unordered_map<std::string, Entry>;
    struct Children {
        Names byName;
        // Children a search cannot skip by their names: without data (its children pass
        // through), or with an empty name or one holding a ".".
        std::uint32_t irregular = 0;
    };

    // Below fewer children a walk costs less than the index.
    static constexpr std::size_t kIndexedFrom = 32;

    std::unordered_map<void*, Children> children;
    Names paths;
    bool pathsBuilt = false;
    // Spaces out the checks after changes (Debug builds).
    plat::CheckPacer pacer;

    // The case rules of EqualsNoCase (the C locale's letters).
    static std::string folded(const char* text, std::size_t size) {
        std::string out(text, size);
        for (char& c : out) c = toCLower(c);
        return out;
    }
    static bool regular(const TreeData* data) {
        return data && !data->name_.empty() && data->name_.find('.') == CStdString::npos;
    }
    // Which of a parent's 128 name bits a name sets (by the same case rules).
    // A byte-wise hash of its own: numbered names ("Part12") differ in their last bytes, and
    // with the shared word-wise hash more of them fall on one bit here, so more searches walk.
    static std::uint32_t nameBit(const char* text, std::size_t size) {
        std::uint32_t hash = 2166136261u;
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(toCLower(text[i]))) * 16777619u;
        return (hash ^ (hash >> 15)) & 127u;
    }
    static void clearChildNames(TreeData& parent) {
        parent.childrenPlain_ = 1;
        parent.childNameBits_[0] = parent.childNameBits_[1] = 0;
    }
    static void noteChild(TreeData& parent, const TreeData* child) {
        if (!regular(child)) {
            parent.childrenPlain_ = 0;
            return;
        }
        const std::uint32_t bit = nameBit(child->name_.data(), child->name_.size());
        parent.childNameBits_[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
    }
    static bool mayHaveChild(const TreeData& parent, const char* name, std::size_t size) {
        const std::uint32_t bit = nameBit(name, size);
        return (parent.childNameBits_[bit >> 6] >> (bit & 63u)) & 1u;
    }
    static void add(Names& names, std::string key, void* item) {
        Entry& entry = names[std::move(key)];
        entry.item = ++entry.count == 1 ? item : nullptr;
    }
    static void remove(Names& names, const std::string& key) {
        const auto found = names.find(key);
        if (found == names.end()) return;
        if (--found->second.count == 0) names.erase(found);
        else found->second.item = nullptr;
    }
    static void addChild(Children& kids, void* item, const TreeData* data) {
        if (!regular(data)) ++kids.irregular;
        else add(kids.byName, folded(data->name_.data(), data->name_.size()), item);
    }
    static void removeChild(Children& kids, const TreeData* data) {
        if (!regular(data)) --kids.irregular;
        else remove(kids.byName, folded(data->name_.data(), data->name_.size()));
    }
    // What a kept name or path table holds that one built afresh does not (CheckTreeIndex.cpp).
    static std::string differences(const Names& kept, const Names& fresh, const char* what);

    bool empty() const { return children.empty() && !pathsBuilt; }
    void reset() {
        children.clear();
        paths.clear();
        pathsBuilt = false;
    }

    void removePath(const TreeData* data) {
        if (pathsBuilt && data) remove(paths, folded(data->path_.data(), data->path_.size()));
    }
    // Every item below parent that has data, by its stored path.
    void addPathsBelow(const Tree& tree, const wxTreeItemId& parent) {
        if (!parent.IsOk()) return;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
             child = tree.GetNextChild(parent, cookie)) {
            if (const TreeData* data = tree.GetTreeData(child))
                add(paths, folded(data->path_.data(), data->path_.size()), child.GetID());
            addPathsBelow(tree, child);
        }
    }
    Children& childrenOf(const Tree& tree, const wxTreeItemId& parent) {
        const auto [found, added] = children.try_emplace(parent.GetID());
        if (added) {
            found->second.byName.reserve(tree.GetChildrenCount(parent, false));
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
                 child = tree.GetNextChild(parent, cookie))
                addChild(found->second, child.GetID(), tree.GetTreeData(child));
        }
        return found->second;
    }
    // Forgets what it knows of the items below parent, which are going.
    void forgetBelow(const Tree& tree, const wxTreeItemId& parent) {
        if (empty()) return;
        children.erase(parent.GetID());
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
             child = tree.GetNextChild(parent, cookie)) {
            removePath(tree.GetTreeData(child));
            forgetBelow(tree, child);
        }
    }
};
