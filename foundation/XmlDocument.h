#pragma once
// Reads an XML file into a tree of elements: names, attributes, trimmed text and children,
// nothing else. The parsing is expat's; this is the layer that builds the tree.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/CStdStr.h"

class XmlElement;
struct XML_ParserStruct;
using XmlElementList = std::vector<XmlElement*>;
// A node's children as the document holds them.
using XmlChildren = std::span<XmlElement* const>;
// Names match ignoring case; walking the map visits them in descending order.
using XmlAttributeMap = std::map<CStdString, CStdString, NoCaseKeyOrder>;

struct XmlAttribute {
    CStdString name;
    CStdString value;
};

// Room for many small objects of one kind that live as long as their owner: objects are
// made in runs that stay together, in blocks, and all go at once.
template <typename T>
class XmlArena {
public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;
    ~XmlArena() { clear(); }

    // `count` new objects side by side.
    T* make(std::size_t count);
    void clear();

private:
    struct Block {
        T* objects;
        std::size_t used;
        std::size_t size;
    };
    std::vector<Block> blocks_;
};

// One node. Nodes, and the lists of their children, belong to the document: a node lives as
// long as its document and is never copied.
class XmlElement {
public:
    XmlElement() = default;
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    CStdString GetName() const { return name_; }
    CStdString GetText() const { return text_; }
    XmlElement* GetParent() const { return parent_; }

    void AppendText(const CStdString& text) { text_ += text; }
    // A name held already (ignoring case) keeps its spelling and takes the value; a new
    // name is added after the others.
    void SetAttribute(const CStdString& name, const CStdString& value);
    // Replace `out` with copies; return how many. Attribute names are unique ignoring case:
    // a name met again kept its first spelling and took the later value.
    int GetChildren(XmlElementList& out) const;
    int GetAttributes(XmlAttributeMap& out) const;
    // The same without copies, for walks over large documents.
    const CStdString& name() const { return name_; }
    const CStdString& text() const { return text_; }
    XmlChildren children() const { return {children_, childCount_}; }
    // The value of an attribute (name ignoring case), or null.
    const CStdString* findAttribute(std::string_view name) const;

private:
    friend class XmlDocument;

    CStdString name_;
    CStdString text_;
    XmlElement* parent_ = nullptr;
    // The document holds both lists, unless SetAttribute added a name: the node then holds
    // its attributes itself.
    XmlAttribute* attributes_ = nullptr;
    std::unique_ptr<XmlAttribute[]> ownAttributes_;
    XmlElement* const* children_ = nullptr;
    std::uint32_t attributeCount_ = 0;
    std::uint32_t childCount_ = 0;
};

class XmlDocument {
public:
    explicit XmlDocument(const CStdString& fileName);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Creates a fresh parser for the file; a tree read before is released.
    bool open(const CStdString& fileName);
    // The root element, or null when the file cannot be read or holds no element. A
    // malformed or truncated file is logged with its position, and the elements read up
    // to that point are returned.
    XmlElement* Parse();

private:
    struct Handlers;  // expat's callbacks

    static std::FILE* openForReading(const CStdString& fileName);
    void startElement(const char* name, const char** attributes);
    void endElement();
    void characterData(const char* text, int length);
    void closeChildList();
    void releaseTree();
    void logParseError() const;

    CStdString fileName_;
    XML_ParserStruct* parser_ = nullptr;
    XmlElement* current_ = nullptr;
    XmlElement* root_ = nullptr;
    // Every node of the tree, each node's attributes and each node's children: a template
    // file has tens of thousands of nodes. A node's children are stored when it ends, so
    // each list takes exactly its room.
    XmlArena<XmlElement> nodes_;
    XmlArena<XmlAttribute> attributes_;
    XmlArena<XmlElement*> childLists_;
    // While parsing: the children met so far of every open element, innermost last, and
    // the open elements with where their own children begin in that list.
    std::vector<XmlElement*> pendingChildren_;
    std::vector<std::pair<XmlElement*, std::size_t>> openElements_;
    bool opened_ = false;
};
