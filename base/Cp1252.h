#pragma once
// The output files are 8-bit text in the Windows-1252 code page; everything
// inside the program is UTF-8. These two functions are the only crossing.

#include <string>
#include <string_view>

namespace tarven {

// UTF-8 to Windows-1252. A character the code page lacks, and a malformed
// UTF-8 sequence, become "?": the file never receives broken bytes.
std::string utf8ToCp1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined are
// kept as the C1 control of the same number.
std::string cp1252ToUtf8(std::string_view bytes);

}  // namespace tarven
