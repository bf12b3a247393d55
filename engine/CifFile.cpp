/*
 * Turns component descriptions into values, requirements and action lines for the running machine.
 * Values read from a section pass through resolveDefines, which looks names up in a define table
 * that the file owns and its sections merely point at. loadDefines builds that table, so before it
 * runs, and again after reset, values keep their $NAME$ text. GetActions and getConditionalValue
 * split the label prefix off a line and let labelsMatch compare it with the labels of the system;
 * GetActions also counts the labels gathered by the component's requirements.
 */
#include "engine/CifFile.h"

#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/StringTokenizer.h"

namespace {

std::vector<CStdString> splitLabels(const CStdString& text) {
    std::vector<CStdString> labels;
    StringTokenizer(text, ',', StringTokenizer::kTrim).getAllTokens(labels);
    return labels;
}

// Decides just which of the two groups in labelsMatch a label belongs to, not whether it holds on
// this machine.
bool isOsLabel(const CStdString& label) {
    static const char* const kOsLabels[] = {"95",     "98",    "ME",       "NT",       "2K",    "XP",
                                            "XPSP2",  "2K3SP1", "X64",     "9X",       "NT_XP", "NT_VISTA",
                                            "2K_VISTA", "VISTA", "VISTA64", "XPX64",   "2K3X64"};
    for (const char* word : kOsLabels)
        if (label.EqualsNoCase(word)) return true;
    return false;
}

std::vector<CStdString> systemLabels() {
    // TRUE is a plain label that holds on every system, so a line marked [TRUE] applies
    // everywhere.
    std::vector<CStdString> labels{"TRUE"};
    OSInfo().GetOsTags(labels);
    return labels;
}

}  // namespace

bool labelsMatch(const std::vector<CStdString>& labels, const std::vector<CStdString>& trueLabels) {
    bool osLabels = false, osFound = false, plainLabels = false, plainFound = false;
    for (const auto& label : labels) {
        bool found = false;
        for (const auto& t : trueLabels)
            if (t == label) {
                found = true;
                break;
            }
        if (isOsLabel(label)) {
            osLabels = true;
            osFound = osFound || found;
        } else {
            plainLabels = true;
            plainFound = plainFound || found;
        }
    }
    // A kind that does not occur counts as satisfied, so a line without labels applies everywhere.
    // With XP and TRUE as the true labels, [XP,2K] matches through XP, while [XP,Extra] fails
    // because the plain label Extra is not found.
    return (!osLabels || osFound) && (!plainLabels || plainFound);
}

// --- CifSection -------------------------------------------------------------------------

CifSection::CifSection(const CStdString& name) : IniSection(name) {}

bool CifSection::GetValue(const CStdString& name, CStdString& value) const {
    if (!IniSection::GetValue(name, value)) return false;
    resolveDefines(value);
    return true;
}

bool CifSection::GetCurrentValue(CStdString& name, CStdString& value) {
    if (!IniSection::GetCurrentValue(name, value)) return false;
    resolveDefines(value);
    return true;
}

void CifSection::resolveDefines(CStdString& value) const {
    if (!defines_ || value.find('$') == std::string::npos) return;
    // Signs pair up from left to right in the value as written; what a define gives is
    // never searched again.
    CStdString out;
    // End of the part of value already dealt with. If X gives 1 and Y is unknown, "a$X$b$Y$" first
    // yields "a1", and the tail "b$Y$" is appended unchanged after the loop.
    std::size_t copied = 0;
    for (std::size_t pos = 0;;) {
        const std::size_t first = value.find('$', pos);
        if (first == std::string::npos) break;
        const std::size_t second = value.find('$', first + 1);
        if (second == std::string::npos) break;
        CStdString result;
        if (defines_->lookup(component_, value.substr(first, second - first + 1), result)) {
            out.append(value, copied, first - copied);
            out += result;
            copied = second + 1;
        }
        // The search moves past the pair even when its name is unknown, so a closing sign never
        // opens the next pair: in "$A$B$" with A unknown, B is not looked up.
        pos = second + 1;
    }
    out.append(value, copied, std::string::npos);
    value.swap(out);
}

bool CifSection::getConditionalValue(const CStdString& wanted, CStdString& value) {
    const std::vector<CStdString> trueLabels = systemLabels();
    CStdString name, text;
    for (bool more = First(); more && GetCurrentValue(name, text); Next()) {
        std::vector<CStdString> labels;
        // "[XP]Requires" splits into the label XP and the name Requires. A name whose bracket is
        // not closed is compared whole, bracket included.
        const std::size_t close = name.find(']');
        if (!name.empty() && name.front() == '[' && close != std::string::npos) {
            labels = splitLabels(name.substr(1, close - 1));
            name = name.substr(close + 1);
        }
        if (!name.EqualsNoCase(wanted)) continue;
        if (!labelsMatch(labels, trueLabels)) return false;
        value = text;
        return true;
    }
    return false;
}

// --- CifFile ----------------------------------------------------------------------------

CifFile::CifFile(int listMode) : IniFile(listMode), language_(NlsFile::GetLanguage()) {}

CifFile::~CifFile() {
    // The sections point at the define table: they go first.
    Clear();
}

IniSection* CifFile::GetOrAddSection(const CStdString& name) {
    if (CifSection* found = getSection(name)) return found;
    auto* section = new CifSection(name);
    // Null until loadDefines has run; that call then hands the table to the sections made before
    // it.
    section->setDefines(defines_.get());
    AddSection(section);
    return section;
}

CifSection* CifFile::getSection(const CStdString& name) {
    return dynamic_cast<CifSection*>(GetSection(name));
}

// Reaches the sections that exist at the time of the call. One made later starts with an empty
// component name, so call this after reading the file.
void CifFile::setComponent(const CStdString& component) {
    eachCifSection([&](CifSection& s) { s.setComponent(component); });
}

void CifFile::setLanguage(const CStdString& language) {
    if (!language.empty()) language_ = language;
}

void CifFile::reset() {
    // The sections must let go of the table before it is destroyed, or their next lookup would use
    // freed memory.
    eachCifSection([](CifSection& s) { s.setDefines(nullptr); });
    defines_.reset();
    loaded_ = false;
}

bool CifFile::loadDefines(IniFile* answers) {
    CifDefineMap definitions;
    if (IniSection* section = GetSection("Defines")) {
        // The definitions as written: defines are replaced when they are evaluated.
        for (const auto& [name, value] : IniPairs(section)) definitions[name] = value;
    }

    // Evaluated in the file's language; the interface language is put back afterwards.
    const CStdString previous = NlsFile::GetLanguage();
    const bool switched = NlsFile::SwitchLanguage(language_);
    auto defines = std::make_unique<CifDefine>(definitions, answers);
    if (switched) NlsFile::SwitchLanguage(previous);

    // Sections move to the new table first, because the assignment below destroys the one they may
    // still point at from an earlier load.
    eachCifSection([&](CifSection& s) { s.setDefines(defines.get()); });
    defines_ = std::move(defines);
    loaded_ = true;
    usable_ = true;
    return true;
}

CStdString CifFile::getInstallDir(const CStdString& component) {
    CStdString value;
    if (defines_) defines_->lookup(component, "$INSTALL_DIR$", value);
    return value;
}

CifExtReq* CifFile::getExtReq(const CStdString& component, const CStdString& suffix) {
    // The statements are taken once, with the defines in force at the first call; loading other
    // defines later does not change a cached entry. A missing or empty section is not remembered,
    // so it is looked up again next time. The returned object stays owned by this file.
    const CStdString key = component + suffix;
    auto cached = requirements_.find(key);
    if (cached != requirements_.end()) return cached->second.get();

    IniSection* section = GetSection(key);
    if (!section || section->GetValueCount() == 0) return nullptr;
    std::vector<CStdString> statements;
    CStdString name, value;
    for (bool more = section->First(); more && section->GetCurrentValue(name, value); section->Next())
        statements.push_back(value);
    auto& slot = requirements_[key];
    slot = std::make_unique<CifExtReq>(statements);
    return slot.get();
}

bool CifFile::GetActions(const CStdString& component, const CStdString& part, std::vector<CStdString>& lines,
                         bool composed) {
    CifSection* section = nullptr;
    if (composed) {
        // The 64-bit list replaces the plain one as a whole; the two are not merged. A component
        // without either has nothing to do, which counts as success.
        if (isWow64Process()) section = getSection(component + part + "_64");
        if (!section) section = getSection(component + part);
        if (!section) return true;
    } else {
        section = getSection(part);
        if (!section) {
            getDebugLog() << "CifFile::GetActions: Invalid section " << part << " in Component " << component
                          << std::endl;
            return true;
        }
    }

    std::vector<CStdString> trueLabels = systemLabels();
    // getLabels gives the labels set so far, so IsExtReqSatisfied has to run on this same cached
    // object beforehand if action lines are to depend on its labels.
    if (CifExtReq* requirements = getExtReq(component, "_ExtReq")) requirements->getLabels(trueLabels);

    CStdString key, line;
    for (int n = 1;; ++n) {
        IniFile::MakeListKeyName(n, key);
        // Keys are numbered from 1 without gaps: the first missing number ends the list, and lines
        // after it are not seen.
        if (!section->GetValue(key, line)) break;
        std::vector<CStdString> labels;
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string::npos) {
                // Also drops lines the caller had in the list before the call.
                lines.clear();
                getDebugLog() << "CifFile::GetActions: Incorrect Action format for action #" << n
                              << " ; Component=" << component << ", Section=" << part << ", CIF=" << GetFileName()
                              << std::endl;
                return false;
            }
            // For "[XP,2K]File, a" the bracket closes at index 6, which gives the labels XP and 2K
            // and leaves "File, a" as the action.
            labels = splitLabels(line.substr(1, close - 1));
            line.erase(0, close + 1);
        }
        if (labelsMatch(labels, trueLabels)) lines.push_back(line);
    }
    return true;
}
