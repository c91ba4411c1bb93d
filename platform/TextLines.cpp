/*
 * Splits a file's bytes into lines, compares ASCII text without case, and quotes file content for
 * messages, cut to kQuotedChars characters.
 */
#include "TextLines.h"

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // `next` is taken before `end` is replaced, so a last line without LF still counts and
        // ends the loop.
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t len = end - start;
        // A CR ending a last line without LF is dropped too: "a\r\nb\r" gives "a" and "b".
        if (len > 0 && text[start + len - 1] == '\r')
            --len;
        lines.emplace_back(text.substr(start, len));
        start = next;
    }
    return lines;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string quoteFileText(std::string_view text, char mark)
{
    // A text of 61 characters keeps 60, then gets 0x85.
    const bool cut = text.size() > kQuotedChars;
    std::string quote(1, mark);
    for (const char c : text.substr(0, kQuotedChars))
        quote += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (cut)
        quote += '\x85';
    quote += mark;
    return quote;
}
