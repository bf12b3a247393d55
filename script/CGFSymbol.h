#pragma once
// The records of the newer script language: one per variable or built-in function in the
// driver's symbol table, and the same record type for the values that evaluation produces.
// The type numbers are the parser's token numbers of the same names, so the scanner hands a
// symbol's current type to the parser as its token.

#include <cstdint>
#include <memory>

#include "foundation/CStdStr.h"
#include "services/BuiltinFunctionRegistry.h"

// A text value. Literals, input variables, results and computed texts are shared, never
// copied, between the records and nodes that refer to them, and go when the last one does.
using CGFText = std::shared_ptr<const CStdString>;

enum CGFSymbolType : std::int32_t {
    kSymbolVariable = 260,  // a name without value
    kSymbolFunction = 261,  // a built-in function
    kSymbolNumber = 262,    // a 32-bit signed integer
    kSymbolText = 263,      // a text
};

class SymbolRecord {
public:
    SymbolRecord() = default;
    explicit SymbolRecord(const CStdString& symbolName) : name(symbolName) {}

    void setNumber(std::int32_t value) {
        type = kSymbolNumber;
        number = value;
        text.reset();
    }
    void setText(CGFText value) {
        type = kSymbolText;
        text = std::move(value);
    }
    void setFunction(BuiltinFunction value) {
        type = kSymbolFunction;
        function = std::move(value);
    }
    void setName(const CStdString& value) { name = value; }
    // The type, the value of a number or text (a variable without value takes only the
    // type), the name and the by-reference flag. A function is never copied.
    void copyFrom(const SymbolRecord& other);

    bool isValue() const { return type == kSymbolNumber || type == kSymbolText; }
    // A name that can be assigned or passed by reference.
    bool isVariable() const { return type == kSymbolVariable || isValue(); }

    std::int32_t type = kSymbolVariable;
    std::int32_t number = 0;
    CGFText text;
    BuiltinFunction function;
    CStdString name;
    bool byReference = false;
};

// A new shared text.
inline CGFText makeText(CStdString value) { return std::make_shared<const CStdString>(std::move(value)); }
