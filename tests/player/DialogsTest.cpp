/*
 * Drives the player's dialogs through Qt's event loop and checks their modal results, captions,
 * tab order, text limits and code-page handling. runModal posts the test's actions with a
 * zero-delay timer, so they run inside exec() once the dialog is up, and a five-second guard ends
 * a stuck dialog with -1. key and type send synthetic key presses straight to a widget, and
 * tabOrder walks the focus chain. The session-properties tests rely on TForm2 holding its name and
 * description as byte strings that are limited while the user types or pastes, but not when set
 * from code.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <functional>

#include "components/AudioIO.h"
#include "platform/Prompts.h"
#include "player/PlayerModel.h"
#include "player/Unit10.h"
#include "player/Unit14.h"
#include "player/Unit2.h"
#include "player/Unit4.h"
#include "player/Unit7.h"
#include "support/Legibility.h"

namespace {

// Runs the dialog modally and lets `act` play the user once it is up.
int runModal(QDialog& dialog, const std::function<void(QDialog&)>& act)
{
    // Set inside the posted callback, so the check after exec() proves the actions ran while this
    // dialog was the modal one, not before exec() began.
    bool reached = false;
    // A zero-delay single shot fires only after the event loop that exec() starts is running,
    // which is why act can click buttons of a dialog that is already shown.
    QTimer::singleShot(0, [&] {
        reached = QApplication::activeModalWidget() == &dialog;
        act(dialog);
    });
    QTimer guard; // never hang the suite
    guard.setSingleShot(true);
    // Ending with done(-1) gives a result that no test expects, so a dialog that ignores act fails
    // its EXPECT_EQ instead of blocking the run.
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.done(-1); });
    guard.start(5000);
    const int result = dialog.exec();
    EXPECT_TRUE(reached);
    return result;
}

// Sends one KeyPress with no matching release straight to w, bypassing focus; text is what the
// widget would insert, so an empty text exercises editing keys and shortcuts only.
void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
}

void type(QWidget* w, const QString& text)
{
    // Each character goes as its own press with Qt::Key_unknown, so widgets react to the text
    // alone, and any per-keystroke limit is applied once per character.
    for (QChar c : text)
        key(w, Qt::Key_unknown, QString(c));
}

// The widgets that Tab visits, in order, starting at `first`.
QList<QWidget*> tabOrder(QWidget* first)
{
    QList<QWidget*> order;
    QWidget* w = first;
    // The do-while takes first before following nextInFocusChain and stops on returning to it;
    // disabled widgets and those without TabFocus are skipped, so a widget disabled mid-test drops
    // out of the list.
    do {
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            order << w;
        w = w->nextInFocusChain();
    } while (w != first);
    return order;
}

// Closing through the window rather than a button; the tests expect this to give mrCancel, the
// same as Escape.
const std::function<void(QDialog&)> closeBox = [](QDialog& d) { d.close(); };
const std::function<void(QDialog&)> escape = [](QDialog& d) { key(&d, Qt::Key_Escape); };

} // namespace

TEST(OverwriteDialog, ModalResultsOfEveryWayOut)
{
    // One form serves every runModal call, so the checks also show that the dialog can be shown
    // again after each way out.
    TForm14 form;
    const auto click = [](QPushButton* b) { return [b](QDialog&) { b->click(); }; };
    EXPECT_EQ(runModal(form, click(form.Button1)), mrNo);
    EXPECT_EQ(runModal(form, click(form.Button2)), mrYes);
    EXPECT_EQ(runModal(form, click(form.Button4)), mrSkip);
    EXPECT_EQ(runModal(form, click(form.Button3)), mrCancel);
    EXPECT_EQ(runModal(form, closeBox), mrCancel);
    EXPECT_EQ(runModal(form, escape), mrCancel);

    form.Button4->setEnabled(false); // the session entry cannot be skipped
    // With Button4 disabled its click does nothing, and the dialog stays open until Button3's
    // click cancels it.
    EXPECT_EQ(runModal(form,
                       [&](QDialog&) {
                           form.Button4->click();
                           form.Button3->click();
                       }),
              mrCancel);
    // The disabled Skip button drops out of the Tab sequence, leaving three stops.
    EXPECT_EQ(tabOrder(form.Button1), (QList<QWidget*>{form.Button1, form.Button2, form.Button3}));
}

TEST(OverwriteDialog, Layout)
{
    TForm14 form;
    EXPECT_EQ(form.windowTitle(), "Lumisonorium SW");
    EXPECT_EQ(form.Label1->text(), "Overwrite:");
    EXPECT_EQ(form.Label2->text(), "With File:");
    EXPECT_EQ(form.font().pixelSize(), 11);
    QStringList captions;
    // The cast holds because every stop in this dialog's tab order is a push button.
    for (QWidget* w : tabOrder(form.Button1))
        captions << static_cast<QPushButton*>(w)->text();
    EXPECT_EQ(captions, (QStringList{"Rename", "Overwrite", "Skip", "Cancel"})) << "tab order";
    // On-screen order matches Tab order, with Skip between Overwrite and Cancel.
    EXPECT_TRUE(form.Button1->x() < form.Button2->x() && form.Button2->x() < form.Button4->x()
                && form.Button4->x() < form.Button3->x())
        << "left to right in the same order";
}

TEST(SessionProperties, ModalResultsAndLayout)
{
    TForm2 form;
    EXPECT_EQ(runModal(form, [&](QDialog&) { form.Button1->click(); }), mrOk);
    EXPECT_EQ(runModal(form, [&](QDialog&) { form.Button2->click(); }), mrCancel);
    EXPECT_EQ(runModal(form, closeBox), mrCancel);
    EXPECT_EQ(runModal(form, escape), mrCancel);

    EXPECT_EQ(form.windowTitle(), "Session Properties");
    EXPECT_EQ(form.StaticText1->text(), "Session Name");
    EXPECT_EQ(form.StaticText2->text(), "Session Description");
    EXPECT_TRUE(form.StaticText1->font().bold());
    EXPECT_EQ(form.Edit1->font().pixelSize(), 13);
    EXPECT_EQ(form.Button1->text(), "OK");
    EXPECT_EQ(form.Button2->text(), "Cancel");
    EXPECT_EQ(tabOrder(form.Edit1),
              (QList<QWidget*>{form.Edit1, form.Memo1, form.Button1, form.Button2}));
    // Tab sent with its text to the memo must move the focus on rather than insert a tab
    // character.
    key(form.Memo1, Qt::Key_Tab, "\t");
    EXPECT_EQ(form.Memo1->toPlainText(), "") << "Tab leaves the memo instead of typing";
}

TEST(SessionProperties, NameLimitBindsTypingAndPastingOnly)
{
    TForm2 form;
    // After 28 characters, only the first two of the next three go in, which puts the typed limit
    // at 30.
    type(form.Edit1, QString(28, 'n'));
    type(form.Edit1, "xyz");
    EXPECT_EQ(form.sessionName(), std::string(28, 'n') + "xy");

    form.Edit1->clear();
    // The paste is cut at its first line break and then to the room left: 25 + 5 = 30.
    QGuiApplication::clipboard()->setText(QString(25, 'p') + "0123456789\r\nsecond line");
    form.Edit1->paste();
    EXPECT_EQ(form.sessionName(), std::string(25, 'p') + "01234") << "a paste is cut to fit";

    form.Edit1->setText("abc");
    form.Edit1->setCursorPosition(1);
    // With the cursor after "a", only "one", the clipboard's first line, is inserted.
    QGuiApplication::clipboard()->setText("one\ntwo");
    form.Edit1->paste();
    EXPECT_EQ(form.sessionName(), "aonebc") << "one line only";

    // 40 bytes exceed the typed limit of 30, yet setSessionName keeps them all; from then on,
    // edits may only keep or reduce the length.
    const std::string fromFile(40, 'f');
    form.setSessionName(fromFile);
    EXPECT_EQ(form.sessionName(), fromFile) << "text from code is kept whole";
    form.Edit1->setCursorPosition(40);
    type(form.Edit1, "x");
    EXPECT_EQ(form.sessionName(), fromFile) << "nothing more fits";
    key(form.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(form.sessionName(), std::string(39, 'f')) << "deleting is always allowed";
    // Replacing three characters with one shortens the name to 37; over the limit, typing over a
    // selection is allowed as long as the text does not grow.
    form.Edit1->setSelection(0, 3);
    type(form.Edit1, "Q");
    EXPECT_EQ(form.sessionName(), "Q" + std::string(36, 'f')) << "typing over a selection";
    // setSelection(1, 2) selects two characters, so the paste is cut to "01" and the length stays
    // at 37.
    form.Edit1->setSelection(1, 2);
    QGuiApplication::clipboard()->setText("0123456789");
    form.Edit1->paste();
    EXPECT_EQ(form.sessionName(), "Q01" + std::string(34, 'f')) << "an over-long name never grows";
}

TEST(SessionProperties, DescriptionLimitCountsLineBreaksAsCrLf)
{
    TForm2 form;
    // 253 bytes plus a break that counts as two (CR LF) reach 255, the limit, so the following "e"
    // is refused.
    form.setSessionDescription(std::string(253, 'd'));
    form.Memo1->moveCursor(QTextCursor::End);
    key(form.Memo1, Qt::Key_Return, "\r");
    EXPECT_EQ(form.sessionDescription(), std::string(253, 'd') + "\r\n") << "255 in CR LF form";
    type(form.Memo1, "e");
    EXPECT_EQ(form.sessionDescription().size(), 255u);

    // At 254 a break would need two bytes and is refused, while a single "e" still fits.
    form.setSessionDescription(std::string(254, 'd'));
    form.Memo1->moveCursor(QTextCursor::End);
    key(form.Memo1, Qt::Key_Return, "\r");
    EXPECT_EQ(form.sessionDescription(), std::string(254, 'd')) << "a break would make 256";
    type(form.Memo1, "e");
    EXPECT_EQ(form.sessionDescription(), std::string(254, 'd') + "e");

    form.setSessionDescription("");
    // Unlike the one-line name, the description keeps the pasted break: 250 + 2 + 3 = 255.
    QGuiApplication::clipboard()->setText(QString(250, 'p') + "\r\nabcdef");
    form.Memo1->paste();
    EXPECT_EQ(form.sessionDescription(), std::string(250, 'p') + "\r\nabc");

    // 300 bytes from code are kept; typing at the end is refused, but replacing one selected
    // character keeps the length and is allowed.
    const std::string fromFile(300, 'f');
    form.setSessionDescription(fromFile);
    EXPECT_EQ(form.sessionDescription(), fromFile) << "text from code is kept whole";
    form.Memo1->moveCursor(QTextCursor::End);
    type(form.Memo1, "x");
    EXPECT_EQ(form.sessionDescription(), fromFile);
    form.Memo1->moveCursor(QTextCursor::Start);
    form.Memo1->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
    type(form.Memo1, "y");
    EXPECT_EQ(form.sessionDescription(), "y" + std::string(299, 'f')) << "edited in place";
}

TEST(SessionProperties, TextsRoundTripAsWindows1252Bytes)
{
    TForm2 form;
    // Two CR LF pairs in a row must survive as an empty paragraph: three breaks, four blocks, and
    // the bytes come back unchanged.
    const std::string description = "Line 1\r\n\r\nZ\x80rich\xA0\x9F\xE9\r\nend";
    form.setSessionDescription(description);
    EXPECT_EQ(form.Memo1->toPlainText().count('\n'), 3);
    EXPECT_EQ(form.Memo1->document()->blockCount(), 4);
    EXPECT_EQ(form.sessionDescription(), description);

    const std::string name = "Caf\xE9 \x80\xA0\x8A";
    form.setSessionName(name);
    EXPECT_EQ(form.Edit1->text(), QString::fromUtf8("Café €\u00A0Š"));
    EXPECT_EQ(form.sessionName(), name);

    form.Edit1->clear();
    // U+0100 has no Windows-1252 byte, so it is dropped while the euro sign is stored as 0x80, and
    // the notice under the name field names what was dropped.
    type(form.Edit1, QString::fromUtf8("a\u0100€"));
    EXPECT_EQ(form.sessionName(), "a\x80") << "characters the code page lacks are refused";
    const auto leftOut = [](const char* c) { return QString("Left out \"%1\": a session file cannot hold it.").arg(c); };
    EXPECT_EQ(form.NameNotice->text(), leftOut("\u0100"));
    EXPECT_EQ(form.DescriptionNotice->text(), "") << "beneath the field that left them out";
    // Characters outside the code page, the four-byte emoji among them, are listed once each in
    // the order first met; the U+0100 at the paste's end is not repeated.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u4e2dy\U0001F600z\u0100"));
    form.Edit1->paste();
    EXPECT_EQ(form.sessionName(), "a\x80xyz");
    EXPECT_EQ(form.NameNotice->text(), leftOut("\u0100\u4e2d\U0001F600")) << "each once, in order";

    form.setSessionDescription("");
    // The description has its own notice, which lists only what this field refused.
    type(form.Memo1, QString::fromUtf8("b\u0100\u00E9"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u4e2d!"));
    form.Memo1->paste();
    EXPECT_EQ(form.sessionDescription(), "b\xE9!");
    EXPECT_EQ(form.DescriptionNotice->text(), leftOut("\u0100\u4e2d"));
}

TEST(Dialogs, EveryShowingStartsOnTheFirstControl)
{
    PlayerModel model;
    TAudioOut out;
    TForm2 properties;
    TForm14 overwrite;
    TForm4 options{*model.Eng, model.Eng->AudioOutputFilter, model.Folders, out, "/tmp"};
    TForm7 control{model};
    TForm10 waveEditor{model};
    using Row = std::tuple<QWidget*, QWidget*, QWidget*>; // a window, its first control, where the focus was left
    // For each window, focus is left on a later control before hiding, and the next showing must
    // still put it on the first control.
    for (auto [window, first, left] : {Row{&properties, properties.Edit1, properties.Button2},
                                       Row{&overwrite, overwrite.Button1, overwrite.Button3},
                                       Row{&options, options.TrackBar1, options.Button2},
                                       Row{&control, control.Edit1, control.BitBtn5},
                                       Row{&waveEditor, waveEditor.ComboBox[1], waveEditor.Button3}}) {
        for (int showing = 1; showing <= 2; ++showing) {
            window->show();
            QApplication::processEvents(); // offscreen, only the first showing activates: ask the window
            // objectName and the showing number in the message tell which window and pass failed.
            EXPECT_EQ(window->focusWidget(), first) << window->objectName().toStdString() << " showing " << showing;
            left->setFocus();
            window->hide();
        }
    }
}

TEST(SessionProperties, TheLeftOutLineHoldsAnyAmountLegiblyUntilTheNextShowing)
{
    TForm2 form;
    // A long run of characters the code page lacks makes the notice end with an ellipsis;
    // illegibleTexts must report nothing for the form, and showing the form clears the notice.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("日本語の文字列はセッションファイルに保存できません\U0001F600"));
    form.Edit1->paste();
    EXPECT_TRUE(form.NameNotice->text().endsWith(QString::fromUtf8("…\": a session file cannot hold it.")));
    EXPECT_EQ(illegibleTexts(&form).join("\n").toStdString(), "");
    form.show();
    EXPECT_EQ(form.NameNotice->text(), "");
}
