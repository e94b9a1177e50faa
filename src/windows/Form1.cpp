/*
 * Builds and runs the login window. The constructor lays out five fields, each saved to the
 * settings on every change, and three buttons. Form_Load applies the skin, centres the window,
 * shows the splash, loads the hand cursor if its file is present, and fills the fields from the
 * settings, which also saves them back. When all required values are present and the test
 * connection succeeds, it goes straight on through "Next >". "Next >" only calls the action
 * supplied from outside, and "Test Connection" reports success or failure in a message box.
 */
#include "windows/Form1.h"

#include "base/AppInfo.h"
#include "base/Dialogs.h"
#include "base/ErrorReport.h"
#include "base/PathChecks.h"
#include "base/Settings.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/HandCursor.h"
#include "widgets/Theme.h"
#include "widgets/Twips.h"
#include "widgets/WindowHelpers.h"
#include "windows/MakerSite.h"
#include "windows/Splash.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

Form1::Form1(QWidget* parent) : ProgramWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    buildLayout();
}

QLineEdit* Form1::addField(const char* name, const QString& settingsKey, int left, int top, int width)
{
    // Every field has the same height of 345 twips.
    auto* field = makeTextField(Frame1, name, left, top, width, 345);
    // Every change, typed or set by the program, is stored at once.
    connect(field, &QLineEdit::textChanged, this,
            [settingsKey](const QString& text) { Settings::save(settingsKey, text); });
    // The window's eventFilter selects the field's whole text when the field takes the focus.
    field->installEventFilter(this);
    return field;
}

void Form1::buildLayout()
{
    // Fixed client size in twips: 8040 × 3690 is 536 × 246 pixels at 96 DPI.
    Twips::resizeClient(this, 8040, 3690);
    setFont(arialFont(9, false));
    // The design colour is white; ApplySkin in Form_Load later replaces it with the face colour
    // when a skin file exists.
    paintWhite(this);

    Frame1 = makeFrame(this, "Frame1", QStringLiteral("MySQL Login"), 120, 120, 7800, 2895);

    Text1 = addField("Text1", Settings::Key::Server, 1320, 360, 4575);
    Text5 = addField("Text5", Settings::Key::Port, 6480, 360, 1095);
    Text2 = addField("Text2", Settings::Key::User, 1320, 840, 6255);
    Text3 = addField("Text3", Settings::Key::Password, 1320, 1320, 6255);
    Text4 = addField("Text4", Settings::Key::Database, 1320, 1800, 6255);
    Text3->setEchoMode(QLineEdit::Password);
    Text3->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"

    auto addLabel = [this](const char* name, const QString& caption, int left, int top, int width) {
        makeLabel(Frame1, name, caption, left, top, width);
    };
    addLabel("Label2", QStringLiteral("Server:"), 240, 405, 1095);
    addLabel("Label9", QStringLiteral("Port:"), 6000, 405, 495);
    addLabel("Label1", QStringLiteral("Username:"), 240, 885, 1095);
    addLabel("Label4", QStringLiteral("Password:"), 240, 1365, 1095);
    addLabel("Label3", QStringLiteral("Database:"), 240, 1845, 975);

    auto addButton = [this](QWidget* parent, const char* name, const QString& caption, int left, int top, int width) {
        auto* button = makeButton(parent, name, caption, left, top, width);
        // The buttons are filtered too, but eventFilter acts only on line edits, so this has no
        // effect on them.
        button->installEventFilter(this);
        return button;
    };
    PushButton5 = addButton(Frame1, "PushButton5", QStringLiteral("Test Connection"), 240, 2280, 3600);
    PushButton4 = addButton(Frame1, "PushButton4", QStringLiteral("Help"), 3960, 2280, 3600);
    PushButton3 = addButton(this, "PushButton3", QStringLiteral("Next >"), 120, 3150, 7800);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);

    // The hand over the buttons, the arrow over the window, its frame and four of its fields.
    setHandSurfaces({PushButton3, PushButton4, PushButton5});
    setArrowSurfaces({this, Frame1, Text1, Text2, Text3, Text4});
    // Server, port, user name, password, database, "Test Connection", "Help", "Next >".
    setTabChain({Text1, Text5, Text2, Text3, Text4, PushButton5, PushButton4, PushButton3});
}

Form1::~Form1() = default;

LoginValues Form1::loginValues() const
{
    // The order here is server, user, password, database, port, so the port in Text5 comes last.
    return LoginValues{Text1->text(), Text2->text(), Text3->text(), Text4->text(), Text5->text()};
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* field = qobject_cast<QLineEdit*>(watched)) {
            // After the click that brought the focus has placed the text cursor.
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
        }
    }
    // The event is always passed on and never consumed here.
    return QWidget::eventFilter(watched, event);
}

void Form1::Form_Load()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("Form_Load")));
    // The skin comes first, so the colours and style sheet apply before the window is centred and
    // shown.
    guard.step(100, [&] { ApplySkin(this); });
    guard.step(102, [&] { CenterForm(this); });
    guard.step(104, [&] { showProgramIconAndTitle(); });
    guard.step(106, [] { OpenMakerSiteAtRandom(); });
    guard.step(108, [&] {
        // The splash screen is created on the first load and reused on any later one.
        if (!m_splash)
            m_splash = std::make_unique<Splash>();
        m_splash->SplashShow();
    });
    bool handFile = false;
    guard.step(126, [&] { handFile = FileExists(HandCursorPath()); });
    // Without the hand cursor file, the Custom pointer falls back to the arrow.
    if (handFile)
        guard.step(128, [&] { LoadHandCursor(pointer()); });
    // The server field defaults to "localhost" and the port field to "3306"; the other fields
    // default to empty. Each setText saves its value again.
    guard.step(130, [&] { Text1->setText(Settings::get(Settings::Key::Server, QStringLiteral("localhost"))); });
    guard.step(132, [&] { Text2->setText(Settings::get(Settings::Key::User)); });
    guard.step(134, [&] { Text3->setText(Settings::get(Settings::Key::Password)); });
    guard.step(136, [&] { Text4->setText(Settings::get(Settings::Key::Database)); });
    guard.step(138, [&] { Text5->setText(Settings::get(Settings::Key::Port, QStringLiteral("3306"))); });
    // The port is not checked, since it always has a default. Any empty required field ends the
    // load quietly and waits for the user.
    if (!guard.test(140, [&] {
            return !Text1->text().isEmpty() && !Text2->text().isEmpty() && !Text3->text().isEmpty() &&
                   !Text4->text().isEmpty();
        }))
        return;
    // A failed test ends the load without a message; the user can fix the values and press "Test
    // Connection".
    if (!guard.test(142, [&] { return TestMySQLConnection(loginValues()); }))
        return;
    guard.step(144, [&] { PushButton3_Click(); });
}

void Form1::PushButton3_Click()
{
    // With no action set, "Next >" does nothing.
    if (m_next)
        m_next();
}

void Form1::PushButton4_Click()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton4_Click")));
    QString text;
    guard.step(100, [&] {
        // "\r\r" separates the paragraphs of the message box.
        text = QStringLiteral("If you cannot establish connection to your database with this program, please go to: ") +
               QStringLiteral("\r\r") + AppInfo::ClientToolsPage + QStringLiteral("\r\r") +
               QStringLiteral(
                   "Download and install the MySQL GUI Tools. Use the MySQL Query Browser. Try to connect to ") +
               QStringLiteral("the same database (with the same login information you are using here). This will "
                              "determine if ") +
               QStringLiteral("the login you are using is correct.") + QStringLiteral("\r\r") +
               QStringLiteral(" Finally, make sure your host allows a direct connection to your MySQL database -- "
                              "not a web based connection, for example.");
    });
    guard.step(114, [&] { showMessage(text); });
}

void Form1::PushButton5_Click()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton5_Click")));
    // Steps 102 to 110 deal with their own failure: the user sees only the could-not-connect box,
    // with a hint after it for the refusals whose cause the user could not guess (db/LoginFailure).
    pointer().set(WindowPointer::Busy);
    // Lets the busy pointer show before the connection test blocks the window.
    QCoreApplication::processEvents();
    QString hint;
    // On failure, this overload fills in a hint, which is left empty when there is none to give.
    if (TestMySQLConnection(loginValues(), hint)) {
        showMessage(QStringLiteral("Connection successful."));
        // The pointer is reset after the success box closes, and the function then returns.
        pointer().set(WindowPointer::Arrow);
        return;
    }
    guard.step(114, [&] {
        // The hint follows the fixed text after a blank line, only when there is one.
        showMessage(QStringLiteral("Could not connect. Please check with your administrator. Make sure you are "
                                   "allowed to connect to your database remotely and not just through web-based "
                                   "control panels.") +
                    (hint.isEmpty() ? QString() : QStringLiteral("\r\r") + hint));
    });
    // Reached only after a failed test, once the failure box has been closed.
    guard.step(116, [&] { pointer().set(WindowPointer::Arrow); });
}
