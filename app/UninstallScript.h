#pragma once
// The uninstaller's extension of the script host: its own commands (the engine run from the
// wizard, the answers file, script variables, text formatting, the print-queue test, single
// engine actions and the uninstall tree), the "#", "@" and "!" script strings, and the
// blocks that see the engine's restart answer, how the removal ended and the script variables.
//
// GUI thread only, inside the script host.

#include <set>
#include <span>
#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptExtension.h"

class IniFile;
class IniSection;
class wxTreeItemId;
class Tree;
class UninstallApp;

class UninstallScript : public ScriptExtension {
public:
    explicit UninstallScript(UninstallApp& app) : app_(app) {}
    virtual ~UninstallScript() = default;
    UninstallScript(const UninstallScript&) = delete;
    UninstallScript& operator=(const UninstallScript&) = delete;

    // 1: handled, go on; 0: handled, drop the rest of the command list; -1: not ours.
    int RunScript(const CStdString& name, std::vector<CStdString>& arguments) override;
    // False only for a "#" name that no window is registered under and for an "@" string
    // without a dot; the output is still usable text then.
    bool resolveString(const CStdString& input, CStdString& output) override;
    ScriptBlock* createBlock(const CGFFileSection* section) override;
    std::vector<CStdString> commandNames() const override;

    // The value names of the answers file's section "Uninstall", in file order: the
    // top-level items of the uninstall tree.
    std::vector<CStdString> componentNames;

    // The uninstall tree (PopulateUninstallTree): the names of the section appended to
    // componentNames; the tree's items made anew from them and the answers file.
    void loadComponentNames(const CStdString& section);
    // Asks the spooler about the queue of every printer that the tree will show,
    // once, before the tree is filled; the tree greys out those found busy. The scanner is
    // looked for at the same time (scannerFound_): the fill only puts items into the tree.
    void askPrinterQueues();
    void PopulateTree(Tree& tree, const CStdString& windowRef);
    // The entries of the section as items below the parent (the item its path names).
    void addChildItems(Tree& tree, const wxTreeItemId& parent, IniSection& section, const CStdString& windowRef);

private:
    // The commands, one row each, in the order their names are compared (UninstallScript.cpp).
    struct Command;
    static std::span<const Command> commands();

    int startUninstall(const std::vector<CStdString>& a);
    void clearScript(const std::vector<CStdString>& a);
    void writeToScript(const std::vector<CStdString>& a);
    void setVariable(const std::vector<CStdString>& a);
    void formatString(const std::vector<CStdString>& a);
    void changeLanguage(const std::vector<CStdString>& a);
    void printerBusy(const std::vector<CStdString>& a);
    void formatStringEx(const std::vector<CStdString>& a);
    void runUnInstallAction(const std::vector<CStdString>& a);
    void populateUninstallTree(const std::vector<CStdString>& a);
    void writeTreeToScript(const std::vector<CStdString>& a);
    void treeNodeCount(const std::vector<CStdString>& a);
    void formatTreeItems(const std::vector<CStdString>& a);
    bool acceptAnswersFile(const CStdString& path);
    CStdString& variable(const CStdString& name);

    UninstallApp& app_;
    // The printers whose queues held jobs at the last askPrinterQueues.
    std::set<CStdString> busyQueues_;
    // Whether the product's scanner was connected when the tree was last asked for.
    bool scannerFound_ = false;
    // Where a fill builds each item's path and text; the tree keeps copies.
    CStdString pathBuffer_;
    CStdString textBuffer_;
};

// The text of a format piece with one conversion filled with a text: every conversion
// letter takes the text (with its flags, width and precision), "%%" gives "%". A format
// from a script can thus never read an argument that is not there.
CStdString formatWithText(const CStdString& format, const CStdString& text);
