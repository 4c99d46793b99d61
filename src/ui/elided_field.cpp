/*
 * Paints a read-only line edit's text elided in the middle when it does not fit and the field has
 * no focus; in every other case QLineEdit paints itself. textArea works out where QLineEdit places
 * its text, so the elided text sits where the full text would. Each new text also becomes the
 * tooltip.
 */
#include "ui/elided_field.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace strovex {
namespace {

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kHorizontalMargin = 2;

} // namespace

ElidedField::ElidedField(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        setToolTip(text);
        setCursorPosition(0); // with the focus too, the path reads from its start
    });
}

QRect ElidedField::textArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // The style's contents rectangle, less the text margins and 2 pixels on each side, is the
    // width the elided text must fit.
    return contents.marginsRemoved(textMargins()).adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

QString ElidedField::shownText() const
{
    // With the focus the full text is shown, so paintEvent leaves painting to QLineEdit and
    // selection works as usual.
    if (hasFocus())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textArea().width());
}

void ElidedField::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    // Text that fits is drawn by QLineEdit itself.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Only the frame and the text are drawn; a cursor or selection would need the focus, which
    // this path never has.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

} // namespace strovex
