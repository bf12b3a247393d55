#include "foundation/XmlDocument.h"

#include <expat.h>

#include <vector>

#include "foundation/DebugLog.h"
#include "platform/Files.h"

namespace {

constexpr int kChunk = 1024;
constexpr std::size_t kNodesPerBlock = 256;

}  // namespace

void XmlElement::SetAttribute(const CStdStr<char>& name, const CStdStr<char>& value) {
    attributes_[name] = value;
}

int XmlElement::GetChildren(XmlElementList& out) const {
    out = children_;
    return static_cast<int>(out.size());
}

int XmlElement::GetAttributes(XmlAttributeMap& out) const {
    out = attributes_;
    return static_cast<int>(out.size());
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
            std::fclose(file);
            return root_;
        }
        complete = got == 0;
        ok = XML_ParseBuffer(parser_, static_cast<int>(got), complete ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    }
    std::fclose(file);
    if (!ok) logParseError();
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
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) element->SetAttribute(a[0], a[1]);
    element->parent_ = current_;
    if (current_)
        current_->children_.push_back(element);
    else
        root_ = element;
    current_ = element;
}

void XmlDocument::endElement() {
    if (current_) current_ = current_->parent_;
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
    if (blocks_.empty() || usedInBlock_ == kNodesPerBlock) {
        blocks_.push_back(std::make_unique<XmlElement[]>(kNodesPerBlock));
        usedInBlock_ = 0;
    }
    return &blocks_.back()[usedInBlock_++];
}

void XmlDocument::releaseTree() {
    // The document keeps its nodes in one place; nodes never own their children, so this
    // is no walk of the tree and a deeply nested file costs no stack.
    blocks_.clear();
    usedInBlock_ = 0;
    root_ = nullptr;
    current_ = nullptr;
}
