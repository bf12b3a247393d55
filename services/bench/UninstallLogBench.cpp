// A large uninstall log: 1,000 components of 100 items each (100,000 item records) for two
// products. Both products install the same files (component k of one and component k of the
// other record the same 100 paths), so every item has two references.
//
// Target: counting the references of every item costs at most twice loading the log.
//
// RemoveComponentRecords: one component with 20,000, 40,000 or 200,000 file records (beside
// another product's component) removed as a removal does it: each record taken out and its
// references counted, then the component unlinked and the log saved. Target: linear, 200,000
// within a few seconds.
//
// CountReferencesOfManyProducts: a log of 1,000, 4,000 or 16,000 products, each with its link
// in "Install" and its files, and all of them owners of one shared component; the first count
// of a reference, which builds the index over every owner's walk. Target: linear in products.
//
//   services_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/SystemPath.h"
#include "platform/TestMachine.h"
#include "services/UninstallLog.h"

namespace {

constexpr int kGroupsPerOwner = 5;
constexpr int kComponentsPerGroup = 100;
constexpr int kItemsPerComponent = 100;
const char* const kOwners[] = {"P1", "P2"};

struct Fixture {
    plat::TestMachine machine{"xp"};
    // (component, item) of every record, in file order.
    std::vector<std::pair<std::string, std::string>> records;

    Fixture() {
        std::string text = "[Install]\r\n";
        for (const char* owner : kOwners) {
            for (int g = 0; g < kGroupsPerOwner; ++g) text += "Group" + std::to_string(g) + "," + owner + "=1\r\n";
        }
        text += "\r\n";
        for (const char* owner : kOwners) {
            for (int g = 0; g < kGroupsPerOwner; ++g) {
                text += "[Group" + std::to_string(g) + "," + owner + "]\r\n";
                for (int c = 0; c < kComponentsPerGroup; ++c) {
                    text += "Comp" + std::to_string(g * kComponentsPerGroup + c) + "," + owner + "=1\r\n";
                }
                text += "\r\n";
            }
            for (int k = 0; k < kGroupsPerOwner * kComponentsPerGroup; ++k) {
                const std::string component = "Comp" + std::to_string(k);
                text += "[" + component + "_Files," + owner + "]\r\n";
                for (int i = 0; i < kItemsPerComponent; ++i) {
                    std::string item = "C:\\Program Files\\Product\\" + component + "\\file" + std::to_string(i) + ".dll";
                    text += item + "=1\r\n";
                    records.emplace_back(component, std::move(item));
                }
                text += "\r\n[" + component + "_Special," + owner + "]\r\nBaseDir=C:\\Program Files\\Product\\" +
                        component + "\r\n\r\n";
            }
        }
        SystemPath path(SystemPath::kSystem);
        path.setFileName("QenFiles.ulf");
        machine.writeFile(path.getFullPath(), text);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadLog(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        UninstallLog log(2);
        log.SetProductKey("P1");
        log.Load(false, false);
        benchmark::DoNotOptimize(log.GetSectionCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fixture().records.size()));
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond);

// Every item counted once, on a freshly loaded log (so the first count pays for the index).
void BM_CountAllReferences(benchmark::State& state) {
    const auto& records = fixture().records;
    for (auto _ : state) {
        state.PauseTiming();
        UninstallLog log(2);
        log.SetProductKey("P1");
        log.Load(false, false);
        state.ResumeTiming();
        std::int64_t total = 0;
        for (const auto& record : records) total += log.countItemReferences(kUnstFile, record.second);
        if (total != 2 * static_cast<std::int64_t>(records.size())) state.SkipWithError("wrong reference count");
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_CountAllReferences)->Unit(benchmark::kMillisecond);

// A log of product P1's component "Big" with that many file records, and P2's "Small".
void writeBigComponentLog(const plat::TestMachine& machine, int records) {
    std::string text = "[Install]\r\nBig,P1=1\r\nSmall,P2=1\r\n\r\n[Big_Files,P1]\r\n";
    for (int i = 0; i < records; ++i)
        text +=
            "C:\\Program Files\\Big\\folder" + std::to_string(i / 100) + "\\file" + std::to_string(i) + ".dll=1\r\n";
    text += "\r\n[Small_Files,P2]\r\nC:\\Program Files\\Small\\small.dll=1\r\n\r\n";
    SystemPath path(SystemPath::kSystem);
    path.setFileName("QenFiles.ulf");
    machine.writeFile(path.getFullPath(), text);
}

void BM_RemoveComponentRecords(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    plat::TestMachine machine("xp");
    for (auto _ : state) {
        state.PauseTiming();
        writeBigComponentLog(machine, records);
        UninstallLog log(2);
        log.SetProductKey("P1");
        log.Load(false, false);
        SortedList<CStdString> items(0);
        log.getItems(kUnstFile, "Big", items);
        state.ResumeTiming();
        std::int64_t referenced = 0;
        for (const auto& item : items) {
            log.removeItem(kUnstFile, "Big", item);
            referenced += log.countItemReferences(kUnstFile, item);
        }
        log.RemoveComponent("Big", false);
        if (!log.Save() || referenced != 0 || static_cast<int>(items.size()) != records)
            state.SkipWithError("the removal went wrong");
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_RemoveComponentRecords)->Arg(20000)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A log of `products` products P0, P1, ... with their components, all owners of "Shared".
void writeManyProductsLog(const plat::TestMachine& machine, int products) {
    std::string install = "[Install]\r\nShared=1\r\n", sections, owners;
    for (int k = 0; k < products; ++k) {
        const std::string owner = "P" + std::to_string(k);
        install += "Viewer," + owner + "=1\r\n";
        owners += (k ? "," : "") + owner;
        sections += "[Viewer_Files," + owner + "]\r\nC:\\Program Files\\Product " + std::to_string(k) +
                    "\\viewer.exe=1\r\n\r\n";
    }
    sections += "[Shared_Special]\r\nShared=1\r\nInstalledBy=" + owners +
                "\r\n\r\n[Shared_Files]\r\nC:\\Program Files\\Common Files\\shared.dll=1\r\n\r\n";
    SystemPath path(SystemPath::kSystem);
    path.setFileName("QenFiles.ulf");
    machine.writeFile(path.getFullPath(), install + "\r\n" + sections);
}

void BM_CountReferencesOfManyProducts(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    plat::TestMachine machine("xp");
    writeManyProductsLog(machine, products);
    for (auto _ : state) {
        state.PauseTiming();
        UninstallLog log(2);
        log.SetProductKey("P0");
        log.Load(false, false);
        state.ResumeTiming();
        if (log.countItemReferences(kUnstFile, "C:\\Program Files\\Common Files\\shared.dll") != products)
            state.SkipWithError("wrong reference count");
    }
    state.SetItemsProcessed(state.iterations() * products);
}
BENCHMARK(BM_CountReferencesOfManyProducts)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
