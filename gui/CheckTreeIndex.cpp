#include "gui/CheckTreeIndex.h"

#include <string>
#include <vector>

#include "gui/CheckTreeItems.h"

using namespace checktree;

namespace {

// Names mostly differ in their last character (numbered items), which is looked at first.
bool sameText(const char* a, std::size_t aLen, const CStdString& b) {
    if (aLen != b.size()) return false;
    if (aLen != 0 && toCLower(a[aLen - 1]) != toCLower(b[aLen - 1])) return false;
    return equalNoCase(a, aLen, b.data(), b.size());
}

}  // namespace

wxTreeItemId Tree::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                                int selectedImage, wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertItem(parent, pos, text, image, selectedImage, data);
    Indexed(item, data, true);
    insertIndexed_ = true;
    IndexChanged();
    return item;
}

// The toolkit inserts after an item through DoInsertItem, which has indexed the item then.

wxTreeItemId Tree::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous, const wxString& text,
                                 int image, int selectedImage, wxTreeItemData* data) {
    insertIndexed_ = false;
    const wxTreeItemId item = wxTreeCtrl::DoInsertAfter(parent, previous, text, image, selectedImage, data);
    if (!insertIndexed_) {
        Indexed(item, data, true);
        IndexChanged();
    }
    return item;
}

void Tree::Delete(const wxTreeItemId& item) {
    if (item.IsOk() && item == GetRootItem()) index_->reset();
    else Unindexed(item, true);
    wxTreeCtrl::Delete(item);
    IndexChanged();
}

void Tree::DeleteChildren(const wxTreeItemId& item) {
    if (item.IsOk() && item == GetRootItem()) index_->reset();
    else if (item.IsOk()) index_->forgetBelow(*this, item);
    wxTreeCtrl::DeleteChildren(item);
    if (TreeData* data = GetTreeData(item)) NoteChildNames(item, *data);
    IndexChanged();
}

void Tree::DeleteAllItems() {
    index_->reset();
    wxTreeCtrl::DeleteAllItems();
}

// The toolkit does not delete the data an item had: its owner does.
void Tree::SetItemData(const wxTreeItemId& item, wxTreeItemData* data) {
    TreeData* old = GetTreeData(item);
    Unindexed(item, false);
    if (old && old != data) old->tree_ = nullptr;
    wxTreeCtrl::SetItemData(item, data);
    Indexed(item, data, false);
    IndexChanged();
}

void Tree::Indexed(const wxTreeItemId& item, wxTreeItemData* raw, bool added) {
    TreeData* data = asTreeData(raw);
    if (!item.IsOk()) return;
    const wxTreeItemId parent = GetItemParent(item);
    if (data) {
        data->tree_ = this;
        data->SetId(item);
        if (added) Index::clearChildNames(*data);  // no children yet
        else NoteChildNames(item, *data);
    }
    if (TreeData* parentData = GetTreeData(parent)) Index::noteChild(*parentData, data);
    Index& index = *index_;
    if (index.empty()) return;
    if (!index.children.empty()) {
        const auto found = index.children.find(parent.GetID());
        if (found != index.children.end()) Index::addChild(found->second, item.GetID(), data);
    }
    if (index.pathsBuilt && data && item != GetRootItem())
        Index::add(index.paths, Index::folded(data->path_.data(), data->path_.size()), item.GetID());
}

void Tree::Unindexed(const wxTreeItemId& item, bool subtree) {
    Index& index = *index_;
    if (!item.IsOk() || index.empty()) return;
    const TreeData* data = GetTreeData(item);
    if (!index.children.empty()) {
        const auto found = index.children.find(GetItemParent(item).GetID());
        if (found != index.children.end()) Index::removeChild(found->second, data);
    }
    if (item != GetRootItem()) index.removePath(data);
    if (subtree) index.forgetBelow(*this, item);
}

// A bit stays when its child goes: it only makes a search walk.
void Tree::NoteChildNames(const wxTreeItemId& item, TreeData& data) const {
    Index::clearChildNames(data);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        Index::noteChild(data, GetTreeData(child));
}

// Called before the data takes the new path, which the index already has: no check here.
void Tree::StoredPathChanging(const TreeData& data, const CStdString& path) {
    Index& index = *index_;
    const wxTreeItemId item = data.GetId();
    if (!index.pathsBuilt || !item.IsOk() || item == GetRootItem()) return;
    index.removePath(&data);
    Index::add(index.paths, Index::folded(path.data(), path.size()), item.GetID());
}

// ---- Checks -----------------------------------------------------------------------------

void Tree::IndexChanged() {
#if UNINSTALLER_CHECKS
    if (!index_->pacer.due()) return;
    UNINSTALLER_CHECK(checkIndex());
    index_->pacer.ran(GetCount());
#endif
}

// The entries of a kept name or path table that are not those built afresh. A kept entry
// may not know its item yet; once it names one, it is the one.
std::string Tree::Index::differences(const Names& kept, const Names& fresh, const char* what) {
    std::string found;
    for (const auto& [key, entry] : fresh) {
        const auto it = kept.find(key);
        const std::uint32_t count = it == kept.end() ? 0 : it->second.count;
        if (count != entry.count)
            found += std::string(what) + " \"" + key + "\": counted " + std::to_string(count) + " times, in the tree " +
                     std::to_string(entry.count) + "; ";
        else if (it->second.item && it->second.item != entry.item)
            found += std::string(what) + " \"" + key + "\": not the item of the tree; ";
    }
    for (const auto& [key, entry] : kept) {
        if (!fresh.count(key)) found += std::string(what) + " \"" + key + "\": no longer in the tree; ";
    }
    return found;
}

std::string Tree::checkIndex() const {
    const Index& index = *index_;
    const wxTreeItemId root = GetRootItem();
    std::string found;
    std::size_t parentsKept = 0;
    std::vector<wxTreeItemId> stack;
    if (root.IsOk()) stack.push_back(root);
    while (!stack.empty()) {
        const wxTreeItemId item = stack.back();
        stack.pop_back();
        const TreeData* data = GetTreeData(item);
        if (data && item != root && (data->tree_ != this || data->GetId() != item))
            found += "the data of \"" + data->path_ + "\" is not tied to its item; ";
        const auto kept = index.children.find(item.GetID());
        Index::Children fresh;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
            const TreeData* childData = GetTreeData(child);
            // A search skips the children of an item with plain children by their name bits.
            if (data && data->childrenPlain_) {
                if (!Index::regular(childData))
                    found += "\"" + data->path_ + "\" has children taken for plain; ";
                else if (!Index::mayHaveChild(*data, childData->name_.data(), childData->name_.size()))
                    found += "\"" + data->path_ + "\" has no name bit for \"" + childData->name_ + "\"; ";
            }
            if (kept != index.children.end()) Index::addChild(fresh, child.GetID(), childData);
            stack.push_back(child);
        }
        if (kept == index.children.end()) continue;
        ++parentsKept;
        const std::string below = data ? std::string(data->path_) : std::string("an item without data");
        if (kept->second.irregular != fresh.irregular) found += "irregular children of \"" + below + "\" miscounted; ";
        found += Index::differences(kept->second.byName, fresh.byName, "child name");
    }
    if (parentsKept != index.children.size()) found += "children are kept for items no longer in the tree; ";
    if (index.pathsBuilt) {
        Index fresh;
        fresh.addPathsBelow(*this, root);
        found += Index::differences(index.paths, fresh.paths, "stored path");
    }
    return found;
}

// ---- Searches by path ------------------------------------------------------------------

wxTreeItemId Tree::SearchItem(const wxTreeItemId& start, bool byComputedPath, const CStdString& text) const {
    if (!start.IsOk()) return wxTreeItemId();
    if (!byComputedPath) {
        Index& index = *index_;
        if (!index.pathsBuilt) {
            index.addPathsBelow(*this, GetRootItem());
            index.pathsBuilt = true;
        }
        const auto found = index.paths.find(Index::folded(text.data(), text.size()));
        if (found == index.paths.end()) return wxTreeItemId();
        if (found->second.count > 1) return WalkStoredPath(start, text);
        if (!found->second.item) found->second.item = WalkStoredPath(GetRootItem(), text).GetID();
        const wxTreeItemId item(found->second.item);
        for (wxTreeItemId above = GetItemParent(item); above.IsOk(); above = GetItemParent(above))
            if (above == start) return item;
        return wxTreeItemId();
    }
    // By computed path. An item's computed path is its parent's, a "." when that is not
    // empty, and its name; so only a subtree whose computed path is the text's prefix up to a
    // "." can hold a match, and the others are passed over without building their paths. The
    // first match in depth-first order is the same.
    const CStdString startPath = GetItemPath(start);
    std::size_t offset = 0;  // the parent's computed path is text[0, offset)
    if (!startPath.empty()) {
        if (text.size() <= startPath.size() || text[startPath.size()] != '.' ||
            !equalNoCase(text.data(), startPath.size(), startPath.data(), startPath.size()))
            return wxTreeItemId();
        offset = startPath.size();
    }
    return SearchComputedPath(start, text, offset);
}

wxTreeItemId Tree::SearchComputedPath(const wxTreeItemId& parent, const CStdString& text,
                                      std::size_t offset) const {
    if (!parent.IsOk()) return wxTreeItemId();
    // A child without data passes its children through, and a name holding a "." or an
    // empty one can stand for several parts: while no child is like that, only the child
    // the text's next part names can match or lead to a match.
    const bool indexed = GetChildrenCount(parent, false) >= Index::kIndexedFrom;
    Index::Children* children = indexed ? &index_->childrenOf(*this, parent) : nullptr;
    const TreeData* parentData = indexed ? nullptr : GetTreeData(parent);
    if (indexed ? children->irregular != 0 : !parentData || !parentData->childrenPlain_)
        return WalkComputedPath(parent, text, offset);
    if (offset != 0 && (offset >= text.size() || text[offset] != '.')) return wxTreeItemId();
    const std::size_t begin = offset == 0 ? 0 : offset + 1;
    std::size_t end = text.find('.', begin);
    if (end == CStdString::npos) end = text.size();
    if (!indexed) {
        if (!Index::mayHaveChild(*parentData, text.data() + begin, end - begin)) return wxTreeItemId();
        return WalkComputedPath(parent, text, offset);
    }
    const std::string key = Index::folded(text.data() + begin, end - begin);
    const auto found = children->byName.find(key);
    if (found == children->byName.end()) return wxTreeItemId();
    if (found->second.count > 1) return WalkComputedPath(parent, text, offset);
    if (!found->second.item) {
        found->second.item = firstChildWhere(*this, parent, [&](const wxTreeItemId& child) {
                                 const TreeData* data = GetTreeData(child);
                                 return data && sameText(key.data(), key.size(), data->name_);
                             }).GetID();
    }
    const wxTreeItemId child(found->second.item);
    return end == text.size() ? child : SearchComputedPath(child, text, end);
}

wxTreeItemId Tree::WalkComputedPath(const wxTreeItemId& parent, const CStdString& text, std::size_t offset) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        const TreeData* data = GetTreeData(child);
        // Where the child's computed path ends in the text, when it is a prefix.
        std::size_t end = CStdString::npos;
        if (!data) {
            end = 0;  // an item without data has an empty computed path
        } else if (offset == 0) {
            const std::size_t n = data->name_.size();
            if (n <= text.size() && sameText(text.data(), n, data->name_)) end = n;
        } else {
            const std::size_t n = data->name_.size();
            if (offset + 1 + n <= text.size() && text[offset] == '.' &&
                sameText(text.data() + offset + 1, n, data->name_))
                end = offset + 1 + n;
        }
        if (end == CStdString::npos) continue;
        if (end == text.size()) return child;
        if (end == 0 || text[end] == '.') {
            const wxTreeItemId below = SearchComputedPath(child, text, end);
            if (below.IsOk()) return below;
        }
    }
    return wxTreeItemId();
}

wxTreeItemId Tree::WalkStoredPath(const wxTreeItemId& start, const CStdString& text) const {
    wxTreeItemId below;
    const wxTreeItemId match = firstChildWhere(*this, start, [&](const wxTreeItemId& child) {
        const TreeData* data = GetTreeData(child);
        if (data && data->path_.EqualsNoCase(text)) return true;
        below = WalkStoredPath(child, text);
        return below.IsOk();
    });
    return below.IsOk() ? below : match;
}

wxTreeItemId Tree::FindItemByPath(CStdString& path, bool newItem) const {
    CStdString rebuilt;
    const wxTreeItemId item = FindPath(path, rebuilt, newItem);
    path.swap(rebuilt);
    return item;
}

wxTreeItemId Tree::FindPath(const CStdString& path, CStdString& built, bool newItem) const {
    const wxTreeItemId root = GetRootItem();
    built.clear();
    if (path.empty()) return root;
    // The path is rebuilt part by part; the item matched so far has the computed path built
    // before the part's ".".
    built.reserve(path.size() + 8);
    wxTreeItemId current = root;
    bool all = true;       // every part matched
    bool lastOnly = true;  // every part but the last matched
    for (std::size_t start = 0;;) {
        std::size_t end = path.find('.', start);
        const bool last = end == CStdString::npos;
        if (last) end = path.size();
        const std::size_t offset = built.size();
        if (start > 0) built += '.';
        built.append(path, start, end - start);
        // A "#" is the parent's child count (a new item's number) or the count less one.
        if (std::size_t at = built.find('#', offset); at != CStdString::npos) {
            const int count = static_cast<int>(GetChildrenCount(current, false));
            const std::string number = std::to_string(newItem && last ? count : count - 1);
            for (; at != CStdString::npos; at = built.find('#', at + number.size())) built.replace(at, 1, number);
        }
        const wxTreeItemId match = SearchComputedPath(current, built, offset);
        if (!match.IsOk()) {
            all = false;
            lastOnly = last;
            break;
        }
        current = match;
        if (last) break;
        start = end + 1;
    }
    if (newItem ? !all && lastOnly : all) return current;
    return SearchItem(root, false, built);
}
