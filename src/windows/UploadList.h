#pragma once

#include <QTreeWidget>

// The upload list: one entry per queued file, its text the full path, in the order added. The
// same path may stand more than once. Delete or a double-click removes an entry.
class UploadList : public QTreeWidget {
    Q_OBJECT
public:
    explicit UploadList(QWidget* parent = nullptr);

    // The one column "Images", added by the main window's load.
    void addImagesColumn();

    // Raises for a path that no file can have (one holding a NUL).
    void addPath(const QString& path);
    int entryCount() const { return topLevelItemCount(); }
    QString entry(int index) const; // counted from 0
    QStringList paths() const;

    void ListView1_KeyDown(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void removeSelected();
};
