#include "PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    Cls();
}

int PictureBox::wantedScale() const
{
    // Drawn at the screen's device pixels, so text and pictures stay sharp when scaled.
    return Gdi::ScaleForRatio(devicePixelRatioF());
}

void PictureBox::FitToPicture()
{
    if (!Picture().isNull())
        resize(Picture().width(), Picture().height());
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Image()->image());
}
