#pragma once
// The list data that computes its own items: the catalogue's manufacturers and printer
// models, the network computers the user names, the items of a provider library's list
// function, and the grid rows of the components whose languages leave out the interface
// language.

#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "gui/BoxData.h"

// The manufacturers of the global catalogue; "Printer" alone when it has no manufacturers.
class ManufacturerBoxData : public BoxData {
public:
    ManufacturerBoxData();
    std::unique_ptr<BoxData> Copy() const override { return std::make_unique<ManufacturerBoxData>(*this); }
    // Ignores the items given and reloads the names ("RemoveData" cannot shorten the list).
    void SetItems(const std::vector<CStdString>& items) override;
    void LoadManufacturers();
};

// Printer models of the global catalogue: "model|display text|stream|stream name|PrinterN".
class PrinterBoxData : public BoxData {
public:
    // One item per model (for its default driver), or one per stream it supports.
    explicit PrinterBoxData(bool oneItemPerModel);
    std::unique_ptr<BoxData> Copy() const override { return std::make_unique<PrinterBoxData>(*this); }

    // Makes the text the only manufacturer listed; the items stay as they are.
    void AddItem(const CStdString& item) override;
    void Fill() override;
    // Model names to include, and "~text" for texts that exclude a model containing them.
    void SetParameters(const std::vector<CStdString>& parameters) override;
    virtual void FillModels(std::vector<CStdString> manufacturers);

    // Appends the items of one manufacturer's models (every manufacturer's for an empty name).
    void GetModelItems(std::vector<CStdString>& out, const CStdString& manufacturer) const;

    const std::vector<CStdString>& includeNames() const { return include_; }
    const std::vector<CStdString>& excludeTexts() const { return exclude_; }

private:
    bool oneItemPerModel_;
    std::vector<CStdString> manufacturers_;
    std::vector<CStdString> include_;
    std::vector<CStdString> exclude_;
};

// Computers named by host name or dotted address ("name|rest"); the local computer and a
// second item of the same address are refused.
class ComputerBoxData : public BoxData {
public:
    std::unique_ptr<BoxData> Copy() const override { return std::make_unique<ComputerBoxData>(*this); }
    void AddItem(const CStdString& item) override;
    // The address an item names: its text before "|" when that is a dotted address, else
    // what that host name resolves to; empty when it cannot be found.
    static CStdString addressOf(const CStdString& item);
};

// The items of a list function exported by a provider library, computed on the list's
// worker thread. The function takes and returns the address of a standard vector of
// standard strings; the returned vector stays the library's.
class DllBoxData : public BoxData {
public:
    using ListFunction = std::vector<std::string>* (*)(std::vector<std::string>*);
    using SetupDebugLogFunction = void (*)(char*);

    // A path without a folder is taken from the program folder, never along a search path.
    DllBoxData(const CStdString& path, const CStdString& function, const CStdString& parameterText);
    // The copy shares the loaded library, which goes with the last of them.
    std::unique_ptr<BoxData> Copy() const override { return std::make_unique<DllBoxData>(*this); }

    void SetItems(const std::vector<CStdString>& items) override;
    void SetParameters(const std::vector<CStdString>& parameters) override;
    void Fill() override;

    const std::vector<CStdString>& parameters() const { return parameters_; }
    bool hasListFunction() const { return list_ != nullptr; }

private:
    std::shared_ptr<void> library_;
    ListFunction list_ = nullptr;
    std::vector<CStdString> parameters_;
};

namespace LanguageBoxData {
// Appends "component=languages" for every component of "install.clm" in the configuration
// folder that is not passed over by its skip flag.
void GetLanguageSupported(std::vector<CStdString>& out);
}  // namespace LanguageBoxData

// One row per component that does not support the interface language:
// "Components.<name>;<English language names joined by |>;<name>".
class LanguageGridData : public GridData {
public:
    void Fill() override;
};
