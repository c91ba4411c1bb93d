/*
 * Tests the graphic session editor at three levels: PlotRenderer drawing into a RecordingCanvas
 * that logs each primitive as text, QtPlotCanvas rasterizing into QImages, and the TForm8 window
 * working with the spreadsheet editor TForm3, the main window and the playback control.
 * GraphWindow builds the forms in start-up order and sets the global Form1, Form3, Form7 and Form8
 * pointers; its destructor drains posted events, then clears those pointers and the playback lock.
 * GraphEdit adds shown windows, synthetic mouse input and a count of delivered queued calls, so
 * tests can see when posted notifications reach the editors. Many expected coordinates follow from
 * the geometry given in each fixture's comment.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <fstream>
#include <memory>
#include <span>

#include "components/RepeatBtn.h"
#include "engine/SegParams.h"
#include "engine/SessionFile.h"
#include "engine/TestTables.h"
#include "platform/Prompts.h"
#include "player/EditorGrid.h"
#include "player/PlaybackLock.h"
#include "player/PlayerModel.h"
#include "player/PlotRenderer.h"
#include "player/QtPlotCanvas.h"
#include "player/SegmentGridModel.h"
#include "player/Sonavisp.h"
#include "player/Unit1.h"
#include "player/Unit7.h"
#include "player/Unit8.h"
#include "support/Input.h"
#include "support/PostedEvents.h"
#include "support/QtApp.h"

// gtest uses these overloads to print QString and QStringList values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }

namespace {

/// Logs every primitive: "pen r,g,b w", "brush r,g,b", "font px bold",
/// "fill x y w h", "line x1 y1 x2 y2", "lines (x1,y1,x2,y2) ...", "text x y t".
struct RecordingCanvas final : PlotCanvas {
    QStringList log;

    // Colours and numbers are turned into text, so a whole drawing can be compared as a list of
    // strings.
    static QString rgb(PlotColor c) { return QString("%1,%2,%3").arg(c.r).arg(c.g).arg(c.b); }
    static QString nums(const char* what, int a, int b, int c, int d)
    {
        return QString("%1 %2 %3 %4 %5").arg(what).arg(a).arg(b).arg(c).arg(d);
    }
    void setPen(PlotColor c, int w) override { log << "pen " + rgb(c) + " " + QString::number(w); }
    void setBrush(PlotColor c) override { log << "brush " + rgb(c); }
    void setFont(int px, bool bold) override { log << QString("font %1%2").arg(px).arg(bold ? " bold" : ""); }
    void fillRect(int x, int y, int w, int h) override { log << nums("fill", x, y, w, h); }
    void line(int x1, int y1, int x2, int y2) override { log << nums("line", x1, y1, x2, y2); }
    void lines(std::span<const PlotLine> ls) override
    {
        QString all = "lines";
        for (const PlotLine& l : ls)
            all += QString(" (%1,%2,%3,%4)").arg(l.x1).arg(l.y1).arg(l.x2).arg(l.y2);
        log << all;
    }
    void text(int x, int y, std::string_view t) override
    {
        log << QString("text %1 %2 ").arg(x).arg(y) + QString::fromStdString(std::string(t));
    }
    // A fixed 5 px per byte makes label fitting predictable: a 7-character label is 35 px wide.
    int textWidth(std::string_view t) override { return 5 * static_cast<int>(t.size()); }
};

// Three 60-second segments in a 400 x 360 plot: x 0, 123, 247, 370; AxisY 340.
// Segment 1 ramps (drawn from its own value), segment 2 has nothing set (on
// the axis), segment 3 ramps from it.
struct Renderer : testing::Test {
    ValueTables tables = syntheticTables();
    Session ses;
    SegParams params;
    // PlotGeometry holds what RecalcImage1Params derives, while PlotView holds the display
    // settings that the tests flip.
    PlotGeometry g;
    PlotView view;
    PlotRenderer renderer;
    RecordingCanvas plot;
    RecordingCanvas axis;

    Renderer()
    {
        // Segments 1 and 3 get the same pattern with different values; kRampFlag on the level
        // fields marks them as ramps.
        ses.SegCount = 3;
        for (int s : {1, 3}) {
            TSegRec& r = ses.Segments[s];
            r.Time = 3;
            r.Phase = static_cast<std::uint8_t>(s);
            for (int field : {fPitch1, fPitch2, fDutyCycle, fVolume, fIntensity, fHBeat})
                r[field] = static_cast<std::uint8_t>((s == 1 ? 5 : 7) | kRampFlag);
            for (int field : {fFreq1From, fFreq2From})
                r[field] = static_cast<std::uint8_t>(s == 1 ? 10 : 30);
            for (int field : {fFreq1To, fFreq2To})
                r[field] = static_cast<std::uint8_t>(s == 1 ? 20 : 40);
        }
        ses.Segments[2].Time = 3;
        ses.Segments[2].Freq1To = ses.Segments[2].Freq2To = 200; // past the table
        // Geometry is computed once here, so a test that changes the segments must call
        // RecalcImage1Params again, as the tick test does.
        g.RecalcImage1Params(400, 360, {ses, tables, params, false});
        g.SelRect = {1, fTime, 1, fTime};
        g.CurSeg = 1;
        // The axis canvas is 40 x 362, which is what the empty-plot test expects cleared.
        view.AxisWidth = 40;
        view.AxisHeight = 362;
        view.EditorRow = fTime;
    }
    void draw()
    {
        // Both logs are emptied first, so each check sees a single draw.
        plot.log.clear();
        axis.log.clear();
        renderer.DrawImage(g, {ses, tables, params, false}, view, plot, axis);
    }
    /// The log of the curves: what follows the last font and pen set before them.
    QStringList curveLog()
    {
        draw();
        // lastIndexOf finds the 9 px font and +2 skips it and the entry after it, leaving the
        // curves' pens and lines.
        return plot.log.mid(plot.log.lastIndexOf("font 9") + 2);
    }
};

} // namespace

TEST_F(Renderer, EachCurveAlone)
{
    struct Case {
        int button;
        const char* pen;
        const char* segments; // empty: checked by shape below
    };
    // The expected lines give x and y for each of the three segments; offset curves sit one pixel
    // right and down of their partners.
    const Case cases[] = {
        {1, "pen 0,0,255 2", "lines (0,319,123,299) (123,340,247,340) (247,278,370,258)"},
        {2, "pen 255,0,0 2", "lines (1,320,124,300) (124,341,248,341) (248,279,371,259)"},
        {3, "pen 0,128,0 2", ""},
        {4, "pen 0,255,0 2", ""},
        {5, "pen 255,255,0 2", ""},
        {6, "pen 0,128,128 2", "lines (0,264,123,264) (123,340,247,340) (247,340,370,233)"},
        {7, "pen 128,0,128 2", "lines (1,265,124,265) (124,341,248,341) (248,341,371,234)"},
        {8, "pen 0,0,128 2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Only one button is down per pass; with the selected row on Time, which has no curve,
        // only that button's curve is drawn.
        view.CurveDown = {};
        view.CurveDown[c.button] = true;
        QStringList log = curveLog();
        // The pitch curves draw the separator between index 85 and 86 first.
        if (c.button == 3 || c.button == 4) {
            // The separator is a 1 px black line at y 102 across all 400 px, and the curve's pen
            // is set again after it.
            EXPECT_EQ(log.mid(0, 4), (QStringList{c.pen, "pen 0,0,0 1", "line 0 102 400 102", c.pen}));
            // mid(3) keeps the restored pen as the first entry, so the same three-entry check
            // follows.
            log = log.mid(3);
        }
        // pen, one lines entry, pen: the curve alone.
        ASSERT_EQ(log.size(), 3);
        EXPECT_EQ(log[0], c.pen);
        EXPECT_EQ(log[2], c.pen) << "width back to 2";
        if (*c.segments) {
            EXPECT_EQ(log[1], c.segments);
            continue;
        }
        // Curves with an offset are drawn one pixel right and down, as in the 1/2 and 6/7 pairs
        // above.
        const int shift = kCurves[c.button].offset ? 1 : 0;
        // Splitting on spaces, brackets and commas gives "lines" followed by four numbers per
        // segment, so segment k's start y is at index 4k - 2 and its end y at 4k.
        const QStringList parts = log[1].split(QRegularExpression("[ (),]+"), Qt::SkipEmptyParts);
        EXPECT_EQ(parts[2], parts[4]) << "segment 1 flat";
        EXPECT_EQ(parts[6].toInt(), 340 + shift) << "index 0 on the axis";
        ASSERT_EQ(parts.size(), 13);
        EXPECT_EQ(parts[10].toInt(), 340 + shift) << "segment 3 ramps from segment 2";
        EXPECT_LT(parts[12].toInt(), 340);
    }
}

TEST_F(Renderer, CurveOrderWidthAndTheSelectedRowOnTop)
{
    // Collects the pen set just before each lines entry, in drawing order.
    const auto pens = [this] {
        QStringList order;
        const QStringList log = curveLog();
        for (int i = 1; i < log.size(); ++i)
            if (log[i].startsWith("lines"))
                order << log[i - 1].mid(4);
        return order.join(" ");
    };
    // With all curves shown they go from button 8 down to 1, the selected Volume row's curve at
    // width 3, and that curve is drawn once more last so it lies on top.
    view.ShowAll = true;
    g.SelRect.top = fVolume;
    view.EditorRow = fVolume;
    EXPECT_EQ(pens(), "0,0,128 2 128,0,128 2 0,128,128 3 255,255,0 2 0,255,0 2 0,128,0 2 255,0,0 2 0,0,255 2 "
                      "0,128,128 3");
    view.ShowAll = false;
    view.CurveDown[1] = view.CurveDown[6] = true;
    view.EditorRow = fFreq1To;
    // The wide pen follows EditorRow (Freq1To, button 1), while the curve drawn under and again
    // over it follows SelRect.top (Volume, button 6).
    EXPECT_EQ(pens(), "0,128,128 2 0,0,255 3 0,128,128 2");
    view.CurveDown = {};
    EXPECT_EQ(pens(), "0,128,128 2") << "only the selected row's curve";
    g.SelRect.top = fTone;
    // Tone has no curve, so with no button down nothing is drawn.
    EXPECT_EQ(pens(), "");
    // The pitch curves' own width gives way to the separator's pen.
    view.CurveDown[3] = true;
    view.EditorRow = fPitch1;
    EXPECT_EQ(curveLog().mid(0, 2), (QStringList{"pen 0,128,0 3", "pen 0,0,0 1"}));
    EXPECT_EQ(pens(), "0,128,0 2");
}

TEST_F(Renderer, BandsMarksAndEmptyPlots)
{
    const auto bands = [this] {
        draw();
        // The selection band and the current-segment band are the four entries from the cyan brush
        // on.
        const int at = static_cast<int>(plot.log.indexOf("brush 0,255,255"));
        return plot.log.mid(at, 4).join("; ");
    };
    g.SelRect = {2, fVolume, 3, fVolume};
    g.CurSeg = 3;
    // Segments 2..3 span x 123..370 and current segment 3 spans 247..370, both over the 340 px
    // above the axis.
    EXPECT_EQ(bands(), "brush 0,255,255; fill 123 0 247 340; brush 255,192,255; fill 247 0 123 340");
    // Stale: before the first selection, and past the end after a delete.
    g.SelRect = {0, fVolume, 9, fVolume};
    g.CurSeg = 0;
    // A range reaching past the last segment is cut to the session's end, and CurSeg 0 marks the
    // first segment.
    EXPECT_EQ(bands(), "brush 0,255,255; fill 0 0 370 340; brush 255,192,255; fill 0 0 123 340");

    EXPECT_FALSE(plot.log.filter("bold").size());
    view.ShowSegs = true;
    // The ramp flag on Phase adds " R" to segment 3's mark; segment 2, with nothing set, shows
    // only its number.
    ses.Segments[3].Phase |= kRampFlag;
    draw();
    const QStringList marks = plot.log.mid(plot.log.indexOf("font 13 bold"), 8);
    EXPECT_EQ(marks, (QStringList{"font 13 bold", "pen 0,0,0 1", "line 123 0 123 340", "text 5 2 1: Ph1",
                                  "line 247 0 247 340", "text 128 2 2: ", "line 370 0 370 340",
                                  "text 252 2 3: Ph3 R"}));

    // No length, or no room for values: cleared, nothing else.
    const QStringList cleared{"brush 255,255,255", "fill 0 0 400 360"};
    // With every length at 0, both canvases are only cleared to white at their full sizes.
    for (int s = 1; s <= 3; ++s)
        ses.Segments[s].Time = 0;
    draw();
    EXPECT_EQ(plot.log, cleared);
    EXPECT_EQ(axis.log, (QStringList{"brush 255,255,255", "fill 0 0 40 362"}));
}

TEST_F(Renderer, EveryTickButOnlyTheLabelsThatClear)
{
    // 2000 segments of 320 s: a tick every 30 px, labels up to 40 px wide.
    ses.SegCount = 2000;
    for (int s = 1; s <= 2000; ++s)
        ses.Segments[s].Time = 32;
    // Recomputed because the fixture's geometry was for three segments.
    g.RecalcImage1Params(400, 360, {ses, tables, params, false});
    draw();
    // Ticks are 5 px lines from y 344 to 339 at one x; at one per 30 px, 14 fit in 400 px (0 to
    // 390).
    EXPECT_EQ(plot.log.filter(QRegularExpression("^line (\\d+) 344 \\1 339$")).size(), 14);
    const QStringList labels = plot.log.filter(QRegularExpression("^text -?\\d+ 345 "));
    // Labels are up to 7 characters, 35 px at 5 px per byte, so only every second tick gets one: 7
    // of 14.
    EXPECT_EQ(labels.mid(0, 3), (QStringList{"text 0 345 0:00", "text 60 345 1729:44", "text 120 345 3459:28"}));
    EXPECT_EQ(labels.size(), 7);
}

TEST(PlotCanvas, PixelsAsTheEditorDrawsThem)
{
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QtPlotCanvas canvas;
    canvas.begin(image);
    // Height 5 fills rows 10..14, so row 15 stays black; the huge x values must be clipped to the
    // image.
    canvas.fillRect(-1000000000, 10, 2000000000, 5); // the right and bottom edges left out
    canvas.setPen({0, 0, 255}, 1);
    canvas.line(10, 30, 20, 30); // without its last pixel
    canvas.setPen({255, 0, 0}, 2);
    // A ramp whose ends lie a billion pixels off: its part in view stays.
    const PlotLine far[] = {{-1000000000, 59, 1000000000, 41}};
    canvas.lines(far);
    canvas.setPen({0, 255, 0}, 3);
    canvas.line(70, 5, 70, 5); // a dot the pen's width across
    canvas.end();
    struct Pixel {
        int x, y;
        const char* colour;
    };
    // The fill covers the full width, the blue line ends at x 19, the red ramp crosses every
    // column at y 50, and the 3 px dot covers 69..71 around 70.
    const Pixel pixels[] = {
        {0, 10, "#ffffff"},  {99, 14, "#ffffff"}, {50, 15, "#000000"}, {10, 30, "#0000ff"}, {19, 30, "#0000ff"},
        {20, 30, "#000000"}, {50, 50, "#ff0000"}, {0, 50, "#ff0000"},  {99, 50, "#ff0000"}, {69, 4, "#00ff00"},
        {71, 6, "#00ff00"},  {72, 5, "#000000"},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(QColor(image.pixel(p.x, p.y)).name(), p.colour) << p.x << "," << p.y;

    // At 1.5: edges at round(v x 1.5), pens a whole number of device pixels wide.
    QImage scaled(150, 90, QImage::Format_RGB32);
    scaled.setDevicePixelRatio(1.5);
    scaled.fill(Qt::blue);
    canvas.begin(scaled);
    canvas.fillRect(1, 1, 3, 3); // device 2..5
    canvas.line(10, 30, 20, 30); // device 15..29 by rows 45, 46
    canvas.line(11, 40, 11, 50); // columns 16, 17
    canvas.setPen({255, 0, 0}, 2);
    canvas.line(40, 10, 60, 10); // rows 14..16
    canvas.end();
    const Pixel device[] = {
        {1, 2, "#0000ff"},   {2, 2, "#ffffff"},   {5, 5, "#ffffff"},   {6, 5, "#0000ff"},   {15, 46, "#000000"},
        {29, 45, "#000000"}, {30, 45, "#0000ff"}, {15, 47, "#0000ff"}, {16, 60, "#000000"}, {17, 74, "#000000"},
        {15, 60, "#0000ff"}, {18, 60, "#0000ff"}, {75, 14, "#ff0000"}, {75, 16, "#ff0000"}, {75, 17, "#0000ff"},
    };
    for (const Pixel& p : device)
        EXPECT_EQ(QColor(scaled.pixel(p.x, p.y)).name(), p.colour) << p.x << "," << p.y;
}

namespace {

// The editor as start-up makes it, beside the main window, the spreadsheet
// editor and the playback control that carries its settings.
struct GraphWindow : testing::Test {
    // Supplies scripted answers to prompts, used when New asks about a modified session.
    ScriptedPrompts script;
    PlayerModel pm;
    Session& ses = *pm.Ses;
    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm3> sheet;
    std::unique_ptr<TForm7> control;
    std::unique_ptr<TForm8> form;

    GraphWindow()
    {
        // Tables are set before the forms are built, so every form starts with the synthetic ones.
        pm.Tables = syntheticTables();
        main = std::make_unique<TForm1>(pm);
        sheet = std::make_unique<TForm3>(pm);
        control = std::make_unique<TForm7>(pm);
        // Globals through which the forms reach each other; TForm8 is made after TForm3's
        // FormCreate because it takes the spreadsheet's grid model.
        std::tie(Form1, Form3, Form7) = std::tuple(main.get(), sheet.get(), control.get());
        sheet->FormCreate();
        form = std::make_unique<TForm8>(pm, sheet->gridModel());
        Form8 = form.get();
        form->FormCreate();
        // Ten equal segments, so value changes show which segments an edit reached.
        setSegments(10);
    }
    ~GraphWindow() override
    {
        // Notifications still queued go to this test's editors, not the next's.
        drainPostedEvents();
        std::tie(Form1, Form3, Form7, Form8) = std::tuple(nullptr, nullptr, nullptr, nullptr);
        PlaybackLock::clear();
    }
    void setSegments(int count)
    {
        const TSegRec record{3, 1, 10, 150, 70, 70, 20, 22, 1, 1, 5, 11, 15, 1, 1, 1, 1, 51};
        // Changes go through resetSession so the grid model sees the new count, then the plot
        // geometry is recomputed for it.
        sheet->gridModel().resetSession([&] {
            ses.SegCount = count;
            for (int s = 1; s <= count; ++s)
                ses.Segments[s] = record;
        });
        form->RecalcImage1Params();
    }
    /// Until the selection is handed over, the editor takes its grid's
    /// selection when it is created (without a session to open here).
    void select(int segment, int row)
    {
        form->StringGrid1->setCurrentCell(segment, row);
        Form1 = nullptr;
        form->FormCreate();
        Form1 = main.get();
    }
    // Reads the plot's backing image, which the tests blacken to see whether a redraw happened.
    QRgb pixel(int x, int y) const { return form->Image1->image().pixel(x, y); }
};

} // namespace

// Pairs such as 631 x 451 against 632 x 450, and 392 against 391 tall, sit on either side of a
// threshold, and each case expects its own Panel1 height and Panel3 top and width.
TEST(GraphLayout, ResizeRulesOnBothSidesOfTheirThresholds)
{
    struct Case {
        int width, height;
        int panel1Height, panel3Top, panel3Width;
    };
    const Case cases[] = {
        {631, 451, 382, 392, 617}, {800, 600, 531, 541, 784}, {632, 450, 382, 392, 616},
        {700, 392, 382, 392, 684}, {700, 391, 391, 401, 684},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const GraphLayout l = TForm8::layoutFor({c.width, c.height});
        // Every other rectangle follows from the width and Panel1's height, so one set of checks
        // covers all cases.
        EXPECT_EQ(l.Panel1, QRect(8, 0, c.width - 186, c.panel1Height));
        EXPECT_EQ(l.Image1, QRect(43, 2, c.width - 231, c.panel1Height - 22));
        EXPECT_EQ(l.Image2.height(), c.panel1Height - 22);
        EXPECT_EQ(l.Shape1.height(), c.panel1Height - 22);
        EXPECT_EQ(l.PropScrollBar1, QRect(43, c.panel1Height - 19, c.width - 229, 17));
        EXPECT_EQ(l.Panel2.x(), c.width - 178);
        EXPECT_EQ(l.StringGrid1.x(), c.width - 153);
        EXPECT_EQ(l.Panel3, QRect(8, c.panel3Top, c.panel3Width, 49));
        EXPECT_EQ(l.StaticTextLeft, c.panel3Width - 249);
    }
}

TEST_F(GraphWindow, OpensAtTheDesignSizeWithTheWholeSessionInView)
{
    // Titles wider than the design's widen the grid, and the window with it: the plot keeps its size.
    EXPECT_EQ(form->centralWidget()->size(), QSize(631 + form->StringGrid1->width() - TForm8::kDesignGridWidth, 451));
    EXPECT_EQ(form->Image1->size(), QSize(400, 360));
    EXPECT_EQ(form->geometry().VirtualWidth, 400);
    EXPECT_EQ(form->StringGrid1->rowHeight(), 19);
    // The Volume curve button lines up with its grid row: 19 px rows starting at y 2.
    EXPECT_EQ(form->CurveButtons[6]->y(), 2 + 19 * fVolume);
    EXPECT_TRUE(main->GraphicEditor1->isEnabled());
    EXPECT_TRUE(sheet->GraphicEditor1->isEnabled());

    // After a resize, the unzoomed virtual width follows the plot's new width.
    form->show();
    form->resize(1000, 700);
    spinEvents(20);
    EXPECT_EQ(form->geometry().VirtualWidth, form->Image1->width());
    EXPECT_GT(form->Image1->width(), 700);
    EXPECT_FALSE(control->GraphEdMaximized);
    // Minimized, the window keeps what it was.
    control->GraphEdMaximized = true;
    // FormResize is called directly after each state change, so the flag is checked without
    // waiting for events.
    form->setWindowState(Qt::WindowMinimized);
    form->FormResize();
    EXPECT_TRUE(control->GraphEdMaximized);
    form->setWindowState(Qt::WindowNoState);
    form->FormResize();
    EXPECT_FALSE(control->GraphEdMaximized);
}

TEST_F(GraphWindow, BothGridsShowTheirCurrentColumnWhenShown)
{
    // Chosen while both windows are hidden, the first time before they were ever shown: the graphic editor's
    // grid moves the spreadsheet editor's with it. Then a window maximized as it opens widens after the show.
    for (const auto& [segments, current] : {std::pair{10, 8}, {kMaxSegments, 1500}, {kMaxSegments, kMaxSegments}}) {
        SCOPED_TRACE(current);
        setSegments(segments);
        form->StringGrid1->setCurrentCell(current, fTone);
        sheet->show();
        form->show();
        for (const int wider : {0, 300}) {
            sheet->resize(sheet->width() + wider, sheet->height());
            for (EditorGrid* grid : {sheet->StringGrid1, form->StringGrid1}) {
                ASSERT_EQ(grid->currentSegment(), current);
                const QRect cell = grid->visualRect(grid->model()->index(fTone - 1, current - 1));
                EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << grid->window()->objectName().toStdString();
                // Either the grid is scrolled to its start, or the cell lies within one column of
                // the right edge, so no further column before it could fit.
                EXPECT_TRUE(grid->columnViewportPosition(0) == 0 ||
                            cell.right() + grid->segmentWidth() >= grid->viewport()->width())
                    << "as many columns before it as fit";
            }
        }
        sheet->hide();
        form->hide();
    }
}

TEST_F(GraphWindow, ZoomAndScrollBar)
{
    select(4, fVolume);
    form->show();
    QApplication::setActiveWindow(form.get());
    QScrollBar* bar = form->PropScrollBar1;
    // Button5 zooms in: the virtual width doubles to 800, giving a scroll range of 800 - 400 = 400
    // with a 400 px page.
    form->Button5->click();
    const PlotGeometry& g = form->geometry();
    EXPECT_EQ(g.VirtualWidth, 800);
    EXPECT_EQ(bar->maximum(), 400);
    EXPECT_EQ(bar->pageStep(), 400);
    EXPECT_EQ(bar->value(), 181); // segment 4 starts at 231 px, 50 px from the edge
    EXPECT_EQ(g.ScrollX, 181);
    // After the button, focus goes back to the grid, while the menu action below leaves it where
    // it was.
    EXPECT_TRUE(form->StringGrid1->hasFocus());
    bar->setValue(5000); // the user's move, clamped to the last page
    EXPECT_EQ(bar->value(), 400);
    EXPECT_EQ(g.ScrollX, 400);
    form->Button4->setFocus();
    form->ZoomOut1->trigger();
    EXPECT_TRUE(form->Button4->hasFocus()) << "menu items leave the focus";
    EXPECT_EQ(g.VirtualWidth, 400);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(g.ScrollX, 0);
}

TEST_F(GraphWindow, ButtonsAndToggles)
{
    form->StringGrid1->setCurrentCell(1, fVolume);
    QToolButton* volume = form->CurveButtons[6];
    // Clicking the selected row's button does not turn its curve off; another button toggles as
    // usual.
    volume->click();
    EXPECT_TRUE(volume->isChecked()) << "the selected row's curve stays";
    form->CurveButtons[1]->click();
    EXPECT_FALSE(form->CurveButtons[1]->isChecked());

    // Set from the settings' fields without writing them back.
    control->ShowSegs = false;
    control->ShowAll = true;
    QSignalSpy toggled(form->SpeedButton9, &QToolButton::toggled);
    // FormActivate copies the control's show settings into the toggles without any toggled signal,
    // so nothing is written back.
    form->FormActivate();
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(form->SpeedButton11->isChecked());
    EXPECT_TRUE(form->SpeedButton9->isChecked());
    EXPECT_TRUE(form->SpeedButton10->isChecked());
    EXPECT_FALSE(control->ShowSegs);
    // A click by the user does write through to the control.
    form->SpeedButton10->click();
    EXPECT_FALSE(control->ShowGrid);
    form->SpeedButton12->click();
    EXPECT_TRUE(control->AutoRefresh);
}

TEST_F(GraphWindow, ARunKeepsItsSegmentEnds)
{
    Engine& eng = *pm.Eng;
    // Each flag that marks a run under way must keep SegEnd and the session length through a
    // redraw and recalculation; once it is cleared, a redraw puts the end of segment 10 at ten
    // minutes at 44100 samples a second.
    const auto held = [&](const std::function<void(bool)>& set) {
        set(true);
        ses.SegEnd[10] = 123;
        form->DrawImage();
        form->RecalcImage1Params();
        const bool kept = ses.SegEnd[10] == 123 && pm.Params->SesLengthSecs == 600;
        set(false);
        form->DrawImage();
        return kept && ses.SegEnd[10] == 10 * 60 * 44100;
    };
    EXPECT_TRUE(held([&](bool on) { main->Playing = on; }));
    EXPECT_TRUE(held([&](bool on) { eng.Ending = on; }));
    EXPECT_TRUE(held([&](bool on) { eng.Recording = on; }));
}

TEST_F(GraphWindow, OpenAndNewShowTheWholeSessionAgain)
{
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/three.lsf").toStdString();
    // A three-segment session written to a temporary file for OpenSessionDirectly.
    std::ofstream(file, std::ios::binary)
        << FormatSession({"Three", "", std::vector<TSegRec>(3, pm.Tables.DefaultSegment), {}}, pm.Tables);
    select(4, fVolume);
    const PlotGeometry& g = form->geometry();
    // Whatever was posted is delivered first: the zoom must hold through it.
    const auto zoomedIn = [&] {
        drainPostedEvents();
        form->ZoomInProc();
        form->Image1->image().fill(Qt::black);
        return g.VirtualWidth > 400 && g.ScrollX > 0;
    };
    // The whole view: unzoomed, scrolled to 0 on plot and bar, and the top-right pixel white after
    // the redraw.
    const auto whole = [&] {
        drainPostedEvents();
        const bool white = pixel(399, 0) == qRgb(255, 255, 255);
        return std::tuple(g.VirtualWidth, g.ScrollX, form->PropScrollBar1->value(), white);
    };
    ASSERT_TRUE(zoomedIn());
    ASSERT_TRUE(main->OpenSessionDirectly(file));
    EXPECT_EQ(whole(), std::tuple(400, 0, 0, true));
    setSegments(10), select(4, fVolume);
    ASSERT_TRUE(zoomedIn());
    ses.SesModified = true;
    // The modified session makes New prompt; mrNo lets it go ahead.
    script.answers = {mrNo};
    sheet->NewProc();
    EXPECT_EQ(whole(), std::tuple(400, 0, 0, true));
    // Unmodified, New keeps the zoom and redraws the new session.
    setSegments(10), select(4, fVolume);
    ASSERT_TRUE(zoomedIn());
    const int zoomed = g.VirtualWidth;
    sheet->NewProc();
    drainPostedEvents();
    EXPECT_EQ(g.VirtualWidth, zoomed);
    EXPECT_EQ(pixel(399, 0), qRgb(255, 192, 255)) << "redrawn: the current segment fills the view";
    sheet->SesTimeComp(1);
    EXPECT_EQ(form->StaticText2->text(), "Session total time: 1:00.0");
}

namespace {

// Both editors shown on ten 60-second segments (37 px each: segment k spans
// x 37(k - 1)..37k), Volume 11 at y 172, Freq1 10 -> 150 at y 319 -> 32. The
// notifications posted are counted as they are delivered.
struct GraphEdit : GraphWindow, QObject {
    EditorGrid* own = form->StringGrid1;
    EditorGrid* other = sheet->StringGrid1;
    const PlotGeometry& g = form->geometry();
    int delivered = 0;

    GraphEdit()
    {
        sheet->show();
        form->show();
        QApplication::setActiveWindow(form.get());
        // Queued notifications reach the application as MetaCall events, which the filter counts
        // without consuming them.
        qApp->installEventFilter(this);
        deliver();
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        delivered += o == qApp && e->type() == QEvent::MetaCall;
        return false;
    }
    int deliver()
    {
        // Only MetaCall events are flushed, so other posted events stay queued; the count is reset
        // for the next call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return std::exchange(delivered, 0);
    }
    void playing(bool on)
    {
        PlaybackLock::set(on);
        main->Playing = on;
    }
    void click(EditorGrid* grid, int segment, int row, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
    {
        // Segments and rows are 1-based in the session and 0-based in the model index.
        const QPoint at = grid->visualRect(grid->model()->index(row - 1, segment - 1)).center();
        mouse(grid->viewport(), QEvent::MouseButtonPress, at, b, mods);
        mouse(grid->viewport(), QEvent::MouseButtonRelease, at, b, mods);
    }
    /// Segments first..last selected on `row` (the current cell at first) in both editors.
    void range(int first, int last, int row)
    {
        click(own, first, row);
        if (last != first)
            click(own, last, row, Qt::LeftButton, Qt::ShiftModifier);
        deliver();
    }
    void plot(QEvent::Type type, int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        mouse(form->Image1, type, {x, y}, b, mods);
    }
    /// Hovers, presses, moves to each point in turn and releases at the last.
    void drag(QPoint from, std::initializer_list<QPoint> to)
    {
        // The hover lets the editor find a handle under the pointer; a press without it starts no
        // drag, as a later test checks.
        plot(QEvent::MouseMove, from.x(), from.y(), Qt::NoButton);
        plot(QEvent::MouseButtonPress, from.x(), from.y());
        QPoint at = from;
        for (QPoint p : to)
            mouse(form->Image1, QEvent::MouseMove, at = p, Qt::NoButton, {}, Qt::LeftButton);
        plot(QEvent::MouseButtonRelease, at.x(), at.y());
    }
    // Reads the session record directly, ramp flag included.
    int value(int segment, int row) const { return ses.Segments[segment][row]; }
    QString curves() const
    {
        QString down;
        for (int b = 1; b <= 8; ++b)
            down += form->CurveButtons[b]->isChecked() ? '1' : '0';
        return down;
    }
};

} // namespace

// A click mirrors the selection into the other grid at once, while CurSeg and the start segment
// change only when the three posted calls are delivered.
TEST_F(GraphEdit, SelectionIsMirroredAtOnceAndHandedOverWhenThePostsArrive)
{
    click(own, 3, fVolume);
    EXPECT_EQ(other->selectionRect(), (GridRect{3, fVolume, 3, fVolume})) << "mirrored at once";
    EXPECT_EQ(std::pair(g.CurSeg, control->StartSeg), std::pair(1, 1)) << "the rest when the posts arrive";
    EXPECT_EQ(deliver(), 3) << "select-cell here and there, mouse-up";
    EXPECT_EQ(std::tuple(g.SelRect, g.CurSeg, control->Edit1->text()),
              std::tuple(GridRect{3, fVolume, 3, fVolume}, 3, QString("3")));

    click(other, 5, fTone);
    EXPECT_EQ(std::pair(own->selectionRect(), deliver()), std::pair(GridRect{5, fTone, 5, fTone}, 3));
    // The second key extends the range the first one copied across, ending at 5..7 with the
    // current cell still on 5, and two posts.
    key(other, Qt::Key_Right, Qt::ShiftModifier);
    key(own, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(std::tuple(other->selectionRect(), other->currentSegment(), deliver()),
              std::tuple(GridRect{5, fTone, 7, fTone}, 5, 2))
        << "each key-up copies the range across and posts";
    const auto state = [&] {
        return std::tuple(own->selectionRect(), other->selectionRect(), g.SelRect, g.CurSeg, g.VirtualWidth,
                          g.ScrollX, form->Button3->isEnabled(), curves());
    };
    const auto before = state();
    form->SyncSelectionMsg();
    EXPECT_EQ(std::pair(state(), deliver()), std::pair(before, 0)) << "run twice: the same, and no echo";

    // A move from code onto the current cell sends no selection event; the
    // user's next selection is still mirrored, in both directions.
    form->moveGrid(5, fTone);
    click(own, 8, fTone);
    EXPECT_EQ(other->currentSegment(), 8);
    // x 286 lies inside current segment 8 (259..296), so the press leaves the selection alone.
    plot(QEvent::MouseButtonPress, 8 * 37 - 10, 100); // the current segment: no move
    click(other, 2, fTone);
    EXPECT_EQ(own->currentSegment(), 2);
    deliver();

    // Activation puts this grid back on the plot's selection, unmirrored.
    form->moveGrid(9, fVolume);
    form->FormActivate();
    deliver();
    EXPECT_EQ(std::tuple(own->selectionRect(), other->selectionRect(), g.SelRect),
              std::tuple(GridRect{2, fTone, 2, fTone}, GridRect{2, fTone, 2, fTone}, GridRect{2, fTone, 2, fTone}));

    // Add New appends an eleventh segment and selects it in both grids, the plot and the control.
    form->AddNew1->trigger();
    deliver();
    EXPECT_EQ(std::tuple(ses.SegCount, own->currentSegment(), other->currentSegment(), g.CurSeg, control->StartSeg),
              std::tuple(11, 11, 11, 11, 11));
    // A new session keeps the cell as far as it reaches, in both grids.
    setSegments(5);
    deliver();
    EXPECT_EQ(std::pair(own->selectionRect(), g.SelRect),
              std::pair(GridRect{5, fTone, 5, fTone}, GridRect{5, fTone, 5, fTone}));
}

TEST_F(GraphEdit, HandOverShowsTheRowsCurveStartSegmentAndRampButtons)
{
    struct Step {
        int segment, row;
        bool playing;
        const char* curves; // buttons 1..8 down; button 1 is down from the start
        bool ramps;
    };
    // Button 1 is down throughout; a selected row adds its own curve, and the Freq2 rows add
    // button 2.
    const Step steps[] = {
        {3, fVolume, false, "10000100", true},    {3, fTone, false, "10000000", false},
        {4, fFreq1To, false, "10000000", false},  {4, fFreq2From, false, "11000000", false},
        {4, fFreq2To, false, "11000000", false},  {4, fPhase, false, "10000000", true},
        {1, fVolume, false, "10000100", false},   {2, fIntensity, false, "10000010", true},
        {5, fDutyCycle, true, "10001000", true},  {1, fDutyCycle, true, "10001000", false},
        {5, fVolume, true, "10000100", false},
    };
    for (const Step& s : steps) {
        // One number holds both segment and row, so a failure shows which step.
        SCOPED_TRACE(s.segment * 100 + s.row);
        main->Playing = s.playing; // playing leaves the Ramp buttons as they are
        click(own, s.segment, s.row);
        deliver();
        EXPECT_EQ(curves(), s.curves);
        EXPECT_EQ(std::pair(form->Button3->isEnabled(), sheet->Button3->isEnabled()), std::pair(s.ramps, s.ramps));
        EXPECT_EQ(std::pair(control->StartSeg, control->Edit1->text()),
                  std::pair(s.segment, QString::number(s.segment)));
    }
    main->Playing = false;

    // Zoom out to fit, never in; a selection in view stays put; nothing
    // moves under a drag.
    range(4, 4, fVolume);
    form->ZoomInProc();
    const std::pair zoomed(g.VirtualWidth, g.ScrollX);
    range(4, 5, fVolume);
    EXPECT_EQ(std::pair(g.VirtualWidth, g.ScrollX), zoomed);
    form->DragValue = true;
    // DragValue set by hand stands for a drag under way.
    range(10, 10, fVolume);
    EXPECT_EQ(std::pair(g.VirtualWidth, g.ScrollX), zoomed);
    form->DragValue = false;
    range(1, 10, fVolume);
    // Selecting all ten segments zooms out to show the whole session.
    EXPECT_EQ(std::pair(g.VirtualWidth, g.ScrollX), std::pair(400, 0));
}

TEST_F(GraphEdit, PressesSelectSegmentsAndRanges)
{
    struct Case {
        const char* name;
        int first, last; // the range before, current at first
        int x;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        GridRect want; // in both grids, the current cell at its right
    };
    const auto shift = Qt::ShiftModifier;
    // x 2 * 37 + 18 is the middle of segment 3; x 37 is the end of segment 1; x 395 lies past the
    // last segment's end at 370.
    const Case cases[] = {
        {"shift+left", 7, 7, 2 * 37 + 18, Qt::LeftButton, shift, {3, fVolume, 7, fVolume}},
        {"shift+right", 7, 7, 2 * 37 + 18, Qt::RightButton, shift, {3, fVolume, 3, fVolume}},
        {"ctrl+shift", 7, 7, 2 * 37 + 18, Qt::LeftButton, shift | Qt::ControlModifier, {3, fVolume, 3, fVolume}},
        {"on the current", 5, 7, 4 * 37 + 18, Qt::LeftButton, {}, {5, fVolume, 7, fVolume}},
        {"a boundary", 7, 7, 37, Qt::LeftButton, {}, {1, fVolume, 1, fVolume}},
        {"past the end", 7, 7, 395, Qt::LeftButton, {}, {7, fVolume, 7, fVolume}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        range(c.first, c.last, fVolume);
        // A right click opens the slider, and any press on the plot must close it.
        click(own, c.first, fVolume, Qt::RightButton);
        ASSERT_TRUE(form->TrackBar1->isVisible());
        plot(QEvent::MouseButtonPress, c.x, 100, c.button, c.mods);
        plot(QEvent::MouseButtonRelease, c.x, 100, c.button, c.mods);
        EXPECT_FALSE(form->TrackBar1->isVisible());
        // A press on the current segment keeps the range with its current cell at the first
        // segment.
        const int current = c.name == std::string("on the current") ? c.first : c.want.right;
        EXPECT_EQ(std::tuple(own->selectionRect(), other->selectionRect(), own->currentSegment(),
                             other->currentSegment(), g.CurSeg),
                  std::tuple(c.want, c.want, current, current, current));
    }
}

TEST_F(GraphEdit, DragsWriteEverySelectedSegmentAndTheReleaseTheCurrentOne)
{
    range(2, 4, fVolume);
    ses.Segments[3].Volume |= kRampFlag;
    plot(QEvent::MouseMove, 65, 181, Qt::NoButton); // the right half, 9 px off
    EXPECT_EQ(form->Image1->cursor().shape(), Qt::SizeVerCursor);
    const auto volumes = [&] { return std::tuple(value(2, fVolume), value(3, fVolume), value(4, fVolume)); };
    const auto ramped = [](int v) { return v | kRampFlag; };
    // From the Volume 11 line at y 172 up to y 111 gives 15 in all three selected segments.
    drag({65, 172}, {{65, 111}});
    EXPECT_EQ(volumes(), std::tuple(15, ramped(15), 15)) << "each keeps its own flag";
    drag({65, 111}, {{65, -500}, {65, 400}});
    EXPECT_EQ(volumes(), std::tuple(1, ramped(1), 1)) << "held to 1..21 both ways";
    // Moves write every selected segment, and the release at y 111 writes the current one again.
    drag({65, 325}, {{65, -500}, {65, 111}});
    EXPECT_EQ(volumes(), std::tuple(15, ramped(15), 15)) << "moves write all, the release the current again";
    EXPECT_EQ(form->Image1->cursor().shape(), Qt::ArrowCursor);
    plot(QEvent::MouseButtonPress, 65, 111);
    EXPECT_FALSE(form->DragValue) << "the next drag needs a hover on the handle again";
    plot(QEvent::MouseButtonRelease, 65, 111);

    // Auto Refresh redraws at every move; without it only the release does.
    for (bool refresh : {true, false}) {
        form->SpeedButton12->setChecked(refresh);
        plot(QEvent::MouseMove, 65, 111, Qt::NoButton);
        plot(QEvent::MouseButtonPress, 65, 111);
        ASSERT_TRUE(form->DragValue);
        // Blackening the image shows whether the move redrew: the top-right pixel stops being
        // black only with Auto Refresh on.
        form->Image1->image().fill(Qt::black);
        mouse(form->Image1, QEvent::MouseMove, {65, 111}, Qt::NoButton, {}, Qt::LeftButton);
        EXPECT_EQ(pixel(399, 0) != qRgb(0, 0, 0), refresh);
        plot(QEvent::MouseButtonRelease, 65, 111);
    }

    // The Freq 1 end handle selects row 4 in both grids; its values carry no flag.
    range(2, 4, fFreq1From);
    // Dragging the Freq1 end from y 32 down to y 319 sets the To values to 10 in segments 2 to 4
    // and moves the selection to that row.
    drag({65, 32}, {{65, 319}});
    EXPECT_EQ(std::pair(own->selectionRect(), other->selectionRect()),
              std::pair(GridRect{2, fFreq1To, 4, fFreq1To}, GridRect{2, fFreq1To, 4, fFreq1To}));
    EXPECT_EQ(std::tuple(value(2, fFreq1To), value(4, fFreq1To), value(2, fFreq1From)), std::tuple(10, 10, 10));

    // The end: 8 s after the start of segment 2 is nearest to 2.5 s (entry 5).
    drag({70, 300}, {{42, 300}});
    EXPECT_EQ(std::tuple(value(2, fTime), value(3, fTime), value(4, fTime), value(5, fTime)), std::tuple(5, 5, 5, 3));
    // Segment 1's 60 s plus three segments of 2.5 s, in samples at 44100 a second.
    EXPECT_EQ(ses.SegEnd[4], (60 + 3 * 2.5) * 44100) << "the release redraws with the new ends";
    EXPECT_EQ(form->StaticText1->text(), "Segment 2 start time: 1:00.0");

    // While playing a press starts no drag, whatever the last hover found,
    // but still selects.
    range(6, 6, fVolume); // 127.5..187.5 s of 427.5: x 110..162
    plot(QEvent::MouseMove, 150, 172, Qt::NoButton);
    ASSERT_EQ(form->Image1->cursor().shape(), Qt::SizeVerCursor);
    main->Playing = true;
    plot(QEvent::MouseMove, 10, 300, Qt::NoButton);
    EXPECT_EQ(form->Image1->cursor().shape(), Qt::SizeVerCursor) << "no hover while playing";
    const auto segments = ses.Segments;
    // In the shortened session x 100 lies in segment 5, so the press selects it but starts no
    // drag.
    plot(QEvent::MouseButtonPress, 100, 172);
    EXPECT_EQ(std::pair(form->DragValue, own->currentSegment()), std::pair(false, 5));
    mouse(form->Image1, QEvent::MouseMove, {65, 200}, Qt::NoButton, {}, Qt::LeftButton);
    plot(QEvent::MouseButtonRelease, 65, 200);
    // Whole segment array compared: neither the move nor the release wrote anything.
    EXPECT_EQ(ses.Segments, segments);
}

TEST_F(GraphEdit, GridSliderMenusAndDeactivation)
{
    range(2, 5, fTime);
    // ValueUp raises Time in every selected segment: segment 5 goes from 3 to 4.
    form->ValueUp1->trigger();
    EXPECT_EQ(value(5, fTime), 4);
    EXPECT_EQ(form->StaticText1->text(), "Segment 2 start time: 1:00.0") << "Up: the current segment's";
    form->ValueDown1->trigger();
    EXPECT_EQ(form->StaticText1->text(), "Segment 5 start time: 4:00.0") << "Down: the last visited";

    range(3, 4, fVolume);
    ses.Segments[4].Volume = 7;
    ses.SesModified = false;
    const auto segments = ses.Segments;
    // Opening the slider at the current value and closing it with a click write nothing and leave
    // the modified flag clear.
    click(own, 4, fVolume, Qt::RightButton);
    EXPECT_EQ(std::pair(form->TrackBar1->isVisible(), form->TrackBar1->value()), std::pair(true, 7));
    click(own, 4, fVolume);
    EXPECT_FALSE(form->TrackBar1->isVisible());
    EXPECT_EQ(std::pair(ses.Segments, ses.SesModified), std::pair(segments, false)) << "opening and closing";
    click(own, 4, fVolume, Qt::RightButton);
    form->TrackBar1->setValue(2);
    EXPECT_EQ(std::pair(value(3, fVolume), value(4, fVolume)), std::pair(11, 2)) << "the user's move, on 4 alone";

    own->setFocus();
    key(own, Qt::Key_Q, {}, "q");
    EXPECT_EQ(value(4, fVolume), 3);
    // Delete removes one segment; the record that moves into segment 4 has Volume 11.
    key(own, Qt::Key_Delete);
    EXPECT_EQ(std::pair(ses.SegCount, value(4, fVolume)), std::pair(9, 11));
    EXPECT_EQ(std::pair(form->ImportPsx1->isEnabled(), form->ImportMlp1->isEnabled()), std::pair(true, true));
    // While locked, Paste, Cut and the repeat button must be disabled; afterwards, Paste is
    // enabled only once something has been copied.
    const auto pasteLockedAndAfter = [&] {
        playing(true);
        const bool locked = form->Paste1->isEnabled() || form->Cut1->isEnabled() || form->RepeatButton1->isEnabled();
        key(own, Qt::Key_Q, {}, "q");
        playing(false);
        return std::pair(locked, form->Paste1->isEnabled());
    };
    EXPECT_EQ(pasteLockedAndAfter(), std::pair(false, false)) << "before the first copy";
    // Ctrl+C with its control character as text copies the selection, which enables Paste.
    key(own, Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(pasteLockedAndAfter(), std::pair(false, true));
    EXPECT_EQ(value(4, fVolume), 11) << "no key works while locked";

    // Deactivation brings the edits to playback (the spreadsheet editor's
    // recomputation, which waits while a run is under way).
    form->ValueDown1->trigger();
    const QString length = main->Edit2->text();
    main->Playing = true;
    // FormDeactivate recomputes the main window's length only when nothing is playing.
    form->FormDeactivate();
    EXPECT_EQ(main->Edit2->text(), length) << "not while playing";
    main->Playing = false;
    form->FormDeactivate();
    EXPECT_NE(main->Edit2->text(), length);
}
