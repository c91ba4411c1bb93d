#pragma once

#include <memory>
#include <string>
#include <string_view>

/// The settings store over one input as the settings file, as both programs
/// use it: read at start by the player's and the converter's readers, written
/// back at exit, read again. Returns the first broken promise, "" when none:
/// a value outside its range (a folder that is neither its default nor an
/// existing absolute folder, a number outside its slider or group); a write
/// that fails, or that reads back other values than were written; a second
/// identical exit that changes the file; a value of another group or key of
/// the input that reads differently afterwards; or anything made beside the
/// file or in tempFolder(), which the caller points TMPDIR at. Needs Qt Core
/// only; one thread.
class SettingsCheck {
public:
    SettingsCheck();
    ~SettingsCheck();
    SettingsCheck(const SettingsCheck&) = delete;
    SettingsCheck& operator=(const SettingsCheck&) = delete;

    std::string check(std::string_view file);
    std::string tempFolder() const;

private:
    struct Rig;
    std::unique_ptr<Rig> m_rig;
};

/// For the fuzz program: one SettingsCheck for the whole run, with TMPDIR
/// pointed at its temporary folder.
std::string checkSettings(std::string_view file);
