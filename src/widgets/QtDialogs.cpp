#include "widgets/QtDialogs.h"

#include "base/ShownText.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Messages are composed with CR and CR LF; only here do they become line breaks. They may hold
// names and words from the server, so any other control character is shown escaped.
QString shownText(const QString& text)
{
    return ShownText(text, LineBreaks::Kept);
}

QWidget* owner()
{
    return QApplication::activeWindow();
}

} // namespace

void QtDialogs::message(const QString& text, const QString& title, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, ShownText(title),
                    shownText(text), QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText); // names and server messages are shown as they are, never as markup
    box.exec();
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultAnswer)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(owner(), ShownText(title), shownText(prompt), QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
}

QStringList QtDialogs::openFiles(const QString& title, const QStringList& filters, const QString& startFolder)
{
    return QFileDialog::getOpenFileNames(owner(), title, startFolder, filters.join(QLatin1String(";;")));
}

QString QtDialogs::folder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(owner(), title, startFolder);
}
