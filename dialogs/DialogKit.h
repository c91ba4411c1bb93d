#pragma once

#include <QString>

class QAbstractSlider;
class QFont;
class QLabel;
class QRect;
class QSlider;
class QTableView;
class QWidget;

/// Gives the widget (and the children that inherit it) a font of this pixel
/// size; an empty family keeps the current one.
void setPixelFont(QWidget* widget, int pixels, bool bold = false, const QString& family = {});

/// The width a label gives its text in `font`: its contents less the margins
/// and the indent, which a framed label without one of its own makes half an
/// "x" of the font.
int labelTextRoom(const QLabel* label, const QFont& font);
/// The pixels a table's cell keeps beside its text: the item delegate's margin
/// on either side, and the grid line where the table draws one. A text elides
/// once it needs more than the column's width less these.
int cellTextMargin(const QTableView* table);
/// Makes the label's pixel font smaller, down to `smallest` pixels, until its
/// text fits its width.
void shrinkToFit(QLabel* label, int smallest = 8);
/// Gives the label `text` in a pixel font of `pixels`, shrunk as shrinkToFit
/// does when it would not fit: a text that shortens again grows back.
void setFittedText(QLabel* label, const QString& text, int pixels);

/// Moves a window so that its frame is centred on its screen's available area.
void centreOnScreen(QWidget* window);

/// Lets every key that an enabled action of the box's window has as its
/// shortcut reach that action, where the box would take it as an editing key
/// (a line edit takes Ctrl+E, Ctrl+A and more). For read-only boxes, whose
/// editing keys matter less than the window's menus.
void yieldKeysToMenus(QWidget* box);

/// Shows a window (null: nothing), brings it to the front and activates it.
void showWindow(QWidget* window);

/// Every showing of the window starts with the focus on the first control of
/// its tab order that can take it, as its first showing does. Otherwise a
/// window shown again comes back on the control that had the focus when it
/// was hidden (Cancel, say), and what the user types next goes astray. A
/// window restored from the task bar keeps its focus.
void focusFirstOnEveryShow(QWidget* window);

/// Sets a slider from code without its valueChanged: its handler runs only
/// where the caller calls it.
void setSilently(QAbstractSlider* slider, int pos);

/// A named horizontal slider of the options and the converter: range,
/// position, ticks below and page steps of a tenth of the range.
QSlider* tickedSlider(QWidget* parent, const char* name, int min, int max, int pos, const QRect& geometry);
