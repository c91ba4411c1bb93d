#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The lines of a text file's bytes: LF ends a line and one CR before it is
/// dropped; nothing else is trimmed (blanks belong to the text). A last line
/// without LF still counts; an empty text has no lines.
std::vector<std::string> splitLines(std::string_view text);

/// A-Z to a-z; every other byte as it is. File names and keywords compare
/// without case in ASCII only, so the result never follows the user's locale.
constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Equality with ASCII letters compared without case (asciiLower).
bool equalsNoCase(std::string_view a, std::string_view b);

/// `text` ends with `suffix`, ASCII letters compared without case.
bool endsWithNoCase(std::string_view text, std::string_view suffix);

/// Characters of a file's content that a message quotes at most: a damaged
/// file may hold a value of megabytes, which no message box can show.
constexpr std::size_t kQuotedChars = 60;

/// A value read from a file as a message quotes it, the one form for every
/// such message: between two `mark`s, its first kQuotedChars characters and
/// an ellipsis (byte 0x85) when it is longer. The text is Windows-1252, one
/// byte per character, so the cut never splits a character; control
/// characters show as blanks, since a lone CR would break the box's line.
std::string quoteFileText(std::string_view text, char mark = '"');
