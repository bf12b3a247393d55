#include "gui/CheckTree.h"

#include <string>
#include <utility>

#include "foundation/DebugLog.h"
#include "gui/CheckTreeIndex.h"
#include "gui/CheckTreeItems.h"
#include "gui/ControlData.h"
#include "gui/Toolkit.h"
#include "gui/WxText.h"

using namespace checktree;

namespace {

// Labels are mostly plain ASCII, which needs no conversion from the code page: each
// character widens to itself (the toolkit's own ASCII conversion checks every character
// again, at several times the cost).
wxString toWx(const CStdString& text) {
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
CStdString lastPart(const CStdString& path) {
    const std::size_t dot = path.rfind('.');
    return dot == CStdString::npos ? path : CStdString(path.substr(dot + 1));
}

}  // namespace

TreeData::TreeData(CStdString path, CStdString name, CStdString labelTemplate, CStdString windowRef,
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

const CStdString& TreeData::empty() {
    static const CStdString none;
    return none;
}

TreeData::Rare& TreeData::rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

void TreeData::SetLabelTexts(const CStdString& labelTemplate, const CStdString& labelValue) {
    if (!rare_ && labelTemplate.empty() && labelValue.empty()) return;
    rare().labelTemplate = labelTemplate;
    rare_->labelValue = labelValue;
}

const std::vector<std::unique_ptr<TreeData>>& TreeData::GetDetachedChildren() const {
    static const std::vector<std::unique_ptr<TreeData>> none;
    return rare_ ? rare_->detached : none;
}

const std::vector<CStdString>& TreeData::GetDependencies() const {
    static const std::vector<CStdString> none;
    return rare_ ? rare_->dependencies : none;
}

TreeData::~TreeData() = default;

void TreeData::SetPath(const CStdString& path) {
    if (tree_) tree_->StoredPathChanging(*this, path);
    path_ = path;
}

Tree::Tree(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
           const ControlData* description)
    : wxTreeCtrl(parent, id, position, size, style, wxDefaultValidator, "treeCtrl"), index_(std::make_unique<Index>()) {
    CreateStateImages();
    // The scroll bar stands beside the items, as the system's tree has it.
    Toolkit::keepScrollBarsBeside(this);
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
    // The tree draws its items, then the mark of the keyboard's item over them.
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        redrawAsked_ = false;
        ShowStatesOnScreen();
        wxTreeCtrl::OnPaint(event);
        DrawFocusMark();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        if (!focusMark_.IsEmpty()) RefreshRect(wxRect(focusMark_).Inflate(1), false);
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

// ---- Paths and structure ---------------------------------------------------------------

CStdString Tree::GetItemPath(const wxTreeItemId& item) const {
    const wxTreeItemId root = GetRootItem();
    if (!item.IsOk() || item == root) return CStdString();
    const TreeData* data = GetTreeData(item);
    if (!data) return CStdString();
    const CStdString parent = GetItemPath(GetItemParent(item));
    return parent.empty() ? data->name_ : parent + "." + data->name_;
}

wxTreeItemId Tree::AddItem(const CStdString& path, const CStdString& label, const CStdString& windowRef, bool checkable,
                           bool independent, bool childIndependent, TreeLabel labelKind) {
    wxTreeItemId parent = GetRootItem();
    CStdString itemPath;
    if (path.find('.') != CStdString::npos) {
        parent = FindPath(path, itemPath, true);
        if (!parent.IsOk()) return wxTreeItemId();
    } else {
        itemPath = path;
    }
    const auto [item, data] = AppendWithData(parent, std::move(itemPath), label, windowRef, labelKind);
    data->SetAttributes((checkable ? kTreeCheckable : 0) | (independent ? kTreeIndependent : 0) |
                            (childIndependent ? kTreeChildIndependent : 0),
                        false);
    // What SetCheckState(kTreeUnchecked) does to a new item: it has no dependencies yet.
    if (checkable) data->state_ = kTreeUnchecked;
    return item;
}

wxTreeItemId Tree::AppendItemWithData(const wxTreeItemId& parent, const CStdString& path, const CStdString& label,
                                      const CStdString& windowRef, TreeLabel labelKind) {
    return AppendWithData(parent, CStdString(path), label, windowRef, labelKind).first;
}

std::pair<wxTreeItemId, TreeData*> Tree::AppendWithData(const wxTreeItemId& parent, CStdString&& path,
                                                        const CStdString& label, const CStdString& windowRef,
                                                        TreeLabel labelKind) {
    const bool hasTemplate = labelKind == TreeLabel::kTemplate && label.find("%s") != CStdString::npos;
    wxString shown;
    if (hasTemplate) {
        CStdString text = label;
        text.Replace("%s", "");
        shown = toWx(text);
    } else {
        shown = toWx(label);
    }
    CStdString name = lastPart(path);
    auto* data = new TreeData(std::move(path), std::move(name), hasTemplate ? label : CStdString(), windowRef,
                              GetItemLevel(parent) + 1);
    return {AppendItem(parent, shown, -1, -1, data), data};
}

void Tree::SetItemLabel(const wxTreeItemId& item, const CStdString& text) {
    TreeData* data = GetTreeData(item);
    if (!data) return;
    if (data->GetLabelTemplate().empty()) {
        SetItemText(item, toWx(text));
        return;
    }
    CStdString shown = data->GetLabelTemplate();
    shown.Replace("%s", text.c_str());
    data->rare_->labelValue = text;
    SetItemText(item, toWx(shown));
}

std::pair<TreeData*, wxTreeItemId> Tree::FindDataByName(const wxTreeItemId& start, const CStdString& name,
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
    const CStdString parentPath = GetItemPath(newParent);
    const CStdString newPath = newParent == GetRootItem() || parentPath.EqualsNoCase(rootName_)
                                      ? data->name_
                                      : parentPath + "." + data->name_;
    // The item shows what it showed: its shown text is no template, whatever it holds.
    const wxTreeItemId moved =
        AddItem(newPath, FromWxString(GetItemText(item)), data->GetWindowRef(), true, false, false, TreeLabel::kAsIs);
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

bool Tree::checkStateOfPath(const CStdString& path, int& state) const {
    CStdString lookup = path;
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
