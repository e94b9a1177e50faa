/*
 * A one-column tree widget that holds queued file paths as top-level items, in the order they were
 * added. A double-click deletes the clicked item, and the Delete key deletes the first selected
 * item. addPath throws FileError for a path containing a NUL, and the message shows each NUL as
 * '?'. paths reads the items from index 0 upward.
 */
#include "windows/UploadList.h"

#include "base/FileError.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>

UploadList::UploadList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setFont(arialFont(9, true));
    setRootIsDecorated(false);
    setColumnCount(1);
    header()->hide(); // until the load adds the column
    setToolTip(
        QStringLiteral("Double-click item to remove it. Move bar to right and out of window to reveal full names."));
    // Deleting a QTreeWidgetItem takes it out of its tree, so entryCount drops by one.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { delete item; });
}

void UploadList::addImagesColumn()
{
    setHeaderLabels({QStringLiteral("Images")});
    header()->show();
    header()->setStretchLastSection(false);
    // The last section does not stretch, so the column stays 4000 twips wide and wider names can
    // be scrolled into view.
    setColumnWidth(0, Twips::toPixels(4000));
}

void UploadList::addPath(const QString& path)
{
    // The system ends a name at a NUL: such an entry could never be read as listed.
    if (path.contains(QChar(0)))
        throw FileError(QStringLiteral("A file name cannot hold a NUL character: \"%1\"")
                            .arg(QString(path).replace(QChar(0), QLatin1Char('?'))));
    addTopLevelItem(new QTreeWidgetItem(QStringList{path}));
}

QString UploadList::entry(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->text(0) : QString();
}

QStringList UploadList::paths() const
{
    QStringList all;
    for (int i = 0; i < entryCount(); ++i)
        all.append(entry(i));
    return all;
}

void UploadList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Delete is handled here and is not passed on to QTreeWidget.
        ListView1_KeyDown(event->key());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void UploadList::ListView1_KeyDown(int key)
{
    if (key == Qt::Key_Delete)
        removeSelected();
}

void UploadList::removeSelected()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Only the first selected item is removed; with no selection nothing happens.
    if (!selected.isEmpty())
        delete selected.first();
}
