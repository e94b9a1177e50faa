/*
 * Builds the main window from an upload panel and a download panel that share one login source and
 * the window's pointer; only the upload panel gets the progress bar. The constructor links the
 * switch button to a callback set later through setSwitchAction, and links the download's runEnded
 * signal to endAfterWaitingClose. It then builds the tab order and the pointer surfaces from the
 * lists the panels return. Form_Load runs after construction, and closeMustWait reports whether
 * the download is running.
 */
#include "windows/Form2.h"

#include "base/AppInfo.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/NameList.h"
#include "widgets/Theme.h"
#include "widgets/Twips.h"
#include "widgets/WindowHelpers.h"
#include "windows/DownloadPanel.h"
#include "windows/UploadList.h"
#include "windows/UploadPanel.h"

#include <QProgressBar>
#include <QPushButton>

Form2::Form2(std::function<LoginValues()> login, QWidget* parent) : ProgramWindow(parent)
{
    setObjectName(QStringLiteral("Form2"));
    // Sizes and positions are in twips and are converted to pixels by Twips.
    Twips::resizeClient(this, 11880, 6930);
    setFont(arialFont(9, true));
    paintWhite(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Twips::place(ProgressBar1, 6030, 5930, 5730, 405);
    m_upload = new UploadPanel(this, login, pointer(), ProgressBar1);
    m_download = new DownloadPanel(this, login, pointer());
    PushButton5 = makeButton(this, "PushButton5", QStringLiteral("Switch MySQL Database"), 6030, 6450, 5730);
    connect(PushButton5, &QPushButton::clicked, this, &Form2::PushButton5_Click);
    connect(m_download, &DownloadPanel::runEnded, this, &Form2::endAfterWaitingClose);

    // The tab order is the download fields, the upload fields, the download buttons, the upload
    // buttons, then the switch button, with the start button last.
    setTabChain(m_download->tabFields() + m_upload->tabFields() + m_download->tabButtons() + m_upload->tabButtons() +
                QList<QWidget*>{PushButton5, m_upload->startButton()});
    setHandSurfaces(m_download->handSurfaces() + m_upload->handSurfaces() + QList<QWidget*>{PushButton5});
    setArrowSurfaces(QList<QWidget*>{this} + m_download->arrowSurfaces() + m_upload->arrowSurfaces());
}

NameList* Form2::List1() const
{
    return m_download->tableList();
}

NameList* Form2::List4() const
{
    return m_upload->tableList();
}

void Form2::Form_Load()
{
    SetFormColors(this);
    setWindowIcon(QIcon(QStringLiteral(":/ferrowind.png")));
    CenterForm(this);
    try {
        loadHandCursor();
    } catch (const std::exception& e) {
        qWarning("%s", e.what()); // the load has no report of its own: the window goes on with the arrow
    }
    setWindowTitle(AppInfo::Title);
    m_download->loadSettings();
    m_upload->fileList()->addImagesColumn();
    // This is the download panel's first field, so focus does not start in the upload panel.
    m_download->tabFields().constFirst()->setFocus(); // the window opens on its first tab stop
}

void Form2::PushButton5_Click()
{
    // If no action has been set, the click does nothing.
    if (m_switch)
        m_switch();
}

bool Form2::closeMustWait() const
{
    return m_download->isRunning();
}
