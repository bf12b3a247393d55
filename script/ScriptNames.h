/*
 * Holds the fixed words of the script host as compile-time C strings, so that code comparing,
 * looking up or writing one of them shares a single spelling. The words fall into groups that are
 * used differently: some are matched against script text, some are keys of language texts or
 * variables, and some are written back into script variables. Since scripts and language files
 * hold the same words, changing a value here changes what they must contain. The constants are
 * inline, so any number of source files can include them without duplicate definitions.
 */
#pragma once
// The vocabulary of the script file: section and key names, the block language's keywords,
// condition names and operators, and the host's command names.

// Sections and keys.
inline constexpr const char* kSectionScriptVersion = "ScriptVersion";
inline constexpr const char* kKeyVersion = "Version";
inline constexpr const char* kDefaultScriptFile = "main.cgf";
inline constexpr const char* kConfigFolder = "config";
inline constexpr const char* kTraceFile = "cgf.log";
inline constexpr const char* kSuffixInit = ".Init";
inline constexpr const char* kSuffixLoad = ".Load";
inline constexpr const char* kSuffixClose = ".Close";
inline constexpr const char* kSuffixEnableControls = ".EnableControls";
// Equals "Main" followed by kSuffixClose, but is spelled out, so a change to the suffix must be
// made here too.
inline constexpr const char* kSectionMainClose = "Main.Close";

// Block language.
inline constexpr const char* kKeywordIf = "if";
inline constexpr const char* kKeywordElse = "else";
// Has the same text as kValueTrue but is a separate constant; changing one leaves the other as it
// was.
inline constexpr const char* kConditionTrue = "true";
inline constexpr const char* kValueEmpty = "empty";
inline constexpr const char* kOperatorEq = "eq";
inline constexpr const char* kOperatorNe = "ne";
inline constexpr const char* kOperatorLt = "lt";
inline constexpr const char* kOperatorGt = "gt";
inline constexpr const char* kOperatorIncludes = "includes";
inline constexpr const char* kOperatorBegins = "begins";
inline constexpr const char* kOperatorEnds = "ends";
inline constexpr const char* kOperatorIn = "in";
inline constexpr const char* kOperatorNotIn = "notin";
inline constexpr const char* kOptionAll = "all";
inline constexpr const char* kButtonsYesNo = "YesNo";
inline constexpr const char* kButtonsOkCancel = "OkCancel";
inline constexpr const char* kPaneLeft = "left";
inline constexpr const char* kPaneTop = "top";
inline constexpr const char* kPaneRight = "right";
inline constexpr const char* kPaneBottom = "bottom";
// How the last removal ended (CheckUninstallResult), in the order of RemovalOutcome.
inline constexpr const char* kRemovalOutcomeWords[] = {"none",       "removed",  "failed",
                                                       "notwritten", "noengine", "refused"};

// System conditions of the block language.
inline constexpr const char* kMutexLocked = "locked";
// checkMutex compares the three state words ignoring case and answers false for a word that is
// none of them.
inline constexpr const char* kMutexUnlocked = "unlocked";
inline constexpr const char* kMutexExists = "exists";
// A key for NlsFile::GetString, not the text the user sees.
inline constexpr const char* kTextInvalidDir = "INVALID_DIR";
// The text behind this key is filled with three values in order: drive, free space, needed space.
// kTextTempSpaceFailed gets only the last two.
inline constexpr const char* kTextDiskSpaceFailed = "Failed_PerComp_DiskSpace";
inline constexpr const char* kBuiltinWindowsDrive = "WINDOWS_DRIVE";
// The bare name, used as a key of the variable map; kVariableSpaceMinRef is the form with "!" that
// goes through resolvedArgument.
inline constexpr const char* kVariableSpaceMin = "SYSREQ_SPACEMIN";
// Separate subfolders of the temporary folder for the two files of CompareFileVer, so copies with
// the same name do not overwrite each other.
inline constexpr const char* kFolderFirstExpanded = "LZ1";
inline constexpr const char* kFolderSecondExpanded = "LZ2";
inline constexpr const char* kStreamPcl = "PCL";
inline constexpr const char* kStreamPs = "PS";
inline constexpr const char* kTextTempSpaceFailed = "Failed_PerComp_TempSpace";
inline constexpr const char* kRequirementDiskSpace = "DiskSpace";
inline constexpr const char* kBuiltinSystemSpace = "$SYSTEM_SPACE$";
inline constexpr const char* kVariableSpaceMinRef = "!SYSREQ_SPACEMIN";
inline constexpr const char* kVariableSpaceAcceptRef = "!SYSREQ_SPACEACCEPT";
inline constexpr const char* kVariableSpaceRef = "!SYSREQ_SPACE";
// isReqSatisfied stores these answers in a script variable, and only this one makes the condition
// true.
inline constexpr const char* kAnswerSuccess = "success";
inline constexpr const char* kAnswerFailed = "failed";
inline constexpr const char* kAnswerWarning = "warning";
inline constexpr const char* kAnswerWarning2 = "warning2";

// Command arguments.
inline constexpr const char* kValueTrue = "true";
inline constexpr const char* kOptionPrompt = "prompt";
inline constexpr const char* kOptionReboot = "reboot";
inline constexpr const char* kKindCancel = "Cancel";
inline constexpr const char* kKindError = "Error";
inline constexpr const char* kOptionCapture = "capture";
inline constexpr const char* kOptionRefresh = "refresh";
inline constexpr const char* kOptionSoftRefresh = "softRefresh";
inline constexpr const char* kOptionTrimSpace = "trimSpace";
inline constexpr const char* kEveryIndex = "*";
inline constexpr const char* kWindowMainFrame = "MainFrame";
inline constexpr const char* kGridLanguageMismatch = "LangMismatch";

// Tree command options.
inline constexpr const char* kOptionIndependent = "independent";
inline constexpr const char* kOptionChildIndependent = "childIndep";
inline constexpr const char* kOptionNoImage = "noImage";
inline constexpr const char* kOptionExpand = "expand";
inline constexpr const char* kOptionCheck = "check";
inline constexpr const char* kOptionUnavailable = "unavailable";
inline constexpr const char* kOptionAvailable = "available";
inline constexpr const char* kOptionIgnoreDisabled = "ignoreDisabled";
inline constexpr const char* kModeVirtual = "virtual";
inline constexpr const char* kModePhysical = "physical";
inline constexpr const char* kOptionKeepPath = "keepPath";
inline constexpr const char* kOptionHideOnFail = "hideOnFail";
inline constexpr const char* kAttributeManualFullCheck = "manualfullcheck";
