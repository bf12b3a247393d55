/*
 * Checks the SZDD and MSZIP cabinet decoders on bytes in memory, then through the setup library's
 * functions found by name, and last through the LZ functions that work on open handles. The
 * helpers here produce the same data on each run, the packers of the test archives wrap it, and
 * the expanded result is compared byte for byte with what went in. The last two tests work on
 * files of a machine of their own. Where a call reports through the last error, that is read
 * before any other call can replace it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Decompress.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/SystemLibrary.h"
#include "platform/TestArchives.h"
#include "platform/TestMachine.h"

using plat::TestMachine;

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Such bytes hold
// next to no repeats, which leaves the packers little to shorten.
std::string randomBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random());
    return out;
}

// Each line ends in the length so far modulo 97, so the first lines carry 0, 23 and 47: long
// matches with small differences between them.
std::string repeated(std::size_t size) {
    std::string out;
    while (out.size() < size) out += "printer driver line " + std::to_string(out.size() % 97) + "\r\n";
    // The loop stops at a whole line, usually past the size; the cut makes the length exact.
    out.resize(size);
    return out;
}

}  // namespace

TEST(Decompress, SzddAndMszipCabinetsExpandToWhatWasPacked) {
    // Sizes sit at the format's edges. An MSZIP frame holds 32768 bytes, so 32769 leaves one byte
    // for a second frame and 100000 takes four. SZDD starts with a window full of blanks, so
    // leading blanks can refer back to text that was never written.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"blanks like the initial window", std::string(40, ' ') + "tail"},
        {"repetitive, several cabinet frames", repeated(100000)},
        {"random, frame boundary", randomBytes(32768 + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::CompressedInfo info;
        std::string out;

        // The letter is the one the underscore of a packed file's name replaced; the SZDD header
        // carries it, and the probe must give it back.
        const std::string szdd = plat::makeSzdd(c.data, 'l');
        ASSERT_TRUE(plat::probeCompressed(szdd, info));
        EXPECT_EQ(info.type, plat::kCompressionLz);
        EXPECT_EQ(info.expandedSize, c.data.size());
        EXPECT_EQ(info.missingChar, 'l');
        ASSERT_TRUE(plat::expandCompressed(szdd, out));
        EXPECT_EQ(out, c.data);

        const std::string cab = plat::makeMszipCabinet("driver.dll", c.data);
        ASSERT_TRUE(plat::probeCompressed(cab, info));
        EXPECT_EQ(info.type, plat::kCompressionMszip);
        EXPECT_EQ(info.firstName, "driver.dll");
        EXPECT_EQ(info.expandedSize, c.data.size());
        ASSERT_TRUE(plat::expandCompressed(cab, out));
        EXPECT_EQ(out, c.data);
    }
    // Without back-references each byte would cost itself and a flag bit, 112500 bytes in all.
    EXPECT_LT(plat::makeSzdd(repeated(100000), 0).size(), 40000u);  // back-references are used
}

TEST(Decompress, OtherCabinetsPlainFilesAndDamagedData) {
    plat::CompressedInfo info;
    std::string out;
    // A folder stored without compression is "another cabinet".
    std::string stored = plat::makeMszipCabinet("a.txt", "abc");
    // The cabinet header takes 36 bytes and the folder's compression type lies 6 bytes into the
    // entry after it. Zero there means stored. The data itself is still MSZIP, so only the probe
    // is asked.
    stored[36 + 6] = 0;
    ASSERT_TRUE(plat::probeCompressed(stored, info));
    EXPECT_EQ(info.type, plat::kCompressionCabinet);

    // Data without a known signature is no error: it counts as uncompressed, with its own length
    // as the expanded size.
    ASSERT_TRUE(plat::probeCompressed("plain text", info));
    EXPECT_EQ(info.type, plat::kCompressionNone);
    EXPECT_EQ(info.expandedSize, 10u);
    ASSERT_TRUE(plat::expandCompressed("plain text", out));
    EXPECT_EQ(out, "plain text");

    const std::string data = repeated(50000);
    for (std::string damaged : {plat::makeSzdd(data, 0), plat::makeMszipCabinet("a", data)}) {
        // The start of each archive survives and its data breaks off, so the expansion has to fail
        // instead of giving a short result.
        damaged.resize(damaged.size() / 2);
        EXPECT_FALSE(plat::expandCompressed(damaged, out));
    }
    // The signature is right but 15 bytes cannot hold a cabinet header, so this must not pass as a
    // plain file. The explicit length keeps the zero bytes in the string.
    EXPECT_FALSE(plat::probeCompressed(std::string("MSCF\0\0\0\0garbage", 15), info));
}

TEST(Decompress, SetupLibraryOnMachineFiles) {
    TestMachine tm("xp");
    const std::string data = repeated(70000);
    tm.writeFile("C:\\src\\setup.ex_", plat::makeSzdd(data, 'e'));
    tm.writeFile("C:\\src\\drv.dl_", plat::makeMszipCabinet("drv.dll", data));

    void* setup = plat::loadSystemLibrary("C:\\WINDOWS\\system32\\SETUPAPI.DLL");
    ASSERT_NE(setup, nullptr);
    auto infoEx = reinterpret_cast<plat::SetupGetFileCompressionInfoExProc>(
        plat::getSystemProcAddress(setup, "SetupGetFileCompressionInfoExA"));
    auto decompress = reinterpret_cast<plat::SetupDecompressOrCopyFileProc>(
        plat::getSystemProcAddress(setup, "SetupDecompressOrCopyFileA"));
    ASSERT_TRUE(infoEx && decompress);

    // The type starts at a value the check below does not accept, so the call must have written
    // it.
    std::uint32_t sourceSize = 0, targetSize = 0, type = 9;
    ASSERT_TRUE(infoEx("C:\\src\\drv.dl_", sourceSize, targetSize, type));
    EXPECT_EQ(type, plat::kCompressionMszip);
    EXPECT_EQ(targetSize, data.size());
    EXPECT_FALSE(infoEx("C:\\src\\none.dl_", sourceSize, targetSize, type));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);

    // This function returns the error number itself, 0 for success. It does not make the missing
    // target folder; writing the old file below does.
    EXPECT_EQ(decompress("C:\\src\\drv.dl_", "C:\\out\\drv.dll", &type), plat::kErrorPathNotFound);
    tm.writeFile("C:\\out\\drv.dll", "old");
    EXPECT_EQ(decompress("C:\\src\\drv.dl_", "C:\\out\\drv.dll", &type), 0u);
    EXPECT_EQ(tm.readFile("C:\\out\\drv.dll"), data);
    // A target in use or read-only stays whole.
    tm.writeFile("C:\\out\\drv.dll", "old");
    plat::setFileLock("C:\\out\\drv.dll", 32);
    EXPECT_EQ(decompress("C:\\src\\setup.ex_", "C:\\out\\drv.dll", nullptr), plat::kErrorSharingViolation);
    // The lock has to go first, or the next refusal could come from it and not from the read-only
    // attribute.
    plat::clearFileLock("C:\\out\\drv.dll");
    plat::setFileAttributes("C:\\out\\drv.dll", plat::kAttrReadOnly);
    EXPECT_EQ(decompress("C:\\src\\setup.ex_", "C:\\out\\drv.dll", nullptr), plat::kErrorAccessDenied);
    // One read covers both refusals: neither may have emptied the target before failing.
    EXPECT_EQ(tm.readFile("C:\\out\\drv.dll"), "old");

    // Older systems lack the extended call; the plain one is still there.
    tm.machine().setSetting("missing_exports", "SetupGetFileCompressionInfoExA");
    // The setting acts on a library already loaded, so exports are looked up at each request.
    EXPECT_EQ(plat::getSystemProcAddress(setup, "SetupGetFileCompressionInfoExA"), nullptr);
    EXPECT_EQ(plat::lastError(), plat::kErrorProcNotFound);
    EXPECT_NE(plat::getSystemProcAddress(setup, "SetupGetFileCompressionInfoA"), nullptr);
    EXPECT_EQ(plat::loadSystemLibrary("other.dll"), nullptr);
    EXPECT_EQ(plat::lastError(), plat::kErrorModNotFound);
}

TEST(Decompress, LzFunctions) {
    TestMachine tm("xp");
    const std::string data = repeated(5000);
    tm.writeFile("C:\\src\\setup.ex_", plat::makeSzdd(data, 'E'));
    tm.writeFile("C:\\src\\plain.tx_", "plain");

    std::string name;
    // Success is 1 and errors are negative. The header's letter replaces the underscore with its
    // case kept, hence "exE"; a plain file keeps its name.
    EXPECT_EQ(plat::getExpandedName("C:\\src\\setup.ex_", name), 1);
    EXPECT_EQ(name, "C:\\src\\setup.exE");
    EXPECT_EQ(plat::getExpandedName("C:\\src\\plain.tx_", name), 1);
    EXPECT_EQ(name, "C:\\src\\plain.tx_");
    EXPECT_LT(plat::getExpandedName("C:\\src\\none.ex_", name), 0);

    const int in = plat::lzOpenFile("C:\\src\\setup.ex_", plat::kLzOpenRead);
    const int out = plat::lzOpenFile("C:\\work\\setup.exe", plat::kLzOpenCreate);
    EXPECT_LT(out, 0);  // no such folder
    tm.writeFile("C:\\work\\keep", "");
    const int created = plat::lzOpenFile("C:\\work\\setup.exe", plat::kLzOpenCreate);
    ASSERT_GE(in, 0);
    ASSERT_GE(created, 0);
    // The source comes first. The new, empty target is refused in that place, and the refusal must
    // leave both handles fit for the right call below.
    EXPECT_EQ(plat::lzCopy(created, in), plat::kLzBadInHandle);
    // The result counts expanded bytes, 5000 here, not the packed ones read.
    EXPECT_EQ(plat::lzCopy(in, created), static_cast<std::int64_t>(data.size()));
    // Read while both handles are open, so the copy may not wait for the close to write its data.
    EXPECT_EQ(tm.readFile("C:\\work\\setup.exe"), data);
    plat::lzClose(in);
    plat::lzClose(created);
    EXPECT_EQ(plat::lzCopy(in, created), plat::kLzBadInHandle);
}
