// The command line: switches set the mode, the language, the debug log and the base name;
// name=value arguments become script variables and lines of the engine's name=value text.
#include "app/UninstallApp.h"

#include "foundation/DebugLog.h"
#include "foundation/PathObject.h"
#include "foundation/SystemPath.h"
#include "platform/Paths.h"
#include "services/AnswersFile.h"

namespace {

// A bare file name is taken in the given folder.
CStdString pathIn(const CStdString& text, int folderCode) {
    PathObject path(text);
    if (!path.hasFolder()) path.setFolder(SystemPath(folderCode).getFolder());
    return path.getFullPath();
}

bool sameFile(const CStdString& a, const CStdString& b) {
    if (a.empty() || b.empty()) return false;
    return plat::equalsNoCaseAscii(plat::fullWindowsPath(a), plat::fullWindowsPath(b));
}

}  // namespace

bool UninstallApp::ParseCommandLine(const std::vector<CStdString>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const CStdString& argument = arguments[i];
        if (argument.size() >= 3 && argument[0] == '/' && argument[2] == ':') {
            const CStdString rest = argument.Mid(3);
            switch (toCUpper(argument[1])) {
                case 'I': {
                    const CStdString file = pathIn(rest, SystemPath::kProgramFolder);
                    // The log is appended to while the answers are read: every line the read
                    // cannot parse would be logged into it and read again, without end.
                    if (sameFile(file, getDebugLog().getFileName())) {
                        getDebugLog() << "UninstallApp::ParseCommandLine: ignored " << argument
                                      << ": it names the debug log" << std::endl;
                        break;
                    }
                    guiAllowed = false;
                    answersFile.SetFileName(file);
                    AnswersFile::read(answersFile, file);
                    break;
                }
                case 'L':
                    language = rest;
                    break;
                case 'O':
                    getDebugLog().setFileName(pathIn(rest, SystemPath::kCurrentDirectory));
                    break;
                case 'R':
                    baseName = rest;
                    break;
                case 'S':
                    silentMode = true;
                    guiAllowed = false;
                    break;
                default:
                    break;
            }
        } else if (!argument.empty() && argument[0] == '/') {
            if (argument.size() >= 2 && toCUpper(argument[1]) == 'M') allowMultipleInstances = true;
        } else {
            const std::size_t equals = argument.find('=');
            if (equals == std::string::npos) continue;
            const CStdString name = argument.Left(static_cast<int>(equals));
            // The engine's text holds one argument per line: a line break inside an argument
            // would hand the engine lines nobody gave. Such an argument is not taken at all.
            if (argument.find_first_of("\r\n") != std::string::npos) {
                getDebugLog() << "UninstallApp::ParseCommandLine: ignored the argument for " << name
                              << ": it holds a line break" << std::endl;
                continue;
            }
            nameValueText += argument + "\n";
            (*variableMap)[name] = argument.Mid(static_cast<int>(equals) + 1);
        }
    }
    return true;
}
