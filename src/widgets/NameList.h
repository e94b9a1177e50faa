#pragma once

#include <QListWidget>

// A sorted list box of plain names, ordered as people read them: letter case does not decide
// the order ("Accounts" before "orders", "apple" before "Banana"). Only a highlighted entry counts
// as chosen: the keyboard focus may rest on an entry that is not.
class NameList : public QListWidget {
    Q_OBJECT
public:
    explicit NameList(QWidget* parent = nullptr);

    void addName(const QString& name);
    QStringList names() const;
    int selectedIndex() const;    // -1 when no entry is highlighted
    QString selectedName() const; // empty when no entry is highlighted

signals:
    // An entry became the selected one, by the mouse, the keyboard or the program, or the
    // selected entry was clicked again.
    void entryClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A name list placed by its design rectangle in twips.
NameList* makeNameList(QWidget* parent, const char* name, int left, int top, int width, int height);
