// The driver of the newer language knows the printer built-ins from its start-up on.
#include <gtest/gtest.h>

#include "platform/Spooler.h"
#include "services/DriversIni.h"
#include "script/tests/CGFTestSupport.h"

using cgftest::CGFTest;

TEST_F(CGFTest, ThePrinterBuiltinsAreFunctionsOfTheLanguage) {
    ASSERT_TRUE(plat::seedPrinter({.name = "Printer1"}));
    machine_.writeFile("C:\\Config\\Drivers.ini",
                       "[Manufacturer]\r\n1=Acme\r\n\r\n[Acme]\r\n1=Acme 100\r\n2=Acme 200\r\n");
    // The file object is global, so it is emptied here and again at the end to keep the models of
    // one test out of another.
    DriversIni::globalFile().Clear();
    ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));

    run("d = SetDefaultPrinter(\"Printer1\"); m = GetModelItem(\"all\", \"model\"); w = PrintTestPage(\"a\", \"b\", "
        "\"c\"); n = GetModelItem(\"all\");");
    EXPECT_EQ(valueOf("d"), "N:0");
    EXPECT_EQ(valueOf("m"), "N:0");
    EXPECT_EQ(valueOf("w"), "N:-1");
    EXPECT_EQ(valueOf("n"), "N:-1");
    std::string defaultPrinter;
    ASSERT_TRUE(plat::getDefaultPrinter(defaultPrinter));
    EXPECT_EQ(defaultPrinter, "Printer1");
    // The call named no variable by reference, so its result stays in the map, with the models
    // joined by "|"; the later call that returned -1 left it alone.
    EXPECT_EQ(cgfResults()["retrievedInfo"], "Acme 100|Acme 200");
    DriversIni::globalFile().Clear();
}
