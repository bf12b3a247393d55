#pragma once
// The script file held in memory: named sections of trimmed, non-empty, non-comment lines in
// file order. It knows neither script language; it hands a section's lines to the host and
// answers key=value lookups such as [ScriptVersion] Version.

#include <memory>
#include <vector>

#include "foundation/CStdStr.h"

class CGFFileSection {
public:
    explicit CGFFileSection(CStdString name) : name_(std::move(name)) {}

    // The text between the brackets, exactly as written.
    const CStdString& GetName() const { return name_; }
    const std::vector<CStdString>& GetLines() const { return lines_; }
    void AddLine(CStdString line) { lines_.push_back(std::move(line)); }

private:
    CStdString name_;
    std::vector<CStdString> lines_;
};

class CGFFile {
public:
    CGFFile() = default;
    CGFFile(const CGFFile&) = delete;
    CGFFile& operator=(const CGFFile&) = delete;

    // Appends the sections of the file at the full path (ANSI, or UTF-16LE after FF FE).
    // False only when the file cannot be opened; nothing is added then.
    bool Load(const CStdString& path);
    void Clear() { sections_.clear(); }

    // The first section of that name, ignoring case; null when there is none.
    const CGFFileSection* FindSection(const CStdString& name) const;
    bool GetValue(const CStdString& section, const CStdString& key, CStdString& value) const;
    // The value of the first line whose key equals the key ignoring case; the output is
    // emptied first and stays empty when nothing matches.
    static bool GetSectionValue(const CGFFileSection* section, const CStdString& key, CStdString& value);
    // "Version = \"1.0\"" gives Version and 1.0; a line beginning with "=" fails.
    static bool SplitLine(const CStdString& line, CStdString& key, CStdString& value);

    const std::vector<std::unique_ptr<CGFFileSection>>& GetSections() const { return sections_; }

private:
    void addLine(CStdString line, CGFFileSection*& current);

    std::vector<std::unique_ptr<CGFFileSection>> sections_;
};
