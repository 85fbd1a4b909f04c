// What the viewer remembers: written values come back; every value that is missing, of the
// wrong kind or out of range, a window on no screen and a damaged file fall back to the
// defaults, one value at a time.
#include "app/viewersettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Reads settings back from INI files in temporary folders, after writing them properly, spoiling
// one value or filling the file with garbage. Most tests go through SettingsFile, which opens the
// file anew for each access, so values pass through QSettings rather than staying in one object.
// The last test uses the program's own settings location instead, redirected by an environment
// variable. The two screens here stand side by side, covering x from 0 to 3199, and decide which
// window positions count as usable.
const QList<QRect> Screens = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};

struct SettingsFile {
    QString path() const { return dir.path() + QStringLiteral("/orbel.conf"); }
    ViewerSettings read() const
    {
        QSettings settings(path(), QSettings::IniFormat);
        return ReadViewerSettings(settings, Screens);
    }
    // Adds to what the file holds: keys not named keep their values. The QSettings object writes
    // its changes out when it is destroyed at the end of the call.
    void set(const std::vector<std::pair<const char *, QVariant>> &values) const
    {
        QSettings settings(path(), QSettings::IniFormat);
        for (const auto &[key, value] : values)
            settings.setValue(QString::fromUtf8(key), value);
    }
    QTemporaryDir dir;
};

TEST(ViewerSettings, AMissingFileGivesTheDefaults)
{
    // Nothing is written first, so the path names a file that does not exist.
    SettingsFile file;
    const ViewerSettings values = file.read();
    EXPECT_TRUE(values.geometry.isEmpty());
    EXPECT_FALSE(values.maximized);
    EXPECT_EQ(values.fitMode, smFitSize);
    EXPECT_EQ(values.quality, iqFast);
    EXPECT_DOUBLE_EQ(values.lowpassLocus, 1.0);
    EXPECT_EQ(values.samplingRadius, 3);
    EXPECT_TRUE(values.saveFolder.isEmpty());
}

TEST(ViewerSettings, WrittenValuesComeBack)
{
    SettingsFile file;
    ViewerSettings values;
    // x = 2000 lies beyond the first screen, whose last column is 1919, so this is kept only if
    // the second screen is considered too.
    values.geometry = QRect(2000, 40, 900, 700); // on the second screen
    values.maximized = true;
    values.fitMode = smFitWidth;
    values.quality = iqHigh;
    values.lowpassLocus = 0.85;
    values.samplingRadius = 5;
    // The folder has to exist, because reading drops one that is gone.
    values.saveFolder = file.dir.path() + QLatin1Char('/');
    {
        // The inner block ends the life of this object, and so writes the file, before it is read
        // below.
        QSettings settings(file.path(), QSettings::IniFormat);
        WriteViewerSettings(settings, values);
    }
    const ViewerSettings back = file.read();
    EXPECT_EQ(back.geometry, values.geometry);
    EXPECT_TRUE(back.maximized);
    EXPECT_EQ(back.fitMode, smFitWidth);
    EXPECT_EQ(back.quality, iqHigh);
    EXPECT_DOUBLE_EQ(back.lowpassLocus, 0.85);
    EXPECT_EQ(back.samplingRadius, 5);
    EXPECT_EQ(back.saveFolder, values.saveFolder);
}

// One row of the table: name goes into the failure message, key and value replace one good entry.
struct BadValue {
    const char *name;
    const char *key;
    QVariant value;
};

class BadValueTable : public ::testing::TestWithParam<BadValue> {};

// One value spoiled among good ones: it alone takes its default.
TEST_P(BadValueTable, TakesItsDefaultAndLeavesTheOthers)
{
    SettingsFile file;
    // All of these differ from the defaults, so a value that wrongly fell back would show.
    file.set({{"window/x", 100},
              {"window/y", 80},
              {"window/width", 900},
              {"window/height", 700},
              {"view/fitMode", "fit width"},
              {"view/quality", "high"},
              {"view/lowpassLocus", 0.5},
              {"view/samplingRadius", 6}});
    // Overwrites a single key among those just written.
    file.set({{GetParam().key, GetParam().value}});
    const ViewerSettings values = file.read();
    const QString key = QString::fromUtf8(GetParam().key);
    // The four window keys form one rectangle, so a fault in one of them drops the whole geometry.
    EXPECT_EQ(values.geometry.isEmpty(), key.startsWith(QStringLiteral("window/")))
        << GetParam().name;
    EXPECT_EQ(values.fitMode, key == QStringLiteral("view/fitMode") ? smFitSize : smFitWidth)
        << GetParam().name;
    EXPECT_EQ(values.quality, key == QStringLiteral("view/quality") ? iqFast : iqHigh)
        << GetParam().name;
    EXPECT_DOUBLE_EQ(values.lowpassLocus, key == QStringLiteral("view/lowpassLocus") ? 1.0 : 0.5)
        << GetParam().name;
    EXPECT_EQ(values.samplingRadius, key == QStringLiteral("view/samplingRadius") ? 3 : 6)
        << GetParam().name;
}

// x = 5000 is past the last column, 3199. With y = -600 and a height of 700 the lowest 100 rows
// still reach the first screen, yet the geometry is expected to go: some overlap alone does not
// keep a window.
const BadValue BadValues[] = {
    {"radius above the range", "view/samplingRadius", 12},
    {"negative radius", "view/samplingRadius", -1},
    {"radius not a number", "view/samplingRadius", "three"},
    {"locus of 10 or more", "view/lowpassLocus", 10.0},
    {"negative locus", "view/lowpassLocus", -0.5},
    {"locus not a number", "view/lowpassLocus", "nan"},
    {"unknown quality", "view/quality", "ultra"},
    {"zoom mode is no fit mode to start in", "view/fitMode", "zoom"},
    {"window off every screen", "window/x", 5000},
    {"window above the screens", "window/y", -600},
    {"window narrower than the least", "window/width", 120},
    {"window height not a number", "window/height", "tall"},
};

INSTANTIATE_TEST_SUITE_P(Settings, BadValueTable, ::testing::ValuesIn(BadValues));

TEST(ViewerSettings, AWindowPartlyOnAScreenIsKept)
{
    SettingsFile file;
    file.set(
        {{"window/x", 1500}, {"window/y", 100}, {"window/width", 900}, {"window/height", 700}});
    // The window covers x from 1500 to 2399, so it crosses the border at 1920.
    EXPECT_EQ(file.read().geometry, QRect(1500, 100, 900, 700)); // across both screens
}

TEST(ViewerSettings, AFolderThatIsGoneIsForgotten)
{
    SettingsFile file;
    file.set({{"save/folder", file.dir.path() + QStringLiteral("/gone/")}});
    EXPECT_TRUE(file.read().saveFolder.isEmpty());
    // Replaces the absolute path that does not exist with a relative one; both must read as no
    // folder.
    file.set({{"save/folder", QStringLiteral("relative/folder/")}});
    EXPECT_TRUE(file.read().saveFolder.isEmpty());
}

TEST(ViewerSettings, ADamagedFileGivesTheDefaults)
{
    SettingsFile file;
    QFile damaged(file.path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    QByteArray garbage;
    // 7919 is odd, so the sequence runs through all 256 byte values before repeating, 16 times in
    // 4096 bytes.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    damaged.write("[view]\nsamplingRadius=\"5\n[[[\n" + garbage);
    damaged.close();
    const ViewerSettings values = file.read();
    // The file names 5 behind an unclosed quote; the default 3 shows that it was not picked up.
    EXPECT_EQ(values.samplingRadius, 3);
    EXPECT_EQ(values.fitMode, smFitSize);
    EXPECT_TRUE(values.geometry.isEmpty());
}

// The program's own file: a damaged one is read as the defaults and replaced by the next write.
TEST(ViewerSettings, ADamagedFileIsReplacedWhenWritten)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Has to come before the first OpenViewerSettings, or the user's own settings file would be
    // opened.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString path = OpenViewerSettings()->fileName();
    EXPECT_EQ(path, config.path() + QStringLiteral("/orbel/orbel.conf"));
    // QFile does not create missing folders, so the open below depends on this.
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/orbel")));
    {
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        QByteArray garbage("[window]\nwidth=\"\n");
        garbage.append('\0');
        garbage.append("\xff[[[\n");
        for (int i = 0; i < 2000; ++i)
            garbage.append(char((i * 7919 + 13) % 256));
        damaged.write(garbage);
    }
    ViewerSettings values;
    values.samplingRadius = 6;
    WriteViewerSettings(*OpenViewerSettings(), values);
    // Opens the settings once more, so the 6 comes from a fresh reading and not from the values
    // written.
    EXPECT_EQ(ReadViewerSettings(*OpenViewerSettings(), Screens).samplingRadius, 6);
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
