// Building the window templates of a generated description of 1,000 windows with 20
// controls each, against expat alone parsing the same file (no handlers). The build should
// stay within 3x of the bare parse.
//
//   gui_template_bench [rounds]
//
// With a display (run it under xvfb-run) the toolkit is started and the screen's metrics and
// system colours are read as in the program; without one, fixed metrics stand in. Prints the
// best time of each, their ratio and the median ratio of rounds that ran both; the two take
// turns at going first.

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>

#include "foundation/NlsFile.h"
#include "foundation/XmlDocument.h"
#include "gui/ControlData.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiElement.h"
#include "gui/Toolkit.h"
#include "platform/Files.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

namespace {

const char* const kConfig = "C:\\Program Files\\Acme\\Config";

// One window's controls, the kinds a wizard page has, each with the settings it would carry.
std::string control(int window, int index) {
    const std::string id = "C" + std::to_string(window) + "_" + std::to_string(index);
    const std::string geometry = "<POSITION>" + std::to_string(10 + index) + ",20</POSITION><SIZE>120,24</SIZE>";
    switch (index % 5) {
        case 0: return "<Button ID='" + id + "'>" + geometry + "<CAPTION>%Uninstall.Next%</CAPTION></Button>";
        case 1: return "<StaticText ID='" + id + "'>" + geometry + "<CAPTION>%Uninstall.Text" + id + "%</CAPTION></StaticText>";
        case 2: return "<EditBox ID='" + id + "'>" + geometry + "<MASK>999</MASK><MAXSIZE>8</MAXSIZE></EditBox>";
        case 3: return "<CheckBox ID='" + id + "'>" + geometry + "<CAPTION>Keep</CAPTION><STYLE>NO_BORDER|SIMPLE_BORDER</STYLE></CheckBox>";
        default: return "<ListBox ID='" + id + "'>" + geometry + "<DATA><i>a|b</i><i>c|d</i></DATA><COLUMNS><c>Name,120</c></COLUMNS></ListBox>";
    }
}

std::string generate(int windows, int controls) {
    std::string text = "<GUI>\n";
    for (int w = 0; w < windows; ++w) {
        text += "<Window ID='W" + std::to_string(w) + "'><PROPERTIES><SIZE>500,314</SIZE><BGCOLOR>255,255,255</BGCOLOR>"
                "<TITLE>Page " + std::to_string(w) + "</TITLE></PROPERTIES>\n";
        for (int c = 0; c < controls; ++c) text += control(w, c) + "\n";
        text += "</Window>\n";
    }
    return text + "</GUI>\n";
}

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Expat reading the file as the program's reader does (in pieces of 1024 bytes through the
// machine's file call), with no handlers.
double expatAlone(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* file = plat::openFile(path, "rb");
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool ok = file != nullptr;
    for (bool done = false; ok && !done;) {
        void* buffer = XML_GetBuffer(parser, 1024);
        const std::size_t read = std::fread(buffer, 1, 1024, file);
        done = read == 0;
        ok = XML_ParseBuffer(parser, static_cast<int>(read), done) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    if (file) std::fclose(file);
    const double took = seconds(start);
    if (!ok) std::fprintf(stderr, "expat refused the generated description\n");
    return took;
}

// As the application builds them: the file read into a document, the templates built, the
// document released (the templates and descriptions stay, as they do for the program).
double buildTemplates(const std::string& path, std::size_t& items) {
    TemplateMap templates;
    ControlDataList made;
    const auto start = std::chrono::steady_clock::now();
    {
        XmlDocument document(path);
        GuiElement element(*document.Parse());
        element.BuildTemplates(templates, "ROOT");
        element.GetControlData(made);
    }
    const double took = seconds(start);
    for (ControlData* description : made) delete description;
    items = 0;
    for (const auto& entry : templates) items += entry.second->size();
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp());
    const bool screen = Toolkit::start(toolkitArgc, argv) && wxTheApp->CallOnInit();
    if (!screen) setFixedDisplayMetrics(96);

    plat::TestMachine machine;
    plat::setModuleFileName("C:\\Program Files\\Acme\\Bin\\uninstaller.exe");
    machine.writeFile(std::string(kConfig) + "\\NLS\\en.nls", "[Uninstall]\r\nNext=Next >\r\n");
    NlsFile::LoadFile(std::string(kConfig) + "\\NLS\\en.nls", "en");
    const std::string text = generate(1000, 20);
    const std::string path = std::string(kConfig) + "\\bench.xml";
    machine.writeFile(path, text);

    double bestExpat = 1e9;
    double bestBuild = 1e9;
    std::size_t items = 0;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        // The two take turns at going first.
        double expat = 0, build = 0;
        if (round % 2 == 0) expat = expatAlone(path);
        build = buildTemplates(path, items);
        if (round % 2 == 1) expat = expatAlone(path);
        bestExpat = std::min(bestExpat, expat);
        bestBuild = std::min(bestBuild, build);
        ratios.push_back(build / expat);
    }
    // On a busy machine single rounds swing; the median of the paired rounds is steadier.
    std::sort(ratios.begin(), ratios.end());
    std::printf("description: %zu bytes, %zu items (%s)\n", text.size(), items,
                screen ? "screen metrics" : "fixed metrics, no display");
    std::printf("expat_s=%.4f build_s=%.4f ratio=%.2f median_round_ratio=%.2f (target: within 3x)\n", bestExpat,
                bestBuild, bestBuild / bestExpat, ratios[ratios.size() / 2]);
    if (screen) Toolkit::stop();
    return 0;
}
