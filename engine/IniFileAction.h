#pragma once
// The "IniFile" action: sets a value in an INI file, appending it to a list kept in the value
// (APPEND) or replacing it (UPDATE); the file and its folder are made when missing. It
// records nothing in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class IniFileAction : public Action {
public:
    enum Operation { kNone = -1, kAppend = 0, kUpdate = 1 };

    // Fields after the keyword: operation, file, section, key, value, separator (default ",").
    explicit IniFileAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool appendIniFile();
    bool updateIniFile();

private:
    bool createPath();
    bool appendOrUpdate();

    CStdString file_;
    CStdString section_;
    CStdString key_;
    CStdString value_;
    CStdString separator_;
    CStdString fileName_;
    CStdString folder_;
    int operation_ = kNone;
};
