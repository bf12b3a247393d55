#pragma once
// The program's string type: a narrow standard string (bytes in the ANSI code page) with
// case-insensitive compares, printf-style formatting, parts and edits. Case and white-space
// rules are those of the classic "C" locale, whatever the process locale is.

#include <cstdarg>
#include <cstddef>
#include <locale>
#include <string>

class wxString;

// Byte-wise compare ignoring ASCII case; the difference of the first differing folded bytes,
// taken as signed 8-bit values. 0 means equal.
int CompareNoCaseChars(const char* a, const char* b);

// Folds both texts to lower case and compares them with the swapped operands: positive when
// `a` sorts before `b`, negative when it sorts after, 0 when equal ignoring case.
int CollateNoCaseChars(const char* a, std::size_t aLen, const char* b, std::size_t bLen);

// The length of the byte-identical start of two texts of at least n bytes (up to n). Names
// that are compared or hashed over and over (paths in the logs) mostly share long starts.
std::size_t identicalPrefix(const char* a, const char* b, std::size_t n);

// CompareNoCaseChars of two texts with their sizes (each with its terminating NUL, as
// c_str() gives), taking their identical start eight bytes at a time.
int compareNoCaseTexts(const char* a, std::size_t aLen, const char* b, std::size_t bLen);

// A hash of the text folded to ASCII lower case: equal for texts equal ignoring case.
std::size_t hashNoCase(const char* text, std::size_t size);

// Equality ignoring ASCII case, of texts with their sizes.
bool equalNoCase(const char* a, std::size_t aLen, const char* b, std::size_t bLen);

template <typename CharT>
class CStdStr;

template <>
class CStdStr<char> : public std::string {
public:
    using std::string::string;

    CStdStr() = default;
    CStdStr(const char* s);  // NOLINT: implicit by design, like the standard string
    CStdStr(const CStdStr& other) = default;
    CStdStr(CStdStr&& other) noexcept = default;
    CStdStr(const std::string& s) : std::string(s) {}  // NOLINT
    CStdStr(std::string&& s) noexcept : std::string(std::move(s)) {}  // NOLINT

    CStdStr& operator=(const CStdStr& other);
    CStdStr& operator=(CStdStr&& other) noexcept = default;
    CStdStr& operator=(const std::string& other);
    CStdStr& operator=(const char* s) { return assignCString(s); }
    CStdStr& operator=(char c);

    CStdStr& operator+=(const CStdStr& other);
    CStdStr& operator+=(const std::string& other);
    CStdStr& operator+=(const char* s) { return appendCString(s); }
    CStdStr& operator+=(char c);

    CStdStr& assignCString(const char* s);
    CStdStr& appendCString(const char* s);

    int CompareNoCase(const char* s) const;
    int CollateNoCase(const char* s) const;
    bool EqualsNoCase(const char* s) const;
    int CompareNoCase(const std::string& s) const { return CompareNoCase(s.c_str()); }
    int CollateNoCase(const std::string& s) const;
    bool EqualsNoCase(const std::string& s) const { return CollateNoCase(s) == 0; }

    CStdStr& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CStdStr& FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    CStdStr& FormatWithString(const char* format, const CStdStr& value);
    CStdStr& FormatNumber(const char* format, int value);

    CStdStr Mid(int first, int count) const;
    CStdStr Mid(int first) const;
    CStdStr Left(int n) const;
    CStdStr Right(int n) const;

    int Replace(const char* oldText, const char* newText);
    int Replace(char oldChar, char newChar);
    void SetAt(int index, char c) { (*this)[static_cast<std::size_t>(index)] = c; }

    CStdStr& TrimLeft();
    CStdStr& TrimRight();

    CStdStr& ToUpper(const std::locale& loc);
    CStdStr& ToLower(const std::locale& loc);
    CStdStr& MakeUpper();
    CStdStr& MakeLower();

    int ReverseFind(const char* text, int position) const;
    char* GetBuffer(int n);
    int EraseAt(int index, int count);

    // Conversion for GUI calls, in the interface language's code page (defined on the GUI side).
    wxString ToWxString() const;
};

// The name the program uses for its string type.
using CStdString = CStdStr<char>;

CStdString operator+(const CStdString& a, const CStdString& b);
CStdString operator+(const CStdString& a, const char* b);
CStdString operator+(const char* a, const CStdString& b);
CStdString operator+(const CStdString& a, char b);
// Mixed with plain standard strings (substr() and library calls return those); without these
// the standard library's own operator+ makes such sums ambiguous.
CStdString operator+(const CStdString& a, const std::string& b);
CStdString operator+(const CStdString& a, std::string&& b);
CStdString operator+(const std::string& a, const CStdString& b);
CStdString operator+(std::string&& a, const CStdString& b);
CStdString operator+(char a, const CStdString& b);

// Ordering of case-insensitive maps and sets: true when `y` sorts before `x` ignoring case,
// so such containers iterate in descending case-insensitive order.
struct NoCaseKeyOrder {
    bool operator()(const CStdString& x, const CStdString& y) const {
        return CollateNoCaseChars(x.data(), x.size(), y.data(), y.size()) < 0;
    }
};

// The classic "C" locale's classes, independent of setlocale().
inline bool isCSpace(unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }
inline char toCLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char toCUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
