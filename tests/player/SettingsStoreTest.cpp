/*
 * Checks that stored settings, loaded through the playback control's LoadConfig into the real
 * options dialog and engine, reach the folders, sliders and engine values, and that window places
 * and the settings corpus keep their rules. The fixture builds the model, the options dialog
 * TForm4 and the control TForm7 over a fake wave output and a temporary folder. Each load writes
 * the given keys into one settings file in that folder and hands it to LoadConfig, so later loads
 * in a test overwrite the same keys. The destructor clears PlaybackLock so no test inherits
 * another's lock.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <climits>
#include <filesystem>
#include <fstream>

#include "FakeWaveOut.h"
#include "components/AudioIO.h"
#include "fuzz/SettingsCheck.h"
#include "platform/Settings.h"
#include "player/PlaybackLock.h"
#include "player/PlayerModel.h"
#include "player/Unit4.h"
#include "player/Unit7.h"
#include "player/WindowPlace.h"
#include "support/ScopedEnvironment.h"

namespace {

// The reader on the real options dialog and engine, without a main window.
struct SettingsStore : ::testing::Test {
    QTemporaryDir dir;
    FakeWaveOutBackend fake;
    PlayerModel model;
    Engine& eng = *model.Eng;
    TAudioOut out;
    // The dialog is given "/opt/lumi", the same folder the constructor sets as AppDir, so folders
    // that fall back resolve under it, as in "/opt/lumi/Dest_Wav/".
    TForm4 options{eng, eng.AudioOutputFilter, model.Folders, out, "/opt/lumi"};
    TForm7 control{model};

    SettingsStore() { model.AppDir = "/opt/lumi"; }
    ~SettingsStore() override { PlaybackLock::clear(); }
    void load(const std::vector<std::pair<const char*, QString>>& values)
    {
        Settings s(dir.filePath("s.conf"));
        for (const auto& [key, value] : values)
            s.writeString(QLatin1String(key), value);
        control.LoadConfig(s, options, nullptr);
    }
};

} // namespace

TEST_F(SettingsStore, FoldersFollowTheRuleAndNumbersReachTheEngineOnlyThroughTheSliders)
{
    // SesDir names an existing folder and is shown with a slash added; WavDir names one that was
    // never made, so it falls back to the program folder's Dest_Wav.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Mine")));
    load({{"SesDir", dir.filePath("Mine")}, {"WavDir", dir.filePath("deleted/")}, {"F4RadGr1", "1"},
          {"F4TrB1", "100"}, {"F4TrB2", "abc"}, {"F4TrB3", "-4"}, {"F4TrB5", "61"}, {"F4TrB7", "250"}});
    const std::pair<QLineEdit*, std::string> rows[] = {
        {options.Edit1, QFile::encodeName(dir.filePath("Mine/")).toStdString()},
        {options.Edit4, "/opt/lumi/Dest_Wav/"}};
    for (const auto& [edit, shown] : rows) {
        EXPECT_EQ(edit->text().toStdString(), shown);
        EXPECT_EQ(edit->toolTip().toStdString(), shown);
    }
    // The stored 100 is not honoured; the buffer stays at 16 × 4096 = 65536 bytes.
    EXPECT_EQ(out.BufferSize(), 16 * 4096) << "not the 400 KB that 100 would ask for";
    // The text "abc" is not a number, so the slider stays at 0.
    EXPECT_EQ(options.TrackBar2->value(), 0);
    // The stored -4 is raised to 0; the stored 61 below is cut to 60, so FadeOutLen is 60 × 44100
    // = 2646000.
    EXPECT_EQ(eng.FadeInLen, 0);
    EXPECT_EQ(eng.FadeOutLen, 60 * 44100);
    EXPECT_EQ(eng.ASRampLen, 800);
}

TEST_F(SettingsStore, PresetOverridesStoredLevelsManualKeepsThemAndTheFilterReachesTheEngine)
{
    // Each case gives the preset, the stored filter text, the level both sliders should show, and
    // whether the engine filter ends on; with preset "1" the playing level is 60 and TrackBar6
    // keeps the stored 50, otherwise both show 23 and TrackBar7 is disabled.
    const struct {
        const char *preset, *filter;
        int playing;
        bool on;
    } cases[] = {{"1", "1", 60, true}, {"0", "0", 23, false}, {"1", "-2", 60, true},
                 {"7", "on", 23, true}, {"Manual", "0", 23, false}}; // not a number: the control as it stands
    // The cases share one dialog, so order matters: the "Manual" case keeps what the "7" case
    // before it left, 23 and disabled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        load({{"F4RadGr1", c.preset}, {"F4TrB7", "60"}, {"F4TrB6", "50"}, {"AOF", c.filter}});
        EXPECT_EQ(options.TrackBar7->value(), c.playing);
        EXPECT_EQ(options.TrackBar6->value(), c.playing == 23 ? 23 : 50);
        EXPECT_EQ(options.TrackBar7->isEnabled(), c.playing != 23);
        // ASMaxLevel is the playing level over 330, e.g. 60 / 330 ≈ 0.1818.
        EXPECT_FLOAT_EQ(eng.ASMaxLevel, c.playing / 330.0f);
        EXPECT_EQ(eng.AudioOutputFilter, c.on);
    }
}

TEST(WindowPlace, StoredPlacesKeepTheWholeFrameOnAScreenOthersFallBack)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect a = screen->availableGeometry(), full = screen->geometry();
    QWidget window;
    window.resize(200, 100);
    // Centring uses the full screen geometry, not the available area: on a 1920×1080 screen at the
    // origin, a 200×100 window goes to (860, 490).
    EXPECT_EQ(centredPlace(&window), QPoint(full.x() + (full.width() - 200) / 2, full.y() + (full.height() - 100) / 2));
    window.show(); // framed: the frame is known
    // r is the left edge that puts the frame's right edge on the available area's right edge.
    const int w = window.frameGeometry().width(), h = window.frameGeometry().height(), r = a.right() + 1 - w;
    const std::pair<StoredPos, QPoint> cases[] = { // stored, where the frame goes
        {{a.x() + 10, a.y() + 20}, {a.x() + 10, a.y() + 20}}, {{a.right() - 10, a.y() - 90}, {r, a.y()}},
        {{a.x() - 150, a.bottom() - 20}, {a.x(), a.bottom() + 1 - h}}, {{a.right() + 1, a.y()}, {3, 4}},
        {{a.x(), a.bottom() + 50}, {3, 4}}, {{a.x() - w, a.y()}, {3, 4}}, {{9999, 9999}, {3, 4}},
        {{a.x() + 10, 9999}, {3, 4}}, {{INT_MAX, INT_MAX}, {3, 4}}, {{INT_MIN, INT_MIN}, {3, 4}}};
    for (const auto& [stored, frameAt] : cases) {
        SCOPED_TRACE(std::to_string(stored.Left) + "," + std::to_string(stored.Top));
        // {3, 4} is the fallback place, used whenever the stored point leaves the whole frame off
        // the available area; partial overhangs are pulled back inside instead.
        placeWindow(&window, stored, {3, 4});
        EXPECT_EQ(window.frameGeometry(), QRect(frameAt, QSize(w, h)));
    }
    window.resize(a.size() + QSize(100, 50)); // larger than the screen: cut to it
    placeWindow(&window, {a.x() - 20, a.y() + 30}, {3, 4});
    EXPECT_EQ(window.frameGeometry(), a);

    struct NoFrameGuess final : QProxyStyle {
        int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
        {
            return m == PM_TitleBarHeight || m == PM_MdiSubWindowFrameWidth ? 0 : QProxyStyle::pixelMetric(m, o, w);
        }
    } noGuess; // the frame guessed too small: the real one, once known, moves the window
    QWidget unframed;
    unframed.setStyle(&noGuess);
    unframed.resize(200, 100);
    // The stored point puts the 200×100 client exactly in the bottom-right corner, so once the
    // real frame is added it would overhang unless the window is moved.
    placeWindow(&unframed, {a.right() + 1 - 200, a.bottom() + 1 - 100}, {3, 4});
    unframed.show();
    EXPECT_TRUE(a.contains(unframed.frameGeometry()));
}

// The settings fuzz program's seeds and findings, through its check: values
// in range, an exit's write that reads back and leaves the rest as it was.
TEST(SettingsCorpus, EveryInputKeepsTheStoresPromises)
{
    SettingsCheck check;
    ScopedEnvironment env;
    // TMPDIR points at the check's own folder so any temporary files it makes land there.
    env.set("TMPDIR", check.tempFolder());
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LUMI_SOURCE_DIR "/fuzz/corpus/settings")) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The check returns an empty string when an input breaks no rule; otherwise its text names
        // the broken rule.
        EXPECT_EQ(check.check(std::string(std::istreambuf_iterator<char>(in), {})), "") << entry.path();
        ++inputs;
    }
    // Requiring more than four inputs makes a missing or emptied corpus folder fail rather than
    // pass with no checks.
    EXPECT_GT(inputs, 4);
}
