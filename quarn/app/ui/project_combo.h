#pragma once
// The main toolbar's project selector. Each switch of project is a job's worth of work, so the
// arrow keys open the list instead of switching at every press: a project is switched to only
// when Enter or a click chooses it in the list.

#include <QComboBox>

class CProjectCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
