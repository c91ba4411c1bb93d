#pragma once

#include <cstdint>
#include <string>

#include "converter/ConverterFolders.h"
#include "platform/AudioStrobe.h"

class Settings;

/// The options dialog's slider ranges, which the stored values are kept in.
constexpr std::int32_t kBufferStepsMin = 1, kBufferStepsMax = 16, kBufferStepsDefault = 8; // x 16 KB
constexpr std::int32_t kASLevelMin = 0, kASLevelMax = 100;

/// Everything the converter keeps between runs but "AppDir", as plain values;
/// the members' initial values are the options dialog's form defaults.
struct ConverterSettings {
    ConverterFolders Folders;
    std::int32_t BufferSize = kBufferStepsDefault;          // F12TrB1, x 16 KB
    std::int32_t Preset = 0;                                // F12RadGr1: 0 AudioStrobe, 1 Manual
    std::int32_t PlayingLevel = kAudioStrobePresetLevel;    // F12TrB7
    std::int32_t RecordingLevel = kAudioStrobePresetLevel;  // F12TrB2
    bool StoreWavFileName = true;       // F12ChB1
    bool RememberRecentFolders = false; // F12ChB2
    bool operator==(const ConverterSettings&) const = default;
};

/// Reads the converter's values. One that is missing or damaged takes its
/// value from `defaults`; a number outside its slider's range is taken to the
/// range's nearer end, as the slider would; a preset number other than 1
/// reads as 0 (AudioStrobe); the folders take theirs below `appDir` (the
/// program folder without a trailing "/") by the folder rule of
/// Settings::readFolder.
ConverterSettings readConverterSettings(const Settings& settings, const std::string& appDir,
                                        const ConverterSettings& defaults);

/// Writes the converter's values but "AppDir"; the caller syncs. The player's
/// values and keys this program does not know stay in the file.
void writeConverterSettings(Settings& settings, const ConverterSettings& values);
