// The XML reader over window templates and other XML files from outside: parse, then walk
// the whole tree (names, texts, attributes).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/XmlDocument.h"
#include "platform/fuzz/FuzzMachine.h"

namespace {

// Iterative: a deeply nested file must not overflow the target's own stack.
void walk(XmlElement& root) {
    std::vector<XmlElement*> pending{&root};
    while (!pending.empty()) {
        XmlElement* element = pending.back();
        pending.pop_back();
        XmlAttributeMap attributes;
        element->GetAttributes(attributes);
        (void)element->GetName().size();
        (void)element->GetText().size();
        XmlElementList children;
        element->GetChildren(children);
        for (XmlElement* child : children) {
            if (child->GetParent() != element) __builtin_trap();
            pending.push_back(child);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::writeFuzzFile("C:\\fuzz\\input.xml", data, size);
    XmlDocument document("C:\\fuzz\\input.xml");
    if (XmlElement* root = document.Parse()) walk(*root);
    return 0;
}
