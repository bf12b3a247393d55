// Two measures of the list box, run by hand under a display (xvfb-run):
//
//   gui_list_bench [rounds]
//
// 1. Showing 10,000 rows of three fields from a list's data against inserting the same rows
//    into a bare report list control (target: within 1.5x). Best of the rounds each; the two
//    take turns at going first.
// 2. A background fill of 100,000 rows from the sample provider library: while the worker
//    computes them, a 10 ms timer keeps ticking on the GUI thread; the longest gap between
//    two ticks before the rows arrive is reported (target: under 100 ms), and then the time
//    the GUI thread takes to show them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "foundation/NlsFile.h"
#include "gui/BoxData.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiEvents.h"
#include "gui/ListBox.h"
#include "gui/ListProviders.h"
#include "gui/Toolkit.h"
#include "gui/WindowRegistry.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "BuildPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::vector<CStdString> makeRows(int count) {
    std::vector<CStdString> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.emplace_back("Model " + std::to_string(i) + "|Driver " + std::to_string(i % 7) + "|Printer" +
                          std::to_string(i));
    return rows;
}

double fromData(wxWindow* parent, const std::vector<CStdString>& rows) {
    BoxData data;
    data.AddColumn("Model", 120);
    data.AddColumn("Driver", 80);
    data.AddColumn("Printer", 80);
    data.SetItems(rows);
    const int id = WindowRegistry::Register("Bench");
    const Clock::time_point start = Clock::now();
    auto* list = new ListBox(parent, id, &data, wxPoint(0, 0), wxSize(400, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    const double took = seconds(start);
    list->Destroy();
    return took;
}

double bare(wxWindow* parent, const std::vector<CStdString>& rows) {
    // The same texts, split beforehand: only the control's own work is timed.
    std::vector<std::vector<wxString>> cells;
    cells.reserve(rows.size());
    for (const CStdString& row : rows) {
        std::vector<wxString> fields;
        for (const CStdString& field : splitItemFields(row)) fields.push_back(field.ToWxString());
        cells.push_back(std::move(fields));
    }
    const Clock::time_point start = Clock::now();
    auto* list = new wxListCtrl(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    list->InsertColumn(0, "Model", wxLIST_FORMAT_LEFT, 120);
    list->InsertColumn(1, "Driver", wxLIST_FORMAT_LEFT, 80);
    list->InsertColumn(2, "Printer", wxLIST_FORMAT_LEFT, 80);
    long row = 0;
    for (const auto& fields : cells) {
        list->InsertItem(row, fields[0], -1);
        for (std::size_t column = 1; column < fields.size(); ++column)
            list->SetItem(row, static_cast<int>(column), fields[column]);
        ++row;
    }
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const double took = seconds(start);
    list->Destroy();
    return took;
}

// Ticks every 10 ms and keeps the longest gap between two ticks.
class GapTimer : public wxTimer {
public:
    void Notify() override {
        const Clock::time_point now = Clock::now();
        if (ticks_++ > 0) longest = std::max(longest, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    double longest = 0;

private:
    Clock::time_point last_;
    int ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!Toolkit::start(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "gui_list_bench needs a display (run it under xvfb-run)\n");
        return 1;
    }
    setFixedDisplayMetrics(96);
    plat::TestMachine machine;
    plat::setModuleFileName("C:\\Program Files\\Acme\\Bin\\uninstaller.exe");
    machine.writeFile("C:\\Program Files\\Acme\\Config\\NLS\\en.nls", "[Global]\r\nListBoxSearching=Searching\r\n");
    NlsFile::LoadFile("C:\\Program Files\\Acme\\Config\\NLS\\en.nls", "en");
    const std::filesystem::path library = machine.host("C:\\Program Files\\Acme\\Bin\\listprov.dll");
    std::filesystem::create_directories(library.parent_path());
    std::filesystem::copy_file(LISTPROV_DLL, library, std::filesystem::copy_options::overwrite_existing);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(500, 400));
    frame->Show();
    const std::vector<CStdString> rows = makeRows(10000);
    double bestData = 1e9;
    double bestBare = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // The two take turns at going first.
        if (round % 2 == 0) bestData = std::min(bestData, fromData(frame, rows));
        bestBare = std::min(bestBare, bare(frame, rows));
        if (round % 2 == 1) bestData = std::min(bestData, fromData(frame, rows));
    }
    std::printf("10000 rows: list box from its data %.4f s, bare list control %.4f s, ratio %.2f (target: within 1.5x)\n",
                bestData, bestBare, bestData / bestBare);

    DllBoxData provider("listprov.dll", "ListRows", "100000|Model");
    const int id = WindowRegistry::Register("Background");
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    GapTimer timer;
    bool arrived = false;
    Clock::time_point arrivedAt;
    double displayed = 0;
    // The list's own handler shows the rows, then queues DataFinished on the frame.
    frame->Bind(kEvtDataFinished, [&](wxCommandEvent&) {
        displayed = seconds(arrivedAt);
        loop.Exit();
    });
    const Clock::time_point start = Clock::now();
    timer.Start(10);
    auto* list = new ListBox(frame, id, &provider, wxPoint(0, 0), wxSize(400, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    // Watch the list's own event: the fill is done when it arrives.
    list->Bind(kEvtDataFinished, [&](wxCommandEvent& event) {
        if (!arrived) {
            arrived = true;
            arrivedAt = Clock::now();
            timer.Stop();
        }
        event.Skip();
    });
    loop.Run();
    std::printf("100000 rows in the background: fill %.3f s, longest gap between timer ticks meanwhile %.1f ms "
                "(target: under 100 ms), then shown in %.3f s; %d rows\n",
                std::chrono::duration<double>(arrivedAt - start).count(), timer.longest * 1000, displayed,
                list->GetItemCount());
    frame->Destroy();
    Toolkit::stop();
    return 0;
}
