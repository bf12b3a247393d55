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

    void setName(const CStdStr<char>& name) { name_ = name; }
    const CStdStr<char>& getName() const { return name_; }
    void setCifFileName(const CStdStr<char>& file) { cifFile_ = file; }
    const CStdStr<char>& getCifFileName() const { return cifFile_; }
    // Appends the short name unless the list holds it already (ignoring case).
    void addSubComponent(const CStdStr<char>& shortName);
    void getSubComponents(std::vector<CStdStr<char>>& list) const;

    void readCompStatus(const CStdStr<char>& cifPath);
    void readLangSupported();
    void readBaseDir();

    bool isUsable() const { return usable_; }
    void setUsable(bool usable) { usable_ = usable; }
    const CStdStr<char>& getMessage() const { return message_; }
    bool getRightsFlag() const { return rights_; }
    void setRightsFlag(bool rights) { rights_ = rights; }
    const CStdStr<char>& getBaseDir() const { return baseDir_; }
    const std::vector<CStdStr<char>>& getLanguages() const { return languages_; }
    unsigned getDiskSpace() const { return diskSpace_; }
    unsigned getDiskSpace2() const { return diskSpace2_; }

    // Forgets that the process-wide uninstall log was loaded here (tests start afresh).
    static void resetLogLoaded();

protected:
    CStdStr<char> name_;
    CStdStr<char> baseDir_;
    bool usable_ = false;
    CStdStr<char> message_;
    bool rights_ = true;
    std::vector<CStdStr<char>> languages_;
    unsigned diskSpace_ = 0;
    unsigned diskSpace2_ = 0;
    std::vector<CStdStr<char>> subComponents_;
    CStdStr<char> cifFile_;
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
    CStdStr<char> getRequirement(const CStdStr<char>& name) const;
    CStdStr<char> getAcceptRequirement(const CStdStr<char>& name) const;
    CStdStr<char> getMinRequirement(const CStdStr<char>& name) const;

    const std::vector<CStdStr<char>>& belowMinimum() const { return belowMinimum_; }
    const std::vector<CStdStr<char>>& belowAcceptable() const { return belowAcceptable_; }
    const std::vector<CStdStr<char>>& belowRecommended() const { return belowRecommended_; }
    int getStatus() const { return status_; }

private:
    std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder> requirements_;
    std::vector<CStdStr<char>> belowMinimum_;
    std::vector<CStdStr<char>> belowRecommended_;
    std::vector<CStdStr<char>> belowAcceptable_;
    int status_ = 0;
};

class ComponentInfoMap {
public:
    using Entries = std::map<CStdStr<char>, std::unique_ptr<ComponentInfo>>;

    ComponentInfoMap();
    bool CreatingMap();
    void addComponent(const CStdStr<char>& fullName);
    void readAllInfo();

    ComponentInfo* find(const CStdStr<char>& key) const;
    ProductStatus* product() const;
    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
};

// The requirement check of the start-up: reads every entry, gives PRODUCT the rights flag of
// all the others together, keeps it usable only while every other entry is usable too, and
// evaluates it. The product's status (see evaluateStatus).
int checkSystemRequirements(ComponentInfoMap& map);
