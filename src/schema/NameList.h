#pragma once

#include <QListWidget>

// A sorted list box of plain names, ordered as people read them: letter case does not decide
// the order ("Accounts" before "orders", "apple" before "Banana"). The current row is the
// selected entry, -1 when none is.
class NameList : public QListWidget {
    Q_OBJECT
public:
    explicit NameList(QWidget* parent = nullptr);

    void addName(const QString& name);
    QStringList names() const;
    QString selectedName() const; // empty when nothing is selected
};

// A name list placed by its design rectangle in twips.
NameList* makeNameList(QWidget* parent, const char* name, int left, int top, int width, int height);
