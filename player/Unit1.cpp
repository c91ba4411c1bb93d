/*
 * Runs a spreadsheet-style editor over the session's segments. The grid is backed by a
 * SegmentGridModel, and a panel below it holds step and ramp buttons and the start and total time
 * texts; a slider pops up over the grid on a right-click. Each edit goes through the grid model or
 * a helper that returns the segments it visited, and is then mirrored to the graphic editor. When
 * the window loses activation, the model is recomputed and Form1's lengths and labels are
 * refreshed, unless playback is busy. The constructor builds the controls before the menus and the
 * sizing, because the minimum width and fixed height are read from the grid; FormCreate then loads
 * settings and resets the session to one default segment.
 */
#include "player/Unit1.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <algorithm>
#include <cassert>

#include "components/RepeatBtn.h"
#include "dialogs/DialogKit.h"
#include "dialogs/Version.h"
#include "engine/Session.h"
#include "engine/TimeTexts.h"
#include "engine/ValueEdit.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "player/EditorGrid.h"
#include "player/Menus.h"
#include "player/PlaybackLock.h"
#include "player/PlayerModel.h"
#include "player/SegmentGridModel.h"
#include "player/Sonavisp.h"
#include "player/Unit10.h"
#include "player/Unit11.h"
#include "player/Unit7.h"
#include "player/Unit8.h"
#include "player/WindowPlace.h"

// Global handle to the editor window; it starts null.
TForm3* Form3 = nullptr;

namespace {

// Passed to the Help menu; the F1 shortcut chooses between the two contexts below by whether the
// grid has focus.
constexpr int kHelpContext = 1;
constexpr int kWindowHelpContext = 8;
constexpr int kGridHelpContext = 9;
// Narrowest width, used when the font adds nothing to the titles and columns.
constexpr int kMinWidth = 640;
/// The segment columns the design's width shows whole beside the titles.
constexpr int kDesignColumns = 9;
// The gap appears twice in the fixed height: between the grid and the panel, and under the panel.
constexpr int kPanelGap = 4;
constexpr int kPanelHeight = 49;
// The panel keeps this width even when the client is narrower, so the time boxes right-aligned in
// it stay apart from the buttons.
constexpr int kPanelMinWidth = 608;
constexpr int kStaticTextWidth = 249;
// Pixel size setFittedText fits the time texts to, the same 11 that buildControls gives the
// client.
constexpr int kStaticTextPixels = 11; // the window's own type
// Used both to build the grid and to compute m_gridHeight, so the two always agree.
constexpr int kGridRowHeight = 18;

// Set in the constructor and again after LoadConfig in FormCreate.
QString editorTitle()
{
    return QString::fromLatin1(kVersionedTitle) + QStringLiteral(" - Spreadsheet Editor");
}

/// The design's width, wider by as much as the font widens the titles and the
/// columns it shows: a font wider than the design's shows as many columns.
int designWidth(const EditorGrid* grid)
{
    // A negative excess is clamped to zero, so the width never drops below kMinWidth: an excess of
    // 30 gives 670, an excess of -10 gives 640.
    return kMinWidth + std::max(0, grid->excessFor(kDesignColumns));
}

} // namespace

TForm3::TForm3(PlayerModel& model)
    : m_model(model)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(editorTitle());
    // The grid model must exist before buildControls, which hands it to the grid.
    m_grid = new SegmentGridModel(model, this);
    buildControls();
    buildMenus();
    // Reads StringGrid1's column widths, so it needs buildControls to have run.
    setMinimumWidth(designWidth(StringGrid1));
    // The height is fixed: menu bar, all grid rows, gap, panel, gap.
    setFixedHeight(menuBar()->sizeHint().height() + m_gridHeight + kPanelGap + kPanelHeight + kPanelGap);
    // Design position, which LoadConfig uses as the default for the saved position.
    move(214, 117);
    resize(minimumWidth(), height());
}

TForm3::~TForm3() = default;

void TForm3::buildControls()
{
    m_client = new QWidget(this);
    setCentralWidget(m_client);
    // The client is laid out by hand: each resize it receives goes to FormResize through
    // eventFilter.
    m_client->installEventFilter(this);
    setPixelFont(m_client, 11);

    StringGrid1 = new EditorGrid(kGridRowHeight, m_client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(m_grid);
    // The header and all 18 rows show, with the scroll bar under them.
    m_gridHeight = kGridRowHeight * (kFieldCount + 1) +
                   StringGrid1->horizontalScrollBar()->sizeHint().height() + 2 * StringGrid1->frameWidth();
    connect(StringGrid1, &EditorGrid::pressed, this, &TForm3::StringGrid1MouseDown);
    connect(StringGrid1, &EditorGrid::released, this, &TForm3::StringGrid1MouseUp);
    connect(StringGrid1, &EditorGrid::keyReleased, this, &TForm3::StringGrid1KeyUp);
    // Model indexes are zero-based, while the handler takes a one-based segment column and field
    // row. An invalid current index, as when the selection is cleared, is ignored.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    StringGrid1SelectCell(current.column() + 1, current.row() + 1);
            });
    // Segments inserted or deleted leave the current cell on its column
    // number; when that column is gone, the graphic editor and the playback
    // start segment must follow the clamped one.
    connect(StringGrid1, &EditorGrid::cellsRestored, this, [](bool currentMoved) {
        if (currentMoved)
            postSyncSelection();
    });
    // Columns that widen raise the minimum width again, by the same rule the constructor uses.
    connect(StringGrid1, &EditorGrid::widthsChanged, this, [this] { setMinimumWidth(designWidth(StringGrid1)); });

    Panel1 = new QFrame(m_client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    RepeatButton2 = new TRepeatButton(QStringLiteral("Down (A)"), Panel1);
    RepeatButton2->setObjectName(QStringLiteral("RepeatButton2"));
    RepeatButton2->setGeometry(8, 12, 75, 25);
    Label1 = new QLabel(QStringLiteral("Value"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(89, 16, 32, 17);
    RepeatButton1 = new TRepeatButton(QStringLiteral("Up (Q)"), Panel1);
    RepeatButton1->setObjectName(QStringLiteral("RepeatButton1"));
    RepeatButton1->setGeometry(124, 12, 75, 25);
    // The held buttons pause longer before the first repeat (250) than between later repeats (50).
    for (TRepeatButton* button : {RepeatButton1, RepeatButton2}) {
        button->InitRepeatPause = 250;
        button->RepeatPause = 50;
    }
    Button3 = new QPushButton(QStringLiteral("Ramp (R)"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(212, 12, 75, 25);
    // Clicks give it focus but Tab skips it; Button3Click hands focus back to the grid.
    Button3->setFocusPolicy(Qt::ClickFocus);
    // The graphic editor's selection handling enables it on the ramp rows.
    Button3->setEnabled(false);

    // Placeholder texts; SesTimeComp replaces both.
    StaticText1 = new QLabel(QStringLiteral("Segment 1 start time: 0:00.0"), Panel1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    // Both start at x 0; FormResize right-aligns them inside the panel, so only their width and y
    // matter here.
    StaticText1->setGeometry(0, 6, kStaticTextWidth, 17);
    StaticText2 = new QLabel(QStringLiteral("Session total time: 1:00.0"), Panel1);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(0, 26, kStaticTextWidth, 17);
    for (QLabel* text : {StaticText1, StaticText2})
        text->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Parented to the client rather than the grid, so popUpSlider can place it anywhere over the
    // grid and under the cell.
    TrackBar1 = valueSlider(m_client);

    connect(RepeatButton1, &QPushButton::clicked, this, &TForm3::RepeatButton1Click);
    connect(RepeatButton2, &QPushButton::clicked, this, &TForm3::RepeatButton2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    // Code sets the slider only under a signal blocker: what arrives here
    // is the user's own move.
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm3::TrackBar1Change);

    for (QWidget* control : std::initializer_list<QWidget*>{RepeatButton1, RepeatButton2, Button3})
        PlaybackLock::add(control);
}

void TForm3::buildMenus()
{
    QMenuBar* bar = menuBar();
    const auto menu = [bar](const char* name, const QString& text) { return namedMenu(bar, name, text); };

    // Session1 is also one of the menus lockCommands enables and disables.
    Session1 = menu("Session1", QStringLiteral("&Session"));
    addSessionFileItems(*this);
    Session1->addSeparator();
    CloseEditor1 = menuItem(Session1, "CloseEditor1", QStringLiteral("&Close Editor"));

    addSegmentMenu(*this);

    addShowMenu(*this);
    addHelpMenu(*this, kHelpContext);

    connect(New1, &QAction::triggered, this, &TForm3::NewProc);
    // Opening a session is Form1's job; with no Form1 the item does nothing.
    connect(Open1, &QAction::triggered, this, [] {
        if (Form1)
            Form1->OpenSession();
    });
    connect(Save1, &QAction::triggered, this, &TForm3::Save1Click);
    connect(SaveAs1, &QAction::triggered, this, &TForm3::SaveAsProc);
    connect(ImportPsx1, &QAction::triggered, this, &TForm3::ImportPsxProc);
    connect(ImportMlp1, &QAction::triggered, this, &TForm3::ImportMlpProc);
    connect(CloseEditor1, &QAction::triggered, this, &QWidget::close);
    connect(Cut1, &QAction::triggered, this, &TForm3::Cut1Click);
    connect(Copy1, &QAction::triggered, this, &TForm3::CopyProc);
    connect(Paste1, &QAction::triggered, this, &TForm3::PasteProc);
    connect(Delete1, &QAction::triggered, this, &TForm3::DeleteProc);
    connect(AddNew1, &QAction::triggered, this, [this] {
        // After a refusal there is no new segment to select there.
        if (AddNewSeg())
            graphicEditor().AddNewSegUpd();
    });
    connect(Insert1, &QAction::triggered, this, &TForm3::InsertProc);
    connect(ValueUp1, &QAction::triggered, this, &TForm3::ValueUp);
    connect(ValueDown1, &QAction::triggered, this, &TForm3::ValueDown);
    connect(Ramp1, &QAction::triggered, this, &TForm3::RampClick);
    connect(MainWindow1, &QAction::triggered, this, [] { showWindow(Form1); });
    connect(Properties1, &QAction::triggered, this, [] {
        if (Form1)
            Form1->Properties1Click();
    });
    connect(GraphicEditor1, &QAction::triggered, this, [] {
        if (Form8) {
            // Clearing the state first restores a minimized or maximized graphic editor before it
            // is shown.
            Form8->setWindowState(Qt::WindowNoState);
            showWindow(Form8);
        }
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { showHelp(StringGrid1->hasFocus() ? kGridHelpContext : kWindowHelpContext); });

    lockWithPlayback(this);
}

void TForm3::lockCommands(bool locked)
{
    // Paste has nothing to insert until the first Copy.
    enableCommands({Session1, Import1, Segment1}, Paste1, ClipCount() > 0, locked);
}

// ---- Start-up and settings --------------------------------------------------------

void TForm3::FormCreate()
{
    // Settings come first, then the title. SegCount is set inside resetSession so the grid's
    // columns and SegCount change together, and segment 1 is then filled with defaults.
    LoadConfig();
    setWindowTitle(editorTitle());
    m_grid->resetSession([this] { m_model.Ses->SegCount = 1; });
    FillDefSeg(1);
}

void TForm3::LoadConfig()
{
    const Settings settings;
    LoadConfig(settings);
}

void TForm3::LoadConfig(const Settings& settings)
{
    const QPoint design = pos();
    const int x = settings.readInteger(QStringLiteral("F3x"), design.x());
    const int y = settings.readInteger(QStringLiteral("F3y"), design.y());
    const int w = settings.readInteger(QStringLiteral("F3w"), width());
    // F3h is read for completeness of the record only: the height is fixed.
    settings.readInteger(QStringLiteral("F3h"), height());
    // A saved width smaller than the current minimum is raised to it; the height stays fixed.
    resize(std::max(w, minimumWidth()), height());
    // Both the saved and the design position go to placeWindow.
    placeWindow(this, {x, y}, design);
    Maximized = settings.readBool(QStringLiteral("F3m"), false);
}

// ---- Cells and time texts ------------------------------------------------------------

void TForm3::ChangeValue(int segment, int row)
{
    // This and the next two methods only forward to the grid model, which updates the session and
    // its cells.
    m_grid->ChangeValue(segment, row);
}

void TForm3::RefreshSegment(int segment)
{
    m_grid->RefreshSegment(segment);
}

void TForm3::FillDefSeg(int segment)
{
    m_grid->FillDefSeg(segment);
}

void TForm3::SesTimeComp(int n)
{
    // In a debug build the assert stops here. Otherwise the grid is rebuilt to match SegCount
    // before any time is computed from it.
    if (!m_grid->inStep()) [[unlikely]] {
        assert(false && "the grid's columns and SegCount differ");
        m_grid->resetSession();
    }
    // n is the segment whose start time is shown; the total covers the whole session.
    const TimeTexts texts = sessionTimeTexts(*m_model.Ses, m_model.Tables, n);
    const QString start = QString::fromStdString(texts.start);
    const QString total = QString::fromStdString(texts.total);
    // Four-digit segments and sessions of hours outgrow the boxes.
    setFittedText(StaticText1, start, kStaticTextPixels);
    setFittedText(StaticText2, total, kStaticTextPixels);
    // The graphic editor shows the same texts as this panel.
    graphicEditor().setTimeTexts(start, total);
}

// ---- Value editing ----------------------------------------------------------------------

void TForm3::valueStep(bool up)
{
    const GridRect sel = StringGrid1->selectionRect();
    const int row = StringGrid1->currentRow();
    // The step covers the selected columns from left to right on the current row only. An empty
    // result means nothing changed, so the slider and the times are left alone.
    const VisitedSegments visited = m_grid->stepValues(sel.left, sel.right, row, up);
    if (visited.empty())
        return;
    // The slider shows the row as it would on opening: the whole byte on the
    // Freq rows, which use bit 7 as part of the index.
    if (TrackBar1->isVisible())
        showField(TrackBar1, m_model.Tables, m_model.Ses->Segments[visited.last], row);
    // Only the time row changes the start and total times.
    if (row == fTime)
        SesTimeComp(StringGrid1->currentSegment());
}

void TForm3::ValueUp()
{
    valueStep(true);
}

void TForm3::ValueDown()
{
    valueStep(false);
}

void TForm3::RampClick()
{
    const GridRect sel = StringGrid1->selectionRect();
    const int row = StringGrid1->currentRow();
    // toggleRamp returns the segments it changed; showVisited refreshes their cells on this row.
    showVisited(*m_grid, toggleRamp(*m_model.Ses, sel.left, sel.right, row), row);
}

void TForm3::RepeatButton1Click()
{
    ValueUp();
    // The step goes through the grid model, while the graphic editor is updated here for the
    // current cell only. Focus returns to the grid so its keys work at once.
    graphicEditor().ChangeValue(StringGrid1->currentSegment(), StringGrid1->currentRow());
    StringGrid1->setFocus();
}

void TForm3::RepeatButton2Click()
{
    ValueDown();
    graphicEditor().ChangeValue(StringGrid1->currentSegment(), StringGrid1->currentRow());
    StringGrid1->setFocus();
}

void TForm3::Button3Click()
{
    RampClick();
    StringGrid1->setFocus();
}

void TForm3::TrackBar1Change()
{
    const GridRect sel = StringGrid1->selectionRect();
    const int row = StringGrid1->currentRow();
    // Writes the slider's position into every selected segment on the current row.
    showVisited(*m_grid,
                writeSliderPosition(*m_model.Ses, m_model.Tables, sel.left, sel.right, row, TrackBar1->value()), row);
}

// ---- Mouse, selection and mirroring ---------------------------------------------------

bool TForm3::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_client && e->type() == QEvent::Resize)
        FormResize();
    // The filter only watches resizes; it never consumes an event.
    return false;
}

void TForm3::StringGrid1MouseDown(Qt::MouseButton button, int column, int row)
{
    StringGrid1->setFocus(Qt::MouseFocusReason);
    // A click in the title column on a field row moves the current cell to that row and keeps the
    // current segment.
    if (column == 0 && row >= 1)
        StringGrid1->setCurrentCell(StringGrid1->currentSegment(), row);
    // A right-click on a value cell opens the slider and returns early. A right-click during
    // playback falls through and hides the slider, as any other click does.
    if (button == Qt::RightButton && !playbackBusy()) {
        if (column >= 1 && row >= 1)
            popUpSlider(column, row);
        return;
    }
    TrackBar1->hide();
}

void TForm3::popUpSlider(int column, int row)
{
    // keepOrSelect keeps an existing selection that holds the cell and otherwise selects the cell,
    // so the slider can write to a whole range.
    StringGrid1->keepOrSelect(column, row);

    // Under the cell, or right-aligned to it where it would leave the grid.
    const QRect cell =
        StringGrid1->visualRect(m_grid->index(row - 1, column - 1)).translated(StringGrid1->viewport()->pos());
    const int width = TrackBar1->width();
    int left = cell.x() + 2;
    // With a slider 150 wide and a cell at x 500 that is 60 wide in a grid 600 wide, 650 exceeds
    // 600, so left = 500 + 60 - 150 + 2 = 412.
    if (cell.x() + width > StringGrid1->width())
        left = cell.x() + cell.width() - width + 2;
    TrackBar1->move(StringGrid1->mapTo(m_client, QPoint(left, cell.y() + cell.height() + 3)));
    // The column number is the segment index, because columns are one-based here.
    showField(TrackBar1, m_model.Tables, m_model.Ses->Segments[column], row);
    TrackBar1->show();
    // Raised so the grid cannot paint over it.
    TrackBar1->raise();
}

void TForm3::StringGrid1SelectCell(int column, int row)
{
    // Current-cell changes caused while the grid restores its cells are not user moves and are
    // ignored; cellsRestored handles the sync instead.
    if (StringGrid1->restoring())
        return;
    postSyncSelection();
    // SkipSync lets a move come from the graphic editor without being sent back to it.
    if (!SkipSync)
        graphicEditor().moveGrid(column, row);
    SesTimeComp(column);
}

void TForm3::StringGrid1MouseUp()
{
    // Releasing the mouse or a key copies the finished selection to the graphic editor, so drags
    // and shifted moves are mirrored once at their end.
    graphicEditor().copySelection(StringGrid1->selectionRect());
    postSyncSelection();
}

void TForm3::StringGrid1KeyUp()
{
    graphicEditor().copySelection(StringGrid1->selectionRect());
    postSyncSelection();
}

// ---- Leaving the window and layout -----------------------------------------------------

void TForm3::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Leaving the window closes the slider and recomputes the edits; a state change lays the
    // window out again.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
    else if (e->type() == QEvent::WindowStateChange)
        FormResize();
}

void TForm3::FormDeactivate()
{
    TrackBar1->hide();
    recomputeAfterEdit();
}

bool TForm3::playbackBusy() const
{
    // Busy while Form1 plays or the engine is ending; with no Form1, only the engine counts.
    return (Form1 && Form1->Playing) || m_model.Eng->Ending;
}

void TForm3::recomputeAfterEdit()
{
    // No recompute while busy; a later deactivation recomputes the edits.
    if (playbackBusy())
        return;
    m_model.recompute();
    if (Form1) {
        Form1->CompActSesLength();
        Form1->FillLabels();
    }
}

void TForm3::FormResize()
{
    const Qt::WindowStates state = windowState();
    // Minimizing leaves Maximized unchanged, so a maximized window that is minimized still records
    // maximized.
    if (!(state & Qt::WindowMinimized))
        Maximized = state & Qt::WindowMaximized;
    const int width = m_client->width();
    StringGrid1->setGeometry(0, 0, width, m_gridHeight);
    // The panel is at least kPanelMinWidth and may reach past the client's right edge.
    Panel1->setGeometry(0, m_gridHeight + kPanelGap, std::max(width, kPanelMinWidth), kPanelHeight);
    for (QLabel* text : {StaticText1, StaticText2})
        text->move(Panel1->contentsRect().right() - text->width(), text->y());
}
