/*
 * Runs the whole start-up, or TForm1::FormCreate alone, against a private program folder holding
 * copies of the shipped data files, a user wave and a separate launch folder. Tests that call
 * startUp queue a zero-delay timer that runs inside start-up's event loop once the windows exist,
 * reads what it needs through the global form pointers, and closes Form1 to end it. After startUp
 * returns, those pointers are null, so every value is captured inside the timer. ScriptedPrompts
 * records each message shown instead of blocking, and PrivateSettings keeps every read and write
 * away from the user's own settings file.
 */
#include <gtest/gtest.h>

#include "engine/Generators.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/SampleTables.h"
#include "engine/SessionFile.h"
#include "engine/ValueTables.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "player/EditorGrid.h"
#include "player/PlaybackLock.h"
#include "player/PlayerModel.h"
#include "player/Sonavisp.h"
#include "player/StartUp.h"
#include "player/Unit1.h"
#include "player/Unit10.h"
#include "player/Unit11.h"
#include "player/Unit2.h"
#include "player/Unit4.h"
#include "player/Unit7.h"
#include "player/Unit8.h"
#include "support/Legibility.h"
#include "support/PrivateSettings.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;

namespace {

// A program folder holding the shipped data files, and a launch folder beside
// it; the current folder is put back afterwards. Settings start empty.
struct StartUp : ::testing::Test {
    PrivateSettings settings; // first: before any window reads them
    // The process id and test name make the folder unique per run and per test, so tests never
    // share files.
    fs::path root = fs::temp_directory_path() /
                    ("lumi-start-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path program = root / "program";
    fs::path launch = root / "launch";
    ScopedEnvironment env;
    ScriptedPrompts script;

    StartUp()
    {
        env.keepCurrentFolder(); // start-up moves it
        fs::create_directories(program / "User_Waves");
        fs::create_directories(launch);
        fs::copy_file(fs::path(LUMI_BIN_DIR) / "DatLU.dat", program / "DatLU.dat");
        fs::copy_file(fs::path(LUMI_BIN_DIR) / kHeartBeatFile, program / kHeartBeatFile);
        for (const char* name : kBuiltInWaveFiles)
            fs::copy_file(fs::path(LUMI_BIN_DIR) / name, program / name);
        // Every byte of the user wave is 1, so each 16-bit sample reads 0x0101, which the
        // user-wave test checks.
        std::ofstream((program / "User_Waves" / "Mine.pcm").string(), std::ios::binary)
            << std::string(2 * kWaveLen, '\1');
    }
    ~StartUp() override
    {
        fs::remove_all(root);
        // FormCreate sets a global help file; resetting it keeps the next test from seeing this
        // test's path.
        setHelpFile({});
        PlaybackLock::clear();
    }

    LaunchInfo launchWith(QStringList arguments = {}) const
    {
        return {QString::fromStdString(program.string()), QString::fromStdString(launch.string()), arguments};
    }
};

} // namespace

TEST_F(StartUp, CreatesTheWindowsInOrderAndShowsANewSession)
{
    QStringList order;
    QString caption;
    bool shown = false;
    bool modified = true;
    QStringList playbackValues;
    // The lambda runs only once start-up's event loop spins; modified starts true and shown false,
    // so a callback that never runs fails the test.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : startUpWindows())
            order << w->objectName();
        caption = Form1->windowTitle();
        playbackValues = {Form7->Label4->text(), Form7->Label5->text(), Form7->Label6->text()};
        shown = Form1->isVisible();
        modified = Form1->model().Ses->SesModified;
        Form1->close();
    });
    EXPECT_EQ(startUp(launchWith()), 0);
    EXPECT_EQ(order, QStringList({"Form1", "Form2", "Form3", "Form4", "Form7", "Form8", "Form5", "Form10", "Form11",
                                  "Form13", "Form14"}));
    EXPECT_EQ(caption, "Lumisonorium SW 3.8 - []");
    EXPECT_EQ(playbackValues, QStringList({"1", "0:00", "0:00"}));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(modified);
    EXPECT_TRUE(script.shown.empty());
    // By the time startUp returns, the global form pointers and the window list are cleared.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_TRUE(startUpWindows().empty());
}

TEST_F(StartUp, UnusableDataFilesEndItWithAMessageNamingTheFile)
{
    struct Case {
        const char* file;
        // A nonzero keep truncates the file to that many bytes; zero deletes it.
        std::uintmax_t keep; // bytes left; 0 removes the file
    };
    const Case cases[] = {{"DatLU.dat", 0}, {"DatLU.dat", 2000}, {"HrtBeat.pcm", 100}, {"Sine.pcm", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::to_string(c.keep));
        const fs::path file = program / c.file;
        const fs::path saved = root / "saved";
        // The file is saved first and restored afterwards, so each case breaks only its own file.
        fs::copy_file(file, saved, fs::copy_options::overwrite_existing);
        if (c.keep)
            fs::resize_file(file, c.keep);
        else
            fs::remove(file);
        script.shown.clear();
        EXPECT_NE(startUp(launchWith()), 0);
        // Exactly one error message is shown, and its text names the broken file.
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(script.shown[0].text.contains(c.file)) << script.shown[0].text.toStdString();
        EXPECT_EQ(Form1, nullptr);
        fs::copy_file(saved, file, fs::copy_options::overwrite_existing);
    }
}

TEST_F(StartUp, FormCreateSetsFoldersTablesAndUserWavesWithoutMarkingTheSession)
{
    PlayerModel model;
    TForm1 form(model);
    ASSERT_TRUE(form.FormCreate(launchWith()));
    // Paths are compared through canonical because the temporary folder may sit behind a symbolic
    // link; AppDir keeps the path as given.
    const std::string dir = fs::canonical(program).string();
    EXPECT_EQ(model.AppDir, program.string());
    EXPECT_EQ(model.UserWavesDir, program.string() + "/User_Waves/");
    EXPECT_EQ(fs::canonical(fs::current_path()).string(), dir);
    EXPECT_EQ(helpFile().toStdString(), program.string() + "/Lumisono.hlp");
    EXPECT_FALSE(model.Ses->SesModified) << "nothing ran a change handler";
    EXPECT_FALSE(model.Tables.ToneNames[1].empty());
    EXPECT_EQ(ModSineTable[250], 1.0f);
    EXPECT_EQ(ModSineTable[750], -1.0f);
    EXPECT_GE(form.ComboBox1->findText("Mine"), 0);
    EXPECT_EQ(form.ComboBox4->currentText(), "Sine");
    // Moving the current folder away makes the wave load work only if it uses UserWavesDir and not
    // a relative path.
    env.setCurrentFolder(root);
    form.ComboBox2->setCurrentIndex(form.ComboBox2->findText("Mine"));
    // Only the activated signal counts as a user choice, so it is emitted by hand after
    // setCurrentIndex.
    emit form.ComboBox2->activated(form.ComboBox2->currentIndex());
    // The wave's 0x01 bytes give 0x0101 per sample.
    EXPECT_EQ(model.Samples->WaveTables[17][0], 0x0101) << "loaded from the user-wave folder";
    EXPECT_TRUE(model.Ses->SesModified) << "a user's choice";
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(StartUp, CommandLineSessionsComeFromTheLaunchFolder)
{
    std::ofstream((launch / "Deep Calm.LSF").string()) << "x";
    std::ofstream((launch / "old.lrf").string()) << "x";
    // A file of the same name in the program folder must not be picked, although start-up has
    // moved the current folder there.
    std::ofstream((program / "Deep Calm.LSF").string()) << "x"; // the wrong one

    PlayerModel model;
    TForm1 form(model);
    // The two arguments are read as the one name "Deep Calm.LSF", resolved against the launch
    // folder.
    ASSERT_TRUE(form.FormCreate(launchWith({"Deep", "Calm.LSF"})));
    EXPECT_EQ(model.Ses->SesFileName, fs::canonical(launch / "Deep Calm.LSF").string());
    EXPECT_TRUE(script.shown.empty());

    PlayerModel other;
    TForm1 second(other);
    TForm3 editor(other);
    // The globals point at these stack forms for the error path and are reset before they go out
    // of scope, so none is left dangling.
    Form1 = &second;
    Form3 = &editor;
    ASSERT_TRUE(second.FormCreate(launchWith({"old.lrf"})));
    EXPECT_EQ(script.messages(), QStringList{"Invalid session file!"});
    EXPECT_EQ(other.Ses->SesFileName, "");
    // The rejected file leaves no name, so opening falls back to a new session with one segment.
    second.OpenSessionWhenRun();
    EXPECT_EQ(second.windowTitle(), "Lumisonorium SW 3.8 - []");
    EXPECT_EQ(other.Ses->SegCount, 1);
    Form1 = nullptr;
    Form3 = nullptr;
}

TEST_F(StartUp, SettingsComeBackAfterExitAndAreWrittenBackAsRead)
{
    {
        // The writer goes out of scope at the closing brace, before start-up reads the file.
        Settings s(settings.file());
        const std::pair<const char*, QString> stored[] = {
            {"GBXPSDir", "/u/Presets/"}, {"F1x", "5000"}, {"F1y", "0"}, {"F11Show", "0"}, {"AOF", "1"},
            {"F4TrB3", "33"}, {"F4RadGr1", "1"}, {"F4TrB7", "66"}, {"F8SA", "1"}, {"F7x", "7"}, {"F7y", "8"}};
        for (const auto& [key, value] : stored)
            s.writeString(QLatin1String(key), value);
    }
    const auto written = [this] {
        QSettings file(settings.file(), QSettings::IniFormat);
        file.beginGroup("System");
        std::map<QString, QString> values;
        for (const QString& key : file.childKeys())
            values[key] = file.value(key).toString();
        return values;
    };
    QRect graph;
    QTimer::singleShot(0, [&] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The stored F1x of 5000 is off every screen, so the main window is centred.
        EXPECT_EQ(Form1->pos(), QPoint(screen.x() + (screen.width() - Form1->width()) / 2,
                                       screen.y() + (screen.height() - Form1->height()) / 2))
            << "off every screen: centred";
        EXPECT_TRUE(Form1->model().Eng->AudioOutputFilter);
        // The stored F4TrB3 of 33 becomes 33 × 44100 samples.
        EXPECT_EQ(Form1->model().Eng->FadeInLen, 33 * 44100);
        EXPECT_FALSE(Form11->isVisible());
        graph = {Form8->pos(), Form8->size()};
        Form4->TrackBar2->setValue(9); // the user's changes
        Form1->move(120, 130);
        Form1->close();
    });
    ASSERT_EQ(startUp(launchWith()), 0);
    const auto first = written();
    // Every run writes the whole set, 45 keys, not only the ones that were stored.
    EXPECT_EQ(first.size(), 45u) << "44 and the converter's";
    const std::pair<const char*, QString> expected[] = {
        {"GBXPSDir", "/u/Presets/"}, {"F1x", "120"}, {"F4TrB2", "9"}, {"F4TrB7", "66"}, {"F7x", "7"},
        {"F8x", QString::number(graph.x())}, {"F8w", QString::number(graph.width())},
        {"SesDir", QString::fromStdString(program.string() + "/Sessions/")}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(first.at(key), value) << key;

    // The second run reads what the first wrote: the moved position and the slider change come
    // back.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(Form1->pos(), QPoint(120, 130));
        EXPECT_EQ(Form4->Label3->text(), "Start Delay: 1 min 30 sec");
        Form1->close();
    });
    ASSERT_EQ(startUp(launchWith()), 0);
    // Reading and writing back again changes nothing, so the file is a fixed point after one exit.
    EXPECT_EQ(written(), first);
}

TEST_F(StartUp, EveryWindowIsLegibleWithTheDesktopFontAndCarriesTheIcon)
{
    // A new session; then, with both editors shown, the most and the longest segments on their last one: the
    // time texts at their longest, the graphic editor's grid scrolled to its end. Between them the segments hold
    // every entry of every value table, plain and then ramped.
    ValueTables tables;
    LoadVars(program.string(), tables);
    std::vector<TSegRec> records(kMaxSegments, tables.DefaultSegment);
    for (int s = 0; s < kMaxSegments; ++s) {
        for (int row = 1; row <= kFieldCount; ++row) {
            const int entries = tables.ParamMax[row];
            // A ramp field's values are ramped on every second pass through its entries: with 4
            // entries, segments 0–3 hold plain 1–4 and segments 4–7 ramped 1–4.
            const bool ramped = isRampField(row) && s / entries % 2 == 1;
            records[s][row] = static_cast<std::uint8_t>((1 + s % entries) | (ramped ? kRampFlag : 0));
        }
        // From segment ParamMax.Time on, the time is held at its largest entry so the time texts
        // stay at their longest.
        if (s >= tables.ParamMax.Time)
            records[s].Time = tables.ParamMax.Time;
    }
    const SessionSnapshot full{"Long", "", records, {}};
    const fs::path file = launch / "long.lsf";
    std::ofstream(file.string(), std::ios::binary) << FormatSession(full, tables);
    // The first run is a new session with both editors hidden; the second opens the long file with
    // them shown.
    for (const QStringList& arguments : {QStringList{}, QStringList{QString::fromStdString(file.string())}}) {
        SCOPED_TRACE(arguments.join("").toStdString());
        Settings(settings.file()).writeString("F3Show", arguments.isEmpty() ? "0" : "1");
        Settings(settings.file()).writeString("F8Show", arguments.isEmpty() ? "0" : "1");
        QStringList faults;
        QTimer::singleShot(0, [&] {
            // Putting the cursor on the last segment scrolls the graphic editor's grid to its end,
            // which the last-column check needs.
            Form3->StringGrid1->setCurrentCell(Form1->model().Ses->SegCount, fTone);
            for (QWidget* w : startUpWindows())
                faults << illegibleTexts(w) << (w->windowIcon().isNull() ? w->objectName() + ": no icon" : QString());
            // Other desktops' font families.
            for (const char* family : {"DejaVu Serif", "DejaVu Sans Mono"}) {
                for (EditorGrid* grid : {Form3->StringGrid1, Form8->StringGrid1}) {
                    // Each grid is refitted in other families at its current pixel size and
                    // checked again.
                    setPixelFont(grid, grid->font().pixelSize(), false, QLatin1String(family));
                    faults << illegibleTexts(grid);
                }
            }
            Form3->StringGrid1->setCurrentCell(1, fTone);
            EXPECT_EQ(Form8->StaticText1->font().pixelSize(), 16) << "a short text grows back";
            Form1->close();
        });
        EXPECT_EQ(startUp(launchWith(arguments)), 0);
        EXPECT_EQ(faults.filter(QRegularExpression(".")).join("\n").toStdString(), "");
    }
}

TEST_F(StartUp, WindowsReadThePrivateSettingsNeverTheUsers)
{
    for (const bool maximized : {false, true}) {
        PrivateSettings fresh;
        // The private file must differ from the real per-user path and lie inside the private
        // folder.
        ASSERT_NE(fresh.file(), QDir::homePath() + "/.config/Halcyon-Labs/Lumisonorium SW.conf");
        ASSERT_TRUE(fresh.file().startsWith(fresh.folder()));
        if (maximized)
            Settings(fresh.file()).writeBool("F3m", true);
        bool read = false;
        QTimer::singleShot(0, [&] {
            read = Form3->Maximized;
            Form1->close();
        });
        EXPECT_EQ(startUp(launchWith()), 0);
        // Not the width, which the screen and the desktop's font bound.
        EXPECT_EQ(read, maximized) << "a fresh folder holds no settings";
    }
}

TEST_F(StartUp, LauncherOpensTheMarkedWindowsAndWritesTheirFlagsBack)
{
    // What is stored; then the spreadsheet editor, playback control, graphic editor and launcher as start-up shows
    // them (M: maximized) and the values of `written` at exit, which come from the options' boxes.
    const char* written[] = {"F3Show", "F7Show", "F8Show", "F11Show", "F11x", "F11y"};
    // Each expected string gives Form3, Form7, Form8 and Form11 as 0 hidden, 1 shown or M
    // maximized, then the values written at exit; a first start shows only the launcher, and an
    // off-screen launcher place is written back as 0,0.
    const std::pair<QStringList, QString> cases[] = {
        {{}, "0001 0,0,0,1,0,0"}, // a first start
        {{"F3Show=1", "F11Show=0", "F11x=30", "F11y=40"}, "1000 1,0,0,0,30,40"},
        {{"F7Show=1", "F11Show=0", "F11x=-5000", "F11y=9000"}, "0100 0,1,0,0,0,0"}, // off every screen
        {{"F8Show=1", "F11Show=0"}, "0010 0,0,1,0,0,0"},
        {{"F11Show=0", "F11x=30", "F11y=40"}, "0000 0,0,0,0,30,40"},
        {{"F3Show=1", "F7Show=1", "F8Show=1", "F11Show=1", "F3m=1", "F8m=1"}, "M1M1 1,1,1,1,0,0"}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        // A fresh private folder per case, so no case reads another's flags.
        PrivateSettings fresh;
        for (const QString& pair : stored)
            Settings(fresh.file()).writeString(pair.section('=', 0, 0), pair.section('=', 1));
        QString state;
        QTimer::singleShot(0, [&] {
            for (const QWidget* w : std::initializer_list<const QWidget*>{Form3, Form7, Form8, Form11})
                state += !w->isVisible() ? "0" : w->isMaximized() ? "M" : "1";
            Form1->close();
        });
        ASSERT_EQ(startUp(launchWith()), 0);
        QSettings file(fresh.file(), QSettings::IniFormat);
        QStringList values;
        for (const char* key : written)
            values << file.value(QStringLiteral("System/") + key).toString();
        EXPECT_EQ(state + " " + values.join(","), expected);
    }
}

TEST_F(StartUp, LauncherButtonsBringTheirWindowsToTheFront)
{
    QTimer::singleShot(0, [&] {
        TForm11& launcher = *Form11;
        // The launcher is a parentless, fixed-size, always-on-top tool window with a red
        // background.
        EXPECT_TRUE(!launcher.parent() && launcher.windowType() == Qt::Tool &&
                    launcher.windowFlags() & Qt::WindowStaysOnTopHint && launcher.windowTitle() == "Show Window" &&
                    launcher.minimumSize() == launcher.maximumSize() && launcher.autoFillBackground() &&
                    launcher.palette().color(QPalette::Window) == QColor(255, 0, 0));
        const auto buttons = launcher.findChildren<QPushButton*>();
        QStringList tips;
        for (QPushButton* b : buttons)
            tips << b->toolTip() + (b->autoDefault() || b->isDefault() ? " (default)" : "");
        EXPECT_EQ(tips.join(", "), "Main Window, Spreadsheet Editor, Graphic Editor, Playback Control, "
                                   "User Wave Editor, Session Properties");

        QWidget* windows[] = {Form1, Form3, Form8, Form7, Form10}; // all but the main window start closed
        // The first pass opens the closed windows; the second raises each while it is open behind
        // the one before.
        for (int pass = 0; pass < 2; ++pass) // then each is open behind the one before
            for (int i = 0; i < 5; ++i) {
                if (pass && windows[i] == Form10)
                    Form10->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
                buttons[i]->click();
                EXPECT_TRUE(QTest::qWaitForWindowActive(windows[i]) && !windows[i]->isMinimized() &&
                            !windows[i]->isMaximized())
                    << pass << i;
            }
        QWidget* modal = nullptr;
        // This timer fires inside the modal dialog's own event loop, records the modal widget and
        // closes it only when there is one.
        QTimer::singleShot(0, [&] { (modal = QApplication::activeModalWidget()) && modal->close(); });
        buttons[5]->click();
        EXPECT_EQ(modal, Form2);

        // Escape must not close the launcher; the loop checks it is still open, hides it with
        // close, and shows it again through each window's menu item.
        QTest::keyClick(&launcher, Qt::Key_Escape);
        for (QAction* item : {Form1->ShowWindow1, Form3->ShowWindow1}) {
            const bool open = launcher.isVisible();
            launcher.close();
            const bool closed = !launcher.isVisible();
            item->trigger();
            EXPECT_TRUE(open && closed && launcher.isVisible()) << "Escape leaves it, the close box hides it";
        }
        // Closing the main window ends start-up's event loop so startUp can return.
        Form1->close();
    });
    ASSERT_EQ(startUp(launchWith()), 0);
}
