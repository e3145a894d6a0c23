// Splitting a script line into words the way a POSIX shell does.
//
//   word word       blanks (spaces, tabs) separate words
//   'text'          literal text, nothing is special inside
//   "text"          text in which \" \\ \$ and \` stand for the second character
//   $'text'         text with the escapes \n \r \t \\ \' \" and \xHH
//   \c              the character c itself, outside quotes
//   # comment       a '#' at the start of a word ends the line
//
// Quoted and unquoted pieces that touch form one word, so field='a b' is the
// single word "field=a b", and '' is an empty word.
#ifndef TORIN_HOST_SCRIPT_LEXER_H
#define TORIN_HOST_SCRIPT_LEXER_H

#include <string>
#include <vector>

namespace torin_host {

// Splits `line` (without its line feed) into *words. Returns false with a
// message in *error for an unterminated quote or a line ending in a
// backslash; *words is then incomplete.
bool SplitScriptLine(const std::string& line, std::vector<std::string>* words, std::string* error);

}  // namespace torin_host

#endif
