#include "ui/context_menu_key.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace strovex {
namespace {

class ShiftF10 : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the application passes here: the type is checked first.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Where the Menu key puts the menu: at the text cursor or the current
        // item where the control has one, else at its middle.
        QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        if (!widget->rect().contains(at))
            at = widget->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key->modifiers());
        QCoreApplication::sendEvent(widget, &menu);
        return true;
    }
};

} // namespace

void enableShiftF10ContextMenu()
{
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new ShiftF10(qApp);
    qApp->installEventFilter(installed);
}

} // namespace strovex
