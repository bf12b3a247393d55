#pragma once
// A well-known folder of the system chosen by a small code (0 to 29): Windows, system,
// temporary, program, shell and spooler folders. Everything asks for these folders here
// rather than asking the system itself.

#include <vector>

#include "foundation/PathObject.h"

class OSInfo;
class Registry;

class SystemPath : public PathObject {
public:
    enum Code {
        kProgramParent = 0,         // two levels above the program folder
        kCommonFiles = 1,
        kCurrentDirectory = 2,
        kDesktop = 3,               // all users or the current user
        kDriverCab = 4,             // folder and file name of the driver cabinet
        kDriverCache = 5,           // "x64" on a 64-bit system, else "i386"
        kDriverCacheI386 = 6,
        kDriverCacheAmd64 = 7,
        kDriverCacheX64 = 8,
        kFonts = 9,
        kProgramFolder = 10,
        kPrinterDriver = 11,
        kPrinterDriverVersion = 12,  // "2" on NT 4, "3" from 2000 on
        kPrintProcessor = 13,
        kProgramFiles = 14,
        kSendTo = 15,
        kSpooler = 16,
        kPrinterDrivers = 17,
        kStartMenuPrograms = 18,    // all users or the current user
        kSystem = 19,
        kInf = 20,
        kWindowsDrive = 21,
        kTemp = 22,
        kWindows = 23,
        kPrinterDriverWin40 = 24,
        kPrinterDriver3 = 25,
        kPrinterDriver2 = 26,
        kCommonAppData = 27,
        kProgramParent2 = 28,       // same as 0
        kPersonal = 29,
    };

    SystemPath() = default;
    SystemPath(int code, bool allUsers = false);  // NOLINT: a code names a folder

    // Sets the folder of this object from a code. Only codes 0, 10 and 28 (cleared) and 4
    // (set) touch the file name, so one object can try several folders for one file. A code
    // outside 0..29 is logged and changes nothing.
    void ctor(int code, bool allUsers = false);

    // A folder a shell's folder key names, and whose key it is.
    struct ShellFolder {
        enum Key {
            kCurrentUser,  // HKCU: the logged-on user's
            kMachine,      // HKLM: All Users' ("Common ...")
            kDefaultUser,  // HKU\.DEFAULT: the all-users folders on the 9x family, the system
                           // account's profile on the NT family
        };
        Key key;
        CStdString name;  // the value's name ("Programs", "Common AppData", "Fonts", ...)
        CStdString path;  // as written
    };
    // Every folder the shell's folder keys name. Looking makes no root the machine lacks.
    static std::vector<ShellFolder> allShellFolders();

private:
    void setByCode(int code, bool allUsers, const OSInfo& os, Registry& registry);
    void setProgramFolder();
    void setPrinterDriverFolder();
    void setDriverCab(const OSInfo& os, Registry& registry);
    void goUp(int levels);
};
