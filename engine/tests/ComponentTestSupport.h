#pragma once
// Components on a fresh machine: the product "P1" described in C:\Pkg\Config\product.ini
// (with its Add/Remove Programs information and language file), the program in
// C:\Pkg\Setup\bin, and CIF files written from test text and read as the factory reads them.

#include <memory>
#include <string>

#include "engine/CifFile.h"
#include "engine/Component.h"
#include "engine/CustomFactory.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/FileOp.h"
#include "foundation/NlsFile.h"
#include "foundation/RebootReplace.h"
#include "platform/SystemFolders.h"
#include "services/ProductDescription.h"

class ComponentTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        seedProduct();
    }
    void TearDown() override {
        plat::setModuleFileName("");
        FileOp::zombieList().clear();
        setRebootRequired(false);
        setFactoryAnswers(nullptr);
        getUninstallLog().setDeleteOnSave(false);
        ActionTest::TearDown();
    }
    void seedProduct(const std::string& arp = "DisplayName=%ProductName%\r\nPublisher=Acme\r\nHelpLink=\r\n") {
        tm().writeFile("C:\\Pkg\\Config\\product.ini",
                       "[GENERAL]\r\nProductKey=P1\r\nDriverDir2K=Drivers\\W2K\r\n[ARP_INFORMATION]\r\n" + arp);
        productIni().Clear();
        loadProductIni("C:\\Pkg\\Config\\product.ini");
        tm().writeFile("C:\\Pkg\\Config\\en.nls",
                       "[Global]\r\nProductName=Acme Suite\r\nINSTALLING=Installing %s\r\nUNINSTALLING=Removing %s\r\n"
                       "MSG_INVALID_OS=Not for this Windows\r\n[Components]\r\nTools=Acme Tools\r\n");
        NlsFile::InitializeFromFiles("C:\\Pkg\\Config", "en");
        plat::setModuleFileName("C:\\Pkg\\Setup\\bin\\setup.exe");
    }
    // A CIF file at C:\Pkg\Config\<name> with the text, read and its defines loaded.
    std::unique_ptr<CifFile> cif(const std::string& text, const std::string& name = "test.cif") {
        const std::string path = "C:\\Pkg\\Config\\" + name;
        tm().writeFile(path, text);
        auto file = std::make_unique<CifFile>(1);
        file->SetFileName(path);
        file->Read(path);
        file->loadDefines(nullptr);
        return file;
    }
    // The component the factory makes for the request from the CIF text; null when none.
    std::unique_ptr<InstallComponent> make(const std::string& text, const std::string& request) {
        cifFile_ = cif(text);
        return std::unique_ptr<InstallComponent>(CustomFactory().doMake(request, *cifFile_));
    }

    std::unique_ptr<CifFile> cifFile_;
};
