#pragma once
// What an XML 1.0 document can carry: well-formed UTF-8 of the characters
// #x9, #xA, #xD, #x20-#xD7FF, #xE000-#xFFFD and #x10000-#x10FFFF. Anything
// else (a control character, a lone surrogate, broken UTF-8) would make the
// document one that no parser accepts.
#include <string>
#include <string_view>

namespace corvenna {

bool IsXmlText(std::string_view utf8);

// The text with every byte that is not part of such a character written as
// \xNN (NUL as \x00, a lone surrogate as its three bytes), for messages.
std::string EscapeNonXmlText(std::string_view utf8);

// A value as a message quotes it: escaped so, in double quotes, and of a long
// one only its start and its length ("12345678..." (1048576 bytes)), so that
// a megabyte of the reply is not copied into a message.
std::string QuotedExcerpt(std::string_view utf8);
// A text a message names bare (an id, an error): escaped so, and quoted as
// above when it is long.
std::string BareExcerpt(std::string_view utf8);

}  // namespace corvenna
