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
    explicit DriversIni(const CStdStr<char>& path);
    ~DriversIni();
    DriversIni(const DriversIni&) = delete;
    DriversIni& operator=(const DriversIni&) = delete;

    bool load(const CStdStr<char>& path);
    bool hasPrinterName(const CStdStr<char>& printer);
    int printerNetworkLevel(const CStdStr<char>& printer);

    // The process-wide catalogue and its cache of display names.
    static IniFile& globalFile();
    static CStdStringList& globalNameCache();

    // Reads the file into the catalogue (the global one when none is given), adding to what
    // it holds; logs and returns false when the file cannot be read.
    static bool Initialize(const CStdStr<char>& path, IniFile* file = nullptr);
    static void getOsTag(const OSInfo& os, CStdStr<char>& tag);

    // Lists, each cleared first.
    static void getManufacturers(std::vector<CStdStr<char>>& list, IniFile* file = nullptr);
    // The models of one manufacturer (ignoring case), or of all when it is empty.
    static void getModels(std::vector<CStdStr<char>>& list, const CStdStr<char>& manufacturer,
                          IniFile* file = nullptr);
    // The model's supported streams; false when it has no section or no "Streams".
    static bool getStreams(const CStdStr<char>& model, std::vector<CStdStr<char>>& list, const OSInfo& os);
    static bool getSupportedStreams(const CStdStr<char>& model, std::vector<CStdStr<char>>& list);

    // Values; empty when missing.
    static CStdStr<char> getModelValueForOs(const CStdStr<char>& model, const CStdStr<char>& key, const OSInfo& os,
                                            IniFile* file = nullptr);
    static CStdStr<char> getModelValue(const CStdStr<char>& model, const CStdStr<char>& key, IniFile* file = nullptr);
    static CStdStr<char> getDefaultDriver(const CStdStr<char>& model);
    static bool isStreamSupported(const CStdStr<char>& model, const CStdStr<char>& stream, const OSInfo& os);
    static CStdStr<char> getStreamName(const IniSection& modelSection, const CStdStr<char>& stream);
    static CStdStr<char> getStreamOldName(const IniSection& modelSection, const CStdStr<char>& stream);
    static CStdStr<char> getStreamValue(const IniSection& modelSection, const CStdStr<char>& stream,
                                        const CStdStr<char>& osTag, const CStdStr<char>& setting);
    static bool getStreamSetting(const CStdStr<char>& model, CStdStr<char> stream, CStdStr<char>& out,
                                 const OSInfo& os, const CStdStr<char>& setting);
    static bool getStreamInf(const CStdStr<char>& model, const CStdStr<char>& stream, CStdStr<char>& out);
    static bool getStreamDisplayName(const CStdStr<char>& model, CStdStr<char> stream, CStdStr<char>& out);

    // Questions.
    static bool isScanner(const CStdStr<char>& identifier);
    static bool isKnownPrinterName(const CStdStr<char>& printer, IniFile* file = nullptr,
                                   CStdStringList* cache = nullptr);
    // The "NWLevel" of the first model named so or whose stream is named so; -1 when none.
    static int getNetworkLevel(const CStdStr<char>& printer, IniFile* file = nullptr);
    static bool findPrinterInf(const CStdStr<char>& printer, const OSInfo& os, IniFile* file = nullptr);
    static bool hasInfForPrinter(const CStdStr<char>& printer, IniFile* file = nullptr);

private:
    std::unique_ptr<IniFile> file_;
    std::unique_ptr<CStdStringList> cache_;
};

// Whether the uninstall log records the driver in its driver lists: kind 1 "DriverListNew",
// 0 "DriverList", -1 either (in that order); any other kind: false.
bool hasDriverList(const CStdStr<char>& driver, const UninstallLog& log, int kind);
