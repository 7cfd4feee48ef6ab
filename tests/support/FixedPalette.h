#pragma once

#include <QApplication>
#include <QPalette>

// A known palette, so system colours have fixed values in tests:
// button face (192,192,192), shadow (128,128,128), highlight (255,255,255),
// dark shadow (64,64,64), light 3-D (224,224,224), window (255,255,240), window text (0,0,0).
inline void useFixedPalette()
{
    QPalette p;
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Shadow, QColor(64, 64, 64));
    p.setColor(QPalette::Midlight, QColor(224, 224, 224));
    p.setColor(QPalette::Base, QColor(255, 255, 240));
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    QApplication::setPalette(p);
}
