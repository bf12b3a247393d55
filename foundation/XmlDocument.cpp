#include "foundation/XmlDocument.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "foundation/DebugLog.h"
#include "platform/Files.h"

namespace {

constexpr int kChunk = 1024;
// Objects per block: blocks stay below the size the allocator hands to the system one by one.
template <typename T>
constexpr std::size_t kBlockObjects = 48 * 1024 / sizeof(T);

bool sameName(std::string_view a, std::string_view b) { return equalNoCase(a.data(), a.size(), b.data(), b.size()); }

// Up to this many attributes an element's names are compared with each other; beyond it
// they are sorted, so an element of thousands of attributes stays cheap.
constexpr std::size_t kAttributesCompared = 16;

struct NoCaseViewOrder {
    bool operator()(std::string_view x, std::string_view y) const {
        return CollateNoCaseChars(x.data(), x.size(), y.data(), y.size()) < 0;
    }
};

}  // namespace

template <typename T>
T* XmlArena<T>::make(std::size_t count) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < count) {
        const std::size_t size = std::max(kBlockObjects<T>, count);
        blocks_.reserve(blocks_.size() + 1);  // so the block, once allocated, is always listed
        // NOLINTNEXTLINE(bugprone-sizeof-expression): an arena of pointers holds pointers
        blocks_.push_back({static_cast<T*>(::operator new(size * sizeof(T))), 0, size});
    }
    Block& block = blocks_.back();
    T* first = block.objects + block.used;
    // Each object is made only now, when its room is first used.
    for (std::size_t i = 0; i < count; ++i) ::new (first + i) T();
    block.used += count;
    return first;
}

template <typename T>
void XmlArena<T>::clear() {
    for (const Block& block : blocks_) {
        if constexpr (!std::is_trivially_destructible_v<T>) std::destroy_n(block.objects, block.used);
        ::operator delete(block.objects);
    }
    blocks_.clear();
}

template class XmlArena<XmlElement>;
template class XmlArena<XmlAttribute>;
template class XmlArena<XmlElement*>;

int XmlElement::GetChildren(XmlElementList& out) const {
    out.assign(children_, children_ + childCount_);
    return static_cast<int>(out.size());
}

int XmlElement::GetAttributes(XmlAttributeMap& out) const {
    out.clear();
    for (std::uint32_t i = 0; i < attributeCount_; ++i) out.emplace(attributes_[i].name, attributes_[i].value);
    return static_cast<int>(out.size());
}

const CStdString* XmlElement::findAttribute(std::string_view name) const {
    for (std::uint32_t i = 0; i < attributeCount_; ++i)
        if (sameName(attributes_[i].name, name)) return &attributes_[i].value;
    return nullptr;
}

void XmlElement::SetAttribute(const CStdString& name, const CStdString& value) {
    for (std::uint32_t i = 0; i < attributeCount_; ++i) {
        if (sameName(attributes_[i].name, name)) {
            attributes_[i].value = value;
            return;
        }
    }
    auto grown = std::make_unique<XmlAttribute[]>(attributeCount_ + 1);
    std::copy(attributes_, attributes_ + attributeCount_, grown.get());
    grown[attributeCount_] = {name, value};
    attributes_ = grown.get();
    ++attributeCount_;
    ownAttributes_ = std::move(grown);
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

XmlDocument::XmlDocument(const CStdString& fileName) : fileName_(fileName) { open(fileName); }

XmlDocument::~XmlDocument() {
    releaseTree();
    if (parser_) XML_ParserFree(parser_);
}

bool XmlDocument::open(const CStdString& fileName) {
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
std::FILE* XmlDocument::openForReading(const CStdString& fileName) { return plat::openFile(fileName, "rb"); }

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
    XmlElement* element = nodes_.make(1);
    element->name_.assign(name);
    std::size_t count = 0;
    while (attributes && attributes[2 * count] && attributes[2 * count + 1]) ++count;
    if (count > 0) {
        XmlAttribute* stored = attributes_.make(count);
        std::uint32_t used = 0;
        std::map<std::string_view, std::uint32_t, NoCaseViewOrder> many;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view attributeName(attributes[2 * i]);
            // A name met again ignoring case keeps its first spelling and takes the new value.
            XmlAttribute* known = nullptr;
            if (count <= kAttributesCompared) {
                for (std::uint32_t k = 0; k < used && !known; ++k)
                    if (sameName(stored[k].name, attributeName)) known = &stored[k];
            } else if (const auto found = many.find(attributeName); found != many.end()) {
                known = &stored[found->second];
            }
            if (!known) {
                if (count > kAttributesCompared) many.emplace(attributeName, used);
                known = &stored[used++];
                known->name.assign(attributeName);
            }
            known->value.assign(attributes[2 * i + 1]);
        }
        element->attributes_ = stored;
        element->attributeCount_ = used;
    }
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
        XmlElement** list = childLists_.make(count);
        std::copy(pendingChildren_.begin() + static_cast<std::ptrdiff_t>(start), pendingChildren_.end(), list);
        element->children_ = list;
        element->childCount_ = static_cast<std::uint32_t>(count);
    }
    pendingChildren_.resize(start);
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

void XmlDocument::releaseTree() {
    // The document keeps its nodes in one place; nodes never own their children, so this
    // is no walk of the tree and a deeply nested file costs no stack.
    nodes_.clear();
    attributes_.clear();
    childLists_.clear();
    pendingChildren_.clear();
    openElements_.clear();
    root_ = nullptr;
    current_ = nullptr;
}
