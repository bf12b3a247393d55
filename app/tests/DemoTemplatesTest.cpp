/*
 * Builds the window templates from the demo's own configuration and checks that the names its
 * scripts use exist there. The fixture copies the demo's Config folder and the list provider
 * library onto the test machine; the test then loads a language, builds the templates and collects
 * their item names. The two demo scripts are read straight from the source folder and searched for
 * window and control names, which are compared with that collection. The language must be loaded
 * before the build, since control texts come from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/tests/AppTestSupport.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiNames.h"
#include "gui/TemplateItem.h"
#include "gui/tests/TestFiles.h"
#include "BuildPaths.h"

namespace {

using apptest::AppTest;
using Lines = std::vector<std::string>;

// Reads from the real source folder on the host, not from the test machine's drive.
std::string sourceFile(const std::string& relative) {
    return guitest::readHostFile(std::filesystem::path(UNINSTALLER_SOURCE_DIR) / relative);
}

// The names of windows and controls the demo script addresses: the window and control of
// every event section, the window of every window section, and the window arguments of
// the commands and conditions that take them.
std::set<std::string> namesInScript(const std::string& script, std::set<std::string>& pages) {
    // Maps a command to the zero-based positions of its arguments that name windows or controls.
    // StartUninstall skips position 4, which must not be looked up as a name.
    static const std::map<std::string, std::vector<std::size_t>> kWindowArguments = {
        {"ChangeWindow", {0, 1}},     {"ShowWindow", {0}},        {"EnableWindow", {0}},
        {"SetValue", {0}},            {"PopulateUninstallTree", {0}}, {"WriteTreeToScript", {0}},
        {"TreeNotChecked", {0}},      {"CheckEntireTree", {0}},      {"StartUninstall", {0, 1, 2, 3, 5}},
    };
    std::set<std::string> names;
    std::istringstream lines(script);
    // A section has two or three dotted parts: [Main.Next.Click] gives Main and Next, [Main.Open]
    // gives only Main, and [Version] does not match. The trailing \s* takes up the carriage return
    // that getline leaves on lines ending in CR LF.
    const std::regex section(R"(^\[(\w+)(?:\.(\w+))?\.(\w+)\]\s*$)");
    const std::regex call(R"((\w+)\(([^)]*)\))");
    const auto plain = [](std::string argument) {
        // The newer language quotes its arguments and separates them with blanks.
        argument.erase(std::remove_if(argument.begin(), argument.end(), [](char c) { return c == '"' || c == ' '; }),
                       argument.end());
        return argument;
    };
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, section) && match[1] != "ScriptVersion") {
            names.insert(match[1]);
            if (match[2].matched) names.insert(match[2]);
            continue;
        }
        for (std::sregex_iterator it(line.begin(), line.end(), call), end; it != end; ++it) {
            const auto found = kWindowArguments.find((*it)[1]);
            if (found == kWindowArguments.end()) continue;
            std::vector<std::string> arguments;
            std::stringstream split((*it)[2].str());
            for (std::string argument; std::getline(split, argument, ',');) arguments.push_back(plain(argument));
            for (std::size_t index : found->second) {
                // Arguments a call leaves out or leaves empty name nothing, so ChangeWindow(Main)
                // is checked for position 0 only.
                if (index >= arguments.size() || arguments[index].empty()) continue;
                // A splitter's pane is named "<splitter>.<pane>".
                names.insert(arguments[index].substr(0, arguments[index].find('.')));
            }
            // Pages are kept apart from the other names because the test puts stricter demands on
            // them.
            if (found->first == "ChangeWindow" && !arguments.empty()) pages.insert(arguments[0]);
        }
    }
    return names;
}

struct DemoTemplatesTest : AppTest {
    DemoTemplatesTest() {
        // Sizes depend on the display's resolution; fixing it at 96 makes the width of 640
        // expected below hold on every host.
        setFixedDisplayMetrics(96);
        const std::filesystem::path demo = std::filesystem::path(UNINSTALLER_SOURCE_DIR) / "demo" / "Config";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
            if (!entry.is_regular_file()) continue;
            std::string relative = std::filesystem::relative(entry.path(), demo).string();
            // The test machine's paths use backslashes, while the source file is still read under
            // its host spelling.
            std::replace(relative.begin(), relative.end(), '/', '\\');
            config(relative, sourceFile("demo/Config/" + std::filesystem::relative(entry.path(), demo).string()));
        }
        // The welcome page's list loads its provider from the program folder when it is built.
        const std::filesystem::path provider = machine_.host("C:\\Program Files\\Acme\\Bin\\listprov.dll");
        // copy_file does not create folders, so the target folder has to exist first.
        std::filesystem::create_directories(provider.parent_path());
        std::filesystem::copy_file(LISTPROV_DLL, provider, std::filesystem::copy_options::overwrite_existing);
    }
    // The metrics setting outlives the fixture, so it is put back to 0 for the tests that follow.
    ~DemoTemplatesTest() override { setFixedDisplayMetrics(0); }
};

TEST_F(DemoTemplatesTest, TheDemoDescriptionBuildsInEveryLanguageWithTheNamesItsScriptUses) {
    for (const char* language : {"en", "de", "he"}) {
        SCOPED_TRACE(language);
        NlsFile::InitializeFromFiles(std::string(apptest::kConfig) + "\\NLS", language);
        ASSERT_EQ(NlsFile::GetLanguage(), language);
        // The same application object builds once per language. A build that added to the previous
        // one instead of replacing it would list the five windows twice from the second round on.
        ASSERT_TRUE(app().buildTemplates());
        EXPECT_EQ(logLines(), Lines{});

        // The frame and the four pages are items of the root; each has its own template.
        WindowTemplate* root = app().FindTemplate("root");
        ASSERT_NE(root, nullptr);
        Lines pages;
        for (const TemplateItem& item : *root) {
            EXPECT_EQ(item.kind, kKindWindow) << item.name;
            pages.push_back(item.name);
            EXPECT_NE(app().FindTemplate(item.name), nullptr) << item.name;
        }
        EXPECT_EQ(pages, (Lines{"Main", "Welcome", "Select", "Progress", "Done"}));
        // The names are stored as "root" and "Main", so this lookup also shows that case is
        // ignored.
        const TemplateItem* main = app().FindTemplateItem("ROOT", "MAIN");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->width, 640);
        EXPECT_EQ(main->controlData->GetText(), NlsFile::GetString("Uninstall.WizardTitle"));
        // Guards the comparison above, which would also succeed if the title and the language
        // string were both empty.
        EXPECT_FALSE(main->controlData->GetText().empty());

        // A multiset keeps duplicates, so the page check below can tell one item of a name from
        // several, across all templates.
        std::multiset<std::string> items;
        for (const auto& [name, windowTemplate] : app().templates())
            for (const TemplateItem& item : *windowTemplate) items.insert(item.name);
        // Both scripts are checked against the same templates, those built from demo/Config.
        for (const char* script : {"demo/Config/uninstall.cgf", "demo/ConfigCgf/uninstall.cgf"}) {
            std::set<std::string> shown;
            const std::set<std::string> names = namesInScript(sourceFile(script), shown);
            // If the patterns stopped matching the scripts, the loops below would have nothing to
            // check and pass; this lower limit catches that.
            EXPECT_GT(names.size(), 10u) << script;
            for (const std::string& name : names)
                EXPECT_GE(items.count(name), 1u) << name << " is named by " << script << " but is no control";
            // A page the script shows is a window of the root, and no control shares its name
            // (the registry would find the control first).
            for (const std::string& page : shown) {
                const TemplateItem* item = app().FindTemplateItem("ROOT", page);
                EXPECT_TRUE(item && item->kind == kKindWindow) << page << " shown by " << script;
                EXPECT_EQ(items.count(page), 1u) << page << " shown by " << script << " is not the only window so named";
            }
        }
        const char* progress[] = {"ProgressBar", "StatusText"};
        for (const char* name : progress) EXPECT_NE(app().FindTemplateItem("Progress", name), nullptr) << name;
    }
}

}  // namespace
