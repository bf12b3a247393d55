#include "foundation/XmlDocument.h"

#include <expat.h>

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/DebugLog.h"
#include "platform/Files.h"

namespace {

constexpr int kChunk = 1024;
// Blocks stay below the size the allocator hands to the system one by one.
constexpr std::size_t kNodesPerBlock = 512;
constexpr std::size_t kChildrenPerBlock = 8192;

const XmlAttributeMap& noAttributes() {
    static const XmlAttributeMap empty;
    return empty;
}

}  // namespace

// Raw room for nodes: a node is made when the parser meets its element, not before.
struct XmlDocument::NodeBlock {
    alignas(XmlElement) unsigned char room[kNodesPerBlock * sizeof(XmlElement)];
    std::size_t used = 0;

    XmlElement* make() { return ::new (room + used++ * sizeof(XmlElement)) XmlElement(); }
    ~NodeBlock() {
        for (std::size_t i = 0; i < used; ++i) std::launder(reinterpret_cast<XmlElement*>(room) + i)->~XmlElement();
    }
};

void XmlElement::SetAttribute(const CStdStr<char>& name, const CStdStr<char>& value) {
    if (!attributes_) attributes_ = std::make_unique<XmlAttributeMap>();
    (*attributes_)[name] = value;
}

void XmlElement::setAttribute(const char* name, const char* value) {
    if (!attributes_) attributes_ = std::make_unique<XmlAttributeMap>();
    CStdStr<char> key(name);
    const auto found = attributes_->lower_bound(key);
    if (found != attributes_->end() && !attributes_->key_comp()(key, found->first))
        found->second = value;  // the first spelling of the name stays
    else
        attributes_->emplace_hint(found, std::move(key), CStdStr<char>(value));
}

int XmlElement::GetChildren(XmlElementList& out) const {
    out.assign(children_, children_ + childCount_);
    return static_cast<int>(out.size());
}

int XmlElement::GetAttributes(XmlAttributeMap& out) const {
    out = attributes();
    return static_cast<int>(out.size());
}

const XmlAttributeMap& XmlElement::attributes() const { return attributes_ ? *attributes_ : noAttributes(); }

const CStdStr<char>* XmlElement::findAttribute(const char* name) const {
    if (!attributes_) return nullptr;
    const auto found = attributes_->find(name);
    return found == attributes_->end() ? nullptr : &found->second;
}

struct XmlDocument::Handlers {
    static void XMLCALL start(void* document, const XML_Char* name, const XML_Char** attributes) {
        static_cast<XmlDocument*>(document)->startElement(name, attributes);
    }
    static void XMLCALL end(void* document, const XML_Char*) { static_cast<XmlDocument*>(document)->endElement(); }
    static void XMLCALL text(void* document, const XML_Char* s, int length) {
        static_cast<XmlDocument*>(document)->characterData(s, length);
    }
};

XmlDocument::XmlDocument(const CStdStr<char>& fileName) : fileName_(fileName) { open(fileName); }

XmlDocument::~XmlDocument() {
    releaseTree();
    if (parser_) XML_ParserFree(parser_);
}

bool XmlDocument::open(const CStdStr<char>& fileName) {
    opened_ = true;
    fileName_ = fileName;
    releaseTree();  // a second parse must neither lose nor extend the first tree
    if (parser_) XML_ParserFree(parser_);
    parser_ = XML_ParserCreate_MM(nullptr, nullptr, nullptr);
    if (!parser_) {
        opened_ = false;
        return false;
    }
    XML_SetStartElementHandler(parser_, &Handlers::start);
    XML_SetEndElementHandler(parser_, &Handlers::end);
    XML_SetCharacterDataHandler(parser_, &Handlers::text);
    XML_SetUserData(parser_, this);
    return true;
}

// The one place that opens the file, so the mapping of the machine's paths goes here.
std::FILE* XmlDocument::openForReading(const CStdStr<char>& fileName) { return plat::openFile(fileName, "rb"); }

XmlElement* XmlDocument::Parse() {
    if (!opened_) return nullptr;
    std::FILE* file = openForReading(fileName_);
    if (!file) return nullptr;

    // Read until a read returns nothing, and only then tell expat the document is complete:
    // that last call is what reveals a truncated file.
    bool ok = true;
    bool complete = false;
    while (ok && !complete) {
        void* buffer = XML_GetBuffer(parser_, kChunk);
        if (!buffer) {
            ok = false;
            break;
        }
        const std::size_t got = std::fread(buffer, 1, kChunk, file);
        if (got == 0 && std::ferror(file)) {
            getDebugLog() << "XmlDocument::Parse: cannot read " << fileName_ << std::endl;
            ok = true;
            break;
        }
        complete = got == 0;
        ok = XML_ParseBuffer(parser_, static_cast<int>(got), complete ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    }
    std::fclose(file);
    if (!ok) logParseError();
    // Elements a broken file left open keep the children read so far.
    while (!openElements_.empty()) closeChildList();
    return root_;
}

void XmlDocument::logParseError() const {
    // Expat counts columns from 0; editors, and people reading the log, from 1.
    getDebugLog() << "XmlDocument::Parse: " << fileName_ << " (line " << XML_GetCurrentLineNumber(parser_)
                  << ", column " << XML_GetCurrentColumnNumber(parser_) + 1
                  << "): " << XML_ErrorString(XML_GetErrorCode(parser_)) << std::endl;
}

void XmlDocument::startElement(const char* name, const char** attributes) {
    XmlElement* element = newElement();
    element->name_ = name;
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) element->setAttribute(a[0], a[1]);
    element->parent_ = current_;
    if (current_)
        pendingChildren_.push_back(element);
    else
        root_ = element;
    current_ = element;
    openElements_.push_back({element, pendingChildren_.size()});
}

void XmlDocument::endElement() {
    if (!current_ || openElements_.empty()) return;
    closeChildList();
    current_ = current_->parent_;
}

// The innermost open element has all its children: they move from the pending list into
// the document's lists, in one piece of exactly their number.
void XmlDocument::closeChildList() {
    const auto [element, start] = openElements_.back();
    openElements_.pop_back();
    const std::size_t count = pendingChildren_.size() - start;
    if (count > 0) {
        element->children_ = storeChildren(pendingChildren_.data() + start, count);
        element->childCount_ = count;
    }
    pendingChildren_.resize(start);
}

XmlElement* const* XmlDocument::storeChildren(XmlElement* const* first, std::size_t count) {
    if (listBlocks_.empty() || listBlockSize_ - usedInListBlock_ < count) {
        listBlockSize_ = std::max(kChildrenPerBlock, count);
        listBlocks_.push_back(std::make_unique_for_overwrite<XmlElement*[]>(listBlockSize_));
        usedInListBlock_ = 0;
    }
    XmlElement** list = listBlocks_.back().get() + usedInListBlock_;
    std::copy(first, first + count, list);
    usedInListBlock_ += count;
    return list;
}

void XmlDocument::characterData(const char* text, int length) {
    if (!current_ || length <= 0) return;
    // Expat hands one run of text over in pieces (at line breaks and references); each piece
    // is trimmed by itself.
    // Trimmed before anything is copied: most pieces are the blanks between elements.
    const char* begin = text;
    const char* end = text + length;
    while (begin < end && isCSpace(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && isCSpace(static_cast<unsigned char>(end[-1]))) --end;
    if (begin < end) current_->text_.append(begin, static_cast<std::size_t>(end - begin));
}

XmlElement* XmlDocument::newElement() {
    if (blocks_.empty() || blocks_.back()->used == kNodesPerBlock) blocks_.push_back(std::make_unique_for_overwrite<NodeBlock>());
    return blocks_.back()->make();
}

void XmlDocument::releaseTree() {
    // The document keeps its nodes in one place; nodes never own their children, so this
    // is no walk of the tree and a deeply nested file costs no stack.
    blocks_.clear();
    listBlocks_.clear();
    listBlockSize_ = 0;
    usedInListBlock_ = 0;
    pendingChildren_.clear();
    openElements_.clear();
    root_ = nullptr;
    current_ = nullptr;
}
