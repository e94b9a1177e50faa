/*
 * Keeps a sorted, single-selection list of names in an order that ignores letter case. It emits
 * entryClicked both for each new selection and for a repeated click on the selected entry. The
 * order comes from NameItem's operator<, which QListWidget uses while sorting is on. The selection
 * signal handles choices that change the selection, and the mouse override handles the click that
 * does not.
 */
#include "widgets/NameList.h"

#include "widgets/DesignedWidgets.h"
#include "widgets/Twips.h"

#include "schema/Schema.h"

#include <QMouseEvent>

namespace {

class NameItem : public QListWidgetItem {
public:
    explicit NameItem(const QString& name) : QListWidgetItem(name) {}
    // QListWidget sorts by calling this on its items, so the people's order holds only for names
    // added as a NameItem, which is what addName does.
    bool operator<(const QListWidgetItem& other) const override { return Schema::lessForPeople(text(), other.text()); }
};

} // namespace

NameList::NameList(QWidget* parent) : QListWidget(parent)
{
    setFont(arialFont(9, true));
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This fires for every selection change, including changes made by the program; a change that
    // leaves nothing selected is not reported.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedIndex() >= 0)
            emit entryClicked();
    });
}

void NameList::mousePressEvent(QMouseEvent* event)
{
    // This is read before the base handler moves the selection. For example, with row 2 selected,
    // a click on row 2 keeps before, pressed and after all at 2, so the signal is emitted. A click
    // on row 5 is already reported by the selection signal and fails the row test here.
    const int before = selectedIndex();
    QListWidget::mousePressEvent(event);
    // A click on the entry that was selected already changes no selection, yet is a click.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (before >= 0 && pressed.isValid() && pressed.row() == before && selectedIndex() == before)
        emit entryClicked();
}

int NameList::selectedIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    // In single selection at most one item is highlighted; its row follows the current sorted
    // order.
    return selected.isEmpty() ? -1 : row(selected.first());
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
    const int index = selectedIndex();
    return index >= 0 ? item(index)->text() : QString();
}

NameList* makeNameList(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* list = new NameList(parent);
    list->setObjectName(QLatin1String(name));
    Twips::place(list, left, top, width, height);
    return list;
}
