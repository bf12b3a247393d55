/*
 * Turns one shortcut command into shell links made or removed on disk. The constructor does all
 * the parsing: it settles which field is which, resolves the place into linkLocation_ and, for a
 * forced Send To, gathers one path per profile in profileFolders_. Perform then only picks the
 * worker by operation_, and both workers loop over the gathered profiles or run once with
 * linkLocation_. Links that are made go into the uninstall log; links to be removed are first
 * judged by OwnFiles.
 */
#include "engine/ShortcutAction.h"

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/OSInfo.h"
#include "foundation/Shortcut.h"
#include "foundation/SystemPath.h"
#include "services/UninstallLog.h"

namespace {

struct Place {
    const char* word;
    int code;
};

constexpr Place kPlaces[] = {
    {"STARTMENU", SystemPath::kStartMenuPrograms},
    {"DESKTOP", SystemPath::kDesktop},
    {"SENDTO", SystemPath::kSendTo},
};

// The text with every occurrence of the word taken out, ignoring case.
CStdString without(const CStdString& text, const char* word) {
    // The search runs on an upper-case copy but the pieces are cut from the original, so what
    // remains keeps its case: "Desktop\Tools" without "DESKTOP" gives "\Tools".
    const CStdString folded = CStdString(text).MakeUpper();
    const std::string upper = CStdString(word).MakeUpper();
    CStdString out;
    std::size_t from = 0;
    // The word must not be empty, since from would then never move on.
    for (std::size_t at; (at = folded.find(upper, from)) != std::string::npos; from = at + upper.size())
        out += text.substr(from, at - from);
    out += text.substr(from);
    return out;
}

}  // namespace

ShortcutAction::ShortcutAction(std::vector<CStdString> parameters) {
    weight_ = 1;
    // Missing fields become empty strings. Eight are needed because the description sits at index
    // 6 + 1 when a place word is present.
    parameters.resize(8);
    operation_ = wordIndex(parameters[0], {"ADD", "DELETE"});
    const CStdString place = parameters[1];
    // With no backslash, find gives npos and the whole place is the first part.
    CStdString firstPart = place.substr(0, place.find('\\'));
    firstPart.TrimLeft().TrimRight();
    const Place* word = nullptr;
    for (const Place& p : kPlaces) {
        if (firstPart.EqualsNoCase(p.word)) word = &p;
    }
    // Without a place word the fields after the folder move up by one.
    const std::size_t shift = word ? 1 : 0;
    // For a place word, index 2 holds the scope, so the target is read from index 3; for a plain
    // folder it is read from index 2.
    target_ = parameters[2 + shift];
    linkName_ = parameters[3 + shift];
    icon_ = parameters[4 + shift];
    arguments_ = parameters[5 + shift];
    description_ = parameters[6 + shift];
    targetFileName_ = PathObject(target_).getFileName();

    CStdString location = place;
    if (word) {
        const CStdString scope = parameters[2];
        const CStdString subPath = without(place, word->word);
        const bool sendTo = word->code == SystemPath::kSendTo;
        // ForceAllUsers counts for Send To alone; with another place word it falls into the
        // invalid scope branch below.
        const bool force = sendTo && scope.EqualsNoCase("ForceAllUsers");
        if (!scope.EqualsNoCase("AllUsers") && !scope.EqualsNoCase("CurrentUser") && !force) {
            // Without a system folder the link would land in the current drive's root.
            getDebugLog() << "ShortcutAction::ctor: Invalid scope: " << scope << " for the place " << place << "."
                          << std::endl;
            // With kNone, Perform returns false, so the unset linkLocation_ is not used.
            operation_ = kNone;
            return;
        }
        // ForceAllUsers asks for the current user's folder here, because the profile layout is
        // worked out from that path.
        const SystemPath folder(word->code, scope.EqualsNoCase("AllUsers"));
        location = folder.getFolder() + subPath;
        // On Windows 9x forced_ stays false, and the action handles the single link in the folder
        // resolved above.
        if (force && !OSInfo().Is9x()) createForceAllUserShortcut(folder.getFolder(), subPath);
    }
    // A place to delete ends with the link's name, so its last part must become the file name.
    // When adding, the whole place is a folder and the name comes from linkName_.
    if (operation_ == kDelete) {
        linkLocation_.setFullPath(location);
    } else {
        linkLocation_.setFolder(location);
    }
}

// Splits the user's Send To path into a profile part and the rest, then tries that rest under
// every folder beside the user's profile.
bool ShortcutAction::createForceAllUserShortcut(const CStdString& sendTo, const CStdString& subPath) {
    forced_ = true;
    // Send To's place inside a profile ("\SendTo"; "\AppData\Roaming\Microsoft\Windows\SendTo"
    // on Vista) and the folder that holds the profiles, taken from the user's own profile.
    CStdString inProfile, profiles;
    // The desktop's parent is taken as the profile: "C:\Users\me\Desktop" gives "C:\Users\me".
    const CStdString profile = SystemPath(SystemPath::kDesktop).getParent().getFolder();
    // The backslash test makes the match end at a whole folder name, so "C:\Users\me" is not taken
    // as the start of "C:\Users\meadow\SendTo". The size test before it keeps the index in range.
    if (!profile.empty() && sendTo.size() > profile.size() && sendTo[profile.size()] == '\\' &&
        sendTo.Left(static_cast<int>(profile.size())).EqualsNoCase(profile)) {
        inProfile = sendTo.substr(profile.size());
        profiles = PathObject(profile).getFolder();
    } else {
        // When Send To is not below that profile, it is assumed to lie directly in one: its last
        // part is the name and the folder two levels up holds the profiles.
        const PathObject own(sendTo);
        inProfile = "\\" + own.getFileName();
        profiles = own.getParent().getFolder();
    }
    PathObject pattern;
    pattern.setFolder(profiles);
    pattern.setFileName("*.*");
    FileFinder finder(pattern);
    if (!finder.hasEntry) {
        getDebugLog() << "ShortcutAction::createForceAllUserShortcut: Source path is invalid: "
                      << pattern.getFullPath() << std::endl;
        return false;
    }
    for (; finder.hasEntry; finder.next()) {
        if (finder.isDots() || !(finder.findData.attributes & plat::kAttrDirectory)) continue;
        const CStdString folder = finder.getPath().getFullPath() + inProfile;
        // Only profiles that have a Send To folder get an entry. The sub-path is added after the
        // test, so it need not exist yet.
        if (FileOp::FileExists(PathObject(folder))) profileFolders_.push_back(folder + subPath);
    }
    return true;
}

bool ShortcutAction::Perform() {
    switch (operation_) {
    case kAdd:
        return addShortcut();
    case kDelete:
        return deleteShortcut();
    default:
        return false;
    }
}

bool ShortcutAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const ShortcutAction*>(&other);
    return o && o->target_.EqualsNoCase(target_) && o->linkName_.EqualsNoCase(linkName_) &&
           o->icon_.EqualsNoCase(icon_) && o->arguments_.EqualsNoCase(arguments_) &&
           o->targetFileName_.EqualsNoCase(targetFileName_) && o->operation_ == operation_;
}

bool ShortcutAction::addShortcut() {
    const std::size_t links = forced_ ? profileFolders_.size() : 1;
    for (std::size_t i = 0; i < links; ++i) {
        // An entry is a folder when adding; linkLocation_ is overwritten on each pass and ends up
        // holding the last profile's folder.
        if (forced_) linkLocation_.setFolder(profileFolders_[i]);
        Shortcut shortcut;
        shortcut.SetLinkLocation(linkLocation_, linkName_);
        shortcut.target = PathObject(target_);
        shortcut.icon = PathObject(icon_);
        shortcut.iconNumber = 0;
        shortcut.arguments = arguments_;
        shortcut.description = description_;
        // The first failure ends the loop. Links made before it stay, and they are already
        // recorded.
        if (!shortcut.CreateLink()) {
            getDebugLog() << "ShortcutAction::addShortcut: Could not create shortcut for the file " << targetFileName_
                          << "." << std::endl;
            return false;
        }
        writeToLog(kUnstStartLink, "", shortcut.linkFile.getFullPath());
    }
    return true;
}

bool ShortcutAction::deleteShortcut() {
    bool result = true;
    OwnFiles judge;
    const std::size_t links = forced_ ? profileFolders_.size() : 1;
    for (std::size_t i = 0; i < links; ++i) {
        // When deleting, the same entries end with the link's name, so they are set as full paths.
        if (forced_) linkLocation_.setFullPath(profileFolders_[i]);
        PathObject link = linkLocation_;
        // The command names the link without its extension: "Tools\App" becomes "Tools\App.lnk".
        // The change is made on a copy, so linkLocation_ keeps the bare name.
        link.setFileName(linkLocation_.getFileName() + ".lnk");
        // Another product's link stays, and in a kept folder (the desktop) one that is not the
        // product's own.
        const OwnFiles::Verdict verdict = judge.judge(link.getFullPath());
        if (verdict != OwnFiles::kMayGo) {
            getDebugLog() << "ShortcutAction::deleteShortcut: refusing to remove " << link.getFullPath() << " ("
                          << OwnFiles::explain(verdict) << ")" << std::endl;
            result = false;
            continue;
        }
        result = RemoveLink(link);
        // This has to follow the removal, as a folder cannot be empty while the link is still in
        // it.
        judge.removeEmptyLinkFolders(link);
    }
    return result;
}
