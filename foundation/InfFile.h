#pragma once
// A Windows setup information file read into the INI model, and the search for the install
// section that the file gives for a device. Values are used as read: no %string% keys are
// replaced and no other directive is followed.

#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"

class OSInfo;

class InfFile : public IniFile {
public:
    // Resolves the name (resolvePath) and reads that file; an unreadable file leaves the model empty.
    explicit InfFile(const CStdString& fileName);
    ~InfFile() override = default;

    // A name that begins with "..\" is taken from the program folder upwards; any other
    // name holding ".." below the program folder; a name without ".." as it is.
    static CStdString resolvePath(const CStdString& name);

    // The install section (decorated for this platform when the file has such a section)
    // of the first models line that names the device; empty when none does.
    CStdString FindInstallSection(const CStdString& deviceId);

    const CStdString& GetPath() const { return path_; }

    // The platform decorations of a models section on this system, most specific first:
    // "NTx86.5.1", "NTx86.5", "NTx86", "NT.5.1", "NT.5", "NT".
    static std::vector<CStdString> modelsDecorations(const OSInfo& os);

private:
    CStdString searchModels(const CStdString& modelsSection, const CStdString& deviceId,
                               const CStdString& arch);

    CStdString path_;
};
