// The silent removal by engine.dll of a product with many services, and of one with many
// printer ports, at 100, 400 and 1,600 of them: a component each, with its program and a
// running service that its records name (HostedServices: one Windows' shared host runs from a
// library of the component's in the system folder), or a port the product's records list (a
// port of a printer an earlier run removed). With SharedFolder, every component's program lies
// in one folder that is the base folder of them all, as a product with many services would lay
// them out. Another product's records share the log, so every service and port is judged
// against them. Timed by the processor's time of the removal (DoUninstallA);
// "wall_ms" adds what the store's writes wait for the disk.
//
// Target: linear, 4x the services (or ports) within 4.5x the time ("us_per_item" stays about
// the same from 100 to 1,600).
//
//   peers_services_bench [--benchmark_filter=Services|HostedServices|SharedFolder|Ports]
//                        [--benchmark_repetitions=N]
//   (default 3)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "peers/engine/EngineExports.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/TestMachine.h"
#include "platform/bench/RepeatedBenchmarks.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

const char* const kProduct = "C:\\Program Files\\Big Product";
const char* const kEngine = "C:\\Program Files\\Big Product\\Uninstall\\engine.dll";
const char* const kTcp = "Standard TCP/IP Port";

std::string serviceName(int i) { return "BigService" + std::to_string(i); }
std::string componentName(int i) { return "Part" + std::to_string(i); }
const char* const kSharedFolder = "C:\\Program Files\\Big Product\\Svc";
std::string programPath(int i) { return std::string(kProduct) + "\\" + componentName(i) + "\\service.exe"; }
std::string sharedProgramPath(int i) { return std::string(kSharedFolder) + "\\service" + std::to_string(i) + ".exe"; }
std::string portName(int i) { return "BIG_IP_10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250); }
// The library of a service Windows' shared host runs, in Windows' system folder.
std::string libraryPath(int i) { return "C:\\WINDOWS\\system32\\big" + std::to_string(i) + ".dll"; }

// What each component of the product has besides its program.
enum class Kind { kService, kHostedService, kSharedFolderService, kPort };

// Another product's records: its folder, files, a service and a port of its own.
std::string othersRecords() {
    std::string text = "[Viewer_Files,OTHER]\r\n";
    for (int f = 0; f < 20; ++f) text += "C:\\Program Files\\Other Viewer\\file" + std::to_string(f) + ".dll=1\r\n";
    text += "C:\\Program Files\\Other Viewer=2\r\n\r\n[Viewer_Service,OTHER]\r\nOtherService=1\r\n\r\n";
    return text + "[PortsToRemove_Special,OTHER]\r\nOTHER_IP=1\r\n\r\n";
}

// The product of `count` components, each with its program and, as asked, a running service
// that runs it, a running service Windows' shared host runs from a library of the component in
// the system folder, or a port its records list.
void installProduct(plat::TestMachine& machine, int count, Kind kind) {
    if (!fs::exists(machine.host(kEngine))) {
        fs::create_directories(machine.host(kEngine).parent_path());
        fs::copy_file(ENGINE_DLL, machine.host(kEngine));
    }
    machine.writeFile(std::string(kProduct) + "\\Config\\product.ini", "[GENERAL]\r\nProductKey=BIG\r\n");
    std::string log = "[Install]\r\nViewer,OTHER=1\r\n";
    std::string answers = "[Uninstall]\r\n";
    for (int c = 0; c < count; ++c) {
        log += componentName(c) + ",BIG=1\r\n";
        answers += componentName(c) + "=2\r\n";
    }
    log += "\r\n" + othersRecords();
    for (int c = 0; c < count; ++c) {
        const bool shared = kind == Kind::kSharedFolderService;
        const std::string program = shared ? sharedProgramPath(c) : programPath(c);
        const std::string folder = std::string(kProduct) + "\\" + componentName(c);
        log += "[" + componentName(c) + "_Files,BIG]\r\n" + program + "=1\r\n" + (shared ? "" : folder + "=2\r\n");
        if (shared) log += "\r\n[" + componentName(c) + "_Special,BIG]\r\nBaseDir=" + kSharedFolder + "\r\n";
        machine.writeFile(program, "MZ service");
        if (kind == Kind::kPort) {
            log += "\r\n";
            plat::addPort(portName(c), kTcp);
            continue;
        }
        plat::ServiceConfig service;
        service.name = serviceName(c);
        service.binaryPath = "\"" + program + "\" /service";
        if (kind == Kind::kHostedService) {
            log += libraryPath(c) + "=1\r\n";
            machine.writeFile(libraryPath(c), "MZ library");
            service.binaryPath = "%SystemRoot%\\system32\\svchost.exe -k big";
            service.serviceType = plat::kServiceWin32ShareProcess;
            plat::regPutString(plat::RegRoot::LocalMachine,
                               "SYSTEM\\CurrentControlSet\\Services\\" + serviceName(c) + "\\Parameters", "ServiceDll",
                               libraryPath(c), plat::kRegExpandSz);
        }
        log += "\r\n[" + componentName(c) + "_Service,BIG]\r\n" + serviceName(c) + "=1\r\n\r\n";
        plat::addService(service, plat::kServiceRunning);
    }
    if (kind == Kind::kPort) {
        log += "[PortsToRemove_Special,BIG]\r\n";
        for (int p = 0; p < count; ++p) log += portName(p) + "=1\r\n";
        log += "\r\n";
    }
    machine.writeFile("C:\\WINDOWS\\system32\\QenFiles.ulf", log);
    machine.writeFile("C:\\WINDOWS\\Temp\\uninstall.isf", answers + "\r\n[Version]\r\nScriptVersion=10.5.0\r\n");
}

bool removed(int count, Kind kind) {
    plat::ServiceRecord record;
    const auto ports = plat::listPorts();
    for (const auto& port : ports)
        if (port.name.rfind("BIG_", 0) == 0) return false;
    return !(kind != Kind::kPort && count > 0 && plat::findService(serviceName(count - 1), record)) &&
           plat::findService("Spooler", record) &&
           !(kind == Kind::kSharedFolderService && plat::getFileAttributes(kSharedFolder) != plat::kInvalidAttributes);
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void removal(benchmark::State& state, Kind kind) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        plat::TestMachine machine("xp");
        ::setenv("UNINSTALLER_MACHINE", machine.root().c_str(), 1);
        installProduct(machine, count, kind);
        void* library = plat::loadLibrary(kEngine);
        auto doUninstall = reinterpret_cast<DoUninstallAProc>(plat::getProcAddress(library, "DoUninstallA"));
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const int ok = doUninstall && doUninstall("C:\\WINDOWS\\Temp\\uninstall.isf", "", "C:\\engine.log");
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::getrusage(RUSAGE_SELF, &after);
        plat::freeLibrary(library);
        const bool gone = ok && removed(count, kind);
        ::unsetenv("UNINSTALLER_MACHINE");
        if (!gone) {
            state.SkipWithError("the engine did not remove the product's services or ports");
            break;
        }
        // The processor's time is the engine's own work; the wall clock adds the store's writes
        // to the disk and whatever else the machine runs.
        const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                           seconds(before.ru_stime);
        state.SetIterationTime(cpu);
        state.counters["wall_ms"] = wall * 1e3;
        state.counters["us_per_item"] = cpu * 1e6 / count;
    }
}

void BM_RemoveServices(benchmark::State& state) { removal(state, Kind::kService); }
void BM_RemoveHostedServices(benchmark::State& state) { removal(state, Kind::kHostedService); }
void BM_RemoveSharedFolderServices(benchmark::State& state) { removal(state, Kind::kSharedFolderService); }
void BM_RemovePorts(benchmark::State& state) { removal(state, Kind::kPort); }

// 100, 400 and 1,600 of them, each size one run timed by the processor.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(400)->Arg(1600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RemoveServices)->Apply(sizes);
BENCHMARK(BM_RemoveHostedServices)->Apply(sizes);
BENCHMARK(BM_RemoveSharedFolderServices)->Apply(sizes);
BENCHMARK(BM_RemovePorts)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) { return bench::runRepeated(argc, argv, 3); }
