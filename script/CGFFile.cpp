/*
 * Turns a script into an ordered list of sections and answers key lookups in them. Load hands each
 * line to addLine along with a pointer to the section opened last, so a header decides where the
 * lines after it go. Lookups take the first section of a name and split its stored lines anew on
 * each call.
 */
#include "script/CGFFile.h"

#include "foundation/IniFile.h"
#include "foundation/TextFile.h"

bool CGFFile::Load(const CStdString& path) {
    TextFile file;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) return false;
    // Starts null on each call, so lines before the first header of a second file do not join the
    // last section of the file loaded before it.
    CGFFileSection* current = nullptr;
    CStdString line;
    while (file.ReadString(line)) addLine(std::move(line), current);
    file.Close();
    return true;
}

void CGFFile::addLine(CStdString line, CGFFileSection*& current) {
    line.TrimLeft();
    line.TrimRight();
    if (line.empty() || line[0] == ';' || line[0] == '#') return;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
        sections_.push_back(std::make_unique<CGFFileSection>(line.substr(1, line.size() - 2)));
        // Stays valid while sections_ grows, because the vector moves the owning pointers and not
        // the sections.
        current = sections_.back().get();
        return;
    }
    // Lines before the first header belong to no section.
    if (current) current->AddLine(std::move(line));
}

const CGFFileSection* CGFFile::FindSection(const CStdString& name) const {
    for (const auto& section : sections_)
        if (section->GetName().EqualsNoCase(name)) return section.get();
    return nullptr;
}

bool CGFFile::GetValue(const CStdString& section, const CStdString& key, CStdString& value) const {
    return GetSectionValue(FindSection(section), key, value);
}

bool CGFFile::GetSectionValue(const CGFFileSection* section, const CStdString& key, CStdString& value) {
    value.clear();
    if (!section) return false;
    CStdString lineKey;
    for (const auto& line : section->GetLines()) {
        if (SplitLine(line, lineKey, value) && lineKey.EqualsNoCase(key)) return true;
    }
    // SplitLine has filled value from lines whose key did not match, so the last of them must be
    // wiped.
    value.clear();
    return false;
}

bool CGFFile::SplitLine(const CStdString& line, CStdString& key, CStdString& value) {
    if (!splitNameValue(line, key, value)) {
        key.clear();
        value.clear();
        return false;
    }
    trimAndUnquote(key);
    trimAndUnquote(value);
    return true;
}
