#pragma once
// The "TextFile" action: appends text to a text file, or rewrites it line by line leaving
// out the lines equal to a text or replacing a text in every line. ANSI and UTF-16LE files
// keep their encoding. Nothing it writes is recorded in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/TextFile.h"

class TextFileAction : public Action {
public:
    enum Operation { kNone = -1, kAppend = 0, kDelete = 1, kReplace = 2 };

    // Fields after the keyword: operation, file path, text, and for APPEND "FALSE" (no
    // line-break handling) or for REPLACE the replacement.
    explicit TextFileAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool appendFile();
    bool deleteFromFile();

private:
    int operation_ = kNone;
    CStdString path_;
    CStdString text_;
    CStdString replacement_;
    bool lineBreaks_ = true;
    TextFile file_;
    CStdString fileName_;
    CStdString folder_;
};
