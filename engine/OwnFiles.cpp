#include "engine/OwnFiles.h"

#include <string>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/PathObject.h"
#include "platform/AsciiCase.h"
#include "platform/Files.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

const char* const kFilesSuffix = "_Files";

thread_local const OwnFiles::Scope* currentScope = nullptr;

// The last name of a place key or a normalised path, lower case.
std::string nameKey(const std::string& place) {
    const std::size_t slash = place.find_last_of("\\/");
    return plat::lowerCaseAscii(slash == std::string::npos ? place : place.substr(slash + 1));
}

// The folder of a normalised path; a drive root keeps its separator.
std::string folderOf(const std::string& place) {
    const std::size_t slash = place.rfind('\\');
    if (slash == std::string::npos) return {};
    return place.substr(0, slash == 2 && place[1] == ':' ? 3 : slash);
}

// Everything below a folder on the disk now, each folder after what it holds; a link is an
// entry of its own, never entered.
void walkTree(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders) {
    for (const auto& entry : plat::findFiles(folder + "\\*")) {
        if (entry.name == "." || entry.name == "..") continue;
        const std::string path = folder + "\\" + entry.name;
        if ((entry.attributes & plat::kAttrDirectory) && !(entry.attributes & plat::kAttrReparsePoint)) {
            walkTree(path, files, folders);
            folders.push_back(path);
        } else {
            files.push_back(path);
        }
    }
}

// What `decide` says of a "_Files" section's component and owner tag, asked once per section.
template <typename Decide>
bool bySection(std::unordered_map<std::string, bool>& known, const CStdString& section, Decide decide) {
    const std::string key = plat::lowerCaseAscii(section);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    CStdString first, tag;
    UninstallLog::splitSectionName(section, first, tag);
    const std::size_t suffix = std::char_traits<char>::length(kFilesSuffix);
    const CStdString component =
        first.size() > suffix ? CStdString(first.substr(0, first.size() - suffix)) : CStdString();
    const bool answer = decide(component, tag);
    known.emplace(key, answer);
    return answer;
}

}  // namespace

OwnFiles::Scope::Scope(const UninstallLog& log, const CStdString& component)
    : log_(log), component_(component), previous_(currentScope) {
    currentScope = this;
}

OwnFiles::Scope::~Scope() { currentScope = previous_; }

OwnFiles::OwnFiles() : logKey_(keys_.key(UninstallLog::getFilePath())) {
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
    : log_(&log), component_(component), logKey_(keys_.key(UninstallLog::getFilePath())) {}

OwnFiles::~OwnFiles() = default;

OwnFiles::Verdict OwnFiles::judge(const CStdString& file, bool strict) {
    if (hasControlCharacter(file)) return kNotOwn;
    const std::string place = normalFolderPath(file);
    // A name Windows refuses reaches no file; nothing is judged for it.
    if (place.empty()) return kNotOwn;
    const std::string key = keys_.key(place);
    if (!logKey_.empty() && key == logKey_) return kTheLog;
    if (!strict && !folderReason(folderOf(place))) return namedByOthers(key) ? kNotOwn : kMayGo;
    // One section records it, and it is the product's (or the component's): a second one is
    // another component's, of this product or another.
    const Sections holders = holdersOf(key);
    return holders.size() == 1 && isOwnSection(holders.front()) ? kMayGo : kNotOwn;
}

OwnFiles::Verdict OwnFiles::judgeFolder(const CStdString& folder) {
    const std::string key = keys_.key(folder);
    if (key.empty()) return kNotOwn;
    std::vector<std::string> files, folders;
    walkTree(normalFolderPath(folder), files, folders);
    expect(folder);
    for (const auto& path : files) expect(path);
    for (const auto& path : folders) expect(path);
    if (namedByOthers(key)) return kNotOwn;
    for (const auto& path : files) {
        const std::string inside = keys_.key(path);
        if (!logKey_.empty() && inside == logKey_) return kTheLog;
        if (namedByOthers(inside)) return kNotOwn;
    }
    for (const auto& path : folders)
        if (namedByOthers(keys_.key(path))) return kNotOwn;
    return kMayGo;
}

bool OwnFiles::wipe(const CStdString& folder, const char* who) {
    const std::string full = normalFolderPath(folder);
    PathObject path;
    path.setFolder(full.empty() ? std::string(folder) : full);
    if (hasControlCharacter(folder) || full.empty()) return WipeOutDirectory(path);  // refused there, with its line
    if (const KeptFolders::Reason reason = folderReason(full)) {
        if (reason != KeptFolders::kNeeded) return WipeOutDirectory(path);  // refused there, with its line
        std::vector<std::string> files, folders;
        walkTree(full, files, folders);
        for (const auto& file : files) expect(file);
        for (const auto& file : files)
            if (judge(file, true) == kMayGo) FileOp::Remove(PathObject(file), 0);
        return false;
    }
    const Verdict verdict = judgeFolder(full);
    if (verdict != kMayGo) {
        getDebugLog() << who << ": refusing to delete " << full
                      << (verdict == kTheLog ? " (it holds the uninstall log)"
                                             : " (another product's records name it or what it holds)")
                      << std::endl;
        return false;
    }
    return WipeOutDirectory(path);
}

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
    if (place.empty()) return;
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

// One walk over every "_Files" section for all the names wanted so far (and, the first time,
// every folder record). Only the records of those names are normalised: an entry's name is the
// text after its last separator without trailing dots and blanks, unless nothing is left of it
// ("x\\.", "x\\..").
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
                if (hasWildcard(entry)) continue;
                const bool folder = !walked_ && value == "2";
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
                const bool wanted = wanted_.count(name) != 0;
                if (!wanted && !folder) continue;
                const std::string key = keys_.key(entry);
                if (key.empty()) continue;
                if (wanted) records_[key].push_back(section->GetName());
                if (folder) folderRecords_[key].push_back(section->GetName());
            }
        }
    }
    walked_ = true;
    scanned_.insert(wanted_.begin(), wanted_.end());
    wanted_.clear();
}

OwnFiles::Sections OwnFiles::holdersOf(const std::string& key) {
    const std::string name = nameKey(key);
    if (!scanned_.count(name) || !walked_) {
        wanted_.insert(name);
        scan();
    }
    Sections holders;
    const auto named = records_.find(key);
    if (named == records_.end()) return holders;
    for (const CStdString& section : named->second) {
        bool known = false;
        for (const auto& holder : holders) known = known || holder.EqualsNoCase(section);
        if (!known) holders.push_back(section);
    }
    return holders;
}

bool OwnFiles::namedByOthers(const std::string& key) {
    for (const auto& section : holdersOf(key))
        if (isOthersSection(section)) return true;
    for (std::string folder = PlaceKeys::parentKey(key); !folder.empty(); folder = PlaceKeys::parentKey(folder)) {
        const auto named = folderRecords_.find(folder);
        if (named == folderRecords_.end()) continue;
        for (const auto& section : named->second)
            if (isOthersSection(section)) return true;
    }
    return false;
}

// "<component>_Files,<owner>" of a component linked into the owner's tree (or "<component>_Files"
// of a shared component no other product installed); the named component's only, when there
// is one.
bool OwnFiles::isOwnSection(const CStdString& section) {
    return bySection(ownSections_, section, [&](const CStdString& component, const CStdString&) {
        return !log_->getOwner().empty() && !component.empty() &&
               (component_.empty() || component.EqualsNoCase(component_)) &&
               log_->getSection(kUnstFile, component).EqualsNoCase(section) && log_->isLogged(component, true) &&
               !(log_->isShared(component) && log_->isInstalledByOthers(component));
    });
}

// Another product's: tagged with another owner, or a shared component's that another product
// installed too. An untagged section of a component that is not shared was written by a
// product without a name: not this one's. A log without an owner tells no product from another.
bool OwnFiles::isOthersSection(const CStdString& section) {
    return bySection(othersSections_, section, [&](const CStdString& component, const CStdString& tag) {
        const CStdString owner = log_->getOwner();
        if (!tag.empty()) return !tag.EqualsNoCase(owner);
        return !owner.empty() && !component.empty() &&
               (!log_->isShared(component) || log_->isInstalledByOthers(component));
    });
}
