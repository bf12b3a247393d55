#pragma once
// The "Shortcut" action: creates (ADD) or removes (DELETE) a shell link in the Start menu's
// programs folder, on the desktop, in Send To or in a named folder. A place word
// ("STARTMENU", "DESKTOP", "SENDTO") as the first part of the place is followed by a scope
// ("AllUsers", "CurrentUser"; for Send To also "ForceAllUsers", a link in every profile).
// Every link it makes is recorded in the uninstall log as a Start-menu link.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

class ShortcutAction : public Action {
public:
    enum Operation { kNone = -1, kAdd = 0, kDelete = 1 };

    // Fields after the keyword, with a place word: operation, place, scope, target, link
    // name, icon, arguments, description; with a folder: operation, folder, target, link name,
    // icon, arguments, description. For DELETE the place ends with the link's name.
    explicit ShortcutAction(std::vector<CStdStr<char>> parameters);

    bool Perform() override;
    bool isSame(const Action& other) const override;

    const PathObject& getLinkLocation() const { return linkLocation_; }
    const std::vector<CStdStr<char>>& getProfileFolders() const { return profileFolders_; }

private:
    bool createForceAllUserShortcut(const CStdStr<char>& sendTo, const CStdStr<char>& subPath);
    bool addShortcut();
    bool deleteShortcut();

    CStdStr<char> target_;
    CStdStr<char> linkName_;
    CStdStr<char> icon_;
    CStdStr<char> arguments_;
    CStdStr<char> targetFileName_;
    CStdStr<char> description_;
    int operation_ = kNone;
    bool forced_ = false;
    PathObject linkLocation_;
    std::vector<CStdStr<char>> profileFolders_;
};
