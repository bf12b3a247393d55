#pragma once
// Text keys between percent signs ("%Uninstall.CancelRusure%") replaced from a source of
// texts, the language table by default; then built-in variables between dollar signs.

#include "foundation/CStdStr.h"

class Resolver {
public:
    virtual ~Resolver() = default;
    // The text for a key; the base class asks the language table (NlsFile::GetString).
    virtual CStdStr<char> lookup(const CStdStr<char>& key);
};

// Percent signs pair up from left to right; a key whose text is empty stays as written.
// A key met again while its own text is being resolved stays as written too, with a log line.
CStdStr<char> resolveTextWith(const CStdStr<char>& text, Resolver& resolver);
CStdStr<char> resolveText(const CStdStr<char>& text);
