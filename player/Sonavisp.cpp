/*
 * The player's main window, built at fixed pixel positions. The constructor creates the audio
 * output, which pulls samples through AudioOut1FillBuffer, and the user-wave lists, then builds
 * controls and menus, hands controls to PlaybackLock and becomes the engine's host. FormCreate
 * must run next: it loads the sample buffers and value tables, returns false if either fails, and
 * fills the status grid. Slider handlers write engine parameters and mark the session modified,
 * while menu commands forward to other forms only when those exist. Closing runs closeEvent,
 * FormCloseQuery, FormClose and stopForExit, so timers, engine and device stop before the
 * configuration is saved.
 */
#include "player/Sonavisp.h"

#include "player/Unit4.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "components/AudioIO.h"
#include "engine/Generators.h"
#include "dialogs/DialogKit.h"
#include "dialogs/Unit13.h"
#include "dialogs/Unit5.h"
#include "dialogs/Version.h"
#include "engine/CellText.h"
#include "engine/SampleTables.h"
#include "engine/SliderPositions.h"
#include "engine/ValueTables.h"
#include "platform/Arith.h"
#include "platform/Help.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "platform/Prompts.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/WaitCursor.h"
#include "platform/Win1252Qt.h"
#include "player/CommandLine.h"
#include "dialogs/Glyphs.h"
#include "player/Menus.h"
#include "player/PlaybackLock.h"
#include "player/PlayerModel.h"
#include "player/StartUp.h"
#include "player/StatusGridModel.h"
#include "player/Unit1.h"
#include "player/Unit10.h"
#include "player/Unit11.h"
#include "player/Unit2.h"
#include "player/Unit7.h"
#include "player/Unit8.h"
#include "player/UserWaveLists.h"

TForm1* Form1 = nullptr;

namespace {

// The designed client area; buildControls widens it by however much the status title column
// exceeds 80 pixels.
constexpr int kClientWidth = 553;
constexpr int kClientHeight = 382;
// Passed to showHelp by F1 and to the Help menu.
constexpr int kHelpContext = 1;

// Status grid rows 0..16.
constexpr const char* kGridTitles[StatusGridModel::kRows] = {
    "Act. Segment", "Time",           "Tone",           "Freq 1",       "Freq 2",      "Pitch 1 (R)",
    "Pitch 2 (R)",  "Phase (R)",      "Phase Change",   "Duty Cycle (R)", "Volume (R)", "Intensity (R)",
    "SG1/SG2 Vol.", "Wave 1 (R)",     "Wave 2 (R)",     "Backing Sound", "H Beat Freq (R)",
};
// The grid's height is kRows rows of this size plus the frame: 17 × 18 = 306 pixels before the
// frame.
constexpr int kGridRowHeight = 18;

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 188)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // Every label is 16 pixels high; the default width matches the 188-pixel sliders.
    l->setGeometry(x, y, w, 16);
    return l;
}

QSlider* trackBar(QWidget* parent, const char* name, int min, int max, int position, int tickInterval,
                  int x, int y)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(min, max);
    bar->setValue(position);
    // A click on the groove moves the slider by two positions.
    bar->setPageStep(2);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tickInterval);
    bar->setGeometry(x, y, 188, 26);
    return bar;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    // Out of the tab chain, and clicked into it still leaves the menus their
    // keys: a line edit takes Ctrl+E as "end of line".
    edit->setFocusPolicy(Qt::ClickFocus);
    yieldKeysToMenus(edit);
    return edit;
}

/// The status grid's title column: the design's 80 pixels, or more where the
/// font makes a title longer, so that every title shows whole.
int statusTitleWidth(const QTableView* grid)
{
    const QFontMetrics metrics(grid->font());
    int width = 80;
    for (const char* title : kGridTitles)
        width = std::max(width, metrics.horizontalAdvance(QLatin1String(title)) + cellTextMargin(grid));
    return width;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& bounds)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(bounds);
    return b;
}

/// A button that shows a picture only; `action` says in words what it does.
QPushButton* glyphButton(QWidget* parent, const char* name, const QIcon& glyph, const QString& action,
                         const QRect& bounds)
{
    QPushButton* b = button(parent, name, QString(), bounds);
    setGlyph(b, glyph, action);
    return b;
}

QString messageText(const std::exception& e)
{
    // Paths in the texts are file-system bytes.
    return QFile::decodeName(e.what());
}

} // namespace

TForm1::TForm1(PlayerModel& model)
    : m_model(model)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kVersionedTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Frame rate and stereo are set before anything can open the device.
    AudioOut1 = new TAudioOut(this);
    AudioOut1->setObjectName(QStringLiteral("AudioOut1"));
    AudioOut1->SetFrameRate(kFrameRate);
    AudioOut1->SetStereo(true);
    // The device's fill request goes straight to AudioOut1FillBuffer, which updates size through
    // the reference.
    AudioOut1->OnFillBuffer = [this](std::uint8_t* buffer, std::int32_t& size) {
        return AudioOut1FillBuffer(buffer, size);
    };

    // Created before buildControls, which takes each slot's combo box from it.
    m_userWaves = std::make_unique<UserWaveLists>(*m_model.Ses, *m_model.Samples, m_model.UserWavesDir);

    buildControls();
    // Menus follow controls, and disableUnbuilt must follow buildMenus because it switches off
    // SetOptions1.
    buildMenus();
    disableUnbuilt();
    for (QWidget* control : std::initializer_list<QWidget*>{Button2, Button3, TrackBar1, BitBtn1})
        PlaybackLock::add(control);
    // Attached only once the window is built.
    AudioOut1->OnStop = [this](QObject*) { AudioOut1Stop(); };
    m_model.Eng->setHost(this);
}

TForm1::~TForm1()
{
    // Cleared first, so stopping the device below cannot call back into a window being destroyed.
    AudioOut1->OnStop = nullptr;
    stopForExit();
    // Detached only after stopForExit has aborted the run.
    m_model.Eng->setHost(nullptr);
}

void TForm1::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // Children are placed at absolute coordinates inside this widget, in a 12-pixel font.
    setPixelFont(client, 12);
    setCentralWidget(client);

    label(client, "Label1", QStringLiteral("Tone Wav File"), 8, 8);
    Edit1 = readOnlyEdit(client, "Edit1");
    Edit1->setGeometry(8, 24, 353, 22);
    Button2 = button(client, "Button2", QStringLiteral("..."), {365, 24, 28, 22});
    label(client, "Label2", QStringLiteral("Backing Sound Wav File"), 8, 54);
    Edit3 = readOnlyEdit(client, "Edit3");
    Edit3->setGeometry(8, 70, 353, 22);
    Button3 = button(client, "Button3", QStringLiteral("..."), {365, 70, 28, 22});

    label(client, "Label5", QStringLiteral("Original Session Length x"), 8, 104, 156);
    Label42 = label(client, "Label42", QStringLiteral("1.0"), 166, 104, 30);
    // The length factor runs from position 1 to 50, with a tick every 5.
    TrackBar1 = trackBar(client, "TrackBar1", 1, 50, kDefaultLengthFactorPos, 5, 8, 120);
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(205, 110, 188, 32);
    label(Panel1, "Label6", QStringLiteral("  Session Length"), 4, 8, 104);
    Edit2 = readOnlyEdit(Panel1, "Edit2");
    Edit2->setGeometry(112, 5, 70, 22);

    // Member slots for the combo boxes, indexed by slot number minus 1; this needs kSlots to be at
    // most 4.
    QComboBox** boxes[] = {&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4};
    for (int n = 1; n <= UserWaveLists::kSlots; ++n) {
        // Odd slots go in the left column (x 8), even ones in the right (x 205); slots 1 and 2 sit
        // at y 158, slots 3 and 4 at y 204.
        const int x = n % 2 ? 8 : 205;
        const int y = n <= 2 ? 158 : 204;
        label(client, QStringLiteral("Label%1").arg(6 + n).toLatin1().constData(),
              QStringLiteral("User Wave %1").arg(n), x, y);
        QComboBox* box = m_userWaves->comboBox(n);
        // Reparented into the client area, so it shows at the geometry set next.
        box->setParent(client);
        box->setGeometry(x, y + 16, 188, 22);
        *boxes[n - 1] = box;
    }

    // The design captions show the default positions until a slider moves.
    Label3 = label(client, "Label3", QStringLiteral("AM Depth: %1").arg(kDefaultAMDepthPos), 8, 256);
    TrackBar2 = trackBar(client, "TrackBar2", 0, 100, kDefaultAMDepthPos, 10, 8, 272);
    Label9 = label(client, "Label9", QStringLiteral("FM Depth: %1").arg(kDefaultFMDepthPos), 205, 256);
    TrackBar5 = trackBar(client, "TrackBar5", 0, 100, kDefaultFMDepthPos, 10, 205, 272);
    // The label shows 100 - p and then p: position 30 reads "70/30".
    Label4 = label(client, "Label4",
                   QStringLiteral("Tone/BS Volume: %1/%2").arg(100 - kDefaultToneBackingPos).arg(kDefaultToneBackingPos),
                   8, 306);
    TrackBar4 = trackBar(client, "TrackBar4", 0, 100, kDefaultToneBackingPos, 10, 8, 322);
    Label10 = label(
        client, "Label10",
        QStringLiteral("H Beat/BS Wav Volume: %1/%2").arg(100 - kDefaultHeartBeatWavPos).arg(kDefaultHeartBeatWavPos),
        205, 306);
    TrackBar3 = trackBar(client, "TrackBar3", 0, 100, kDefaultHeartBeatWavPos, 10, 205, 322);

    // The model is parented to the window, not to the view.
    GridCells = new StatusGridModel(this);
    StringGrid1 = new QTableView(client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(GridCells);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(60);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current cell lies in the hidden third column: the view must not
    // scroll to it.
    StringGrid1->setAutoScroll(false);
    // Set before statusTitleWidth, which measures with the grid's font.
    setPixelFont(StringGrid1, 10, false, QStringLiteral("Arial"));
    StringGrid1->setTextElideMode(Qt::ElideNone);
    StringGrid1->setWordWrap(false);
    const int titleWidth = statusTitleWidth(StringGrid1);
    StringGrid1->setColumnWidth(0, titleWidth);
    // Only the title and value columns show; the third lies outside the view.
    // A wider title column widens the window by as much.
    const int frame = 2 * StringGrid1->frameWidth();
    // Wide enough for the title column, one 60-pixel value column and the frame, and tall enough
    // for every row. For example, a 96-pixel title gives 156 plus the frame.
    StringGrid1->setGeometry(401, 8, titleWidth + 60 + frame, StatusGridModel::kRows * kGridRowHeight + frame);
    // A title column of 96 pixels makes the client area 553 + 16 = 569 pixels wide.
    client->setFixedSize(kClientWidth + titleWidth - 80, kClientHeight);
    // Disabled, so the user cannot select or focus cells.
    StringGrid1->setEnabled(false);
    // A disabled string grid still shows its texts in full colour.
    QPalette grid = StringGrid1->palette();
    // The active colours are copied onto the disabled group for text, base and window text.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
        grid.setColor(QPalette::Disabled, role, grid.color(QPalette::Active, role));
    StringGrid1->setPalette(grid);

    BitBtn3 = glyphButton(client, "BitBtn3", pauseGlyph(), QStringLiteral("Pause"), {401, 326, 36, 36});
    Button1 = button(client, "Button1", QStringLiteral("Start"), {441, 326, 64, 36});
    // As default button it takes Enter.
    Button1->setDefault(true);
    // The window opens with the focus on its default button, where Enter
    // starts and every menu key reaches the menus.
    Button1->setFocus();
    BitBtn1 = glyphButton(client, "BitBtn1", recordGlyph(), QStringLiteral("Export to wav file"), {509, 326, 36, 36});
    Label13 = label(client, "Label13", QStringLiteral("Amp."), 401, 364, 144);
    Label13->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 ticks every second and Timer2 every 100 ms; they are only started and stopped
    // elsewhere.
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);

    // Connected after the start positions are set, so building the window
    // runs no handler and marks nothing modified.
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TForm1::TrackBar2Change);
    connect(TrackBar3, &QSlider::valueChanged, this, &TForm1::TrackBar3Change);
    connect(TrackBar4, &QSlider::valueChanged, this, &TForm1::TrackBar4Change);
    connect(TrackBar5, &QSlider::valueChanged, this, &TForm1::TrackBar5Change);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 anywhere in the window opens help at this window's context.
    connect(help, &QShortcut::activated, this, [] { showHelp(kHelpContext); });

    // The window takes the fixed size of its central widget and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm1::buildMenus()
{
    QMenuBar* bar = menuBar();
    Session1 = namedMenu(bar, "Session1", QStringLiteral("&Session"));
    addSessionFileItems(*this);
    Session1->addSeparator();
    ImportLNFfile1 = menuItem(Session1, "ImportLNFfile1", QStringLiteral("I&mport LNF file"));
    ExportLNFfile1 = menuItem(Session1, "ExportLNFfile1", QStringLiteral("&Export session as LNF file"));
    Session1->addSeparator();
    Recordtowavfile1 = menuItem(Session1, "Recordtowavfile1", QStringLiteral("Export to &wav file"));
    Session1->addSeparator();
    Exit1 = menuItem(Session1, "Exit1", QStringLiteral("E&xit"));

    Options1 = namedMenu(bar, "Options1", QStringLiteral("&Options"));
    SetOptions1 = menuItem(Options1, "SetOptions1", QStringLiteral("&Set Options..."));

    addShowMenu(*this);
    addHelpMenu(*this, kHelpContext);

    // Form3 is checked at each trigger, so without the spreadsheet editor these commands do
    // nothing.
    connect(New1, &QAction::triggered, this, [] {
        if (Form3)
            Form3->NewProc();
    });
    connect(Open1, &QAction::triggered, this, &TForm1::OpenSession);
    connect(Save1, &QAction::triggered, this, [] {
        if (Form3)
            Form3->Save1Click();
    });
    connect(SaveAs1, &QAction::triggered, this, [] {
        if (Form3)
            Form3->SaveAsProc();
    });
    connect(ImportPsx1, &QAction::triggered, this, [] {
        if (Form3)
            Form3->ImportPsxProc();
    });
    connect(ImportMlp1, &QAction::triggered, this, [] {
        if (Form3)
            Form3->ImportMlpProc();
    });
    connect(ImportLNFfile1, &QAction::triggered, this, &TForm1::ImportLNFFile);
    connect(ExportLNFfile1, &QAction::triggered, this, &TForm1::ExportLNFFile);
    connect(Recordtowavfile1, &QAction::triggered, this, &TForm1::Recordtowavfile1Click);
    // Exit goes through close(), so it passes closeEvent and its save question.
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    // m_optionsDialog may be null; SetOptions1 is then disabled by disableUnbuilt or
    // setOptionsDialog.
    connect(SetOptions1, &QAction::triggered, this, [this] { showWindow(m_optionsDialog); });
    connect(Properties1, &QAction::triggered, this, &TForm1::Properties1Click);
    connect(SpreadsheetEditor1, &QAction::triggered, this, &TForm1::ShowEditor);
    connect(GraphicEditor1, &QAction::triggered, this, &TForm1::ShowGraphicalEditor);
    connect(Homepage1, &QAction::triggered, this, &visitHomePage);
    connect(About1, &QAction::triggered, this, [] {
        if (Form13)
            Form13->exec();
    });

    // The whole Session menu is registered, not its items one by one.
    PlaybackLock::add(Session1->menuAction());
}

void TForm1::disableUnbuilt()
{
    // Commands whose procedures or windows are not built yet: each one is
    // taken off this list when its code is in.
    SetOptions1->setEnabled(false); // until the options dialog is handed in
}

// Every start applies the options again, through the dialog's own handlers.
void TForm1::ReapplyFadeOptions()
{
    // Nothing happens without Form4.
    if (Form4)
        Form4->reapplyFadeOptions();
}

void TForm1::ReapplyLevelOptions()
{
    if (Form4)
        Form4->reapplyLevelOptions();
}

void TForm1::setOptionsDialog(QWidget* dialog)
{
    m_optionsDialog = dialog;
    // Handing in null disables the command again.
    SetOptions1->setEnabled(dialog != nullptr);
}

// ---- Start-up and session ------------------------------------------------------

bool TForm1::FormCreate(const LaunchInfo& launch)
{
    // The wait cursor lasts until FormCreate returns.
    WaitCursor hourglass;
    // Released in FormClose.
    m_screenSaver = std::make_unique<ScreenSaverInhibitor>(QString::fromLatin1(kProductName),
                                                           QStringLiteral("Playing a light-and-sound session"));
    setWindowTitle(QString::fromLatin1(kVersionedTitle));

    const std::string appDir = launch.programFolder();
    m_model.AppDir = appDir;
    // Nothing relies on the current folder afterwards; it only makes relative
    // names in dialogs start beside the program.
    QDir::setCurrent(launch.programDir);

    std::vector<std::string> arguments;
    for (const QString& argument : launch.arguments)
        arguments.push_back(QFile::encodeName(argument).toStdString());
    const CommandLineSession named = commandLineSession(arguments, QFile::encodeName(launch.launchDir).toStdString());
    // An invalid name is reported, but start-up goes on with whatever fileName was returned.
    if (named.invalid)
        prompts().error(QStringLiteral("Invalid session file!"));
    // Kept here until OpenSessionWhenRun opens it.
    m_model.Ses->SesFileName = named.fileName;

    // Zeroed tables would divide by zero in the engine: without them the
    // program cannot run.
    try {
        LoadSampleBuffers(appDir, *m_model.Samples);
        LoadVars(appDir, m_model.Tables);
    } catch (const IoError& e) {
        prompts().error(messageText(e));
        return false;
    } catch (const DataFileError& e) {
        prompts().error(messageText(e));
        return false;
    }

    // Only the column width is measured again; the grid's geometry and the window width set in
    // buildControls stay as they were.
    StringGrid1->setColumnWidth(0, statusTitleWidth(StringGrid1));
    FillGridVars();
    FillWaveHeader();
    // Ends with a slash, and SearchPcmDir scans it for user waves.
    m_model.UserWavesDir = appDir + "/User_Waves/";
    // The help path is decoded from file-system bytes, like the other paths.
    setHelpFile(QFile::decodeName(QByteArray::fromStdString(appDir + "/Lumisono.hlp")));
    BuildModSineTable();
    SearchPcmDir(m_model.UserWavesDir);
    return true;
}

void TForm1::OpenSessionWhenRun()
{
    // The reader names the session only when the file is in: a refused one
    // leaves a new session without a name.
    const std::string named = std::move(m_model.Ses->SesFileName);
    m_model.Ses->SesFileName.clear();
    // A refused or empty name falls back to a new session.
    if (!named.empty() && OpenSessionDirectly(named))
        return;
    if (Form3)
        Form3->NewProc();
}

void TForm1::FillGridVars()
{
    for (int row = 0; row < StatusGridModel::kRows; ++row)
        GridCells->setCell(0, row, QString::fromLatin1(kGridTitles[row]));
    // currentIndex().row() is -1 when no cell is current, so the current cell moves to row 0,
    // column 2; otherwise it keeps its row and moves to column 2.
    StringGrid1->setCurrentIndex(GridCells->index(std::max(0, StringGrid1->currentIndex().row()), 2));
}

void TForm1::FillLabels()
{
    const SegParams& params = *m_model.Params;
    // Segment 1 never ramps: show its values without the marks.
    TSegRec first = m_model.Ses->Segments[1];
    for (int field = 1; field <= kFieldCount; ++field)
        if (isRampField(field))
            first[field] = static_cast<std::uint8_t>(first[field] & ~kRampFlag);
    auto text = [&](int field) { return fromWin1252(CellText(m_model.Tables, first, field)); };
    auto percent = [](float value) {
        // Fractions become whole percents: 0.75 shows as "75".
        return QString::fromStdString(formatInt(std::llrint(static_cast<ext>(value) * 100)));
    };

    const std::pair<DisplayEntry, QString> shown[] = {
        {dSegment, QStringLiteral("1")},
        {dTime, QStringLiteral("0:00")},
        {dTone, text(fTone)},
        {dFreq1, text(fFreq1From)},
        {dFreq2, text(fFreq2From)},
        {dPitch1, text(fPitch1)},
        {dPitch2, text(fPitch2)},
        {dPhase, text(fPhase)},
        {dPhaseChange, text(fPhaseChange)},
        {dDutyCycle, text(fDutyCycle)},
        {dVolume, percent(params.SegVolumeStart[1])},
        {dIntensity, percent(params.SegIntensityStart[1])},
        {dSGVol, text(fSGVol)},
        {dWave1, text(fWave1)},
        {dWave2, text(fWave2)},
        {dBackingSound, text(fBackingSound)},
        {dHBeat, QString::fromStdString(formatInt(params.SegHBeatStart[1]))},
    };
    for (const auto& [entry, value] : shown)
        GridCells->setCell(1, statusGridRow(entry), value);
    // The playback control shows the same start, or a stopped run's last
    // values would stay there until the next run.
    if (Form7) {
        // shown[0] and shown[1] are the segment "1" and the time "0:00" above.
        Form7->Label4->setText(shown[0].second);
        Form7->Label5->setText(shown[1].second);
        Form7->Label6->setText(QStringLiteral("0:00"));
    }
    StringGrid1->setCurrentIndex(GridCells->index(std::max(0, StringGrid1->currentIndex().row()), 2));
    // Emptied, so no text the engine kept from an earlier run remains.
    for (std::string& shown : m_model.Eng->DisplayTexts)
        shown.clear();
}

void TForm1::CompActSesLength()
{
    Engine& eng = *m_model.Eng;
    // The engine derives SesLengthFactor from the slider position.
    eng.setLengthFactorPos(TrackBar1->value());
    Label42->setText(QString::fromStdString(formatFixed(eng.SesLengthFactor, 1)));
    // For example, 600 seconds at factor 1.5 gives 900 seconds, rounded to the nearest whole
    // second.
    const std::int64_t secs =
        std::llrint(static_cast<ext>(m_model.Params->SesLengthSecs) * static_cast<ext>(eng.SesLengthFactor));
    Edit2->setText(QString::fromStdString(formatMinutesSeconds(secs)));
}

void TForm1::ShowEditor()
{
    if (!Form3)
        return;
    // Reopens maximized if the editor's Maximized flag is set.
    Form3->setWindowState(Form3->Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    showWindow(Form3);
}

void TForm1::ShowGraphicalEditor()
{
    if (!Form8)
        return;
    // The graphic editor's maximized flag lives on Form7; without Form7 it opens in the normal
    // state.
    const bool maximized = Form7 && Form7->GraphEdMaximized;
    Form8->setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    showWindow(Form8);
}

void TForm1::Properties1Click()
{
    if (!Form2)
        return;
    Session& ses = *m_model.Ses;
    // OK copies both texts and marks the session modified, even when nothing was changed.
    if (Form2->exec() == mrOk) {
        ses.SessionName = Form2->sessionName();
        ses.SessionDescription = Form2->sessionDescription();
        ses.SesModified = true;
    } else {
        // Opens next time with the session's values, not the abandoned edit.
        Form2->setSessionName(ses.SessionName);
        Form2->setSessionDescription(ses.SessionDescription);
    }
}

// ---- User waves ---------------------------------------------------------------------

void TForm1::SearchPcmDir(const std::string& dir)
{
    m_userWaves->SearchPcmDir(dir);
}

// ---- Sliders -------------------------------------------------------------------------

void TForm1::SetPosition(QSlider* bar, int position)
{
    // No valueChanged is sent, so the handler does not run and the session is not marked modified.
    const QSignalBlocker silent(bar);
    bar->setValue(position);
}

void TForm1::TrackBar1Change()
{
    // The length factor is not saved with the session: nothing is modified.
    CompActSesLength();
}

void TForm1::TrackBar2Change()
{
    const int p = TrackBar2->value();
    m_model.Eng->setAMDepthPos(p);
    Label3->setText(QStringLiteral("AM Depth: %1").arg(p));
    m_model.Ses->SesModified = true;
}

void TForm1::TrackBar3Change()
{
    RecompHBeatToBSWavVol();
}

void TForm1::RecompHBeatToBSWavVol()
{
    const int p = TrackBar3->value();
    m_model.Eng->setHeartBeatWavPos(p);
    // Positions run from 0 to 100, and the label shows the two shares: p = 25 reads "75/25".
    Label10->setText(QStringLiteral("H Beat/BS Wav Vol.: %1/%2").arg(100 - p).arg(p));
    m_model.Ses->SesModified = true;
}

void TForm1::TrackBar4Change()
{
    const int p = TrackBar4->value();
    m_model.Eng->setToneBackingPos(p);
    Label4->setText(QStringLiteral("Tone/BS Volume: %1/%2").arg(100 - p).arg(p));
    m_model.Ses->SesModified = true;
}

void TForm1::TrackBar5Change()
{
    const int p = TrackBar5->value();
    m_model.Eng->setFMDepthPos(p);
    Label9->setText(QStringLiteral("FM Depth: %1").arg(p));
    m_model.Ses->SesModified = true;
}

// ---- Closing ----------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* e)
{
    // A long operation lets events through while its progress dialog is up;
    // ending the program then would pull everything from under it.
    if (Form5 && Form5->isVisible()) {
        // The close is refused while Form5 is visible.
        e->ignore();
        return;
    }
    bool canClose = true;
    // CanClose starts true and stays true when Form3 does not exist.
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
    // Accepting the close alone would only hide the window; quit() ends the event loop.
    QCoreApplication::quit();
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    // Only a save that wrote the file may end the program after Yes.
    if (Form3)
        CanClose = Form3->SaveBefore(QStringLiteral("Session has been modified. Save it before exit?"));
}

void TForm1::FormClose()
{
    // Playback stops before the configuration is written and the inhibitor released.
    stopForExit();
    SaveConfig();
    if (m_screenSaver)
        m_screenSaver->release();
}

void TForm1::stopForExit()
{
    // Playing, ending or delayed: the device must be closed and the readers
    // shut before the settings are written and the windows go.
    Timer1->stop();
    Timer2->stop();
    // The engine stops first, so that a fill the device still asks for renders nothing.
    m_model.Eng->abortRun();
    // A device that is not open is left alone.
    if (AudioOut1->DeviceOpen())
        AudioOut1->StopAtOnce();
}

void TForm1::keyPressEvent(QKeyEvent* e)
{
    // Return or Enter anywhere in the window presses Start visibly, but only while it is enabled;
    // other keys get the base handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Button1->isEnabled()) {
        Button1->animateClick();
        return;
    }
    QMainWindow::keyPressEvent(e);
}
