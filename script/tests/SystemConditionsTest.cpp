/*
 * Puts condition text to a ScriptBlock on a simulated machine and compares the truth value, and
 * often a script variable, with a table of expected answers. A test first lays out files, registry
 * keys, printers, services or programs, then evaluates its rows in order. The variables of
 * extension_ serve both ways: conditions read names written as !Name from them and write results
 * back. Some conditions change the machine, so the order of steps matters. The fixture prepares
 * the script host before each test and clears process-wide catalogues and logs after it.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/ComponentInfo.h"
#include "foundation/Mutex.h"
#include "foundation/NlsFile.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "platform/Devices.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/NetShares.h"
#include "platform/Network.h"
#include "platform/RegFile.h"
#include "platform/Paths.h"
#include "platform/RunningPrograms.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/TestArchives.h"
#include "services/DriversIni.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"
#include "script/SystemConditions.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::RecordingExtension;
using Lines = std::vector<std::string>;

// The invalid value is ruled out before the directory bit is tested. Otherwise a missing path
// could pass as a folder through a bit that the invalid value happens to contain.
bool isFolder(const std::string& path) {
    const std::uint32_t attributes = plat::getFileAttributes(path);
    return attributes != plat::kInvalidAttributes && (attributes & plat::kAttrDirectory);
}

class SystemConditionsTest : public scripttest::ScriptTest {
protected:
    // The script host gets no driver here, because conditions are evaluated directly through holds
    // and not from a script file.
    void SetUp() override {
        ScriptControl::Initialize(nullptr, &extension_, "none.cgf", nullptr, variables_);
        // Removed after Initialize, so that a test reading logLines() sees what its own conditions
        // logged and nothing from the setup. A log that does not exist is no error for remove.
        std::filesystem::remove(machine_.host(scripttest::kLog));
    }
    void TearDown() override {
        // PrintersAndDrivers fills this catalogue, which belongs to the process and not to the
        // fixture. Left filled, it would still name that test's models in the tests that follow.
        DriversIni::globalFile().Clear();
        // A component table loads the process-wide uninstall log; the next test starts afresh.
        getUninstallLog().Clear();
        // The log's contents and the mark that it has been loaded are reset separately, so the two
        // calls go together, here and in the test with a component table.
        ComponentInfo::resetLogLoaded();
    }

    // Evaluates one condition in a new block, so nothing kept in a block passes from one call to
    // the next. What does pass on is the restart flag and the variables, which the block reaches
    // by address. The last argument is null: conditions asked through here have no component
    // table. A condition with an effect, such as CopyFile, has it at each call.
    bool holds(const std::string& condition) {
        ScriptBlock block(nullptr, -1, &extension_.restart, &extension_.variables, nullptr);
        return block.evalCondition(condition);
    }
    // The variable's value, "<unset>" when it was never written.
    std::string variable(const char* name) {
        // Looked up with find, because operator[] would insert an empty entry, and a variable that
        // no condition wrote would then look like one written with an empty text.
        const auto it = extension_.variables.find(name);
        return it == extension_.variables.end() ? "<unset>" : std::string(it->second);
    }

    RecordingExtension extension_;
};

// The condition's result on a fresh machine of the profile, with the administrator setting.
TEST_F(SystemConditionsTest, RightsAndTheWindowsVersion) {
    // Each row needs its own Windows version and rights, so a row describes a whole machine and
    // not just a condition.
    struct Case {
        const char* profile;
        const char* administrator;
        const char* condition;
        bool result;
    } cases[] = {
        {"xp", "1", "IsAdmin()", true},
        {"xp", "0", "IsAdmin()", false},
        {"xp", "0", "IsAdmin(any,arguments)", false},
        {"98", "0", "IsAdmin()", true},  // 9x has no rights to lack
        {"xp", "1", "CheckOS(xp|2k3)", true},  // upper-cased before the comparison
        {"2003", "1", "CheckOS(xp|2k3)", true},
        {"vista", "1", "CheckOS(xp|2k3)", false},
        {"98se", "1", "CheckOS(98SE)", true},
        {"xp", "1", "CheckOS(XP |2K3)", false},  // no trimming around "|"
        {"xp", "1", "CheckOS(NT|)", false},
        {"xp", "1", "CheckOS()", false},  // one argument needed
    };
    for (const auto& c : cases) {
        // holds takes no machine: it asks whichever one is current, and creating this one makes it
        // so for the rest of the round. The setting has to be in place before the condition is
        // evaluated.
        plat::TestMachine machine(c.profile);
        machine.machine().setSetting("administrator", c.administrator);
        EXPECT_EQ(holds(c.condition), c.result) << c.profile << " " << c.condition;
    }
    // The machine of each round is destroyed at the end of that round. The fixture's own machine
    // is made current again before TearDown runs.
    plat::Machine::use(machine_.root());
}

TEST_F(SystemConditionsTest, ServicesAndTheWindowsOfRunningPrograms) {
    // The calls below fill these in. viewer and hidden tie a window to its program; handle is only
    // a place for the result and may be overwritten.
    std::uint32_t viewer = 0, hidden = 0, handle = 0;
    ASSERT_TRUE(plat::addRunningProgram("C:\\Program Files\\Viewer\\VIEWER.EXE", viewer));
    ASSERT_TRUE(plat::addProgramWindow({0, viewer, "Demo Viewer - report.txt", true, false}, handle));
    ASSERT_TRUE(plat::addRunningProgram("C:\\Tools\\monitor.exe", hidden));
    // The flag after the title is false here and true for the viewer's window. It is all that
    // keeps a running program with the right title from counting as active.
    ASSERT_TRUE(plat::addProgramWindow({0, hidden, "Status Monitor", false, false}, handle));
    // Written in lower case and without a folder, while the program was started as VIEWER.EXE with
    // its full path. The rows that match therefore also show that case and folder do not count.
    extension_.variables["Program"] = "viewer.exe";

    // The first argument may hold several program names with a blank between them, and one that
    // runs is enough: other.exe is not running, viewer.exe is. Without a title the answer is false
    // even for a running program.
    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"IsServiceRunning(Spooler)", true},
        {"IsServiceRunning(spooler)", true},
        {"IsServiceRunning(NoSuchService)", false},
        {"IsProcessActive(viewer.exe,demo viewer - REPORT.TXT)", true},  // titles ignore case
        {"IsProcessActive(!Program,Demo Viewer - report.txt)", true},     // both resolved
        {"IsProcessActive(viewer.exe,Demo Viewer)", false},               // the whole title
        {"IsProcessActive(other.exe viewer.exe,Demo Viewer - report.txt)", true},
        {"IsProcessActive(monitor.exe,Status Monitor)", false},  // its only window is hidden
        {"IsProcessActive(viewer.exe)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;

    // The same question was answered with true above. Stopping the service must turn the answer,
    // so the state has to be read at each evaluation and not remembered.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    EXPECT_FALSE(holds("IsServiceRunning(Spooler)"));
}

TEST_F(SystemConditionsTest, RegExistsWithTwoThreeAndFourArguments) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Demo Imaging\\Suite"));
    // One text value and one number are stored, because the form with four arguments has to turn
    // either kind into the text of a script variable.
    RegistryValue text;
    text.kind = RegistryValue::kText;
    text.text = "C:\\Program Files\\Demo";
    ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\Demo Imaging\\Suite", "Path", text));
    RegistryValue number;
    number.kind = RegistryValue::kNumber;
    number.number = 42;
    ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\Demo Imaging\\Suite", "Level", number));
    extension_.variables["Key"] = "Software\\Demo Imaging\\Suite";

    // Two arguments ask for a key, three for a value in it, and four also copy the value to the
    // named variable. The number 42 arrives as the decimal text "42". A condition that fails
    // leaves the variable unwritten.
    struct Case {
        const char* condition;
        bool result;
        const char* out;  // the variable Out afterwards
    } cases[] = {
        {"RegExists(HKLM,Software\\Demo Imaging)", true, "<unset>"},
        {"RegExists(hklm,!Key)", true, "<unset>"},
        {"RegExists(HKLM,Software\\Missing)", false, "<unset>"},
        {"RegExists(HKCU,Software\\Demo Imaging)", false, "<unset>"},
        {"RegExists(HKLM,!Key,Path)", true, "<unset>"},
        {"RegExists(HKLM,!Key,Missing)", false, "<unset>"},
        {"RegExists(HKLM,!Key,Missing,Out)", false, "<unset>"},
        {"RegExists(HKLM,!Key,Path,Out)", true, "C:\\Program Files\\Demo"},
        {"RegExists(HKLM,!Key,Level,Out)", true, "42"},
        {"RegExists(HKLM)", false, "<unset>"},
    };
    for (const auto& c : cases) {
        // Without this a row would see the result of the one before it: the Level row leaves "42"
        // in Out, and the last row, which writes nothing, expects it unset.
        extension_.variables.erase("Out");
        EXPECT_EQ(holds(c.condition), c.result) << c.condition;
        EXPECT_EQ(variable("Out"), c.out) << c.condition;
    }
}

TEST_F(SystemConditionsTest, IniSectionKeyExists) {
    // The file holds a section without keys, a key with a value and a key with an empty value,
    // since the condition treats these three differently.
    machine_.writeFile("C:\\Data\\setup.ini", "[Empty]\r\n[Main]\r\nKey=Value\r\nBlank=\r\n");
    extension_.variables["File"] = "C:\\Data\\setup.ini";
    extension_.variables["Name"] = "Key";
    // With two arguments the section alone decides. Once a key is asked for, it needs a value that
    // is not empty: Blank is in the file, yet the answer is false and Out stays unwritten. Section
    // and key names match in any case, as main and KEY show.
    struct Case {
        const char* condition;
        bool result;
        const char* out;
    } cases[] = {
        {"IniSectionKeyExists(!File,Empty)", true, "<unset>"},  // an empty section exists
        {"IniSectionKeyExists(!File,main)", true, "<unset>"},
        {"IniSectionKeyExists(!File,Missing)", false, "<unset>"},
        {"IniSectionKeyExists(C:\\Data\\none.ini,Main)", false, "<unset>"},
        {"IniSectionKeyExists(!File,Main,!Name)", true, "<unset>"},
        {"IniSectionKeyExists(!File,Main,,Out)", false, "<unset>"},  // an empty key
        {"IniSectionKeyExists(!File,Main,Blank,Out)", false, "<unset>"},
        {"IniSectionKeyExists(!File,Main,Missing,Out)", false, "<unset>"},
        {"IniSectionKeyExists(!File,Main,KEY,Out)", true, "Value"},
        {"IniSectionKeyExists(!File,Empty,Key,Out)", false, "<unset>"},
    };
    for (const auto& c : cases) {
        // The KEY row writes "Value"; left in place, it would make the following row fail, which
        // expects Out unset.
        extension_.variables.erase("Out");
        EXPECT_EQ(holds(c.condition), c.result) << c.condition;
        EXPECT_EQ(variable("Out"), c.out) << c.condition;
    }
}

TEST_F(SystemConditionsTest, FilesFoldersAndCopies) {
    machine_.writeFile("C:\\Drivers\\demo.inf", "[Version]\r\n");
    machine_.writeFile("C:\\Drivers\\Sub\\readme.txt", "text");
    extension_.variables["Folder"] = "C:\\Drivers";
    // Wildcards are allowed in the last part of the path, and one match is enough. The CopyFile
    // row fails because its source is missing.
    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"DoesFileExists(C:\\Drivers\\demo.inf)", true},
        {"DoesFileExists(c:\\drivers\\DEMO.INF)", true},
        {"DoesFileExists(C:\\Drivers\\none.inf)", false},
        {"DoesFileExists(C:\\Drivers\\Sub)", true},  // a folder counts
        {"DoesFileExists(C:\\Drivers\\*.inf)", true},
        {"DoesFileExists(!Folder)", true},
        {"DoesFileExists(C:\\Drivers\\d?mo.inf)", true},
        {"DoesFileExists(C:\\Drivers\\*.cat)", false},
        {"DoesFileExists(C:\\Nowhere\\*.inf)", false},
        {"CopyFile(C:\\Drivers\\none.inf,C:\\Copy\\demo.inf)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;

    // A copy made by a condition is made whenever it is evaluated.
    plat::createDirectory("C:\\Copy");
    // The result and the contents are checked separately, since a true answer alone would not show
    // that the file arrived whole.
    EXPECT_TRUE(holds("CopyFile(C:\\Drivers\\demo.inf,C:\\Copy\\demo.inf)"));
    EXPECT_EQ(machine_.readFile("C:\\Copy\\demo.inf"), "[Version]\r\n");
    // Never over the uninstall log, however spelt: every product's records are in it.
    machine_.writeFile("C:\\WINDOWS\\system32\\QenFiles.ulf", "[Install]\r\nViewer,P2=1\r\n");
    // The target differs from the log's path in case, in a step through "." and in a trailing dot.
    // Windows takes all of these for the same file, so comparing the two texts as written would
    // miss it.
    EXPECT_FALSE(holds("CopyFile(C:\\Drivers\\demo.inf,c:\\windows\\system32\\.\\QENFILES.ULF.)"));
    // A false answer could also come from a copy that failed halfway, so the log's contents are
    // compared as well.
    EXPECT_EQ(machine_.readFile("C:\\WINDOWS\\system32\\QenFiles.ulf"), "[Install]\r\nViewer,P2=1\r\n");
}

TEST_F(SystemConditionsTest, IsDirectoryValidCreatesTheFolderAndChecksTheSpace) {
    // In the language file "#" stands where the message has "%". With the values C:, 300 and 500
    // the first #s becomes C:, the two #d become 300 and 500, and ## becomes one percent sign. #n
    // is no placeholder that takes a value and the last #s finds none left, so they appear as %n
    // and %s.
    machine_.writeFile(std::string(scripttest::kConfig) + "\\NLS\\en.nls",
                       "[Global]\r\nINVALID_DIR=The folder is not valid.\r\n"
                       "Failed_PerComp_DiskSpace=Drive #s has #d MB free; #d MB (100##) are needed. #n #s\r\n");
    NlsFile::InitializeFromFiles(std::string(scripttest::kConfig) + "\\NLS", "en");
    ASSERT_TRUE(plat::addDrive('E', "drive_e", "fixed"));
    // The new drive is backed by this folder under the machine's root, so the folder has to exist
    // before a condition creates anything on E:.
    std::filesystem::create_directories(machine_.root() / "drive_e");
    machine_.machine().setSetting("free_disk_mb", "300");
    // More than the 300 MB that are free, so a check against the minimum on the Windows drive has
    // to fail. The first row still holds on C:, because the form with one argument does not
    // compare the space.
    extension_.variables["SYSREQ_SPACEMIN"] = "500";

    // The folder is created before the space is compared: C:\Other exists afterwards although its
    // condition is false. A null in the last field means that the row has no folder to look for.
    struct Case {
        const char* condition;
        bool result;
        const char* message;
        const char* created;  // a folder that exists afterwards
    } cases[] = {
        {"IsDirectoryValid(C:\\Target\\Sub)", true, "<unset>", "C:\\Target\\Sub"},
        {"IsDirectoryValid(E:\\Target,,Message)", true, "<unset>", "E:\\Target"},  // no minimum off the Windows drive
        {"IsDirectoryValid(C:\\Other,,Message)", false,
         "Drive C: has 300 MB free; 500 MB (100%) are needed. %n %s", "C:\\Other"},
        {"IsDirectoryValid(Q:\\Target,,Message)", false, "The folder is not valid.", nullptr},
        {"IsDirectoryValid(Relative\\Folder,,Message)", false, "The folder is not valid.", nullptr},
        {"IsDirectoryValid(C:\\Two,Message)", false, "<unset>", nullptr},  // one argument or three
    };
    for (const auto& c : cases) {
        extension_.variables.erase("Message");
        EXPECT_EQ(holds(c.condition), c.result) << c.condition;
        EXPECT_EQ(variable("Message"), c.message) << c.condition;
        if (c.created) {
            EXPECT_TRUE(isFolder(c.created)) << c.condition;
        }
    }
    // Called with two arguments, the condition must refuse before it touches the disk, so not even
    // the folder may be there.
    EXPECT_FALSE(isFolder("C:\\Two"));

    extension_.variables["SYSREQ_SPACEMIN"] = "";
    // An empty minimum counts as none. The same call failed in the table, where 500 MB were asked
    // for and 300 were free.
    EXPECT_TRUE(holds("IsDirectoryValid(C:\\Other,,Message)"));
}

// Another thread that holds the named mutex until it is told to let go.
class Holder {
public:
    // Returns only after the thread has made its attempt on the mutex. Without the wait on ready,
    // a test could ask about the mutex before the thread had reached it.
    explicit Holder(const char* name) {
        std::promise<void> taken;
        auto ready = taken.get_future();
        // The promise can only be moved, so its future is fetched before the move, and the lambda
        // is mutable because set_value changes the captured promise.
        thread_ = std::thread([this, name, taken = std::move(taken)]() mutable {
            Mutex mutex(name);
            mutex.wait(0);
            taken.set_value();
            // Keeps the mutex held until the destructor speaks. Taking and closing both happen in
            // this thread, because a Windows mutex belongs to the thread that took it.
            release_.get_future().wait();
            mutex.close();
        });
        ready.wait();
    }
    // The signal has to come before the join: the thread waits for it, and joining first would
    // block for ever.
    ~Holder() {
        release_.set_value();
        thread_.join();
    }

private:
    // The thread reaches this through the object's address. That stays valid because the
    // destructor joins the thread before any member is destroyed.
    std::promise<void> release_;
    std::thread thread_;
};

// Whether another thread can take the mutex at once.
bool freeForOthers(const char* name) {
    bool obtained = false;
    std::thread([&] {
        Mutex mutex(name);
        // A wait of zero tries once and returns at once, so a held mutex gives false instead of
        // blocking the test.
        obtained = mutex.wait(0);
        // Closed in the same thread, so that this check leaves nothing behind that the next
        // CheckMutex(DemoLock,exists) would find.
        mutex.close();
    }).join();
    // Safe to read only because the temporary thread was joined above: it writes the local
    // variable by reference.
    return obtained;
}

TEST_F(SystemConditionsTest, CheckMutexNeverKeepsTheMutex) {
    struct Case {
        const char* condition;
        bool result;
    } free[] = {
        {"CheckMutex(DemoLock,exists)", false},
        {"CheckMutex(DemoLock,locked)", false},
        {"CheckMutex(DemoLock,UNLOCKED)", true},
        {"CheckMutex(DemoLock,exists)", false},  // the checks left nothing behind
        {"CheckMutex(DemoLock,other)", false},
    };
    for (const auto& c : free) {
        EXPECT_EQ(holds(c.condition), c.result) << c.condition;
        // Checked after each row and not once at the end, so that a failure names the condition
        // that kept the mutex.
        EXPECT_TRUE(freeForOthers("DemoLock")) << c.condition;
    }

    // From here to the end of the test another thread holds the mutex, and the answers for exists,
    // locked and unlocked are the reverse of those above.
    Holder holder("DemoLock");
    const Case held[] = {
        {"CheckMutex(DemoLock,exists)", true},
        {"CheckMutex(DemoLock,Locked)", true},
        {"CheckMutex(DemoLock,unlocked)", false},
    };
    for (const auto& c : held) EXPECT_EQ(holds(c.condition), c.result) << c.condition;
}

TEST_F(SystemConditionsTest, LanguagesAndDevices) {
    const std::string nls = std::string(scripttest::kConfig) + "\\NLS";
    machine_.writeFile(nls + "\\en.nls", "[Global]\r\n");
    machine_.writeFile(nls + "\\de.nls", "[Global]\r\n");
    // Comes after both language files are written. en and de exist, which is why de_AT is accepted
    // through de and ja is refused.
    NlsFile::InitializeFromFiles(nls, "en");
    machine_.writeFile(std::string(scripttest::kConfig) + "\\product.ini",
                       "[Devices]\r\nDevice1=Demo Laser,USBPRINT\\DEMOLASER4000\r\n"
                       "Device2=Demo Jet,USBPRINT\\DEMOJET200\r\nDevice3=No ID\r\n");
    // The argument of IsDeviceConnected picks a DeviceN entry of product.ini, and the hardware ID
    // after its comma is looked for among the machine's devices. Device3 has no ID, and there is
    // no entry for 9 or -1, so these are false.
    plat::DeviceNode laser;
    laser.instanceId = "USB\\VID_1234&PID_0001\\1";
    laser.className = "Printer";
    laser.classGuid = plat::knownClassGuid("Printer");
    laser.hardwareIds = {"USBPRINT\\DEMOLASER4000"};
    laser.enumerator = "USB";
    ASSERT_TRUE(plat::addDevice(laser));
    // A copy of the laser that differs in its identities and in being absent. Its hardware ID
    // matches Device2 exactly, so only the present flag can make row 2 false.
    plat::DeviceNode jet = laser;
    jet.instanceId = "USB\\VID_1234&PID_0002\\1";
    jet.hardwareIds = {"USBPRINT\\DEMOJET200"};
    jet.present = false;
    ASSERT_TRUE(plat::addDevice(jet));

    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"IsLangSupported(de)", true},
        {"IsLangSupported(de_AT)", true},  // by the language part
        {"IsLangSupported(ja)", false},
        {"IsDeviceConnected(1)", true},
        {"IsDeviceConnected(2)", false},  // known, but unplugged
        {"IsDeviceConnected(3)", false},
        {"IsDeviceConnected(9)", false},
        {"IsDeviceConnected(-1)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;
}

TEST_F(SystemConditionsTest, PrintersAndDrivers) {
    // The catalogue leads from a manufacturer to its models, and from a model to its streams and
    // the driver name of each stream. Laser has two streams, Jet and Copier one each, and the
    // answers about models depend on that.
    const std::string catalogue = std::string(scripttest::kConfig) + "\\Drivers.ini";
    machine_.writeFile(catalogue,
                       "[Manufacturer]\r\n1=Demo\r\n[Demo]\r\n1=Laser\r\n2=Jet\r\n3=Copier\r\n"
                       "[Laser]\r\nStreams=PS, PCL\r\nDefaultDriver=PS\r\nPSName=Laser PS\r\nPCLName=Laser PCL\r\n"
                       "[Jet]\r\nStreams=PCL\r\nDefaultDriver=PCL\r\nPCLName=Jet PCL\r\n"
                       "[Copier]\r\nStreams=PS\r\nDefaultDriver=PS\r\nPSName=Copier PS\r\n");
    ASSERT_TRUE(DriversIni::Initialize(catalogue));
    // Jet PCL is missing here, so the rows about Jet find no driver. It is added after the table
    // for the case in which two models match.
    for (const char* driver : {"Laser PCL", "Laser PS", "Copier PS"}) {
        plat::DriverInfo info;
        info.name = driver;
        ASSERT_TRUE(plat::seedPrinterDriver(info)) << driver;
    }
    // Two printers use Laser PCL, one uses Copier PS and none uses Laser PS. That gives a driver
    // with a choice of ports, one with a single printer, and one that is installed but unused.
    struct Printer {
        const char* name;
        const char* driver;
        const char* port;
        const char* share;
    } printers[] = {
        {"Office Laser", "Laser PCL", "LPT2:", "LASER"},
        {"Accounts Laser", "Laser PCL", "LPT1:", ""},
        {"Copier", "Copier PS", "LPT3:", "COPIER"},
    };
    for (const auto& p : printers) {
        plat::PrinterInfo info;
        info.name = p.name;
        info.driverName = p.driver;
        info.portName = p.port;
        info.shareName = p.share;
        ASSERT_TRUE(plat::seedPrinter(info)) << p.name;
    }

    // A null in the last field means that the row does not check Out, as IsSharedNameValid is
    // given no variable to write.
    struct Case {
        const char* condition;
        bool result;
        const char* out;
    } cases[] = {
        // The port of the first printer in the order of the printer collection, whose name
        // order puts "Office Laser" before "Accounts Laser".
        {"DoesDriverExists(laser pcl,Out)", true, "LPT2:"},
        {"DoesDriverExists(Laser PS,Out)", true, "<unset>"},  // installed, used by no printer
        {"DoesDriverExists(Jet PCL,Out)", false, "<unset>"},
        {"IsSharedNameValid(NEWSHARE)", true, nullptr},
        {"IsSharedNameValid(laser)", false, nullptr},
        // Laser (PCL installed) and Copier (PS) match; PCL is tried first, so only Laser.
        {"IsModelInstalled(Out)", true, "Laser"},
        // Laser's default stream (PS) is installed but used by no printer.
        {"IsAbleToSetADefault(Laser,Out)", false, "<unset>"},
        {"IsAbleToSetADefault(Copier,Out)", true, "Copier"},
        {"IsAbleToSetADefault(Jet,Out)", false, "<unset>"},
    };
    for (const auto& c : cases) {
        extension_.variables.erase("Out");
        EXPECT_EQ(holds(c.condition), c.result) << c.condition;
        if (c.out) {
            EXPECT_EQ(variable("Out"), c.out) << c.condition;
        }
    }

    // Two models on PCL, one of which has more than one stream: that one.
    plat::DriverInfo jetDriver;
    jetDriver.name = "Jet PCL";
    ASSERT_TRUE(plat::seedPrinterDriver(jetDriver));
    // The last row of the table left Out unset, so the value checked next can only come from this
    // call. Jet has PCL alone while Laser lists PS and PCL, which decides for Laser.
    EXPECT_TRUE(holds("IsModelInstalled(Out)"));
    EXPECT_EQ(variable("Out"), "Laser");

    // With the spooler stopped no driver can be listed.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    // The first row of the table found this same driver, and NEWSHARE was accepted there too.
    // Without the spooler both answers turn to false, so a name that cannot be checked does not
    // count as valid.
    EXPECT_FALSE(holds("DoesDriverExists(Laser PCL,Out)"));
    EXPECT_FALSE(holds("IsSharedNameValid(NEWSHARE)"));
}

TEST_F(SystemConditionsTest, CompareFileVerExpandsCompressedFilesIntoItsOwnFolders) {
    machine_.writeFile("C:\\New\\demo.dll", plat::makeVersionedImage("2.1.0.0"));
    machine_.writeFile("C:\\Old\\demo.dll", plat::makeVersionedImage("2.0.9.0"));
    // The SZDD form stores just the last character of the original name, here the l that turns
    // demo.dl_ into demo.dll. The cabinet below carries its whole file name instead.
    machine_.writeFile("C:\\Setup\\demo.dl_", plat::makeSzdd(plat::makeVersionedImage("2.1.0.0"), 'l'));
    machine_.writeFile("C:\\Setup\\same.dl_", plat::makeMszipCabinet("same.dll", plat::makeVersionedImage("2.0.9.0")));
    machine_.writeFile("C:\\Setup\\plain.txt", "no version");

    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"CompareFileVer(C:\\New\\demo.dll,C:\\Old\\demo.dll,eq,1)", true},
        {"CompareFileVer(C:\\Old\\demo.dll,C:\\New\\demo.dll,eq,-1)", true},
        {"CompareFileVer(C:\\Old\\demo.dll,C:\\New\\demo.dll,eq,1)", false},
        {"CompareFileVer(C:\\Setup\\demo.dl_,C:\\Old\\demo.dll,eq,1)", true},  // the expanded copy's version
        {"CompareFileVer(C:\\Setup\\demo.dl_,C:\\New\\demo.dll,eq,0)", true},
        {"CompareFileVer(C:\\Old\\demo.dll,C:\\Setup\\same.dl_,eq,0)", true},
        {"CompareFileVer(C:\\Setup\\demo.dl_,C:\\Setup\\same.dl_,gt,0)", true},
        {"CompareFileVer(C:\\Setup\\plain.txt,C:\\Old\\demo.dll,eq,-1)", true},  // no version is oldest
        {"CompareFileVer(C:\\Setup\\none.dl_,C:\\Old\\demo.dll,eq,-1)", false},  // both must exist
    };
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;

    // The copies went again; their folders stay in the temporary folder.
    for (const char* folder : {"LZ1", "LZ2"}) {
        const std::string path = SystemPath(SystemPath::kTemp, true).getFullPath() + "\\" + folder;
        EXPECT_TRUE(plat::pathIsDirectoryEmpty(path)) << folder;
    }
}

TEST_F(SystemConditionsTest, AStoredNameThatWouldLeaveItsFolderIsRefused) {
    // An SZDD file whose stored last character is a separator expands under no plain name.
    machine_.writeFile("C:\\Setup\\evil.dl_", plat::makeSzdd(plat::makeVersionedImage("9.0.0.0"), '\\'));
    machine_.writeFile("C:\\Old\\demo.dll", plat::makeVersionedImage("2.0.9.0"));
    // Compared as it is: the compressed file has no version.
    EXPECT_TRUE(holds("CompareFileVer(C:\\Setup\\evil.dl_,C:\\Old\\demo.dll,eq,-1)"));
    const Lines lines = logLines();
    // Looked for anywhere in the log, so that other lines around it do not matter.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "ScriptBlock::expandCompressedCopy: refused the stored name of C:\\Setup\\evil.dl_"),
              lines.end());
    EXPECT_TRUE(plat::pathIsDirectoryEmpty(SystemPath(SystemPath::kTemp, true).getFullPath() + "\\LZ1"));
}

TEST_F(SystemConditionsTest, ComponentConditionsFindNothingWithoutAComponentTable) {
    // Set to a known text instead of being erased, so that any write would show, even one of an
    // empty text.
    extension_.variables["Out"] = "kept";
    for (const char* condition : {"LookupDir(Driver,C:\\Target,Out)", "IsCompInstallable(Driver,Out)",
                                  "IsCompInstallable(Driver)", "IsReqSatisfied()", "IsReqSatisfied(DiskSpace,Out)"}) {
        EXPECT_FALSE(holds(condition)) << condition;
        EXPECT_EQ(variable("Out"), "kept") << condition;
    }
    // Having no table is an ordinary state and not a failure, so the conditions must answer false
    // without logging anything.
    EXPECT_EQ(logLines(), Lines{});
}

// A block given a component table (this program's blocks carry none): the component
// conditions answer from its entries.
TEST_F(SystemConditionsTest, ComponentConditionsAnswerFromAGivenTable) {
    const std::string config = "C:\\Program Files\\Acme\\Bin\\Config\\";
    // The map names a file for each component. The driver needs 120 MB for itself and 80 MB for
    // temporary files; the fax is limited to another Windows version and so gets the message about
    // the system.
    machine_.writeFile(config + "install.map", "[Components]\r\nSuite.Driver=driver.cif\r\nSuite.Fax=fax.cif\r\n");
    machine_.writeFile(config + "driver.cif", "[Driver]\r\nDiskSpace=120,80\r\n");
    machine_.writeFile(config + "fax.cif", "[Fax]\r\nPlatform=2K3\r\n");
    machine_.writeFile(std::string(scripttest::kConfig) + "\\NLS\\en.nls",
                       "[Global]\r\nMSG_INVALID_OS=Not for this Windows\r\n"
                       "Failed_PerComp_DiskSpace=#s: #d MB free, #d MB needed\r\n"
                       "Failed_PerComp_TempSpace=Temporary files: #d MB free, #d MB needed\r\n");
    NlsFile::InitializeFromFiles(std::string(scripttest::kConfig) + "\\NLS", "en");
    machine_.writeFile(std::string(scripttest::kConfig) + "\\product.ini",
                       "[GENERAL]\r\nProductKey=ACME\r\n[SYSTEM_REQUIREMENT]\r\nMemory=1F4,7D0\r\n"
                       "ProcessorSpeed=FFFFF,FFFFF\r\n");
    // The product settings are shared by the process, so they are emptied before this test's file
    // is loaded, or keys of an earlier product could remain among them.
    productIni().Clear();
    loadProductIni(std::string(scripttest::kConfig) + "\\product.ini");
    // The fax component was installed before, into its own folder.
    UninstallLog& log = getUninstallLog();
    // The key is set before Load and before the component is added, so that the records are made
    // for this product.
    log.SetProductKey("ACME");
    ASSERT_TRUE(log.Load(false, false));
    log.AddComponent("FAX", "Install", false);
    log.setSpecial("FAX", "BaseDir", "D:\\Fax");
    ASSERT_TRUE(log.Save());
    // The entry is now on disk only. Clearing the log in memory and resetting its loaded mark
    // makes the table below read it back, as a later run of the program would.
    log.Clear();
    ComponentInfo::resetLogLoaded();
    machine_.machine().setSetting("free_disk_mb", "150");
    ComponentInfoMap table;
    // Fills the table, so the settings, the component files, the saved log and the free space are
    // all prepared above it.
    checkSystemRequirements(table);
    // The three limits are minimum, acceptable and recommended. With 150 MB free, the minimum of
    // 20 and the acceptable 100 are met but not the recommended 200, which gives "warning".
    extension_.variables["SYSREQ_SPACEMIN"] = "20";
    extension_.variables["SYSREQ_SPACEACCEPT"] = "100";
    extension_.variables["SYSREQ_SPACE"] = "200";

    // A component named twice is counted twice: for Driver|Driver the need is 20 + 120 + 120 = 260
    // MB. That already exceeds the 150 MB free, so this message appears and not the one about
    // temporary files.
    struct Case {
        const char* condition;
        bool result;
        const char* out;
    } cases[] = {
        {"IsCompInstallable(driver,Out)", true, "<unset>"},
        {"IsCompInstallable(Fax,Out)", false, "Not for this Windows"},
        {"IsCompInstallable(Nothing,Out)", false, "<unset>"},
        {"LookupDir(Driver,C:\\Default,Out)", false, "C:\\Default"},  // no install folder logged
        {"LookupDir(fax,C:\\Default,Out)", true, "D:\\Fax"},
        {"LookupDir(Nothing,C:\\Default,Out)", false, "C:\\Default"},
        {"IsReqSatisfied(Memory,Out)", false, "warning"},  // below the recommended value only
        {"IsReqSatisfied(ProcessorSpeed,Out)", false, "failed"},
        {"IsReqSatisfied(Colors,Out)", true, "success"},
        {"IsReqSatisfied(DiskSpace,Out)", false, "warning"},  // 150 MB free, 100 acceptable, 200 recommended
        {"IsReqSatisfied()", false, "<unset>"},  // the processor is below its minimum
        {"IsReqSatisfied(Memory)", false, "<unset>"},  // a kind needs its variable
        // 20 MB minimum + 120 MB of the driver fit in 150; with its 80 MB of temporary files on
        // the same drive they do not.
        {"IsDirectoryValid(E:\\Target,Driver,Out)", true, "<unset>"},
        {"IsDirectoryValid(C:\\Target,Driver,Out)", false, "Temporary files: 150 MB free, 220 MB needed"},
        {"IsDirectoryValid(C:\\Target,Driver|Driver,Out)", false, "C:: 150 MB free, 260 MB needed"},
    };
    ASSERT_TRUE(plat::addDrive('E', "drive_e", "fixed"));
    std::filesystem::create_directories(machine_.root() / "drive_e");
    for (const auto& c : cases) {
        extension_.variables.erase("Out");
        // Built here and not through holds, which passes no table. The table itself is shared by
        // all rows.
        ScriptBlock block(nullptr, -1, &extension_.restart, &extension_.variables, &table);
        EXPECT_EQ(block.evalCondition(c.condition), c.result) << c.condition;
        EXPECT_EQ(variable("Out"), c.out) << c.condition;
    }

    // The free space of the Windows drive against the script's own three thresholds.
    struct Space {
        const char* minimum;
        const char* acceptable;
        const char* recommended;
        const char* answer;
    } spaces[] = {
        {"151", "160", "200", "failed"},
        {"20", "151", "200", "warning2"},
        {"20", "100", "150", "success"},
        {"", "", "", "success"},
    };
    for (const auto& s : spaces) {
        extension_.variables["SYSREQ_SPACEMIN"] = s.minimum;
        extension_.variables["SYSREQ_SPACEACCEPT"] = s.acceptable;
        extension_.variables["SYSREQ_SPACE"] = s.recommended;
        ScriptBlock block(nullptr, -1, &extension_.restart, &extension_.variables, &table);
        // Only "success" makes the condition true. Both warnings answer false, and a script can
        // tell them from a failure only by the variable.
        EXPECT_EQ(block.evalCondition("IsReqSatisfied(DiskSpace,Out)"), std::string(s.answer) == "success")
            << s.answer;
        EXPECT_EQ(variable("Out"), s.answer);
    }
}

TEST_F(SystemConditionsTest, ValidateComputerUsesTheThreeControlsStoredValues) {
    // The condition needs an account on the remote computer, and the share and registry value
    // below describe where that computer keeps Windows: on C:, the drive of the share.
    ASSERT_TRUE(plat::addNetworkComputer({"SERVER", true, "admin"}, "s3cret"));
    ASSERT_TRUE(plat::addNetworkShare("SERVER", "C$"));
    std::string error;
    ASSERT_TRUE(plat::importRegText(machine_.machine(),
                                    "REGEDIT4\n"
                                    "[\\\\SERVER\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
                                    "\"SystemRoot\"=\"C:\\\\WINDOWS\"\n",
                                    error))
        << error;
    // The arguments of ValidateComputer are names of controls and not the values themselves. Each
    // control is registered under its name and its value stored there, for the condition to look
    // up.
    const auto store = [](const char* control, const char* value) {
        WindowRegistry::SetValue(WindowRegistry::Register(control), value);
    };
    store("Computer", "SERVER");
    store("User", "admin");
    store("Password", "s3cret");
    store("Wrong", "guess");
    EXPECT_TRUE(holds("ValidateComputer(Computer,User,Password)"));
    EXPECT_FALSE(holds("ValidateComputer(Computer,User,Wrong)"));
    // With the first two controls swapped, each value is still known to the machine but stands in
    // the wrong role, so the order of the arguments has to count.
    EXPECT_FALSE(holds("ValidateComputer(User,Computer,Password)"));
    // Run after one attempt that succeeds and two that fail, since the password must stay out of
    // the log in either case.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

// Needs no fixture, because the function works on its arguments alone. The values are texts, so %d
// and %u take the next one just as %s does and nothing is converted.
TEST(FillPlaceholders, TakesTheValuesInOrderAndNeverAsAFormat) {
    struct Case {
        const char* text;
        const char* filled;
    } cases[] = {
        {"%s has %d MB, %u needed", "C: has 10 MB, 20 needed"},
        {"100%% of %s", "100% of C:"},
        {"%s %s %s %s", "C: 10 20 %s"},  // no value left: as written
        {"%n %x %", "%n %x %"},
        {"", ""},
    };
    // Each row gets the same three values, and those left over are ignored. A doubled percent sign
    // uses none of them: in "100%% of %s" the first value, C:, still goes to %s. Unknown letters
    // and a lone percent sign at the end stay as written.
    for (const auto& c : cases) EXPECT_EQ(fillPlaceholders(c.text, {"C:", "10", "20"}), c.filled) << c.text;
}

}  // namespace
