#include "app/shown_argument.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or
// 0 if it is not one: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8Length(std::string_view text, uint32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

}  // namespace

std::string ShownArgument(std::string_view text) {
  std::string out = "\"";
  size_t shown = 0;  // characters, whatever their bytes
  size_t i = 0;
  while (i < text.size() && shown < kShownArgumentLength) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = c >= 0x80 ? Utf8Length(text.substr(i), code) : 0;
               n > 0 && !(code >= 0x80 && code <= 0x9F)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // A control byte, a C1 control (each of its bytes), or a stray byte.
      const size_t n2 = n > 0 ? n : 1;
      for (size_t k = 0; k < n2; ++k) AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
      i += n2;
    }
    ++shown;
  }
  out += '"';
  if (i < text.size()) out += "...";
  return out;
}
