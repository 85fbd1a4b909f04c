// Glyphs on push buttons: the glyph shades the face the style paints in each state of the button
// (no square of another colour around it), and message boxes carry the dialogs' glyphs.
#include "guisupport.h"
#include "imaging/effects.h"
#include "onmodal.h"
#include "ui/controlbroker.h"
#include "ui/glyphs.h"
#include "ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Laid over a background, the overlay gives what GlyphBlend gives on it, for every grey.
TEST(GlyphOverlay, ShadesAsGlyphBlendDoes)
{
    QImage glyph(256, 2, QImage::Format_BGR888); // GlyphBlend takes pictures of 2 x 2 and more
    for (int f = 0; f < 256; ++f)
        for (int y = 0; y < 2; ++y)
            glyph.setPixelColor(f, y, QColor(f, f, f));
    const QImage overlay = GlyphOverlay(glyph);
    for (const QColor back : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(239, 239, 239),
                              QColor(48, 140, 198), QColor(200, 90, 10)}) {
        SCOPED_TRACE(back.name().toStdString());
        QImage blended(256, 2, QImage::Format_BGR888);
        blended.fill(back);
        GlyphBlend(glyph, blended, 0, 0);
        QImage laid(256, 2, QImage::Format_RGB32);
        laid.fill(back);
        QPainter(&laid).drawImage(0, 0, overlay);
        for (int f = 0; f < 256; ++f) {
            const QColor want = blended.pixelColor(f, 0), got = laid.pixelColor(f, 0);
            EXPECT_NEAR(got.red(), want.red(), 1) << "grey " << f;
            EXPECT_NEAR(got.green(), want.green(), 1) << "grey " << f;
            EXPECT_NEAR(got.blue(), want.blue(), 1) << "grey " << f;
        }
    }
}

enum class ButtonState { Plain, Default, Hot, Pressed };

struct StateCase {
    const char *name;
    ButtonState state;
};

void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << c.name;
}

// A 94 x 26 button as the dialogs make it, in a state; its icon is replaced by icon when given.
QImage renderButton(ButtonState state, const QIcon *icon)
{
    QWidget parent;
    parent.resize(120, 50);
    QPushButton *button = CreateGlyphButton(glOK, QStringLiteral("OK"), &parent);
    if (icon)
        button->setIcon(*icon);
    button->setDefault(state == ButtonState::Default);
    button->setDown(state == ButtonState::Pressed);
    button->setAttribute(Qt::WA_UnderMouse, state == ButtonState::Hot);
    return testsupport::widgetPicture(button);
}

QIcon filledIcon(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Where the icon lies: the pixels an opaque icon changes against a clear one.
QRect iconRect(const QImage &clear, const QImage &marked)
{
    QRect rect;
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x)
            if (clear.pixel(x, y) != marked.pixel(x, y))
                rect |= QRect(x, y, 1, 1);
    return rect;
}

class ButtonGlyphTest : public ::testing::TestWithParam<StateCase> {};

// The button with its glyph is the button with a clear icon, shaded by the glyph where the
// icon lies: pixel for pixel against the face the style painted in that state.
TEST_P(ButtonGlyphTest, TheGlyphShadesTheFaceItIsDrawnOn)
{
    const StateCase &c = GetParam();
    const QIcon clear = filledIcon(Qt::transparent), magenta = filledIcon(QColor(255, 0, 255));
    const QImage shown = renderButton(c.state, nullptr);
    const QImage face = renderButton(c.state, &clear);
    const QImage marked = renderButton(c.state, &magenta);
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("okbutton-%1.png").arg(c.name));
    shown.save(path);
    const QRect icon = iconRect(face, marked);
    ASSERT_EQ(icon.size(), QSize(16, 16)) << "an unscaled screen";

    QImage glyph;
    LoadGlyphHalf(glOK, glyph, true);
    QImage expected = face.copy(icon).convertToFormat(QImage::Format_BGR888);
    GlyphBlend(glyph, expected, 0, 0);
    int worst = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor got = shown.pixelColor(x, y);
            const QColor want = icon.contains(x, y)
                                    ? expected.pixelColor(x - icon.x(), y - icon.y())
                                    : face.pixelColor(x, y);
            worst = std::max({worst, std::abs(got.red() - want.red()),
                              std::abs(got.green() - want.green()),
                              std::abs(got.blue() - want.blue())});
        }
    EXPECT_LE(worst, 2) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, ButtonGlyphTest,
                         ::testing::Values(StateCase{"plain", ButtonState::Plain},
                                           StateCase{"default", ButtonState::Default},
                                           StateCase{"hot", ButtonState::Hot},
                                           StateCase{"pressed", ButtonState::Pressed}),
                         [](const auto &info) { return std::string(info.param.name); });

// The picture a button's icon shows in the normal state.
QImage iconPicture(const QAbstractButton *button)
{
    return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(MessageBoxGlyphs, TheBoxesCarryTheDialogsOkAndCancelGlyphs)
{
    QWidget parent;
    const QImage ok = iconPicture(CreateGlyphButton(glOK, QStringLiteral("OK"), &parent));
    const QImage cancel =
        iconPicture(CreateGlyphButton(glCancel, QStringLiteral("Cancel"), &parent));
    ASSERT_NE(ok, cancel);

    // A message: its OK button.
    bool seen = false;
    OnModal message([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        EXPECT_EQ(iconPicture(box->button(QMessageBox::Ok)), ok);
        seen = true;
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    ReportMessage(QStringLiteral("Saved"), mkInformation, true);
    EXPECT_TRUE(seen);

    // A question: Yes is the OK glyph, No the Cancel glyph.
    seen = false;
    OnModal question([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        EXPECT_EQ(iconPicture(box->button(QMessageBox::Yes)), ok);
        EXPECT_EQ(iconPicture(box->button(QMessageBox::No)), cancel);
        seen = true;
        box->button(QMessageBox::No)->click();
        return true;
    });
    EXPECT_FALSE(AskConfirmation(QStringLiteral("Replace existing file?"), true, true));
    EXPECT_TRUE(seen);
}

} // namespace
