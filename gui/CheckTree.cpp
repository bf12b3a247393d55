#include "gui/CheckTree.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include <wx/image.h>
#include <wx/imaglist.h>

#include "foundation/DebugLog.h"
#include "gui/ControlData.h"
#include "gui/GuiEvents.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr int kImageSize = 16;

bool hasChildren(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    return item.IsOk() && tree.GetChildrenCount(item, false) > 0;
}

std::vector<wxTreeItemId> childrenOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        children.push_back(child);
    return children;
}

// The first child for which found() holds, visiting the children in order without copying
// them (the searches below run over every item of large trees).
template <typename Found>
wxTreeItemId firstChildWhere(const wxTreeCtrl& tree, const wxTreeItemId& item, Found found) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        if (found(child)) return child;
    return wxTreeItemId();
}

// Labels are mostly plain ASCII, which needs no conversion from the code page: each
// character widens to itself (the toolkit's own ASCII conversion checks every character
// again, at several times the cost).
wxString toWx(const CStdStr<char>& text) {
    wchar_t wide[128];
    if (text.size() > sizeof wide / sizeof wide[0]) return text.ToWxString();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) return text.ToWxString();
        wide[i] = static_cast<wchar_t>(c);
    }
    return wxString(wide, text.size());
}

// The text after the last ".", or the whole text.
CStdStr<char> lastPart(const CStdStr<char>& path) {
    const std::size_t dot = path.rfind('.');
    return dot == CStdStr<char>::npos ? path : CStdStr<char>(path.substr(dot + 1));
}

// Names mostly differ in their last character (numbered items), which is looked at first.
bool sameText(const char* a, std::size_t aLen, const CStdStr<char>& b) {
    if (aLen != b.size()) return false;
    if (aLen != 0 && toCLower(a[aLen - 1]) != toCLower(b[aLen - 1])) return false;
    return equalNoCase(a, aLen, b.data(), b.size());
}

TreeData* asTreeData(wxTreeItemData* data) {
    return data && typeid(*data) == typeid(TreeData) ? static_cast<TreeData*>(data) : nullptr;
}

// One state image: a 12 x 12 box with a sunken frame in a 16 x 16 picture whose other pixels
// are the mask colour.
enum class Face { kUnchecked, kChecked, kPartial, kUnavailable };

wxBitmap stateImage(Face face) {
    wxImage image(kImageSize, kImageSize);
    image.SetRGB(wxRect(0, 0, kImageSize, kImageSize), 0xFF, 0, 0);
    constexpr int first = 2, last = 13;  // the box's outer frame
    auto line = [&](int x0, int y0, int x1, int y1, unsigned char r, unsigned char g, unsigned char b) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) image.SetRGB(x, y, r, g, b);
    };
    const bool grey = face == Face::kPartial;
    line(first + 2, first + 2, last - 1, last - 1, grey ? 0xC0 : 0xFF, grey ? 0xC0 : 0xFF, grey ? 0xC0 : 0xFF);
    line(first, first, last, first, 0x80, 0x80, 0x80);
    line(first, first, first, last, 0x80, 0x80, 0x80);
    line(first + 1, first + 1, last - 1, first + 1, 0x40, 0x40, 0x40);
    line(first + 1, first + 1, first + 1, last - 1, 0x40, 0x40, 0x40);
    line(first, last, last, last, 0xD4, 0xD0, 0xC8);
    line(last, first, last, last, 0xD4, 0xD0, 0xC8);
    if (face == Face::kChecked || face == Face::kPartial) {
        // A tick three pixels thick: down from (5,7) to (7,9), then up to (11,5).
        for (int i = 0; i < 3; ++i) line(5 + i, 7 + i, 5 + i, 9 + i, 0, 0, 0);
        for (int i = 0; i < 4; ++i) line(8 + i, 8 - i, 8 + i, 10 - i, 0, 0, 0);
    } else if (face == Face::kUnavailable) {
        for (int y = first + 2; y < last; ++y)
            for (int x = first + 2; x < last; ++x)
                if ((x + y) % 2 == 0) image.SetRGB(x, y, 0x80, 0x80, 0x80);
    }
    image.SetMaskColour(0xFF, 0, 0);
    return wxBitmap(image);
}

}  // namespace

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

    // The case rules of EqualsNoCase (the C locale's letters).
    static std::string folded(const char* text, std::size_t size) {
        std::string out(text, size);
        for (char& c : out) c = toCLower(c);
        return out;
    }
    static bool regular(const TreeData* data) {
        return data && !data->name_.empty() && data->name_.find('.') == CStdStr<char>::npos;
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

TreeData::TreeData(CStdStr<char> path, CStdStr<char> name, CStdStr<char> labelTemplate, CStdStr<char> windowRef,
                   std::int32_t level)
    : level_(level), name_(std::move(name)), path_(std::move(path)) {
    if (!labelTemplate.empty()) rare().labelTemplate = std::move(labelTemplate);
    if (!windowRef.empty()) rare().windowRef = std::move(windowRef);
}

// The section name travels too: a printer or driver item that is hidden or moved is still
// written into the answers file under the name the engine knows it by.
// NOLINTNEXTLINE(bugprone-copy-constructor-init): the copy is a new item's data, of no item yet
TreeData::TreeData(const TreeData& other)
    : wxTreeItemData(),
      attributes_(other.attributes_),
      state_(other.state_),
      lockCount_(other.lockCount_),
      level_(other.level_),
      enabled_(other.enabled_),
      name_(other.name_),
      path_(other.path_) {
    if (!other.rare_) return;
    const Rare& from = *other.rare_;
    rare_ = std::make_unique<Rare>(Rare{from.sectionName, from.virtualParent, from.labelTemplate, from.labelValue,
                                        from.windowRef, {}, from.dependencies});
    rare_->detached.reserve(from.detached.size());
    for (const auto& child : from.detached) rare_->detached.push_back(std::make_unique<TreeData>(*child));
}

const CStdStr<char>& TreeData::empty() {
    static const CStdStr<char> none;
    return none;
}

TreeData::Rare& TreeData::rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

void TreeData::SetLabelTexts(const CStdStr<char>& labelTemplate, const CStdStr<char>& labelValue) {
    if (!rare_ && labelTemplate.empty() && labelValue.empty()) return;
    rare().labelTemplate = labelTemplate;
    rare_->labelValue = labelValue;
}

const std::vector<std::unique_ptr<TreeData>>& TreeData::GetDetachedChildren() const {
    static const std::vector<std::unique_ptr<TreeData>> none;
    return rare_ ? rare_->detached : none;
}

const std::vector<CStdStr<char>>& TreeData::GetDependencies() const {
    static const std::vector<CStdStr<char>> none;
    return rare_ ? rare_->dependencies : none;
}

TreeData::~TreeData() = default;

void TreeData::SetPath(const CStdStr<char>& path) {
    if (tree_) tree_->StoredPathChanging(*this, path);
    path_ = path;
}

Tree::Tree(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
           const ControlData* description)
    : wxTreeCtrl(parent, id, position, size, style, wxDefaultValidator, "treeCtrl"), index_(std::make_unique<Index>()) {
    stateImageSize_ = kImageSize;
    CreateStateImages();
    if (const auto* tree = dynamic_cast<const TreeControlData*>(description)) rootName_ = tree->getRootName();
    if (rootName_.empty()) rootName_ = "Root";
    // Items are black unless greyed: as the tree's own colour, not an attribute on each item.
    SetForegroundColour(*wxBLACK);
    auto* rootData = new TreeData(rootName_, rootName_, "", "", 0);
    rootData->tree_ = this;
    AddRoot(rootName_.ToWxString(), -1, -1, rootData);

    Bind(wxEVT_LEFT_DOWN, &Tree::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &Tree::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &Tree::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &Tree::OnKeyUp, this);
    Bind(wxEVT_RIGHT_DOWN, &Tree::OnRightClick, this);
    Bind(wxEVT_RIGHT_DCLICK, &Tree::OnRightClick, this);
    Bind(wxEVT_LEAVE_WINDOW, &Tree::OnLeaveWindow, this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        redrawAsked_ = false;
        ShowStatesOnScreen();
        event.Skip();
    });
    // The keyboard acts on the focused item: a tree that gets the keyboard without one it shows
    // (none, or its hidden root) selects its first, so the person sees where Space and the
    // arrows act.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        const wxTreeItemId root = GetRootItem();
        const bool rootHidden = HasFlag(wxTR_HIDE_ROOT);
        const wxTreeItemId focused = GetFocusedItem();
        if (root.IsOk() && (!focused.IsOk() || (rootHidden && focused == root))) {
            wxTreeItemIdValue cookie;
            const wxTreeItemId first = rootHidden ? GetFirstChild(root, cookie) : root;
            if (first.IsOk()) SelectItem(first);
        }
        event.Skip();
    });
    // A deleted item is no longer the one pressed.
    Bind(wxEVT_TREE_DELETE_ITEM, [this](wxTreeEvent& event) {
        if (event.GetItem() == pressedItem_) pressedItem_.Unset();
        event.Skip();
    });
}

Tree::~Tree() = default;

int Tree::DoGetItemState(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data ? data->state_ : wxTreeCtrl::DoGetItemState(item);
}

void Tree::DoSetItemState(const wxTreeItemId& item, int state) {
    TreeData* data = GetTreeData(item);
    if (!data) {
        wxTreeCtrl::DoSetItemState(item, state);
        return;
    }
    data->state_ = state;
}

// Thawing leaves the layout to the next drawing or idle time (see LayOut).
void Tree::DoThaw() {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): past the generic tree's thaw, which lays out at once
    wxWindow::DoThaw();
    Refresh();
}

// ---- The name index ----------------------------------------------------------------------

wxTreeItemId Tree::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                                int selectedImage, wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertItem(parent, pos, text, image, selectedImage, data);
    Indexed(item, data, true);
    return item;
}

wxTreeItemId Tree::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous, const wxString& text,
                                 int image, int selectedImage, wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertAfter(parent, previous, text, image, selectedImage, data);
    Indexed(item, data, true);
    return item;
}

void Tree::Delete(const wxTreeItemId& item) {
    if (item.IsOk() && item == GetRootItem()) index_->reset();
    else Unindexed(item, true);
    wxTreeCtrl::Delete(item);
}

void Tree::DeleteChildren(const wxTreeItemId& item) {
    if (item.IsOk() && item == GetRootItem()) index_->reset();
    else if (item.IsOk()) index_->forgetBelow(*this, item);
    wxTreeCtrl::DeleteChildren(item);
    if (TreeData* data = GetTreeData(item)) NoteChildNames(item, *data);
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

void Tree::StoredPathChanging(const TreeData& data, const CStdStr<char>& path) {
    Index& index = *index_;
    const wxTreeItemId item = data.GetId();
    if (!index.pathsBuilt || !item.IsOk() || item == GetRootItem()) return;
    index.removePath(&data);
    Index::add(index.paths, Index::folded(path.data(), path.size()), item.GetID());
}

// ---- Expanding ---------------------------------------------------------------------------

bool Tree::ProcessEvent(wxEvent& event) {
    if (quietExpand_ && (event.GetEventType() == wxEVT_TREE_ITEM_EXPANDING ||
                         event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED))
        return true;
    return wxTreeCtrl::ProcessEvent(event);
}

void Tree::ExpandQuietly(const wxTreeItemId& item) {
    // The toolkit's scrolling puts a handler of its own before the tree, which hands these
    // events on to the tree's ProcessEvent; any other handler before the tree would see them
    // first, so then a blocker goes on top.
    const wxEvtHandler* first = GetEventHandler();
    const bool tidy = first == this || (static_cast<const void*>(first) == static_cast<const void*>(m_handler) &&
                                        first->GetNextHandler() == this);
    if (!tidy) {
        wxEventBlocker blocker(this, wxEVT_TREE_ITEM_EXPANDING);
        blocker.Block(wxEVT_TREE_ITEM_EXPANDED);
        Expand(item);
        return;
    }
    struct Quiet {
        bool& flag;
        ~Quiet() { flag = false; }
    } quiet{quietExpand_};
    quietExpand_ = true;
    Expand(item);
}

wxColour Tree::GetItemTextColour(const wxTreeItemId& item) const {
    const wxColour own = wxTreeCtrl::GetItemTextColour(item);
    return own.IsOk() ? own : GetForegroundColour();
}

void Tree::LayOut() {
    if (m_dirty && !IsFrozen()) DoDirtyProcessing();
}

void Tree::ShowState(const wxTreeItemId& item) {
    if (const TreeData* data = GetTreeData(item); data && wxTreeCtrl::DoGetItemState(item) != data->state_)
        wxTreeCtrl::DoSetItemState(item, data->state_);
}

void Tree::ShowStatesOnScreen() {
    LayOut();
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return;
    if (!HasFlag(wxTR_HIDE_ROOT)) ShowState(root);
    ShowStatesOnScreen(root, GetClientSize().GetHeight());
}

bool Tree::ShowStatesOnScreen(const wxTreeItemId& parent, int height) {
    if (parent != GetRootItem() && !IsExpanded(parent)) return true;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        wxRect rect;
        if (!wxTreeCtrl::GetBoundingRect(child, rect)) continue;
        if (rect.GetTop() >= height) return false;
        if (rect.GetBottom() >= 0) ShowState(child);
        if (!ShowStatesOnScreen(child, height)) return false;
    }
    return true;
}

// The toolkit places an item's text after its state image.
wxTreeItemId Tree::DoTreeHitTest(const wxPoint& point, int& flags) const {
    auto* self = const_cast<Tree*>(this);
    self->LayOut();
    const wxTreeItemId item = wxTreeCtrl::DoTreeHitTest(point, flags);
    if (!item.IsOk() || wxTreeCtrl::DoGetItemState(item) == DoGetItemState(item)) return item;
    self->ShowState(item);
    flags = 0;
    return wxTreeCtrl::DoTreeHitTest(point, flags);
}

bool Tree::GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly) const {
    auto* self = const_cast<Tree*>(this);
    self->LayOut();
    if (item.IsOk()) self->ShowState(item);
    return wxTreeCtrl::GetBoundingRect(item, rect, textOnly);
}

void Tree::CreateStateImages() {
    auto* images = new wxImageList(kImageSize, kImageSize, true, 5);
    // Index 0 is never shown: state 0 means no image.
    for (Face face : {Face::kUnchecked, Face::kUnchecked, Face::kChecked, Face::kPartial, Face::kUnavailable})
        images->Add(stateImage(face));
    AssignStateImageList(images);
}

// ---- Queries ---------------------------------------------------------------------------

// Asked several times for every item of a large fill or walk: an exact type test is a
// fraction of the cost of a cast that searches the class hierarchy (no class derives from
// TreeData).
TreeData* Tree::GetTreeData(const wxTreeItemId& item) const {
    return asTreeData(item.IsOk() ? GetItemData(item) : nullptr);
}

std::int32_t Tree::GetItemLevel(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data ? data->level_ : -1;
}

bool Tree::HasAttributes(const wxTreeItemId& item, std::uint32_t bits) const {
    const TreeData* data = GetTreeData(item);
    return data && data->Has(bits);
}

bool Tree::IsItemDisabled(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data && data->enabled_ == 0;
}

int Tree::GetCheckState(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data ? GetCheckState(item, *data) : kTreeStateUndefined;
}

int Tree::GetCheckState(const wxTreeItemId& item, const TreeData& data) const {
    if (!data.Has(kTreeCheckable)) return kTreeStateUndefined;
    if (item == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)) return kTreeStateUndefined;
    return data.state_;
}

bool Tree::IsItemChecked(const wxTreeItemId& item) const { return GetCheckState(item) == kTreeChecked; }

bool Tree::IsItemCheckedOrPartial(const wxTreeItemId& item) const {
    const int state = GetCheckState(item);
    return state == kTreeChecked || state == kTreePartial;
}

// ---- Check states ----------------------------------------------------------------------

void Tree::SetCheckState(const wxTreeItemId& item, int state) {
    TreeData* data = GetTreeData(item);
    if (!data || !data->Has(kTreeCheckable)) return;
    const int old = data->state_;
    data->state_ = state;
    // The toolkit is handed the new image when the tree is drawn next: have it drawn (once for
    // all the changes until then).
    if (old != state && !redrawAsked_) {
        redrawAsked_ = true;
        Refresh();
    }
    if (state == kTreeUnavailable) SetItemTextColour(item, wxColour("GREY"));
    const bool change = ((old == kTreeUnchecked || old == kTreePartial) && state == kTreeChecked) ||
                        ((state == kTreeUnchecked || state == kTreePartial) && old == kTreeChecked);
    if (!change || data->GetDependencies().empty()) return;
    applying_.push_back(data);
    const std::vector<CStdStr<char>> names = data->GetDependencies();
    for (const CStdStr<char>& name : names) {
        const auto found = FindDataByName(GetRootItem(), name);
        if (found.second.IsOk()) ApplyDependency(found.second, state == kTreeChecked);
    }
    applying_.pop_back();
}

void Tree::ApplyDependency(const wxTreeItemId& item, bool on) {
    TreeData* data = GetTreeData(item);
    if (!data) return;
    if (std::find(applying_.begin(), applying_.end(), data) != applying_.end()) {
        getDebugLog() << "Tree::ApplyDependency: dependency cycle at " << data->name_ << ", walked once."
                      << std::endl;
        return;
    }
    if (on) {
        ++data->lockCount_;
        CheckItem(item, true, true, false);
        EnableItem(item, false);
    } else if (data->lockCount_-- == 1) {
        EnableItem(item, true);
    }
    if (data->Has(kTreeIndependent)) return;
    for (const wxTreeItemId& child : childrenOf(*this, item)) ApplyDependency(child, on);
}

void Tree::CheckItem(const wxTreeItemId& item, bool check, bool propagate, bool force) {
    TreeData* data = GetTreeData(item);
    if (!data || !data->Has(kTreeCheckable)) return;
    const bool disabled = data->enabled_ == 0;
    if (disabled && !force) return;
    if (data->state_ == kTreeUnavailable) return;
    SetCheckState(item, check ? kTreeChecked : kTreeUnchecked);
    if (disabled) EnableItem(item, true);
    if (!propagate) return;
    if (hasChildren(*this, item) && !data->Has(kTreeChildIndependent)) CheckChildren(item, check);
    UpdateParents(item);
}

void Tree::CheckChildren(const wxTreeItemId& parent, bool check) {
    for (const wxTreeItemId& child : childrenOf(*this, parent)) {
        if (!IsItemDisabled(child)) CheckItem(child, check, false, false);
        if (!HasAttributes(child, kTreeChildIndependent) && hasChildren(*this, child)) CheckChildren(child, check);
    }
}

void Tree::UpdateParents(const wxTreeItemId& item) {
    const wxTreeItemId root = GetRootItem();
    for (wxTreeItemId current = item;;) {
        const wxTreeItemId parent = GetItemParent(current);
        if (!parent.IsOk() || parent == root) return;
        if (IsItemDisabled(parent)) {
            current = parent;
            continue;
        }
        if (HasAttributes(parent, kTreeIndependent)) {
            if (IsItemCheckedOrPartial(current) && GetCheckState(parent) == kTreeUnchecked)
                CheckItem(parent, true, false, false);
            current = parent;
            continue;
        }
        int counted = 0, checked = 0, partial = 0;
        firstChildWhere(*this, parent, [&](const wxTreeItemId& child) {
            const int state = GetCheckState(child);
            if (state == kTreeUnchecked || state == kTreeChecked || state == kTreePartial) ++counted;
            if (state == kTreeChecked) ++checked;
            if (state == kTreePartial) ++partial;
            return false;
        });
        if (checked == counted) {
            if (HasAttributes(parent, kTreeManualFullCheck)) SetCheckState(parent, kTreePartial);
            else CheckItem(parent, true, false, false);
        } else if (checked == 0 && partial == 0) {
            CheckItem(parent, false, false, false);
        } else {
            SetCheckState(parent, kTreePartial);
        }
        current = parent;
    }
}

void Tree::ToggleItem(const wxTreeItemId& item) {
    const int state = GetCheckState(item);
    if (state != kTreeUnchecked && state != kTreeChecked && state != kTreePartial) return;
    const bool check = state != kTreeChecked;
    if (check || AreCheckedChildrenFree(item)) {
        CheckItem(item, check, false, false);
        SelectItem(item);
        // A partly checked item checks its children even when they are independent of it.
        if (hasChildren(*this, item) && (state == kTreePartial || !HasAttributes(item, kTreeChildIndependent)))
            CheckChildren(item, check);
        UpdateParents(item);
    }
    PostChecked();
}

bool Tree::AreCheckedChildrenFree(const wxTreeItemId& item) const {
    return !firstChildWhere(*this, item, [this](const wxTreeItemId& child) {
                return GetCheckState(child) == kTreeChecked && IsItemDisabled(child);
            }).IsOk();
}

void Tree::EnableItem(const wxTreeItemId& item, bool enable) {
    TreeData* data = GetTreeData(item);
    if (!data || !data->Has(kTreeCheckable)) return;
    SetItemTextColour(item, wxColour(enable ? "BLACK" : "GREY"));
    data->enabled_ = enable ? 1 : 0;
}

void Tree::AddItemDependency(const wxTreeItemId& item, const CStdStr<char>& name) {
    if (TreeData* data = GetTreeData(item)) data->rare().dependencies.push_back(name);
}

void Tree::PostChecked() {
    if (!GetParent()) return;
    wxCommandEvent event(kEvtTreeChecked, GetId());
    event.SetEventObject(this);
    GetParent()->GetEventHandler()->AddPendingEvent(event);
}

void Tree::SelectItemWithEvents(const wxTreeItemId& item) {
    if (!item.IsOk()) return;
    if (!IsSelected(item)) {
        SelectItem(item);
        return;
    }
    wxTreeEvent changing(wxEVT_TREE_SEL_CHANGING, this, item);
    changing.SetOldItem(item);
    if (HandleWindowEvent(changing) && !changing.IsAllowed()) return;
    wxTreeEvent changed(wxEVT_TREE_SEL_CHANGED, this, item);
    changed.SetOldItem(item);
    HandleWindowEvent(changed);
}

// ---- Paths and structure ---------------------------------------------------------------

CStdStr<char> Tree::GetItemPath(const wxTreeItemId& item) const {
    const wxTreeItemId root = GetRootItem();
    if (!item.IsOk() || item == root) return CStdStr<char>();
    const TreeData* data = GetTreeData(item);
    if (!data) return CStdStr<char>();
    const CStdStr<char> parent = GetItemPath(GetItemParent(item));
    return parent.empty() ? data->name_ : parent + "." + data->name_;
}

wxTreeItemId Tree::SearchItem(const wxTreeItemId& start, bool byComputedPath, const CStdStr<char>& text) const {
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
    const CStdStr<char> startPath = GetItemPath(start);
    std::size_t offset = 0;  // the parent's computed path is text[0, offset)
    if (!startPath.empty()) {
        if (text.size() <= startPath.size() || text[startPath.size()] != '.' ||
            !equalNoCase(text.data(), startPath.size(), startPath.data(), startPath.size()))
            return wxTreeItemId();
        offset = startPath.size();
    }
    return SearchComputedPath(start, text, offset);
}

wxTreeItemId Tree::SearchComputedPath(const wxTreeItemId& parent, const CStdStr<char>& text,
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
    if (end == CStdStr<char>::npos) end = text.size();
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

wxTreeItemId Tree::WalkComputedPath(const wxTreeItemId& parent, const CStdStr<char>& text, std::size_t offset) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        const TreeData* data = GetTreeData(child);
        // Where the child's computed path ends in the text, when it is a prefix.
        std::size_t end = CStdStr<char>::npos;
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
        if (end == CStdStr<char>::npos) continue;
        if (end == text.size()) return child;
        if (end == 0 || text[end] == '.') {
            const wxTreeItemId below = SearchComputedPath(child, text, end);
            if (below.IsOk()) return below;
        }
    }
    return wxTreeItemId();
}

wxTreeItemId Tree::WalkStoredPath(const wxTreeItemId& start, const CStdStr<char>& text) const {
    wxTreeItemId below;
    const wxTreeItemId match = firstChildWhere(*this, start, [&](const wxTreeItemId& child) {
        const TreeData* data = GetTreeData(child);
        if (data && data->path_.EqualsNoCase(text)) return true;
        below = WalkStoredPath(child, text);
        return below.IsOk();
    });
    return below.IsOk() ? below : match;
}

wxTreeItemId Tree::FindItemByPath(CStdStr<char>& path, bool newItem) const {
    CStdStr<char> rebuilt;
    const wxTreeItemId item = FindPath(path, rebuilt, newItem);
    path.swap(rebuilt);
    return item;
}

wxTreeItemId Tree::FindPath(const CStdStr<char>& path, CStdStr<char>& built, bool newItem) const {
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
        const bool last = end == CStdStr<char>::npos;
        if (last) end = path.size();
        const std::size_t offset = built.size();
        if (start > 0) built += '.';
        built.append(path, start, end - start);
        // A "#" is the parent's child count (a new item's number) or the count less one.
        if (std::size_t at = built.find('#', offset); at != CStdStr<char>::npos) {
            const int count = static_cast<int>(GetChildrenCount(current, false));
            const std::string number = std::to_string(newItem && last ? count : count - 1);
            for (; at != CStdStr<char>::npos; at = built.find('#', at + number.size())) built.replace(at, 1, number);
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

wxTreeItemId Tree::AddItem(const CStdStr<char>& path, const CStdStr<char>& label, const CStdStr<char>& windowRef,
                           bool checkable, bool independent, bool childIndependent) {
    wxTreeItemId parent = GetRootItem();
    CStdStr<char> itemPath;
    if (path.find('.') != CStdStr<char>::npos) {
        parent = FindPath(path, itemPath, true);
        if (!parent.IsOk()) return wxTreeItemId();
    } else {
        itemPath = path;
    }
    const auto [item, data] = AppendWithData(parent, std::move(itemPath), label, windowRef);
    data->SetAttributes((checkable ? kTreeCheckable : 0) | (independent ? kTreeIndependent : 0) |
                            (childIndependent ? kTreeChildIndependent : 0),
                        false);
    // What SetCheckState(kTreeUnchecked) does to a new item: it has no dependencies yet.
    if (checkable) data->state_ = kTreeUnchecked;
    return item;
}

wxTreeItemId Tree::AppendItemWithData(const wxTreeItemId& parent, const CStdStr<char>& path,
                                      const CStdStr<char>& label, const CStdStr<char>& windowRef) {
    return AppendWithData(parent, CStdStr<char>(path), label, windowRef).first;
}

std::pair<wxTreeItemId, TreeData*> Tree::AppendWithData(const wxTreeItemId& parent, CStdStr<char>&& path,
                                                        const CStdStr<char>& label, const CStdStr<char>& windowRef) {
    const bool hasTemplate = label.find("%s") != CStdStr<char>::npos;
    wxString shown;
    if (hasTemplate) {
        CStdStr<char> text = label;
        text.Replace("%s", "");
        shown = toWx(text);
    } else {
        shown = toWx(label);
    }
    CStdStr<char> name = lastPart(path);
    auto* data = new TreeData(std::move(path), std::move(name), hasTemplate ? label : CStdStr<char>(), windowRef,
                              GetItemLevel(parent) + 1);
    return {AppendItem(parent, shown, -1, -1, data), data};
}

void Tree::SetItemLabel(const wxTreeItemId& item, const CStdStr<char>& text) {
    TreeData* data = GetTreeData(item);
    if (!data) return;
    if (data->GetLabelTemplate().empty()) {
        SetItemText(item, toWx(text));
        return;
    }
    CStdStr<char> shown = data->GetLabelTemplate();
    shown.Replace("%s", text.c_str());
    data->rare_->labelValue = text;
    SetItemText(item, toWx(shown));
}

std::pair<TreeData*, wxTreeItemId> Tree::FindDataByName(const wxTreeItemId& start, const CStdStr<char>& name,
                                                        wxTreeItemId* holder) const {
    TreeData* data = GetTreeData(start);
    if (data && data->name_.EqualsNoCase(name)) return {data, start};
    if (data) {
        for (const auto& hidden : data->GetDetachedChildren()) {
            if (!hidden->name_.EqualsNoCase(name)) continue;
            if (holder) *holder = start;
            return {hidden.get(), wxTreeItemId()};
        }
    }
    std::pair<TreeData*, wxTreeItemId> found{nullptr, wxTreeItemId()};
    firstChildWhere(*this, start, [&](const wxTreeItemId& child) {
        found = FindDataByName(child, name, holder);
        return found.first != nullptr;
    });
    return found;
}

void Tree::HideItem(const wxTreeItemId& item, bool virtualFlag) {
    if (!GetTreeData(item) || !GetTreeData(GetItemParent(item))) return;
    HideOne(item, virtualFlag);
}

void Tree::HideOne(const wxTreeItemId& item, bool virtualFlag) {
    TreeData* data = GetTreeData(item);
    TreeData* parentData = GetTreeData(GetItemParent(item));
    if (!data || !parentData) return;
    // The children first, so that their copies end in this item's own data.
    for (const wxTreeItemId& child : childrenOf(*this, item)) HideOne(child, virtualFlag);
    auto copy = std::make_unique<TreeData>(*data);
    copy->SetAttributes(kTreeHidden | (virtualFlag ? kTreeManualFullCheck : 0), false);
    parentData->rare().detached.push_back(std::move(copy));
    Delete(item);
}

bool Tree::IsSelfOrDescendant(const wxTreeItemId& item, const wxTreeItemId& of) const {
    for (wxTreeItemId current = item; current.IsOk(); current = GetItemParent(current))
        if (current == of) return true;
    return false;
}

void Tree::ReparentItem(const wxTreeItemId& item, const wxTreeItemId& newParent, bool keepPath) {
    const TreeData* data = GetTreeData(item);
    if (!data || !GetTreeData(newParent)) return;
    if (IsSelfOrDescendant(newParent, item)) {
        getDebugLog() << "Tree::ReparentItem: " << data->path_ << " cannot move below itself." << std::endl;
        return;
    }
    ReparentOne(item, newParent, keepPath);
}

wxTreeItemId Tree::ReparentOne(const wxTreeItemId& item, const wxTreeItemId& newParent, bool keepPath) {
    TreeData* data = GetTreeData(item);
    if (!data || !GetTreeData(newParent)) return wxTreeItemId();
    // Below the root (whose computed path is empty) the item's name alone is its path.
    const CStdStr<char> parentPath = GetItemPath(newParent);
    const CStdStr<char> newPath = newParent == GetRootItem() || parentPath.EqualsNoCase(rootName_)
                                      ? data->name_
                                      : parentPath + "." + data->name_;
    const wxTreeItemId moved = AddItem(newPath, GetItemText(item).utf8_string(), data->GetWindowRef(), true, false, false);
    if (!moved.IsOk()) return wxTreeItemId();
    TreeData* created = GetTreeData(moved);
    auto* copy = new TreeData(*data);
    copy->SetLabelTexts(created->GetLabelTemplate(), created->GetLabelValue());
    copy->path_ = created->path_;
    copy->level_ = created->level_;
    if (keepPath) {
        copy->path_ = data->path_;
        if (const TreeData* oldParent = GetTreeData(GetItemParent(item))) copy->SetVirtualParent(oldParent->name_);
    }
    copy->state_ = created->state_;
    SetItemData(moved, copy);
    delete created;
    for (const wxTreeItemId& child : childrenOf(*this, item)) ReparentOne(child, moved, keepPath);
    Delete(item);
    return moved;
}

// ---- What the block language's conditions read -----------------------------------------

bool Tree::checkStateOfPath(const CStdStr<char>& path, int& state) const {
    CStdStr<char> lookup = path;
    const wxTreeItemId item = FindItemByPath(lookup, false);
    if (!item.IsOk()) return false;
    state = GetCheckState(item);
    return true;
}

std::vector<int> Tree::topLevelCheckStates() const {
    std::vector<int> states;
    for (const wxTreeItemId& child : childrenOf(*this, GetRootItem())) states.push_back(GetCheckState(child));
    return states;
}

// ---- Mouse and keyboard ----------------------------------------------------------------

void Tree::OnLeftDown(wxMouseEvent& event) { pressedItem_ = HitTest(event.GetPosition()); }

void Tree::OnLeftUp(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk() || item != pressedItem_) {
        pressedItem_.Unset();
        return;
    }
    SetFocus();
    // The toolkit's own hit test tells the state image and the expand button apart.
    if ((flags & wxTREE_HITTEST_ONITEMSTATEICON) && HasAttributes(item, kTreeCheckable) && !IsItemDisabled(item)) {
        ToggleItem(item);
    } else if (HasFlag(wxTR_HAS_BUTTONS) && (flags & wxTREE_HITTEST_ONITEMBUTTON)) {
        if (hasChildren(*this, item)) {
            if (IsExpanded(item)) Collapse(item);
            else Expand(item);
        }
    } else {
        SelectItem(item);
    }
    pressedItem_ = item;
}

void Tree::OnKeyDown(wxKeyEvent& event) {
    // Tab still moves the focus on: the keys themselves act when they are released.
    if (event.GetKeyCode() == WXK_TAB) event.Skip();
}

namespace {

// The next item in the order the tree shows its expanded items, or none.
wxTreeItemId nextShown(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    if (hasChildren(tree, item) && tree.IsExpanded(item)) {
        wxTreeItemIdValue cookie;
        return tree.GetFirstChild(item, cookie);
    }
    for (wxTreeItemId current = item; current.IsOk(); current = tree.GetItemParent(current)) {
        const wxTreeItemId sibling = tree.GetNextSibling(current);
        if (sibling.IsOk()) return sibling;
    }
    return wxTreeItemId();
}

wxTreeItemId previousShown(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    wxTreeItemId previous = tree.GetPrevSibling(item);
    if (!previous.IsOk()) {
        const wxTreeItemId parent = tree.GetItemParent(item);
        if (parent == tree.GetRootItem() && tree.HasFlag(wxTR_HIDE_ROOT)) return wxTreeItemId();
        return parent;
    }
    while (hasChildren(tree, previous) && tree.IsExpanded(previous)) previous = tree.GetLastChild(previous);
    return previous;
}

}  // namespace

void Tree::OnKeyUp(wxKeyEvent& event) {
    const wxTreeItemId item = GetFocusedItem();
    if (!item.IsOk()) return;
    const wxTreeItemId parent = GetItemParent(item);
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
        ToggleItem(item);
        break;
    case WXK_LEFT:
        if (parent.IsOk() && parent != GetRootItem()) {
            if (hasChildren(*this, item) && IsExpanded(item)) Collapse(item);
            else SelectItem(parent);
        } else if (IsExpanded(item)) {
            Collapse(item);
        }
        break;
    case WXK_UP:
        if (const wxTreeItemId previous = previousShown(*this, item); previous.IsOk()) SelectItem(previous);
        break;
    case WXK_RIGHT:
        if (hasChildren(*this, item)) {
            wxTreeItemIdValue cookie;
            if (IsExpanded(item)) SelectItem(GetFirstChild(item, cookie));
            else Expand(item);
        }
        break;
    case WXK_DOWN:
        if (const wxTreeItemId next = nextShown(*this, item); next.IsOk()) SelectItem(next);
        break;
    default:
        break;
    }
}

void Tree::OnRightClick(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM)) return;
    CStdStr<char> path = WindowRegistry::GetValue(GetId());
    const wxTreeItemId stored = FindItemByPath(path, false);
    if (stored.IsOk()) SelectItem(stored);
    event.Skip();
}

void Tree::OnLeaveWindow(wxMouseEvent&) { pressedItem_.Unset(); }
