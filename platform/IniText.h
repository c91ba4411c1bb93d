#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One group of an INI settings file, read and rewritten as text, in the
/// dialect QSettings writes: "[Section]" headers, key=value lines, ';'
/// comments, values quoted or backslash-escaped, UTF-8. Files written by
/// earlier builds, which let Qt make the text, read the same.
///
/// Only the group's own values are ever decoded, and only as plain text: a
/// serialised value such as "@Variant(...)" is a string like any other, so a
/// hostile file costs time and memory in proportion to its size. A rewrite
/// changes the value texts of the keys it sets, adds the missing ones below
/// the group's first header (or a new section at the end), and carries every
/// other byte through as it was: the other program's keys, other groups and
/// comments come back byte for byte. Plain C++, any thread.
class IniText {
public:
    /// Indexes `text` for the section named `group` (such as "System"). A
    /// text of 4 GiB or more reads as empty.
    IniText(std::string text, std::string group);

    /// The last value of `key` in the group, decoded: quotes and escapes
    /// resolved, the items of a list of unquoted commas joined with ",", a
    /// leading "@@" read as "@". None when the group has no such key.
    std::optional<std::string> value(std::string_view key) const;

    /// The text with every key of `values` set in the group to its value.
    std::string withValues(const std::map<std::string, std::string>& values) const;

    const std::string& text() const { return m_text; }

    /// A value as it is stored, escaped and quoted as QSettings does.
    static std::string escape(std::string_view value);
    /// A stored value's text decoded, as value() does.
    static std::string unescape(std::string_view stored);

private:
    // Offsets into a text of under 4 GiB, which settings files are far below:
    // a file of nothing but short lines costs 16 bytes a line.
    struct Entry {
        std::uint32_t keyBegin, keyEnd;     // the key, blanks around it excluded
        std::uint32_t valueBegin, valueEnd; // everything after the "=" up to the line's end or comment
    };

    std::string_view key(const Entry& e) const;

    std::string m_text;
    std::string m_group;
    std::vector<Entry> m_entries;          // the group's, in file order
    std::optional<std::size_t> m_header;   // end of the group's first header line
    bool m_headerOpen = false;             // that line may take in a line end put after it
    std::string_view m_eol = "\n";         // the file's own line end, for added lines
    bool m_openEnd = false;                // the last line runs to the end of the text
};
