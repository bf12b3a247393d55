/*
 * Keeps the process's one host pointer without owning it; setting null clears it.
 */
#include "gui/PageScript.h"

namespace {
PageScript*& current() {
    static PageScript* script = nullptr;
    return script;
}
}  // namespace

PageScript* getPageScript() { return current(); }

void setPageScript(PageScript* script) { current() = script; }
