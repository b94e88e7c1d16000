#pragma once
#include <string>
#include <string_view>

namespace Platform {

// The game's text is Windows-1252; the platform edges speak UTF-8.
std::string Cp1252ToUtf8(std::string_view text);
// Characters with no Windows-1252 form become '?'.
std::string Utf8ToCp1252(std::string_view text);
// False when the UTF-8 text holds a character that Windows-1252 cannot hold.
bool Utf8ToCp1252Exact(std::string_view text, std::string& out);

// Case folding of one Windows-1252 byte (ASCII and the accented Latin letters).
unsigned char FoldCp1252(unsigned char c);
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
// Wildcard match with '*' and '?', ignoring case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace Platform
