// The information panel above the picture: the shown file's name, pixel size and file size on
// the first line, its file date (and a camera date that differs from it) on the second; at the
// right end of the lines where the picture is in the library ("21 / 300") and the scale it is
// shown at ("45 %").
#pragma once

#include "files/formats.h"
#include "ui/panels.h"

class TNEImageInformer : public TNEOutlinePanel {
    Q_OBJECT
public:
    explicit TNEImageInformer(QWidget *parent = nullptr);

    // Computes where the labels and values go; called once the panel has its height.
    void LayoutText();
    // Stores the shown picture's record and pixel size and repaints.
    void SetImage(const TNEImageAttr &attr, int width, int height);
    // The shown picture's place in the library (number from 1; 0 when none is shown) and the
    // scale it is shown at (screen pixels per picture pixel; 0 when unknown).
    void SetPlace(int number, int count);
    void SetScale(double scale);
    // Their texts as drawn ("21 / 300", "45 %"); empty when there is nothing to say.
    QString PlaceText() const;
    QString ScaleText() const;
    static QString FormatScale(double scale);

    const TNEImageAttr &Attr() const { return attr_; }
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    int FileLabelX() const { return fileLabelX_; }
    int FileLineY() const { return fileLineY_; }
    int DateLabelX() const { return dateLabelX_; }
    int DateLineY() const { return dateLineY_; }
    int ValueX() const { return valueX_; }

    // The two value lines as they are drawn (empty while no file is shown), before shortening.
    QString FileLine() const;
    QString DateLine() const;
    // The room the values have: client width - value x - 8, less the column of place and
    // scale with its gap when they are shown.
    int ValueRoom() const;

    // line shortened from the front until it is at most room wide by measure: "..." goes in
    // front, then the character after it (or the last one, when fewer than four are left) is
    // removed until the line fits or is empty.
    template <typename Measure>
    static QString ShortenFront(const QString &line, int room, Measure measure)
    {
        if (measure(line) <= room)
            return line;
        QString s = QStringLiteral("...") + line;
        while (!s.isEmpty() && measure(s) > room)
            s.remove(s.size() >= 4 ? 3 : s.size() - 1, 1);
        return s;
    }

    // True when the camera date is known and at least one second away from the file date.
    static bool ShowsCameraDate(const TNEImageAttr &attr);

protected:
    void paint(QPainter &painter) override;

private:
    int columnWidth() const;

    int fileLabelX_ = 0;
    int fileLineY_ = 0;
    int dateLabelX_ = 0;
    int dateLineY_ = 0;
    int valueX_ = 0;
    TNEImageAttr attr_;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    int number_ = 0;
    int count_ = 0;
    double scale_ = 0;
};
