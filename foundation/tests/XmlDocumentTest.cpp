/*
 * Drives the XML reader end to end: each test writes a document to a simulated machine, parses it
 * and compares the tree, the attributes and the debug log with what the text should give. The
 * fixture makes a fresh machine for each test and points the shared logger at a file on it, so a
 * test can tell a silent parse from one that reported a position. Elements are reached through raw
 * pointers that last only as long as the document keeps their tree.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/XmlDocument.h"
#include "platform/TestMachine.h"

namespace {

class XmlDocumentTest : public ::testing::Test {
protected:
    // The machine comes first because it supplies the host path of the log, which logText() opens
    // with an ordinary stream.
    void SetUp() override {
        machine_ = std::make_unique<plat::TestMachine>("xp");
        log_ = machine_->host("C:\\debug.log");
        getDebugLog().setFileName("C:\\debug.log");
    }
    // The shared logger lets go of the file name before the machine behind that path is destroyed.
    void TearDown() override {
        getDebugLog().setFileName("");
        machine_.reset();
    }

    std::string write(const std::string& name, const std::string& content) {
        const std::string path = "C:\\Config\\" + name;
        machine_->writeFile(path, content);
        return path;
    }
    // A log that was never written cannot be opened and gives "", so an empty result means nothing
    // was logged. Binary mode keeps the line ends as they were written.
    std::string logText() {
        std::ifstream in(log_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::unique_ptr<plat::TestMachine> machine_;
    std::filesystem::path log_;
};

// Copies the list into a vector so that tests can index it. The elements still belong to the tree
// and must not be deleted.
std::vector<XmlElement*> children(const XmlElement* e) {
    XmlElementList list;
    e->GetChildren(list);
    return std::vector<XmlElement*>(list.begin(), list.end());
}

}  // namespace

TEST_F(XmlDocumentTest, TextIsTrimmedPerPieceAndAttributesIgnoreCase) {
    // Each run of text loses its outer blanks and the runs are joined with nothing between. The
    // two lines of Lines become "first linesecond line", "a ", "&" and " b" become "a&b", and the
    // text on both sides of Child becomes "xy".
    const std::string file = write("gui.xml",
                                   "<?xml version=\"1.0\"?>\r\n"
                                   "<GUI Name=\"first\" other=\"o\" NAME=\"second\">\r\n"
                                   "  <Lines>\r\n    first line\r\n    second line\r\n  </Lines>\r\n"
                                   "  <Entity>a &amp; b</Entity>\r\n"
                                   "  <Blank> \t\r\n </Blank>\r\n"
                                   "  <Mixed> x <Child/> y </Mixed>\r\n"
                                   "</GUI>\r\n");
    XmlDocument doc(file);
    XmlElement* root = doc.Parse();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "GUI");
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetText(), "");

    // The stale entry must vanish: GetAttributes replaces what the map held.
    XmlAttributeMap attributes{{"stale", "x"}};
    EXPECT_EQ(root->GetAttributes(attributes), 2);
    std::vector<std::pair<std::string, std::string>> walked(attributes.begin(), attributes.end());
    // Name and NAME count as one attribute, hence 2 and not 3. It keeps the first spelling, takes
    // the last value, and is walked after "other", where the repeat stood.
    EXPECT_EQ(walked, (std::vector<std::pair<std::string, std::string>>{{"other", "o"}, {"Name", "second"}}));

    const auto kids = children(root);
    ASSERT_EQ(kids.size(), 4u);
    const struct {
        const char* name;
        const char* text;
    } expected[] = {{"Lines", "first linesecond line"}, {"Entity", "a&b"}, {"Blank", ""}, {"Mixed", "xy"}};
    for (std::size_t i = 0; i < kids.size(); ++i) {
        EXPECT_EQ(kids[i]->GetName(), expected[i].name);
        EXPECT_EQ(kids[i]->GetText(), expected[i].text) << expected[i].name;
        EXPECT_EQ(kids[i]->GetParent(), root);
    }
    ASSERT_EQ(children(kids[3]).size(), 1u);
    EXPECT_EQ(children(kids[3])[0]->GetName(), "Child");
    EXPECT_EQ(logText(), "");  // a sound file logs nothing
}

TEST_F(XmlDocumentTest, NamesMetAgainIgnoringCaseKeepTheFirstSpellingHoweverManyAttributes) {
    // With 3, the element carries Key0 to Key2 and two repeats: five written, three kept. The run
    // with 40 asks the same of a long list.
    for (const int count : {3, 40}) {
        std::string content = "<Root";
        for (int i = 0; i < count; ++i) content += " Key" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        content += " KEY1=\"again\" key0=\"last\"/>";
        XmlDocument doc(write("attributes.xml", content));
        const XmlElement* root = doc.Parse();
        ASSERT_NE(root, nullptr);
        XmlAttributeMap attributes;
        EXPECT_EQ(root->GetAttributes(attributes), count) << count;
        EXPECT_EQ(attributes.find("key1")->first, "Key1");
        EXPECT_EQ(attributes["KEY1"], "again");
        ASSERT_NE(root->findAttribute("KEY0"), nullptr);
        EXPECT_EQ(*root->findAttribute("KEY0"), "last");
        EXPECT_EQ(*root->findAttribute("key2"), "2");
        // "Key" begins every name here but equals none, so a lookup has to match the whole name.
        EXPECT_EQ(root->findAttribute("Key"), nullptr);
    }
}

TEST_F(XmlDocumentTest, SetAttributeReplacesANameIgnoringCaseOrAddsIt) {
    XmlDocument doc(write("set.xml", "<Root Name=\"old\" Width=\"10\"><Child/></Root>"));
    XmlElement* root = doc.Parse();
    ASSERT_NE(root, nullptr);
    // An element made outside any document must take attributes just as a parsed one does.
    XmlElement free;
    for (XmlElement* node : {root, &free}) {
        node->SetAttribute("NAME", "new");
        node->SetAttribute("Height", "20");
        node->SetAttribute("height", "30");
    }
    XmlAttributeMap attributes;
    // Name is replaced, Width stays and the two spellings of Height make one, so root has 3. The
    // free element started with none and has 2.
    EXPECT_EQ(root->GetAttributes(attributes), 3);
    std::vector<std::pair<std::string, std::string>> walked(attributes.begin(), attributes.end());
    EXPECT_EQ(walked, (std::vector<std::pair<std::string, std::string>>{
                          {"Width", "10"}, {"Name", "new"}, {"Height", "30"}}));
    EXPECT_EQ(free.GetAttributes(attributes), 2);
    // The free element first met the name as "NAME" and keeps that, while root above keeps the
    // file's "Name".
    EXPECT_EQ(attributes.find("name")->first, "NAME");
    ASSERT_NE(free.findAttribute("HEIGHT"), nullptr);
    EXPECT_EQ(*free.findAttribute("HEIGHT"), "30");
    // The rest of the tree is untouched.
    ASSERT_EQ(children(root).size(), 1u);
    EXPECT_EQ(children(root)[0]->GetAttributes(attributes), 0);
}

TEST_F(XmlDocumentTest, TruncatedFileIsLoggedWithItsPositionAndGivesThePartialTree) {
    const std::string file = write("cut.xml", "<GUI>\n  <Window ID=\"MAIN\">\n    <Title>Hello</Title>\n    <Size>1");
    XmlDocument doc(file);
    XmlElement* root = doc.Parse();
    ASSERT_NE(root, nullptr);
    const auto windows = children(root);
    ASSERT_EQ(windows.size(), 1u);
    const auto settings = children(windows[0]);
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0]->GetText(), "Hello");
    EXPECT_EQ(settings[1]->GetName(), "Size");

    const std::string log = logText();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The column is left open.
    EXPECT_EQ(log.rfind("XmlDocument::Parse: " + file + " (line 4, column ", 0), 0u) << log;
    // The first newline is also the last character, so exactly one line was logged.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

TEST_F(XmlDocumentTest, SecondTopLevelElementStopsTheParse) {
    const std::string file = write("two.xml", "<First><A/></First>\n<Second><B/></Second>\n");
    XmlDocument doc(file);
    XmlElement* root = doc.Parse();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "First");
    EXPECT_EQ(children(root).size(), 1u);
    EXPECT_NE(logText().find("(line 2, column 1): junk after document element"), std::string::npos) << logText();
}

TEST_F(XmlDocumentTest, MissingOrEmptyFileGivesNull) {
    XmlDocument missing("C:\\Config\\missing.xml");
    EXPECT_EQ(missing.Parse(), nullptr);
    EXPECT_EQ(logText(), "");

    XmlDocument empty(write("empty.xml", ""));
    EXPECT_EQ(empty.Parse(), nullptr);
}

TEST_F(XmlDocumentTest, FileOfManyChunksParsesWholeAndCanBeReadAgain) {
    std::string content = "<List>\n";
    for (int i = 0; i < 500; ++i) content += "  <Item N=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</Item>\n";
    content += "</List>\n";
    // Guards the premise of the test: a shorter file might be read in one piece.
    ASSERT_GT(content.size(), 8u * 1024);
    const std::string file = write("big.xml", content);

    XmlDocument doc(file);
    // The open() that ends a pass frees the tree, so root and items are fetched anew in the next
    // one and must not be kept across it.
    for (int pass = 0; pass < 2; ++pass) {
        XmlElement* root = doc.Parse();
        ASSERT_NE(root, nullptr);
        const auto items = children(root);
        ASSERT_EQ(items.size(), 500u);
        EXPECT_EQ(items.back()->GetText(), "text 499");
        XmlAttributeMap attributes;
        items.back()->GetAttributes(attributes);
        EXPECT_EQ(attributes["n"], "499");
        ASSERT_TRUE(doc.open(file));  // releases the first tree
    }
    EXPECT_EQ(logText(), "");
}
