// What Windows or another product owns stays through the suite's silent removal, wherever it
// lies and however the records spell it: lines of the suite's uninstall file that aim at the
// other product's folder and at Windows' sub-folders no list names, a folder record of
// Windows' in the suite's own log, and the other product's records of files the suite records
// too, each in another spelling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Paths.h"
#include "platform/fixtures/Paths.h"
#include "tests/DemoMachines.h"

namespace {

namespace fs = std::filesystem;
using demo::kAnswers;
using demo::kDebugLog;
using demo::kUlf;
using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;
using ::testing::HasSubstr;

const char* const kLogPath = "C:\\WINDOWS\\system32\\QenFiles.ulf";

// Windows' files in folders no list of kept folders names.
const std::vector<std::string> kWindowsFiles = {"C:\\WINDOWS\\system32\\drivers\\etc\\hosts",
                                                "C:\\WINDOWS\\system32\\wbem\\wmic.exe",
                                                "C:\\WINDOWS\\Media\\chimes.wav", "C:\\WINDOWS\\Media\\ding.wav"};

// Files both products record: the suite by the plain path, the other product in a spelling of
// its own ("S:" is a drive letter mapped onto C:\Shared).
const std::vector<std::pair<std::string, std::string>> kShared = {
    {"C:\\Shared\\s1.dll", "C:/Shared/s1.dll"},
    {"C:\\Shared\\s2.dll", "C:\\Shared\\.\\s2.dll"},
    {"C:\\Shared\\s3.dll", "C:\\Shared\\s3.dll."},
    {"C:\\Shared\\s4.dll", "S:\\s4.dll"},
    {"C:\\WINDOWS\\system32\\qdshared.dll", "\\\\?\\C:\\WINDOWS\\system32\\qdshared.dll"},
};

void editLog(const std::vector<std::pair<std::string, std::string>>& records, const std::string& section) {
    IniFile log;
    ASSERT_TRUE(log.Read(kLogPath));
    for (const auto& [entry, value] : records) log.SetValue(section, entry, value);
    ASSERT_TRUE(log.Write(kLogPath));
}

}  // namespace

TEST_F(DemoMachines, WhatWindowsAndAnotherProductOwnStaysWhereverItLiesAndHoweverItIsSpelt) {
    // The same files, drive and records of the other product on the machine before the suite
    // and on the suite's.
    for (const auto& root : {base_, suite_}) {
        use(root);
        ASSERT_TRUE(plat::addDrive('S', host("C:\\Shared").string(), "fixed"));
        std::vector<std::pair<std::string, std::string>> others;
        for (const auto& file : kWindowsFiles) {
            fs::create_directories(host(file).parent_path());
            std::ofstream(host(file), std::ios::binary) << "Windows";
        }
        for (const auto& [file, spelling] : kShared) {
            fs::create_directories(host(file).parent_path());
            std::ofstream(host(file), std::ios::binary) << "shared";
            others.emplace_back(spelling, "1");
        }
        editLog(others, "Viewer_Files,OTHERAPP");
    }
    std::vector<std::pair<std::string, std::string>> suites = {{"C:\\WINDOWS\\system32\\wbem", "2"}};
    for (const auto& [file, spelling] : kShared) suites.emplace_back(file, "1");
    editLog(suites, "Printer Tools_Files,DEMOPRINT");
    const std::string cif = "C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif";
    std::ofstream(host(cif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "File, DELETEWITHWILDCARD, $PROGRAMFILES_DIR$\\Other Viewer\\*.*\r\n"
           "File, DELETEDIR, $PROGRAMFILES_DIR$\\Other Viewer\\\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\drivers\\etc\\*\r\n"
           "File, DELETEDIR, $SYSTEM_DIR$\\wbem\\\r\n"
           "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Media\\*.wav\r\n";

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    EXPECT_TRUE(exists("C:\\Program Files\\Other Viewer\\viewer.exe"));
    for (const auto& file : kWindowsFiles) EXPECT_TRUE(exists(file)) << file;
    for (const auto& [file, spelling] : kShared) EXPECT_TRUE(exists(file)) << spelling;
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    EXPECT_THAT(debugLog(), HasSubstr("FileAction::deleteDirectory: refusing to delete C:\\Program Files\\Other "
                                      "Viewer (another product's records name it or what it holds)\r\n"));
}
