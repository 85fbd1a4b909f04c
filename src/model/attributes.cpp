#include "model/attributes.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The five bits that have letters, packed into 0..31.
int letterIndex(int32_t attributes)
{
    return (attributes & 7) | ((attributes & (faDirectory | faArchive)) >> 1);
}

int32_t attributesOfIndex(int index)
{
    return (index & 7) | ((index & 24) << 1);
}

// The rank of each of the 32 letter strings under the user's collation: comparing ranks gives
// the sign of comparing the strings, with one collator call per pair instead of per comparison.
const std::array<int, 32> &letterRanks()
{
    static const std::array<int, 32> ranks = [] {
        QCollator collator(QLocale::system());
        collator.setCaseSensitivity(Qt::CaseSensitive);
        std::array<QString, 32> letters;
        std::array<int, 32> order{};
        for (int i = 0; i < 32; ++i) {
            letters[i] = AttributeLetters(attributesOfIndex(i));
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return collator.compare(letters[a], letters[b]) < 0; });
        std::array<int, 32> result{};
        int rank = 0;
        for (int i = 0; i < 32; ++i) {
            if (i > 0 && collator.compare(letters[order[i - 1]], letters[order[i]]) != 0)
                ++rank;
            result[order[i]] = rank;
        }
        return result;
    }();
    return ranks;
}

} // namespace

QString AttributeLetters(int32_t attributes)
{
    QString letters;
    if (attributes & faArchive)
        letters += QLatin1Char('A');
    if (attributes & faDirectory)
        letters += QLatin1Char('D');
    if (attributes & faSystem)
        letters += QLatin1Char('S');
    if (attributes & faHidden)
        letters += QLatin1Char('H');
    if (attributes & faReadOnly)
        letters += QLatin1Char('R');
    return letters;
}

int CompareAttributeLetters(int32_t a, int32_t b)
{
    const auto &ranks = letterRanks();
    const int ra = ranks[letterIndex(a)], rb = ranks[letterIndex(b)];
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

AttributeReader::AttributeReader(bool readOnlyFileSystem)
    : readOnlyFileSystem_(readOnlyFileSystem), uid_(geteuid())
{
    gids_.push_back(getegid());
    const int n = getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> more(size_t(n), 0);
        const int got = getgroups(n, more.data());
        for (int i = 0; i < got; ++i)
            gids_.push_back(more[size_t(i)]);
    }
}

AttributeReader::AttributeReader(bool readOnlyFileSystem, unsigned uid, std::vector<unsigned> gids)
    : readOnlyFileSystem_(readOnlyFileSystem), uid_(uid), gids_(std::move(gids))
{
}

bool AttributeReader::mayWrite(const struct stat &st) const
{
    // The permission bits as the kernel applies them (access control lists aside): the owner's
    // bits for the owner, the group's for a member, the others' for everyone else; root may
    // write anything on a writable file system.
    if (readOnlyFileSystem_)
        return false;
    if (uid_ == 0)
        return true;
    if (st.st_uid == uid_)
        return (st.st_mode & S_IWUSR) != 0;
    if (std::find(gids_.begin(), gids_.end(), st.st_gid) != gids_.end())
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

int32_t AttributeReader::Attributes(const struct stat &st, const char *name) const
{
    int32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= faDirectory;
    else if (!S_ISREG(st.st_mode))
        attributes |= faSystem;
    if (name[0] == '.')
        attributes |= faHidden;
    if (!mayWrite(st))
        attributes |= faReadOnly;
    return attributes;
}
