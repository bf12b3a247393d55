#pragma once
// The defines of a CIF file: names between dollar signs ("$DRIVER_DIR$") whose values come
// from the file's section "Defines" (a text, a language text between percent signs, or a
// call of a define function between angle brackets), from the built-in defines, or from the
// component's section of the answers file.
//
// Every definition is evaluated once, at construction. A definition that depends on the
// component being built (INSTALL_DIR, CURRENT_COMP) is "mutable": it is evaluated again at
// every lookup for a component.

#include <map>
#include <vector>

#include "foundation/CStdStr.h"

class IniFile;

// Names to definitions or values, names ignoring case, walked in descending order.
using CifDefineMap = std::map<CStdString, CStdString, NoCaseKeyOrder>;

class CifDefine {
public:
    // The value of a definition that meets a mutable define while no component is given.
    static constexpr const char* kMutable = "MUTABLE_DEF";

    // Keeps both (the answers file is not owned; it may be null) and evaluates every definition.
    CifDefine(const CifDefineMap& definitions, IniFile* answers);
    ~CifDefine();
    CifDefine(const CifDefine&) = delete;
    CifDefine& operator=(const CifDefine&) = delete;

    // The value of a name written with its dollar signs, for a component.
    bool lookup(const CStdString& component, const CStdString& name, CStdString& value);
    bool GetMutableDefine(const CStdString& component, const CStdString& name, CStdString& value);
    // Evaluates one definition: `value` holds it on the way in and its value on the way out.
    bool getDefine(const CStdString& name, CStdString& value, const CStdString& component);
    // Replaces the defines and then the %KEY% language texts of the text.
    bool resolveStrDefine(CStdString& text, const CStdString& component);
    bool getBuiltinDefine(const CStdString& name, CStdString& value);
    bool isMutableDefine(const CStdString& name) const;

    // The values stored at construction, by the name written with its dollar signs.
    const CifDefineMap& resolvedDefines() const { return resolved_; }

private:
    // The define functions: the function form of getDefine.
    bool callFunction(CStdString& value, const CStdString& component);
    // Resolves a parameter; with `checked`, a parameter that is MUTABLE_DEF makes `isMutable` true.
    bool resolveParameter(CStdString& parameter, const CStdString& component, bool checked, bool& isMutable);
    bool readReg(std::vector<CStdString>& p, std::size_t count, CStdString& value, const CStdString& component);
    bool readIni(std::vector<CStdString>& p, CStdString& value, const CStdString& component);
    bool readIsf(std::vector<CStdString>& p, CStdString& value, const CStdString& component);
    bool getPrinterInfo(std::vector<CStdString>& p, std::size_t count, CStdString& value,
                        const CStdString& component);
    bool existReg(std::vector<CStdString>& p, std::size_t count, CStdString& value,
                  const CStdString& component);
    void verifyHostName(const CStdString& address, const CStdString& host, CStdString& value);
    void getLanguageDir(const CStdString& folder, CStdString& value);

    // A define being evaluated that is met again would be evaluated without end.
    bool isActive(const CStdString& name) const;
    bool refuseNested(const CStdString& text, const CStdString& name);

    CifDefineMap resolved_;
    CifDefineMap definitions_;
    IniFile* answers_ = nullptr;
    bool noAnswers_ = true;
    bool installDirMutable_ = true;

    // The definitions being evaluated, outermost first, and the values of the defines already
    // evaluated within the outermost evaluation (by folded name and component), so a define
    // that many others refer to is evaluated once per evaluation instead of once per path.
    friend class CifEvaluation;
    std::vector<CStdString> active_;
    std::map<CStdString, CStdString> evaluated_;
    int depth_ = 0;
};
