// A second process for the mutex, channel and system-figure tests. Uses the machine of
// UNINSTALLER_MACHINE.
//   hold-mutex NAME            takes the Mutex, prints "held", closes it when stdin closes
//   write-records COUNT        sends COUNT records over the channel as its client, then one
//                              of an unknown type and one with an over-long text
//   figures                    prints memory and processor figures around setting changes

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/IpcHandler.h"
#include "foundation/Mutex.h"
#include "foundation/SystemUtils.h"
#include "platform/Machine.h"

namespace {

class Writer : public IpcHandler {
public:
    ~Writer() override { close(); }
    bool Send(int type, const CStdString& text, int value) override {
        return postRecord(type, text, value, 10000);
    }
    bool OnMessage() override { return false; }
};

void say(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    plat::Machine* machine = plat::Machine::current();
    if (argc < 2 || !machine) return 2;
    const std::string verb = argv[1];
    if (verb == "hold-mutex" && argc > 2) {
        Mutex m(argv[2]);
        if (!m.wait(0xFFFFFFFFu)) return 1;
        say("held");
        char buffer[16];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        m.close();
        return 0;
    }
    if (verb == "write-records" && argc > 2) {
        Writer writer;
        if (!writer.open(IpcHandler::CLIENT)) return 1;
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i) {
            if (!writer.Send(i % 6, "record " + std::to_string(i), i)) return 1;
        }
        if (!writer.Send(42, "unknown", 42)) return 1;
        if (!writer.Send(IPC_STATUS_TEXT, std::string(600, 'x'), count)) return 1;
        return 0;
    }
    if (verb == "figures") {
        say("memory " + std::to_string(getPhysicalMemoryMB()));
        machine->setSetting("memory_mb", "4096");
        say("memory " + std::to_string(getPhysicalMemoryMB()));
        machine->setSetting("wmi_fails", "1");
        say("cpu " + std::to_string(getCpuSpeedMHz()));
        machine->setSetting("wmi_fails", "0");
        machine->setSetting("processor_mhz", "0");  // WMI answers 0: the registry is asked
        say("cpu " + std::to_string(getCpuSpeedMHz()));
        machine->setSetting("processor_mhz", "3000");
        say("cpu " + std::to_string(getCpuSpeedMHz()));
        return 0;
    }
    return 2;
}
