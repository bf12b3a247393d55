#pragma once
// Component-information ("CIF") files: INI files, always read in list mode, that describe
// the components the install engine builds. For each component: a main section of
// properties, the section "Defines" shared by all, a requirement section (name + "_ExtReq")
// and action sections (name + "_Actions", ...; name + "_Actions_64" replaces the plain one
// under 64-bit Windows). Values handed out by the sections have their $NAME$ defines
// replaced; action lines may start with a label prefix ("[XP,2K]File, ...") that decides
// whether the line applies.

#include <map>
#include <memory>
#include <vector>

#include "engine/CifDefine.h"
#include "engine/CifExtReq.h"
#include "foundation/IniFile.h"

class CifSection : public IniSection {
public:
    explicit CifSection(const CStdString& name);

    // The value with its defines replaced.
    bool GetValue(const CStdString& name, CStdString& value) const override;
    bool GetCurrentValue(CStdString& name, CStdString& value) override;
    // The value of the first line of that name whose label prefix ("[XP]Requires=...")
    // matches the running system; false when that line's labels do not match.
    virtual bool getConditionalValue(const CStdString& name, CStdString& value);

    // Replaces each $NAME$ pair, left to right; a name the defines do not know stays.
    void resolveDefines(CStdString& value) const;

    void setDefines(CifDefine* defines) { defines_ = defines; }
    void setComponent(const CStdString& component) { component_ = component; }
    const CStdString& getComponent() const { return component_; }

private:
    CifDefine* defines_ = nullptr;  // the file's; none until its defines are loaded
    CStdString component_;
};

class CifFile : public IniFile {
public:
    explicit CifFile(int listMode = 1);
    ~CifFile() override;

    // Every section the file makes is a CifSection.
    IniSection* GetOrAddSection(const CStdString& name) override;
    CifSection* getSection(const CStdString& name);

    void setComponent(const CStdString& component);
    // An empty language changes nothing.
    void setLanguage(const CStdString& language);
    const CStdString& getLanguage() const { return language_; }
    // Drops the defines (sections, values and cached requirements stay).
    void reset();
    // Evaluates the section "Defines" in the file's language, with the answers file (may be
    // null) for names the file does not define. Always true.
    bool loadDefines(IniFile* answers);
    bool isLoaded() const { return loaded_; }
    bool isUsable() const { return usable_; }
    CifDefine* getDefines() const { return defines_.get(); }

    // The value of INSTALL_DIR for a component; empty when nothing gives one.
    CStdString getInstallDir(const CStdString& component);
    // The requirements of section component + suffix, built once and kept; null when the
    // section is missing or empty.
    CifExtReq* getExtReq(const CStdString& component, const CStdString& suffix);
    // Appends the action lines of a list that apply to the running system, without their
    // label prefixes. Composed: the section component + part (or its "_64" variant);
    // otherwise the section named by part. False, with the list emptied, for a label prefix
    // without its closing bracket.
    bool GetActions(const CStdString& component, const CStdString& part, std::vector<CStdString>& lines,
                    bool composed);

private:
    template <typename F>
    void eachCifSection(F&& f) {
        for (std::size_t i = 0; i < GetSectionCount(); ++i)
            if (auto* section = dynamic_cast<CifSection*>(GetSectionAt(i))) f(*section);
    }

    std::unique_ptr<CifDefine> defines_;
    bool loaded_ = false;
    bool usable_ = true;
    std::map<CStdString, std::unique_ptr<CifExtReq>> requirements_;
    CStdString language_;
};

// Whether a line with these labels applies: the OS labels ("XP", "2K", "X64", ...) and the
// plain labels are alternatives among their own kind, and both kinds must be satisfied.
// Labels are found in the true labels with their case.
bool labelsMatch(const std::vector<CStdString>& labels, const std::vector<CStdString>& trueLabels);
