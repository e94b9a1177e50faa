/*
 * Checks how the program's windows take their colours, application style sheet and mouse pointer
 * from what lies in the program folder. Each test makes a ProgramFolder first, so the forms built
 * after it load against a temporary folder holding only the skin or cursor file the test adds, and
 * the shared style sheet is cleared when the test ends. Forms are built and given Form_Load before
 * anything is inspected. background() reads the colour a widget paints itself, and moveOver()
 * delivers a mouse move straight to a widget so the window's pointer rules run. The last test
 * needs the scratch database and posts moves while a field listing runs.
 */
#include "widgets/Theme.h"
#include "Child.h"
#include "FileContents.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "base/PathChecks.h"
#include "widgets/NameList.h"
#include "windows/Form1.h"
#include "windows/Form2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A program folder of the test's own, with or without the skin and the hand cursor.
class ProgramFolder {
public:
    // The folder is set before any form is constructed, so every Form1 or Form2 made later in the
    // same test sees this empty temporary directory.
    ProgramFolder() { setApplicationFolderForTesting(m_dir.path()); }
    // The style sheet lives on the application object, which outlives the test; without this, a
    // skin loaded by one test would still style the widgets of the next.
    ~ProgramFolder() { qApp->setStyleSheet(QString()); }
    void addSkin()
    {
        // The skin goes in the x subfolder as o.cjs; its single push-button rule is what the skin
        // test looks for in the application's style sheet.
        QDir(m_dir.path()).mkpath(QStringLiteral("x"));
        writeFile(m_dir.filePath(QStringLiteral("x/o.cjs")), "QPushButton { border: 2px solid red; }");
    }
    void addHandCursor()
    {
        // ASSERT_TRUE inside a helper returns only from the helper: the test that called it is
        // marked failed but keeps running.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FERROWIND_SOURCE_DIR "/resources/HAND-M.CUR"),
                                m_dir.filePath(QStringLiteral("HAND-M.CUR"))));
    }

private:
    // Members are destroyed after the destructor body, so the style sheet is cleared before the
    // folder is deleted.
    QTemporaryDir m_dir;
};

QColor background(QWidget* widget)
{
    // A widget that does not fill its background shows its parent's through it, so its palette
    // alone proves nothing; such a widget yields an invalid QColor, which fails every EXPECT_EQ
    // against the face colour or white.
    return widget->autoFillBackground() ? widget->palette().color(QPalette::Window) : QColor();
}

void moveOver(QWidget* widget)
{
    // A move to local point (2, 2) with no button held, sent synchronously; the real cursor does
    // not move, so underMouse() is not set by this.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(ThemeTest, WithoutSkinTheLoginWindowStaysWhiteAndTheMainWindowTakesTheFaceColour)
{
    ProgramFolder folder;
    Form1 login;
    login.Form_Load();
    EXPECT_EQ(background(&login), QColor(Qt::white));
    EXPECT_NE(background(child<QGroupBox>(&login, "Frame1")), faceColour());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // The test hands the main window default LoginValues; nothing is asked of a server here.
    Form2 main([] { return LoginValues{}; });
    main.Form_Load();
    EXPECT_EQ(background(&main), faceColour());
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "fraTables", "Label1", "Label8"})
        EXPECT_EQ(background(child<QWidget>(&main, name)), faceColour()) << name;
    // The text box keeps its own background even inside the coloured frames.
    EXPECT_NE(background(child<QLineEdit>(&main, "Text1")), faceColour());
}

TEST(ThemeTest, TheSkinGivesTheLoginWindowTheFaceColourAndItsStyle)
{
    ProgramFolder folder;
    folder.addSkin();
    Form1 login;
    login.Form_Load();
    EXPECT_EQ(background(&login), faceColour());
    EXPECT_EQ(background(child<QGroupBox>(&login, "Frame1")), faceColour());
    for (QLabel* label : login.findChildren<QLabel*>())
        EXPECT_EQ(background(label), faceColour()) << label->objectName().toStdString();
    // As without the skin, the text box and button keep backgrounds of their own.
    EXPECT_NE(background(child<QLineEdit>(&login, "Text1")), faceColour());
    EXPECT_NE(background(child<QPushButton>(&login, "PushButton3")), faceColour());
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QPushButton")));
}

// Reads the skin shipped in the source tree, not a test copy, and renders a button, a text box and
// a list twice each: with the pointer away and with it over the control. Any hover rule that
// changes a colour makes the two images differ.
TEST(ThemeTest, TheShippedSkinChangesNoColourUnderTheMouse)
{
    QFile skin(QStringLiteral(FERROWIND_SOURCE_DIR "/resources/x/o.cjs"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Next >"));
    auto* field = new QLineEdit(QStringLiteral("text"));
    auto* list = new QListWidget;
    list->addItem(QStringLiteral("entry"));
    for (QWidget* control : std::initializer_list<QWidget*>{button, field, list})
        layout->addWidget(control);
    window.show();
    // Grabbing and real mouse moves need the window actually on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QWidget* control : std::initializer_list<QWidget*>{button, field, list}) {
        // Moving to the window's corner first takes the pointer off the previous control, so the
        // calm image is taken without hover.
        QTest::mouseMove(&window, QPoint(1, 1));
        const QImage calm = control->grab().toImage();
        QTest::mouseMove(control, control->rect().center());
        // Without a real hover the equal images would prove nothing, so the test stops here if the
        // control does not report the mouse over it.
        ASSERT_TRUE(control->underMouse()) << control->metaObject()->className();
        EXPECT_EQ(control->grab().toImage(), calm) << control->metaObject()->className();
    }
}

TEST(PointerTest, TheHandOverButtonsStaysUntilASurfaceWithAnArrowRule)
{
    ProgramFolder folder;
    folder.addHandCursor();
    Form1 login;
    login.Form_Load();
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    moveOver(child<QPushButton>(&login, "PushButton5"));
    EXPECT_EQ(login.pointer().value(), WindowPointer::Custom);
    EXPECT_EQ(child<QPushButton>(&login, "PushButton5")->cursor().shape(), Qt::BitmapCursor);
    // Surfaces without a rule leave the pointer as it was, so the hand set by PushButton5 is still
    // in force after both moves.
    moveOver(child<QLineEdit>(&login, "Text5")); // the port box has no rule
    moveOver(child<QLabel>(&login, "Label2"));
    EXPECT_EQ(login.pointer().value(), WindowPointer::Custom);
    moveOver(child<QLineEdit>(&login, "Text3"));
    EXPECT_EQ(login.pointer().value(), WindowPointer::Arrow);
    EXPECT_EQ(login.cursor().shape(), Qt::ArrowCursor);
}

TEST(PointerTest, WithoutTheCursorFileTheHandIsTheOrdinaryArrow)
{
    ProgramFolder folder;
    Form2 main([] { return LoginValues{}; });
    main.Form_Load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto* button = child<QPushButton>(&main, "PushButton7");
    moveOver(button);
    EXPECT_EQ(main.pointer().value(), WindowPointer::Custom);
    // The pointer setting is still Custom; only the shape falls back to the arrow when HAND-M.CUR
    // is absent.
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    moveOver(child<QWidget>(&main, "List3")); // an upload list has no rule
    EXPECT_EQ(main.pointer().value(), WindowPointer::Custom);
    moveOver(child<QWidget>(&main, "List1"));
    EXPECT_EQ(main.pointer().value(), WindowPointer::Arrow);
}

TEST(PointerTest, TextBoxesShowTheirIBeamWheneverThePointerIsTheArrow)
{
    ProgramFolder folder;
    folder.addHandCursor();
    Form1 login;
    login.Form_Load();
    Form2 main([] { return LoginValues{}; });
    main.Form_Load();
    for (ProgramWindow* window : std::initializer_list<ProgramWindow*>{&login, &main}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QList<QLineEdit*> boxes = window->findChildren<QLineEdit*>();
        ASSERT_FALSE(boxes.isEmpty());
        // Two rounds show that going from Busy back to Arrow restores the I-beam each time, not
        // only from the state the window started in.
        for (int round = 0; round < 2; ++round) {
            moveOver(child<QPushButton>(window, "PushButton3"));
            window->pointer().set(WindowPointer::Busy);
            EXPECT_EQ(boxes.first()->cursor().shape(), Qt::WaitCursor);
            window->pointer().set(WindowPointer::Arrow);
            moveOver(child<QGroupBox>(window, "Frame1"));
            ASSERT_EQ(window->pointer().value(), WindowPointer::Arrow);
            EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
            for (QLineEdit* box : boxes)
                EXPECT_EQ(box->cursor().shape(), Qt::IBeamCursor) << box->objectName().toStdString();
        }
    }
}

TEST(PointerTest, MouseMovesNeverReplaceTheBusyPointer)
{
    ProgramFolder folder;
    Form2 main([] { return LoginValues{}; });
    main.Form_Load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    moveOver(child<QWidget>(&main, "PushButton1"));
    // Checked first so that the later unchanged Busy value shows the moves were ignored, not that
    // they never reached the rules.
    ASSERT_EQ(main.pointer().value(), WindowPointer::Custom) << "moves must reach the rules";
    main.pointer().set(WindowPointer::Busy);
    for (const char* name : {"PushButton1", "List1", "ListView1", "Text2", "Frame2"})
        moveOver(child<QWidget>(&main, name));
    EXPECT_EQ(main.pointer().value(), WindowPointer::Busy);
    EXPECT_EQ(child<QWidget>(&main, "PushButton1")->cursor().shape(), Qt::WaitCursor);
}

} // namespace

namespace {

class BusyPointerTest : public DatabaseTest {};

TEST_F(BusyPointerTest, SurvivesMouseMovesDuringTheUploadSidesFieldListing)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT, photo BLOB)"));
    ProgramFolder folder;
    Form2 main([this] { return db->login(); });
    main.Form_Load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.List4()->addName(QStringLiteral("pics"));

    // Moves over a button and a list arrive while the listing lets the window system work; after
    // each, the pointer setting is read.
    QList<int> seen;
    // Each move is posted, and after it a queued call that records the pointer setting; posted
    // events run in order, so each record follows its move. None of them runs until something
    // processes events.
    for (const char* name : {"PushButton7", "List1", "PushButton3"}) {
        QWidget* surface = child<QWidget>(&main, name);
        const QPointF global = surface->mapToGlobal(QPointF(3, 3));
        QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseMove, QPointF(3, 3), global, Qt::NoButton,
                                                             Qt::NoButton, Qt::NoModifier));
        QMetaObject::invokeMethod(
            &main, [&] { seen.append(main.pointer().value()); }, Qt::QueuedConnection);
    }
    // Picking the table starts the field listing; the posted moves and records run while it lets
    // the window system work, so all three see Busy, and afterwards the pointer is back to Arrow
    // and List3 holds the fields in table order.
    main.List4()->setCurrentRow(0);
    EXPECT_EQ(seen, (QList<int>{WindowPointer::Busy, WindowPointer::Busy, WindowPointer::Busy}));
    EXPECT_EQ(main.pointer().value(), WindowPointer::Arrow);
    EXPECT_EQ(child<NameList>(&main, "List3")->names(), (QStringList{"id", "photo"}));
}

} // namespace
