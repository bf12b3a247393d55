// A product's own wizard script acting while the wizard is built: the ".Init" and ".Load"
// sections of the main frame ("Main") and the ".Init" section of its first page ("Welcome",
// made by the frame's ".Load") do the work and end the run with ExitApp, before anyone could
// click. The real uninstaller runs on a copy of a
// demo machine whose wizard script is replaced by a few lines, in the block language and in
// the CGF language; each run must end, with exit code 0, one closing line in the debug log,
// the message boxes the script asked for, and the machine (the uninstall log included) as
// the script's own work leaves it: untouched, or as a run without a window of the same
// selection leaves it, with the records of the script's own actions added to the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/TestArchives.h"
#include "tests/DemoMachineState.h"
#include "BuildPaths.h"

namespace {

namespace fs = std::filesystem;

const char* const kDebugLog = "C:\\run.log";
const char* const kScript = "C:\\Program Files\\Demo Printer Suite\\Config\\uninstall.cgf";
const char* const kGivenAnswers = "C:\\answers.isf";
const std::string kFinished = "* Finished Uninstallation GUI : Tuesday, March 05, 2024 14:30:00";
const std::string kPrompt = "0x8A|Demo Printer Suite Uninstall|Do you really want to stop removing Demo Printer Suite?";

// How the machine must end.
enum class Outcome {
    kUntouched,       // only the changes the case lists
    kAsSilentRun,     // as after "/S:": the collected selection removed
    kAsAnswersRun,    // as after "/I:" with the case's answers file; that file is the one written
};

struct PageLoadCase {
    const char* name;
    // The script's sections (after its version section), lines ended by "\n".
    const char* block;
    const char* cgf;
    // The answer of every message box ("" the default button).
    const char* answer;
    Outcome outcome;
    // With kUntouched: the machine snapshot's lines the run adds ("+...") or removes ("-...").
    std::vector<std::string> changes;
    // With kAsAnswersRun: the answers file the script made.
    const char* answers;
    // Message boxes in order, "style|caption|text" as the journal has them.
    std::vector<std::string> boxes;
    std::vector<std::string> logHas;
    // Programs the machine started, as its journal has them ("|" for a tab).
    std::vector<std::string> programs;
    // What the script's own actions add to the uninstall log (sections and entries in lower
    // case); with it, the log is compared by its content, not in the snapshot: every other
    // record stays as the run without the script's actions leaves it.
    demo::LogContent logAdded = {};
    // The machine's clock made fast: its sleeps and pauses take no time. Such a row is about
    // pauses: the event keeps its default waiting ceiling, which they must not reach.
    bool fastClock = false;
};

const std::string kNoop = "C:\\noop.exe|cwd=C:\\|as=current";
const std::string kStopped = "ScriptControl: Script stopped: the work of one event went beyond 4000000 steps.";
// The megabyte the file cases copy, as the snapshot has a copy of it.
const std::string kPartBin = "size=1048576 crc32=9bd1a4ac attr=0x20";

// A file copy, a registry value and an unzipped archive, each recorded in the log, then a
// waited program: the log saved for it must hold their records. (The archive goes into the
// target's folder; a CGF string cannot end with a backslash.)
#define INSTALL_ACTIONS_BLOCK                                                               \
    "RunUnInstallAction(Copied,File,COPY,C:\\src\\note.txt,C:\\Work\\note.txt)\n"           \
    "RunUnInstallAction(Written,RegistryEntry,ADD,HKLM,SOFTWARE\\Work,Script,STR,loaded)\n" \
    "RunUnInstallAction(Unzipped,Unzip,EXTRACT,C:\\src\\parts.zip,C:\\Work\\Parts\\into)\n" \
    "RunUnInstallAction(Ran,RunProgram,C:\\noop.exe,TRUE,0)\n"                              \
    "ShowMessage(!Copied.!Written.!Unzipped.!Ran,Actions,ok)\nExitApp(noprompt)\n"
#define INSTALL_ACTIONS_CGF                                                                                          \
    "RunUnInstallAction(\"Copied\", \"File\", \"COPY\", \"C:\\src\\note.txt\", \"C:\\Work\\note.txt\");\n"           \
    "RunUnInstallAction(\"Written\", \"RegistryEntry\", \"ADD\", \"HKLM\", "                                         \
    "\"SOFTWARE\\Work\", \"Script\", \"STR\", \"loaded\");\n"                                                        \
    "RunUnInstallAction(\"Unzipped\", \"Unzip\", \"EXTRACT\", \"C:\\src\\parts.zip\", \"C:\\Work\\Parts\\into\");\n" \
    "RunUnInstallAction(\"Ran\", \"RunProgram\", \"C:\\noop.exe\", \"TRUE\", \"0\");\n"                              \
    "ShowMessage(\"!Copied.!Written.!Unzipped.!Ran\", \"Actions\", \"ok\");\nExitApp(\"noprompt\");\n"

// The actions' records: the wizard's log has no owner and no current component.
const demo::LogContent kActionRecords = {
    {"_files", {{"c:\\work\\note.txt", "1"}, {"c:\\work\\parts\\a.txt", "1"}, {"c:\\work\\parts\\sub\\b.txt", "1"}}},
    {"_reg", {{"hklm,software\\work,script", "1"}}},
};
// What they leave on the machine besides the log.
const std::vector<std::string> kActionChanges = {
    "+dir C:\\Work attr=0x10",
    "+dir C:\\Work\\Parts attr=0x10",
    "+dir C:\\Work\\Parts\\sub attr=0x10",
    "+file C:\\Work\\note.txt size=5 crc32=3610a686 attr=0x20",
    "+file C:\\Work\\Parts\\a.txt size=5 crc32=d0e0396a attr=0x20",
    "+file C:\\Work\\Parts\\sub\\b.txt size=4 crc32=8f910463 attr=0x20",
    "+key HKEY_LOCAL_MACHINE\\SOFTWARE\\Work security=inherited",
    "+value HKEY_LOCAL_MACHINE\\SOFTWARE\\Work [Script] type=1 data=\"loaded\\x00\"",
};

const PageLoadCase kCases[] = {
    {"ExitAtOnce", "[Main.Init]\nExitApp(noprompt)\n", "[Main.Init]\nExitApp(\"noprompt\");\n", "",
     Outcome::kUntouched, {}, nullptr, {}, {}, {}},
    {"ExitWithThePromptAnsweredYes", "[Main.Init]\nExitApp(prompt)\n", "[Main.Init]\nExitApp(\"prompt\");\n", "yes",
     Outcome::kUntouched, {}, nullptr, {kPrompt}, {}, {}},
    // Refused, the close leaves the frame: it goes on to its first page, which ends the run.
    {"ThePromptAnsweredNoGoesOnToTheFirstPage",
     "[Main.Init]\nExitApp(prompt)\n[Main.Load]\nChangeWindow(Welcome,mainSplitter.left)\n"
     "[Welcome.Init]\nShowMessage(Made,Welcome,ok)\nExitApp(noprompt)\n",
     "[Main.Init]\nExitApp(\"prompt\");\n[Main.Load]\nChangeWindow(\"Welcome\", \"mainSplitter.left\");\n"
     "[Welcome.Init]\nShowMessage(\"Made\", \"Welcome\", \"ok\");\nExitApp(\"noprompt\");\n",
     "no", Outcome::kUntouched, {}, nullptr, {kPrompt, "0x4|Welcome|Made"}, {}, {}},
    {"ExitWithARestartFromTheFirstPagesInit",
     "[Main.Load]\nChangeWindow(Welcome,mainSplitter.left)\n[Welcome.Init]\nExitApp(noprompt,reboot)\n",
     "[Main.Load]\nChangeWindow(\"Welcome\", \"mainSplitter.left\");\n"
     "[Welcome.Init]\nExitApp(\"noprompt\", \"reboot\");\n",
     "", Outcome::kUntouched,
     {"+settings name=\"restart_requested\" value=\"1\""}, nullptr,
     {}, {}, {}},
    {"EngineWaitedForThenExit", "[Main.Init]\nStartUninstall(P,B,S,,wait)\nExitApp(noprompt)\n",
     "[Main.Init]\nStartUninstall(\"P\", \"B\", \"S\", \"\", \"wait\");\nExitApp(\"noprompt\");\n", "",
     Outcome::kAsSilentRun, {}, nullptr, {}, {"Calling engine with script : C:\\WINDOWS\\Temp\\uninstall.isf"}, {}},
    // The script goes on after ExitApp: the engine still runs, and the frame outlives the wait.
    {"ExitThenEngineWaitedFor", "[Main.Init]\nExitApp(noprompt)\nStartUninstall(P,B,S,,wait)\n",
     "[Main.Init]\nExitApp(\"noprompt\");\nStartUninstall(\"P\", \"B\", \"S\", \"\", \"wait\");\n", "",
     Outcome::kAsSilentRun, {}, nullptr, {}, {"Calling engine with script : C:\\WINDOWS\\Temp\\uninstall.isf"}, {}},
    // The engine left running ends its removal before the program ends.
    {"EngineInTheBackgroundThenExit", "[Main.Load]\nStartUninstall(,B,S)\nExitApp(noprompt)\n",
     "[Main.Load]\nStartUninstall(\"\", \"B\", \"S\");\nExitApp(\"noprompt\");\n", "", Outcome::kAsSilentRun, {},
     nullptr, {}, {"Engine::GetRebootAlert: no restart needed"}, {}},
    {"WaitedProgramAction",
     "[Main.Init]\nRunUnInstallAction(Ran,RunProgram,C:\\noop.exe,TRUE,0)\nShowMessage(!Ran,Program,ok)\n"
     "ExitApp(noprompt)\n",
     "[Main.Init]\nRunUnInstallAction(\"Ran\", \"RunProgram\", \"C:\\noop.exe\", \"TRUE\", \"0\");\n"
     "ShowMessage(\"!Ran\", \"Program\", \"ok\");\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {"0x4|Program|true"}, {}, {kNoop}},
    // What the actions record reaches the log before the program starts.
    {"InstallActionsAroundAWaitedProgram",
     "[Main.Load]\nChangeWindow(Welcome,mainSplitter.left)\n[Welcome.Init]\n" INSTALL_ACTIONS_BLOCK,
     "[Main.Load]\nChangeWindow(\"Welcome\", \"mainSplitter.left\");\n[Welcome.Init]\n" INSTALL_ACTIONS_CGF, "",
     Outcome::kUntouched, kActionChanges, nullptr, {"0x4|Actions|true.true.true.true"}, {}, {kNoop}, kActionRecords},
    // The engine library's removal earlier in the run is not undone by that save.
    {"EngineRemovalThenInstallActionsAroundAWaitedProgram",
     "[Main.Init]\nStartUninstall(P,B,S,,wait)\n" INSTALL_ACTIONS_BLOCK,
     "[Main.Init]\nStartUninstall(\"P\", \"B\", \"S\", \"\", \"wait\");\n" INSTALL_ACTIONS_CGF, "",
     Outcome::kAsSilentRun, kActionChanges, nullptr, {"0x4|Actions|true.true.true.true"}, {}, {kNoop}, kActionRecords},
    // The selection the script writes is read back by the script and by the engine.
    {"AnswersFileWrittenAndRead",
     "[Main.Load]\nClearScript()\nWriteToScript(Uninstall.Status Monitor,2)\n"
     "ShowMessage(@Uninstall.Status Monitor,Answers,ok)\nStartUninstall(,B,S,,wait)\nExitApp(noprompt)\n",
     "[Main.Load]\nClearScript();\nWriteToScript(\"Uninstall.Status Monitor\", \"2\");\n"
     "ShowMessage(\"@Uninstall.Status Monitor\", \"Answers\", \"ok\");\n"
     "StartUninstall(\"\", \"B\", \"S\", \"\", \"wait\");\nExitApp(\"noprompt\");\n",
     "", Outcome::kAsAnswersRun, {},
     "[Uninstall]\r\nStatus Monitor=2\r\n\r\n[Version]\r\nScriptVersion=10.5.0\r\n\r\n", {"0x4|Answers|2"}, {}, {}},
    // Scripts that would run for ever: the main frame's ".Init" event stops at its work budget
    // within about two seconds (script/bench/wizard-script-work measures them), and ".Load" ends
    // the run.
    {"ATextGrownEachRound",
     "[Main.Init]\nSetVariable(s,x)\nRunSection(A)\n[A]\nSetVariable(s,!s.ab)\nRunSection(A)\nRunSection(A)\n"
     "[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\ns = \"\";\nwhile 1 { s = s + \"ab\"; }\n[Main.Load]\nExitApp(\"noprompt\");\n", "",
     Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}},
    // The fuzzing seed's nested loops; in the block language a text that doubles each run.
    {"ATextGrownInNestedLoops",
     "[Main.Init]\nSetVariable(s,x)\nRunSection(A)\n[A]\nSetVariable(s,!s.!s)\nRunSection(A)\nRunSection(A)\n"
     "[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 { while 1 { s = s + \"ab\"; } }\n[Main.Load]\nExitApp(\"noprompt\");\n", "",
     Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}},
    {"AFailureLoggedEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nSetValue()\nRunSection(A)\nRunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nn = 3;\nwhile n > 0 { n = n - V1; }\n[Main.Load]\nExitApp(\"noprompt\");\n", "",
     Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}},
    {"ALongTextLoggedEachRound",
     "[Main.Init]\nSetVariable(s,])\nRunSection(A)\n[A]\nFormatStringEx(%s%s,!s,!s,s)\nWriteToScript(!s.k,1)\n"
     "RunSection(A)\nRunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\ns = \"x\";\nn = 0;\nwhile n < 20 { s = s + s; n = n + 1; }\nwhile 1 { t = s - 1; }\n"
     "[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}},
    // Work on files and programs is paid for by what it reads, writes and starts: a file
    // action copying a megabyte, a condition reading an INI file of a megabyte, a copy the
    // condition makes (the target there, the versions of both files are read), a program waited
    // for, and a program action waited for, each round. Each program runs whole; RunProgram
    // pays for its start before it starts, so the budget starts 19 (4,000,000 / 200,000, less
    // what the loop itself costs), and a program action is charged once its program started,
    // one more.
    {"AFileActionCopyingEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nRunUnInstallAction(r,File,COPY,C:\\src\\part.bin,C:\\Work\\part.bin)\n"
     "RunSection(A)\nRunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 {\n"
     "RunUnInstallAction(\"r\", \"File\", \"COPY\", \"C:\\src\\part.bin\", \"C:\\Work\\part.bin\");\n}\n"
     "[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {"+dir C:\\Work attr=0x10", "+file C:\\Work\\part.bin " + kPartBin}, nullptr, {},
     {kStopped}, {}},
    {"AnINIFileReadEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nif IniSectionKeyExists(C:\\src\\big.ini,S9,K1)\n{\nSetVariable(x,y)\n}\n"
     "RunSection(A)\nRunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 { IniSectionKeyExists(\"C:\\src\\big.ini\", \"S9\", \"K1\"); }\n"
     "[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}},
    {"AFileCopiedEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nif CopyFile(C:\\src\\part.bin,C:\\src\\copy.bin)\n{\nSetVariable(x,y)\n}\n"
     "RunSection(A)\nRunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 { CopyFile(\"C:\\src\\part.bin\", \"C:\\src\\copy.bin\"); }\n"
     "[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {"+file C:\\src\\copy.bin " + kPartBin}, nullptr, {}, {kStopped}, {}},
    {"AProgramWaitedForEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nRunProgram(C:\\noop.exe,wait)\nRunSection(A)\nRunSection(A)\n"
     "[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 { RunProgram(\"C:\\noop.exe\", \"wait\"); }\n[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, std::vector<std::string>(19, kNoop)},
    {"AProgramActionWaitedForEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nRunUnInstallAction(r,RunProgram,C:\\noop.exe,TRUE,0)\nRunSection(A)\n"
     "RunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 { RunUnInstallAction(\"r\", \"RunProgram\", \"C:\\noop.exe\", \"TRUE\", \"0\"); }\n"
     "[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, std::vector<std::string>(20, kNoop)},
    // What costs more than its bytes: an INI file of 30,000 small sections read 20 times (its
    // sections are paid for as they are parsed).
    {"AnINIFileOfSmallSectionsReadTwentyTimes",
     "[Main.Init]\nRunSection(A)\nShowMessage(done,Reads,ok)\n[A]\nRunSection(B)\nRunSection(B)\nRunSection(B)\n"
     "RunSection(B)\n[B]\nRunSection(C)\nRunSection(C)\nRunSection(C)\nRunSection(C)\nRunSection(C)\n"
     "[C]\nif IniSectionKeyExists(C:\\src\\small.ini,S29999)\n{\nSetVariable(x,y)\n}\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nn = 0;\nwhile n < 20 { if IniSectionKeyExists(\"C:\\src\\small.ini\", \"S29999\") { m = 1; } n = n + 1; }\n"
     "ShowMessage(\"done\", \"Reads\", \"ok\");\n[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}},
    // A service's restart pauses (on a fast clock, which would not stop them): they are the
    // action's own cost, not the event's waiting, and end the event at its work budget; a pause
    // of ten minutes, more than the event can pay for, is not made at all. The service runs as
    // before.
    {"AServiceRestartedWithAPauseEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nRunUnInstallAction(r,Service,Recycle,DemoStatus,1000)\nRunSection(A)\n"
     "RunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 { RunUnInstallAction(\"r\", \"Service\", \"Recycle\", \"DemoStatus\", \"1000\"); }\n"
     "[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}, {}, true},
    {"AServiceRestartedWithATenMinutePause",
     "[Main.Init]\nRunUnInstallAction(r,Service,Recycle,DemoStatus,600000)\nShowMessage(done,Pause,ok)\n"
     "[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nRunUnInstallAction(\"r\", \"Service\", \"Recycle\", \"DemoStatus\", \"600000\");\n"
     "ShowMessage(\"done\", \"Pause\", \"ok\");\n[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}, {}, true},
    // The pauses the actions make as part of their own work do not count as the event's
    // waiting: a page's Load that adds and deletes ports and deletes the suite's port monitor
    // (its library the suite's language monitor; Windows' TCP/IP monitor, which a line names
    // too, stays) pauses and resumes three printers and waits for the spooler, beyond five
    // seconds; a service's stop with a minute's wait hint polls once for six seconds. Each
    // finishes, its ExitApp runs, and everything runs as before.
    {"PortsAndThePortMonitorOfTheSuiteDeletedOnThreePrinters",
     "[Main.Load]\nRunUnInstallAction(c,Monitor,Create,Work Port,demolm.dll)\n"
     "RunUnInstallAction(a,Port,Create,WORK_1,Work Port,,10.0.0.1)\n"
     "RunUnInstallAction(b,Port,Create,IP_10.0.0.2,Standard TCP/IP Port,,10.0.0.2)\n"
     "RunUnInstallAction(d,Port,Delete,IP_10.0.0.2,Standard TCP/IP Port)\n"
     "RunUnInstallAction(e,Monitor,Delete,Work Port)\nRunUnInstallAction(f,Monitor,Delete,Standard TCP/IP Port)\n"
     "ShowMessage(!c.!a.!b.!d.!e.!f,Monitors,ok)\nExitApp(noprompt)\n",
     "[Main.Load]\nRunUnInstallAction(\"c\", \"Monitor\", \"Create\", \"Work Port\", \"demolm.dll\");\n"
     "RunUnInstallAction(\"a\", \"Port\", \"Create\", \"WORK_1\", \"Work Port\", \"\", \"10.0.0.1\");\n"
     "RunUnInstallAction(\"b\", \"Port\", \"Create\", \"IP_10.0.0.2\", \"Standard TCP/IP Port\", \"\", \"10.0.0.2\");\n"
     "RunUnInstallAction(\"d\", \"Port\", \"Delete\", \"IP_10.0.0.2\", \"Standard TCP/IP Port\");\n"
     "RunUnInstallAction(\"e\", \"Monitor\", \"Delete\", \"Work Port\");\n"
     "RunUnInstallAction(\"f\", \"Monitor\", \"Delete\", \"Standard TCP/IP Port\");\n"
     "ShowMessage(\"!c.!a.!b.!d.!e.!f\", \"Monitors\", \"ok\");\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {"0x4|Monitors|true.true.true.true.true.true"},
     {"MonitorAction::deletePortMonitor: refusing to delete monitor Standard TCP/IP Port (its library "
      "C:\\WINDOWS\\system32\\tcpmon.dll lies in Windows' folders and is not the product's own)"},
     {}, {}, true},
    {"AServiceStoppedAndStartedWithAMinutesWaitHint",
     "[Main.Load]\nRunUnInstallAction(s,Service,Stop,SlowStop)\nRunUnInstallAction(t,Service,Start,SlowStop)\n"
     "ShowMessage(!s.!t,Service,ok)\nExitApp(noprompt)\n",
     "[Main.Load]\nRunUnInstallAction(\"s\", \"Service\", \"Stop\", \"SlowStop\");\n"
     "RunUnInstallAction(\"t\", \"Service\", \"Start\", \"SlowStop\");\n"
     "ShowMessage(\"!s.!t\", \"Service\", \"ok\");\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {"0x4|Service|true.true"}, {}, {}, {}, true},
    // An event that a bound stops leaves nothing half done: the service and the spooler it
    // stopped run again, the printers it paused are resumed; and a loop that stops and starts
    // the spooler for ever ends with the spooler running, wherever the budget stopped it.
    {"WhatAnEventStoppedAtItsBudgetTookDownComesBack",
     "[Main.Init]\nRunUnInstallAction(s,Service,Stop,DemoStatus)\nRunUnInstallAction(p,Service,Stop,Spooler)\n"
     "SetVariable(s,x)\nRunSection(A)\n[A]\nSetVariable(s,!s.ab)\nRunSection(A)\nRunSection(A)\n"
     "[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nRunUnInstallAction(\"s\", \"Service\", \"Stop\", \"DemoStatus\");\n"
     "RunUnInstallAction(\"p\", \"Service\", \"Stop\", \"Spooler\");\n"
     "s = \"\";\nwhile 1 { s = s + \"ab\"; }\n[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {},
     {kStopped, "SpoolerControl::bringBack: Service spooler has been started again.",
      "SpoolerControl::bringBack: Service DemoStatus has been started again.",
      "SpoolerControl::bringBack: Printer Office Text has been resumed.",
      "SpoolerControl::bringBack: Printer Demo Laser 4000 PS has been resumed.",
      "SpoolerControl::bringBack: Printer Demo Laser (Office) has been resumed."},
     {}, {}, true},
    {"TheSpoolerStoppedAndStartedEachRound",
     "[Main.Init]\nRunSection(A)\n[A]\nRunUnInstallAction(r,Service,Stop,Spooler)\n"
     "RunUnInstallAction(r,Service,Start,Spooler)\nRunSection(A)\nRunSection(A)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nwhile 1 {\nRunUnInstallAction(\"r\", \"Service\", \"Stop\", \"Spooler\");\n"
     "RunUnInstallAction(\"r\", \"Service\", \"Start\", \"Spooler\");\n}\n[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {}, {kStopped}, {}, {}, true},
    // Far below the budget: 3.6 million steps (900,000 rounds of a step and three statements),
    // and 4,681 sections that run each other, finish.
    {"ALongLegitimateLoopFinishes",
     "[Main.Init]\nRunSection(A)\nShowMessage(done,Loop,ok)\n[A]\nif CheckVariable(Mode,ne,x)\n{\nRunSection(B)\n"
     "RunSection(B)\nRunSection(B)\nRunSection(B)\nRunSection(B)\nRunSection(B)\nRunSection(B)\nRunSection(B)\n}\n"
     "[B]\nif CheckVariable(Mode,ne,x)\n{\nRunSection(C)\nRunSection(C)\nRunSection(C)\nRunSection(C)\n"
     "RunSection(C)\nRunSection(C)\nRunSection(C)\nRunSection(C)\n}\n"
     "[C]\nif CheckVariable(Mode,ne,x)\n{\nRunSection(D)\nRunSection(D)\nRunSection(D)\nRunSection(D)\n"
     "RunSection(D)\nRunSection(D)\nRunSection(D)\nRunSection(D)\n}\n"
     "[D]\nif CheckVariable(Mode,ne,x)\n{\nRunSection(E)\nRunSection(E)\nRunSection(E)\nRunSection(E)\n"
     "RunSection(E)\nRunSection(E)\nRunSection(E)\nRunSection(E)\n}\n"
     "[E]\nSetVariable(Page,Welcome)\n[Main.Load]\nExitApp(noprompt)\n",
     "[Main.Init]\nn = 0;\nwhile n < 900000 { n = n + 1; a = n; b = a; }\n"
     "if n == 900000 { ShowMessage(\"done\", \"Loop\", \"ok\"); }\n[Main.Load]\nExitApp(\"noprompt\");\n",
     "", Outcome::kUntouched, {}, nullptr, {"0x4|Loop|done"}, {}, {}},
};

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The parameter: the script in the CGF language instead of the block language.
class PageLoadScripts : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "page-load-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // One installed suite, copied for every run.
        template_ = folder_ / "template";
        ASSERT_TRUE(demo::install(template_, false));
        ASSERT_TRUE(plat::Machine::use(template_));
        plat::Machine& machine = *plat::Machine::current();
        machine.setSetting("local_time", "2024-03-05 14:30:00");
        machine.setSetting("message_boxes", "journal");
        write("C:\\src\\note.txt", "hello");
        write("C:\\src\\parts.zip", plat::makeZip({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}}));
        write("C:\\src\\part.bin", std::string(1 << 20, 'p'));
        std::string ini;
        for (int section = 0; section < 25; ++section) {
            ini += "[S" + std::to_string(section) + "]\r\n";
            for (int key = 0; key < 800; ++key)
                ini += "K" + std::to_string(key) + "=C:\\Program Files\\Some Product\\file.dll\r\n";
        }
        write("C:\\src\\big.ini", ini);
        std::string small;
        for (int section = 0; section < 30000; ++section) small += "[S" + std::to_string(section) + "]\r\nk=v\r\n";
        write("C:\\src\\small.ini", small);
        // A service that reports a wait hint of a minute while it stops, which takes one poll.
        plat::ServiceConfig slow;
        slow.name = "SlowStop";
        slow.binaryPath = "C:\\slow.exe";
        plat::ServiceBehaviour minute;
        minute.stopPolls = 2;
        minute.waitHint = 60000;
        ASSERT_TRUE(plat::addService(slow, plat::kServiceRunning, minute));
        plat::Machine::use({});
        ASSERT_EQ(demo::runHost({MACHINE_TOOL, "stand-in", template_.string(), "C:\\noop.exe"}), 0);
    }
    void TearDown() override {
        plat::Machine::use({});
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static void write(const std::string& winPath, const std::string& bytes) {
        fs::path host;
        ASSERT_TRUE(plat::toHost(winPath, host)) << winPath;
        fs::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }

    // A fresh copy of the template, current in this process.
    fs::path copy(const std::string& name) {
        plat::Machine::use({});
        const fs::path root = folder_ / name;
        fs::copy(template_, root, fs::copy_options::recursive);
        EXPECT_TRUE(plat::Machine::use(root));
        return root;
    }

    // Runs the uninstaller on the machine with the arguments; what the run changed in the
    // machine's snapshot, without the files named.
    std::vector<std::string> run(const fs::path& root, const std::string& arguments,
                                 const std::vector<std::string>& skip) {
        plat::Machine::use({});
        const std::vector<std::string> before = demo::machineSnapshot(root, skip);
        EXPECT_TRUE(plat::Machine::use(root));
        EXPECT_EQ(demo::runUninstaller(arguments + " /O:" + kDebugLog), 0u);
        plat::Machine::use({});
        const std::vector<std::string> after = demo::machineSnapshot(root, skip);
        EXPECT_FALSE(before.empty() || after.empty());
        EXPECT_TRUE(plat::Machine::use(root));
        return demo::snapshotChanges(before, after);
    }

    // What a run without a window leaves, once per set of arguments: the snapshot's changes
    // and the uninstall log's content.
    struct Reference {
        std::vector<std::string> changes;
        demo::LogContent log;
    };
    const Reference& reference(const std::string& arguments, const char* answers,
                               const std::vector<std::string>& skip) {
        auto found = references_.find(arguments);
        if (found != references_.end()) return found->second;
        const fs::path root = copy("reference" + std::to_string(references_.size()));
        if (answers) write(kGivenAnswers, answers);
        Reference& made = references_[arguments];
        made.changes = run(root, arguments, skip);
        made.log = demo::logContent(demo::kUlf);
        return made;
    }

    fs::path folder_, template_;
    std::map<std::string, Reference> references_;
};

std::vector<std::string> lines(const std::string& winPath) {
    std::vector<std::string> out;
    fs::path host;
    if (!plat::toHost(winPath, host) || !fs::exists(host)) return out;
    const std::string text = demo::readHostFile(host);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

// The changes without those of the uninstall log's file.
std::vector<std::string> withoutLogFile(std::vector<std::string> changes) {
    const std::string file = demo::lower(std::string("file ") + demo::kUlf + " ");
    std::erase_if(changes, [&](const std::string& line) { return demo::lower(line.substr(1, file.size())) == file; });
    return changes;
}

// The lines of one list that the other has not.
std::vector<std::string> missingFrom(const std::vector<std::string>& lines, const std::vector<std::string>& other) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (std::find(other.begin(), other.end(), line) == other.end()) out.push_back(line);
    return out;
}

std::vector<std::string> journal(const std::string& kind) {
    std::vector<std::string> out;
    for (auto [entryKind, text] : plat::Machine::current()->journalEntries(kind)) {
        std::replace(text.begin(), text.end(), '\t', '|');
        out.push_back(text);
    }
    return out;
}

TEST_P(PageLoadScripts, EndTheRunWithTheMachineAsTheirWorkLeavesIt) {
    const bool cgf = GetParam();
    for (const PageLoadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path root = copy(c.name);
        write(kScript, withCrLf(std::string("[ScriptVersion]\nVersion=") + (cgf ? "1.0" : "0.1") + "\n" +
                                (cgf ? c.cgf : c.block)));
        plat::Machine::current()->setSetting("message_box_answer", c.answer);
        if (c.fastClock) plat::Machine::current()->setSetting("fast_clock", "1");
        // The rows are about the prices and the pauses: a slow build (the sanitizers) must reach
        // neither backstop before the bound the row is about, yet pauses must not count as
        // waiting.
        ::setenv("UNINSTALLER_EVENT_CPU_MS", "600000", 1);
        if (c.fastClock)
            ::unsetenv("UNINSTALLER_EVENT_WAIT_MS");
        else
            ::setenv("UNINSTALLER_EVENT_WAIT_MS", "600000", 1);

        // The script itself goes with a removal; the runs without a window had the demo's.
        std::vector<std::string> skip{kDebugLog, kScript};
        if (c.outcome == Outcome::kAsAnswersRun) skip.push_back(demo::kAnswers);
        demo::LogContent expectedLog = demo::logContent(demo::kUlf);
        std::vector<std::string> changes = run(root, "", skip);
        const demo::LogContent log = demo::logContent(demo::kUlf);
        if (!c.logAdded.empty()) changes = withoutLogFile(changes);

        const std::vector<std::string> debugLog = lines(kDebugLog);
        EXPECT_EQ(std::count(debugLog.begin(), debugLog.end(), kFinished), 1);
        for (const auto& line : c.logHas)
            EXPECT_NE(std::find(debugLog.begin(), debugLog.end(), line), debugLog.end()) << line;
        EXPECT_EQ(journal("message_box"), c.boxes);
        EXPECT_EQ(journal("program"), c.programs);

        switch (c.outcome) {
            case Outcome::kUntouched:
                EXPECT_EQ(changes, c.changes);
                break;
            case Outcome::kAsSilentRun: {
                const Reference& silent = reference("/S:", nullptr, skip);
                std::vector<std::string> expected = silent.changes;
                if (!c.logAdded.empty()) {
                    expected = withoutLogFile(expected);
                    expected.insert(expected.end(), c.changes.begin(), c.changes.end());
                    expectedLog = silent.log;
                }
                EXPECT_EQ(missingFrom(changes, expected), std::vector<std::string>{});
                EXPECT_EQ(missingFrom(expected, changes), std::vector<std::string>{});
                EXPECT_EQ(changes.size(), expected.size());
                break;
            }
            case Outcome::kAsAnswersRun: {
                fs::path answers;
                ASSERT_TRUE(plat::toHost(demo::kAnswers, answers));
                EXPECT_EQ(demo::readHostFile(answers), c.answers);
                EXPECT_EQ(changes, reference(std::string("/I:") + kGivenAnswers, c.answers, skip).changes);
                break;
            }
        }
        if (!c.logAdded.empty()) {
            for (const auto& [section, entries] : c.logAdded)
                for (const auto& [name, value] : entries) expectedLog[section][name] = value;
            EXPECT_EQ(log, expectedLog);
        }
        plat::Machine::use({});
    }
    ::unsetenv("UNINSTALLER_EVENT_CPU_MS");
    ::unsetenv("UNINSTALLER_EVENT_WAIT_MS");
}

INSTANTIATE_TEST_SUITE_P(Script, PageLoadScripts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Cgf" : "Block");
                         });

}  // namespace
