#include "Unit2.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <algorithm>
#include <functional>
#include <utility>

#include "dialogs/DialogKit.h"
#include "platform/PathText.h"
#include "platform/Prompts.h"
#include "platform/Win1252Qt.h"
#include "player/SessionTexts.h"

TForm2* Form2 = nullptr;

namespace {

// Whether a session file holds the character (one code point): by the test
// the save puts to the names it stores, so that the dialog never keeps a
// character that the file would turn into "?".
bool storable(const QString& character)
{
    return unstorableNameReason(pathBytes(character)).isEmpty();
}

struct Admitted {
    QString text;       // what goes into the field
    QString unstorable; // the characters left out because a session file cannot hold them
};

// How much of `incoming` may replace part of a field's text: `length` is the
// text's length before, `kept` what stays of it. Characters a session file
// cannot hold are left out, and the rest is cut so that the text grows no
// longer than the limit, or than it already was (a longer text set from code
// can still be edited in place). A single-line field takes the text up to the
// first line break; a multi-line one counts each break as CR LF.
Admitted admit(QString incoming, qsizetype length, qsizetype kept, qsizetype limit, bool multiLine)
{
    if (multiLine) {
        incoming.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        incoming.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        incoming.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        incoming.replace(QChar::LineSeparator, QLatin1Char('\n'));
    } else {
        for (qsizetype i = 0; i < incoming.size(); ++i) {
            const QChar c = incoming.at(i);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator
                || c == QChar::LineSeparator) {
                incoming.truncate(i);
                break;
            }
        }
    }
    Admitted admitted;
    qsizetype room = std::max<qsizetype>(0, std::max(limit, length) - kept);
    for (const char32_t codePoint : incoming.toUcs4()) {
        const QString c = QString::fromUcs4(&codePoint, 1);
        if (!storable(c)) {
            admitted.unstorable += c;
            continue;
        }
        const qsizetype cost = multiLine && c == QLatin1String("\n") ? 2 : 1;
        if (cost > room)
            break;
        room -= cost;
        admitted.text += c;
    }
    return admitted;
}

/// The description field: typing, pasting and dropping are held to the limit
/// and to what a session file holds; text set from code is not. Characters
/// left out are handed to `leftOut`.
class DescriptionMemo final : public QPlainTextEdit {
public:
    DescriptionMemo(QWidget* parent, std::function<void(const QString&)> leftOut)
        : QPlainTextEdit(parent)
        , m_leftOut(std::move(leftOut))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool command = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!isReadOnly() && !command) {
            // Shift+Return would make a line separator inside the paragraph,
            // which the stored text cannot hold: every Return is a line break.
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                insertLimited(QStringLiteral("\n"));
                e->accept();
                return;
            }
            const QString typed = e->text();
            if (!typed.isEmpty() && typed.at(0).isPrint() && admitted(typed).text != typed) {
                insertLimited(typed);
                e->accept();
                return;
            }
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (source && source->hasText())
            insertLimited(source->text());
    }

    void inputMethodEvent(QInputMethodEvent* e) override
    {
        const QString commit = e->commitString();
        if (!commit.isEmpty()) {
            const Admitted allowed = admitted(commit);
            if (allowed.text != commit)
                e->setCommitString(allowed.text, e->replacementStart(), e->replacementLength());
            if (!allowed.unstorable.isEmpty())
                m_leftOut(allowed.unstorable);
        }
        QPlainTextEdit::inputMethodEvent(e);
    }

private:
    // Lengths as stored: a line break is CR LF.
    qsizetype storedLength() const
    {
        qsizetype n = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            n += b.length() - 1 + (b.next().isValid() ? 2 : 0);
        return n;
    }

    qsizetype selectedLength() const
    {
        const QString selected = textCursor().selectedText();
        return selected.size() + selected.count(QChar::ParagraphSeparator);
    }

    Admitted admitted(const QString& text) const
    {
        const qsizetype length = storedLength();
        return admit(text, length, length - selectedLength(), TForm2::kDescriptionLimit, true);
    }

    void insertLimited(const QString& text)
    {
        const Admitted allowed = admitted(text);
        if (!allowed.unstorable.isEmpty())
            m_leftOut(allowed.unstorable);
        if (allowed.text.isEmpty())
            return; // refused: the selection stays as it is
        textCursor().insertText(allowed.text);
        ensureCursorVisible();
    }

    std::function<void(const QString&)> m_leftOut;
};

QLabel* notice(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    label->setPalette(palette);
    return label;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Session Properties"));
    setPixelFont(this, 13);
    setFixedSize(400, 320);

    StaticText1 = new QLabel(QStringLiteral("Session Name"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    setPixelFont(StaticText1, 13, true);
    StaticText1->setGeometry(12, 10, 376, 18);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(12, 30, 376, 24);
    NameNotice = notice(this, "NameNotice", {12, 56, 376, 18});

    StaticText2 = new QLabel(QStringLiteral("Session Description"), this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    setPixelFont(StaticText2, 13, true);
    StaticText2->setGeometry(12, 80, 376, 18);

    Memo1 = new DescriptionMemo(this, [this](const QString& left) {
        noteLeftOut(DescriptionNotice, m_descriptionLeftOut, left);
    });
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(12, 100, 376, 150);
    Memo1->setTabChangesFocus(true);
    DescriptionNotice = notice(this, "DescriptionNotice", {12, 252, 376, 18});

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(212, 280, 84, 28);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(304, 280, 84, 28);

    setTabOrder(Edit1, Memo1);
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);
    focusFirstOnEveryShow(this);

    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // textEdited comes before textChanged: m_nameBefore still holds the old
    // text while an edit is checked, and follows every change afterwards.
    connect(Edit1, &QLineEdit::textEdited, this, &TForm2::Edit1Edited);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { m_nameBefore = Edit1->text(); });
}

void TForm2::setSessionName(std::string_view bytes)
{
    Edit1->setText(fromWin1252(bytes));
}

std::string TForm2::sessionName() const
{
    return toWin1252(Edit1->text());
}

void TForm2::setSessionDescription(std::string_view bytes)
{
    Memo1->setPlainText(fromWin1252(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

std::string TForm2::sessionDescription() const
{
    // Block by block: toPlainText() would turn no-break spaces into blanks.
    QString text;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
        if (b != Memo1->document()->begin())
            text += QLatin1String("\r\n");
        text += b.text();
    }
    return toWin1252(text);
}

void TForm2::reject()
{
    done(mrCancel);
}

void TForm2::showEvent(QShowEvent* e)
{
    // What was left out belongs to the edit that left it out, not the next one.
    if (!e->spontaneous()) {
        m_nameLeftOut.clear();
        m_descriptionLeftOut.clear();
        NameNotice->clear();
        DescriptionNotice->clear();
    }
    QDialog::showEvent(e);
}

void TForm2::noteLeftOut(QLabel* notice, QString& named, const QString& characters)
{
    // Each character once, in the order met, so that typing them one by one
    // names them all.
    for (const char32_t codePoint : characters.toUcs4()) {
        const QString c = QString::fromUcs4(&codePoint, 1);
        if (!named.contains(c))
            named += c;
    }
    // One line however many: the characters are cut short to fit it.
    const QString line = QStringLiteral("Left out \"%1\": a session file cannot hold it.");
    const QFontMetrics metrics(notice->font());
    const int room = labelTextRoom(notice, notice->font()) - metrics.horizontalAdvance(line.arg(QString()));
    notice->setText(line.arg(metrics.elidedText(named, Qt::ElideRight, std::max(room, 0))));
}

void TForm2::Edit1Edited(const QString& edited)
{
    // Copies: setText below changes both the field and m_nameBefore.
    const QString text = edited;
    const QString before = m_nameBefore;
    // The edit replaced before[prefix, before.size() - suffix) by the middle of text.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), text.size());
    while (prefix < shorter && before.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    if (inserted.isEmpty())
        return; // a deletion: always allowed
    const Admitted admitted = admit(inserted, before.size(), prefix + suffix, kNameLimit, false);
    const QString& allowed = admitted.text;
    if (!admitted.unstorable.isEmpty())
        noteLeftOut(NameNotice, m_nameLeftOut, admitted.unstorable);
    if (allowed == inserted)
        return;
    if (allowed.isEmpty()) {
        Edit1->setText(before);
        Edit1->setCursorPosition(static_cast<int>(prefix));
        return;
    }
    Edit1->setText(text.left(prefix) + allowed + text.right(suffix));
    Edit1->setCursorPosition(static_cast<int>(prefix + allowed.size()));
}
