/*
 * Turns define names into their values. The constructor evaluates the definitions for no component
 * and keeps the finished values in resolved_; a value that depends on the component comes out as
 * kMutable and is left out. lookup reads resolved_ first and falls back to GetMutableDefine, which
 * evaluates for the given component. Evaluation recurses: getDefine chooses by the form of the
 * value, and resolveStrDefine replaces $names$, calling getDefine for definitions it meets.
 * Meanwhile active_ holds the names in progress, to stop cycles, and evaluated_ the values already
 * found.
 */
#include "engine/CifDefine.h"

#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/IniFile.h"
#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"
#include "foundation/SystemPath.h"
#include "services/ProductDescription.h"

namespace {

// Deeper nesting than this is taken for a cycle that the active names did not show (a
// define reached under another spelling) and refused like one.
constexpr std::size_t kMaxNesting = 64;

const char* const kInstallDir = "INSTALL_DIR";
const char* const kCurrentComp = "CURRENT_COMP";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A name without the dollar signs and blanks around it.
CStdString bareName(const CStdString& name) {
    std::size_t first = 0;
    std::size_t last = name.size();
    while (first < last && (name[first] == '$' || isBlank(name[first]))) ++first;
    while (last > first && (name[last - 1] == '$' || isBlank(name[last - 1]))) --last;
    return name.substr(first, last - first);
}

// A component such as "Suite.Driver#Copy2": the instance part ("Copy2"; without "#" the last
// dotted part) and the path ("Suite.Driver").
void splitComponent(const CStdString& component, CStdString& path, CStdString& instance) {
    path = component;
    instance = component;
    const std::size_t hash = component.rfind('#');
    // A "#" at position 0 has nothing before it and does not separate. Without "#", "Suite.Driver"
    // stays whole as the path and gives the instance "Driver".
    if (hash != std::string::npos && hash >= 1) {
        instance = component.substr(hash + 1);
        path = component.substr(0, hash);
        return;
    }
    const std::size_t dot = component.rfind('.');
    if (dot != std::string::npos && dot >= 1) instance = component.substr(dot + 1);
}

void dropTrailingBackslash(CStdString& text) {
    if (!text.empty() && text.back() == '\\') text.pop_back();
}

// Text with a value put in place of [first, last]; `inserted` marks the characters that came
// from values, which no later step takes for a delimiter.
void splice(CStdString& text, std::vector<char>& inserted, std::size_t first, std::size_t last,
            const CStdString& value) {
    CStdString joined;
    joined.Format("%s%s%s", text.substr(0, first).c_str(), value.c_str(), text.substr(last + 1).c_str());
    std::vector<char> marks(inserted.begin(), inserted.begin() + static_cast<std::ptrdiff_t>(first));
    // Replacing positions 1 to 3 of "a$B$c" by "xy" gives "axyc" with the marks 0 1 1 0.
    marks.insert(marks.end(), value.size(), 1);
    marks.insert(marks.end(), inserted.begin() + static_cast<std::ptrdiff_t>(last + 1), inserted.end());
    // Formatting through c_str() stops at a zero character, so the joined text can be shorter than
    // the marks. findFree indexes the marks by text position and needs equal lengths.
    marks.resize(joined.size(), 0);
    text.swap(joined);
    inserted.swap(marks);
}

std::size_t findFree(const CStdString& text, const std::vector<char>& inserted, char c, std::size_t from) {
    for (std::size_t pos = text.find(c, from); pos != std::string::npos; pos = text.find(c, pos + 1))
        if (!inserted[pos]) return pos;
    return std::string::npos;
}

}  // namespace

// Counts nested evaluations; the values kept for reuse are forgotten when the outermost ends.
class CifEvaluation {
public:
    explicit CifEvaluation(CifDefine& owner) : owner_(owner) { ++owner_.depth_; }
    ~CifEvaluation() {
        // Runs on early returns too. Clearing here keeps a value found for one request out of the
        // next, by when answers or variables may have changed.
        if (--owner_.depth_ == 0) owner_.evaluated_.clear();
    }
    CifEvaluation(const CifEvaluation&) = delete;
    CifEvaluation& operator=(const CifEvaluation&) = delete;

private:
    CifDefine& owner_;
};

namespace {

class ActiveName {
public:
    // getDefine holds one of these while it works on a name, so the list is the chain from the
    // outermost name to the current one. The pop takes the last entry, so these objects must end
    // in reverse order.
    ActiveName(std::vector<CStdString>& names, const CStdString& name) : names_(names) {
        names_.push_back(name);
    }
    ~ActiveName() { names_.pop_back(); }
    ActiveName(const ActiveName&) = delete;
    ActiveName& operator=(const ActiveName&) = delete;

private:
    std::vector<CStdString>& names_;
};

}  // namespace

CifDefine::CifDefine(const CifDefineMap& definitions, IniFile* answers)
    : definitions_(definitions), answers_(answers), noAnswers_(answers == nullptr) {
    // INSTALL_DIR comes first because isMutableDefine reads installDirMutable_: the flag must be
    // settled before other definitions that mention $INSTALL_DIR$ are evaluated, or they would be
    // taken as depending on the component.
    auto own = definitions_.find(kInstallDir);
    if (own != definitions_.end()) {
        CStdString value = own->second;
        getDefine(kInstallDir, value, CStdString());
        if (!value.empty()) installDirMutable_ = false;
    }

    // Evaluating may add empty definitions for names met on the way; they are walked too.
    bool failed = false;
    for (auto it = definitions_.begin(); it != definitions_.end(); ++it) {
        const CStdString name = it->first;
        CStdString value = it->second;
        if (!getDefine(name, value, CStdString())) failed = true;
        // After the first failure nothing more is stored, but the walk goes on, so that later
        // failures can reach the debug log too. A kMutable value stays out so that lookup
        // evaluates it for each component.
        if (failed || value.EqualsNoCase(kMutable)) continue;
        if (name.EqualsNoCase(kInstallDir)) {
            // Stored empty, it would satisfy lookup and keep GetMutableDefine from working out a
            // folder.
            if (value.empty()) continue;
            dropTrailingBackslash(value);
        }
        resolved_["$" + name + "$"] = value;
    }
    if (failed) return;

    static const char* const kBuiltins[] = {
        "WINDOWS_DRIVE", "WINDOWS_DIR",      "SYSTEM_DIR",          "PROGRAMFILES_DIR", "SYSTEMFONTS_DIR",
        "CD_ROOT_DIR",   "TEMP_DIR",         "SENDTO_DIR",          "CURRENTUSER_DESKTOP_DIR",
        "ALLUSERS_DESKTOP_DIR",              "LANGUAGE",            "OEM",              "PRODUCT_KEY",
        "DRIVER_DIR",    "DRIVER_MULTI_OS_DIR", "COMMONFILES_DIR",  "OS_LANG",          "OS_ARCH",
        "IS_OS_NT",      "DRIVER_CAB",
    };
    for (const char* name : kBuiltins) {
        CStdString value;
        getBuiltinDefine(name, value);
        // Stored last, so a built-in replaces a definition under the same key. One without a value
        // is stored empty, and lookup then returns that instead of asking GetMutableDefine.
        resolved_["$" + CStdString(name) + "$"] = value;
    }
}

CifDefine::~CifDefine() = default;

bool CifDefine::isMutableDefine(const CStdString& name) const {
    return name.EqualsNoCase(kCurrentComp) || (installDirMutable_ && name.EqualsNoCase(kInstallDir));
}

bool CifDefine::lookup(const CStdString& component, const CStdString& name, CStdString& value) {
    auto found = resolved_.find("$" + bareName(name) + "$");
    if (found != resolved_.end()) {
        value = found->second;
        return true;
    }
    return GetMutableDefine(component, name, value);
}

bool CifDefine::GetMutableDefine(const CStdString& component, const CStdString& name, CStdString& value) {
    CStdString path, instance;
    splitComponent(component, path, instance);
    const CStdString bare = bareName(name);
    const bool installDir = bare.EqualsNoCase(kInstallDir);

    auto own = definitions_.find(bare);
    if (own != definitions_.end() && !installDir) {
        value = own->second;
        return getDefine(bare, value, instance);
    }
    if (bare.EqualsNoCase(kCurrentComp)) {
        value = instance;
        return true;
    }
    if (!installDir) {
        const IniSection* section = noAnswers_ ? nullptr : answers_->FindSection(instance);
        // With no answers, or no section for the instance, the result is true and value stays as
        // the caller passed it.
        return section ? section->GetValue(bare, value) : true;
    }

    value.clear();
    if (!noAnswers_) {
        // The path's dotted parts from the last to the first, then the section "Install".
        std::size_t end = path.size();
        while (value.empty() && end > 0) {
            // For "Suite.Driver" end starts at 12 and the dot is at 5, so section "Driver" is
            // asked first; end then becomes 5 and "Suite" is asked. The test of end against start
            // skips the empty part in "A..B".
            const std::size_t dot = path.rfind('.', end - 1);
            const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
            if (end > start) value = answers_->GetValue(path.substr(start, end - start), "InstallDir");
            end = dot == std::string::npos ? 0 : dot;
        }
        if (value.empty()) value = answers_->GetValue("Install", "InstallDir");
    }
    if (value.empty()) {
        SystemPath folder(SystemPath::kProgramFiles, true);
        CStdString product;
        if (getProductKey(product) && !product.empty()) folder.appendFolder(product);
        value = folder.getFolder();
    }
    dropTrailingBackslash(value);
    return true;
}

bool CifDefine::getDefine(const CStdString& name, CStdString& value, const CStdString& component) {
    CifEvaluation scope(*this);
    ActiveName active(active_, name);
    value.TrimLeft();
    // Three kinds of value: one that begins and ends with "%" goes to resolveText, "<" starts a
    // function call, and the rest is a string with embedded defines. A comma in resolved text is
    // escaped, "Yes, all" becoming "Yes\, all", so it stays distinct from a bare one.
    if (!value.empty() && value.front() == '%' && value.back() == '%') {
        value = resolveText(value);
        value.Replace(",", "\\,");
        return true;
    }
    if (!value.empty() && value.front() == '<') return callFunction(value, component);
    return resolveStrDefine(value, component);
}

bool CifDefine::isActive(const CStdString& name) const {
    for (const auto& active : active_)
        if (active.EqualsNoCase(name)) return true;
    return false;
}

bool CifDefine::refuseNested(const CStdString& text, const CStdString& name) {
    // With A=$B$ and B=$A$, evaluating A makes A and then B active; the $A$ inside B is refused
    // here, and the false result passes up through both.
    if (!isActive(name) && active_.size() < kMaxNesting) return false;
    getDebugLog() << "CifDefine::resolveStrDefine: String define -- " << text << " -- could not be resolved for $"
                  << name << "$" << std::endl;
    return true;
}

bool CifDefine::resolveStrDefine(CStdString& text, const CStdString& component) {
    CifEvaluation scope(*this);
    std::vector<char> inserted(text.size(), 0);

    // Defines. The search goes on after each inserted value, so a value is never read again.
    for (std::size_t pos = 0;;) {
        const std::size_t first = text.find('$', pos);
        if (first == std::string::npos) break;
        const std::size_t second = text.find('$', first + 1);
        if (second == std::string::npos) break;
        const CStdString name = text.substr(first + 1, second - first - 1);
        CStdString key = name;
        key.MakeUpper();
        // The separator keeps name and component apart: without it, "AB" with "C" and "A" with
        // "BC" would share one key.
        key += '\x01';
        key += component;

        CStdString value;
        auto known = evaluated_.find(key);
        if (known != evaluated_.end()) {
            value = known->second;
        } else if (isMutableDefine(name)) {
            // Without a component there is no value to insert yet. The whole text becomes
            // kMutable, which is no error but tells the constructor to leave it to lookup.
            if (component.empty()) {
                text = kMutable;
                return true;
            }
            if (refuseNested(text, name)) return false;
            if (!GetMutableDefine(component, name, value)) {
                getDebugLog() << "CifDefine::resolveStrDefine: String define -- " << text << " -- contains a define $"
                              << name << "$ not resolved" << std::endl;
                return false;
            }
            evaluated_[key] = value;
        } else {
            // Must precede getBuiltinDefine, which can itself return to getDefine for INSTALL_DIR.
            // Built-ins are asked before the definitions, so they win over a definition of the
            // same name.
            if (refuseNested(text, name)) return false;
            if (!getBuiltinDefine(name, value)) {
                // Indexing adds an empty definition for an unknown name, so such a define normally
                // vanishes from the text instead of failing.
                value = definitions_[name];
                if (!getDefine(name, value, component)) {
                    getDebugLog() << "CifDefine::resolveStrDefine: String define -- " << text
                                  << " -- could not be resolved for $" << name << "$" << std::endl;
                    return false;
                }
            }
            evaluated_[key] = value;
        }
        // A define that depends on the component makes the whole text depend on it.
        if (component.empty() && value.EqualsNoCase(kMutable)) {
            text = kMutable;
            return true;
        }
        splice(text, inserted, first, second, value);
        // For "$A$\x" with A = "C:\p", first is 0, the text becomes "C:\p\x" and the search
        // resumes at 4; a "$" within the value is left alone.
        pos = first + value.size();
    }

    // Language texts; percent signs that values brought in are text.
    for (std::size_t pos = 0;;) {
        const std::size_t first = findFree(text, inserted, '%', pos);
        if (first == std::string::npos) break;
        // The pair may enclose an inserted value: in "See %T$N$%" with N = 2, the text looked up
        // is T2. A percent sign without a partner stays in the text.
        const std::size_t second = findFree(text, inserted, '%', first + 1);
        if (second == std::string::npos) break;
        CStdString value = NlsFile::GetString(text.substr(first + 1, second - first - 1));
        value.Replace(",", "\\,");
        splice(text, inserted, first, second, value);
        pos = first + value.size();
    }
    return true;
}

bool CifDefine::getBuiltinDefine(const CStdString& name, CStdString& value) {
    CStdString variable = getVariableValue(name);
    if (!variable.empty()) {
        value = variable;
        return true;
    }
    if (name.EqualsNoCase(kInstallDir)) {
        auto stored = resolved_.find("$INSTALL_DIR$");
        value = stored == resolved_.end() ? CStdString() : stored->second;
        // Until the constructor has stored the folder, the definition is evaluated afresh below.
        if (!value.empty()) return true;
        auto own = definitions_.find(kInstallDir);
        value = own == definitions_.end() ? CStdString() : own->second;
        return getDefine(kInstallDir, value, CStdString());
    }
    if (name.EqualsNoCase("OEM") || name.EqualsNoCase("PRODUCT_KEY")) {
        value.clear();
        if (name.EqualsNoCase("OEM"))
            getOEMDisplay(value);
        else
            getProductKey(value);
        // True even when the text is empty, so resolveStrDefine does not turn to a definition of
        // the same name.
        return true;
    }
    return false;
}
