/*
 * Shows the first file in the Splash folder next to the program, sorted by name without regard to
 * case, as a frameless window. It stays up for 4 seconds, or 0.4 in a development run, and is
 * skipped when the ShowAgain setting is non-zero. SplashShow reads the picture and converts its
 * pixel size to twips. It then uses layoutFor to place the window, the check box and four black
 * lines one pixel thick, and applies that layout in pixels. Each click on the check box saves "1"
 * or "0" at once.
 */
#include "windows/Splash.h"

#include "base/AppInfo.h"
#include "base/PathChecks.h"
#include "base/Settings.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/Twips.h"
#include "widgets/WindowHelpers.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QImageReader>
#include <QLabel>
#include <QTimer>
#include <stdexcept>

namespace {

QWidget* makeLine(QWidget* parent, const char* name)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QLatin1String(name));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Qt::black);
    line->setPalette(palette);
    return line;
}

int pixelsToTwips(int pixels)
{
    // Twips::toPixels(1440) is the number of pixels per inch. At 96, a 200-pixel picture is
    // 200*1440/96 = 3000 twips. The max keeps the divisor at 1 or more.
    return pixels * 1440 / std::max(1, Twips::toPixels(1440));
}

} // namespace

Splash::Layout Splash::layoutFor(QSize picture)
{
    const int w = picture.width();
    const int h = picture.height();
    constexpr int Strip = 300;
    constexpr int CheckHeight = 375;
    // The window is the picture plus a 300-twip strip below it, and the check box top is placed 20
    // twips above the bottom of its 375-twip height. For a 3000 by 2000 picture: window 3000 by
    // 2300, check top 1905, right line at x 2990, bottom line at y 2290. The 10000-twip lengths
    // run past the window edge and are clipped.
    return Layout{
        QSize(w, h + Strip),   h + Strip - CheckHeight - 20,    QLine(0, 0, 0, 10000),
        QLine(0, 0, 10000, 0), QLine(w - 10, 0, w - 10, 10000), QLine(0, h + Strip - 10, 10000, h + Strip - 10)};
}

Splash::Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    Twips::resizeClient(this, 4560, 3030);
    paintWhite(this);
    Check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(arialFont(9, true));
    Twips::place(Check1, 120, 1200, 4215, 375);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Twips::place(Image1, 120, 240, 1215, 855);
    Line1 = makeLine(this, "Line1");
    Line2 = makeLine(this, "Line2");
    Line3 = makeLine(this, "Line3");
    Line4 = makeLine(this, "Line4");
    connect(Check1, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

bool Splash::IsDevelopmentRun()
{
    return qEnvironmentVariableIsSet("FERROWIND_DEVELOPMENT_RUN");
}

void Splash::placeLine(QWidget* line, const QLine& twips)
{
    const int x = Twips::toPixels(twips.x1());
    const int y = Twips::toPixels(twips.y1());
    if (twips.x1() == twips.x2())
        line->setGeometry(x, y, 1, Twips::toPixels(twips.y2() - twips.y1()));
    else
        line->setGeometry(x, y, Twips::toPixels(twips.x2() - twips.x1()), 1);
}

void Splash::SplashShow()
{
    bool isNumber = false;
    const double showAgain = Settings::get(Settings::Key::ShowAgain, QStringLiteral("0")).trimmed().toDouble(&isNumber);
    // A missing setting counts as "0", so the splash shows. Text that is not a number raises an
    // error instead of being treated as 0.
    if (!isNumber)
        throw std::runtime_error("Type mismatch: \"ShowAgain\" is not a number");
    if (showAgain != 0)
        return;

    const QString folder = ApplicationFolder() + QStringLiteral("/Splash/");
    const QStringList pictures = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // With an empty folder the method returns quietly, before the window is sized or shown.
    if (pictures.isEmpty() || !FileExists(folder + pictures.first()))
        return;

    setWindowTitle(AppInfo::Title);
    Image1->move(0, 0);
    QImageReader reader(folder + pictures.first());
    const QImage picture = reader.read();
    if (picture.isNull())
        throw std::runtime_error(QStringLiteral("Invalid picture: %1 (%2)")
                                     .arg(folder + pictures.first(), reader.errorString())
                                     .toStdString());
    Image1->setPixmap(QPixmap::fromImage(picture));
    const Layout layout = layoutFor(QSize(pixelsToTwips(picture.width()), pixelsToTwips(picture.height())));
    // The label is as tall as the whole window, so it covers the strip where the check box sits.
    Image1->resize(picture.width(), Twips::toPixels(layout.window.height()));
    Twips::resizeClient(this, layout.window.width(), layout.window.height());
    Check1->move(Check1->x(), Twips::toPixels(layout.checkTop));
    placeLine(Line1, layout.left);
    placeLine(Line2, layout.top);
    placeLine(Line3, layout.right);
    placeLine(Line4, layout.bottom);
    // The check box is raised so it stays above the taller picture label and can still be clicked.
    Check1->raise();

    show();
    CenterForm(this);
    WaitSeconds(IsDevelopmentRun() ? 0.4 : 4);
    hide();
}

void Splash::WaitSeconds(double seconds)
{
    // The window paints and the check box answers throughout; the wait itself costs no work.
    QEventLoop pause;
    // The timer has the loop as its context, so quit is only delivered while the local loop
    // exists.
    QTimer::singleShot(int(seconds * 1000), &pause, &QEventLoop::quit);
    pause.exec();
}

void Splash::Check1_Click()
{
    Settings::save(Settings::Key::ShowAgain, Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
