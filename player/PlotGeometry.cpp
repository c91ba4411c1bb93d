/*
 * Turns a session into plot pixels. Frames map to x through PxPerSample and ScrollX, and table
 * indices map to y through AxisY and each row's YScale. RecalcImage1Params derives every size,
 * scroll unit and scale from the widget size and VirtualWidth, so zoom and fit change VirtualWidth
 * and then call it again. The other methods read those members: the hit tests invert x and y, and
 * the axis code turns them into time ticks, value labels and segment captions. Scroll positions
 * come in two units: bar units for the caller and pixels (ScrollX), where pixels equal bar units
 * times ScrollDiv.
 */
#include "player/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "engine/CellText.h"
#include "engine/SegParams.h"
#include "engine/ValueTables.h"
#include "platform/Arith.h"

// Indexed by curve button as curveButtonOfRow numbers them (1..8); entry 0 stands for no button
// and is never read by axisGroupOfRow.
const std::array<CurveSpec, 9> kCurves = {{
    {0, 0, 0, 0, false, 0, 0, 0},
    {fFreq1From, fFreq1To, fFreq1From, 3, false, 0, 0, 255},   // Freq 1, blue
    {fFreq2From, fFreq2To, fFreq1From, 3, true, 255, 0, 0},    // Freq 2, red
    {fPitch1, fPitch1, fPitch2, 7, false, 0, 128, 0},          // Pitch 1, green
    {fPitch2, fPitch2, fPitch2, 7, true, 0, 255, 0},           // Pitch 2, lime
    {fDutyCycle, fDutyCycle, fDutyCycle, 11, false, 255, 255, 0}, // yellow
    {fVolume, fVolume, fVolume, 12, false, 0, 128, 128},       // teal
    {fIntensity, fIntensity, fVolume, 12, true, 128, 0, 128},  // purple
    {fHBeat, fHBeat, fHBeat, 18, false, 0, 0, 128},            // navy
}};

// Both ends of a frequency ramp share one button; any row without a curve gives 0.
int curveButtonOfRow(int row)
{
    switch (row) {
    case fFreq1From:
    case fFreq1To: return 1;
    case fFreq2From:
    case fFreq2To: return 2;
    case fPitch1: return 3;
    case fPitch2: return 4;
    case fDutyCycle: return 5;
    case fVolume: return 6;
    case fIntensity: return 7;
    case fHBeat: return 8;
    default: return 0;
    }
}

// Rows without a curve get group 0, which axisGroup answers with no axis.
int axisGroupOfRow(int row)
{
    const int button = curveButtonOfRow(row);
    return button ? kCurves[button].group : 0;
}

namespace {

// Rows scaled by their own ParamMax; the two pitch rows are left out because RecalcImage1Params
// gives them a shared scale afterwards.
constexpr int kScaledRows[] = {fFreq1From, fFreq1To, fFreq2From, fFreq2To, fDutyCycle, fVolume, fIntensity, fHBeat};

// Clamped to 1..kMaxSegments, so a session with SegCount 0 still reads SegEnd[1] as its end.
int lastSegment(const Session& ses)
{
    return std::clamp(ses.SegCount, 1, kMaxSegments);
}

// Saturates rather than wraps: 3,000,000,000 becomes 2147483647.
std::int32_t toInt32(std::int64_t v)
{
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, Limits::min(), Limits::max()));
}

// Pixels per table step: PlotHeight 400 and max 100 give 4.0. A max of 0 or less gives 0, which
// usable() rejects, so hover and valueAt skip that row.
float scaleFor(std::int32_t plotHeight, int max)
{
    return max > 0 ? static_cast<float>(static_cast<ext>(plotHeight) / max) : 0.0f;
}

/// How one value axis group is labelled.
struct AxisGroupSpec {
    // countRow's table supplies the label texts and their count; scaleRow's YScale places them.
    int countRow;
    int scaleRow;
    int right; ///< the label's x plus 5 pixels per character
};

// Only these five groups have an axis, and any other group gets no labels. Group 12 (volume and
// intensity) is labelled from the volume table, and group 7 from Pitch 2's table.
std::optional<AxisGroupSpec> axisGroup(int group)
{
    switch (group) {
    case 3: return AxisGroupSpec{fFreq1From, fFreq1From, 32};
    case 7: return AxisGroupSpec{fPitch2, fPitch2, 32};
    case 11: return AxisGroupSpec{fDutyCycle, fDutyCycle, 32};
    case 12: return AxisGroupSpec{fVolume, fVolume, 35};
    case 18: return AxisGroupSpec{fHBeat, fHBeat, 35};
    default: return std::nullopt;
    }
}

/// Whether entry i of the group's table is labelled, and its label.
std::optional<std::string> axisText(int group, int i, const std::string& text)
{
    switch (group) {
    case 3: {
        // The whole hertz values: "1.0" .. "9.0", and "10.00" .. "40.00"
        // shown with one decimal.
        if (text.empty() || text.back() != '0')
            return std::nullopt;
        // Traces: "10.00" loses one '0' and gives "10.0"; "1.0" is kept as is; "1.50" and "2.5"
        // are rejected because the character before the last is not '.'.
        std::string shortened = text;
        if (shortened.size() >= 2 && shortened[shortened.size() - 2] == '0')
            shortened.pop_back();
        if (shortened.size() < 2 || shortened[shortened.size() - 2] != '.')
            return std::nullopt;
        return shortened;
    }
    // Pitch labels are kept only for texts that start with 'C', 'G' or 'r'.
    case 7:
        if (text.empty() || (text[0] != 'C' && text[0] != 'G' && text[0] != 'r'))
            return std::nullopt;
        return text;
    // Heartbeat labels go on entries 1, 6, 11, 16 and so on, every fifth entry.
    case 18:
        if (i != 1 && i % 10 != 1 && i % 10 != 6)
            return std::nullopt;
        return text;
    // Groups 11 and 12 offer every entry; axisLabels still thins them by height.
    default: return text;
    }
}

} // namespace

// ---- Geometry ------------------------------------------------------------------------------

void PlotGeometry::RecalcImage1Params(std::int32_t width, std::int32_t height, const PlotSession& s)
{
    // VirtualWidth only grows here, to at least the widget width, and shrinks only through
    // zoomOut, fitAndScroll, fitSelection or resetZoom. The plot keeps 20 px below the axis and 20
    // px above the plot, and the curves are 30 px narrower than the virtual width.
    Width = width;
    Height = height;
    if (width > VirtualWidth)
        VirtualWidth = width;
    AxisY = height - 20;
    PlotHeight = AxisY - 20;
    CurveWidth = VirtualWidth - 30;
    // The divisor keeps the bar's range below 30000 units: VirtualWidth 70000 gives ScrollDiv 3
    // and ScrollMax 23333.
    ScrollDiv = VirtualWidth / 30000 + 1;
    ScrollMax = VirtualWidth / ScrollDiv;
    ScrollPage = width / ScrollDiv;
    // Ends first, because updatePxPerSample reads the last SegEnd.
    updateEnds(s);
    updatePxPerSample(s.Ses);
    const TSegRec& max = s.Tables.ParamMax;
    for (int row : kScaledRows)
        YScale[row] = scaleFor(PlotHeight, max[row]);
    // The two pitch rows share one scale, so Pitch 2's relative choices
    // (above index 85) keep their place over Pitch 1's.
    YScale[fPitch1] = YScale[fPitch2] = scaleFor(PlotHeight, max[fPitch2]);
}

void PlotGeometry::updateEnds(const PlotSession& s)
{
    // A frozen session keeps its segment ends and length as they stand.
    if (s.Frozen)
        return;
    CompSegEnds(s.Ses, s.Tables);
    s.Params.SesLengthSecs = sessionLengthSecs(s.Ses);
}

void PlotGeometry::updatePxPerSample(const Session& ses)
{
    // For example, CurveWidth 970 over an end of 97000 frames gives 0.01 px per frame; an end of 0
    // gives 0.
    const std::int64_t end = ses.SegEnd[lastSegment(ses)];
    PxPerSample = end > 0 ? static_cast<double>(static_cast<ext>(CurveWidth) / static_cast<ext>(end)) : 0.0;
}

bool PlotGeometry::drawable(const Session& ses) const
{
    // Zoom and fit act only when this holds, so they never divide by an empty session or a
    // collapsed plot.
    return ses.SegEnd[lastSegment(ses)] > 0 && CurveWidth > 0 && PlotHeight > 0 && Width > 0;
}

// Both results default to the last segment. FirstVisSeg is the first segment whose end lies past
// ScrollX; LastVisSeg is the first one from there whose end reaches the viewport's right edge.
void PlotGeometry::findVisibleSegs(const Session& ses)
{
    const int last = lastSegment(ses);
    const ext pps = PxPerSample;
    FirstVisSeg = last;
    for (int i = 1; i <= last; ++i) {
        if (static_cast<ext>(ses.SegEnd[i]) * pps > ScrollX) {
            FirstVisSeg = i;
            break;
        }
    }
    LastVisSeg = last;
    const ext right = static_cast<ext>(ScrollX) + Width;
    for (int i = FirstVisSeg; i <= last; ++i) {
        if (static_cast<ext>(ses.SegEnd[i]) * pps >= right) {
            LastVisSeg = i;
            break;
        }
    }
}

std::int32_t PlotGeometry::x(std::int64_t frame) const
{
    // Viewport x of a frame, rounded half to even and saturated to 32 bits.
    return toInt32(roundEven(static_cast<ext>(frame) * static_cast<ext>(PxPerSample) - ScrollX));
}

std::int32_t PlotGeometry::y(int index, float scale, int shift) const
{
    // Index steps rise above the axis; a positive shift moves the point down.
    return toInt32(roundEven(static_cast<ext>(AxisY) - static_cast<ext>(index) * scale + shift));
}

std::pair<int, int> PlotGeometry::selection(const Session& ses) const
{
    const int last = lastSegment(ses);
    // Clamped, then ordered: left 7 and right 3 in a 5-segment session give (3, 5).
    const int a = std::clamp(SelRect.left, 1, last);
    const int b = std::clamp(SelRect.right, 1, last);
    return {std::min(a, b), std::max(a, b)};
}

int PlotGeometry::currentSegment(const Session& ses) const
{
    return std::clamp(CurSeg, 1, lastSegment(ses));
}

// ---- Scrolling and zoom ----------------------------------------------------------------

std::int32_t PlotGeometry::scrollLimit() const
{
    // Zero when the page is wider than the range, so clampScroll then pins every position to 0.
    return std::max(0, ScrollMax - ScrollPage);
}

std::int32_t PlotGeometry::clampScroll(std::int64_t position) const
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, scrollLimit()));
}

void PlotGeometry::scrollTo(std::int64_t position)
{
    // Bar units times the divisor give pixels; the max() guards a ScrollDiv of 0 before the first
    // RecalcImage1Params.
    ScrollX = clampScroll(position) * std::max(ScrollDiv, 1);
}

std::optional<std::int32_t> PlotGeometry::zoomIn(const PlotSession& s)
{
    if (!drawable(s.Ses))
        return std::nullopt;
    // Doubled in 64 bits and capped at kMaxVirtualWidth; fitAndScroll may then narrow it again so
    // the selection fits.
    VirtualWidth = static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{VirtualWidth}, kMaxVirtualWidth));
    return fitAndScroll(s);
}

std::optional<std::int32_t> PlotGeometry::zoomOut(const PlotSession& s)
{
    if (!drawable(s.Ses))
        return std::nullopt;
    // The whole session in view is the widest zoom.
    VirtualWidth = std::max(VirtualWidth / 2, Width);
    return fitAndScroll(s);
}

std::optional<std::int32_t> PlotGeometry::fitAndScroll(const PlotSession& s)
{
    const Session& ses = s.Ses;
    const auto [left, right] = selection(ses);
    // SegEnd[left - 1] is where the first selected segment begins.
    const int first = left - 1;
    // Recomputed from the new VirtualWidth first, so that `need` measures the selection at the new
    // zoom.
    CurveWidth = VirtualWidth - 30;
    updatePxPerSample(ses);
    const std::int64_t need =
        roundEven(static_cast<ext>(ses.SegEnd[right] - ses.SegEnd[first]) * static_cast<ext>(PxPerSample) + 200);
    // Zooms out just enough for the selection plus a 200 px margin: Width 800, need 1600 and
    // VirtualWidth 4000 give 2000.
    if (need > Width)
        VirtualWidth = toInt32(roundEven(static_cast<ext>(Width) / static_cast<ext>(need) * VirtualWidth));
    // Brings ScrollDiv, ScrollMax and the scales in line with the new width before the position is
    // computed.
    RecalcImage1Params(Width, Height, s);
    // The selection starts 50 pixels from the left edge, as far as the
    // scroll range allows.
    const std::int64_t start = roundEven(static_cast<ext>(ses.SegEnd[first]) * static_cast<ext>(PxPerSample) - 50);
    const std::int32_t position = clampScroll(start / ScrollDiv);
    ScrollX = position * ScrollDiv;
    return position;
}

std::int32_t PlotGeometry::fitSelection(const PlotSession& s, std::int32_t position)
{
    const Session& ses = s.Ses;
    const auto [left, right] = selection(ses);
    const int first = left - 1;
    // Uses a 100 px margin and only ever narrows the virtual width; unlike fitAndScroll it never
    // zooms in.
    if (drawable(ses)) {
        const std::int64_t need = roundEven(
            static_cast<ext>(ses.SegEnd[right] - ses.SegEnd[first]) * static_cast<ext>(PxPerSample) + 100);
        if (Width < need)
            VirtualWidth = toInt32(roundEven(static_cast<ext>(Width) / static_cast<ext>(need) * VirtualWidth));
    }
    RecalcImage1Params(Width, Height, s);
    // A narrower session takes the bar's position within its new range first.
    position = clampScroll(position);
    ScrollX = position * ScrollDiv;
    if (!drawable(ses))
        return position;
    const ext start = static_cast<ext>(ses.SegEnd[first]) * static_cast<ext>(PxPerSample);
    const ext end = static_cast<ext>(ses.SegEnd[right]) * static_cast<ext>(PxPerSample);
    // A selection already fully in view keeps the bar where it was.
    if (start >= ScrollX && end <= static_cast<ext>(ScrollX) + Width)
        return position;
    // Integer division truncates toward zero, and a negative start is clamped to 0.
    position = clampScroll(roundEven(start - 50) / ScrollDiv);
    ScrollX = position * ScrollDiv;
    return position;
}

// Derived members such as CurveWidth, PxPerSample and ScrollMax keep their old values until
// RecalcImage1Params runs.
void PlotGeometry::resetZoom(std::int32_t plotWidth)
{
    VirtualWidth = plotWidth;
    ScrollX = 0;
}

// ---- Hit tests and drag values ----------------------------------------------------------

namespace {

// Rejects NaN, infinity, zero and negative values.
bool usable(ext v)
{
    return std::isfinite(v) && v > 0;
}

/// A frame position as far out as a plot can reach: keeps the rounding in 64 bits.
constexpr ext kFarFrames = 0x1p62L;

} // namespace

// Inverse of x(): x 100, ScrollX 900 and 0.01 px per frame give frame 100000.
std::optional<std::int64_t> PlotGeometry::frameAt(std::int32_t x) const
{
    if (!usable(PxPerSample))
        return std::nullopt;
    const ext f = (static_cast<ext>(x) + ScrollX) / static_cast<ext>(PxPerSample);
    return roundEven(std::clamp(f, -kFarFrames, kFarFrames));
}

// Tests only the current segment. The last 6 px before its end give End, and a value point within
// 10 px vertically gives Value; a Value match is assigned later, so it replaces End.
PlotHandle PlotGeometry::hoverHandle(const Session& ses, int row, std::int32_t x, std::int32_t y) const
{
    PlotHandle h;
    if (!usable(PxPerSample))
        return h;
    const int s = currentSegment(ses);
    const TSegRec& rec = ses.Segments[s];
    const ext pps = PxPerSample;
    const ext at = static_cast<ext>(x) + ScrollX;
    const ext x0 = static_cast<ext>(ses.SegEnd[s - 1]) * pps;
    const ext x1 = static_cast<ext>(ses.SegEnd[s]) * pps;
    // The segment's pixel width is truncated before halving, so the two halves never overlap.
    const ext half = std::trunc(static_cast<ext>(ses.SegEnd[s] - ses.SegEnd[s - 1]) * pps) / 2;
    if (x1 - 6 < at && at < x1)
        h.Kind = HandleKind::End;
    const bool leftHalf = x0 < at && at < x0 + half;
    const bool rightHalf = x1 - half < at && at < x1;
    const auto near = [&](int field, int scaleRow) {
        const float k = YScale[scaleRow];
        if (!usable(k))
            return false;
        // Ramp fields keep the flag in bit 7, so only the low seven bits give the plotted index.
        const int index = isRampField(field) ? rec[field] & 0x7F : rec[field];
        return std::abs(std::int64_t{y} - this->y(index, k)) < 10;
    };
    // Frequency rows test the From value in the left half and the To value in the right half, both
    // on the From row's scale; single-value rows report hover row 0.
    const auto value = [&](bool inHalf, int field, int scaleRow, int hoverRow) {
        if (inHalf && near(field, scaleRow))
            h = {HandleKind::Value, hoverRow};
    };
    switch (row) {
    case fFreq1From:
    case fFreq1To:
        value(leftHalf, fFreq1From, fFreq1From, fFreq1From);
        value(rightHalf, fFreq1To, fFreq1From, fFreq1To);
        break;
    case fFreq2From:
    case fFreq2To:
        value(leftHalf, fFreq2From, fFreq2From, fFreq2From);
        value(rightHalf, fFreq2To, fFreq2From, fFreq2To);
        break;
    case fPitch1:
    case fPitch2: value(rightHalf, row, fPitch1, 0); break;
    case fDutyCycle:
    case fHBeat: value(rightHalf, row, row, 0); break;
    case fVolume:
    case fIntensity: value(rightHalf, row, fVolume, 0); break;
    default: break;
    }
    return h;
}

// Inverse of y(): AxisY 420, y 220 and scale 4 give 50, then clamped to 1..ParamMax. Rows outside
// 1..kFieldCount, or with no usable scale, give nothing.
std::optional<int> PlotGeometry::valueAt(const ValueTables& tables, int row, std::int32_t y) const
{
    if (row < 1 || row > kFieldCount || !usable(YScale[row]))
        return std::nullopt;
    const int max = std::max<int>(tables.ParamMax[row], 1);
    // Held first, so that a point far off rounds within 64 bits.
    const ext v = std::clamp((static_cast<ext>(AxisY) - y) / YScale[row], 0.0L, static_cast<ext>(max) + 1);
    return std::clamp(static_cast<int>(roundEven(v)), 1, max);
}

std::optional<std::int64_t> PlotGeometry::secondsFromStart(const Session& ses, int segment, std::int32_t x) const
{
    const std::optional<std::int64_t> f = frameAt(x);
    if (!f)
        return std::nullopt;
    // Integer division truncates toward zero, so a point before the segment's start gives zero or
    // a negative count.
    const int n = std::clamp(segment, 1, lastSegment(ses));
    return (*f - ses.SegEnd[n - 1]) / kFrameRate;
}

// A frame exactly on a boundary belongs to the earlier segment; frames outside 0..end give
// nothing.
std::optional<int> segmentOfFrame(const Session& ses, std::int64_t f)
{
    const int last = lastSegment(ses);
    if (f < 0 || f > ses.SegEnd[last])
        return std::nullopt;
    for (int i = 1; i <= last; ++i)
        if (f <= ses.SegEnd[i])
            return i;
    return last;
}

int nearestTimeEntry(const ValueTables& tables, std::int64_t secs)
{
    // The count is limited by both ParamMax and the table's size; an empty range returns entry 1.
    const int count = std::min<int>(tables.ParamMax[fTime], static_cast<int>(tables.TimeSecs.size()) - 1);
    ext best = 10000000;
    int choice = 1;
    for (int i = 1; i <= count; ++i) {
        const ext distance = std::abs(static_cast<ext>(secs) - tables.TimeSecs[i]);
        // The strict comparison gives ties to the lower entry, and a distance of 10,000,000
        // seconds or more never replaces entry 1.
        if (distance < best) {
            best = distance;
            choice = i;
        }
    }
    return choice;
}

// ---- Axes -------------------------------------------------------------------------------

float PlotGeometry::pixelsPerSecond(const Session& ses) const
{
    const std::int64_t end = ses.SegEnd[lastSegment(ses)];
    if (end <= 0)
        return 0.0f;
    // CurveWidth over the session length in seconds.
    return static_cast<float>(static_cast<ext>(CurveWidth) / (static_cast<ext>(end) / kFrameRate));
}

// The smallest whole number of seconds that spans at least 30 px: p = 7 gives ceil(4.29) = 5, and
// 4 × 7 = 28 is too short, so 5 stays.
std::int64_t tickSpacing(float p)
{
    const ext pp = p;
    // From the quotient, then one step each way by the comparison itself, so
    // that rounding in the division cannot move the answer.
    auto s = static_cast<std::int64_t>(std::ceil(30.0L / pp));
    s = std::max<std::int64_t>(s, 1);
    if (s > 1 && static_cast<ext>(s - 1) * pp >= 30)
        --s;
    else if (static_cast<ext>(s) * pp < 30)
        ++s;
    return s;
}

// Rounds up to 1, 2, 5, 10, 20 or 30 seconds, then to whole minutes up to 10000: 45 gives 60, and
// 61 gives 120.
std::int64_t tickStep(std::int64_t spacing)
{
    if (spacing <= 2)
        return spacing;
    if (spacing <= 5)
        return 5;
    if (spacing <= 10)
        return 10;
    if (spacing <= 20)
        return 20;
    if (spacing <= 30)
        return 30;
    if (spacing <= 10000)
        return (spacing + 59) / 60 * 60;
    return spacing;
}

// Minutes are not folded into hours: 125 gives "2:05", and 3725 gives "62:05".
std::string tickLabel(std::int64_t secs)
{
    const std::int64_t sec = secs % 60;
    return std::to_string(secs / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

void PlotGeometry::timeTicks(const Session& ses, std::vector<PlotTick>& out) const
{
    out.clear();
    const float p = pixelsPerSecond(ses);
    // Beyond 2^62 seconds apart there would be at most the 0:00 tick; the
    // bound keeps the arithmetic within 64 bits.
    if (!std::isfinite(p) || p <= 0 || 30.0L / p > 0x1p62L)
        return;
    const std::int64_t step = tickStep(tickSpacing(p));
    const ext pp = p;
    const std::int64_t end = std::int64_t{Width} + ScrollX + 20;
    // Starts at the last tick at or left of ScrollX, and stops once a tick would lie 20 px or more
    // past the right edge. Each tick keeps its index k for tickLabelStride.
    for (auto k = static_cast<std::int64_t>(static_cast<ext>(ScrollX) / (static_cast<ext>(step) * pp));; ++k) {
        const std::int64_t t = k * step;
        if (roundEven(static_cast<ext>(t) * pp) >= end)
            break;
        out.push_back({toInt32(roundEven(static_cast<ext>(t) * pp - ScrollX)), t, k});
    }
}

// The smallest stride k at which the labels of ticks numbered by multiples of k leave a gap: each
// label must start strictly right of the previous label's x plus width.
std::int64_t tickLabelStride(std::span<const PlotTick> ticks, std::span<const int> widths)
{
    const std::size_t n = std::min(ticks.size(), widths.size());
    // Among n consecutive numbers at most one is a multiple of n: that k
    // always fits.
    for (std::int64_t k = 1;; ++k) {
        bool fits = true;
        std::optional<std::int64_t> end; // right of the last label drawn
        for (std::size_t i = 0; i < n && fits; ++i) {
            if (ticks[i].number % k != 0)
                continue;
            fits = !end || *end < ticks[i].x;
            end = std::int64_t{ticks[i].x} + widths[i];
        }
        if (fits)
            return k;
    }
}

void PlotGeometry::axisLabels(const ValueTables& tables, int group, std::vector<AxisLabel>& out) const
{
    out.clear();
    const std::optional<AxisGroupSpec> axis = axisGroup(group);
    if (!axis)
        return;
    const std::span<const std::string> texts = FieldTexts(tables, axis->countRow);
    const int count = std::min<int>(tables.ParamMax[axis->countRow], static_cast<int>(texts.size()) - 1);
    const ext scale = YScale[axis->scaleRow];
    // Starting 15 px below the axis lets the first label pass as soon as it sits more than 3 px
    // below the axis line.
    std::int32_t last = AxisY + 15;
    for (int i = 1; i <= count; ++i) {
        // Thinned by the unrounded height against the last label's pixel.
        if (!(static_cast<ext>(AxisY) - i * scale < last - 12))
            continue;
        std::optional<std::string> text = axisText(group, i, texts[i]);
        if (!text)
            continue;
        const std::int32_t y = AxisY - toInt32(roundEven(i * scale));
        // Right-aligned: "10.0" with right edge 32 starts at x 12.
        const auto x = static_cast<std::int32_t>(axis->right - 5 * static_cast<std::int64_t>(text->size()));
        out.push_back({y, std::move(*text), x});
        last = y;
    }
}

// Wider columns get more: 30 px or less gives nothing; up to 68 gives the number; up to 105 adds
// the first two characters of the phase name; wider gives the whole name, with " R" for a ramp. A
// phase index outside the table gives an empty name.
std::string segmentLabel(const ValueTables& tables, int segment, std::uint8_t phase, long double width)
{
    if (width <= 30)
        return {};
    std::string label = std::to_string(segment);
    if (width <= 68)
        return label;
    const std::span<const std::string> names = FieldTexts(tables, fPhase);
    const std::size_t index = phase & 0x7F;
    std::string name = index >= 1 && index < names.size() ? names[index] : std::string();
    if (width <= 105)
        name = name.substr(0, 2);
    label += ": " + name;
    if (phase & kRampFlag)
        label += " R";
    return label;
}
