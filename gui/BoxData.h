#pragma once
// The data behind list-like controls: a list box, combo box or menu reads a BoxData, a grid
// a GridData. Within an item "|" separates the fields (a list row's columns, a combo box
// item's text and value); a grid row's cells are joined by ";".

#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "gui/ControlData.h"

// One column of a list or grid: the heading and its width (-1: as wide as it needs).
struct ColumnInfo {
    CStdString heading;
    int width = -1;
};

// The image of one check state of a list ("Off", "On", "DisableOff", "DisableOn").
struct ItemImageInfo {
    CStdString state;
    CStdString file;
};

class BoxData : public ControlData {
public:
    BoxData() = default;
    // A copy of the same kind: each control made from one template item fills its own, so
    // two of them filling at once never share one.
    virtual std::unique_ptr<BoxData> Copy() const { return std::unique_ptr<BoxData>(new BoxData(*this)); }
    virtual std::vector<CStdString> GetItems() const { return items_; }
    virtual void SetItems(const std::vector<CStdString>& items) { items_ = items; }
    virtual void AddItem(const CStdString& item) { items_.push_back(item); }
    virtual void ClearItems() { items_.clear(); }
    virtual void AddColumn(const CStdString& heading, int width) { columns_.push_back({heading, width}); }
    virtual void AddItemImage(const CStdString& state, const CStdString& file) {
        itemImages_.push_back({state, file});
    }
    virtual std::vector<ColumnInfo>& GetColumns() { return columns_; }
    virtual std::vector<ItemImageInfo>& GetItemImages() { return itemImages_; }
    // Recomputes the items from the data's source; a plain list has none.
    virtual void Fill() {}
    virtual bool IsAsync() const { return async_; }
    // Parameters for the next Fill; a plain list takes none.
    virtual void SetParameters(const std::vector<CStdString>&) {}
    virtual void SetSkipHighlight(bool skip) { skipHighlight_ = skip; }
    virtual bool GetSkipHighlight() const { return skipHighlight_; }

protected:
    BoxData(const BoxData&) = default;

    bool async_ = false;

private:
    std::vector<ColumnInfo> columns_;
    std::vector<ItemImageInfo> itemImages_;
    std::vector<CStdString> items_;
    bool skipHighlight_ = false;
};

class GridData : public ControlData {
public:
    // Recomputes the rows; a plain grid keeps none (the script adds rows to the control).
    virtual void Fill() {}
    virtual std::vector<CStdString> GetRows() const { return rows_; }
    virtual void AddColumn(const CStdString& heading, int width) { columns_.push_back({heading, width}); }
    virtual std::vector<ColumnInfo>& GetColumns() { return columns_; }

protected:
    std::vector<CStdString> rows_;

private:
    std::vector<ColumnInfo> columns_;
};

// The TYPE of a list or combo box element, which chooses where its items come from.
enum class ListSource {
    Items,         // the element's DATA entries (no TYPE, or one not known)
    Script,        // only what the script adds
    Manufacturer,  // the catalogue's manufacturers
    Printer,       // the catalogue's models, one item per model
    PrinterEx,     // the catalogue's models, one item per driver stream
    Custom,        // a library's list function
    Computer,      // network computers the user names
};

ListSource listSourceOf(const CStdString& type);

// What a list element names for its source.
struct ListSourceSettings {
    CStdString libraryPath;  // full path
    CStdString function;
    CStdString functionParms;
};

// The data object of a list element of that source, new, owned by the caller. A list of the
// element's own items or of the script's gets a plain BoxData.
BoxData* makeListData(ListSource source, const ListSourceSettings& settings);

// The fields of one item, split at "|"; a field that begins with a quote may hold "|" up to
// its closing quote, and loses its quotes. An empty item has no fields.
std::vector<CStdString> splitItemFields(const CStdString& item);
// The parts between the delimiters exactly as written (no quotes, no trimming); an empty
// text has none.
std::vector<CStdString> splitWithoutTrimming(const CStdString& text, char delimiter);
// The data object of a grid: the language-mismatch rows, or a plain grid.
GridData* makeGridData(bool languageMismatch);
