// The web-site button's address: the build's site, else the installed README, else the source
// tree's README.
#include "app/siteaddress.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// An installed tree under dir: bin/ and, when withReadme, share/doc/orbel/README.md.
QString InstalledBin(const TempDir &dir, bool withReadme)
{
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    if (withReadme) {
        QDir(dir.path()).mkpath(QStringLiteral("share/doc/orbel"));
        dir.write(QStringLiteral("share/doc/orbel/README.md"), "# Orbel\n");
    }
    return dir.file(QStringLiteral("bin"));
}

} // namespace

TEST(SiteAddress, TakesTheBuildsSiteThenTheInstalledReadmeThenTheSourceReadme)
{
    TempDir dir;
    const QString source = dir.write(QStringLiteral("README.md"), "# source\n");
    TempDir installed;
    const QString bin = InstalledBin(installed, true);
    TempDir bare;
    const QString bareBin = InstalledBin(bare, false);

    EXPECT_EQ(SiteAddressFrom(QStringLiteral("https://example.org/orbel"), bin, source),
              QUrl(QStringLiteral("https://example.org/orbel")));
    EXPECT_EQ(SiteAddressFrom(QString(), bin, source),
              QUrl::fromLocalFile(installed.file(QStringLiteral("share/doc/orbel/README.md"))));
    EXPECT_EQ(SiteAddressFrom(QString(), bareBin, source), QUrl::fromLocalFile(source));
    EXPECT_EQ(SiteAddressFrom(QString(), QString(), source), QUrl::fromLocalFile(source));
}

// A build that names no site, run from the build tree, opens the source tree's README.
TEST(SiteAddress, OfThisBuildIsAReadmeThatExists)
{
    const QUrl url = SiteAddress();
    if (!url.isLocalFile())
        GTEST_SKIP() << "this build names a site: " << qPrintable(url.toString());
    EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("README.md"));
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << qPrintable(url.toLocalFile());
    EXPECT_EQ(SiteName(), QStringLiteral("Orbel"));
}
