#pragma once
// Reads an XML file into a tree of elements: names, attributes, trimmed text and children,
// nothing else. The parsing is expat's; this is the layer that builds the tree.

#include <cstdio>
#include <memory>
#include <vector>
#include <map>

#include "foundation/CStdStr.h"

class XmlElement;
struct XML_ParserStruct;
using XmlElementList = std::vector<XmlElement*>;
// Names match ignoring case; walking the map visits them in descending order.
using XmlAttributeMap = std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>;

// One node. Its children belong to the document, never to the node, so a copy of a node
// (the GUI's elements are copies) shares the document's children.
class XmlElement {
public:
    XmlElement() = default;
    XmlElement(const XmlElement&) = default;
    XmlElement& operator=(const XmlElement&) = default;
    virtual ~XmlElement() = default;

    CStdStr<char> GetName() const { return name_; }
    CStdStr<char> GetText() const { return text_; }
    XmlElement* GetParent() const { return parent_; }

    void AppendText(const CStdStr<char>& text) { text_ += text; }
    // A name equal ignoring case to one already set replaces its value.
    void SetAttribute(const CStdStr<char>& name, const CStdStr<char>& value);
    // Replace `out` with copies; return how many.
    int GetChildren(XmlElementList& out) const;
    int GetAttributes(XmlAttributeMap& out) const;
    // The same without copies, for walks over large documents.
    const CStdStr<char>& name() const { return name_; }
    const CStdStr<char>& text() const { return text_; }
    const XmlElementList& children() const { return children_; }
    const XmlAttributeMap& attributes() const { return attributes_; }

private:
    friend class XmlDocument;

    CStdStr<char> name_;
    XmlAttributeMap attributes_;
    CStdStr<char> text_;
    XmlElement* parent_ = nullptr;
    XmlElementList children_;
};

class XmlDocument {
public:
    explicit XmlDocument(const CStdStr<char>& fileName);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Creates a fresh parser for the file; a tree read before is released.
    bool open(const CStdStr<char>& fileName);
    // The root element, or null when the file cannot be read or holds no element. A
    // malformed or truncated file is logged with its position, and the elements read up
    // to that point are returned.
    XmlElement* Parse();

private:
    struct Handlers;  // expat's callbacks

    static std::FILE* openForReading(const CStdStr<char>& fileName);
    void startElement(const char* name, const char** attributes);
    void endElement();
    void characterData(const char* text, int length);
    void releaseTree();
    XmlElement* newElement();
    void logParseError() const;

    CStdStr<char> fileName_;
    XML_ParserStruct* parser_ = nullptr;
    XmlElement* current_ = nullptr;
    XmlElement* root_ = nullptr;
    // Every node of the tree, made in blocks: a template file has tens of thousands.
    std::vector<std::unique_ptr<XmlElement[]>> blocks_;
    std::size_t usedInBlock_ = 0;
    bool opened_ = false;
};
