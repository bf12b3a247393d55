/*
 * Turns a verb's arguments into plain words and named option values, and reads 32-bit numbers
 * strictly. parse() must run first: it clears the earlier results, then fills the word list and
 * the multimap that the other methods read. Numbers stay text until number() or signedNumber()
 * asks for them, so a bad one is reported at that point and not by parse().
 */
#include "platform/tool/Options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace plat {

// strtoull would accept "-1" and wrap it to a huge value, so a sign is refused beforehand. On
// failure out is left untouched.
bool parseNumber(const std::string& text, std::uint32_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // Three separate failures: errno for a value beyond 64 bits, *end for trailing text such as
    // the "x" of "3x", and the comparison for values such as 4294967296 that fit 64 bits but not
    // 32.
    if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Differs from the unsigned reader in letting a leading minus through; a plus is still refused.
bool parseSignedNumber(const std::string& text, std::int32_t& out) {
    if (text.empty() || text[0] == ' ' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool VerbOptions::parse(const char* verb, const std::vector<std::string>& args,
                        std::initializer_list<OptionRule> rules) {
    verb_ = verb;
    words_.clear();
    values_.clear();
    std::vector<option> table;
    // With a null flag and a value of 0, getopt_long returns 0 for each long option and tells them
    // apart through index. The entry of nulls after the loop marks the table's end.
    for (const auto& rule : rules) table.push_back({rule.name, rule.takesValue ? required_argument : no_argument, nullptr, 0});
    table.push_back({nullptr, 0, nullptr, 0});

    std::string program = std::string("machine ") + verb;
    // getopt_long wants writable char pointers, so argv points into these copies; storage must not
    // change size while argv is in use. The program name fills argv[0], which getopt skips.
    std::vector<std::string> storage(args);
    std::vector<char*> argv{program.data()};
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    // "-" keeps the words in place among the options; ":" reports a missing value apart.
    optind = 0;
    // With optind at 0 glibc starts afresh, so one parse does not continue another. The messages
    // of getopt itself are silenced because the loop prints its own.
    opterr = 0;
    int index = -1;
    // index goes back to -1 after each round, since getopt_long sets it only for a long option and
    // an old value would otherwise linger.
    for (int c; (c = getopt_long(argc, argv.data(), "-:", table.data(), &index)) != -1; index = -1) {
        if (c == 1) {
            words_.emplace_back(optarg);
        } else if (c == 0 && index >= 0) {
            // Stores the full name from the table, so a unique abbreviation such as "--desc" is
            // filed under "description". A flag gets an empty value, which is enough for has().
            values_.emplace(table[static_cast<std::size_t>(index)].name, optarg ? optarg : "");
        } else if (c == ':') {
            std::fprintf(stderr, "machine %s: %s needs a value\n", verb, argv[optind - 1]);
            return false;
        } else {
            std::fprintf(stderr, "machine %s: unknown option %s\n", verb, argv[optind - 1]);
            return false;
        }
    }
    for (int i = optind; i < argc; ++i) words_.emplace_back(argv[i]);  // after "--"
    return true;
}

std::string VerbOptions::text(const std::string& name, const std::string& fallback) const {
    auto range = values_.equal_range(name);
    // A multimap keeps equal keys in the order they were inserted, so the entry before the range's
    // end is the one given last.
    return range.first == range.second ? fallback : std::prev(range.second)->second;
}

std::vector<std::string> VerbOptions::all(const std::string& name) const {
    std::vector<std::string> out;
    auto range = values_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
}

template <typename Number>
bool VerbOptions::checked(const std::string& name, Number& out, Number fallback,
                          bool (*parseText)(const std::string&, Number&), const char* wanted) const {
    // The fallback is taken as it is, without a range check; only text from the command line is
    // parsed.
    if (!has(name)) {
        out = fallback;
        return true;
    }
    if (parseText(text(name), out)) return true;
    std::fprintf(stderr, "machine %s: --%s wants %s, not \"%s\"\n", verb_.c_str(), name.c_str(), wanted,
                 text(name).c_str());
    return false;
}

bool VerbOptions::number(const std::string& name, std::uint32_t& out, std::uint32_t fallback) const {
    return checked(name, out, fallback, parseNumber, "a number from 0 to 4294967295");
}

bool VerbOptions::signedNumber(const std::string& name, std::int32_t& out, std::int32_t fallback) const {
    return checked(name, out, fallback, parseSignedNumber, "a whole number");
}

}  // namespace plat
