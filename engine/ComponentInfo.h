#pragma once
// Which of the package's components can be used on this machine, and whether the machine
// meets the product's hardware requirements. The map lists the components of "install.map"
// (each with its CIF main section, its languages from "install.clm" and its install folder
// from the uninstall log) and two entries of its own: PRODUCT, which compares processor
// speed, memory and free disk space with the product description, and DRIVERS, which checks
// the driver folder.

#include <map>
#include <memory>
#include <vector>

#include "foundation/CStdStr.h"

class ComponentInfo {
public:
    ComponentInfo() = default;
    virtual ~ComponentInfo() = default;
    ComponentInfo(const ComponentInfo&) = delete;
    ComponentInfo& operator=(const ComponentInfo&) = delete;

    virtual void SetComponentInfo();

    void setName(const CStdString& name) { name_ = name; }
    const CStdString& getName() const { return name_; }
    void setCifFileName(const CStdString& file) { cifFile_ = file; }
    const CStdString& getCifFileName() const { return cifFile_; }
    // Appends the short name unless the list holds it already (ignoring case).
    void addSubComponent(const CStdString& shortName);
    void getSubComponents(std::vector<CStdString>& list) const;

    void readCompStatus(const CStdString& cifPath);
    void readLangSupported();
    void readBaseDir();

    bool isUsable() const { return usable_; }
    void setUsable(bool usable) { usable_ = usable; }
    const CStdString& getMessage() const { return message_; }
    bool getRightsFlag() const { return rights_; }
    void setRightsFlag(bool rights) { rights_ = rights; }
    const CStdString& getBaseDir() const { return baseDir_; }
    const std::vector<CStdString>& getLanguages() const { return languages_; }
    unsigned getDiskSpace() const { return diskSpace_; }
    unsigned getDiskSpace2() const { return diskSpace2_; }

    // Forgets that the process-wide uninstall log was loaded here (tests start afresh).
    static void resetLogLoaded();

protected:
    CStdString name_;
    CStdString baseDir_;
    bool usable_ = false;
    CStdString message_;
    bool rights_ = true;
    std::vector<CStdString> languages_;
    unsigned diskSpace_ = 0;
    unsigned diskSpace2_ = 0;
    std::vector<CStdString> subComponents_;
    CStdString cifFile_;
};

class ProductStatus : public ComponentInfo {
public:
    ProductStatus();

    void SetComponentInfo() override;
    // -1 below a minimum (or rights missing), 2 below an acceptable value, 1 below a
    // recommended one, 0 when everything is met.
    int evaluateStatus();

    // The requirement's recommended, acceptable and minimum values in decimal; empty when
    // the product description does not give them.
    CStdString getRequirement(const CStdString& name) const;
    CStdString getAcceptRequirement(const CStdString& name) const;
    CStdString getMinRequirement(const CStdString& name) const;

    const std::vector<CStdString>& belowMinimum() const { return belowMinimum_; }
    const std::vector<CStdString>& belowAcceptable() const { return belowAcceptable_; }
    const std::vector<CStdString>& belowRecommended() const { return belowRecommended_; }
    int getStatus() const { return status_; }

private:
    std::map<CStdString, CStdString, NoCaseKeyOrder> requirements_;
    std::vector<CStdString> belowMinimum_;
    std::vector<CStdString> belowRecommended_;
    std::vector<CStdString> belowAcceptable_;
    int status_ = 0;
};

class ComponentInfoMap {
public:
    using Entries = std::map<CStdString, std::unique_ptr<ComponentInfo>>;

    ComponentInfoMap();
    bool CreatingMap();
    void addComponent(const CStdString& fullName);
    void readAllInfo();

    ComponentInfo* find(const CStdString& key) const;
    ProductStatus* product() const;
    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
};

// The requirement check of the start-up: reads every entry, gives PRODUCT the rights flag of
// all the others together, keeps it usable only while every other entry is usable too, and
// evaluates it. The product's status (see evaluateStatus).
int checkSystemRequirements(ComponentInfoMap& map);
