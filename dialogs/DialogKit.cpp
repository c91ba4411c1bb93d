/*
 * Helpers for Qt dialogs: pixel-sized fonts, label text that shrinks to fit its width, centring,
 * showing and raising windows, and sliders set up or moved without signals. Two event filters add
 * behaviour to a widget. Each is created with the widget it watches as its parent, so it is
 * deleted with that widget. MenuKeysFirst lets a window's action shortcuts win over a box's own
 * editing keys. FirstFocusOnShow moves the focus to the first tab-order control each time code
 * shows the window.
 */
#include "DialogKit.h"

#include <QAbstractSlider>
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace {

// Returning true on ShortcutOverride stops the event before the box sees it, so the box cannot
// accept the override and Qt handles the key as a shortcut. Every other event passes through
// untouched.
class MenuKeysFirst final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        // The key and its modifiers make one sequence, which is matched against every shortcut of
        // each enabled action anywhere under the window; findChildren searches recursively. A
        // disabled action never matches, so its key stays with the box.
        const QKeySequence pressed(static_cast<QKeyEvent*>(e)->keyCombination());
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        for (const QAction* action : window->findChildren<QAction*>())
            if (action->isEnabled() && action->shortcuts().contains(pressed))
                return true; // the override stays unaccepted: the shortcut runs
        return false;
    }
};

// The control that Tab reaches first in the window (null: none can take the
// focus), chosen as the window's first activation chooses: enabled, shown,
// taking the focus itself and not through a proxy.
QWidget* firstInTabOrder(QWidget* window)
{
    // Walks the focus chain from the control after the window and stops when the chain ends or
    // wraps back to the window. Controls that belong to another top-level window in the chain are
    // skipped.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            return w;
    return nullptr;
}

// Acts only on events of its parent, the window it is installed on; spontaneous Show events, which
// come from the window system rather than from show(), are left alone.
class FirstFocusOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Show comes before the window is activated: the focus set here is the
        // one activation gives, as the first showing's own choice is.
        if (e->type() == QEvent::Show && !e->spontaneous() && watched == parent())
            if (QWidget* first = firstInTabOrder(static_cast<QWidget*>(watched)))
                first->setFocus(Qt::OtherFocusReason);
        // Never consumes the event, so the window still handles its Show.
        return false;
    }
};

} // namespace

// Starts from the widget's current font, so its other attributes survive; setting a pixel size
// replaces any point size.
void setPixelFont(QWidget* widget, int pixels, bool bold, const QString& family)
{
    QFont font = widget->font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

// Example: indent -1, a frame, an "x" 8 pixels wide and margin 1 give indent 8/2 - 1 = 3, so a
// contents width of 100 leaves 100 - 2 - 3 = 95. Centred text gets no indent.
int labelTextRoom(const QLabel* label, const QFont& font)
{
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    if (indent < 0 || !(label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        indent = 0;
    return label->contentsRect().width() - 2 * label->margin() - indent;
}

// Example: a focus-frame margin of 2 gives 3 per side, so 6, and 7 when the grid is drawn.
int cellTextMargin(const QTableView* table)
{
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    return 2 * margin + (table->showGrid() ? 1 : 0);
}

void shrinkToFit(QLabel* label, int smallest)
{
    QFont font = label->font();
    // Steps down one pixel at a time, measuring the room with the candidate font because the
    // indent depends on it. It stops at `smallest` even if the text still does not fit. A font
    // sized in points reports a pixel size of -1, so it is left unchanged.
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(label->text()) > labelTextRoom(label, font))
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

// Resetting to `pixels` before shrinking means each new text starts from the full size, not from
// the size the previous text shrank to.
void setFittedText(QLabel* label, const QString& text, int pixels)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    label->setText(text);
    shrinkToFit(label);
}

void centreOnScreen(QWidget* window)
{
    // Falls back to the primary screen; with no screen at all the window stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // frameGeometry includes the window decorations, and move() positions that frame's top-left
    // corner, so the whole frame is centred.
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void yieldKeysToMenus(QWidget* box)
{
    box->installEventFilter(new MenuKeysFirst(box));
}

void showWindow(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void focusFirstOnEveryShow(QWidget* window)
{
    window->installEventFilter(new FirstFocusOnShow(window));
}

void setSilently(QAbstractSlider* slider, int pos)
{
    // The blocker restores the slider's previous blocked state when it goes out of scope, after
    // setValue.
    const QSignalBlocker block(slider);
    slider->setValue(pos);
}

QSlider* tickedSlider(QWidget* parent, const char* name, int min, int max, int pos, const QRect& geometry)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setValue(pos);
    // Example: range 0..100 gives 10; range 0..5 gives 5/10 = 0, raised to 1 so the page step and
    // tick interval are never zero.
    const int tenth = std::max(1, (max - min) / 10);
    s->setPageStep(tenth);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tenth);
    s->setGeometry(geometry);
    return s;
}
