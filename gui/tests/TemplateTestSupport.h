#pragma once
// A test machine with the program in "C:\Program Files\Acme\Bin" (so the window description
// lies in "C:\Program Files\Acme\Config" and its images in "Config\Image"), a small English
// language file, the debug log in a file the test reads back, and the screen fixed at 96
// pixels per inch with the classic colours.

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "gui/ControlData.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiElement.h"
#include "gui/tests/TestFiles.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

namespace guitest {

inline const char* const kProgram = "C:\\Program Files\\Acme\\Bin\\uninstaller.exe";
inline const char* const kBase = "C:\\Program Files\\Acme";
inline const char* const kConfig = "C:\\Program Files\\Acme\\Config";
inline const char* const kImages = "C:\\Program Files\\Acme\\Config\\Image";
inline const char* const kLog = "C:\\test.log";

class TemplateTest : public ::testing::Test {
protected:
    TemplateTest() {
        plat::setModuleFileName(kProgram);
        getDebugLog().setFileName(kLog);
        setFixedDisplayMetrics(96);
        config("NLS\\en.nls",
               "[Global]\r\nOk=OK\r\nName=Name\r\nSize=Size\r\nWelcome=Welcome to %Product%\r\nProduct=Acme\r\n"
               "One=First\r\nTwo=Second\r\nThree=Third\r\n");
        NlsFile::LoadFile(std::string(kConfig) + "\\NLS\\en.nls", "en");
    }
    ~TemplateTest() override {
        for (ControlData* description : made_) delete description;
        setFixedDisplayMetrics(0);
        getDebugLog().setFileName("");
        plat::setModuleFileName("");
    }

    void config(const std::string& name, const std::string& bytes) {
        machine_.writeFile(std::string(kConfig) + "\\" + name, bytes);
    }

    // A small BMP picture at a Windows path of the machine.
    void picture(const std::string& path, int width, int height) {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 0, 0, 0);
        const std::filesystem::path host = machine_.host(path);
        std::filesystem::create_directories(host.parent_path());
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(host.string()), wxBITMAP_TYPE_BMP));
    }

    // Builds the templates of a description given as text (written as "test.xml").
    bool build(const std::string& xml, TemplateMap& templates) {
        config("test.xml", xml);
        XmlDocument document(std::string(kConfig) + "\\test.xml");
        const XmlElement* root = document.Parse();
        if (!root) return false;
        GuiElement element(*root);
        const bool built = element.BuildTemplates(templates, "ROOT");
        element.GetControlData(made_);
        return built;
    }

    // Parses one control element (the first child of a window) as the builder would.
    bool parse(GuiElement& parser, const std::string& elementXml, TemplateItem& item) {
        config("one.xml", "<GUI>" + elementXml + "</GUI>");
        documents_.push_back(std::make_unique<XmlDocument>(std::string(kConfig) + "\\one.xml"));
        const XmlElement* root = documents_.back()->Parse();
        XmlElementList children;
        root->GetChildren(children);
        parser.SetElement(*children.front());
        const bool parsed = parser.ParseElement(item);
        // The parser hands its descriptions on; the test owns them now.
        parser.GetControlData(made_);
        parser.ClearControlData();
        return parsed;
    }

    // The log lines written since the last call.
    std::vector<std::string> logLines() {
        std::vector<std::string> lines = machineFileLines(machine_, kLog);
        std::filesystem::remove(machine_.host(kLog));
        return lines;
    }

    plat::TestMachine machine_;
    ControlDataList made_;
    std::vector<std::unique_ptr<XmlDocument>> documents_;
};

}  // namespace guitest
