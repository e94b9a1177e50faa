/*
 * Provides a single-selection, sorted list widget of names whose items order themselves by a
 * case-folding comparison, plus a factory that names and places one.
 */
#include "NameList.h"

#include "app/DesignedWidgets.h"
#include "app/Twips.h"

namespace {

class NameItem : public QListWidgetItem {
public:
    explicit NameItem(const QString& name) : QListWidgetItem(name) {}
    // Ties under case folding fall back to exact comparison, so "Apple" sorts before "apple" and
    // the order is fixed.
    bool operator<(const QListWidgetItem& other) const override
    {
        const int folded = text().compare(other.text(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : text() < other.text();
    }
};

} // namespace

NameList::NameList(QWidget* parent) : QListWidget(parent)
{
    setFont(arialFont(9, true));
    // With sorting on, each added NameItem is placed by its operator<.
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void NameList::addName(const QString& name)
{
    addItem(new NameItem(name));
}

QStringList NameList::names() const
{
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all.append(item(i)->text());
    return all;
}

QString NameList::selectedName() const
{
    // No current row gives the empty text.
    const QListWidgetItem* current = currentRow() >= 0 ? item(currentRow()) : nullptr;
    return current ? current->text() : QString();
}

NameList* makeNameList(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* list = new NameList(parent);
    list->setObjectName(QLatin1String(name));
    Twips::place(list, left, top, width, height);
    return list;
}
