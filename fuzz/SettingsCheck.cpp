/*
 * Feeds one input to the settings store as the settings file and plays a start and an exit of both
 * programs over it. A Rig, built once per SettingsCheck, owns a temporary tree of program, config
 * and temp folders. It learns the keys the programs write by writing defaults to a fresh file.
 * check() empties the config folder and writes the input as the file. It then reads and
 * range-checks the values and writes them back. Last it checks for leftover files, then a reread,
 * a second identical write and the other keys' values.
 */
#include "fuzz/SettingsCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "converter/ConverterSettings.h"
#include "platform/IniText.h"
#include "platform/Settings.h"
#include "player/PlayerSettings.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes; a file that cannot be opened reads as empty.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Drops ASCII blanks at both ends; an all-blank text gives an empty string.
std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n\v\f") - first + 1));
}

/// What an exit of both programs writes.
void writeBoth(Settings& s, const PlayerSettings& player, const ConverterSettings& converter)
{
    writePlayerSettings(s, player);
    writeConverterSettings(s, converter);
}

// Counts the folder's direct entries, not those of its subfolders.
std::size_t entries(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

struct SettingsCheck::Rig {
    QTemporaryDir root;
    // Members are built in order, so root exists before these paths are made from it; the whole
    // tree goes with the Rig.
    fs::path program = fs::path(root.path().toStdString()) / "program";
    fs::path config = fs::path(root.path().toStdString()) / "config";
    fs::path temp = fs::path(root.path().toStdString()) / "temp";
    fs::path file = config / "Lumisonorium SW.conf";
    std::set<std::string> ours; // the keys the two programs write

    Rig()
    {
        fs::create_directories(program / "Sessions");
        fs::create_directories(config);
        fs::create_directories(temp);
        Settings s(QFile::decodeName(file.c_str()));
        writeBoth(s, PlayerSettings{}, ConverterSettings{});
        s.sync();
        // The text before '=' on each line is taken as a key, whatever group the line is in.
        std::istringstream lines(slurp(file));
        for (std::string line; std::getline(lines, line);) {
            if (const auto eq = line.find('='); eq != std::string::npos)
                ours.insert(line.substr(0, eq));
        }
    }
};

SettingsCheck::SettingsCheck()
    : m_rig(std::make_unique<Rig>())
{
}

SettingsCheck::~SettingsCheck() = default;

std::string SettingsCheck::tempFolder() const
{
    return m_rig->temp.string();
}

std::string SettingsCheck::check(std::string_view bytes)
{
    Rig& r = *m_rig;
    const std::string appDir = r.program.string();
    const QString file = QFile::decodeName(r.file.c_str());
    // Empties the config folder, so no file of an earlier input remains and the count below sees
    // only this run.
    for (const auto& entry : fs::directory_iterator(r.config))
        fs::remove_all(entry.path());
    std::ofstream(r.file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    PlayerSettings player;
    ConverterSettings converter;
    bool refused = false;
    {
        Settings s(file);
        player = readPlayerSettings(s, appDir, PlayerSettings{});
        converter = readConverterSettings(s, appDir, ConverterSettings{});
        const PlayerFolders p = player.Folders, dp = defaultPlayerFolders(appDir);
        const ConverterFolders c = converter.Folders, dc = defaultConverterFolders(appDir);
        const std::pair<std::string, std::string> folders[] = {
            {p.SesDir, dp.SesDir},         {p.ImportMLProDir, dp.ImportMLProDir}, {p.ImportPsxDir, dp.ImportPsxDir},
            {p.SrcWavDir, dp.SrcWavDir},   {p.WavDir, dp.WavDir},                 {p.ImpExpDir, dp.ImpExpDir},
            {c.PresetsDir, dc.PresetsDir}, {c.SourceWavDir, dc.SourceWavDir},     {c.DestWavDir, dc.DestWavDir}};
        for (const auto& [folder, fallback] : folders) {
            // A folder other than its default must be absolute, end in '/' and exist: "/tmp" fails
            // for the missing slash.
            if (folder != fallback &&
                (folder.empty() || folder.front() != '/' || folder.back() != '/' || !fs::is_directory(folder)))
                return "the folder \"" + folder + "\" is neither its default nor an existing one";
        }
        if (player.Preset != 0 && player.Preset != 1)
            return "the player's preset group reads " + std::to_string(player.Preset);
        if ((converter.Preset != 0 && converter.Preset != 1) || converter.BufferSize < kBufferStepsMin ||
            converter.BufferSize > kBufferStepsMax || converter.PlayingLevel < kASLevelMin ||
            converter.PlayingLevel > kASLevelMax || converter.RecordingLevel < kASLevelMin ||
            converter.RecordingLevel > kASLevelMax)
            return "a converter value lies outside its control's range";
        writeBoth(s, player, converter);
        // sync() reporting failure counts as a refused write.
        refused = !s.sync();
        if (refused) {
            // Only a file that ends inside a quote, with no group of ours
            // before, can take no keys without a change to what it holds.
            if (IniText(std::string(bytes) + "\n\n[System]\nX=1", "System").value("X") == "1")
                return "the exit's write failed";
            if (slurp(r.file) != bytes)
                return "a refused write changed the file";
        }
    }
    // Only the settings file may remain in config, and temp, which checkSettings points TMPDIR at,
    // must be empty.
    if (entries(r.config) != 1 || entries(r.temp) != 0)
        return "a file was left beside the settings or in the temporary folder";
    if (refused)
        return {};
    const std::string after = slurp(r.file);
    {
        // A fresh store over the written file must read the same values.
        const Settings again(file);
        if (readPlayerSettings(again, appDir, PlayerSettings{}) != player ||
            readConverterSettings(again, appDir, ConverterSettings{}) != converter)
            return "what was written reads back different";
    }
    {
        Settings second(file);
        writeBoth(second, player, converter);
        second.sync();
    }
    // Writing the same values a second time must leave the bytes unchanged.
    if (slurp(r.file) != after)
        return "a second exit with the same values changed the file";

    // Every other group's values and the other keys of ours read as before.
    std::set<std::string> groups, keys;
    std::istringstream lines{std::string(bytes)};
    // Gathers the input's group names and keys, stopping once they number 128 between them. This
    // bounds the group-by-key loop below.
    for (std::string line; std::getline(lines, line) && groups.size() + keys.size() < 128;) {
        const std::string t = trimmed(line);
        if (t.starts_with('['))
            groups.insert(trimmed(t.substr(1, t.find(']') - 1)));
        else if (const auto eq = t.find('='); eq != std::string::npos)
            keys.insert(trimmed(t.substr(0, eq)));
    }
    for (const std::string& group : groups) {
        const IniText was(std::string(bytes), group), is(after, group);
        for (const std::string& key : keys) {
            // Every gathered key is compared in every gathered group, a missing value included;
            // only the programs' own keys in System may change.
            if ((group != "System" || !r.ours.count(key)) && was.value(key) != is.value(key))
                return "the value of \"" + key + "\" in \"" + group + "\" changed";
        }
    }
    return {};
}

std::string checkSettings(std::string_view file)
{
    // Made once and never deleted, so TMPDIR keeps pointing at a folder that exists for the rest
    // of the run.
    static SettingsCheck* check = [] {
        auto* c = new SettingsCheck;
        ::setenv("TMPDIR", c->tempFolder().c_str(), 1); // a program of its own: nothing to put back
        return c;
    }();
    return check->check(file);
}
