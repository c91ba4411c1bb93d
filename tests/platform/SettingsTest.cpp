/*
 * Checks Settings, a key store for group System in an INI-style file that the player and the
 * converter share. Values are written as text and read back, and any missing or malformed value
 * yields the caller's default. Folder values are accepted only if they name an existing absolute
 * folder. A sync rewrites only the lines of the keys it changed, waits while another FolderLock
 * holds the folder, and leaves the file untouched if the write fails. The two helpers read and
 * write raw bytes with QFile.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/FolderLock.h"
#include "platform/IoError.h"
#include "platform/Settings.h"
#include "support/FailingFileCalls.h"
#include "support/ScopedEnvironment.h"

namespace {

QByteArray fileText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the comparisons below fail instead of
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // A failed ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Settings, UserFileIsSharedByBothPrograms)
{
    Settings s;
    EXPECT_TRUE(s.fileName().endsWith("/Halcyon-Labs/Lumisonorium SW.conf")) << s.fileName().toStdString();
}

// Integers are stored in plain decimal and bools as 1 or 0; a text holding a comma and blanks
// comes back unchanged.
TEST(Settings, EveryValueIsStoredAsTextInGroupSystem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.conf");
    {
        Settings s(path);
        s.writeString("WavDir", "/home/u/My Waves, old/");
        s.writeInteger("BufferSize", 16384);
        s.writeInteger("Negative", -7);
        s.writeBool("RememberDirs", true);
        s.writeBool("Maximized", false);
        EXPECT_TRUE(s.sync());
    }
    const QByteArray text = fileText(path);
    EXPECT_TRUE(text.contains("[System]"));
    EXPECT_TRUE(text.contains("BufferSize=16384\n"));
    EXPECT_TRUE(text.contains("Negative=-7\n"));
    EXPECT_TRUE(text.contains("RememberDirs=1\n"));
    EXPECT_TRUE(text.contains("Maximized=0\n"));

    Settings s(path);
    EXPECT_EQ(s.readString("WavDir", "x"), "/home/u/My Waves, old/");
    EXPECT_EQ(s.readInteger("BufferSize", 0), 16384);
    EXPECT_EQ(s.readInteger("Negative", 0), -7);
    EXPECT_TRUE(s.readBool("RememberDirs", false));
    EXPECT_FALSE(s.readBool("Maximized", true));
}

TEST(Settings, MissingOrBrokenValuesReadAsTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.conf");
    writeFile(path, "[System]\n"
                    "Text=12x\n"
                    "Empty=\n"
                    "Huge=4294967296\n"
                    "Decimal=1.5\n"
                    "Blanked= 42\n"
                    "Two=2\n"
                    "Listed=a, b\n"
                    "[Other]\n"
                    "Elsewhere=5\n");
    Settings s(path);
    EXPECT_EQ(s.readInteger("Missing", 11), 11);
    // readInteger falls back to the default for text, empty, 32-bit overflow and decimals, but
    // accepts a leading blank.
    EXPECT_EQ(s.readInteger("Text", 11), 11);
    EXPECT_EQ(s.readInteger("Empty", 11), 11);
    EXPECT_EQ(s.readInteger("Huge", 11), 11) << "out of 32-bit range";
    EXPECT_EQ(s.readInteger("Decimal", 11), 11);
    EXPECT_EQ(s.readInteger("Blanked", 11), 42);
    EXPECT_EQ(s.readInteger("Elsewhere", 11), 11) << "only group System counts";
    // "12x" is no integer, so readBool returns whichever default it is given.
    EXPECT_TRUE(s.readBool("Text", true));
    EXPECT_FALSE(s.readBool("Text", false));
    EXPECT_TRUE(s.readBool("Two", false)) << "any non-zero integer is true";
    EXPECT_EQ(s.readString("Missing", "/d/"), "/d/");
    // An empty stored string is a value, not a miss; "a, b" reads back as "a,b".
    EXPECT_EQ(s.readString("Empty", "/d/"), "");
    EXPECT_EQ(s.readString("Listed", "/d/"), "a,b");
}

TEST(Settings, FolderRuleGivesAnExistingAbsoluteFolderWithOneSlashElseTheDefault)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("Sessions");
    ASSERT_TRUE(QDir().mkpath(real));
    writeFile(dir.filePath("file"), "x");
    const std::string r = QFile::encodeName(real).toStdString(), d = "/opt/lumi/Sessions";
    // Only an existing absolute folder is kept, with exactly one trailing slash added; a missing,
    // relative, non-folder or ":/" value gives the default plus a slash, and "/" stays "/".
    const std::pair<QString, std::string> cases[] = {{real + "/", r + "/"},        {real, r + "/"},
                                                     {dir.filePath("gone/"), d + "/"}, {"", d + "/"},
                                                     {"Sessions", d + "/"},       {dir.filePath("file"), d + "/"},
                                                     {":/", d + "/"},             {"/", "/"}};
    const QString path = dir.filePath("s.conf");
    ScopedEnvironment env;
    env.setCurrentFolder(dir.path().toStdString()); // the relative one exists from here, and still counts as missing
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toStdString());
        // Each case writes with one Settings object and reads with a fresh one.
        Settings(path).writeString("SesDir", stored);
        EXPECT_EQ(Settings(path).readFolder("SesDir", d), expected);
    }
}

TEST(Settings, TextsComeBackAsWrittenAndAnotherProgramsKeysSurvive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.conf");
    const QStringList texts = {"  two leading blanks", "@Variant(odd)", "@", "Übung – ドリル", "a;b=c#d"};
    Settings player(path);
    for (int i = 0; i < texts.size(); ++i)
        player.writeString(QStringLiteral("T%1").arg(i), texts[i]);
    // The converter syncs first; the player's later sync must merge its own keys rather than
    // overwrite the converter's.
    Settings converter(path); // opened, written and synced while the player's is open
    converter.writeString("GBXPSDir", "/home/u/Presets/");
    ASSERT_TRUE(converter.sync());
    ASSERT_TRUE(player.sync());

    const Settings after(path);
    EXPECT_EQ(after.readString("GBXPSDir", ""), "/home/u/Presets/");
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(after.readString(QStringLiteral("T%1").arg(i), ""), texts[i]);
}

TEST(Settings, AFailedWriteLeavesTheFileAsItWasNothingBesideAndOneLineOnStandardError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumisonorium SW.conf");
    const QByteArray before = "[Other]\nKept=a, b\n\n[System]\nF1x=10\nGBXPSDir=/u/Presets/\n";
    writeFile(path, before);
    // Each pass makes one file call fail during sync via g_failFileCall and resets it afterwards.
    for (const FileCall fails : {FileCall::Write, FileCall::Flush, FileCall::Close, FileCall::Link, FileCall::Rename}) {
        SCOPED_TRACE(static_cast<int>(fails));
        testing::internal::CaptureStderr();
        {
            Settings s(path);
            s.writeInteger("F1x", 99);
            g_failFileCall = fails;
            EXPECT_FALSE(s.sync());
            g_failFileCall = FileCall::None;
            EXPECT_EQ(s.readInteger("F1x", 0), 99) << "what was written still reads back";
        } // and is not tried again here
        const std::string said = testing::internal::GetCapturedStderr();
        // Exactly one line on stderr, naming the path and the I/O error.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path.toStdString() + "\": Input/output error"), std::string::npos) << said;
        EXPECT_EQ(fileText(path), before);
        // A single entry left in the folder means no temporary file stays behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
        EXPECT_EQ(Settings(path).readString("GBXPSDir", ""), "/u/Presets/");
    }
}

TEST(Settings, ValueTextsAreTheOnesQtWritesAndReads)
{
    // Earlier builds let QSettings make the text: what it wrote reads the
    // same, and a write makes the very bytes it would.
    const QStringList texts = {"/home/u/Sessions/", "", " ", "  lead", "trail ", "a;b=c#d", "a,b", "a, b", "x=y",
                               "q\"x\"", "back\\slash\\", "tab\there", "nl\nx\r", "bell\a\b\f\v", "c\x01" "f9",
                               "\x1b" "A", "@", "@@x", "@Variant(odd)", "@Invalid()", "[sec]", "; not a comment",
                               "Übung – ドリル \U0001F600", "del\x7f"};
    QTemporaryDir dir;
    const QString byQt = dir.filePath("qt.conf"), byUs = dir.filePath("us.conf");
    {
        QSettings qt(byQt, QSettings::IniFormat);
        Settings us(byUs);
        for (int i = 0; i < texts.size(); ++i) {
            // Keys are padded to two digits so that text order matches number order in both files.
            qt.setValue(QStringLiteral("System/T%1").arg(i, 2, 10, QLatin1Char('0')), texts[i]);
            us.writeString(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), texts[i]);
        }
    }
    EXPECT_EQ(fileText(byUs), fileText(byQt));
    const Settings read(byQt);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(read.readString(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "-"), texts[i]) << i;
}

TEST(Settings, AWriteChangesItsOwnLinesOnlyAndDecodesNothingElse)
{
    // The explicit length keeps the embedded zero bytes that the literal holds.
    const QByteArray variant = QByteArray("@Variant(\0\0\0\x7f" "Byep)", 19);
    const struct {
        QByteArray before;
        int f1x;          // read, -1 for none
        // F1x=5 replaces each existing F1x line in group System in place; SesDir is inserted right
        // after the first System header, or a new System group is appended after a blank line.
        QByteArray after; // with F1x=5 and SesDir=/s/ written
    } cases[] = {
        // A serialised value that claims 2 GiB, in no group and in another one.
        {"=" + variant, -1, "=" + variant + "\n\n[System]\nF1x=5\nSesDir=/s/\n"},
        {"[Other]\nK=" + variant + "\n", -1, "[Other]\nK=" + variant + "\n\n[System]\nF1x=5\nSesDir=/s/\n"},
        // Line ends, comments, blanks, the other program's keys in our group
        // and another group after it stay as they are; a value that spans
        // lines in quotes is one value.
        {"; mine\r\n[System]\r\nGBXPSDir = \"/u/a;\r\n[System]\r\nF1x=9\"\r\n  F1x = 1 ; old\r\nZ=@Point(1 2)\r\n\r\n"
         "[Later]\r\nF1x=3",
         1,
         "; mine\r\n[System]\r\nSesDir=/s/\r\nGBXPSDir = \"/u/a;\r\n[System]\r\nF1x=9\"\r\n  F1x =5; old\r\nZ=@Point(1 2)"
         "\r\n\r\n[Later]\r\nF1x=3"},
        // A quote that never closes takes in the rest of the file, but not
        // what goes below the header.
        {"[System]\nF1x=1\nK=\"open\n[Other]\nF1x=2", 1, "[System]\nSesDir=/s/\nF1x=5\nK=\"open\n[Other]\nF1x=2"},
        // A key given twice is set twice; a last line without a line end.
        {"[System]\nF1x=1\nF1x=2", 2, "[System]\nSesDir=/s/\nF1x=5\nF1x=5"},
    };
    // Each case gets a fresh folder and file, reads F1x, writes both keys, syncs and compares the
    // resulting bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("s.conf");
        writeFile(path, c.before);
        {
            Settings s(path);
            EXPECT_EQ(s.readInteger("F1x", -1), c.f1x);
            s.writeInteger("F1x", 5);
            s.writeString("SesDir", "/s/");
            ASSERT_TRUE(s.sync());
        }
        EXPECT_EQ(fileText(path), c.after);
    }
}

TEST(Settings, AWriteWaitsForTheOtherProgramsWriteAndKeepsItsKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.conf");
    writeFile(path, "[System]\nF1x=1\n");
    Settings player(path);
    player.writeInteger("F1x", 7);
    // The player's sync runs on its own thread, because it blocks until the converter's lock goes.
    std::atomic<bool> synced = false;
    std::thread exit;
    {
        // The converter's exit holds the lock longer than any give-up time
        // of the past, and writes its keys meanwhile.
        const FolderLock converter(QFile::encodeName(dir.path()).toStdString(), std::chrono::milliseconds(0));
        exit = std::thread([&] { synced = player.sync(); });
        // Waits 2.2 s while the lock is held, then writes the converter's keys before releasing
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        writeFile(path, "[System]\nF1x=1\nGBXPSDir=/u/P/\n");
        EXPECT_FALSE(synced) << "wrote without the lock";
    }
    exit.join();
    EXPECT_TRUE(synced);
    // The player's sync, once unblocked, re-reads the file, keeps GBXPSDir and changes only F1x.
    EXPECT_EQ(fileText(path), "[System]\nF1x=7\nGBXPSDir=/u/P/\n");
}

TEST(FolderLock, RefusesWhenTheHolderNeverLetsAndWithoutAFolder)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // A zero wait takes the lock at once and holds it until the test ends.
    const FolderLock holder(folder, std::chrono::milliseconds(0));
    try {
        const FolderLock lock(folder, std::chrono::milliseconds(50));
        ADD_FAILURE() << "locked twice";
    } catch (const IoError& e) {
        EXPECT_EQ(e.reason(), "another program held it for 50 ms");
    }
    // Locking a folder that does not exist throws IoError.
    EXPECT_THROW(FolderLock(folder + "/gone", std::chrono::milliseconds(0)), IoError);
}
