/*
 * Scans one script line from left to right and cuts it into words. Split skips blanks and stops at
 * the end of the line or at a comment; ReadWord then gathers one word, passing each quoted piece
 * to the reader for its kind. All of them share position_, and a quote reader starts with it on
 * the opening character and leaves it just past the closing quote. That is how touching pieces end
 * up in the same word.
 */
#include "script_lexer.h"

namespace torin_host {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Returns -1 for anything that is not a hex digit, which callers use as the stop test.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class LineLexer {
  public:
    explicit LineLexer(const std::string& line) : line_(line) {}

    bool Split(std::vector<std::string>* words, std::string* error) {
        words->clear();
        while (true) {
            while (position_ < line_.size() && IsBlank(line_[position_])) ++position_;
            // '#' is tested only here, between words, so a#b remains one word.
            if (position_ >= line_.size() || line_[position_] == '#') return true;
            std::string word;
            if (!ReadWord(&word, error)) return false;
            // The word is added even when empty, which is how '' becomes an argument of its own.
            words->push_back(std::move(word));
        }
    }

  private:
    bool ReadWord(std::string* word, std::string* error) {
        while (position_ < line_.size() && !IsBlank(line_[position_])) {
            char c = line_[position_];
            bool read = true;
            if (c == '\'') {
                read = ReadSingleQuoted(word, error);
            } else if (c == '"') {
                read = ReadDoubleQuoted(word, error);
            } else if (c == '$' && position_ + 1 < line_.size() && line_[position_ + 1] == '\'') {
                // A '$' without a following single quote falls through to the last branch and is
                // an ordinary character.
                read = ReadAnsiQuoted(word, error);
            } else if (c == '\\') {
                if (position_ + 1 >= line_.size()) {
                    *error = "the line ends with a backslash";
                    return false;
                }
                word->push_back(line_[position_ + 1]);
                position_ += 2;
            } else {
                word->push_back(c);
                ++position_;
            }
            if (!read) return false;
        }
        return true;
    }

    bool ReadSingleQuoted(std::string* word, std::string* error) {
        size_t end = line_.find('\'', position_ + 1);
        if (end == std::string::npos) {
            *error = "unterminated single quote";
            return false;
        }
        // In field='a b' the quotes are at 6 and 10, so 10 - 6 - 1 = 3 characters are appended and
        // scanning resumes at 11.
        word->append(line_, position_ + 1, end - position_ - 1);
        position_ = end + 1;
        return true;
    }

    bool ReadDoubleQuoted(std::string* word, std::string* error) {
        for (size_t i = position_ + 1; i < line_.size(); ++i) {
            char c = line_[i];
            if (c == '"') {
                position_ = i + 1;
                return true;
            }
            if (c == '\\' && i + 1 < line_.size()) {
                char next = line_[i + 1];
                // Before any other character the backslash is kept: "\n" gives a backslash and an
                // n, not a line feed.
                if (next == '"' || next == '\\' || next == '$' || next == '`') {
                    word->push_back(next);
                    ++i;
                    continue;
                }
            }
            word->push_back(c);
        }
        *error = "unterminated double quote";
        return false;
    }

    bool ReadAnsiQuoted(std::string* word, std::string* error) {
        // Starts two characters on, past both the '$' and the quote.
        for (size_t i = position_ + 2; i < line_.size(); ++i) {
            char c = line_[i];
            if (c == '\'') {
                position_ = i + 1;
                return true;
            }
            if (c != '\\' || i + 1 >= line_.size()) {
                word->push_back(c);
                continue;
            }
            // Consuming the escaped character here keeps \' from closing the quote.
            char next = line_[++i];
            switch (next) {
                case 'n':
                    word->push_back('\n');
                    break;
                case 'r':
                    word->push_back('\r');
                    break;
                case 't':
                    word->push_back('\t');
                    break;
                case '\\':
                case '\'':
                case '"':
                    word->push_back(next);
                    break;
                case 'x': {
                    int value = 0, digits = 0;
                    // Takes at most two digits, so the value fits a byte: \x414 gives 4 * 16 + 1 =
                    // 65, 'A', followed by a plain 4.
                    while (digits < 2 && i + 1 < line_.size() && HexDigit(line_[i + 1]) >= 0) {
                        value = value * 16 + HexDigit(line_[++i]);
                        ++digits;
                    }
                    if (digits == 0) {
                        // With no digit after it, \x is kept literally.
                        word->append("\\x");
                    } else {
                        word->push_back(static_cast<char>(value));
                    }
                    break;
                }
                default:  // unknown escapes stay as they are, as in the shell
                    word->push_back('\\');
                    word->push_back(next);
            }
        }
        *error = "unterminated $'...' quote";
        return false;
    }

    // A reference, not a copy: the line must outlive the lexer, as it does in SplitScriptLine,
    // where the lexer is a temporary.
    const std::string& line_;
    size_t position_ = 0;
};

}  // namespace

bool SplitScriptLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
    return LineLexer(line).Split(words, error);
}

}  // namespace torin_host
