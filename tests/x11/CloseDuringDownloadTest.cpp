// Runs under a real X server (Xvfb), where a close sent by the window manager reaches the program
// as the X11 platform delivers it: as user input.
#include "Child.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "widgets/NameList.h"
#include "widgets/WindowHelpers.h"
#include "widgets/WindowPointer.h"
#include "windows/Form2.h"
#include "windows/TableListing.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// What a window manager sends when the user closes a window: WM_DELETE_WINDOW, from a client of
// its own. Returns once the server has passed it on.
void closeAsWindowManager(WId window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); // a round trip
    xcb_disconnect(connection);
    QThread::msleep(200); // time for the program's reader to take it off the wire
}

class CloseWhenBusy : public QObject {
public:
    explicit CloseWhenBusy(Form2& form) : m_form(form) { form.installEventFilter(this); }
    bool sent() const { return m_sent; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::CursorChange && m_form.pointer().value() == WindowPointer::Busy && !m_sent) {
            m_sent = true;
            closeAsWindowManager(m_form.winId());
        }
        return false;
    }

private:
    Form2& m_form;
    bool m_sent = false;
};

class CloseDuringDownloadTest : public DatabaseTest {};

TEST_F(CloseDuringDownloadTest, AWindowManagersCloseEndsTheProgramWhenTheRunReturns)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    static int ends = 0;
    ends = 0;
    setEndProgramForTesting([] { ++ends; });
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('a')"));
    QTemporaryDir out;
    Form2 form([this] { return db->login(); });
    form.Form_Load();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    AddMySQLToList1(form.List1(), db->login());
    child<NameList>(&form, "List2")->setCurrentRow(0);
    child<QLineEdit>(&form, "Text1")->setText(out.path());
    child<QLineEdit>(&form, "Text3")->setText(QStringLiteral("x"));

    // Sent when the run shows its busy pointer, after its one yield: it arrives while the run
    // takes no events.
    CloseWhenBusy closer(form);
    int endsBeforeTheBox = -1;
    scriptedDialogs().whileShown([&](const auto&) {
        endsBeforeTheBox = ends;
        // Up for a moment like the real box, modal over the main window, then OK.
        QMessageBox box(&form);
        QTimer::singleShot(300, &box, &QDialog::accept);
        box.exec();
    });
    QTest::mouseClick(child<QPushButton>(&form, "PushButton1"), Qt::LeftButton);
    EXPECT_TRUE(closer.sent());
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Done."});
    EXPECT_EQ(endsBeforeTheBox, 0);
    EXPECT_EQ(ends, 1);
}

} // namespace
