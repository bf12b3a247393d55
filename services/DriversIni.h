#pragma once
// The driver catalogue "Drivers.ini": manufacturers, their models, and per model the driver
// kinds ("streams", such as "PS" and "PCL") with display names, INF files and settings that
// may differ by Windows version and interface language.
//
// In a model's section a key may be decorated: "Key.<language code>.<OS tag>", then
// "Key.<OS tag>", "Key.<language code>", "Key"; the first present wins. The OS tags are the
// catalogue's own ("95", "NT", "2K", "V32", "V64", "X64").
//
// The process-wide catalogue is loaded at start-up; a second file of the same format
// ("DriverUnst.ini") is read into a DriversIni object of its own.

#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/CStdStringList.h"
#include "foundation/IniFile.h"
#include "foundation/OSInfo.h"

class UninstallLog;

class DriversIni {
public:
    explicit DriversIni(const CStdString& path);
    ~DriversIni();
    DriversIni(const DriversIni&) = delete;
    DriversIni& operator=(const DriversIni&) = delete;

    bool load(const CStdString& path);
    bool hasPrinterName(const CStdString& printer);
    int printerNetworkLevel(const CStdString& printer);

    // The process-wide catalogue and its cache of display names.
    static IniFile& globalFile();
    static CStdStringList& globalNameCache();

    // Reads the file into the catalogue (the global one when none is given), adding to what
    // it holds; logs and returns false when the file cannot be read.
    static bool Initialize(const CStdString& path, IniFile* file = nullptr);
    static void getOsTag(const OSInfo& os, CStdString& tag);

    // Lists, each cleared first.
    static void getManufacturers(std::vector<CStdString>& list, IniFile* file = nullptr);
    // The models of one manufacturer (ignoring case), or of all when it is empty.
    static void getModels(std::vector<CStdString>& list, const CStdString& manufacturer,
                          IniFile* file = nullptr);
    // The model's supported streams; false when it has no section or no "Streams".
    static bool getStreams(const CStdString& model, std::vector<CStdString>& list, const OSInfo& os);
    static bool getSupportedStreams(const CStdString& model, std::vector<CStdString>& list);

    // Values; empty when missing.
    static CStdString getModelValueForOs(const CStdString& model, const CStdString& key, const OSInfo& os,
                                            IniFile* file = nullptr);
    static CStdString getModelValue(const CStdString& model, const CStdString& key, IniFile* file = nullptr);
    static CStdString getDefaultDriver(const CStdString& model);
    static bool isStreamSupported(const CStdString& model, const CStdString& stream, const OSInfo& os);
    static CStdString getStreamName(const IniSection& modelSection, const CStdString& stream);
    static CStdString getStreamOldName(const IniSection& modelSection, const CStdString& stream);
    static CStdString getStreamValue(const IniSection& modelSection, const CStdString& stream,
                                        const CStdString& osTag, const CStdString& setting);
    static bool getStreamSetting(const CStdString& model, CStdString stream, CStdString& out,
                                 const OSInfo& os, const CStdString& setting);
    static bool getStreamInf(const CStdString& model, const CStdString& stream, CStdString& out);
    static bool getStreamDisplayName(const CStdString& model, CStdString stream, CStdString& out);

    // Questions.
    static bool isScanner(const CStdString& identifier);
    static bool isKnownPrinterName(const CStdString& printer, IniFile* file = nullptr,
                                   CStdStringList* cache = nullptr);
    // The "NWLevel" of the first model named so or whose stream is named so; -1 when none.
    static int getNetworkLevel(const CStdString& printer, IniFile* file = nullptr);
    static bool findPrinterInf(const CStdString& printer, const OSInfo& os, IniFile* file = nullptr);
    static bool hasInfForPrinter(const CStdString& printer, IniFile* file = nullptr);

private:
    std::unique_ptr<IniFile> file_;
    std::unique_ptr<CStdStringList> cache_;
};

// Whether the uninstall log records the driver in its driver lists: kind 1 "DriverListNew",
// 0 "DriverList", -1 either (in that order); any other kind: false.
bool hasDriverList(const CStdString& driver, const UninstallLog& log, int kind);

// Whether an installed printer driver is the product's: the catalogue knows it as a printer
// name and has its INF file for this system, or the log records that the product installed it.
bool isProductDriver(const CStdString& driver, const UninstallLog& log);
