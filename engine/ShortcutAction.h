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
    explicit ShortcutAction(std::vector<CStdString> parameters);

    bool Perform() override;
    bool isSame(const Action& other) const override;

    const PathObject& getLinkLocation() const { return linkLocation_; }
    const std::vector<CStdString>& getProfileFolders() const { return profileFolders_; }

private:
    bool createForceAllUserShortcut(const CStdString& sendTo, const CStdString& subPath);
    bool addShortcut();
    bool deleteShortcut();

    CStdString target_;
    CStdString linkName_;
    CStdString icon_;
    CStdString arguments_;
    CStdString targetFileName_;
    CStdString description_;
    int operation_ = kNone;
    bool forced_ = false;
    PathObject linkLocation_;
    std::vector<CStdString> profileFolders_;
};
