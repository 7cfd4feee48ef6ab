// gallery [OUTPUT.png]
// Renders one sheet of what the drawing code paints: gradients, borders,
// shaded button backgrounds, a tiled picture and a state picture.
#include "controls/BorderPainter.h"
#include "controls/ButtonBackgrounds.h"
#include "controls/GradientPainter.h"
#include "controls/PictureBox.h"
#include "platform/gui/SystemColors.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {
// The cell width, the gap between cells, and the height of the label strip under each cell, all in
// pixels.
constexpr int kCell = 120;
constexpr int kGap = 16;
constexpr int kLabel = 18;

// Places images left to right in rows on one tall canvas, wrapping at the right margin; finish
// crops the canvas to the height actually used. The width of 8 × (120 + 16) + 16 = 1104 fits eight
// standard cells per row.
struct Sheet
{
    QImage image{8 * (kCell + kGap) + kGap, 6000, QImage::Format_RGB32};
    QPainter painter{&image};
    // x and y are the top-left corner of the next cell; rowHeight is the tallest cell in the
    // current row.
    int x = kGap, y = kGap, rowHeight = 0;

    Sheet() { image.fill(QColor(236, 236, 236)); }

    void heading(const QString &text)
    {
        // A heading always starts on a fresh row and then reserves 24 pixels for its text.
        newRow();
        QFont f = painter.font();
        f.setBold(true);
        f.setPointSize(11);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(kGap, y + 14, text);
        y += 24;
    }
    void newRow()
    {
        // The row advances only once it holds a cell, so a heading right after another heading or
        // after a wrap adds no blank row.
        if (x > kGap) {
            // The step covers the tallest cell, its label strip and one gap.
            y += rowHeight + kLabel + kGap;
            x = kGap;
            rowHeight = 0;
        }
    }
    void place(const QImage &cell, const QString &label)
    {
        // Wraps when the cell would cross the right margin.
        if (x + cell.width() > image.width() - kGap)
            newRow();
        painter.drawImage(x, y, cell);
        QFont f = painter.font();
        f.setBold(false);
        f.setPointSize(8);
        painter.setFont(f);
        painter.setPen(Qt::black);
        // The label box is at least kCell wide, and x advances by that same width, so a
        // 24-pixel-wide cell still takes a full 120-pixel slot.
        painter.drawText(QRect(x, y + cell.height() + 2, std::max(cell.width(), kCell), kLabel), Qt::AlignLeft, label);
        x += std::max(cell.width(), kCell) + kGap;
        rowHeight = std::max(rowHeight, cell.height());
    }
    // Flushes the last row so that y includes it, ends the painter before copying the image, and
    // keeps only the used height plus a bottom gap.
    QImage finish()
    {
        newRow();
        painter.end();
        return image.copy(0, 0, image.width(), y + kGap);
    }
};

// Paints a w × h PictureBox with a GradientPainter that setup has configured, and returns the
// result as an image.
QImage gradient(int w, int h, const std::function<void(GradientPainter &)> &setup)
{
    PictureBox box;
    box.resize(w, h);
    GradientPainter g;
    setup(g);
    g.draw(box);
    return box.toImage();
}

// A white square holding a red ellipse with a blue square at its centre; the white areas are what
// the picture section treats as background.
QImage sampleBitmap(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(1, 1, w - 3, h - 3);
    p.setBrush(QColor(30, 120, 200));
    p.drawRect(w / 3, h / 3, w / 3, h / 3);
    return img;
}
}

void gradients(Sheet &sheet)
{
    sheet.heading(QStringLiteral("Linear gradients, white to black, by angle"));
    for (int angle : {0, 45, 90, 180, 270})
        sheet.place(gradient(kCell, 80, [&](GradientPainter &g) { g.setAngle(angle); }),
                    QStringLiteral("Angle %1").arg(angle));

    sheet.heading(QStringLiteral("Types, blend modes and repetitions (red to blue)"));
    // Colours are written as 0xBBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
    const qint64 red = 0x0000FF, blue = 0xFF0000;
    // The type and blend numbers match their labels: type 0, 1 and 2 are linear, elliptic and
    // rectangular, and blend 0 and 1 are RGB and HSL.
    const struct
    {
        const char *label;
        int type, blend;
        double reps;
    } variants[] = {{"elliptic RGB", 1, 0, 1}, {"rectangular RGB", 2, 0, 1}, {"linear RGB", 0, 0, 1},
                    {"linear HSL", 0, 1, 1},   {"linear RGB x2", 0, 0, 2},   {"linear RGB x3", 0, 0, 3},
                    {"elliptic HSL", 1, 1, 1}, {"rectangular HSL", 2, 1, 1}};
    for (const auto &v : variants)
        sheet.place(gradient(kCell, 80,
                             [&](GradientPainter &g) {
                                 g.setColor1(red);
                                 g.setColor2(blue);
                                 g.setGradientType(v.type);
                                 g.setBlendMode(v.blend);
                                 g.setRepetitions(v.reps);
                             }),
                    QString::fromLatin1(v.label));

}

// Draws four sections, classic or graphic borders over a plain colour or a gradient, with eight
// appearances each; appearanceNames is indexed by appearance number, 0 to 7.
void borders(Sheet &sheet, const BorderPainter *helper)
{
    const char *appearanceNames[] = {"0 none", "1 sunken 2", "2 raised 2", "3 sunken 1", "4 raised 1", "5 etched",
                                     "6 sunken bevel", "7 raised bevel"};
    for (const bool graphic : {false, true}) {
        for (const bool overGradient : {false, true}) {
            sheet.heading(QStringLiteral("%1 borders on %2")
                              .arg(graphic ? QStringLiteral("Graphic") : QStringLiteral("Classic"),
                                   overGradient ? QStringLiteral("a gradient") : QStringLiteral("a plain colour")));
            for (int appearance = 0; appearance <= 7; ++appearance) {
                PictureBox box;
                box.resize(80, 60);
                box.setBackColor(0xC0C0C0);
                // The gradient is painted over the grey back colour first, so the border is drawn
                // on top of it.
                if (overGradient) {
                    GradientPainter g;
                    g.setColor1(0xFFE0C0);
                    g.setColor2(0x804000);
                    g.setAngle(90);
                    g.draw(box);
                }
                if (graphic) {
                    // The trailing variables only fill the call's arguments; their values are not
                    // read afterwards.
                    qint64 fill = 0;
                    helper->drawRectangleGraphicBorder(box, appearance, 0, 0, 80, 60, true, false, 6, 10, fill);
                } else {
                    qint64 l = 0, ll = 0, d = 0, dd = 0;
                    helper->drawRectangleClassicBorder(box, appearance, 0, 0, 80, 60, true, false, l, ll, d, dd);
                }
                sheet.place(box.toImage(), QString::fromLatin1(appearanceNames[appearance]));
            }
        }
    }
}

// Five styles × two sizes × normal and held gives 20 cells under one heading.
void buttonBackgrounds(Sheet &sheet)
{
    sheet.heading(QStringLiteral("Shaded button backgrounds, styles 2 to 6: wide and tall, normal and held"));
    for (const bool held : {false, true}) {
        for (int style = 2; style <= 6; ++style) {
            for (const QSize size : {QSize(100, 24), QSize(24, 48)}) {
                PictureBox box;
                box.resize(size);
                box.setBackColor(0x3060C0);
                drawShadedBackground(box, style, held);
                // The label reads, for example, "3 tall held" for style 3 at 24 × 48 while held.
                sheet.place(box.toImage(), QStringLiteral("%1 %2%3").arg(style).arg(size.width() > size.height() ? "wide" : "tall",
                                                                            held ? " held" : ""));
            }
        }
    }
}

void pictures(Sheet &sheet, const BorderPainter *helper)
{
    sheet.heading(QStringLiteral("Tiled picture (white transparent) and state pictures"));
    {
        PictureBox buffer;
        buffer.resize(110, 80);
        GradientPainter g;
        g.setColor1(0x80FF80);
        g.setColor2(0x004000);
        g.draw(buffer);
        PictureBox scratch;
        scratch.setPicture(Picture::fromBitmap(sampleBitmap(24, 24)));
        scratch.fitToPicture();
        // The 24 × 24 sample is tiled across the 110 × 80 gradient.
        tilePicture(buffer, scratch);
        sheet.place(buffer.toImage(), QStringLiteral("tiled 24 x 24"));
    }
    for (int alignment : {0, 1, 2}) {
        PictureBox button;
        button.resize(110, 40);
        button.setBackColor(SystemColors::kButtonFace);
        qint64 l = 0, ll = 0, d = 0, dd = 0;
        helper->drawRectangleClassicBorder(button, 2, 0, 0, 110, 40, true, false, l, ll, d, dd);
        QImage pic = sampleBitmap(28, 28);
        // Every pure white pixel of the sample is recoloured to pure red, so the state picture has
        // no white left in it.
        for (int yy = 0; yy < 28; ++yy)
            for (int xx = 0; xx < 28; ++xx)
                if (pic.pixel(xx, yy) == qRgb(255, 255, 255))
                    pic.setPixel(xx, yy, qRgb(255, 0, 0));
        PictureBox scratch;
        scratch.setPicture(Picture::fromBitmap(pic));
        scratch.fitToPicture();
        paintStatePicture(button, scratch, 12, true, alignment, true);
        sheet.place(button.toImage(), QStringLiteral("state picture, align %1").arg(alignment));
    }
}

// Takes an optional output path and defaults to gallery.png. The sections are drawn in a fixed
// order onto one sheet. Prints the path and returns 0 on success, or returns 1 with a message when
// saving fails.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery.png");
    Sheet sheet;
    // One BorderPainter serves both the border section and the picture section.
    const BorderPainter painter;
    const BorderPainter *helper = &painter;

    gradients(sheet);
    borders(sheet, helper);
    buttonBackgrounds(sheet);
    pictures(sheet, helper);

    const QImage result = sheet.finish();
    if (!result.save(output)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s\n", qPrintable(output));
    return 0;
}
