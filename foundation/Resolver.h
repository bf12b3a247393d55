#pragma once
// Text keys between percent signs ("%Uninstall.CancelRusure%") replaced from a source of
// texts, the language table by default; then built-in variables between dollar signs.

#include "foundation/CStdStr.h"

class Resolver {
public:
    virtual ~Resolver() = default;
    // The text for a key; the base class asks the language table (NlsFile::GetString).
    virtual CStdString lookup(const CStdString& key);
};

// Percent signs pair up from left to right; a key whose text is empty stays as written.
// A key met again while its own text is being resolved stays as written too, with a log line.
CStdString resolveTextWith(const CStdString& text, Resolver& resolver);
CStdString resolveText(const CStdString& text);
