#pragma once
// A read-only one-line field for a long path: where the path does not fit, it
// shows the start and the end with "…" in the middle, and the tooltip holds
// the whole path. text() is always the whole path, and with the focus the
// field shows it in full, so it can be selected and copied as it is.

#include <QLineEdit>

namespace strovex {

class ElidedField : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidedField(QWidget *parent = nullptr);

    // What the field shows without the focus.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};

} // namespace strovex
