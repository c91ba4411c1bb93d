#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include <sys/stat.h>

#include "AtomicFile.h"
#include "FolderLock.h"
#include "IoError.h"
#include "Numbers.h"
#include "Paths.h"
#include "RegularFile.h"

namespace {

const std::string kGroup = "System";
/// Far beyond any settings file of ours: a larger one is no file to rewrite.
constexpr std::size_t kMaxFileBytes = 4 << 20;
/// How long a write waits for the other program's. Its write takes a moment
/// on any disk, but a program that was stopped holding the lock (not ended:
/// that releases it) must not keep this one from ending.
constexpr std::chrono::seconds kLockWait{30};

std::string pathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

/// The file's bytes, none when it does not exist. Throws IoError when it
/// exists but cannot be read whole, so that a write never replaces a file it
/// could not merge.
std::string currentText(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return {};
    std::string bytes = readRegularFile(path, kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        throw IoError(path, "read", "the file is too large for settings");
    return bytes;
}

/// The settings as read: unreadable ones read as defaults; only a write must
/// not go past them.
IniText readSettings(const std::string& path)
{
    try {
        return IniText(currentText(path), kGroup);
    } catch (const IoError&) {
        return IniText({}, kGroup);
    }
}

} // namespace

Settings::Settings()
    : Settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/Halcyon-Labs/Lumisonorium SW.conf"))
{
}

Settings::Settings(const QString& filePath)
    : m_file(filePath)
    , m_stored(readSettings(pathBytes(filePath)))
{
}

Settings::~Settings()
{
    if (m_unsynced)
        sync();
}

std::optional<QString> Settings::value(const QString& key) const
{
    const std::string k = key.toStdString();
    if (const auto changed = m_changes.find(k); changed != m_changes.end())
        return QString::fromStdString(changed->second);
    if (const auto stored = m_stored.value(k))
        return QString::fromStdString(*stored);
    return std::nullopt;
}

QString Settings::readString(const QString& key, const QString& defaultValue) const
{
    return value(key).value_or(defaultValue);
}

std::int32_t Settings::readInteger(const QString& key, std::int32_t defaultValue) const
{
    const auto text = value(key);
    if (!text)
        return defaultValue;
    const auto number = parseWholeNumber(text->toStdString());
    if (!number || *number < INT32_MIN || *number > INT32_MAX)
        return defaultValue;
    return static_cast<std::int32_t>(*number);
}

bool Settings::readBool(const QString& key, bool defaultValue) const
{
    return readInteger(key, defaultValue ? 1 : 0) != 0;
}

std::string Settings::readFolder(const QString& key, const std::string& defaultFolder) const
{
    const std::string folder = QFile::encodeName(readString(key, {})).toStdString();
    // A relative folder would follow whatever the current folder happens to
    // be; nothing keeps one, so it counts as missing. Asked of the file
    // system itself: Qt's file classes take ":/" for their resources.
    struct stat st {};
    if (!folder.starts_with('/') || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return withTrailingSlash(defaultFolder);
    return withTrailingSlash(folder);
}

void Settings::write(const QString& key, const QString& value)
{
    m_changes.insert_or_assign(key.toStdString(), value.toStdString());
    m_unsynced = true;
}

void Settings::writeString(const QString& key, const QString& value)
{
    write(key, value);
}

void Settings::writeInteger(const QString& key, std::int32_t value)
{
    write(key, QString::number(value));
}

void Settings::writeBool(const QString& key, bool value)
{
    write(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Settings::writeFolder(const QString& key, const std::string& folder)
{
    writeString(key, QFile::decodeName(QByteArray::fromStdString(folder)));
}

bool Settings::sync()
{
    m_unsynced = false;
    if (m_changes.empty())
        return true;
    const std::string path = pathBytes(m_file);
    try {
        const QString folder = QFileInfo(m_file).absolutePath();
        QDir().mkpath(folder);
        const FolderLock lock(pathBytes(folder), kLockWait);
        // Read under the lock: the other program's write is either all in
        // this text or still to come, and then it merges ours.
        std::string text = IniText(currentText(path), kGroup).withValues(m_changes);
        IniText written(std::move(text), kGroup);
        for (const auto& [key, text] : m_changes) {
            if (written.value(key) != text) [[unlikely]]
                throw IoError(path, "write", "the settings text could not be made (\"" + key + "\" would not read back)");
        }
        AtomicFile::writeWhole(path, written.text());
        m_stored = std::move(written);
        m_changes.clear();
        return true;
    } catch (const IoError& e) {
        // No box: the settings are written at exit, when nobody could act on
        // one; the old file stays as it was.
        std::fprintf(stderr, "Settings not saved. %s\n", e.what());
        return false;
    }
}

QString Settings::fileName() const
{
    return m_file;
}
