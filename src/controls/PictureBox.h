#pragma once

#include "DeviceContext.h"
#include "StdPicture.h"

#include <QWidget>

#include <memory>

// A drawing surface: a window with a device context over its own image, a
// background colour, a scale mode (twips or pixels), a picture and the
// image it shows. What is drawn stays until drawn over; the window shows it.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ScaleTwips = 1;
    static constexpr int ScalePixels = 3;

    explicit PictureBox(QWidget *parent = nullptr);

    DeviceContext &hDC() { sync(); return *m_dc; }
    const DeviceContext &hDC() const { sync(); return *m_dc; }

    // Colour value; system colours are resolved when drawn.
    qint64 BackColor() const { return m_backColor; }
    void SetBackColor(qint64 colour);
    int ScaleMode() const { return m_scaleMode; }
    void SetScaleMode(int mode) { m_scaleMode = mode == ScalePixels ? ScalePixels : ScaleTwips; }
    // Inner size in the scale mode's units.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Outer size in twips.
    int Width() const;
    int Height() const;
    // Converts between twips (1) and pixels (3) horizontally or vertically.
    static double ScaleX(double value, int fromMode, int toMode);
    static double ScaleY(double value, int fromMode, int toMode);

    // A line from (x1, y1) towards (x2, y2), the end point left out; with box,
    // the outline of that rectangle, both corners included. In scale units.
    void Line(double x1, double y1, double x2, double y2, qint64 colour, bool box = false);
    // Colour of the pixel at (x, y) in scale units; CLR_INVALID outside.
    Gdi::COLORREF Point(double x, double y) const;
    // Clears to the background colour.
    void Cls();

    const StdPicture &Picture() const { return m_picture; }
    // Sets the picture and shows it at the top left over the background.
    void SetPicture(const StdPicture &picture);
    // Sizes the box to its picture.
    void FitToPicture();
    // What the box shows now, as a bitmap.
    HBITMAP Image() const { sync(); return m_bitmap; }
    QImage toImage() const { sync(); return m_bitmap->toImage(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The image follows the window's size at once, shown or not.
    void sync() const;
    int toPixelsX(double v) const;
    int toPixelsY(double v) const;

    mutable HBITMAP m_bitmap;
    std::unique_ptr<DeviceContext> m_dc;
    qint64 m_backColor = 0x8000000F;
    int m_scaleMode = ScaleTwips;
    StdPicture m_picture;
};
