#pragma once
// Option parsing for the `machine` tool's verbs: getopt_long over a verb's arguments, with
// numbers checked whole ("--version 3x" is refused, not read as 3).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace plat {

// A long option of a verb: "--name VALUE", or a flag without a value.
struct OptionRule {
    const char* name;  // without the leading "--"
    bool takesValue;
};

class VerbOptions {
public:
    // Parses `args` (the words after the machine folder) as the options of `verb`. Options
    // may stand anywhere; "--" ends them. False, after saying why on stderr, for an unknown
    // option or a missing value.
    bool parse(const char* verb, const std::vector<std::string>& args, std::initializer_list<OptionRule> rules);

    // The words that are not options, in order.
    const std::vector<std::string>& words() const { return words_; }
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    // The last value given (options given more than once keep each value, see all()).
    std::string text(const std::string& name, const std::string& fallback = "") const;
    std::vector<std::string> all(const std::string& name) const;
    // A checked number (decimal, 0x hexadecimal or 0 octal); the fallback when the option is
    // absent. False, after saying why on stderr, when the value is no number in range.
    bool number(const std::string& name, std::uint32_t& out, std::uint32_t fallback = 0) const;
    bool signedNumber(const std::string& name, std::int32_t& out, std::int32_t fallback = 0) const;

private:
    template <typename Number>
    bool checked(const std::string& name, Number& out, Number fallback,
                 bool (*parseText)(const std::string&, Number&), const char* wanted) const;

    std::string verb_;
    std::vector<std::string> words_;
    std::multimap<std::string, std::string> values_;
};

// A whole text read as an unsigned or signed 32-bit number; false for anything else.
bool parseNumber(const std::string& text, std::uint32_t& out);
bool parseSignedNumber(const std::string& text, std::int32_t& out);

}  // namespace plat
