#pragma once
// A path kept as a folder and a file name, so either can change without parsing the other.
// A path with an empty file name stands for a folder. Folders set through the setters use
// "\" and carry no trailing separator; a drive root is kept as "C:".

#include "foundation/CStdStr.h"

class PathObject {
public:
    PathObject() = default;
    PathObject(const CStdString& fullPath);  // NOLINT: paths are built from text everywhere
    PathObject(const PathObject& other) = default;
    PathObject& operator=(const PathObject& other);
    ~PathObject() = default;

    // Splits a full path: the text after the last separator is the file name. False (parts
    // unchanged) for a text that is empty after trimming.
    bool setFullPath(const CStdString& text);
    bool setFolder(const CStdString& folder);
    bool setFileName(const CStdString& name);
    void appendFolder(CStdString subFolder);

    CStdString getFolder() const { return folder_; }
    CStdString getFileName() const { return fileName_; }
    bool hasFolder() const { return !folder_.empty(); }
    bool hasFileName() const { return !fileName_.empty(); }

    CStdString getFullPath() const;
    // The folder above this path's folder, without a file name ("C:" is its own parent).
    PathObject getParent() const;
    // "C:" + "\dir", or "\\srv\share" + "\dir"; no root: empty root and the whole folder.
    void splitRoot(CStdString& root, CStdString& rest) const;

    // Folders ignoring case, then file names ignoring case: -1, 0 or +1.
    int compare(const PathObject& other) const;
    bool operator==(const PathObject& other) const { return compare(other) == 0; }
    bool operator<(const PathObject& other) const { return compare(other) < 0; }

    static void convertSlashes(CStdString& text);
    static void removeTrailingSeparator(CStdString& text);

protected:
    CStdString folder_;
    CStdString fileName_;
};
