#include "controls/PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    cls();
}

int PictureBox::wantedScale() const
{
    // Drawn at the screen's device pixels, so text and pictures stay sharp when scaled.
    return Paint::scaleForRatio(devicePixelRatioF());
}

void PictureBox::fitToPicture()
{
    if (!picture().isNull())
        resize(picture().width(), picture().height());
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image()->image());
}
