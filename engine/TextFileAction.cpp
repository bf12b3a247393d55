/*
 * Adds text to the end of a file, or rewrites the file while dropping or changing lines. Perform
 * first turns away the uninstall log and then picks the worker; deletion and replacement share
 * deleteFromFile, which tells them apart by operation_. Both workers write through file_, keep the
 * encoding detected in an existing file, and return true only when the writes and the final Close
 * succeeded.
 */
#include "engine/TextFileAction.h"

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/PathObject.h"

namespace {

// The two characters backslash and n stand for a line break.
void breakLines(CStdString& text) { text.Replace("\\n", "\n"); }

}  // namespace

TextFileAction::TextFileAction(std::vector<CStdString> parameters) {
    weight_ = 1;
    parameters.resize(4);
    operation_ = wordIndex(parameters[0], {"APPEND", "DELETE", "REPLACE"});
    path_ = parameters[1];
    text_ = parameters[2];
    replacement_ = parameters[3];
    // The fourth field has two uses. For REPLACE, "FALSE" is ordinary replacement text and must
    // not act as the switch.
    lineBreaks_ = !(parameters[3].EqualsNoCase("FALSE") && (operation_ == kAppend || operation_ == kDelete));
    const PathObject path(path_);
    fileName_ = path.getFileName();
    folder_ = path.getFolder();
}

bool TextFileAction::Perform() {
    // Only the log's own save writes the uninstall log: every product's records are in it.
    if (reachesUninstallLog(path_)) {
        getDebugLog() << "TextFileAction::Perform: refusing to change the uninstall log " << path_ << std::endl;
        return false;
    }
    if (operation_ == kAppend) return appendFile();
    if (operation_ == kDelete || operation_ == kReplace) return deleteFromFile();
    return false;
}

bool TextFileAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const TextFileAction*>(&other);
    // The replacement is compared with its case, since that case ends up in the file; path and
    // text are compared without it.
    return o && o->path_.EqualsNoCase(path_) && o->text_.EqualsNoCase(text_) && o->replacement_ == replacement_ &&
           o->operation_ == operation_;
}

bool TextFileAction::appendFile() {
    const PathObject path(path_);
    // The true argument asks for a missing folder to be created. A bare file name has no folder,
    // so the step is skipped.
    if (!folder_.empty() && !FileOp::DirExists(path, true)) {
        getDebugLog() << "TextFileAction::appendFile: path " << folder_ << "could not be created." << std::endl;
        return false;
    }
    // A file that does not exist yet has no encoding to detect and is started as ANSI.
    const int encoding = FileOp::FileExists(path) ? TextFile::DetectEncoding(path_) : TextFile::kAnsi;
    if (!file_.Open(path_, TextFile::kAppend, encoding)) {
        getDebugLog() << "TextFileAction::appendFile: could not open file " << fileName_ << "." << std::endl;
        return false;
    }
    CStdString text = text_;
    if (lineBreaks_) {
        // The break goes in front, so the text starts on a line of its own; breakLines then turns
        // this pair and those inside the text into real breaks.
        text = "\\n" + text;
        breakLines(text);
    }
    const bool written = file_.WriteString(text);
    // Close stands first so that it runs even after a failed write; the other order would skip it
    // and leave the file open.
    if (!file_.Close() || !written) {
        getDebugLog() << "TextFileAction::appendToFile: could not append text to the file " << fileName_ << "."
                      << std::endl;
        return false;
    }
    return true;
}

bool TextFileAction::deleteFromFile() {
    if (!FileOp::FileExists(PathObject(path_))) {
        getDebugLog() << "TextFileAction::deleteFromFile: could not open file " << fileName_ << "." << std::endl;
        return false;
    }
    // The file is read as it stands and written anew: TextFile writes to a fresh temporary
    // file beside it and puts that in its place only when every write succeeded.
    TextFile in;
    const int encoding = TextFile::DetectEncoding(path_);
    // The writer is opened only if the reader was, and the reader may be open when the writer
    // fails, hence the Close below.
    if (!in.Open(path_, TextFile::kRead, encoding) || !file_.Open(path_, TextFile::kWrite, encoding)) {
        in.Close();
        getDebugLog() << "TextFileAction::deleteFromFile: could not open file " << fileName_ << "." << std::endl;
        return false;
    }
    bool written = true;
    for (CStdString line; in.ReadString(line);) {
        if (operation_ == kDelete && line.EqualsNoCase(text_)) continue;
        CStdString out = line + "\\n";
        // Replacing before breakLines lets both texts use the backslash-n pair. Replacing ";" with
        // "\n" splits "a;b" into two lines, and a searched text ending in "\n" also matches the
        // end of a line.
        if (operation_ == kReplace && !text_.empty()) out.Replace(text_.c_str(), replacement_.c_str());
        breakLines(out);
        // A failed write is remembered while the loop goes on, so the files are still closed in
        // one place.
        if (!file_.WriteString(out)) written = false;
    }
    in.Close();
    if (!file_.Close() || !written) {
        getDebugLog() << "TextFileAction::deleteFromFile: could not write file " << fileName_ << "." << std::endl;
        return false;
    }
    return true;
}
