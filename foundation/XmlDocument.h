#pragma once
// Reads an XML file into a tree of elements: names, attributes, trimmed text and children,
// nothing else. The parsing is expat's; this is the layer that builds the tree.

#include <cstdio>
#include <memory>
#include <span>
#include <vector>
#include <map>
#include <utility>

#include "foundation/CStdStr.h"

class XmlElement;
struct XML_ParserStruct;
using XmlElementList = std::vector<XmlElement*>;
// A node's children as the document holds them.
using XmlChildren = std::span<XmlElement* const>;
// Names match ignoring case; walking the map visits them in descending order.
using XmlAttributeMap = std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>;

// One node. Nodes, and the lists of their children, belong to the document: a node lives as
// long as its document and is never copied.
class XmlElement {
public:
    XmlElement() = default;
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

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
    XmlChildren children() const { return {children_, childCount_}; }
    const XmlAttributeMap& attributes() const;
    // The value of an attribute (name ignoring case), or null.
    const CStdStr<char>* findAttribute(const char* name) const;

private:
    friend class XmlDocument;

    void setAttribute(const char* name, const char* value);

    CStdStr<char> name_;
    CStdStr<char> text_;
    XmlElement* parent_ = nullptr;
    // Most nodes have none: the map is made for the first.
    std::unique_ptr<XmlAttributeMap> attributes_;
    XmlElement* const* children_ = nullptr;
    std::size_t childCount_ = 0;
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
    void closeChildList();
    void releaseTree();
    XmlElement* newElement();
    XmlElement* const* storeChildren(XmlElement* const* first, std::size_t count);
    void logParseError() const;

    CStdStr<char> fileName_;
    XML_ParserStruct* parser_ = nullptr;
    XmlElement* current_ = nullptr;
    XmlElement* root_ = nullptr;
    // Every node of the tree, made in blocks as they are needed: a template file has tens
    // of thousands. Only the last block is partly used.
    struct NodeBlock;
    std::vector<std::unique_ptr<NodeBlock>> blocks_;
    // The children lists, each stored once its element ends (so sized exactly), in blocks.
    std::vector<std::unique_ptr<XmlElement*[]>> listBlocks_;
    std::size_t listBlockSize_ = 0;
    std::size_t usedInListBlock_ = 0;
    // While parsing: the children met so far of every open element, innermost last, and
    // the open elements with where their own children begin in that list.
    std::vector<XmlElement*> pendingChildren_;
    std::vector<std::pair<XmlElement*, std::size_t>> openElements_;
    bool opened_ = false;
};
