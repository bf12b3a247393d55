#pragma once
// Shell links (".LNK") in Start-menu folders, on the desktop or in Send To, and their removal.

#include "foundation/PathObject.h"

class Shortcut {
public:
    Shortcut() = default;

    // location := folder; link file := folder + name + ".LNK".
    void SetLinkLocation(const PathObject& folder, const CStdString& linkName);
    bool CreateLink();

    PathObject location;
    PathObject target;
    PathObject linkFile;
    CStdString arguments;
    CStdString description;
    PathObject icon;
    int iconNumber = 0;
};

// Deletes a link file or a link folder with its contents. Refuses the desktop and the
// Start-menu programs folders (both users), wildcards and paths without a drive or share.
bool RemoveLink(const PathObject& path);
// Removes the folder while it is empty, then each empty parent, stopping at the first
// folder that is not empty, at a shell folder and at a drive root.
void RemoveEmptyLinkFolders(PathObject folder);
