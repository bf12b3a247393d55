#pragma once
// One element of the XML window description, walked to build the window templates: the root
// "GUI" makes the template "ROOT" from its control elements, every "Window" element makes a
// template of its own (named by its ID) from its children, and "Include" elements pull in
// the windows of further files whose root is "Secondary". Each control element becomes one
// TemplateItem and one control description (ParseElement).
//
// A GuiElement walks a document node in place: the document outlives the walk. The
// descriptions made while parsing are handed upwards and finally to the application, which
// deletes them at exit: a GuiElement never deletes them.

#include <array>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "foundation/XmlDocument.h"
#include "gui/ElementAttributes.h"
#include "gui/TemplateItem.h"

class ControlData;
struct ColumnInfo;
struct ControlKindRow;
struct ItemImageInfo;

using ControlDataList = std::vector<ControlData*>;

class GuiElement {
public:
    GuiElement() = default;
    explicit GuiElement(const XmlElement& node);
    ~GuiElement() = default;
    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    // Makes the node the element walked next; the attribute record, the descriptions and the
    // valid flag stay as they are. Without a node the element is empty.
    void SetElement(const XmlElement& node) { node_ = &node; }
    const XmlElement& node() const;

    // Builds this element's template under the name and, below it, the templates of its
    // windows and of the included files' windows. False after the first element that could
    // not be parsed; no template below that point is built then. Where the description was
    // made smaller to fit the screen, the text's size is then chosen so that every button's
    // caption stands whole in its button (fitTextToRoom).
    bool BuildTemplates(TemplateMap& templates, const CStdString& name);
    // The items of this element's own control children (new, owned by the caller).
    WindowTemplate* BuildTemplate();
    // The largest width and the largest height that the element's own "Window" children
    // give themselves, in the description's pixels (0 where none gives one): on the root,
    // the largest window the description shows on the screen by itself.
    std::array<int, 2> LargestWindow() const;
    // Fills the item from this element (a control element) and makes its description.
    bool ParseElement(TemplateItem& item);
    // One setting of the element being parsed, stored in the attribute record.
    bool ParseAttributes(const CStdString& name, const CStdString& value);

    void GetControlData(ControlDataList& out) const;
    // Forgets the descriptions once another holder has taken them.
    void ClearControlData() { descriptions_.clear(); }

    static bool IsKnownType(const CStdString& name);
    // "heading[,width]": the heading resolved, the width -1 when not given.
    static void ParseColumnInfo(const CStdString& entry, ColumnInfo& column);
    // "state,file": the file resolved; any other form is logged and leaves both empty.
    static void ParseItemImageInfo(const CStdString& entry, ItemImageInfo& image);

    ElementAttributes& record() { return attributes_; }
    bool isValid() const { return valid_; }

private:
    // The files being read on the way to this element: an include of one of them would
    // lead back to itself.
    using IncludeChain = std::set<CStdString, NoCaseKeyOrder>;

    bool buildTemplates(TemplateMap& templates, const CStdString& name, const IncludeChain& chain, int depth);
    void takeControlData(GuiElement& from);
    bool parseSettings(const XmlElement& holder, const std::set<CStdString, NoCaseKeyOrder>& special,
                       std::vector<XmlElement*>* specialChildren);

    const XmlElement* node_ = nullptr;
    ElementAttributes attributes_;
    ControlDataList descriptions_;
    bool valid_ = true;
};

// What a kind's reader works with while ParseElement reads one control element.
struct KindReading {
    const ControlKindRow& row;
    const XmlElement& xml;
    const CStdString& id;
    const CStdString& type;  // the TYPE attribute, when hasType
    bool hasType;
    TemplateItem& item;
    ElementAttributes& attributes;
    ControlDataList& descriptions;
    // After the first refused setting no further one is applied, and the element fails.
    bool accepted = true;

    // The item becomes the row's kind and the record starts afresh (with the main window's
    // default style when the flag is set).
    void start(bool mainWindow = false);
    void setting(const XmlElement& child);
    // Every child of the element is a setting.
    void allSettings();
    // The course of most kinds: start, every child a setting, then the geometry.
    void startWithSettings(bool withMask);
    // The children named in the list give their children's texts (those of "DATA" resolved);
    // every other child is a setting.
    struct Texts {
        const char* element;
        std::vector<CStdString>* texts;
    };
    void settingsBeside(std::initializer_list<Texts> lists);
    // The record's position and size (scaled), styles and, when asked, mask into the item.
    void geometry(bool withMask);
    // A new description with the element's caption as its text.
    template <typename Data>
    Data* captioned() {
        auto* description = new Data;
        description->SetText(attributes.GetCaption());
        return description;
    }
    // The description becomes the item's; the element's descriptions hold it until the
    // application takes them. True, the reader's answer.
    bool keep(ControlData* description);
};

// The readers of the control kinds' table (ControlKinds.cpp): each fills the item and
// makes the description of an element of its kinds.
bool readWindow(KindReading& reading);
bool readSplitter(KindReading& reading);
bool readMenu(KindReading& reading);
bool readList(KindReading& reading);  // list and combo boxes
bool readImageListBox(KindReading& reading);
bool readTree(KindReading& reading);
bool readGrid(KindReading& reading);
bool readAviWindow(KindReading& reading);
bool readButton(KindReading& reading);
bool readBrowseButton(KindReading& reading);  // false without an EDITBOXID
bool readEditable(KindReading& reading);      // edit and IP address boxes
bool readStaticText(KindReading& reading);
bool readGauge(KindReading& reading);
bool readCaptioned(KindReading& reading);  // check boxes, radio buttons, static boxes
