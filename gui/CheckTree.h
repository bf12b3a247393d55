#pragma once
// The program's check-box tree: every item may carry a check state drawn as a state image
// (1 unchecked, 2 checked, 3 partly checked, 4 unavailable), attribute bits that decide how a
// change spreads to children and parents, dependencies that lock other items checked, and
// the data that lets scripts address items by dotted paths of item names below the root,
// hide them into their parent's data and move them with their subtree.
//
// GUI thread only. A toggle by the user posts the TreeChecked event (7010) to the parent.
//
// Each item's state image is kept in its data and handed to the toolkit only when the item
// is on the screen (as the tree is drawn) or hit-tested or measured: the toolkit measures an
// item's text as soon as its state image is set, which in a large tree filled at once would
// measure every item, shown or not. For the same reason a thawed tree is laid out when it
// is next drawn or idle, as a tree that was never frozen is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "foundation/CStdStr.h"
#include "gui/TreeQuery.h"

class ControlData;
class Tree;

// Attribute bits of an item.
constexpr std::uint32_t kTreeCheckable = 0x01;
constexpr std::uint32_t kTreeHidden = 0x02;            // on the detached copy of a hidden item
constexpr std::uint32_t kTreeIndependent = 0x04;       // its state does not follow its children; locks stop here
constexpr std::uint32_t kTreeChildIndependent = 0x08;  // its checks do not spread to its children
// All children checked shows partly checked; on a hidden copy: written as checked into the
// answers file.
constexpr std::uint32_t kTreeManualFullCheck = 0x10;

// Check states, the item's state-image index.
enum TreeCheckState : int {
    kTreeStateUndefined = -1,
    kTreeUnchecked = 1,
    kTreeChecked = 2,
    kTreePartial = 3,
    kTreeUnavailable = 4,
};

// How an item's label is taken: the package's own labels are templates (a "%s" in one is
// where SetItemLabel puts its text, and shows as nothing until then); a name from the
// machine (a printer's, a driver's) is shown as it is, whatever it holds.
enum class TreeLabel { kTemplate, kAsIs };

class TreeData final : public wxTreeItemData {
public:
    TreeData(CStdString path, CStdString name, CStdString labelTemplate, CStdString windowRef,
             std::int32_t level);
    // Copies every field, the detached children deeply.
    TreeData(const TreeData& other);
    TreeData& operator=(const TreeData&) = delete;
    ~TreeData() override;

    const CStdString& GetText() const { return name_; }
    const CStdString& GetPath() const { return path_; }
    void SetPath(const CStdString& path);
    const CStdString& GetSectionName() const { return rare_ ? rare_->sectionName : empty(); }
    void SetSectionName(const CStdString& name) {
        if (rare_ || !name.empty()) rare().sectionName = name;
    }
    // The section name when there is one, else the name: what the answers file calls the item.
    const CStdString& GetKey() const { return rare_ && !rare_->sectionName.empty() ? rare_->sectionName : name_; }
    const CStdString& GetLabelTemplate() const { return rare_ ? rare_->labelTemplate : empty(); }
    const CStdString& GetLabelValue() const { return rare_ ? rare_->labelValue : empty(); }
    CStdString GetWindowRef() const { return rare_ ? rare_->windowRef : empty(); }
    const CStdString& GetVirtualParent() const { return rare_ ? rare_->virtualParent : empty(); }
    void SetVirtualParent(const CStdString& name) {
        if (GetVirtualParent() != name) rare().virtualParent = name;
    }
    std::int32_t GetLevel() const { return level_; }
    std::uint32_t GetAttributes() const { return attributes_; }
    void SetAttributes(std::uint32_t bits, bool replace) { attributes_ = replace ? bits : (attributes_ | bits); }
    bool Has(std::uint32_t bits) const { return (attributes_ & bits) == bits; }
    const std::vector<std::unique_ptr<TreeData>>& GetDetachedChildren() const;
    const std::vector<CStdString>& GetDependencies() const;
    std::int32_t GetLockCount() const { return lockCount_; }
    bool IsEnabled() const { return enabled_ != 0; }

private:
    friend class Tree;

    // What most items never have, in a block of its own made when first needed: a walk over
    // every item (the answers file's writer) then reads the item's first two cache lines only.
    struct Rare {
        CStdString sectionName;
        CStdString virtualParent;
        CStdString labelTemplate;
        CStdString labelValue;
        CStdString windowRef;
        std::vector<std::unique_ptr<TreeData>> detached;
        std::vector<CStdString> dependencies;
    };
    static const CStdString& empty();
    Rare& rare();
    // Gives the item this label template and value (no block is made for two empty texts).
    void SetLabelTexts(const CStdString& labelTemplate, const CStdString& labelValue);

    // What a walk over every item reads (the check state, the answers file's key) comes first.
    std::uint32_t attributes_ = 0;
    // The item's state image, which the toolkit is given only once the item is on the screen.
    std::int32_t state_ = wxTREE_ITEMSTATE_NONE;
    std::int32_t lockCount_ = 0;
    std::int32_t level_;
    std::uint8_t enabled_ = 1;
    // While the item's children all have data and names without a "." (kept by the tree):
    // a bit for each child's name, so that a search for a name no child has stops at once.
    std::uint8_t childrenPlain_ = 1;
    CStdString name_;
    std::unique_ptr<Rare> rare_;
    std::uint64_t childNameBits_[2] = {0, 0};
    CStdString path_;
    // The tree whose item carries this data, told when the stored path changes (not copied).
    Tree* tree_ = nullptr;
};

class Tree : public wxTreeCtrl, public TreeQuery {
public:
    Tree(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
         const ControlData* description);
    ~Tree() override;

    const CStdString& GetRootName() const { return rootName_; }

    // Queries.
    TreeData* GetTreeData(const wxTreeItemId& item) const;
    std::int32_t GetItemLevel(const wxTreeItemId& item) const;
    bool HasAttributes(const wxTreeItemId& item, std::uint32_t bits) const;
    bool IsItemDisabled(const wxTreeItemId& item) const;
    // -1 for the hidden root, for an item that is not checkable and for one without data.
    int GetCheckState(const wxTreeItemId& item) const;
    // The same for an item whose data is at hand.
    int GetCheckState(const wxTreeItemId& item, const TreeData& data) const;
    bool IsItemChecked(const wxTreeItemId& item) const;
    bool IsItemCheckedOrPartial(const wxTreeItemId& item) const;

    // Check states.
    void SetCheckState(const wxTreeItemId& item, int state);
    void CheckItem(const wxTreeItemId& item, bool check, bool propagate, bool force);
    void CheckChildren(const wxTreeItemId& parent, bool check);
    void UpdateParents(const wxTreeItemId& item);
    // The user's toggle (click on the state image, space).
    void ToggleItem(const wxTreeItemId& item);
    bool AreCheckedChildrenFree(const wxTreeItemId& item) const;
    void ApplyDependency(const wxTreeItemId& item, bool on);
    void EnableItem(const wxTreeItemId& item, bool enable);
    void AddItemDependency(const wxTreeItemId& item, const CStdString& name);

    // Expands the item as Expand does, without the expanding and expanded events: a program
    // that opens its own items needs no notice of them, and the events travel up through
    // every parent window.
    void ExpandQuietly(const wxTreeItemId& item);
    // An item without a colour of its own shows the tree's (black).
    wxColour GetItemTextColour(const wxTreeItemId& item) const override;

    // Selects the item and raises the selection events, also when it is selected already
    // (so that the page handles the selection again).
    void SelectItemWithEvents(const wxTreeItemId& item);

    // Paths and structure.
    // Names joined by "." from the first level down; empty for the root.
    CStdString GetItemPath(const wxTreeItemId& item) const;
    wxTreeItemId SearchItem(const wxTreeItemId& start, bool byComputedPath, const CStdString& text) const;
    // The item the path names; with newItem, the parent a new item of that path goes under.
    // The path is rebuilt in place with every "#" replaced by a child number.
    wxTreeItemId FindItemByPath(CStdString& path, bool newItem) const;
    wxTreeItemId AddItem(const CStdString& path, const CStdString& label, const CStdString& windowRef, bool checkable,
                         bool independent, bool childIndependent, TreeLabel labelKind = TreeLabel::kTemplate);
    wxTreeItemId AppendItemWithData(const wxTreeItemId& parent, const CStdString& path, const CStdString& label,
                                    const CStdString& windowRef, TreeLabel labelKind = TreeLabel::kTemplate);
    virtual void SetItemLabel(const wxTreeItemId& item, const CStdString& text);
    // The data of the first item or hidden copy of that name, depth first from start; the id
    // is invalid for a hidden copy and when nothing is found. For a hidden copy, the item
    // that keeps it goes to holder when given.
    std::pair<TreeData*, wxTreeItemId> FindDataByName(const wxTreeItemId& start, const CStdString& name,
                                                      wxTreeItemId* holder = nullptr) const;
    void HideItem(const wxTreeItemId& item, bool virtualFlag);
    // Refused, with a log line, below the item itself or one of its descendants.
    void ReparentItem(const wxTreeItemId& item, const wxTreeItemId& newParent, bool keepPath);

    bool GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly = false) const override;

    // Where the last drawing marked the item the keyboard is on (empty when the tree did not
    // have the keyboard).
    const wxRect& DrawnFocusMark() const { return focusMark_; }

    // TreeQuery.
    bool checkStateOfPath(const CStdString& path, int& state) const override;
    std::vector<int> topLevelCheckStates() const override;

    // What differs between the name index with the items' child-name bits and the same built
    // afresh from the items; empty when they agree.
    std::string checkIndex() const;

protected:
    // The state image of an item with data is its data's; see ShowState.
    int DoGetItemState(const wxTreeItemId& item) const override;
    void DoSetItemState(const wxTreeItemId& item, int state) override;
    wxTreeItemId DoTreeHitTest(const wxPoint& point, int& flags) const override;
    void DoThaw() override;
    bool ProcessEvent(wxEvent& event) override;
    // Every way an item comes, goes or changes its data passes here, to keep the name index.
    wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                              int selectedImage, wxTreeItemData* data) override;
    wxTreeItemId DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous, const wxString& text,
                               int image, int selectedImage, wxTreeItemData* data) override;

public:
    void Delete(const wxTreeItemId& item) override;
    void DeleteChildren(const wxTreeItemId& item) override;
    void DeleteAllItems() override;
    void SetItemData(const wxTreeItemId& item, wxTreeItemData* data) override;

private:
    friend class TreeData;
    // Finds items by their names below a parent and by their stored paths without walking
    // the tree (CheckTreeIndex.h).
    struct Index;

    // The first item below parent, depth first, whose computed path is the text, where the
    // parent's own computed path is text[0, offset).
    wxTreeItemId SearchComputedPath(const wxTreeItemId& parent, const CStdString& text, std::size_t offset) const;
    // FindItemByPath with the rebuilt path apart from the one asked for.
    wxTreeItemId FindPath(const CStdString& path, CStdString& rebuilt, bool newItem) const;
    // AppendItemWithData taking over the path, with the new item's data.
    std::pair<wxTreeItemId, TreeData*> AppendWithData(const wxTreeItemId& parent, CStdString&& path,
                                                      const CStdString& label, const CStdString& windowRef,
                                                      TreeLabel labelKind);
    // The same by walking every child.
    wxTreeItemId WalkComputedPath(const wxTreeItemId& parent, const CStdString& text, std::size_t offset) const;
    // The first item below start, depth first, whose stored path is the text, by walking.
    wxTreeItemId WalkStoredPath(const wxTreeItemId& start, const CStdString& text) const;
    // added: a new item, without children; else the item's data was replaced.
    void Indexed(const wxTreeItemId& item, wxTreeItemData* data, bool added);
    // Takes the item, and with subtree everything below it, out of the index.
    void Unindexed(const wxTreeItemId& item, bool subtree);
    void StoredPathChanging(const TreeData& data, const CStdString& path);
    // Sets the item's name bits afresh from its children.
    void NoteChildNames(const wxTreeItemId& item, TreeData& data) const;
    // After a change of the items: in Debug builds, checks the index now and then.
    void IndexChanged();

    // Lays out a tree changed since it was thawed and hands the toolkit the state image of
    // the item, or of every item on the screen.
    void LayOut();
    void ShowState(const wxTreeItemId& item);
    void ShowStatesOnScreen();
    // False once the items below have passed the bottom of the window.
    bool ShowStatesOnScreen(const wxTreeItemId& parent, int height);
    void CreateStateImages();
    void PostChecked();
    bool IsSelfOrDescendant(const wxTreeItemId& item, const wxTreeItemId& of) const;
    wxTreeItemId ReparentOne(const wxTreeItemId& item, const wxTreeItemId& newParent, bool keepPath);
    void HideOne(const wxTreeItemId& item, bool virtualFlag);

    // The dotted frame around the label of the item the keyboard is on, while the tree has it.
    void DrawFocusMark();
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnRightClick(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    int stateImageSize_ = 16;
    bool quietExpand_ = false;
    // A drawing is due for a changed check state.
    bool redrawAsked_ = false;
    std::unique_ptr<Index> index_;
    // Set by DoInsertItem: an insertion the toolkit made through it is indexed already.
    bool insertIndexed_ = false;
    wxTreeItemId pressedItem_;
    wxRect focusMark_;
    CStdString rootName_;
    // The items whose dependency lists are being applied: a walk that comes back to one of
    // them is a cycle and stops there.
    std::vector<const TreeData*> applying_;
};
