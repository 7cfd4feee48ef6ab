#pragma once

#include <QString>

// What the database code reads and sets on one folder of the main window.
// Lengths in twips; colours are colour values (0x800000nn names a system colour).
struct FolderState
{
    QString Caption;
    QString ToolTipText;
    QString Tag;
    qint64 BackColor = 0x8000000F;
    qint64 ForeColor = 0x80000011;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 8.25;
    int Left = 0;
    int Top = 0;
    int Width = 675;
    int Height = 2265;
    int CaptionAreaLeft = 0;
    int CaptionAreaTop = 0;
    int CaptionAreaWidth = 0;
    int CaptionAreaHeight = 0;
    bool CaptionAreaVisible = false;
    bool CaptionAreaActivated = false;
    bool Visible = true;
};
