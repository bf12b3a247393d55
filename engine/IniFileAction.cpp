/*
 * Sets or extends one value in an INI file. Perform turns away the uninstall log, then both
 * operations run through appendOrUpdate, which reads the file into a model, changes one key and
 * writes the model back. createPath has to come first there, as it also splits off the file name
 * that the log messages use.
 */
#include "engine/IniFileAction.h"

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/PathObject.h"
#include "foundation/StringTokenizer.h"

IniFileAction::IniFileAction(std::vector<CStdString> parameters) {
    weight_ = 1;
    parameters.resize(6);
    operation_ = wordIndex(parameters[0], {"APPEND", "UPDATE"});
    file_ = parameters[1];
    section_ = parameters[2];
    key_ = parameters[3];
    value_ = parameters[4];
    // Missing fields have become empty by now, and an empty separator becomes a comma, so
    // appendOrUpdate can read its first character.
    separator_ = parameters[5].empty() ? CStdString(",") : parameters[5];
}

bool IniFileAction::Perform() {
    // Only the log's own save writes the uninstall log: every product's records are in it.
    if (reachesUninstallLog(file_)) {
        getDebugLog() << "IniFileAction::Perform: refusing to change the uninstall log " << file_ << std::endl;
        return false;
    }
    if (operation_ == kAppend) return appendIniFile();
    if (operation_ == kUpdate) return updateIniFile();
    return false;
}

bool IniFileAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const IniFileAction*>(&other);
    // Operation and separator are left out: an APPEND and an UPDATE with the same file, section,
    // key and value count as the same.
    return o && o->file_.EqualsNoCase(file_) && o->section_.EqualsNoCase(section_) && o->key_.EqualsNoCase(key_) &&
           o->value_.EqualsNoCase(value_);
}

bool IniFileAction::appendIniFile() {
    if (appendOrUpdate()) return true;
    getDebugLog() << "IniFileAction::appendIniFile: could not append file " << fileName_ << "." << std::endl;
    return false;
}

bool IniFileAction::updateIniFile() {
    if (appendOrUpdate()) return true;
    getDebugLog() << "IniFileAction::updateIniFile: could not update file " << fileName_ << "." << std::endl;
    return false;
}

bool IniFileAction::createPath() {
    const PathObject path(file_);
    fileName_ = path.getFileName();
    folder_ = path.getFolder();
    // A bare file name has no folder to make and passes.
    if (folder_.empty()) return true;
    if (!FileOp::DirExists(path, true)) {
        getDebugLog() << "IniFileAction::createPath: could not create path " << folder_ << "." << std::endl;
        return false;
    }
    return true;
}

bool IniFileAction::appendOrUpdate() {
    if (!createPath()) return false;
    IniFile ini(0);
    if (!FileOp::FileExists(PathObject(file_))) {
        ini.SetValue(section_, key_, value_);
    } else {
        ini.Read(file_);
        IniSection* section = ini.GetSection(section_);
        CStdString existing;
        if (!section) {
            ini.SetValue(section_, key_, value_);
        } else if (operation_ == kAppend && section->GetValue(key_, existing) && !existing.empty()) {
            // The list is split at the separator's first character but joined with the whole of
            // it. With the separator ", " the value "a, b" is split at the comma and trimmed to a
            // and b. Adding B then matches b, as case is ignored, and returns true without writing
            // the file; adding c gives "a, b, c".
            StringTokenizer entries(existing, separator_[0], StringTokenizer::kTrim);
            for (CStdString entry; entries.nextToken(entry);) {
                if (entry.EqualsNoCase(value_)) {
                    getDebugLog() << "IniFileAction::appendOrUpdate: Could not append the value" << value_
                                  << " as it already exists." << std::endl;
                    return true;
                }
            }
            value_ = existing + separator_ + value_;
            section->AddValue(key_, value_);
        } else {
            // Taken by an update, and by an append whose key is missing or empty, so that the new
            // value does not begin with a separator.
            section->AddValue(key_, value_);
        }
    }
    if (!ini.Write(file_)) {
        getDebugLog() << "IniFileAction::appendOrUpdate: could not write file " << fileName_ << "to the disk."
                      << std::endl;
        return false;
    }
    return true;
}
