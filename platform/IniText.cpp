#include "IniText.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// One UTF-16 code unit, as an escape gives it, in UTF-8; a lone surrogate
/// half has no UTF-8 form and becomes U+FFFD, as invalid input does elsewhere.
void appendUtf16Unit(std::string& out, char16_t unit)
{
    const unsigned u = unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

/// One logical line of the text from `pos` on, the way QSettings splits
/// them: blank lines and ';' comment lines are skipped, a backslash takes the
/// next character along (a line end too: a continued line), a quoted part
/// runs across line ends, and an unquoted ';' ends the line's content.
struct Line {
    std::size_t begin = 0, end = 0;
    std::size_t equals = npos; // the first unquoted "="
};

bool nextLine(std::string_view d, std::size_t& pos, Line& line)
{
    const std::size_t n = d.size();
    std::size_t start = pos;
    while (start < n && isBlank(d[start]))
        ++start;
    std::size_t i = start, equals = npos;
    bool inQuotes = false;
    while (i < n) {
        const char ch = d[i++];
        if (ch == '=') {
            if (!inQuotes && equals == npos)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < n) {
                const char next = d[i++];
                if (i < n && ((next == '\n' && d[i] == '\r') || (next == '\r' && d[i] == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == start + 1) { // a comment line
                while (i < n && d[i] != '\n' && d[i] != '\r')
                    ++i;
                while (i < n && isBlank(d[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line = {start, i, equals};
    return i > start;
}

/// Where the physical line holding `from` ends.
std::size_t lineEnd(std::string_view d, std::size_t from)
{
    while (from < d.size() && d[from] != '\n' && d[from] != '\r')
        ++from;
    return from;
}

} // namespace

IniText::IniText(std::string text, std::string group)
    : m_text(std::move(text))
    , m_group(std::move(group))
{
    if (m_text.size() >= UINT32_MAX)
        m_text.clear();
    const std::string_view d = m_text;
    if (const std::size_t lf = d.find('\n'); lf != npos && lf > 0 && d[lf - 1] == '\r')
        m_eol = "\r\n";
    // Two passes, the first to count: a file of nothing but short lines then
    // costs its entries and no more.
    std::size_t count = 0;
    for (const bool fill : {false, true}) {
        if (fill)
            m_entries.reserve(count);
        // A byte-order mark is not part of the first line.
        std::size_t pos = d.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        bool inGroup = false;
        Line line;
        while (nextLine(d, pos, line)) {
            // A line that runs to the end (no line end after it, an escaped
            // one, an open quote) takes in whatever is appended.
            m_openEnd = line.end == d.size();
            if (d[line.begin] == '[') {
                // The name ends at the first "]" of the line, or with the line.
                const std::string_view rest = d.substr(line.begin + 1, line.end - line.begin - 1);
                inGroup = trimmed(rest.substr(0, rest.find(']'))) == m_group;
                if (inGroup && !m_header) {
                    m_header = lineEnd(d, line.end);
                    // Running to the end, or past an escaped line end just
                    // before the real one, the line may take in a line end
                    // put after it.
                    m_headerOpen = line.end == d.size() || d[*m_header - 1] == '\r' || d[*m_header - 1] == '\n';
                }
                continue;
            }
            if (!inGroup || line.equals == npos)
                continue;
            ++count;
            if (!fill)
                continue;
            const std::string_view rawKey = d.substr(line.begin, line.equals - line.begin);
            const std::string_view k = trimmed(rawKey);
            const auto keyBegin = static_cast<std::uint32_t>(k.data() - d.data());
            m_entries.push_back({keyBegin, static_cast<std::uint32_t>(keyBegin + k.size()),
                                 static_cast<std::uint32_t>(line.equals + 1), static_cast<std::uint32_t>(line.end)});
        }
    }
}

std::string_view IniText::key(const Entry& e) const
{
    return std::string_view(m_text).substr(e.keyBegin, e.keyEnd - e.keyBegin);
}

std::optional<std::string> IniText::value(std::string_view k) const
{
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry& e) { return key(e) == k; });
    if (found == m_entries.rend())
        return std::nullopt;
    return unescape(std::string_view(m_text).substr(found->valueBegin, found->valueEnd - found->valueBegin));
}

std::string IniText::withValues(const std::map<std::string, std::string>& values) const
{
    struct Edit {
        std::size_t begin, end;
        std::string bytes;
    };
    std::vector<Edit> edits;
    std::set<std::string_view> present;
    for (const Entry& e : m_entries) {
        const auto v = values.find(std::string(key(e)));
        if (v == values.end())
            continue;
        present.insert(v->first);
        edits.push_back({e.valueBegin, e.valueEnd, escape(v->second)});
    }
    std::string added;
    for (const auto& [k, v] : values) {
        if (!present.count(k))
            added.append(m_eol).append(k).append("=").append(escape(v));
    }
    std::string out;
    out.reserve(m_text.size() + added.size() + 64);
    std::size_t from = 0;
    if (!added.empty() && m_header) {
        // Right below the header: whatever follows in the section, even a
        // value whose quote never closes, cannot take them in.
        if (m_headerOpen)
            added.insert(0, m_eol);
        edits.push_back({*m_header, *m_header, std::move(added)});
        added.clear();
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    for (const Edit& e : edits) {
        out.append(m_text, from, e.begin - from).append(e.bytes);
        from = e.end;
    }
    out.append(m_text, from);
    if (!added.empty()) {
        // No such section yet: a new one after a blank line, as Qt separates sections.
        if (!out.empty()) {
            if (m_openEnd || (out.back() != '\n' && out.back() != '\r'))
                out.append(m_eol);
            out.append(m_eol);
        }
        out.append("[").append(m_group).append("]").append(added).append(m_eol);
    }
    return out;
}

std::string IniText::escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    // Qt marks its serialised values with a leading "@": a text of that
    // start gets a second one.
    if (!value.empty() && value.front() == '@')
        out += '@';
    bool needsQuotes = false;
    // After a hexadecimal or NUL escape a hex digit would be read as part of
    // it, so it is escaped too.
    bool escapeNextIfDigit = false;
    static const char kHex[] = "0123456789abcdef";
    const auto hexEscape = [&out](unsigned char c) {
        out += "\\x";
        if (c >= 0x10)
            out += kHex[c >> 4];
        out += kHex[c & 0xF];
    };
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && hexDigit(ch) >= 0) {
            hexEscape(c);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0': out += "\\0"; escapeNextIfDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += ch;
            break;
        default:
            if (c <= 0x1F) {
                hexEscape(c);
                escapeNextIfDigit = true;
            } else {
                out += ch; // UTF-8 bytes stay as they are
            }
        }
    }
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

std::string IniText::unescape(std::string_view s)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                       {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    std::vector<std::string> items;
    std::string item;
    bool inQuotes = false, itemQuoted = false;
    std::size_t i = 0;
    std::size_t chopLimit = 0; // blanks before it came from escapes or quotes and stay
    const auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        chopLimit = item.size();
    };
    const auto chopTrailingBlanks = [&] {
        while (item.size() > chopLimit && (item.back() == ' ' || item.back() == '\t'))
            item.pop_back();
    };
    skipBlanks();
    while (i < s.size()) {
        const char ch = s[i];
        if (ch == '\\') {
            if (++i >= s.size()) {
                // Keeps the blanks before it, as it would if the file went
                // on: a line added after it must not change the value.
                chopLimit = item.size();
                break;
            }
            const char e = s[i++];
            const auto* named =
                std::find_if(std::begin(kEscapes), std::end(kEscapes), [e](const char* p) { return p[0] == e; });
            if (named != std::end(kEscapes)) {
                item += (*named)[1];
            } else if (e == 'x' && i < s.size() && hexDigit(s[i]) >= 0) {
                char16_t unit = 0;
                for (; i < s.size() && hexDigit(s[i]) >= 0; ++i)
                    unit = static_cast<char16_t>((unit << 4) + hexDigit(s[i]));
                appendUtf16Unit(item, unit);
            } else if (e >= '0' && e <= '7') {
                char16_t unit = static_cast<char16_t>(e - '0');
                for (; i < s.size() && s[i] >= '0' && s[i] <= '7'; ++i)
                    unit = static_cast<char16_t>((unit << 3) + (s[i] - '0'));
                appendUtf16Unit(item, unit);
            } else if (e == '\n' || e == '\r') {
                // A continued line: the line end is no part of the value.
                if (i < s.size() && (s[i] == '\n' || s[i] == '\r') && s[i] != e)
                    ++i;
            } // any other escaped character is dropped
            chopLimit = item.size();
        } else if (ch == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            if (!itemQuoted)
                chopTrailingBlanks();
            items.push_back(std::move(item));
            item.clear();
            itemQuoted = false;
            ++i;
            skipBlanks();
        } else {
            const std::size_t run = s.find_first_of(inQuotes ? "\\\"" : "\\\",", i);
            const std::size_t stop = run == npos ? s.size() : run;
            item.append(s, i, stop - i);
            i = stop;
        }
    }
    if (!itemQuoted)
        chopTrailingBlanks();
    items.push_back(std::move(item));
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        std::string_view v = items[k];
        if (v.substr(0, 2) == "@@")
            v.remove_prefix(1);
        if (k > 0)
            out += ',';
        out.append(v);
    }
    return out;
}
