#include "engine/OwnFiles.h"

#include <string>

#include "foundation/IniFile.h"
#include "foundation/PathObject.h"
#include "platform/AsciiCase.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

const char* const kFilesSuffix = "_Files";

thread_local const OwnFiles::Scope* currentScope = nullptr;

// The last name of a normalised path, lower case.
std::string nameKey(const std::string& place) {
    const std::size_t slash = place.rfind('\\');
    return plat::lowerCaseAscii(slash == std::string::npos ? place : place.substr(slash + 1));
}

// The folder of a normalised path; a drive root keeps its separator.
std::string folderOf(const std::string& place) {
    const std::size_t slash = place.rfind('\\');
    if (slash == std::string::npos) return {};
    return place.substr(0, slash == 2 && place[1] == ':' ? 3 : slash);
}

}  // namespace

OwnFiles::Scope::Scope(const UninstallLog& log, const CStdString& component)
    : log_(log), component_(component), previous_(currentScope) {
    currentScope = this;
}

OwnFiles::Scope::~Scope() { currentScope = previous_; }

OwnFiles::OwnFiles() : logPath_(normalFolderPath(UninstallLog::getFilePath())) {
    if (currentScope) {
        log_ = &currentScope->log_;
        component_ = currentScope->component_;
        return;
    }
    const UninstallLog& global = getUninstallLog();
    component_ = global.getCurrentComponent();
    // A log never loaded (or cleared since) says nothing of what the file records: the file is
    // read when a kept folder's file is first judged.
    if (global.isLoaded()) log_ = &global;
}

OwnFiles::OwnFiles(const UninstallLog& log, const CStdString& component)
    : log_(&log), component_(component), logPath_(normalFolderPath(UninstallLog::getFilePath())) {}

OwnFiles::~OwnFiles() = default;

OwnFiles::Verdict OwnFiles::judge(const CStdString& file) {
    if (hasControlCharacter(file)) return kNotOwn;
    const std::string place = normalFolderPath(file);
    // A name Windows refuses reaches no file; nothing is judged for it.
    if (place.empty()) return kNotOwn;
    if (isLogFile(place)) return kTheLog;
    if (!folderReason(folderOf(place))) return kMayGo;
    // One section records it, and it is the product's (or the component's): a second one is
    // another component's, of this product or another.
    const std::vector<CStdString> holders = holdersOf(place);
    return holders.size() == 1 && isOwnSection(holders.front()) ? kMayGo : kNotOwn;
}

bool OwnFiles::isLogFile(const std::string& place) { return !logPath_.empty() && isSameFile(place, logPath_); }

KeptFolders::Reason OwnFiles::folderReason(const std::string& place) {
    if (place.empty()) return KeptFolders::kRoot;
    const std::string key = plat::lowerCaseAscii(place);
    const auto known = folders_.find(key);
    if (known != folders_.end()) return known->second;
    const KeptFolders::Reason reason = kept_.reasonFor(place);
    folders_.emplace(key, reason);
    return reason;
}

void OwnFiles::expect(const CStdString& file) {
    if (hasControlCharacter(file)) return;
    const std::string place = normalFolderPath(file);
    if (place.empty() || !folderReason(folderOf(place))) return;
    const std::string name = nameKey(place);
    if (!scanned_.count(name)) wanted_.insert(name);
}

void OwnFiles::useLog() {
    if (log_) return;
    read_ = std::make_unique<UninstallLog>(2);
    CStdString owner = getUninstallLog().getOwner();
    if (owner.empty()) getProductKey(owner);
    read_->SetProductKey(owner);
    read_->readFrom(PathObject(UninstallLog::getFilePath()));
    log_ = read_.get();
}

// One walk over every "_Files" section for all the names wanted so far. Only the records of
// those names are normalised: an entry's name is the text after its last separator without
// trailing dots and blanks, unless nothing is left of it ("x\\.", "x\\..").
void OwnFiles::scan() {
    useLog();
    // A log that did not load says nothing: no file has holders.
    if (!log_->loadFailed()) {
        const std::size_t suffix = std::char_traits<char>::length(kFilesSuffix);
        CStdString first, tag;
        std::string name;
        for (std::size_t i = 0; i < log_->GetSectionCount(); ++i) {
            const IniSection* section = log_->GetSectionAt(i);
            UninstallLog::splitSectionName(section->GetName(), first, tag);
            if (first.size() < suffix || !plat::equalsNoCaseAscii(first.substr(first.size() - suffix), kFilesSuffix))
                continue;
            for (const auto& [entry, value] : IniPairs(section)) {
                std::size_t start = entry.size();
                while (start > 0 && entry[start - 1] != '\\' && entry[start - 1] != '/' && entry[start - 1] != ':')
                    --start;
                name.assign(entry, start);
                while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
                if (name.empty()) {
                    name = nameKey(normalFolderPath(entry));
                } else {
                    for (char& c : name) {
                        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                    }
                }
                if (!wanted_.count(name) || entry.find_first_of("*?") != std::string::npos) continue;
                std::string place = normalFolderPath(entry);
                if (!place.empty()) records_[name].push_back({std::move(place), section->GetName()});
            }
        }
    }
    scanned_.insert(wanted_.begin(), wanted_.end());
    wanted_.clear();
}

std::vector<CStdString> OwnFiles::holdersOf(const std::string& place) {
    const std::string name = nameKey(place);
    if (!scanned_.count(name)) {
        wanted_.insert(name);
        scan();
    }
    std::vector<CStdString> holders;
    const auto named = records_.find(name);
    if (named == records_.end()) return holders;
    for (const Record& record : named->second) {
        if (!plat::equalsNoCaseAscii(record.place, place) && !isSamePlace(record.place, place)) continue;
        bool known = false;
        for (const auto& holder : holders) known = known || holder.EqualsNoCase(record.section);
        if (!known) holders.push_back(record.section);
    }
    return holders;
}

// "<component>_Files,<owner>" of a component linked into the owner's tree (or "<component>_Files"
// of a shared component no other product installed); the named component's only, when there
// is one.
bool OwnFiles::isOwnSection(const CStdString& section) {
    const std::string key = plat::lowerCaseAscii(section);
    const auto known = ownSections_.find(key);
    if (known != ownSections_.end()) return known->second;
    CStdString first, tag;
    UninstallLog::splitSectionName(section, first, tag);
    const std::size_t suffix = std::char_traits<char>::length(kFilesSuffix);
    const CStdString component =
        first.size() > suffix ? CStdString(first.substr(0, first.size() - suffix)) : CStdString();
    const bool own = !log_->getOwner().empty() && !component.empty() &&
                     (component_.empty() || component.EqualsNoCase(component_)) &&
                     log_->getSection(kUnstFile, component).EqualsNoCase(section) && log_->isLogged(component, true) &&
                     !(log_->isShared(component) && log_->isInstalledByOthers(component));
    ownSections_.emplace(key, own);
    return own;
}
