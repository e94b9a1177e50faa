#include "widgets/QtDialogs.h"
#include "QtPrinting.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The box as it is shown: its line breaks are the message's, other control characters escaped.
TEST(QtDialogsTest, AMessageShowsControlCharactersEscaped)
{
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    QtDialogs().message(QStringLiteral("Table \"a\x1b[2J\":\r\nnot found\rat line 7\t."), QStringLiteral("Ferrowind"),
                        Dialogs::Icon::Warning);
    EXPECT_EQ(shown, QStringLiteral("Table \"a\\x1b[2J\":\nnot found\nat line 7\\t."));
}

} // namespace
