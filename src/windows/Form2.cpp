#include "windows/Form2.h"

#include "base/AppInfo.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/HandCursor.h"
#include "widgets/HoverPointer.h"
#include "widgets/Theme.h"
#include "widgets/Twips.h"
#include "widgets/WindowHelpers.h"
#include "windows/DownloadPanel.h"
#include "widgets/NameList.h"
#include "windows/UploadList.h"
#include "windows/UploadPanel.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>

Form2::Form2(std::function<LoginValues()> login, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    Twips::resizeClient(this, 11880, 6930);
    setFont(arialFont(9, true));
    paintWhite(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Twips::place(ProgressBar1, 6030, 5930, 5730, 405);
    m_upload = new UploadPanel(this, login, m_pointer, ProgressBar1);
    m_download = new DownloadPanel(this, login, m_pointer);
    PushButton5 = makeButton(this, "PushButton5", QStringLiteral("Switch MySQL Database"), 6030, 6450, 5730);
    connect(PushButton5, &QPushButton::clicked, this, &Form2::PushButton5_Click);
    connect(m_download, &DownloadPanel::runEnded, this, [this] {
        if (m_closeAsked)
            endProgram();
    });
    setTabOrderAsDesigned();
    setHoverTargets();
}

void Form2::setHoverTargets()
{
    for (const char* name : {"PushButton1", "PushButton2", "PushButton3", "PushButton4", "PushButton5", "PushButton7"})
        setHoverTarget(findChild<QWidget*>(QLatin1String(name)), m_pointer, WindowPointer::Custom);
    // The upload lists, the list headings and the progress bar have no rule of their own.
    setHoverTarget(this, m_pointer, WindowPointer::Arrow);
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "fraTables", "Label1", "Label6", "Label8", "List1",
                             "List2", "ListView1", "Text1", "Text2", "Text3"})
        setHoverTarget(findChild<QWidget*>(QLatin1String(name)), m_pointer, WindowPointer::Arrow);
}

void Form2::setTabOrderAsDesigned()
{
    const char* order[] = {"Text3",       "Text2",       "Text1",       "List2",       "List1",
                           "ListView1",   "List3",       "List4",       "PushButton2", "PushButton1",
                           "PushButton3", "PushButton4", "PushButton5", "PushButton7"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        auto* widget = findChild<QWidget*>(QLatin1String(name));
        if (previous && widget)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

NameList* Form2::List1() const
{
    return m_download->List1;
}
NameList* Form2::List4() const
{
    return m_upload->List4;
}

void Form2::Form_Load()
{
    SetFormColors(this);
    setWindowIcon(QIcon(QStringLiteral(":/ferrowind.png")));
    CenterForm(this);
    try {
        LoadHandCursor(m_pointer);
    } catch (const std::exception& e) {
        qWarning("%s", e.what()); // the window works on with the ordinary pointer
    }
    setWindowTitle(AppInfo::Title);
    m_download->loadSettings();
    m_upload->ListView1->addImagesColumn();
    m_download->firstInTabOrder()->setFocus(); // the window opens on its first stop of the tab order
}

void Form2::PushButton5_Click()
{
    if (m_switch)
        m_switch();
}

void Form2::closeEvent(QCloseEvent* event)
{
    // The download takes no input while it runs: a close asked for meanwhile ends the program
    // as soon as it returns.
    if (m_download->isRunning()) {
        m_closeAsked = true;
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}
