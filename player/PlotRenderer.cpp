/*
 * Draws the graphic editor's plot and value axis onto two PlotCanvas images from a PlotGeometry, a
 * PlotSession and the window's PlotView. DrawImage is the only entry point. It clears the plot,
 * refreshes SegEnd and PxPerSample, and stops after clearing the axis image when nothing is
 * drawable. Otherwise it finds the visible segments, then draws the selection bands with the value
 * axis, the time axis, optional segment marks and the curves, in that order. The geometry's
 * YAxisGroup and visible-segment range are written here before the helpers read them. Five member
 * vectors are reused as scratch on every redraw.
 */
#include "player/PlotRenderer.h"

#include "engine/ValueTables.h"
#include "platform/Arith.h"

namespace {

constexpr int kSmallFont = 9;  // "Arial" 7 pt
constexpr int kLabelFont = 13; // "Arial" 10 pt bold

/// Value index of a field byte, or 0 (drawn on the axis) for an unset one or
/// one past its table.
int plotIndex(int field, int index)
{
    // An out-of-range byte maps to 0. With a table of 40 entries, 41 gives 0, while 40 stays 40.
    return index >= 1 && index <= ValueTables::tableSize(field) ? index : 0;
}

PlotColor colourOf(const CurveSpec& c)
{
    return {c.r, c.g, c.b};
}

// Drawn first to last, so that Freq 1 ends on top.
constexpr int kCurveOrder[] = {8, 7, 6, 5, 4, 3, 2, 1};

} // namespace

// Buttons are tested in the order 1..8, so with 3 and 6 down the axis shows button 3's group.
void PlotRenderer::SpeedBtnTest(PlotGeometry& g, const PlotView& v)
{
    for (int b = 1; b <= 8; ++b) {
        if (v.CurveDown[b]) {
            g.YAxisGroup = kCurves[b].group;
            return;
        }
    }
}

void PlotRenderer::DrawImage(PlotGeometry& g, const PlotSession& s, const PlotView& v, PlotCanvas& image1,
                             PlotCanvas& image2)
{
    const Session& ses = s.Ses;
    // This runs before the selected row's group is applied below, so a row with a curve overrides
    // the buttons.
    SpeedBtnTest(g, v);
    image1.setBrush(kPlotWhite);
    image1.fillRect(0, 0, g.Width, g.Height);
    // SegEnd must be current before PxPerSample, which divides CurveWidth by SegEnd[SegCount].
    PlotGeometry::updateEnds(s);
    g.updatePxPerSample(ses);
    if (!g.drawable(ses)) {
        image2.setBrush(kPlotWhite);
        image2.fillRect(0, 0, v.AxisWidth, v.AxisHeight);
        return;
    }
    // The visible range is set only on a drawable plot, and every drawing loop below walks it.
    g.findVisibleSegs(ses);
    image1.setFont(kSmallFont, false);
    image1.setPen(kPlotBlack, 1);
    // axisGroupOfRow gives 0 for a row without a curve, which keeps the button's group.
    if (const int group = axisGroupOfRow(g.SelRect.top))
        g.YAxisGroup = group;
    DrawYAxis(g, s, v, image1, image2);
    image1.line(0, g.AxisY, g.Width, g.AxisY);
    drawTimeAxis(g, s, v, image1);
    if (v.ShowSegs)
        drawSegmentMarks(g, s, image1);
    image1.setFont(kSmallFont, false);
    image1.setPen(kPlotBlack, 2);
    for (int b : kCurveOrder)
        if (v.ShowAll || v.CurveDown[b])
            drawCurve(b, g, s, v, image1);
    // The selected row's curve once more, over the others.
    if (const int b = curveButtonOfRow(g.SelRect.top))
        drawCurve(b, g, s, v, image1);
}

void PlotRenderer::DrawYAxis(const PlotGeometry& g, const PlotSession& s, const PlotView& v, PlotCanvas& image1,
                             PlotCanvas& image2)
{
    const Session& ses = s.Ses;
    const auto band = [&](int first, int last) {
        // A band runs from segment first's start, SegEnd[first - 1], to segment last's end.
        // selection() and currentSegment() clamp the indices into 1..SegCount.
        const int x0 = g.x(ses.SegEnd[first - 1]);
        image1.fillRect(x0, 0, g.x(ses.SegEnd[last]) - x0, g.AxisY);
    };
    const auto [left, right] = g.selection(ses);
    image1.setBrush(kPlotSelection);
    band(left, right);
    image1.setBrush(kPlotCurrent);
    const int current = g.currentSegment(ses);
    // The current segment's band is drawn after the selection's, so it shows on top.
    band(current, current);
    // White again, because text() on image1 fills its box with the brush: the time labels need a
    // white box.
    image1.setBrush(kPlotWhite);

    image2.setBrush(kPlotWhite);
    image2.fillRect(0, 0, v.AxisWidth, v.AxisHeight);
    image2.setFont(kSmallFont, false);
    image2.setPen(kPlotBlack, 1);
    image1.setPen(kPlotBlack, 1);
    g.axisLabels(s.Tables, g.YAxisGroup, m_labels);
    for (const AxisLabel& label : m_labels) {
        image2.line(v.AxisWidth - 4, label.y, v.AxisWidth, label.y);
        if (v.ShowGrid) {
            image1.setPen(kPlotSilver, 1);
            image1.line(0, label.y, g.Width, label.y);
            image1.setPen(kPlotBlack, 1);
        }
        image2.text(label.x, label.y - 7, label.text);
    }
}

void PlotRenderer::drawTimeAxis(const PlotGeometry& g, const PlotSession& s, const PlotView& v, PlotCanvas& image1)
{
    g.timeTicks(s.Ses, m_ticks);
    m_tickTexts.clear();
    m_tickWidths.clear();
    for (const PlotTick& tick : m_ticks) {
        m_tickTexts.push_back(tickLabel(tick.secs));
        m_tickWidths.push_back(image1.textWidth(m_tickTexts.back()));
    }
    // Every tick stays; only the labels that would run into each other go.
    const std::int64_t stride = tickLabelStride(m_ticks, m_tickWidths);
    for (std::size_t i = 0; i < m_ticks.size(); ++i) {
        const PlotTick& tick = m_ticks[i];
        image1.line(tick.x, g.AxisY + 4, tick.x, g.AxisY - 1);
        if (v.ShowGrid) {
            image1.setPen(kPlotSilver, 1);
            image1.line(tick.x, g.AxisY - 1, tick.x, 0);
            image1.setPen(kPlotBlack, 1);
        }
        // The stride is at least 1, so the modulo never divides by zero.
        if (tick.number % stride == 0)
            image1.text(tick.x, g.AxisY + 5, m_tickTexts[i]);
    }
}

void PlotRenderer::drawSegmentMarks(const PlotGeometry& g, const PlotSession& s, PlotCanvas& image1)
{
    const Session& ses = s.Ses;
    image1.setFont(kLabelFont, true);
    image1.setPen(kPlotBlack, 1);
    // Widths are worked in extended precision. For example, 4410 frames at 0.01 px per frame give
    // 44.1 px, wide enough for a label.
    const long double pps = g.PxPerSample;
    // This reads SegEnd[i - 1], so FirstVisSeg must be at least 1.
    for (int i = g.FirstVisSeg; i <= g.LastVisSeg; ++i) {
        const int x1 = g.x(ses.SegEnd[i]);
        image1.line(x1, 0, x1, g.AxisY);
        const long double width = static_cast<long double>(ses.SegEnd[i] - ses.SegEnd[i - 1]) * pps;
        const std::string label = segmentLabel(s.Tables, i, ses.Segments[i].Phase, width);
        if (!label.empty())
            image1.text(g.x(ses.SegEnd[i - 1]) + 5, 2, label);
    }
}

void PlotRenderer::drawCurve(int button, const PlotGeometry& g, const PlotSession& s, const PlotView& v,
                             PlotCanvas& image1)
{
    const Session& ses = s.Ses;
    const CurveSpec& c = kCurves[button];
    const PlotColor colour = colourOf(c);
    image1.setPen(colour, curveButtonOfRow(v.EditorRow) == button ? 3 : 2);
    const float scale = g.YScale[c.scaleRow];
    if (c.group == 7) {
        // Between the absolute pitches (up to 85) and the relative ones.
        const int y = g.AxisY - static_cast<int>(roundEven(85.5L * g.YScale[fPitch2]));
        image1.setPen(kPlotBlack, 1);
        image1.line(0, y, g.Width, y);
        image1.setPen(colour, 2);
    }
    const int shift = c.offset ? 1 : 0;
    // Curves with two fields draw each segment from its start value to its end value. One-field
    // curves keep a flag above the low 7 bits.
    const bool glides = c.fromField != c.toField;
    m_lines.clear();
    for (int i = g.FirstVisSeg; i <= g.LastVisSeg; ++i) {
        const TSegRec& rec = ses.Segments[i];
        int from = 0;
        int to = 0;
        if (glides) {
            from = plotIndex(c.fromField, rec[c.fromField]);
            to = plotIndex(c.toField, rec[c.toField]);
        } else {
            const std::uint8_t byte = rec[c.fromField];
            to = plotIndex(c.fromField, byte & 0x7F);
            // Segment 1 has nothing to ramp from: drawn from its own value.
            from = i > 1 && byte > kRampFlag ? plotIndex(c.fromField, ses.Segments[i - 1][c.fromField] & 0x7F) : to;
        }
        // The offset is added to x and to y, so the curve is drawn one pixel right and down of its
        // partner.
        m_lines.push_back({g.x(ses.SegEnd[i - 1]) + shift, g.y(from, scale, shift), g.x(ses.SegEnd[i]) + shift,
                           g.y(to, scale, shift)});
    }
    image1.lines(m_lines);
    // This resets the pen width to 2 after a 3-wide curve.
    image1.setPen(colour, 2);
}
