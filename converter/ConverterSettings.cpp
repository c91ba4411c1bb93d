/*
 * Maps ConverterSettings to and from the settings file, one fixed key per field. The reader turns
 * each stored value into one the options dialog can show. Folders go through Settings::readFolder
 * with defaults under appDir, numbers through readInteger and a clamp, and switches through
 * readBool. The writer stores every field under the same keys the reader uses.
 */
#include "converter/ConverterSettings.h"

#include <QString>
#include <algorithm>

#include "platform/Settings.h"

ConverterSettings readConverterSettings(const Settings& settings, const std::string& appDir,
                                        const ConverterSettings& defaults)
{
    const ConverterFolders folders = defaultConverterFolders(appDir);
    // The clamp is applied after the fallback is chosen. A stored 40 for the buffer becomes 16 and
    // a stored 0 becomes 1, and a default outside the range would be clamped the same way.
    const auto number = [&settings](const char* key, std::int32_t fallback, std::int32_t min, std::int32_t max) {
        return std::clamp(settings.readInteger(QLatin1String(key), fallback), min, max);
    };
    ConverterSettings read;
    read.Folders = {settings.readFolder(QStringLiteral("GBXPSDir"), folders.PresetsDir),
                    settings.readFolder(QStringLiteral("GBXWSDir"), folders.SourceWavDir),
                    settings.readFolder(QStringLiteral("GBXWDDir"), folders.DestWavDir)};
    read.BufferSize = number("F12TrB1", defaults.BufferSize, kBufferStepsMin, kBufferStepsMax);
    // Only an exact 1 selects Manual, so a stored 2 or -1 reads as AudioStrobe. A missing key
    // takes defaults.Preset, which goes through the same test.
    read.Preset = settings.readInteger(QStringLiteral("F12RadGr1"), defaults.Preset) == 1 ? 1 : 0;
    read.PlayingLevel = number("F12TrB7", defaults.PlayingLevel, kASLevelMin, kASLevelMax);
    read.RecordingLevel = number("F12TrB2", defaults.RecordingLevel, kASLevelMin, kASLevelMax);
    read.StoreWavFileName = settings.readBool(QStringLiteral("F12ChB1"), defaults.StoreWavFileName);
    read.RememberRecentFolders = settings.readBool(QStringLiteral("F12ChB2"), defaults.RememberRecentFolders);
    return read;
}

// Nothing is clamped on write: a value out of range is stored as given and brought into range by
// the next read.
void writeConverterSettings(Settings& settings, const ConverterSettings& values)
{
    settings.writeFolder(QStringLiteral("GBXPSDir"), values.Folders.PresetsDir);
    settings.writeFolder(QStringLiteral("GBXWSDir"), values.Folders.SourceWavDir);
    settings.writeFolder(QStringLiteral("GBXWDDir"), values.Folders.DestWavDir);
    settings.writeInteger(QStringLiteral("F12TrB1"), values.BufferSize);
    settings.writeInteger(QStringLiteral("F12RadGr1"), values.Preset);
    settings.writeInteger(QStringLiteral("F12TrB7"), values.PlayingLevel);
    settings.writeInteger(QStringLiteral("F12TrB2"), values.RecordingLevel);
    settings.writeBool(QStringLiteral("F12ChB1"), values.StoreWavFileName);
    settings.writeBool(QStringLiteral("F12ChB2"), values.RememberRecentFolders);
}
