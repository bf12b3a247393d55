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
using CifDefineMap = std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>;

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
    bool lookup(const CStdStr<char>& component, const CStdStr<char>& name, CStdStr<char>& value);
    bool GetMutableDefine(const CStdStr<char>& component, const CStdStr<char>& name, CStdStr<char>& value);
    // Evaluates one definition: `value` holds it on the way in and its value on the way out.
    bool getDefine(const CStdStr<char>& name, CStdStr<char>& value, const CStdStr<char>& component);
    // Replaces the defines and then the %KEY% language texts of the text.
    bool resolveStrDefine(CStdStr<char>& text, const CStdStr<char>& component);
    bool getBuiltinDefine(const CStdStr<char>& name, CStdStr<char>& value);
    bool isMutableDefine(const CStdStr<char>& name) const;

    // The values stored at construction, by the name written with its dollar signs.
    const CifDefineMap& resolvedDefines() const { return resolved_; }

private:
    // The define functions: the function form of getDefine.
    bool callFunction(CStdStr<char>& value, const CStdStr<char>& component);
    // Resolves a parameter; with `checked`, a parameter that is MUTABLE_DEF makes `isMutable` true.
    bool resolveParameter(CStdStr<char>& parameter, const CStdStr<char>& component, bool checked, bool& isMutable);
    bool readReg(std::vector<CStdStr<char>>& p, std::size_t count, CStdStr<char>& value, const CStdStr<char>& component);
    bool readIni(std::vector<CStdStr<char>>& p, CStdStr<char>& value, const CStdStr<char>& component);
    bool readIsf(std::vector<CStdStr<char>>& p, CStdStr<char>& value, const CStdStr<char>& component);
    bool getPrinterInfo(std::vector<CStdStr<char>>& p, std::size_t count, CStdStr<char>& value,
                        const CStdStr<char>& component);
    bool existReg(std::vector<CStdStr<char>>& p, std::size_t count, CStdStr<char>& value,
                  const CStdStr<char>& component);
    void verifyHostName(const CStdStr<char>& address, const CStdStr<char>& host, CStdStr<char>& value);
    void getLanguageDir(const CStdStr<char>& folder, CStdStr<char>& value);

    // A define being evaluated that is met again would be evaluated without end.
    bool isActive(const CStdStr<char>& name) const;
    bool refuseNested(const CStdStr<char>& text, const CStdStr<char>& name);

    CifDefineMap resolved_;
    CifDefineMap definitions_;
    IniFile* answers_ = nullptr;
    bool noAnswers_ = true;
    bool installDirMutable_ = true;

    // The definitions being evaluated, outermost first, and the values of the defines already
    // evaluated within the outermost evaluation (by folded name and component), so a define
    // that many others refer to is evaluated once per evaluation instead of once per path.
    friend class CifEvaluation;
    std::vector<CStdStr<char>> active_;
    std::map<CStdStr<char>, CStdStr<char>> evaluated_;
    int depth_ = 0;
};
