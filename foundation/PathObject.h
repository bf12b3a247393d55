#pragma once
// A path kept as a folder and a file name, so either can change without parsing the other.
// A path with an empty file name stands for a folder. Folders set through the setters use
// "\" and carry no trailing separator; a drive root is kept as "C:".

#include "foundation/CStdStr.h"

class PathObject {
public:
    PathObject() = default;
    PathObject(const CStdStr<char>& fullPath);  // NOLINT: paths are built from text everywhere
    PathObject(const PathObject& other) = default;
    PathObject& operator=(const PathObject& other);
    ~PathObject() = default;

    // Splits a full path: the text after the last separator is the file name. False (parts
    // unchanged) for a text that is empty after trimming.
    bool setFullPath(const CStdStr<char>& text);
    bool setFolder(const CStdStr<char>& folder);
    bool setFileName(const CStdStr<char>& name);
    void appendFolder(CStdStr<char> subFolder);

    CStdStr<char> getFolder() const { return folder_; }
    CStdStr<char> getFileName() const { return fileName_; }
    bool hasFolder() const { return !folder_.empty(); }
    bool hasFileName() const { return !fileName_.empty(); }

    CStdStr<char> getFullPath() const;
    // The folder above this path's folder, without a file name ("C:" is its own parent).
    PathObject getParent() const;
    // "C:" + "\dir", or "\\srv\share" + "\dir"; no root: empty root and the whole folder.
    void splitRoot(CStdStr<char>& root, CStdStr<char>& rest) const;

    // Folders ignoring case, then file names ignoring case: -1, 0 or +1.
    int compare(const PathObject& other) const;
    bool operator==(const PathObject& other) const { return compare(other) == 0; }
    bool operator<(const PathObject& other) const { return compare(other) < 0; }

    static void convertSlashes(CStdStr<char>& text);
    static void removeTrailingSeparator(CStdStr<char>& text);

protected:
    CStdStr<char> folder_;
    CStdStr<char> fileName_;
};
