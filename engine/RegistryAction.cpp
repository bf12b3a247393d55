/*
 * Turns lists of text fields into registry edits, and environment variable changes into such
 * edits. RegistryAction::Perform picks the method by the operation word, while the environment
 * action skips that switch: it fills the inherited fields through setParameters and calls the add,
 * append or delete method itself. Those methods read everything from the members, so setParameters
 * has to run before them. Deleting and wiping first ask OwnFiles for a verdict, and a refusal is
 * logged but counts as success, so that a protected value does not fail the action.
 */
#include "engine/RegistryAction.h"

#include <cstdlib>
#include <typeinfo>

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/StringTokenizer.h"
#include "platform/Broadcast.h"
#include "services/UninstallLog.h"

namespace {

// Whether one of the separator-cut entries of the text equals the entry, ignoring case.
bool listHolds(const CStdString& text, char separator, const CStdString& entry) {
    // Entries are compared whole, not as substrings: with ";" the text "C:\A;C:\Tools" holds
    // "c:\tools" but not "C:\Too".
    StringTokenizer tokens(text, separator, StringTokenizer::kTrim);
    CStdString token;
    while (tokens.nextToken(token)) {
        if (token.EqualsNoCase(entry)) return true;
    }
    return false;
}

}  // namespace

// The public constructor delegates here, so subclasses and plain registry actions start with the
// same weight.
RegistryAction::RegistryAction() { weight_ = 1; }

RegistryAction::RegistryAction(const std::vector<CStdString>& parameters) : RegistryAction() {
    setParameters(parameters);
}

void RegistryAction::setParameters(std::vector<CStdString> parameters) {
    // Pads missing trailing fields with empty strings and drops extra ones, so the indexes below
    // are valid even for the four fields an environment CLEAR passes.
    parameters.resize(8);
    // The position of the word becomes the operation, so this order must match the values of the
    // Operation enum.
    operation_ = wordIndex(parameters[0], {"ADD", "DELETE", "APPEND", "WIPEOUT"});
    root_ = parameters[1];
    key_ = parameters[2];
    valueName_ = parameters[3];
    type_ = parameters[4];
    data_ = parameters[5];
    separator_ = parameters[6];
    specialFlags_ = parameters[7];
}

bool RegistryAction::Perform() {
    switch (operation_) {
    case kAdd:
        return addKey();
    case kDelete:
        return deleteKey();
    case kAppend:
        return appendKey();
    case kWipeOut:
        return wipeOut();
    default:
        return false;
    }
}

// Separator and special flags are left out of the comparison: two appends that differ only in
// these count as the same action.
bool RegistryAction::isSame(const Action& other) const {
    // Actions built on this one (environment variables, fonts) are other kinds of action.
    const auto* o = typeid(other) == typeid(RegistryAction) ? static_cast<const RegistryAction*>(&other) : nullptr;
    return o && o->root_.EqualsNoCase(root_) &&
           o->key_.EqualsNoCase(key_) && o->valueName_.EqualsNoCase(valueName_) && o->type_.EqualsNoCase(type_) &&
           o->data_.EqualsNoCase(data_) && o->operation_ == operation_;
}

bool RegistryAction::hasFlag(const char* flag) const {
    StringTokenizer tokens(specialFlags_, '|', StringTokenizer::kTrim);
    CStdString token;
    while (tokens.nextToken(token)) {
        if (token.EqualsNoCase(flag)) return true;
    }
    return false;
}

// A type other than the three words tested, an empty one included, makes a number. atoi reads
// decimal digits up to the first other character, so "12abc" gives 12, "0x10" gives 0, and "-1"
// wraps to 4294967295 in the unsigned field.
RegistryValue RegistryAction::typedValue() const {
    RegistryValue value;
    if (type_.EqualsNoCase("STR")) {
        value.kind = RegistryValue::kText;
        value.text = data_;
    } else if (type_.EqualsNoCase("STRX")) {
        value.kind = RegistryValue::kExpandText;
        value.text = data_;
    } else if (type_.EqualsNoCase("BINARY")) {
        value.kind = RegistryValue::kBinary;
        value.text = data_;
    } else {
        value.kind = RegistryValue::kNumber;
        value.number = static_cast<std::uint32_t>(std::atoi(data_.c_str()));
    }
    return value;
}

bool RegistryAction::addKey() {
    Registry registry;
    // An existing key is used as it is; SP_PERMIT matters only when the key has to be made.
    if (!registry.KeyExists(root_, key_)) {
        const bool permit = hasFlag("SP_PERMIT");
        if (permit)
            getDebugLog() << "RegistryAction::addKey: Using specialFlag: SP_PERMIT. mKey= " << root_
                          << ", mSubKey= " << key_ << ", mValueName= " << valueName_ << "." << std::endl;
        const bool created = permit ? registry.CreateKey(root_, key_, false, true) : registry.CreateKey(root_, key_);
        if (!created) {
            getDebugLog() << "RegistryAction::addKey: Could not create key " << key_ << "." << std::endl;
            return false;
        }
    }
    value_ = typedValue();
    if (!registry.WriteValue(root_, key_, valueName_, value_)) {
        getDebugLog() << "RegistryAction::addKey: Could not write the value of key " << key_ << "." << std::endl;
        return false;
    }
    // Reached only after a successful write, so a failed add leaves no record of a value. The
    // record reads like "HKLM,Software\X,Path".
    writeToLog(kUnstRegValue, "", root_ + "," + key_ + "," + valueName_);
    return true;
}

// Returns true on every path: a refused or failed deletion is only logged. The environment CLEAR
// relies on this and ignores the result.
bool RegistryAction::deleteKey() {
    Registry registry;
    OwnFiles judge;
    // Another product's value stays, and in Windows' keys whatever the product does not record
    // as its own.
    const OwnFiles::Verdict verdict = judge.judgeValue(root_, key_, valueName_);
    if (verdict != OwnFiles::kMayGo) {
        getDebugLog() << "RegistryAction::deleteKey: refusing to delete the value " << valueName_ << " of " << root_
                      << "\\" << key_ << " (" << OwnFiles::explain(verdict) << ")" << std::endl;
        return true;
    }
    if (!registry.DeleteValue(root_, key_, valueName_))
        getDebugLog() << "RegistryAction::deleteKey: Could not delete the value " << valueName_ << "." << std::endl;
    // Runs even when the value could not be deleted, for instance because it was already gone.
    judge.cleanKey(registry, root_, key_);
    return true;
}

bool RegistryAction::wipeOut() {
    Registry registry;
    // The registry refuses to wipe a whole root (and logs it); that is a failure, while a
    // key that is not there is simply gone already.
    const bool wholeRoot = key_.find_first_not_of("\\ ") == std::string::npos;
    if (wholeRoot) {
        registry.DeleteKey(root_, key_);
        return false;
    }
    // Never one of Windows' keys, nor one another product's records name or hold something in.
    const OwnFiles::Verdict verdict = OwnFiles().judgeKey(root_, key_);
    if (verdict != OwnFiles::kMayGo) {
        getDebugLog() << "RegistryAction::wipeOut: refusing to wipe " << root_ << "\\" << key_ << " ("
                      << OwnFiles::explain(verdict) << ")" << std::endl;
        return true;
    }
    registry.DeleteKey(root_, key_);
    return true;
}

// The last step of both append paths. The caller must have put the complete new content into
// value_ first.
bool RegistryAction::writeAppended(Registry& registry) {
    if (!registry.WriteValue(root_, key_, valueName_, value_)) {
        getDebugLog() << "RegistryAction::appendValue(Environment variable): Could not write the "
                      << "value of key " << key_ << "." << std::endl;
        return false;
    }
    return true;
}

// Has three outcomes: a missing value is written from data_ alone, a list that already holds the
// entry is left untouched and reported as success, and otherwise data_ is joined to the end of the
// old text.
bool RegistryAction::appendKey() {
    bool permit = false, noCreate = false;
    StringTokenizer tokens(specialFlags_, '|', StringTokenizer::kTrim);
    for (CStdString flag; tokens.nextToken(flag);) {
        const char* which = nullptr;
        if (flag.EqualsNoCase("SP_PERMIT")) {
            permit = true;
            which = "SP_PERMIT";
        } else if (flag.EqualsNoCase("SP_APPEND_NOT_CREATE")) {
            noCreate = true;
            which = "SP_APPEND_NOT_CREATE";
        }
        if (which)
            getDebugLog() << "RegistryAction::appendKey: Using specialFlag: " << which << ". mKey= " << root_
                          << ", mSubKey= " << key_ << ", mValueName= " << valueName_ << "." << std::endl;
    }

    Registry registry;
    RegistryValue existing;
    const bool keyThere = registry.KeyExists(root_, key_);
    // The checks run from key to value to content and stop at the first that fails; then the
    // append becomes a plain write.
    const bool read = keyThere && registry.ValueExists(root_, key_, valueName_) &&
                      registry.ReadValue(root_, key_, valueName_, existing);
    if (!read) {
        value_ = typedValue();
        if (noCreate) {
            // Nothing to append to, and nothing may be made: the write fails.
            getDebugLog() << "RegistryAction::appendValue(Environment variable): Could not write the "
                          << "value of key " << key_ << "." << std::endl;
            return false;
        }
        // The key is created only when it is absent. When just the value is missing, the write
        // alone is enough.
        if (!keyThere && !(permit ? registry.CreateKey(root_, key_, false, true) : registry.CreateKey(root_, key_))) {
            getDebugLog() << "RegistryAction::appendValue: Could not create key " << key_ << "." << std::endl;
            return false;
        }
        return writeAppended(registry);
    }

    // The data may bring its own semicolon, which must go for the comparison but stay for the
    // join. With "C:\A" stored, ";C:\Tools" gives "C:\A;C:\Tools"; appending ";C:\Tools" again
    // looks for "C:\Tools", finds it and writes nothing.
    CStdString entry = data_;
    entry.Replace(";", "");
    // The test for an empty separator guards the access to its first character, the only one used.
    // Without a separator there is no duplicate check.
    if (!separator_.empty() && listHolds(existing.text, separator_[0], entry)) {
        getDebugLog() << "RegistryAction::appendValue(Environment variable): Value "
                      << "already exists under the key " << valueName_ << "." << std::endl;
        return true;
    }
    // A number has no text to append to; writing it back would change it.
    if (existing.kind == RegistryValue::kNumber) {
        getDebugLog() << "RegistryAction::appendValue(Environment variable): Could not write the "
                      << "value of key " << key_ << "." << std::endl;
        return false;
    }
    // Copying the old value keeps its kind, so plain text stays plain text even when type_ asks
    // for STRX.
    value_ = existing;
    value_.text = existing.text + data_;
    // From here on data_ holds the joined text, and isSame compares that instead of the field
    // first given.
    data_ = value_.text;
    return writeAppended(registry);
}

// --- environment variables -----------------------------------------------------------------

EnvVariableAction::EnvVariableAction(std::vector<CStdString> parameters) {
    parameters.resize(5);
    // These members are separate from the base's private ones of the same name. The numbering
    // differs too: APPEND is 0 here but 2 in RegistryAction, so the two enums must not be mixed.
    operation_ = wordIndex(parameters[0], {"APPEND", "UPDATE", "CLEAR"});
    variable_ = parameters[1];
    value_ = parameters[2];
    scope_ = parameters[3];
    separator_ = parameters[4];
}

bool EnvVariableAction::Perform() {
    CStdString root, key;
    if (scope_.EqualsNoCase("AllUsers")) {
        root = "HKLM";
        key = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    } else if (scope_.EqualsNoCase("CurrentUser")) {
        root = "HKCU";
        key = "Environment";
    }
    switch (operation_) {
    case kAppend:
        // STRX lets a value such as "%SystemRoot%\X" be expanded when it is read. It takes effect
        // only for a new variable, as appendKey keeps the kind of an existing one.
        setParameters({"append", root, key, variable_, "STRX", value_, separator_});
        if (!appendKey()) {
            getDebugLog() << "Could not append " << value_ << " to the variable " << variable_ << "." << std::endl;
            return false;
        }
        break;
    case kUpdate:
        setParameters({"add", root, key, variable_, "STRX", value_});
        if (!addKey()) {
            getDebugLog() << "Could not update the value of the variable " << variable_ << "." << std::endl;
            return false;
        }
        break;
    case kClear:
        setParameters({"delete", root, key, variable_});
        deleteKey();
        break;
    default:
        return false;
    }
    // Reached only when the change did not fail. Programs such as the Windows shell reread the
    // environment on this message; without it, programs they start would still inherit the old
    // variables. The 100 ms limit applies to each window, so the whole broadcast can take longer.
    plat::broadcastMessageTimeout(plat::kWmSettingChange, "Environment", plat::kSmtoAbortIfHung, 100);
    return true;
}

bool EnvVariableAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const EnvVariableAction*>(&other);
    return o && o->variable_.EqualsNoCase(variable_) && o->value_.EqualsNoCase(value_) &&
           o->scope_.EqualsNoCase(scope_) && o->operation_ == operation_;
}
