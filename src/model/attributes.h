// File attribute bits as the folder scan reports them, and their letters.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct stat;

enum : int32_t {
    faReadOnly = 1,   // the user may not write the file
    faHidden = 2,     // the name begins with "."
    faSystem = 4,     // neither a regular file nor a directory
    faDirectory = 16,
    faArchive = 32,   // never set on Linux
};

// "A", "D", "S", "H", "R" for the archive, directory, system, hidden and read-only bits, in
// that order; empty when none is set. The browser shows the same letters.
QString AttributeLetters(int32_t attributes);

// a's letters against b's with the user's locale rules (case-sensitive), -1, 0 or +1.
int CompareAttributeLetters(int32_t a, int32_t b);

// Who reads the attributes: the effective user and its groups, and whether the file system
// is mounted read-only. Taken once per folder scan.
class AttributeReader {
public:
    // For the effective user of this process.
    explicit AttributeReader(bool readOnlyFileSystem);
    // For the user uid with the groups gids.
    AttributeReader(bool readOnlyFileSystem, unsigned uid, std::vector<unsigned> gids);
    // The bits for an entry named name with the status st.
    int32_t Attributes(const struct stat &st, const char *name) const;

private:
    bool mayWrite(const struct stat &st) const;

    bool readOnlyFileSystem_;
    unsigned uid_;
    std::vector<unsigned> gids_;
};
