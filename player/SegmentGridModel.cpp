/*
 * Presents the open session's segments to Qt views as a table, computing each cell's text on
 * demand from the session record through CellText and converting it from Windows-1252, so the only
 * state kept is the column count last announced to the views. Structural changes go through
 * resetSession, insertSegments and removeSegments, which run the caller's change between Qt's
 * begin and end notifications and then check with inStep that SegCount moved by the same amount,
 * falling back to a full reset when it did not. Cell writes are announced through ChangeValue and
 * RefreshSegment, and showVisited repeats them to the graphic editor. The free helpers also build
 * and set the editors' pop-up value slider.
 */
#include "player/SegmentGridModel.h"

#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cassert>

#include "engine/CellText.h"
#include "engine/Session.h"
#include "player/GraphicEditorLink.h"
#include "player/PlayerModel.h"
#include "platform/Win1252Qt.h"

// m_session is declared before m_columns, so it is already bound when sessionColumns reads
// SegCount here.
SegmentGridModel::SegmentGridModel(Session& session, const ValueTables& tables, QObject* parent)
    : QAbstractTableModel(parent), m_session(session), m_tables(tables), m_columns(sessionColumns())
{
}

SegmentGridModel::SegmentGridModel(PlayerModel& model, QObject* parent)
    : SegmentGridModel(*model.Ses, model.Tables, parent)
{
}

int SegmentGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : kFieldCount;
}

int SegmentGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant SegmentGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_columns)
        return {};
    // Segments is indexed from 1, so column c reads Segments[c + 1] and row r asks for field r +
    // 1. For example, row 2, column 4 shows field 3 of segment 5. The column test above keeps
    // reads within the count last announced, even if SegCount has moved since.
    return fromWin1252(CellText(m_tables, m_session.Segments[index.column() + 1], index.row() + 1));
}

QVariant SegmentGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns ? QVariant(QString::number(section + 1)) : QVariant();
    return section < kFieldCount ? QVariant(QString::fromLatin1(RowTitle(section + 1))) : QVariant();
}

Qt::ItemFlags SegmentGridModel::flags(const QModelIndex& index) const
{
    // No ItemIsEditable: views never write, and every change arrives through the calls below.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SegmentGridModel::ChangeValue(int segment, int row)
{
    m_session.SesModified = true;
    // Bounds are 1-based and taken from the announced column count, not from SegCount.
    if (segment < 1 || segment > m_columns || row < 1 || row > kFieldCount)
        return;
    const QModelIndex cell = index(row - 1, segment - 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void SegmentGridModel::RefreshSegment(int segment)
{
    if (segment < 1 || segment > m_columns)
        return;
    // One signal spans rows 0..kFieldCount - 1 of the column instead of one per cell.
    emit dataChanged(index(0, segment - 1), index(kFieldCount - 1, segment - 1), {Qt::DisplayRole});
}

void SegmentGridModel::FillDefSeg(int segment)
{
    // Bounded by kMaxSegments, not by the column count: a record beyond the shown columns can be
    // filled, and RefreshSegment then announces nothing.
    if (segment < 1 || segment > kMaxSegments)
        return;
    m_session.Segments[segment] = m_tables.DefaultSegment;
    RefreshSegment(segment);
}

void SegmentGridModel::resetSession(const std::function<void()>& replace)
{
    // Running replace between begin and end keeps views from reading a half-changed session; the
    // column count is read again only afterwards.
    beginResetModel();
    if (replace)
        replace();
    m_columns = sessionColumns();
    endResetModel();
}

void SegmentGridModel::insertSegments(int first, int count, const std::function<void()>& change)
{
    const int after = m_columns + count;
    // A request that is not a plain insertion falls back to a full reset that still runs the
    // change; for example, first = m_columns + 2 would leave a gap.
    if (count < 1 || first < 1 || first > m_columns + 1 || after > kMaxSegments) [[unlikely]] {
        assert(false && "not an insertion");
        resetSession(change);
        return;
    }
    // Qt columns are 0-based and inclusive: inserting 2 before segment 3 announces columns 2..3.
    beginInsertColumns({}, first - 1, first + count - 2);
    change();
    // Taken from the request, not from SegCount; inStep then compares the two and resets when the
    // change did not match.
    m_columns = after;
    endInsertColumns();
    if (!inStep()) [[unlikely]] {
        assert(false && "SegCount did not grow by the columns inserted");
        resetSession();
    }
}

void SegmentGridModel::removeSegments(int first, int count, const std::function<void()>& change)
{
    const int after = m_columns - count;
    if (count < 1 || first < 1 || first + count - 1 > m_columns) [[unlikely]] {
        assert(false && "not a removal");
        resetSession(change);
        return;
    }
    // Removing segments 4..6 (first 4, count 3) announces columns 3..5.
    beginRemoveColumns({}, first - 1, first + count - 2);
    change();
    m_columns = after;
    endRemoveColumns();
    if (!inStep()) [[unlikely]] {
        assert(false && "SegCount did not shrink by the columns removed");
        resetSession();
    }
}

VisitedSegments SegmentGridModel::stepValues(int left, int right, int row, bool up)
{
    const VisitedSegments visited = up ? valueUp(m_session, m_tables, left, right, row)
                                       : valueDown(m_session, m_tables, left, right, row);
    // Announced after the step, so views read the new values.
    showVisited(*this, visited, row);
    return visited;
}

QStringList SegmentGridModel::possibleCellTexts() const
{
    QStringList texts;
    for (int row = 1; row <= kFieldCount; ++row)
        for (const std::string& text : FieldCellTexts(m_tables, row))
            texts << fromWin1252(text);
    // Texts shared by several rows are kept once, in the order first met.
    texts.removeDuplicates();
    return texts;
}

bool SegmentGridModel::inStep() const
{
    return m_columns == m_session.SegCount;
}

int SegmentGridModel::sessionColumns() const
{
    // A negative or oversized SegCount gives 0 or kMaxSegments columns, and inStep then reports
    // false.
    return std::clamp(m_session.SegCount, 0, kMaxSegments);
}

void showVisited(SegmentGridModel& grid, const VisitedSegments& visited, int row)
{
    // Inclusive range; when last is below first the loop runs zero times and nothing is marked.
    for (int s = visited.first; s <= visited.last; ++s) {
        grid.ChangeValue(s, row);
        graphicEditor().ChangeValue(s, row);
    }
}

QSlider* valueSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QStringLiteral("TrackBar1"));
    slider->setFixedSize(142, 33);
    slider->setMinimum(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    // It lies over cells and curves: they must not show through its groove.
    slider->setAutoFillBackground(true);
    slider->hide();
    return slider;
}

void showField(QSlider* slider, const ValueTables& tables, const TSegRec& rec, int row)
{
    // No valueChanged is sent while the range and position are set. The maximum is set first, so
    // the new position is not clipped by the previous row's range.
    const QSignalBlocker silent(slider);
    slider->setMaximum(sliderMaximum(tables, row));
    slider->setValue(sliderPosition(tables, rec, row));
}
