// Parsing and running a generated block-language section of 10,000 and of 20,000 lines:
// the section is queued (parsed, its conditions evaluated) and its command lines run, each
// offered to an extension that takes it. The work should grow linearly with the section:
// the ratio of the two times per run should stay within 2.2.
//
//   script_block_bench [rounds]
//
// Prints the best time of each size, the time per line and the ratio. Both sections are in one
// script and take turns at going first.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "script/CGFFile.h"
#include "script/ScriptBlock.h"
#include "script/ScriptControl.h"

namespace {

class TakingExtension : public ScriptExtension {
public:
    int RunScript(const CStdString&, std::vector<CStdString>&) override {
        ++taken;
        return 1;
    }
    bool resolveString(const CStdString& input, CStdString& output) override {
        output = input;
        return true;
    }
    ScriptBlock* createBlock(const CGFFileSection* section) override {
        return new ScriptBlock(section, -1, &restart, &variables, nullptr);
    }
    long taken = 0;
    bool restart = false;
    VariableMap variables;
};

// A wizard-like section: plain commands and if / else-if / else chains, some nested, about
// `lines` lines long.
std::string generateSection(const std::string& name, int lines) {
    std::string text = "[" + name + "]\r\n";
    int written = 0;
    for (int i = 0; written < lines; ++i) {
        const std::string n = std::to_string(i);
        text += "ShowWindow(Page" + n + ",true)\r\n";
        text += "if CheckVariable(Mode,eq,mode" + n + ")\r\n{\r\nEnableWindow(A" + n + ",true)\r\n";
        text += "if CheckVariable(Other,ne,x)\r\n{\r\nSetValue(Edit" + n + ",v)\r\n}\r\n";
        text += "} else if FindSubstring(abc" + n + ",c" + n + ")\r\n{\r\nEnableWindow(B" + n + ",false)\r\n";
        text += "} else\r\n{\r\nEnableWindow(C" + n + ",true)\r\n}\r\n";
        written += 16;
    }
    return text;
}

struct Size {
    const char* section;
    int lines;
    double best = 1e30;
    long commands = 0;
};

// Both sizes in one script, each section queued and run once a round; the sizes take turns
// at going first.
void measure(Size (&sizes)[2], int rounds) {
    plat::TestMachine machine;
    plat::setModuleFileName("C:\\Program Files\\Bench\\Bin\\uninstaller.exe");
    machine.writeFile("C:\\Program Files\\Bench\\Config\\bench.cgf",
                      "[ScriptVersion]\r\nVersion=0.1\r\n" + generateSection(sizes[0].section, sizes[0].lines) +
                          generateSection(sizes[1].section, sizes[1].lines));
    TakingExtension extension;
    extension.variables["Other"] = "y";
    VariableMap variables;
    if (!ScriptControl::Initialize(nullptr, &extension, "bench.cgf", nullptr, variables)) {
        std::fprintf(stderr, "cannot load the generated script\n");
        std::exit(1);
    }
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            Size& size = sizes[(round + turn) % 2];
            extension.taken = 0;
            const auto start = std::chrono::steady_clock::now();
            ScriptControl::parseSection(size.section);
            ScriptControl::RunScript(nullptr);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            size.best = std::min(size.best, took.count());
            size.commands = extension.taken;
        }
    }
    ScriptControl::ResetForTests();
    plat::setModuleFileName("");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    Size sizes[2] = {{"Small", 10000}, {"Large", 20000}};
    measure(sizes, rounds);
    const Size& small = sizes[0];
    const Size& large = sizes[1];
    std::printf("10,000 lines: %.3f ms (%.1f ns per line, %ld commands run)\n", small.best * 1e3,
                small.best * 1e9 / 10000, small.commands);
    std::printf("20,000 lines: %.3f ms (%.1f ns per line, %ld commands run)\n", large.best * 1e3,
                large.best * 1e9 / 20000, large.commands);
    const double ratio = large.best / small.best;
    std::printf("ratio 20,000 / 10,000: %.2f (target: within 2.2) %s\n", ratio, ratio <= 2.2 ? "ok" : "OVER");
    return 0;
}
