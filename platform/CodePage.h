#pragma once
// Code-page conversion. "ANSI" is the machine's ANSI code page (setting ansi_codepage,
// default 1252); characters it cannot hold become "?".

#include <cstdint>
#include <string>

namespace plat {

std::uint32_t ansiCodePage();
std::u16string ansiToUtf16(const std::string& text, std::uint32_t codePage = 0);
std::string utf16ToAnsi(const std::u16string& text, std::uint32_t codePage = 0);
std::string ansiToUtf8(const std::string& text, std::uint32_t codePage = 0);
std::string utf8ToAnsi(const std::string& text, std::uint32_t codePage = 0);

}  // namespace plat
