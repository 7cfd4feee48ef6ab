#pragma once

#include "controls/DrawingSurface.h"

#include <QWidget>

// A window showing a drawing surface: the surface follows the window's size
// and its screen's device pixel ratio, and what is drawn shows at once.
class PictureBox : public QWidget, public DrawingSurface
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // Sizes the box to its picture.
    void fitToPicture();
    void changed() override { update(); }

protected:
    QSize wantedSize() const override { return size(); }
    int wantedScale() const override;
    void paintEvent(QPaintEvent *event) override;
};
